#!/usr/bin/env bash
# Runs a filter as a user does and compares stdout and stderr byte for byte, and the status.
# usage: filter_cli_test.sh PROGRAM USAGE_ARGUMENTS SAMPLE_INPUT SAMPLE_OUTPUT
# where SAMPLE_OUTPUT is exactly what the filter makes of SAMPLE_INPUT.
set -u
program=$1
usage_arguments=$2
sample_input=$(realpath "$3")
sample_output=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0

# check NAME STATUS STDOUT_FILE STDERR_TEXT -- COMMAND...
# STDOUT_FILE holds the exact expected bytes; /dev/null for none.
check() {
  local name=$1 want_status=$2 want_stdout=$3 want_stderr=$4
  shift 5
  "$@" >out 2>err
  local status=$?
  local problems=""
  [ "$status" = "$want_status" ] || problems+=" status $status, expected $want_status;"
  cmp -s out "$want_stdout" || problems+=" stdout differs;"
  [ "$(cat err; echo .)" = "$(printf '%s' "$want_stderr"; echo .)" ] ||
    problems+=" stderr was '$(cat err)';"
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name:$problems"
  fi
}

# Helpers run through `check`, each a shell of its own.
from_stdin() { "$program" <"$1"; }
usage_as() { (exec -a "$1" "$program" a b); }
to_full() { "$program" "$@" >/dev/full; }
to_closed() { "$program" "$@" >&-; }
untouched_stdin() { { "$program" a b >/dev/null; cat; } <"$1"; }
into_gone_reader() { "$program" "$1" | head -c 1 >/dev/null; echo "${PIPESTATUS[0]}"; }
into_gone_reader_ignoring_sigpipe() {
  (trap '' PIPE; "$program" "$1" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}")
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
  "$program" "$sample_input"
check "empty file" 0 /dev/null "" -- "$program" empty
check "missing file" 1 /dev/null $'Error reading missing.txt\n' -- "$program" missing.txt
check "a dash is a path" 1 /dev/null $'Error reading -\n' -- "$program" -
check "a help flag is a path" 1 /dev/null $'Error reading --help\n' -- "$program" --help
check "an empty argument is a path" 1 /dev/null $'Error reading \n' -- "$program" ""
check "two arguments print the usage line" 0 usage "" -- "$program" a b
check "three arguments print the usage line" 0 usage "" -- "$program" a b c
check "the usage line names the program as started" 0 custom_usage "" -- usage_as custom-name
check "the usage path leaves standard input unread" 0 "$sample_input" "" -- \
  untouched_stdin "$sample_input"
check "a directory cannot be read" 1 /dev/null $'Error reading directory\n' -- "$program" directory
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

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
