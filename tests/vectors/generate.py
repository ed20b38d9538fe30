#!/usr/bin/env python3
"""Writes vectors.tsv: the test vectors every implementation of the format is tested against.

The encoder, decoder and check here are plain, slow loops written from the format's rules
alone, apart from libb90, so that the vectors check the library rather than restate it.
Run it from anywhere; it prints the file to standard output:

    python3 tests/vectors/generate.py > tests/vectors/vectors.tsv
"""

import random
import sys

DIGIT_OFFSET = 33
DIGIT_BASE = 90
WHITESPACE = b" \t\r\n"


def is_digit(byte):
    return DIGIT_OFFSET <= byte < DIGIT_OFFSET + DIGIT_BASE


def encode(data, line_length):
    chars = bytearray()
    for start in range(0, len(data), 4):
        run = data[start : start + 4]
        value = int.from_bytes(run, "little")
        for _ in range(len(run) + 1 if len(run) < 4 else 5):
            chars.append(DIGIT_OFFSET + value % DIGIT_BASE)
            value //= DIGIT_BASE
    if line_length == 0:
        return bytes(chars)
    text = bytearray()
    for start in range(0, len(chars), line_length):
        text += chars[start : start + line_length] + b"\n"
    return bytes(text)


def group_value(digits):
    return sum((c - DIGIT_OFFSET) * DIGIT_BASE**i for i, c in enumerate(digits))


def decode(text):
    digits = [c for c in text if is_digit(c)]
    data = bytearray()
    whole = len(digits) - len(digits) % 5
    for start in range(0, whole, 5):
        data += (group_value(digits[start : start + 5]) % 2**32).to_bytes(4, "little")
    rest = digits[whole:]
    if len(rest) >= 2:
        data += group_value(rest).to_bytes(4, "little")[: len(rest) - 1]
    return bytes(data)


def place(text, offset):
    line = text[:offset].count(b"\n") + 1
    column = offset - (text.rfind(b"\n", 0, offset) + 1) + 1
    return offset, line, column


def check(text):
    """The first fault as (kind, offset, line, column), and the bytes strict decoding writes:
    every group that ends before the fault, or the whole decode when there is none."""
    group = []  # offsets of the unfinished group's digits
    pending = None  # a skipped byte that is not whitespace, inside the unfinished group
    data = bytearray()
    for offset, byte in enumerate(text):
        if is_digit(byte):
            group.append(offset)
            if len(group) == 5:
                value = group_value(text[i] for i in group)
                if value >= 2**32:
                    return ("group_overflow",) + place(text, group[0]), bytes(data)
                if pending is not None:
                    return ("not_whitespace",) + place(text, pending), bytes(data)
                data += value.to_bytes(4, "little")
                group = []
        elif byte not in WHITESPACE:
            if not group:
                return ("not_whitespace",) + place(text, offset), bytes(data)
            if pending is None:
                pending = offset
    if len(group) == 1:
        return ("lone_character",) + place(text, group[0]), bytes(data)
    if group:
        value = group_value(text[i] for i in group)
        if value >= 2 ** (8 * (len(group) - 1)):
            return ("final_group_overflow",) + place(text, group[0]), bytes(data)
    if pending is not None:
        return ("not_whitespace",) + place(text, pending), bytes(data)
    return ("canonical", 0, 0, 0), decode(text)


def hex_field(data):
    return data.hex() if data else "-"


