#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the normal
# build under a virtual display, then the sanitizer builds on the tests that
# carry their labels.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
"$root/tools/setup.sh"

"$root/tools/build.sh" "$root/build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 600

# Memory and undefined-behaviour checks for the code that reads outside data.
"$root/tools/build.sh" "$root/build-asan" -DORVELLA_SANITIZE=address,undefined -DORVELLA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 900 -L asan --no-tests=ignore

# Data races between the sound thread, the output callback and the main thread.
"$root/tools/build.sh" "$root/build-tsan" -DORVELLA_SANITIZE=thread -DORVELLA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" --timeout 900 -L tsan --no-tests=ignore
