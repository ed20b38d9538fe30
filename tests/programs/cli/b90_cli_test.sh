#!/usr/bin/env bash
# Runs b90 as a user does and compares stdout and stderr byte for byte, and the status.
# usage: b90_cli_test.sh PLATFORM PROGRAM [EMULATOR...]
# where PLATFORM is linux or windows (run under wine: messages end in CR LF, and the rows that
# need /dev/full, a closed standard output or a directory are left out), and EMULATOR, if
# given, runs PROGRAM.
set -u
platform=$1
program=$2
shift 2
emulator=("$@")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
top=$(realpath "$here/../../..")
source "$here/check.sh"

b90() { "${emulator[@]}" "$program" "$@"; }
skip_unless_kernel_runs b90
from_stdin() { local file=$1; shift; b90 "$@" <"$file"; }
to_full() { b90 "$@" >/dev/full; }
# into_limited_file EXPECTED COMMAND...: runs COMMAND... into a regular file that may grow to
# 100 KiB only, which must then hold the first 100 KiB of EXPECTED.
into_limited_file() {
  local expected=$1
  shift
  (trap '' XFSZ; ulimit -f 100; "$@" >limited)
  local status=$?
  head -c 102400 "$expected" | cmp -s - limited || echo "the file is not the output's start"
  return "$status"
}
to_closed() { b90 "$@" >&-; }

# Expected messages are written with LF; on Windows they end in CR LF.
eol=$'\n'
if [ "$platform" = windows ]; then
  eol=$'\r\n'
  keep_wineserver
fi
expect() { check "$1" "$2" "$3" "${4//$'\n'/$eol}" "${@:5}"; }
try_help="Try 'b90 --help' for more information."$'\n'

cp "$top/examples/sample.bin" sample.bin
cp "$top/examples/sample.txt" sample.txt
version=$(sed -n 's/^#define B90_VERSION_STRING "\(.*\)"$/\1/p' "$top/include/b90.h")
with_kernel() { local kernel=$1; shift; B90_KERNEL=$kernel b90 "$@"; }
without_kernel() { (unset B90_KERNEL; b90 "$@"); }
fastest=$(without_kernel --version | tr -d '\r' | sed -n 's/^kernel: //p')
printf 'b90 %s\nkernel: %s\n' "$version" "${B90_KERNEL:-$fastest}" >version
printf 'b90 %s\nkernel: %s\n' "$version" scalar >version_scalar
printf 'b90 %s\nkernel: %s\n' "$version" "$fastest" >version_fastest
cp "$here/b90_help.txt" help
tr -d '\n' <sample.txt >wrap0
tr -d '\n' <sample.txt | sed 's/./&\n/g' >wrap1
{ tr -d '\n' <sample.txt; echo; } >wrap1000
cat sample.bin sample.bin >twice.bin
b90 sample.bin sample.bin >twice.txt 2>/dev/null
head -c 300000 /dev/urandom >large.bin
b90 -w 0 large.bin | sed 's/./&\n/g' >large_wrap1
printf 'Iu-V#\n  zzzzz\n' >overflow.txt
printf 'Iu-V#\n!\n' >lone.txt
printf 'Iu-V#zz\n' >final.txt
printf 'Iu-V#\n\n ~\n' >stray.txt
printf 'Iu-V#\n' >first.txt
printf '\nzz' >second.txt
printf 'Hi!\n' >before_fault.bin
printf 'Iu-' >canonical_head
printf 'V#VD$\n' >canonical_tail
printf 'Hi!\nok' >straddling.bin
printf 'Iu-V#\nzz' >overflow_head
printf 'zzz\n' >overflow_tail
# An overflowing group across the first read of 256 KiB.
b90 -w 0 large.bin >large0
{ head -c 262140 large0; printf zzzzz; tail -c +262141 large0; } >at_read_boundary
head -c $((262140 / 5 * 4)) large.bin >before_read_boundary.bin
: >empty
mkdir directory

expect "help" 0 help "" -- b90 --help
expect "help, short" 0 help "" -- b90 -h
expect "version" 0 version "" -- b90 --version
# B90_KERNEL: a kernel of this build runs; one of another build runs the fastest, as if unset;
# any other name is refused.
expect "B90_KERNEL=scalar" 0 version_scalar "" -- with_kernel scalar --version
expect "B90_KERNEL names another build's kernel" 0 version_fastest "" -- \
  with_kernel simd128 --version
