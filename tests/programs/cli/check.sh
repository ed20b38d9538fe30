# Shared by the command-line tests: `check` runs a command and compares its stdout, stderr and
# status with what is expected; `summary` prints the counts and fails if anything failed.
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

summary() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
