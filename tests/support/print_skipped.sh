#!/usr/bin/env bash
# Run by CTest after the tests (CTEST_CUSTOM_POST_TEST): each test that was skipped, with the
# reason it gave, read from the run's log. A GoogleTest case gives it after "FILE:LINE: Skipped";
# a script prints a line "skipped: REASON" before it exits with status 77.
# usage: print_skipped.sh [LOG]   (by default the log of the run, in the folder CTest runs in:
# until CTest ends it is Testing/Temporary/LastTest.log.tmp)
log=${1:-Testing/Temporary/LastTest.log.tmp}
[ -r "$log" ] || log=Testing/Temporary/LastTest.log
[ -r "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / {
    name = substr($0, index($0, " Test: ") + 7)
    sub(/  # GetParam\(\) = .*/, "", name)
    reason = ""
    in_reason = 0
    next
  }
  /: Skipped$/ { in_reason = 1; next }
  in_reason && /^\[  SKIPPED \]/ { in_reason = 0; skip(name, reason); next }
  in_reason && NF > 0 { reason = reason (reason == "" ? "" : " ") $0; next }
  /^skipped: / { skip(name, substr($0, 10)) }
  function skip(test, why) {
    if (test in seen) return
    seen[test] = 1
    order[++count] = test
    reasons[test] = why == "" ? "(no reason given)" : why
  }
  END {
    if (count == 0) exit
    printf "\n%d test%s skipped, and why:\n", count, count == 1 ? " was" : "s were"
    for (i = 1; i <= count; ++i) printf "  %s: %s\n", order[i], reasons[order[i]]
  }
' "$log"
exit 0
