#!/usr/bin/env bash
# The shared test vectors through the programs, as a user runs them: b90 encodes (-w) and
# decodes (-d) each one as it says, checks (-c) and decodes strictly (--strict) the check's
# vectors, and b90encode and b90decode do where they apply (lines of 76, forgiving decoding).
# usage: vectors_cli_test.sh VECTORS B90 B90DECODE B90ENCODE [EMULATOR...]
# where EMULATOR, if given, runs the programs.
set -u
vectors=$(realpath "$1")
b90_program=$(realpath "$2")
decoder=$(realpath "$3")
encoder=$(realpath "$4")
shift 4
emulator=("$@")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$here/check.sh"

b90() { "${emulator[@]}" "$b90_program" "$@"; }
b90decode() { "${emulator[@]}" "$decoder" "$@"; }
b90encode() { "${emulator[@]}" "$encoder" "$@"; }
skip_unless_kernel_runs b90

# A vector's byte string, given in hexadecimal ("-" for none), into FILE.
unhex() { [ "$1" = - ] && : >"$2" || printf '%b' "$(sed 's/../\\x&/g' <<<"$1")" >"$2"; }
declare -A messages=(
  [group_overflow]="group above 2^32 - 1"
  [lone_character]="lone character at the end"
  [final_group_overflow]="final group above its byte count"
  [not_whitespace]="byte that is neither a digit nor whitespace"
)

row=0
while IFS=$'\t' read -r kind a b c d e f; do
  [[ -z $kind || $kind == \#* ]] && continue
  row=$((row + 1))
  case $kind in
    encode)  # LINE_LENGTH DATA TEXT
      unhex "$b" data
      unhex "$c" text
      bytes=$([ "$b" = - ] && echo 0 || echo $((${#b} / 2)))
      name="vector $row ($bytes bytes, lines of $a)"
      check "$name: b90 -w $a encodes" 0 text "" -- b90 -w "$a" data
      check "$name: b90 -d decodes" 0 data "" -- b90 -d text
      if [ "$a" = 76 ]; then
        check "$name: b90encode encodes" 0 text "" -- b90encode data
        check "$name: b90decode decodes" 0 data "" -- b90decode text
      fi
      ;;
    decode)  # TEXT DATA
      unhex "$a" text
      unhex "$b" data
      check "vector $row: b90 -d decodes" 0 data "" -- b90 -d text
      check "vector $row: b90decode decodes" 0 data "" -- b90decode text
      ;;
    check)  # TEXT KIND OFFSET LINE COLUMN STRICT_DATA
      unhex "$a" text
      unhex "$f" strict_data
      if [ "$b" = canonical ]; then
        check "vector $row: b90 -c finds it canonical" 0 /dev/null "" -- b90 -c text
        check "vector $row: b90 --strict decodes" 0 strict_data "" -- b90 --strict text
      else
        fault="b90: text:$d:$e: ${messages[$b]} (offset $c)"$'\n'
        check "vector $row: b90 -c finds $b" 1 /dev/null "$fault" -- b90 -c text
        check "vector $row: b90 --strict stops at $b" 1 strict_data "$fault" -- b90 --strict text
      fi
      ;;
    *)
      echo "FAIL  vector $row: unknown kind '$kind'"
      failed=$((failed + 1))
      ;;
  esac
done <"$vectors"
[ "$row" -gt 0 ] || { echo "FAIL  no vectors in $vectors"; exit 1; }

summary
