#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a scratch copy of its seed corpus, which it removes
# afterwards; the seeds in the repository stay as they are.
# usage: fuzz/run.sh decode|round_trip|api [SECONDS]     (after cmake --workflow --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
seconds=${2:-60}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$scratch" \
  "fuzz/corpus/$target"
