# Shared by the command-line tests, sourced first: it moves the test into a scratch folder of its
# own, removed on exit, with a wine configuration of its own for the Windows runs (made on the
# first run, so nothing outside the test is used). `check` runs a command and compares its
# stdout, stderr and status with what is expected; `summary` prints the counts and fails if
# anything failed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export WINEDEBUG=-all WINEPREFIX="$work/wine"

# For the Windows runs: one wineserver for the whole test, kept until its end. Left to itself it
# exits after each program and the next one may connect as it goes ("wine client error: recvmsg:
# Connection reset by peer"), which a machine under load makes likely.
keep_wineserver() {
  command -v wineserver >/dev/null || return 0
  mkdir -p "$WINEPREFIX"
  wineserver -p
  trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
}

# appended_to_input SOURCE COMMAND...: runs COMMAND... on `same`, a copy of SOURCE, with its
# output appended to that file, which must then be as it was (a refusal that fails must not
# fill the disk either: writes stop at 1 MiB).
appended_to_input() {
  local source=$1
  shift
  cp "$source" same
  (ulimit -f 1024; "$@" same >>same)
  local status=$?
  cmp -s same "$source" || echo "the input file changed"
  return "$status"
}

passed=0
failed=0

# check NAME STATUS STDOUT_FILE STDERR_TEXT -- COMMAND...
# STDOUT_FILE holds the exact expected bytes; /dev/null for none.
check() {
  local name=$1 want_status=$2 want_stdout=$3 want_stderr=$4
  shift 5
  "$@" >out 2>err
  local status=$?
  local problems="" stderr=""
  [ "$status" = "$want_status" ] || problems+=" status $status, expected $want_status;"
  # Without a process where none is needed: the tests run thousands of these.
  if [ "$want_stdout" = /dev/null ]; then
    [ ! -s out ] || problems+=" stdout differs;"
  else
    cmp -s out "$want_stdout" || problems+=" stdout differs;"
  fi
  IFS= read -r -d '' stderr <err
  [ "$stderr" = "$want_stderr" ] || problems+=" stderr was '$stderr';"
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name:$problems"
  fi
}

# With B90_KERNEL set, ends the test as skipped (status 77), saying so, when another kernel runs:
# this build or this CPU lacks the one named, and the library runs its fastest instead. B90...
# runs b90, which names the kernel on the second line of its --version.
skip_unless_kernel_runs() {
  [ -n "${B90_KERNEL:-}" ] || return 0
  local running
  running=$("$@" --version </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^kernel: //p')
  if [ -z "$running" ]; then
    echo "FAIL  b90 --version names no kernel with B90_KERNEL=$B90_KERNEL"
    exit 1
  fi
  if [ "$running" != "$B90_KERNEL" ]; then
    echo "skipped: B90_KERNEL=$B90_KERNEL, but $running runs: this build or this CPU lacks $B90_KERNEL"
    exit 77
  fi
}

summary() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
