#!/usr/bin/env bash
# Runs check_layers.sh on small made-up trees: ones that keep the order must
# pass, ones that break it must fail and name the file, the line and both layers.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME: a fresh tree with the layers low, mid/sub, mid and high in that order.
tree() {
  dir=$work/$1
  mkdir -p "$dir"/{low,mid/sub,high,tests/support,other}
  printf '%s\n' 'project(x)' 'add_subdirectory(low)' 'add_subdirectory(mid/sub)' 'add_subdirectory(mid)' \
    'if(X)' '  add_subdirectory(high)' 'endif()' 'add_subdirectory(tests)' >"$dir/CMakeLists.txt"
  printf '#pragma once\n' >"$dir/low/Low.h"
  printf '#pragma once\n#include "low/Low.h"\n' >"$dir/mid/sub/Sub.h"
  printf '#pragma once\n#include "mid/sub/Sub.h"\n' >"$dir/mid/Mid.h"
  printf '#include "mid/Mid.h"\n#include "Near.h"\n#include <vector>\n#include "generated/None.h"\n' >"$dir/high/High.cpp"
  printf '#pragma once\n' >"$dir/high/Near.h"
  printf '#pragma once\n#include "../mid/Mid.h"\n' >"$dir/tests/support/Fixture.h"
  printf '#include "support/Fixture.h"\n#include "high/Near.h"\n' >"$dir/tests/T.cpp"
  printf '#include "high/Near.h"\n' >"$dir/other/Unlisted.cpp"
  # leaves the tree, so it names none of its files
  printf '#include "../../high/Near.h"\n' >"$dir/low/Outside.cpp"
}

# expect_pass NAME / expect_fail NAME TEXT...: runs the check on the tree NAME.
expect_pass() {
  if ! out=$("$check" "$work/$1" 2>&1); then
    echo "FAIL $1: a tree in order was refused: $out"
    failures=$((failures + 1))
  fi
}
expect_fail() {
  local name=$1
  shift
  if out=$("$check" "$work/$name" 2>&1); then
    echo "FAIL $name: a break of the order passed"
    failures=$((failures + 1))
    return
  fi
  for want in "$@"; do
    if [[ $out != *"$want"* ]]; then
      echo "FAIL $name: the report lacks '$want': $out"
      failures=$((failures + 1))
    fi
  done
}

tree clean
expect_pass clean

tree up # a lower layer includes a higher one
printf '#pragma once\n\n#include "high/Near.h"\n' >"$work/up/low/Low.h"
expect_fail up "low/Low.h:3:" "high/Near.h" "layer high" "above low"

tree nested # a sub-folder listed before its parent belongs to its own layer
printf '#pragma once\n#include "mid/Mid.h"\n' >"$work/nested/mid/sub/Sub.h"
expect_fail nested "mid/sub/Sub.h:2:" "layer mid," "above mid/sub"

tree beside # an include is looked for beside the including file
mkdir "$work/beside/mid/deep"
printf '#include "../../high/Near.h"\n' >"$work/beside/mid/deep/Up.cpp"
expect_fail beside "mid/deep/Up.cpp:1:" "high/Near.h" "layer high" "above mid"

tree layertop # and from the top folder of the file's layer
mkdir "$work/layertop/mid/deep"
printf '#include "../high/Near.h"\n' >"$work/layertop/mid/deep/Up.cpp"
expect_fail layertop "mid/deep/Up.cpp:1:" "high/Near.h" "layer high" "above mid"

tree spaced # blanks inside the directive do not hide it
printf '  #  include   "mid/Mid.h"\n' >"$work/spaced/low/Spaced.cpp"
expect_fail spaced "low/Spaced.cpp:1:" "layer mid" "above low"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "check_layers: all cases passed"
