#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
# The program looks for its data beside itself, then in ../data/.
if [[ ! -f "$root/build/bin/system.saf" && ! -f "$root/build/data/system.saf" ]]; then
  echo "Orvella: the demo game's data (build/data/system.saf) and the game layer are not built yet;" >&2
  echo "the window, the menu and the frame step are: see README.md, 'State of the work'." >&2
  exit 2
fi
exec "$root/build/bin/orvella" "$@"
