#!/usr/bin/env bash
# The layouts of real files, end to end and in memory, in one table each: the same data as text
# unbroken, in the encoder's lines, in CRLF lines, in lines of 64 and 80, indented, and in ragged
# lines, each decoded by b90decode to /dev/null (against b90decode of the unbroken text) and
# checked by b90 -c and b90 --strict (against b90 -d of the unbroken text); medians of
# interleaved runs. Then the same in memory, per kernel (bench/layouts_bench), with exact room
# against the most room.
# usage: bash bench/layouts.sh [RUNS] [MIB]     (from anywhere; RUNS 5, MIB of data 64)
set -euo pipefail
runs=${1:-5}
mib=${2:-64}
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
fast=build/bench
work=$(mktemp -d "${TMPDIR:-/tmp}/b90-layouts.XXXXXX")
trap 'rm -rf "$work"' EXIT
mapfile -t names < <("$fast/bench/layouts_bench" --write "$work" "$mib")
for name in "${names[@]}"; do
  "$fast/b90decode" "$work/$name.b90" | cmp - "$work/data.bin"
done

seconds() {  # COMMAND: runs it with stdout to /dev/null and prints the seconds taken
  local start end
  start=$(date +%s%N)
  eval "$1" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

declare -A times
for ((run = 0; run < runs; ++run)); do
  for name in "${names[@]}"; do
    for mode in b90decode "b90 -d" "b90 -c" "b90 --strict"; do
      read -r program options <<<"$mode"
      times[$name,$mode]+="$(seconds "$fast/$program $options $work/$name.b90") "
    done
  done
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for key in "${!times[@]}"; do
  times[$key]=$(echo "${times[$key]}" | median)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

unbroken=${names[0]}
echo "End to end, $mib MiB of data, to /dev/null; medians of $runs interleaved runs. b90decode"
echo "against b90decode of the unbroken text; b90 -c and --strict against b90 -d of it."
echo
printf '| %-18s | %9s | %9s | %9s | %9s |\n' layout "b90decode" "vs" "b90 -c" "b90 --strict"
printf '|%s|%s|%s|%s|%s|\n' "--------------------" "-----------" "-----------" "-----------" \
  "-----------"
for name in "${names[@]}"; do
  printf '| %-18s | %8.3fs | %8sx | %8sx | %8sx |\n' "$name" "${times[$name,b90decode]}" \
    "$(ratio "${times[$name,b90decode]}" "${times[$unbroken,b90decode]}")" \
    "$(ratio "${times[$name,b90 -c]}" "${times[$unbroken,b90 -d]}")" \
    "$(ratio "${times[$name,b90 --strict]}" "${times[$unbroken,b90 -d]}")"
done
echo
"$fast/bench/layouts_bench" 1 11