expect "B90_KERNEL names no kernel" 2 /dev/null \
  "b90: B90_KERNEL names no kernel: 'turbo' (the kernels are scalar, sse4.1, avx2, avx512, neon and simd128)"$'\n' \
  -- with_kernel turbo sample.bin
# Every way an option can be refused, worded as the GNU tools word it, whatever getopt_long
# the platform has: WORDS|MESSAGE.
while IFS='|' read -r words message; do
  read -ra arguments <<<"$words"
  expect "refused: $words" 2 /dev/null "b90: $message"$'\n'"$try_help" -- b90 "${arguments[@]}"
done <<'ROWS'
--decode=1|option '--decode' doesn't allow an argument
--check=1|option '--check' doesn't allow an argument
--strict=yes|option '--strict' doesn't allow an argument
--help=1|option '--help' doesn't allow an argument
--version=1|option '--version' doesn't allow an argument
--str=yes|option '--strict' doesn't allow an argument
--wrap|option '--wrap' requires an argument
--wra|option '--wrap' requires an argument
-w|option requires an argument -- 'w'
--x|unrecognized option '--x'
--x=1|unrecognized option '--x=1'
--decodex|unrecognized option '--decodex'
-q|invalid option -- 'q'
--decode -qd|invalid option -- 'q'
ROWS
expect "an abbreviation" 0 sample.bin "" -- b90 --dec sample.txt
expect "an abbreviation with its argument" 0 wrap0 "" -- b90 --wr=0 sample.bin
expect "a wrap size that is no number" 2 /dev/null \
  "b90: invalid wrap size: '7x'"$'\n'"$try_help" -- b90 -w 7x
expect "check and decode together" 2 /dev/null \
  "b90: --check writes nothing, so it does not go with --decode or --strict"$'\n'"$try_help" \
  -- b90 -c -d sample.txt
expect "no file encodes standard input" 0 sample.txt "" -- from_stdin sample.bin
expect "a dash is standard input" 0 sample.txt "" -- from_stdin sample.bin -
expect "-- ends the options" 1 /dev/null "b90: --help: No such file or directory"$'\n' -- \
  b90 -- --help
expect "decode" 0 sample.bin "" -- b90 -d sample.txt
expect "decode, long" 0 sample.bin "" -- b90 --decode sample.txt
expect "several files are one stream" 0 twice.txt "" -- b90 sample.bin sample.bin
expect "one of several files missing" 1 twice.txt \
  "b90: missing: No such file or directory"$'\n' -- b90 sample.bin missing sample.bin
expect "wrap 0" 0 wrap0 "" -- b90 -w 0 sample.bin
expect "wrap 1" 0 wrap1 "" -- b90 --wrap=1 sample.bin
expect "wrap 76" 0 sample.txt "" -- b90 -w76 sample.bin
expect "wrap 1000" 0 wrap1000 "" -- b90 --wrap 1000 sample.bin
expect "wrap 1, over several reads" 0 large_wrap1 "" -- b90 -w 1 large.bin
expect "check, canonical" 0 /dev/null "" -- b90 -c sample.txt
expect "check, an empty file" 0 /dev/null "" -- b90 --check empty
expect "check, a group above 2^32 - 1" 1 /dev/null \
  "b90: overflow.txt:2:3: group above 2^32 - 1 (offset 8)"$'\n' -- b90 -c overflow.txt
expect "check, a lone character" 1 /dev/null \
  "b90: lone.txt:2:1: lone character at the end (offset 6)"$'\n' -- b90 -c lone.txt
expect "check, a final group too large" 1 /dev/null \
  "b90: final.txt:1:6: final group above its byte count (offset 5)"$'\n' -- \
  b90 -c final.txt
expect "check, a stray byte" 1 /dev/null \
  "b90: stray.txt:3:2: byte that is neither a digit nor whitespace (offset 8)"$'\n' -- \
  b90 -c stray.txt
expect "check, the fault in the second file" 1 /dev/null \
  "b90: second.txt:2:1: final group above its byte count (offset 1)"$'\n' -- \
  b90 -c first.txt second.txt
