#!/usr/bin/env bash
# Checks that every layer includes only the layers below it:
#   tools/check_layers.sh [ROOT]   (ROOT defaults to the repository)
# The layers and their order are the add_subdirectory lines of ROOT/CMakeLists.txt,
# lowest first. A file belongs to the nearest listed folder that contains it
# (draw/raster/X.h to draw/raster, draw/X.h to draw). An include is followed
# when it names a file of the tree, searched as the compiler does: beside the
# including file, from ROOT, and from the top folder of the file's own layer
# (the test and benchmark programs put theirs on the include path).
# Prints file:line and both layers for each include of a higher layer, and
# fails when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
[[ -f CMakeLists.txt ]] || {
  echo "check_layers: no CMakeLists.txt in $root" >&2
  exit 2
}

mapfile -t layers < <(sed -nE 's/^[[:space:]]*add_subdirectory\([[:space:]]*([^[:space:])]+).*/\1/p' CMakeLists.txt)
if ((${#layers[@]} == 0)); then
  echo "check_layers: $root/CMakeLists.txt lists no add_subdirectory" >&2
  exit 2
fi
present=()
for l in "${layers[@]}"; do [[ -d $l ]] && present+=("$l"); done
((${#present[@]})) || exit 0

find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.c' -o -name '*.cc' \
  -o -name '*.cpp' \) | sort -u | awk -v layerList="${layers[*]}" '
# p without "." and "name/.." steps.
function normalize(p,    n, parts, out, i, k) {
    n = split(p, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") {
            if (k == 0) return ""  # above the root: not a file of the tree
            k--
            continue
        }
        out[++k] = parts[i]
    }
    p = ""
    for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
}
# The nearest listed folder holding path, or "" when none does.
function layerOf(path,    i, best) {
    best = ""
    for (i = 1; i <= layerCount; i++)
        if (index(path, layer[i] "/") == 1 && length(layer[i]) > length(best)) best = layer[i]
    return best
}
function dirOf(path) {
    return sub(/\/[^\/]*$/, "", path) ? path : ""
}
BEGIN {
    layerCount = split(layerList, layer, " ")
    for (i = 1; i <= layerCount; i++) rank[layer[i]] = i
}
{ files[++fileCount] = $0; exists[$0] = 1 }
END {
    bad = 0
    for (f = 1; f <= fileCount; f++) {
        file = files[f]
        own = layerOf(file)
        lineNo = 0
        while ((getline text < file) > 0) {
            lineNo++
            if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
            if (!match(text, /"[^"]+"/)) continue
            inc = substr(text, RSTART + 1, RLENGTH - 2)
            target = normalize(dirOf(file) "/" inc)
            if (!(target in exists)) target = normalize(inc)
            if (!(target in exists)) target = normalize(own "/" inc)
            if (!(target in exists)) continue
            theirs = layerOf(target)
            if (rank[theirs] > rank[own]) {
                printf "%s:%d: includes %s of layer %s, which the build order places above %s\n", \
                    file, lineNo, target, theirs, own
                bad = 1
            }
        }
        close(file)
    }
    exit bad
}'
