#!/bin/bash
# Fails on an include that points upwards. Folders depend downwards only; the order, from
# the bottom, is the one in the design:
#   format/   the format's own definitions and compiler helpers (no code)
#   shell/*.h run state, message texts, error state and the UI seam: interfaces only
#   platform/ then unpack/ and crypt/, then archive/, then extract/ and pack/ beside it,
#   then script/, then ui/ and htmlview/, and cli/ on top.
# shell/*.cpp implement the seam on top of the platform and the CRC, so they rank above
# unpack/ and crypt/; whoever includes the seam sees only its headers.
# Usage: tools/check-layers.sh [source root]; prints each upward include, exits 1 if any.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

# Layer of a path below the source root; empty for folders outside the layering.
layer_of() {
  case "$1" in
    format/*) echo 0 ;;
    shell/*.h) echo 1 ;;
    resources/*) echo 1 ;;
    platform/*) echo 2 ;;
    unpack/* | crypt/*) echo 3 ;;
    shell/*) echo 4 ;;
    archive/*) echo 5 ;;
    extract/* | pack/*) echo 6 ;;
    script/*) echo 7 ;;
    ui/* | htmlview/*) echo 8 ;;
    cli/*) echo 9 ;;
    *) echo "" ;;
  esac
}

status=0
checked=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  [ -n "$from" ] || continue
  checked=$((checked + 1))
  while IFS=: read -r line included; do
    to=$(layer_of "$included")
    if [ -z "$to" ]; then
      echo "$file:$line: includes $included, which has no layer"
      status=1
    elif [ "$to" -gt "$from" ]; then
      echo "$file:$line: includes $included, a layer above it"
      status=1
    fi
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
done < <(find format shell resources platform unpack crypt archive extract pack script ui htmlview cli \
           -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) 2>/dev/null | sort)

if [ "$checked" -eq 0 ]; then
  echo "check-layers: no source files found under $root" >&2
  exit 1
fi
if [ "$status" -eq 0 ]; then
  echo "check-layers: $checked files, every include points downwards"
fi
exit $status
