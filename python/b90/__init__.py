"""The base-90 group encoding: five printable characters for every four bytes.

Every four bytes are written as five characters from ``!`` (33) to ``z`` (122), the base-90
digits of the bytes' little-endian value, least significant first; a last run of k bytes
(1 to 3) is written as its k + 1 lowest digits. Decoding skips every other byte, so the text
may be wrapped or indented freely, and never rejects input unless asked to be strict;
:func:`check` tells whether a text is exactly what the encoder writes.

The work is done by libb90's C kernels; calls on more than 64 KiB release the GIL, and every
stream object holds a lock of its own, so threads may share one.
"""

import sys as _sys
import typing as _typing

try:
    from . import _b90
except ImportError as _refused:
    # Run as `python -m b90`, a B90_KERNEL that names no kernel is a usage error, as for b90.
    if str(_refused).startswith("B90_KERNEL") and _sys.argv[:1] == ["-m"]:
        _sys.stderr.write(f"b90: {_refused}\n")
        _sys.stderr.flush()
        raise SystemExit(2) from None
    raise

__all__ = [
    "LINE_LENGTH",
    "Checker",
    "Decoder",
    "Encoder",
    "Fault",
    "FaultError",
    "check",
    "decode",
    "encode",
]

__version__: str = _b90.version

LINE_LENGTH: int = _b90.LINE_LENGTH
"""The line length the encoder writes unless told otherwise, as b90encode does: 76."""


class Fault(_typing.NamedTuple):
    """The first place where a text is not what the encoder writes.

    ``kind`` is one of ``"group_overflow"`` (a group above 2**32 - 1, at its first character),
    ``"lone_character"`` (a single digit at the end), ``"final_group_overflow"`` (a last group
    of k digits whose value does not fit in k - 1 bytes, at its first character) and
    ``"not_whitespace"`` (a byte that is neither a digit nor a space, tab, CR or LF).
    ``offset`` counts bytes from the start of the text, from 0; ``line`` and ``column`` place
    the same byte in lines ended by a line feed, both from 1.
    """

    kind: str
    offset: int
    line: int
    column: int


class FaultError(ValueError):
    """Raised by ``decode(text, strict=True)``: the text is not what the encoder writes.

    ``fault`` is the first :class:`Fault`, the one at the smallest offset.
    """

    def __init__(self, fault: Fault) -> None:
        super().__init__(
            f"{fault.kind} at offset {fault.offset} (line {fault.line}, column {fault.column})"
        )
        self.fault = fault


# The C function itself: for the small values most callers encode, a call through Python would
# cost as much as the encoding.
encode = _b90.encode


def decode(text, *, strict: bool = False) -> bytes:
    """Decode base-90 group ``text`` (bytes-like, or a ``str`` of ASCII characters).

    Forgiving by default, exactly as the b90decode program: every byte that is not a digit is
    skipped, a group above 2**32 - 1 keeps its low 32 bits and a lone last digit stands for
    nothing. With ``strict=True`` a text that :func:`check` finds at fault raises
    :class:`FaultError` instead, as ``base64.b64decode(..., validate=True)`` raises
    ``binascii.Error``. A ``str`` with other than ASCII characters raises ValueError.
    """
    if strict:
        if not isinstance(text, (bytes, str)):
            # A buffer that another thread may write meanwhile is read once, so that the bytes
            # decoded are the bytes checked.
            try:
                with memoryview(text) as view:
                    if view.contiguous:
                        text = view.tobytes()
            except TypeError:
                pass  # not bytes-like: check says so
        fault = check(text)
        if fault is not None:
            raise FaultError(fault)
    return _b90.decode(text)


def _fault(found) -> _typing.Optional[Fault]:
    return None if found is None else Fault(*found)


def check(text) -> _typing.Optional[Fault]:
    """Whether ``text`` is exactly what the encoder writes, whitespace between characters aside.

    Returns None if it is, else the first :class:`Fault`, the one at the smallest offset. The
    check finds text the encoder could not have written; it does not prove data intact: a digit
    replaced by another that keeps its group in range passes.
    """
    return _fault(_b90.check(text))


class Encoder(_b90.Encoder):
    """Streaming encoder: ``update`` with pieces of any size, then ``finish`` once.

    The text is the same however the data is split.
    """

    def __init__(self, line_length: int = LINE_LENGTH) -> None:
        """Start at the beginning of a line of ``line_length`` characters (0: one line)."""
        super().__init__(line_length)

    def update(self, data) -> bytes:
        """Encode the next piece of data; returns the text of every group it completes."""
        return super().update(data)

    def finish(self) -> bytes:
        """Return the final partial group and the last line feed; the encoder is then done."""
        return super().finish()


class Decoder(_b90.Decoder):
    """Streaming decoder: ``update`` with pieces of text of any size, then ``finish`` once."""

    def __init__(self) -> None:
        """Start a stream."""
        super().__init__()

    def update(self, text) -> bytes:
        """Decode the next piece of text; returns the bytes of every group it completes."""
        return super().update(text)

    def finish(self) -> bytes:
        """Return the bytes of the final partial group; the decoder is then done."""
        return super().finish()


class Checker(_b90.Checker):
    """Streaming :func:`check`: ``update`` with pieces of text, then ``finish``."""

    def __init__(self) -> None:
        """Start a stream."""
        super().__init__()

    def update(self, text) -> None:
        """Check the next piece of text; after ``finish`` this raises ValueError."""
        super().update(text)

    def failed(self) -> _typing.Optional[Fault]:
        """The first :class:`Fault` in the text given so far that no text after it can take
        back, or None: the check may stop reading there."""
        return _fault(super().failed())

    def finish(self) -> _typing.Optional[Fault]:
        """Return None if the whole text was canonical, else its first :class:`Fault`.

        As the C checker's verdict, it may be asked again, and gives the same answer.
        """
        return _fault(super().finish())