def main():
    rows = []
    add = rows.append
    random.seed(90)
    noise = bytes(random.randrange(256) for _ in range(1000))

    # Data and the text the encoder writes for it, lines of each length.
    datas = [b"", b"\x00", b"\xff", b"ok", b"Hi!", b"Hi!\n", b"Hi!\nok", b"\x00" * 4, b"\xff" * 4]
    datas += [b"\xff" * n for n in (1, 2, 3, 5)] + [noise[:n] for n in (7, 8, 9, 13, 60, 61, 64)]
    for data in datas:
        for line_length in (0, 1, 76):
            add(("encode", str(line_length), hex_field(data), hex_field(encode(data, line_length))))
    for data in (noise[:152], noise[:200]):
        for line_length in (0, 1, 2, 4, 5, 6, 64, 72, 76, 80, 100, 1000):
            add(("encode", str(line_length), hex_field(data), hex_field(encode(data, line_length))))

    # Text with bytes the decoder skips, and the data it decodes to.
    texts = [
        b"",
        b"\n",
        b"Iu-V#\n  VD$",
        b"Iu-V#VD$",
        b"I u-V#\r\nV\tD$\r\n",
        b"!!!!!",
        b'"!!!!',
        b"!\"!!!",
        b"loUJb",
        b"zzzzz",
        b"{|}~\x7f\x80\xff\x00\x01\x1f ",
        b"!{!|!}!~!",
        b"\"",
        b"\"#",
        b"\"#$",
        b"\"#$%",
        b"\"#$%&",
        b"zz",
        b"zzzzzz",
        b"\xef\xbb\xbfIu-V#",
        b"Iu-V#\x00VD$",
        b"Iu\x80\x80-V#\xffVD$\xfe",
        encode(noise[:61], 76).replace(b"\n", b"\r\n"),
        b"    " + encode(noise[:61], 76).replace(b"\n", b"\n    "),
    ]
    for text in texts:
        add(("decode", hex_field(text), hex_field(decode(text))))

    # Text and the check's verdict: the first fault's kind, offset, line and column, then what
    # strict decoding writes before it.
    lines = encode(noise[:64], 76)
    checked = [
        b"",
        b"Iu-V#VD$",
        b"Iu-V#\nVD$\n",
        b"Iu-V# \t\r\nVD$\r\n",
        b"I u-V#",
        lines,
        lines.replace(b"\n", b"\r\n"),
        b"zzzzz",
        b"!!!!!zzzzz",
        b"!!!!!\nzz\nzzz",
        b"loUJb",
        b"mpUJb",
        b"!!!!!\"",
        b"!!!!!\n\"\n",
        b"!" * 76 + b"\n" + b"!" * 30 + b"\n",
        b"!!!!!zz",
        b"!!!!!lo\"",
        b"!!!!!!\xff\"",
        b"!!!!!!\xff",
        b"{",
        b"!!!!!{",
        b"!!!!!\n  ~",
        b"!!{!!!",
        b"!!\x00!!!!!!!!",
        b"zz{zzz",
        b"!!\x0b!!",
        b"!!\x0c!!",
        b"\xef\xbb\xbfIu-V#",
        b"Iu-V#\r\n\r\n\x1a",
        b"!!!!!!!{",
        lines[:-1] + b"{\n",
        lines[:100] + b"zzzzz" + lines[100:],
    ]
    for text in checked:
        (kind, offset, line, column), data = check(text)
        add(("check", hex_field(text), kind, str(offset), str(line), str(column), hex_field(data)))

    out = sys.stdout
    out.write(__doc_vectors__)
    for row in rows:
        out.write("\t".join(row) + "\n")


__doc_vectors__ = """\
# Test vectors of the base-90 group encoding, written by generate.py beside this file.
# One record a line, its fields separated by tabs; lines that start with # are comments.
# Byte strings are in hexadecimal, lower case, and "-" stands for no bytes.
#
# encode  LINE_LENGTH  DATA  TEXT
#   The encoder, given DATA and lines of LINE_LENGTH characters (0: one line, no line feed),
#   writes TEXT; decoding TEXT gives DATA back and the check finds TEXT canonical.
# decode  TEXT  DATA
#   Decoding TEXT, which may hold bytes that are skipped and groups above 2^32 - 1, gives DATA.
# check  TEXT  KIND  OFFSET  LINE  COLUMN  STRICT_DATA
#   The check of TEXT: KIND is canonical, group_overflow, lone_character,
#   final_group_overflow or not_whitespace; OFFSET counts bytes from 0, LINE and COLUMN place
#   the same byte in lines ended by a line feed, from 1 (all three 0 when canonical).
#   STRICT_DATA is what strict decoding writes: the bytes of every group that ends before the
#   fault, or all of DATA when there is none.
"""

if __name__ == "__main__":
    main()
