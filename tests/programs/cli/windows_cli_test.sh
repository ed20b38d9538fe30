#!/usr/bin/env bash
# The Windows programs, run under an emulator (wine): what differs where streams have a text and
# a binary mode. Standard output is binary; standard input keeps text mode for the decoder,
# where it ends at a byte 26, and is binary for the encoder; standard error is text, so its
# lines end in CR LF.
# usage: windows_cli_test.sh DECODER ENCODER EMULATOR...
set -u
decoder=$1
encoder=$2
shift 2
emulator=("$@")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
examples=$(realpath "$here/../../../examples")
source "$here/check.sh"
keep_wineserver

if ! "${emulator[@]}" "$decoder" a b >/dev/null 2>&1; then
  echo "FAIL  ${emulator[*]} cannot run Windows programs on this machine"
  exit 1
fi

decode() { "${emulator[@]}" "$decoder" "$@"; }
encode() { "${emulator[@]}" "$encoder" "$@"; }
decode_stdin() { decode <"$1"; }
encode_stdin() { encode <"$1"; }
round_trip() { encode "$1" >text && decode text; }
# The usage line with the program name as Windows passes it left out.
usage_tail() { decode a b | sed 's/^.* \[/[/'; }
has_carriage_return() { "$@" | grep -c $'\r'; }

for ((b = 0; b < 256; ++b)); do printf "\\x$(printf %02x "$b")"; done >all_bytes.bin
printf 'Iu-V#\x1aVD$' >byte_26_inside.txt
printf 'Hi!\n' >before_26.bin
printf 'Hi!\nok' >whole.bin
printf '[input.txt] > output.bin\n' >usage_tail
printf '0\n' >zero

check "a file decodes to bytes 10, 13 and 26 unchanged" 0 "$examples/sample.bin" "" -- \
  decode "$examples/sample.txt"
check "every byte value survives encoding and decoding" 0 all_bytes.bin "" -- \
  round_trip all_bytes.bin
check "the encoder reads binary standard input" 0 "$examples/sample.txt" "" -- \
  encode_stdin "$examples/sample.bin"
check "the encoder's lines end in LF alone" 1 zero "" -- \
  has_carriage_return encode all_bytes.bin
check "the usage line ends in a single LF" 0 usage_tail "" -- usage_tail
check "a missing file" 1 /dev/null $'Error reading missing.txt\r\n' -- decode missing.txt
check "a named file with a byte 26 inside decodes to its end" 0 whole.bin "" -- \
  decode byte_26_inside.txt
check "the output appended to the input file" 1 /dev/null \
  $'Error reading same: input file is output file\r\n' -- appended_to_input all_bytes.bin encode
: >empty
check "an empty input appended to itself" 0 /dev/null "" -- appended_to_input empty encode
check "text on standard input ends at a byte 26" 0 before_26.bin "" -- \
  decode_stdin byte_26_inside.txt

summary
