"""The b90 package against the C programs and against itself."""

import array
import inspect
import mmap
import os
import random
import subprocess
import sys
from pathlib import Path

import pytest

import b90

ROOT = Path(__file__).resolve().parents[2]
PROGRAMS = Path(os.environ.get("B90_PROGRAMS", ROOT / "build" / "release"))
LENGTHS = list(range(10)) + [7999, 8000, 8001, 9999, 10000, 10001, 1_000_000]


VECTORS = ROOT / "tests" / "vectors" / "vectors.tsv"


def vectors(kind):
    """The shared test vectors of one kind, their byte strings as bytes ("-" is none)."""
    rows = []
    for line in VECTORS.read_text().splitlines():
        fields = line.split("\t")
        if line.startswith("#") or fields[0] != kind:
            continue
        rows.append([b"" if f == "-" else bytes.fromhex(f) if i in HEX[kind] else f
                     for i, f in enumerate(fields[1:])])
    assert rows, f"no {kind} rows in {VECTORS}"
    return rows


HEX = {"encode": {1, 2}, "decode": {0, 1}, "check": {0, 5}}


@pytest.mark.parametrize("line_length, data, text", vectors("encode"))
def test_encode_vectors(line_length, data, text):
    assert b90.encode(data, int(line_length)) == text
    encoder = b90.Encoder(int(line_length))
    assert b"".join(encoder.update(data[i : i + 1]) for i in range(len(data))) + encoder.finish() == text
    assert b90.decode(text) == b90.decode(text, strict=True) == data
    assert b90.check(text) is None


@pytest.mark.parametrize("text, data", vectors("decode"))
def test_decode_vectors(text, data):
    assert b90.decode(text) == data
    decoder = b90.Decoder()
    assert b"".join(decoder.update(text[i : i + 1]) for i in range(len(text))) + decoder.finish() == data


@pytest.mark.parametrize("text, kind, offset, line, column, strict_data", vectors("check"))
def test_check_vectors(text, kind, offset, line, column, strict_data):
    fault = None if kind == "canonical" else b90.Fault(kind, int(offset), int(line), int(column))
    assert b90.check(text) == fault
    checker = b90.Checker()
    for i in range(len(text)):
        checker.update(text[i : i + 1])
    assert checker.finish() == fault
    if fault is None:
        assert b90.decode(text, strict=True) == strict_data
    else:
        with pytest.raises(b90.FaultError) as raised:
            b90.decode(text, strict=True)
        assert raised.value.fault == fault


def data_of(length):
    return random.Random(length).randbytes(length)


def program(name, *args, stdin):
    path = PROGRAMS / name
    if not path.exists():
        pytest.fail(f"{path} is missing: build it first (cmake --workflow --preset release)")
    return subprocess.run([str(path), *args], input=stdin, stdout=subprocess.PIPE, check=True).stdout


@pytest.mark.parametrize("length", LENGTHS)
@pytest.mark.parametrize("line_length", [0, 1, b90.LINE_LENGTH])
def test_round_trips_as_the_programs_do(length, line_length):
    data = data_of(length)
    text = program("b90", f"--wrap={line_length}", stdin=data)
    assert b90.encode(data, line_length) == text
    assert b90.decode(text) == data
    assert program("b90decode", stdin=text) == data


@pytest.mark.parametrize(
    "wrap",
    [bytes, bytearray, memoryview, lambda b: array.array("B", b), lambda b: mmap_of(b)],
    ids=["bytes", "bytearray", "memoryview", "array", "mmap"],
)
def test_every_buffer_type(wrap):
    data = data_of(1001)
    text = b90.encode(data)
    assert b90.encode(wrap(data)) == text
    assert b90.decode(wrap(text)) == data
    assert b90.check(wrap(text)) is None


def test_numpy_arrays():
    numpy = pytest.importorskip("numpy")
    data = data_of(1001)
    assert b90.decode(numpy.frombuffer(b90.encode(data), dtype=numpy.uint8)) == data


def mmap_of(contents):
    mapping = mmap.mmap(-1, len(contents) or 1)
    mapping.write(contents)
    return memoryview(mapping)[: len(contents)]


def test_ascii_str_is_text():
    assert b90.decode("Iu-V#\n  VD$") == b"Hi!\nok"
    assert b90.check("Iu-V#VD$") is None


def pieces(blob, seed):
    chooser = random.Random(seed)
    position = 0
    while position < len(blob):
        size = chooser.choice([1, 2, 3, 7, 64, 4096, 100_000])
        yield blob[position : position + size]
        position += size


