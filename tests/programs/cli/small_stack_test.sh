#!/usr/bin/env bash
# The three programs in every mode on a stack of 12 KiB, where cat runs: their buffers are
# static, so the stack holds only what the C library needs. Address randomization is turned
# off for the runs, since it moves the start of the stack by up to a page or two, and with it
# what the dynamic loader can use before main.
# usage: small_stack_test.sh B90 B90DECODE B90ENCODE
set -u
b90=$1
decoder=$2
encoder=$3
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
top=$(realpath "$here/../../..")
source "$here/check.sh"

if ! setarch -R true 2>/dev/null; then
  echo "FAIL  setarch -R cannot turn off address randomization here"
  exit 1
fi
on_small_stack() { setarch -R bash -c 'ulimit -s 12 && exec "$@"' on_small_stack "$@"; }

cp "$top/examples/sample.bin" sample.bin
cp "$top/examples/sample.txt" sample.txt
printf 'Iu-V#\n  zzzzz\n' >overflow.txt
printf 'Hi!\n' >before_fault.bin
"$b90" -w 1 sample.bin >wrap1
fault="b90: overflow.txt:2:3: group above 2^32 - 1 (offset 8)"$'\n'

check "cat, the baseline" 0 sample.bin "" -- on_small_stack cat sample.bin
check "b90 encodes" 0 sample.txt "" -- on_small_stack "$b90" sample.bin
check "b90 -w 1 encodes" 0 wrap1 "" -- on_small_stack "$b90" -w 1 sample.bin
check "b90 -d decodes" 0 sample.bin "" -- on_small_stack "$b90" -d sample.txt
check "b90 -c checks" 0 /dev/null "" -- on_small_stack "$b90" -c sample.txt
check "b90 -c reports a fault" 1 /dev/null "$fault" -- on_small_stack "$b90" -c overflow.txt
check "b90 --strict decodes" 0 sample.bin "" -- on_small_stack "$b90" --strict sample.txt
check "b90 --strict stops at a fault" 1 before_fault.bin "$fault" -- \
  on_small_stack "$b90" --strict overflow.txt
check "b90 reports a missing file" 1 /dev/null "b90: missing: No such file or directory"$'\n' \
  -- on_small_stack "$b90" -d missing
check "b90 refuses an option" 2 /dev/null \
  "b90: unrecognized option '--x'"$'\n'"Try 'b90 --help' for more information."$'\n' -- \
  on_small_stack "$b90" --x
check "b90decode decodes" 0 sample.bin "" -- on_small_stack "$decoder" sample.txt
check "b90encode encodes" 0 sample.txt "" -- on_small_stack "$encoder" sample.bin
check "b90decode reports a missing file" 1 /dev/null "Error reading missing"$'\n' -- \
  on_small_stack "$decoder" missing

summary
