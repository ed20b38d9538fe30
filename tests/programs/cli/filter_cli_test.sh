#!/usr/bin/env bash
# Runs a filter as a user does and compares stdout and stderr byte for byte, and the status.
# usage: filter_cli_test.sh PROGRAM USAGE_ARGUMENTS SAMPLE_INPUT SAMPLE_OUTPUT [EMULATOR...]
# where SAMPLE_OUTPUT is exactly what the filter makes of SAMPLE_INPUT, and EMULATOR, if given,
# runs PROGRAM (a cross-built one under qemu-user).
set -u
program=$1
usage_arguments=$2
sample_input=$(realpath "$3")
sample_output=$(realpath "$4")
shift 4
emulator=("$@")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

source "$here/check.sh"

# The program as started, through the emulator if there is one.
filter() { "${emulator[@]}" "$program" "$@"; }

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

: >empty
mkdir directory
printf '%s%s\n' "$program" "$usage_arguments" >usage
printf 'custom-name%s\n' "$usage_arguments" >custom_usage
printf '141\n' >sigpipe_status
head -c 3000000 /dev/zero | tr '\0' 'z' >large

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

summary