@pytest.mark.parametrize("seed", range(4))
def test_streaming_in_random_pieces_equals_one_shot(seed):
    data = data_of(50_000 + seed)
    encoder = b90.Encoder(line_length=61)
    text = b"".join(encoder.update(piece) for piece in pieces(data, seed)) + encoder.finish()
    assert text == b90.encode(data, 61)

    decoder = b90.Decoder()
    assert b"".join(decoder.update(piece) for piece in pieces(text, seed)) + decoder.finish() == data

    damaged = text[:3001] + b"~" + text[3001:]
    checker = b90.Checker()
    for piece in pieces(damaged, seed):
        checker.update(piece)
    assert checker.finish() == b90.check(damaged) == b90.Fault("not_whitespace", 3001, 3001 // 62 + 1, 3001 % 62 + 1)


@pytest.mark.parametrize(
    "text, fault",
    [
        (b"Iu-V#VD$\n", None),
        (b"Iu-V#\n  zzzzz", b90.Fault("group_overflow", 8, 2, 3)),
        (b"Iu-V#\n!", b90.Fault("lone_character", 6, 2, 1)),
        (b"Iu-V#zz", b90.Fault("final_group_overflow", 5, 1, 6)),
        (b"Iu-V#\x00VD$", b90.Fault("not_whitespace", 5, 1, 6)),
    ],
)
def test_check_finds_each_fault_at_its_offset_and_decode_forgives(text, fault):
    assert b90.check(text) == fault
    assert b90.decode(text) == b90.decode(text.replace(b"\x00", b""))
    if fault is None:
        assert b90.decode(text, strict=True) == b90.decode(text)
    else:
        with pytest.raises(b90.FaultError) as raised:
            b90.decode(text, strict=True)
        assert raised.value.fault == fault
        assert isinstance(raised.value, ValueError)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: b90.decode("é"), ValueError, "only ASCII"),
        (lambda: b90.Checker().update("naïve"), ValueError, "only ASCII"),
        (lambda: b90.encode("a str has no bytes of its own"), TypeError, "not 'str'"),
        (lambda: b90.encode(b"data", -1), ValueError, "0 or more"),
        (lambda: b90.Encoder(line_length=-76), ValueError, "0 or more"),
        (lambda: b90.encode(b"data", 1 << 70), OverflowError, "too large"),
        (lambda: b90.Encoder(line_length=1 << 64), OverflowError, "too large"),
        (lambda: b90.encode(b"data", 7.6), TypeError, "not 'float'"),
        (lambda: b90.encode(b"data", True), TypeError, "not 'bool'"),
    ],
)
def test_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_a_stream_ends_at_its_finish_and_a_verdict_may_be_asked_again():
    for stream in (b90.Encoder(), b90.Decoder()):
        stream.finish()
        with pytest.raises(ValueError, match="finished"):
            stream.update(b"after the end")
        with pytest.raises(ValueError, match="finished"):
            stream.finish()
    checker = b90.Checker()
    checker.update(b"zz")
    assert checker.finish() == checker.finish() == b90.Fault("final_group_overflow", 0, 1, 1)
    with pytest.raises(ValueError, match="finished"):
        checker.update(b"after the end")


def test_the_module_shows_its_own_names_and_signatures():
    assert {name for name in dir(b90) if not name.startswith("_")} == set(b90.__all__)
    assert str(inspect.signature(b90.Encoder)) == "(line_length: int = 76) -> None"
    assert str(inspect.signature(b90.decode)) == "(text, *, strict: bool = False) -> bytes"


def test_version_and_help():
    for function in (b90.encode, b90.decode, b90.check, b90.Encoder, b90.Decoder, b90.Checker):
        assert function.__doc__


# A kernel of this build runs; one of another build runs the fastest, as if B90_KERNEL were
# unset; any other name is refused.
@pytest.mark.parametrize(
    "kernel, refused", [("scalar", False), ("simd128", False), ("no-such-kernel", True)]
)
def test_a_forced_kernel_is_run_or_refused(kernel, refused):
    run = subprocess.run(
        [sys.executable, "-c", "import b90; print(b90.decode('Iu-V#VD$').hex())"],
        env={**os.environ, "B90_KERNEL": kernel},
        capture_output=True,
        text=True,
    )
    if refused:
        assert run.returncode != 0
        assert (
            "ImportError: B90_KERNEL names no kernel: 'no-such-kernel' (the kernels are scalar, "
            "sse4.1, avx2, avx512, neon and simd128)"
        ) in run.stderr
    else:
        assert run.returncode == 0, run.stderr
        assert run.stdout == "4869210a6f6b\n"


def test_strict_decode_gives_the_bytes_it_checked(monkeypatch):
    """A buffer written by another thread between the check and the decode: the data is that of
    the text checked, never of text the check did not see."""
    data = bytes(range(40))
    for kind in (bytearray, lambda text: memoryview(bytearray(text))):
        text = kind(b90.encode(data))
        real_check = b90.check

        def check_then_overwrite(checked):
            fault = real_check(checked)
            text[0:5] = b"zzzzz"  # a group above 2**32 - 1
            return fault

        monkeypatch.setattr(b90, "check", check_then_overwrite)
        assert b90.decode(text, strict=True) == data
        monkeypatch.undo()
        with pytest.raises(b90.FaultError):
            b90.decode(text, strict=True)
