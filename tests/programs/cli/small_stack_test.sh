#!/usr/bin/env bash
# The three programs in every mode, on every kernel, run on a stack of 16 KiB wherever cat does.
# How much of such a stack is left to a program depends on where its stack starts: below its
# arguments and environment, and, with address randomization, a random gap of up to 8 KiB.
# Rather than many runs at random gaps, the test turns randomization off and moves the start
# itself, with an environment variable of chosen size: it finds the lowest start at which cat
# still runs, then runs every program and mode from that start, on inputs large enough for the
# kernels' deepest paths (stages of lines), and compares their output. A program that needs
# more stack than cat dies there.
# usage: small_stack_test.sh B90 B90DECODE B90ENCODE [KERNEL...]   (each KERNEL through
# B90_KERNEL, besides the default)
set -u
b90=$(realpath "$1")
decoder=$(realpath "$2")
encoder=$(realpath "$3")
shift 3
kernels=("" "$@")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
top=$(realpath "$here/../../..")
source "$here/check.sh"

if ! setarch -R true 2>/dev/null || ! prlimit --stack=16384: true 2>/dev/null; then
  echo "FAIL  setarch -R and prlimit (util-linux) are needed"
  exit 1
fi

# What lies above the start of a program's stack, besides the padding: the arguments and the
# environment, each string with its terminating zero and its pointer. The program is started
# as ./run, the same name for all, so that its path takes the same room.
strings_size() {
  local size=0 word
  for word in "$@"; do size=$((size + ${#word} + 1 + 8)); done
  echo "$size"
}

# on_small_stack ROOM KERNEL PROGRAM ARGUMENT...: runs PROGRAM on a 16 KiB stack, with address
# randomization off, the environment holding only B90_KERNEL=KERNEL (if given) and a padding,
# such that the strings above the stack take ROOM bytes.
on_small_stack() {
  local room=$1 kernel=$2 program=$3
  shift 3
  local environment=()
  [ -n "$kernel" ] && environment+=("B90_KERNEL=$kernel")
  local padding=$((room - $(strings_size "${environment[@]}" "$@" PAD=)))
  ((padding >= 0)) || { echo "no room for the arguments"; return 125; }
  ln -sfn "$program" run
  env -i "${environment[@]}" "PAD=$(printf "%${padding}s" "")" \
    setarch -R prlimit --stack=16384: ./run "$@"
}

# Whether cat runs with ROOM bytes of strings above its stack.
cat_runs() { (on_small_stack "$1" "" "$(command -v cat)" sample.bin >/dev/null 2>&1); }

cp "$top/examples/sample.bin" sample.bin
# The most room cat leaves: cat runs with `low` and dies with `high`.
low=1024
high=16384
cat_runs "$low" || { echo "FAIL  cat does not run on a 16 KiB stack"; exit 1; }
while ((high - low > 1)); do
  middle=$(((low + high) / 2))
  if cat_runs "$middle"; then low=$middle; else high=$middle; fi
done
# The pointers' alignment to 16 bytes may take up to 15 bytes more or less from one command
# line to another.
room=$((low - 16))
echo "cat runs with up to $low bytes of arguments and environment on a 16 KiB stack"

head -c 1000000 /dev/urandom >large.bin
"$b90" large.bin >large.txt
"$b90" -w 1 large.bin >large_wrap1
"$b90" -w 0 large.bin >large_wrap0
{ cat large.txt; printf '!'; } >lone.txt
printf 'Iu-V#\n  zzzzz\n' >overflow.txt
printf 'Hi!\n' >before_fault.bin
fault="b90: overflow.txt:2:3: group above 2^32 - 1 (offset 8)"$'\n'
lone_fault="b90: lone.txt:16449:1: lone character at the end (offset 1266448)"$'\n'
try_help="Try 'b90 --help' for more information."$'\n'
"$b90" --help >help

for kernel in "${kernels[@]}"; do
  k=${kernel:-default}
  small() { on_small_stack "$room" "$kernel" "$@"; }
  check "$k: b90 encodes" 0 large.txt "" -- small "$b90" large.bin
  check "$k: b90 -w 1 encodes" 0 large_wrap1 "" -- small "$b90" -w 1 large.bin
  check "$k: b90 -w 0 encodes" 0 large_wrap0 "" -- small "$b90" -w 0 large.bin
  check "$k: b90 -d decodes" 0 large.bin "" -- small "$b90" -d large.txt
  check "$k: b90 -d decodes one line" 0 large.bin "" -- small "$b90" -d large_wrap0
  check "$k: b90 -c checks" 0 /dev/null "" -- small "$b90" -c large.txt
  check "$k: b90 -c reports a fault" 1 /dev/null "$fault" -- small "$b90" -c overflow.txt
  check "$k: b90 -c reports a fault at the end" 1 /dev/null "$lone_fault" -- \
    small "$b90" -c lone.txt
  check "$k: b90 --strict decodes" 0 large.bin "" -- small "$b90" --strict large.txt
  check "$k: b90 --strict decodes one line" 0 large.bin "" -- small "$b90" --strict large_wrap0
  check "$k: b90 --strict stops at a fault" 1 before_fault.bin "$fault" -- \
    small "$b90" --strict overflow.txt
  check "$k: b90 --strict stops at a fault at the end" 1 large.bin "$lone_fault" -- \
    small "$b90" --strict lone.txt
  check "$k: b90 reports a missing file" 1 /dev/null \
    "b90: missing: No such file or directory"$'\n' -- small "$b90" -d missing
  check "$k: b90 refuses an option" 2 /dev/null \
    "b90: unrecognized option '--x'"$'\n'"$try_help" -- small "$b90" --x
  check "$k: b90 --help" 0 help "" -- small "$b90" --help
  check "$k: b90decode decodes" 0 large.bin "" -- small "$decoder" large.txt
  check "$k: b90encode encodes" 0 large.txt "" -- small "$encoder" large.bin
  check "$k: b90decode reports a missing file" 1 /dev/null "Error reading missing"$'\n' -- \
    small "$decoder" missing
done

summary