overflow_fault="b90: overflow.txt:2:3: group above 2^32 - 1 (offset 8)"$'\n'
expect "check, the fault in the first of several files" 1 /dev/null "$overflow_fault" -- \
  b90 -c overflow.txt first.txt first.txt
expect "check, the fault in the middle one" 1 /dev/null "$overflow_fault" -- \
  b90 -c first.txt overflow.txt first.txt
expect "check, the fault in the last one" 1 /dev/null "$overflow_fault" -- \
  b90 -c first.txt first.txt overflow.txt
expect "check, the fault before a missing file" 1 /dev/null "$overflow_fault" -- \
  b90 -c overflow.txt missing
expect "check, a canonical group across two files" 0 /dev/null "" -- \
  b90 -c canonical_head canonical_tail
expect "strict, a canonical group across two files" 0 straddling.bin "" -- \
  b90 --strict canonical_head canonical_tail
expect "check, an overflowing group across two files" 1 /dev/null \
  "b90: overflow_head:2:1: group above 2^32 - 1 (offset 6)"$'\n' -- \
  b90 -c overflow_head overflow_tail
expect "strict, an overflowing group across two files" 1 before_fault.bin \
  "b90: overflow_head:2:1: group above 2^32 - 1 (offset 6)"$'\n' -- \
  b90 --strict overflow_head overflow_tail first.txt
final_fault="b90: final.txt:1:6: final group above its byte count (offset 5)"$'\n'
expect "check, the last group's fault found after a missing file" 1 /dev/null \
  "b90: missing: No such file or directory"$'\n'"$final_fault" -- b90 -c final.txt missing
expect "check, the last group's fault found after standard input" 1 /dev/null "$final_fault" \
  -- from_stdin empty -c final.txt -
expect "check, a fault across a read boundary" 1 /dev/null \
  "b90: at_read_boundary:1:262141: group above 2^32 - 1 (offset 262140)"$'\n' -- \
  b90 -c at_read_boundary
expect "strict, a fault across a read boundary" 1 before_read_boundary.bin \
  "b90: at_read_boundary:1:262141: group above 2^32 - 1 (offset 262140)"$'\n' -- \
  b90 --strict at_read_boundary
expect "strict decoding stops at the fault" 1 before_fault.bin \
  "b90: overflow.txt:2:3: group above 2^32 - 1 (offset 8)"$'\n' -- \
  b90 --strict overflow.txt
expect "strict decoding of canonical text" 0 sample.bin "" -- b90 --strict sample.txt
expect "encoding appended to the input" 1 /dev/null \
  "b90: same: input file is output file"$'\n' -- appended_to_input sample.bin b90
expect "strict decoding appended to the input" 1 /dev/null \
  "b90: same: input file is output file"$'\n' -- appended_to_input sample.txt b90 --strict
expect "checking appended to the input writes nothing" 0 /dev/null "" -- \
  appended_to_input sample.txt b90 -c
expect "an empty input appended to itself" 0 /dev/null "" -- appended_to_input empty b90
expect "forgiving decoding of the same text" 0 before_fault.bin "" -- b90 -d stray.txt

if [ "$platform" = linux ]; then
  expect "a directory" 1 /dev/null "b90: directory: Is a directory"$'\n' -- b90 directory
  expect "check, the fault before a directory" 1 /dev/null "$overflow_fault" -- \
    b90 -c overflow.txt directory
  expect "check, the last group's fault found after a directory" 1 /dev/null \
    "b90: directory: Is a directory"$'\n'"$final_fault" -- b90 -c final.txt directory
  expect "a full disk" 1 /dev/null "b90: write error: No space left on device"$'\n' -- \
    to_full sample.bin
  expect "standard output closed" 1 /dev/null "b90: write error: Bad file descriptor"$'\n' \
    -- to_closed sample.bin
  # A write into a regular file that fails part-way stops b90 with the same message, and what
  # it wrote is the start of the output, in order.
  yes 'ten bytes' | head -c 600000 >big.bin
  b90 big.bin >big.txt
  for mode in "big.txt big.bin -d" "big.bin big.txt" "big.txt big.bin --strict"; do
    set -- $mode
    expect "a file size limit while writing a file, b90${3:+ $3} $1" 1 /dev/null \
      "b90: write error: File too large"$'\n' -- into_limited_file "$2" b90 ${3:+"$3"} "$1"
  done
fi

summary
