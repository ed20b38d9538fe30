"""The SQLite extension from Python's sqlite3: the shared vectors, round trips against the b90
program, NULLs, empty values, errors, and the flags SQLite checks (deterministic, innocuous).

B90_SQLITE_MODULE names the module (default: b90.so beside this folder), B90_PROGRAM the b90
program, B90_VECTORS the vectors file; each has the source tree's place as its default."""

import os
import sqlite3
import subprocess
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]
MODULE = os.environ.get("B90_SQLITE_MODULE", str(HERE.parent / "b90.so"))
PROGRAM = os.environ.get("B90_PROGRAM", str(ROOT / "build" / "release" / "b90"))
VECTORS = Path(os.environ.get("B90_VECTORS", ROOT / "tests" / "vectors" / "vectors.tsv"))

PHRASES = {
    "group_overflow": "group above 2^32 - 1",
    "lone_character": "lone character at the end",
    "final_group_overflow": "final group above its byte count",
    "not_whitespace": "byte that is neither a digit nor whitespace",
}


def hex_bytes(field):
    return b"" if field == "-" else bytes.fromhex(field)


def records(kind):
    """The fields of the vectors' records of one kind."""
    for line in VECTORS.read_text().splitlines():
        fields = line.split("\t")
        if not line.startswith("#") and fields[0] == kind:
            yield fields[1:]


@pytest.fixture
def db():
    connection = sqlite3.connect(":memory:")
    connection.enable_load_extension(True)
    connection.load_extension(MODULE)
    connection.enable_load_extension(False)
    yield connection
    connection.close()


def one(db, query, *arguments):
    return db.execute(query, arguments).fetchone()[0]


def test_encode_records(db):
    for line_length, data, text in records("encode"):
        data, text = hex_bytes(data), hex_bytes(text)
        assert one(db, "SELECT b90_encode(?, ?)", data, int(line_length)) == text.decode()
        assert one(db, "SELECT b90_decode(?)", text) == data
        assert one(db, "SELECT b90_decode(?)", text.decode()) == data
        assert one(db, "SELECT b90_decode_strict(?)", text) == data
        assert one(db, "SELECT b90_check(?)", text) is None


def test_decode_records(db):
    for text, data in records("decode"):
        assert one(db, "SELECT b90_decode(?)", hex_bytes(text)) == hex_bytes(data)


def test_check_records(db):
    """The fault as the b90 program words it, and strict decoding's bytes or the same words."""
    for text, kind, offset, line, column, strict_data in records("check"):
        text = hex_bytes(text)
        if kind == "canonical":
            assert one(db, "SELECT b90_check(?)", text) is None
            assert one(db, "SELECT b90_decode_strict(?)", text) == hex_bytes(strict_data)
            continue
        words = f"{line}:{column}: {PHRASES[kind]} (offset {offset})"
        assert one(db, "SELECT b90_check(?)", text) == words
        with pytest.raises(sqlite3.OperationalError) as error:
            one(db, "SELECT b90_decode_strict(?)", text)
        assert str(error.value) == words


def test_round_trips_against_the_program(db):
    """Every size from 0 to 40 and a few larger, in lines of several lengths, in one query."""
    pool = b"".join(bytes.fromhex(f"{i * 2654435761 % 2**32:08x}") for i in range(20000))
    rows = db.execute(
        """WITH RECURSIVE counted(size) AS (
             SELECT 0 UNION ALL SELECT size + 1 FROM counted WHERE size < 40),
           sizes(size) AS (
             SELECT size FROM counted UNION ALL VALUES (75), (76), (77), (1000), (65539)),
           line_lengths(line_length) AS (VALUES (0), (1), (5), (76), (77), (1000))
           SELECT size, line_length, substr(?1, 1, size) AS data,
             b90_encode(substr(?1, 1, size), line_length)
           FROM sizes, line_lengths""",
        (pool,),
    ).fetchall()
    assert len(rows) == 46 * 6
    for size, line_length, data, text in rows:
        expected = subprocess.run(
            [PROGRAM, "-w", str(line_length)], input=data, stdout=subprocess.PIPE, check=True
        ).stdout
        assert (size, line_length, text.encode()) == (size, line_length, expected)
        assert one(db, "SELECT b90_decode(?)", expected) == data
        assert one(db, "SELECT b90_decode_strict(?)", text) == data
        assert one(db, "SELECT b90_check(?)", text) is None


