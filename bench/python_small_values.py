#!/usr/bin/env python3
"""The cost of one b90 call on a small value against the standard library's base64 of the same
data, in the same run: encode and decode of 16, 100 and 1000 bytes, b90's text in lines of 76
(its default), base64's unbroken.

The two calls are timed in turns, ROUNDS of each (each turn the best of three loops of calls),
and each row gives the medians of the turns, in nanoseconds a call. By default the rows are
bench/small_values.sh's: LANGUAGE, CALL, BYTES, b90's ns, the base64's ns and its name,
separated by tabs; --table prints them as a table instead.

Where the b90 module cannot be imported, the script builds it first, offline, with Debian's
/usr/bin/python3 into build/python-bench (a virtual environment that sees Debian's setuptools
and wheel), and runs itself there.

usage: python3 bench/python_small_values.py [ROUNDS] [--table]   (from the repository's top;
ROUNDS defaults to 11)
"""

import argparse
import base64
import os
import random
import statistics
import subprocess
import sys
import timeit
from pathlib import Path

TOP = Path(__file__).resolve().parents[1]
SIZES = [16, 100, 1000]


def import_or_build():
    """The b90 module: importable as it is, or built into a virtual environment of its own."""
    try:
        import b90

        return b90
    except ImportError:
        if os.environ.get("B90_BENCH_BUILT"):
            raise
    venv = TOP / "build" / "python-bench"
    python = venv / "bin" / "python"
    if not python.exists():
        subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)],
                       check=True)
    # Built afresh each time, from the tree as it is.
    subprocess.run([str(python), "-m", "pip", "install", "--quiet", "--no-index",
                    "--no-build-isolation", "--force-reinstall", "--no-deps", str(TOP)],
                   check=True, stdout=subprocess.DEVNULL)
    os.environ["B90_BENCH_BUILT"] = "1"
    os.execv(str(python), [str(python), __file__, *sys.argv[1:]])


def per_call(call, number):
    """Nanoseconds a call: the best of three loops of `number` calls."""
    return min(timeit.repeat(call, number=number, repeat=3)) / number * 1e9


def measure(b90, rounds):
    rows = []
    for size in SIZES:
        data = random.Random(size).randbytes(size)
        text, text64 = b90.encode(data), base64.b64encode(data)
        assert b90.decode(text) == data == base64.b64decode(text64)
        number = max(2000, 100_000 // (1 + size // 100))
        for call, ours, theirs, name in (
            ("encode", lambda: b90.encode(data), lambda: base64.b64encode(data),
             "base64.b64encode"),
            ("decode", lambda: b90.decode(text), lambda: base64.b64decode(text64),
             "base64.b64decode"),
        ):
            b90_times, base64_times = [], []
            for _ in range(rounds):
                b90_times.append(per_call(ours, number))
                base64_times.append(per_call(theirs, number))
            rows.append(("Python", call, size, statistics.median(b90_times),
                         statistics.median(base64_times), name))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("rounds", nargs="?", type=int, default=11, help="turns of each call")
    parser.add_argument("--table", action="store_true", help="a table instead of rows")
    arguments = parser.parse_args()
    b90 = import_or_build()
    rows = measure(b90, arguments.rounds)
    if not arguments.table:
        for language, call, size, ours, theirs, name in rows:
            print(f"{language}\t{call}\t{size}\t{ours:.1f}\t{theirs:.1f}\t{name}")
        return
    print(f"Python {sys.version.split()[0]}, b90 {b90.__version__} (kernel {b90._b90.kernel}), "
          f"ns a call, medians of {arguments.rounds} turns")
    print("| call | bytes | b90 | base64 | b90 / base64 |")
    print("|---|---:|---:|---:|---:|")
    for _, call, size, ours, theirs, name in rows:
        print(f"| {call} | {size} | {ours:.0f} | {theirs:.0f} (`{name}`) | {ours / theirs:.2f}× |")


if __name__ == "__main__":
    main()
