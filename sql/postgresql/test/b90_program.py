"""Encodes each case with the b90 program: reads COPY lines "SIZE<TAB>LINE_LENGTH<TAB>HEX_DATA"
and writes COPY lines "SIZE<TAB>LINE_LENGTH<TAB>TEXT", the text `b90 -w LINE_LENGTH` writes for
the data. The program is the one B90_PROGRAM names."""

import os
import subprocess
import sys

program = os.environ["B90_PROGRAM"]
for line in sys.stdin:
    size, line_length, data = line.rstrip("\n").split("\t")
    text = subprocess.run(
        [program, "-w", line_length], input=bytes.fromhex(data), stdout=subprocess.PIPE, check=True
    ).stdout.decode("ascii")
    # COPY's text format: a backslash and a line feed are escaped.
    print(size, line_length, text.replace("\\", "\\\\").replace("\n", "\\n"), sep="\t")
