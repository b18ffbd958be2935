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
# Without the scenario driver the program would only show an empty window.
if ! grep -q 's\.runScenario *=' "$root/main/Subsystems.cpp"; then
  echo "Orvella: the demo game's data are built, but the game layer (scenario driver) is not yet;" >&2
  echo "the window, the menu and the frame step are: see README.md, 'State of the work'." >&2
  exit 2
fi
exec "$root/build/bin/orvella" "$@"
