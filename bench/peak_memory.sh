#!/usr/bin/env bash
# Peak memory (maximum resident set size, from GNU time) of every program in every mode, on a
# 64 MiB input, into a regular file and into a pipe, over several runs: the largest and the
# median of the runs, in KiB.
# usage: bench/peak_memory.sh [BUILD_FOLDER] [RUNS]   (default build/release, 8 runs)
# needs GNU time (apt-get install time)
set -euo pipefail
build=$(realpath "${1:-build/release}")
runs=${2:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
head -c $((64 << 20)) /dev/urandom >data.bin
"$build/b90" data.bin >text.txt

# peak COMMAND...: the maximum resident set sizes of RUNS runs of COMMAND, into a file and into
# a pipe, as "largest median" for each.
peak() {
  local into_file=() into_pipe=() i
  for ((i = 0; i < runs; ++i)); do
    into_file+=("$(/usr/bin/time -f %M "$@" 2>&1 >out | tail -1)")
    into_pipe+=("$( { /usr/bin/time -f %M "$@" 2>&3 | cat >/dev/null; } 3>&1 | tail -1)")
  done
  for sizes in "${into_file[*]}" "${into_pipe[*]}"; do
    tr ' ' '\n' <<<"$sizes" | sort -n | awk '{ v[NR] = $1 } END { printf " %6d %6d", v[NR], v[int((NR + 1) / 2)] }'
  done
  echo
}

echo "KiB over $runs runs      into a file    into a pipe"
echo "                      largest median largest median"
while IFS='|' read -r name command; do
  printf '%-22s' "$name"
  read -ra words <<<"$command"
  peak "${words[@]}"
done <<ROWS
b90|$build/b90 data.bin
b90 -w 0|$build/b90 -w 0 data.bin
b90 -w 1|$build/b90 -w 1 data.bin
b90 -d|$build/b90 -d text.txt
b90 -c|$build/b90 -c text.txt
b90 --strict|$build/b90 --strict text.txt
b90decode|$build/b90decode text.txt
b90encode|$build/b90encode data.bin
ROWS
