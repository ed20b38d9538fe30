"""``python -m b90`` against the b90 program: the same stdout, stderr and status, byte for byte,
on the command lines of b90's own tests and on the shared test vectors."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

from b90 import __main__ as b90_main

ROOT = Path(__file__).resolve().parents[2]
PROGRAMS = Path(os.environ.get("B90_PROGRAMS", ROOT / "build" / "release")).resolve()
VECTORS = ROOT / "tests" / "vectors" / "vectors.tsv"


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    """The inputs of the command lines below, in a folder of their own."""
    folder = tmp_path_factory.mktemp("inputs")
    sample = (ROOT / "examples" / "sample.bin").read_bytes()
    large = bytes(range(256)) * 1200
    contents = {
        "sample.bin": sample,
        "sample.txt": (ROOT / "examples" / "sample.txt").read_bytes(),
        "large.bin": large,
        "empty": b"",
        "overflow.txt": b"Iu-V#\n  zzzzz\n",
        "lone.txt": b"Iu-V#\n!\n",
        "final.txt": b"Iu-V#zz\n",
        "stray.txt": b"Iu-V#\n\n ~\n",
        "first.txt": b"Iu-V#\n",
        "second.txt": b"\nzz",
        "canonical_head": b"Iu-",
        "canonical_tail": b"V#VD$\n",
        "overflow_head": b"Iu-V#\nzz",
        "overflow_tail": b"zzz\n",
        "name with space": b"Iu-V#\n",
    }
    for name, content in contents.items():
        (folder / name).write_bytes(content)
    (folder / "directory").mkdir()
    return folder


def c_program():
    path = PROGRAMS / "b90"
    if not path.exists():
        pytest.fail(f"{path} is missing: build it first (cmake --workflow --preset release)")
    return [str(path)]


def run(command, args, folder, stdin=None, stdout=subprocess.PIPE, env=None):
    with open(folder / stdin if stdin else os.devnull, "rb") as source:
        done = subprocess.run(
            [*command, *args], cwd=folder, stdin=source, stdout=stdout, stderr=subprocess.PIPE,
            env={**os.environ, **(env or {})},
        )
    return done.returncode, done.stdout, done.stderr


REFUSED = [
    ["--decode=1"], ["--check=1"], ["--strict=yes"], ["--help=1"], ["--version=1"],
    ["--str=yes"], ["--wrap"], ["--wra"], ["-w"], ["--x"], ["--x=1"], ["--decodex"], ["-q"],
    ["--decode", "-qd"], ["--=x"], ["--="], ["-dw"], ["-w", "7x"], ["-w", ""], ["--wrap=-1"],
    ["-w", "99999999999999999999"], [os.fsdecode(b"-\xc3\xa9")], ["-c", "-d", "sample.txt"],
    ["--check", "--strict", "sample.txt"], ["--x", "--help"],
]

COMMAND_LINES = [
    (["--help"], None, None), (["-h"], None, None), (["--version"], None, None),
    (["-V"], None, None), (["-dh"], None, None), (["--help", "--x"], None, None),
    *[(args, None, None) for args in REFUSED],
    (["--dec", "sample.txt"], None, None), (["--wr=0", "sample.bin"], None, None),
    ([], "sample.bin", None), (["-"], "sample.bin", None), (["-d", "-", "-"], "sample.txt", None),
    (["--", "--help"], None, None), (["-d", "sample.txt"], None, None),
    (["sample.txt", "-d"], None, None), (["sample.txt", "-d"], None, {"POSIXLY_CORRECT": "1"}),
    (["sample.bin", "sample.bin"], None, None), (["sample.bin", "missing", "sample.bin"], None, None),
    (["directory"], None, None), (["-c", "overflow.txt", "directory"], None, None),
    (["-c", "final.txt", "directory"], None, None),
    (["-w", "0", "sample.bin"], None, None), (["--wrap=1", "sample.bin"], None, None),
    (["-w76", "sample.bin"], None, None), (["--wrap", "1000", "sample.bin"], None, None),
    (["-w", "1", "large.bin"], None, None), (["-w", "18446744073709551615", "sample.bin"], None, None),
    (["-dw", "5", "sample.txt"], None, None),
    (["-c", "sample.txt"], None, None), (["--check", "empty"], None, None),
    (["-c", "overflow.txt"], None, None), (["-c", "lone.txt"], None, None),
    (["-c", "final.txt"], None, None), (["-c", "stray.txt"], None, None),
    (["-c", "first.txt", "second.txt"], None, None),
    (["-c", "first.txt", "overflow.txt", "first.txt"], None, None),
    (["-c", "overflow.txt", "missing"], None, None), (["-c", "final.txt", "missing"], None, None),
    (["-c", "final.txt", "-"], "empty", None), (["-c", "name with space"], None, None),
    (["-c", "canonical_head", "canonical_tail"], None, None),
    (["--strict", "canonical_head", "canonical_tail"], None, None),
    (["-c", "overflow_head", "overflow_tail"], None, None),
    (["--strict", "overflow_head", "overflow_tail", "first.txt"], None, None),
    (["--strict", "overflow.txt"], None, None), (["--strict", "sample.txt"], None, None),
    (["-d", "stray.txt"], None, None), (["--strict", "stray.txt"], None, None),
    (["-V"], None, {"B90_KERNEL": "scalar"}), (["-V"], None, {"B90_KERNEL": "simd128"}),
    (["sample.bin"], None, {"B90_KERNEL": "turbo"}),
]


@pytest.mark.parametrize("args, stdin, env", COMMAND_LINES, ids=lambda v: repr(v))
def test_the_command_lines_of_b90(files, args, stdin, env):
    expected = run(c_program(), args, files, stdin, env=env)
    assert run([sys.executable, "-m", "b90"], args, files, stdin, env=env) == expected


@pytest.mark.parametrize("args", [["sample.bin"], ["-d", "sample.txt"], ["--help"]])
def test_a_full_disk(files, args):
    with open("/dev/full", "wb") as full:
        expected = run(c_program(), args, files, stdout=full)
        assert run([sys.executable, "-m", "b90"], args, files, stdout=full) == expected


def vector_runs():
    """For each shared test vector, the command lines that read it: the input and them."""
    for line in VECTORS.read_text().splitlines():
        if line.startswith("#"):
            continue
        fields = ["" if f == "-" else f for f in line.split("\t")]
        kind = fields[0]
        if kind == "encode":
            line_length, data, text = fields[1], bytes.fromhex(fields[2]), bytes.fromhex(fields[3])
            yield data, ["-w", line_length, "input"]
            for mode in ("-d", "-c", "--strict"):
                yield text, [mode, "input"]
        elif kind == "decode":
            yield bytes.fromhex(fields[1]), ["-d", "input"]
        else:
            for mode in ("-c", "--strict"):
                yield bytes.fromhex(fields[1]), [mode, "input"]


def in_process(args, folder):
    """b90's main in this process, as python -m b90 runs it, on descriptors of its own."""
    with open(os.devnull, "rb") as stdin, open(folder / "out", "w+b") as out, open(
        folder / "err", "w+b"
    ) as err:
        status = b90_main.main(args, stdin=stdin.fileno(), stdout=out.fileno(), stderr=err.fileno())
        return status, (folder / "out").read_bytes(), (folder / "err").read_bytes()


def test_the_shared_vectors(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    count = 0
    for content, args in vector_runs():
        (tmp_path / "input").write_bytes(content)
        expected = run(c_program(), args, tmp_path)
        assert in_process(args, tmp_path) == expected, (args, content)
        count += 1
    assert count, f"no vectors in {VECTORS}"
