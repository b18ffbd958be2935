#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
# The program looks for its data beside itself, then in ../data/; the build
# makes them there.
if [[ ! -f "$root/build/bin/system.saf" && ! -f "$root/build/data/system.saf" ]]; then
  echo "Orvella: the demo game's data (build/data/system.saf) are missing; the build should have made them." >&2
  exit 2
fi
# The title screen is not built yet: the demo starts at once as a new game and
# begins again at its end. F12 or the window's close box ends it.
echo "Orvella: no title screen yet; the demo starts at once and begins again at its end (F12 ends it)." >&2
exec "$root/build/bin/orvella" "$@"
