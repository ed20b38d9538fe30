#!/usr/bin/env bash
# Builds the example against an installed tree through find_package and through pkg-config, and
# once more linked by the C compiler with the static library, which needs nothing of the C++
# runtime; runs all three on the sample: decode, encode and check.
# usage: check_installed.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
examples=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" \
  >/dev/null
cmake --build "$work/cmake" >/dev/null
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name b90.pc -print -quit)")
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags b90) "$here/b90_example.c" \
  -o "$work/pkg-config-example" $(pkg-config --libs b90)
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags b90) "$here/b90_example.c" \
  -o "$work/static-example" "$(pkg-config --variable=libdir b90)/libb90.a"

# The first two link the shared library, found where it was installed.
export LD_LIBRARY_PATH
LD_LIBRARY_PATH=$(pkg-config --variable=libdir b90)
installed=$(realpath "$LD_LIBRARY_PATH/libb90.so.0")
printf 'Iu-V#~' >"$work/damaged.txt"
fail() { echo "FAIL  $(basename "$example"): $1"; exit 1; }
for example in "$work/cmake/b90_example" "$work/pkg-config-example" "$work/static-example"; do
  if [ "$example" != "$work/static-example" ]; then
    loaded=$(ldd "$example" | awk '$1 == "libb90.so.0" { print $3 }')
    [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$installed" ] ||
      fail "loads '$loaded', not $installed"
  fi
  "$example" decode "$examples/sample.txt" | cmp -s - "$examples/sample.bin" || fail "decode"
  "$example" encode "$examples/sample.bin" | cmp -s - "$examples/sample.txt" || fail "encode"
  [ "$("$example" check "$examples/sample.txt")" = canonical ] || fail "check of the sample"
  [ "$("$example" check "$work/damaged.txt")" = \
    "byte 5: byte that is neither a digit nor whitespace" ] || fail "check of a damaged text"
  echo "ok    $(basename "$example") decodes, encodes and checks against $prefix"
done
