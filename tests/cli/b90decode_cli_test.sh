#!/usr/bin/env bash
# Runs b90decode as a user does and compares stdout and stderr byte for byte, and the status.
# usage: b90decode_cli_test.sh PROGRAM EXAMPLES_DIR
set -u
program=$1
examples=$2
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
decode_stdin() { "$program" <"$1"; }
usage_as() { (exec -a "$1" "$program" a b); }
decode_to_full() { "$program" "$@" >/dev/full; }
decode_to_closed() { "$program" "$@" >&-; }
untouched_stdin() { { "$program" a b >/dev/null; cat; } <"$1"; }
decode_into_gone_reader() { "$program" "$1" | head -c 1 >/dev/null; echo "${PIPESTATUS[0]}"; }
decode_into_gone_reader_ignoring_sigpipe() {
  (trap '' PIPE; "$program" "$1" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}")
}

: >empty
mkdir directory
printf '%s [input.txt] > output.bin\n' "$program" >usage
printf 'custom-name [input.txt] > output.bin\n' >custom_usage
printf '141\n' >sigpipe_status
head -c 3000000 /dev/zero | tr '\0' 'z' >large.txt

check "no argument decodes standard input" 0 "$examples/sample.bin" "" -- \
  decode_stdin "$examples/sample.txt"
check "no argument and empty standard input" 0 /dev/null "" -- decode_stdin empty
check "one argument decodes that file" 0 "$examples/sample.bin" "" -- \
  "$program" "$examples/sample.txt"
check "empty file" 0 /dev/null "" -- "$program" empty
check "missing file" 1 /dev/null $'Error reading missing.txt\n' -- "$program" missing.txt
check "a dash is a path" 1 /dev/null $'Error reading -\n' -- "$program" -
check "a help flag is a path" 1 /dev/null $'Error reading --help\n' -- "$program" --help
check "an empty argument is a path" 1 /dev/null $'Error reading \n' -- "$program" ""
check "two arguments print the usage line" 0 usage "" -- "$program" a b
check "three arguments print the usage line" 0 usage "" -- "$program" a b c
check "the usage line names the program as started" 0 custom_usage "" -- usage_as custom-name
check "the usage path leaves standard input unread" 0 "$examples/sample.txt" "" -- \
  untouched_stdin "$examples/sample.txt"
check "a directory cannot be read" 1 /dev/null $'Error reading directory\n' -- "$program" directory
check "standard input that cannot be read" 1 /dev/null $'Error reading standard input\n' -- \
  decode_stdin directory
check "a full disk" 1 /dev/null $'Error writing standard output\n' -- \
  decode_to_full "$examples/sample.txt"
check "the usage line to a full disk" 1 /dev/null $'Error writing standard output\n' -- \
  decode_to_full a b
check "standard output closed" 1 /dev/null $'Error writing standard output\n' -- \
  decode_to_closed "$examples/sample.txt"
check "a reader that has gone ends the filter by SIGPIPE" 0 sigpipe_status "" -- \
  decode_into_gone_reader large.txt
check "a reader that has gone, SIGPIPE ignored" 1 /dev/null $'Error writing standard output\n' -- \
  decode_into_gone_reader_ignoring_sigpipe large.txt

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
