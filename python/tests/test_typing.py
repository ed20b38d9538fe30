"""The typing stub under mypy --strict: right uses pass and every wrong use is found."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest


HERE = Path(__file__).parent / "typing"
# Line of misuses.py, and the error code mypy gives it.
MISUSES = {
    5: "arg-type",
    6: "arg-type",
    7: "arg-type",
    8: "misc",
    9: "assignment",
    10: "arg-type",
    11: "union-attr",
}


def mypy(path):
    if shutil.which("mypy") is None and os.environ.get("CI") != "true":
        pytest.skip("mypy is not installed (apt-get install mypy)")
    # The installed package, with its stub, is what a user's mypy sees: the one of this
    # interpreter.
    return subprocess.run(
        ["mypy", "--strict", "--no-incremental", "--cache-dir", os.devnull,
         "--python-executable", sys.executable, str(path)],
        capture_output=True,
        text=True,
    )


def test_right_uses_pass():
    run = mypy(HERE / "uses.py")
    assert run.returncode == 0, run.stdout


def test_every_wrong_use_is_an_error():
    run = mypy(HERE / "misuses.py")
    found = {}
    for line in run.stdout.splitlines():
        parts = line.split(":")
        if len(parts) > 2 and parts[2].strip() == "error":
            found[int(parts[1])] = line.rsplit("[", 1)[-1].rstrip("]")
    assert found == MISUSES, run.stdout
