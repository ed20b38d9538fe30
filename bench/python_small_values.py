#!/usr/bin/env python3
"""The cost of one b90 call on a small value against the standard library's base64 of the same
data, in the same run: encode and decode of 16, 100 and 1000 bytes.

The two calls are timed in turns, many rounds of each (each round a loop of calls, the best of
its repeats), and the table gives the medians of the rounds and their ratio.

usage: python3 bench/python_small_values.py [--rounds N] [--json]
  (with the b90 module importable, e.g. from a virtual environment it is installed in)
"""

import argparse
import base64
import json
import random
import statistics
import sys
import timeit

import b90

SIZES = [16, 100, 1000]


def per_call(call, number):
    """Nanoseconds per call: the best of three loops of `number` calls."""
    return min(timeit.repeat(call, number=number, repeat=3)) / number * 1e9


def measure(rounds):
    rows = []
    for size in SIZES:
        data = random.Random(size).randbytes(size)
        text, text64 = b90.encode(data), base64.b64encode(data)
        assert b90.decode(text) == data == base64.b64decode(text64)
        number = max(1000, 200_000 // (1 + size // 100))
        for operation, ours, theirs in (
            ("encode", lambda: b90.encode(data), lambda: base64.b64encode(data)),
            ("decode", lambda: b90.decode(text), lambda: base64.b64decode(text64)),
        ):
            b90_times, base64_times = [], []
            for _ in range(rounds):
                b90_times.append(per_call(ours, number))
                base64_times.append(per_call(theirs, number))
            b90_ns, base64_ns = statistics.median(b90_times), statistics.median(base64_times)
            rows.append({
                "language": "Python",
                "operation": operation,
                "bytes": size,
                "b90_ns": round(b90_ns, 1),
                "base64_ns": round(base64_ns, 1),
                "baseline": "base64.b64" + operation,
                "ratio": round(b90_ns / base64_ns, 2),
            })
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7, help="rounds of each call (default 7)")
    parser.add_argument("--json", action="store_true", help="one JSON object a row")
    arguments = parser.parse_args()
    rows = measure(arguments.rounds)
    if arguments.json:
        for row in rows:
            print(json.dumps(row))
        return
    print(f"Python {sys.version.split()[0]}, b90 {b90.__version__} (kernel {b90._b90.kernel}), "
          f"medians of {arguments.rounds} rounds")
    print()
    print("| call | bytes | b90 | base64 | b90 / base64 |")
    print("|---|---:|---:|---:|---:|")
    for row in rows:
        print(f"| {row['operation']} | {row['bytes']} | {row['b90_ns']:.0f} ns | "
              f"{row['base64_ns']:.0f} ns ({row['baseline']}) | {row['ratio']:.2f}x |")


if __name__ == "__main__":
    main()
