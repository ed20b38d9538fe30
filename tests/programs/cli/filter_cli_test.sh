#!/usr/bin/env bash
# Runs a filter as a user does and compares stdout and stderr byte for byte, and the status.
# usage: filter_cli_test.sh PROGRAM USAGE_ARGUMENTS SAMPLE_INPUT SAMPLE_OUTPUT NONBLOCKING B90
#                           [EMULATOR...]
# where SAMPLE_OUTPUT is exactly what the filter makes of SAMPLE_INPUT, NONBLOCKING is the helper
# that runs a command with non-blocking standard input and output, B90 is the b90 of the same
# build, which tells the kernel in use, and EMULATOR, if given, runs PROGRAM, NONBLOCKING and B90
# (cross-built ones under qemu-user).
set -u
program=$1
usage_arguments=$2
sample_input=$(realpath "$3")
sample_output=$(realpath "$4")
nonblocking=$5
b90=$6
shift 6
emulator=("$@")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$here/check.sh"

# The program as started, through the emulator if there is one.
filter() { "${emulator[@]}" "$program" "$@"; }
skip_unless_kernel_runs "${emulator[@]}" "$b90"

# Helpers run through `check`, each a shell of its own.
from_stdin() { filter <"$1"; }
# qemu-user takes the guest's argv[0] from QEMU_ARGV0.
usage_as() { (export QEMU_ARGV0="$1"; exec -a "$1" "${emulator[@]}" "$program" a b); }
to_full() { filter "$@" >/dev/full; }
to_closed() { filter "$@" >&-; }
untouched_stdin() { { filter a b >/dev/null; cat; } <"$1"; }
into_gone_reader() { filter "$1" | head -c 1 >/dev/null; echo "${PIPESTATUS[0]}"; }
into_gone_reader_ignoring_sigpipe() {
  (trap '' PIPE; filter "$1" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}")
}
# A writer that pauses, a non-blocking pipe each way, and a reader that starts late.
through_non_blocking_pipes() {
  { head -c 100000 "$1"; sleep 0.2; tail -c +100001 "$1"; } |
    "${emulator[@]}" "$nonblocking" "${emulator[@]}" "$program" | { sleep 0.3; cat; }
  return "${PIPESTATUS[1]}"
}
# The first group's output must come out while the input is still open; a timeout ends the
# wait.
first_group_before_the_end() {
  coproc running { filter; }
  cat "$1" >&"${running[1]}"
  timeout 20 head -c "$2" <&"${running[0]}"
  local got=$?
  exec {running[1]}>&-
  wait "$running_PID"
  return "$got"
}
# The output opened on the input file itself; the file must stay as it was.
read_write_on_input() {
  cp "$1" same
  filter same 1<>same
  local status=$?
  cmp -s same "$1" || echo "the input file changed"
  return "$status"
}
stdin_appended_to() {
  cp "$1" same
  (ulimit -f 1024; filter <same >>same)
  local status=$?
  cmp -s same "$1" || echo "the input file changed"
  return "$status"
}
into_another_file() { filter "$1" >>other && cat other; }
to_null() { filter "$1" >/dev/null; }

: >empty
mkdir directory
printf '%s%s\n' "$program" "$usage_arguments" >usage
printf 'custom-name%s\n' "$usage_arguments" >custom_usage
printf '141\n' >sigpipe_status
head -c 3000000 /dev/zero | tr '\0' 'z' >large
filter large >large_output

check "no argument filters standard input" 0 "$sample_output" "" -- \
  from_stdin "$sample_input"
check "no argument and empty standard input" 0 /dev/null "" -- from_stdin empty
check "one argument filters that file" 0 "$sample_output" "" -- \
  filter "$sample_input"
check "empty file" 0 /dev/null "" -- filter empty
check "missing file" 1 /dev/null $'Error reading missing.txt\n' -- filter missing.txt
check "a dash is a path" 1 /dev/null $'Error reading -\n' -- filter -
check "a help flag is a path" 1 /dev/null $'Error reading --help\n' -- filter --help
check "an empty argument is a path" 1 /dev/null $'Error reading \n' -- filter ""
check "two arguments print the usage line" 0 usage "" -- filter a b
check "three arguments print the usage line" 0 usage "" -- filter a b c
check "the usage line names the program as started" 0 custom_usage "" -- usage_as custom-name
check "the usage path leaves standard input unread" 0 "$sample_input" "" -- \
  untouched_stdin "$sample_input"
check "a directory cannot be read" 1 /dev/null $'Error reading directory\n' -- filter directory
check "standard input that cannot be read" 1 /dev/null $'Error reading standard input\n' -- \
  from_stdin directory
check "a full disk" 1 /dev/null $'Error writing standard output\n' -- \
  to_full "$sample_input"
check "the usage line to a full disk" 1 /dev/null $'Error writing standard output\n' -- \
  to_full a b
check "standard output closed" 1 /dev/null $'Error writing standard output\n' -- \
  to_closed "$sample_input"
check "a reader that has gone ends the filter by SIGPIPE" 0 sigpipe_status "" -- \
  into_gone_reader large
check "a reader that has gone, SIGPIPE ignored" 1 /dev/null $'Error writing standard output\n' -- \
  into_gone_reader_ignoring_sigpipe large

check "non-blocking standard input and output, read and drained slowly" 0 large_output "" -- \
  through_non_blocking_pipes large
# The samples start with a whole group: five characters of text, four bytes of data.
if [[ $usage_arguments == *input.txt* ]]; then group_in=5 group_out=4; else group_in=4 group_out=5; fi
head -c "$group_in" "$sample_input" >group_in
head -c "$group_out" "$sample_output" >group_out
check "a group's output goes out before the input ends" 0 group_out "" -- \
  first_group_before_the_end group_in "$group_out"
check "the output appended to the input file" 1 /dev/null \
  $'Error reading same: input file is output file\n' -- appended_to_input "$sample_input" filter
check "an empty input appended to itself, as cat allows" 0 /dev/null "" -- appended_to_input empty filter
check "the output opened on the input file" 1 /dev/null \
  $'Error reading same: input file is output file\n' -- read_write_on_input "$sample_input"
check "standard input appended to" 1 /dev/null \
  $'Error reading standard input: input file is output file\n' -- stdin_appended_to "$sample_input"
check "the output appended to another file" 0 "$sample_output" "" -- \
  into_another_file "$sample_input"
check "the output to /dev/null" 0 /dev/null "" -- to_null "$sample_input"

summary