@pytest.mark.parametrize(
    "query, result",
    [
        ("SELECT b90_encode(x'4869210a6f6b')", "Iu-V#VD$\n"),
        ("SELECT b90_encode(x'4869210a6f6b', 0)", "Iu-V#VD$"),
        ("SELECT b90_encode(x'4869210a6f6b', 3.0)", "Iu-\nV#V\nD$\n"),
        ("SELECT b90_encode('Hi!', 0)", "?>!$"),
        ("SELECT b90_decode('?>!$')", b"Hi!"),
        ("SELECT b90_encode(NULL)", None),
        ("SELECT b90_encode(NULL, 76)", None),
        ("SELECT b90_encode(x'00', NULL)", None),
        ("SELECT b90_decode(NULL)", None),
        ("SELECT b90_decode_strict(NULL)", None),
        ("SELECT b90_check(NULL)", None),
        ("SELECT b90_encode(x'')", ""),
        ("SELECT b90_encode('', 0)", ""),
        ("SELECT b90_decode('')", b""),
        ("SELECT b90_decode(x'')", b""),
        ("SELECT b90_decode_strict('')", b""),
        ("SELECT b90_check('')", None),
        ("SELECT typeof(b90_encode(x'00'))", "text"),
        ("SELECT typeof(b90_decode(''))", "blob"),
        ("SELECT typeof(b90_decode_strict(''))", "blob"),
    ],
)
def test_values(db, query, result):
    assert one(db, query) == result


@pytest.mark.parametrize(
    "query, message",
    [
        ("SELECT b90_encode(x'00', -1)", "b90_encode: line_length must be 0 or more"),
        ("SELECT b90_encode(x'00', 'wide')", "b90_encode: line_length must be an integer"),
        ("SELECT b90_encode(x'00', 7.5)", "b90_encode: line_length must be an integer"),
        ("SELECT b90_encode(x'00', 9e18)", "b90_encode: line_length must be an integer"),
        ("SELECT b90_decode_strict(char(33, 33, 10, 32, 126))", "2:2: byte that is neither a digit nor whitespace (offset 4)"),
        ("SELECT b90_encode(x'00', 1, 2)", "wrong number of arguments to function b90_encode()"),
    ],
)
def test_errors(db, query, message):
    with pytest.raises(sqlite3.OperationalError) as error:
        one(db, query)
    assert str(error.value) == message


def test_results_over_the_length_limit(db):
    db.setlimit(sqlite3.SQLITE_LIMIT_LENGTH, 1000)
    assert len(one(db, "SELECT b90_encode(zeroblob(785), 0)")) == 982
    with pytest.raises(sqlite3.DataError, match="too big"):
        one(db, "SELECT b90_encode(zeroblob(801), 0)")


def test_deterministic_and_innocuous(db):
    """An index takes only deterministic functions; a view read with trusted_schema off takes
    only innocuous ones."""
    db.executescript(
        """CREATE TABLE t (data BLOB);
           INSERT INTO t VALUES (x'4869210a6f6b'), (x'00');
           CREATE INDEX t_text ON t (b90_encode(data, 0));
           CREATE VIEW v AS SELECT b90_encode(data), b90_decode(b90_encode(data)),
             b90_decode_strict(b90_encode(data)), b90_check(b90_encode(data)) FROM t;
           PRAGMA trusted_schema = OFF;"""
    )
    assert one(db, "SELECT count(*) FROM v") == 2
    assert one(db, "SELECT count(*) FROM t WHERE b90_encode(data, 0) = 'Iu-V#VD$'") == 1
