#!/usr/bin/env python3
"""Times commands side by side, each into a new file: wall time and CPU time (user and system,
from the kernel's accounting of the process and its children), in interleaved rounds, medians.

usage: bench/side_by_side.py FOLDER ROUNDS NAME=COMMAND...
  Each COMMAND (split at spaces) runs in FOLDER with its standard output into FOLDER/out, made
  anew for every run, so that the folder's filesystem (ext4, tmpfs) is the one written to. Put
  `taskset -c 0,1` in front of the script to run on two cores.
e.g. python3 bench/side_by_side.py /dev/shm/b90 11 "b90 -d=b90 -d text" "b90decode=b90decode text"
"""

import os
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    folder, rounds = sys.argv[1], int(sys.argv[2])
    commands = [argument.split("=", 1) for argument in sys.argv[3:]]
    wall = {name: [] for name, _ in commands}
    cpu = {name: [] for name, _ in commands}
    out = os.path.join(folder, "out")
    for _ in range(rounds):
        for name, command in commands:
            if os.path.exists(out):
                os.unlink(out)
            with open(out, "wb") as output:
                start = time.perf_counter()
                process = subprocess.Popen(command.split(), cwd=folder, stdout=output)
                _, status, usage = os.wait4(process.pid, 0)
                wall[name].append(time.perf_counter() - start)
            if status != 0:
                sys.exit(f"{name}: status {status}")
            cpu[name].append(usage.ru_utime + usage.ru_stime)
    print(f"medians of {rounds} interleaved rounds, into {folder}")
    print("| command | wall (ms) | CPU (ms) |")
    print("|---|---:|---:|")
    for name, _ in commands:
        print(f"| {name} | {statistics.median(wall[name]) * 1e3:.1f} | "
              f"{statistics.median(cpu[name]) * 1e3:.1f} |")


if __name__ == "__main__":
    main()
