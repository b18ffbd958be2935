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
# The maker's logo, then the title screen; its "exit", F12 or the window's
# close box ends the program.
exec "$root/build/bin/orvella" "$@"
