#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
exec "$root/build/bin/orvella" "$@"
