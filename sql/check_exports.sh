#!/usr/bin/env bash
# Checks what a module exports: only names that match PATTERN (an extended regular expression
# for the whole name), nothing of libb90 defined or needed, no shared libb90 or C++ runtime.
#   bash sql/check_exports.sh MODULE PATTERN
set -euo pipefail
module=$1 pattern=$2

exported=$(nm -D --defined-only "$module" | awk '{ print $3 }')
[ -n "$exported" ] || { echo "$module exports nothing"; exit 1; }
unexpected=$(grep -Ev "^($pattern)\$" <<<"$exported" || true)
[ -z "$unexpected" ] || { echo "$module exports more than its entry points:"; echo "$unexpected"; exit 1; }
leaked=$(nm -D "$module" | awk '$NF ~ /^b90_/ { print $NF }')
[ -z "$leaked" ] || { echo "$module leaks libb90's names:"; echo "$leaked"; exit 1; }
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if grep -E '^lib(b90|stdc\+\+)' <<<"$needed"; then
  echo "$module needs a shared library it should not"
  exit 1
fi
echo "$module: exports $(wc -w <<<"$exported") names, all entry points; needs only: $(echo $needed)"
