#!/usr/bin/env bash
# Times the programs end to end on about 512 MB of text, into a file and into /dev/null, and
# through pipes, side by side: medians of interleaved runs against the plain stdio copy, dd, cat
# and base64 -d; then 2000 runs of each on a 100-byte file.
# usage: bench/end_to_end.sh [RUNS]     (from the repository's top; RUNS defaults to 7)
set -euo pipefail
runs=${1:-7}
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
fast=build/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/b90-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
data_size=404000000  # encodes to 511.6 MB of text in lines of 76
"$fast/bench/random_bytes" "$data_size" >"$work/data.bin"
"$fast/b90encode" "$work/data.bin" >"$work/text.b90"
base64 "$work/data.bin" >"$work/text.b64"
"$fast/b90" -w 0 "$work/data.bin" >"$work/unbroken.b90"
"$fast/b90decode" "$work/text.b90" | cmp - "$work/data.bin"
B90_KERNEL=scalar "$fast/b90decode" "$work/text.b90" | cmp - "$work/data.bin"

names=("b90decode" "b90decode, B90_KERNEL=scalar" "stdio_copy (fread 10000, fwrite 8000)"
  "dd bs=128K" "cat" "base64 -d" "b90encode" "cat | b90decode | cat" "cat | cat | cat"
  "cat | b90encode | cat" "b90 -d" "b90" "b90 -c" "b90 --strict" "cat (the data)"
  "b90decode, the text unbroken (-w 0)" "b90decode, B90_KERNEL=avx2")
commands=(
  "$fast/b90decode $work/text.b90"
  "B90_KERNEL=scalar $fast/b90decode $work/text.b90"
  "$fast/bench/stdio_copy $work/text.b90"
  "dd if=$work/text.b90 bs=128K status=none"
  "cat $work/text.b90"
  "base64 -d $work/text.b64"
  "$fast/b90encode $work/data.bin"
  "cat $work/text.b90 | $fast/b90decode | cat"
  "cat $work/text.b90 | cat | cat"
  "cat $work/data.bin | $fast/b90encode | cat"
  "$fast/b90 -d $work/text.b90"
  "$fast/b90 $work/data.bin"
  "$fast/b90 -c $work/text.b90"
  "$fast/b90 --strict $work/text.b90"
  "cat $work/data.bin"
  "$fast/b90decode $work/unbroken.b90"
  "B90_KERNEL=avx2 $fast/b90decode $work/text.b90"
)

seconds() {  # COMMAND OUTPUT: runs COMMAND with stdout to OUTPUT and prints the seconds taken
  local start end
  start=$(date +%s%N)
  eval "$1" >"$2"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

declare -A times
for ((run = 0; run < runs; ++run)); do
  for i in "${!commands[@]}"; do
    times[$i,file]+="$(seconds "${commands[$i]}" "$work/out") "
    rm -f "$work/out"
    times[$i,null]+="$(seconds "${commands[$i]}" /dev/null) "
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for key in "${!times[@]}"; do
  times[$key]=$(echo "${times[$key]}" | median)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Input: $(stat -c %s "$work/text.b90") bytes of text, $data_size bytes of data;" \
  "median of $runs interleaved runs"
echo
printf '| %-38s | %12s | %17s | %12s | %17s |\n' "command" "to file (s)" "vs b90decode" \
  "to /dev/null" "vs b90decode"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..40})" "$(printf -- '-%.0s' {1..14})" \
  "$(printf -- '-%.0s' {1..19})" "$(printf -- '-%.0s' {1..14})" "$(printf -- '-%.0s' {1..19})"
for i in "${!commands[@]}"; do
  printf '| %-38s | %12s | %17s | %12s | %17s |\n' "${names[$i]//|/\\|}" "${times[$i,file]}" \
    "$(ratio "${times[$i,file]}" "${times[0,file]}")" "${times[$i,null]}" \
    "$(ratio "${times[$i,null]}" "${times[0,null]}")"
done
echo
echo "b90decode into a file vs cat:                $(ratio "${times[0,file]}" "${times[4,file]}")"
echo "b90decode into a file vs dd bs=128K:         $(ratio "${times[0,file]}" "${times[3,file]}")"
echo "cat | b90decode | cat vs cat | cat | cat:    $(ratio "${times[7,null]}" "${times[8,null]}")"
echo "b90decode to /dev/null vs stdio_copy:        $(ratio "${times[0,null]}" "${times[2,null]}")"
echo "base64 -d vs b90decode, to /dev/null:        $(ratio "${times[5,null]}" "${times[0,null]}")"
echo "b90encode vs b90decode, to /dev/null:        $(ratio "${times[6,null]}" "${times[0,null]}")"
echo "b90encode vs b90decode, into a file:         $(ratio "${times[6,file]}" "${times[0,file]}")"
echo "b90decode, lines of 76 vs unbroken:          $(ratio "${times[0,null]}" "${times[15,null]}")"
echo "b90decode vs B90_KERNEL=avx2, to /dev/null:  $(ratio "${times[0,null]}" "${times[16,null]}")"
echo "b90decode to /dev/null vs cat:               $(ratio "${times[0,null]}" "${times[4,null]}")"
echo "b90 -d vs b90decode, to /dev/null:          $(ratio "${times[10,null]}" "${times[0,null]}")"
echo "b90 -d vs b90decode, into a file:           $(ratio "${times[10,file]}" "${times[0,file]}")"
echo "b90 vs b90encode, into a file:              $(ratio "${times[11,file]}" "${times[6,file]}")"
echo "b90 -d into a file vs cat:                  $(ratio "${times[10,file]}" "${times[4,file]}")"
echo "b90 into a file vs cat of the data:         $(ratio "${times[11,file]}" "${times[14,file]}")"
echo "b90 vs b90encode, to /dev/null:             $(ratio "${times[11,null]}" "${times[6,null]}")"
echo "b90 -c vs b90 -d, to /dev/null:             $(ratio "${times[12,null]}" "${times[10,null]}")"
echo "b90 --strict vs b90 -d, to /dev/null:       $(ratio "${times[13,null]}" "${times[10,null]}")"

# Start-up and the first read dominate small inputs.
head -c 100 "$work/text.b90" >"$work/tiny.b90"
head -c 100 "$work/data.bin" >"$work/tiny.bin"
tiny() {  # COMMAND: seconds for 2000 runs
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < 2000; ++i)); do $1 >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}
echo
echo "2000 runs on a 100-byte file: b90decode $(tiny "$fast/b90decode $work/tiny.b90") s," \
  "b90encode $(tiny "$fast/b90encode $work/tiny.bin") s, cat $(tiny "cat $work/tiny.b90") s"

echo
echo "In-memory chunks, kernel against scalar on this machine:"
"$fast/bench/kernel_speedup"
if command -v qemu-aarch64 >/dev/null && command -v aarch64-linux-gnu-g++ >/dev/null; then
  cmake --workflow --preset bench-aarch64 >/dev/null
  echo
  echo "The same for aarch64, EMULATED under qemu-user (only the ratio means anything):"
  qemu-aarch64 build/bench-aarch64/bench/kernel_speedup
fi
