#!/usr/bin/env bash
# Builds the extension, libb90's sources included, with AddressSanitizer into a scratch virtual
# environment and runs the tests there, the runtime preloaded into Debian's interpreter.
# usage: run_under_asan.sh [PYTEST ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
venv=$(mktemp -d)
source=$(mktemp -d)
trap 'rm -rf "$venv" "$source"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$venv"
# Built from a copy of the tracked files, so that no object of another build is reused.
git ls-files -z | xargs -0 cp --parents -t "$source"
flags="-fsanitize=address -fno-omit-frame-pointer -g -O1"
CC=gcc CXX=g++ CFLAGS="$flags" LDFLAGS="-fsanitize=address" \
  "$venv/bin/pip" install --quiet --no-index --no-build-isolation "$source"
# The interpreter is not built with the sanitizer: its runtime must come first, and the
# interpreter's own allocations that live to the end are not leaks to report.
LD_PRELOAD=$(gcc -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  "$venv/bin/python" -m pytest -q -p no:cacheprovider "$@"
