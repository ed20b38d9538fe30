"""The base-90 group encoding: five printable characters for every four bytes.

Every four bytes are written as five characters from ``!`` (33) to ``z`` (122), the base-90
digits of the bytes' little-endian value, least significant first; a last run of k bytes
(1 to 3) is written as its k + 1 lowest digits. Decoding skips every other byte, so the text
may be wrapped or indented freely, and never rejects input; :func:`check` tells whether a text
is exactly what the encoder writes.

The work is done by libb90's C kernels; calls on more than 64 KiB release the GIL.
"""

from typing import NamedTuple, Optional

from . import _b90

__all__ = ["Checker", "Decoder", "Encoder", "Fault", "check", "decode", "encode"]

__version__: str = _b90.version


class Fault(NamedTuple):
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


def encode(data, line_length: int = 76) -> bytes:
    """Encode ``data`` (any bytes-like object) as base-90 group text.

    The text comes in lines of ``line_length`` characters, each ended by a line feed, the last
    one too; ``line_length=0`` writes one line without breaks. ``str`` is refused: encode its
    bytes, e.g. ``encode(s.encode())``.
    """
    return _b90.encode(data, line_length)


def decode(text) -> bytes:
    """Decode base-90 group ``text`` (bytes-like, or a ``str`` of ASCII characters).

    Forgiving, exactly as the b90decode program: every byte that is not a digit is skipped, a
    group above 2**32 - 1 keeps its low 32 bits and a lone last digit stands for nothing. A
    ``str`` with other than ASCII characters raises ValueError.
    """
    return _b90.decode(text)


def _fault(found) -> Optional[Fault]:
    return None if found is None else Fault(*found)


def check(text) -> Optional[Fault]:
    """Whether ``text`` is exactly what the encoder writes, whitespace between characters aside.

    Returns None if it is, else the first :class:`Fault`, the one at the smallest offset.
    """
    return _fault(_b90.check(text))


class Encoder(_b90.Encoder):
    """Streaming encoder: ``update`` with pieces of any size, then ``finish`` once.

    ``Encoder(line_length=76)``; the text is the same however the data is split.
    """

    def update(self, data) -> bytes:
        """Encode the next piece of data; returns the text of every group it completes."""
        return super().update(data)

    def finish(self) -> bytes:
        """Return the final partial group and the last line feed; the encoder is then done."""
        return super().finish()


class Decoder(_b90.Decoder):
    """Streaming decoder: ``update`` with pieces of text of any size, then ``finish`` once."""

    def update(self, text) -> bytes:
        """Decode the next piece of text; returns the bytes of every group it completes."""
        return super().update(text)

    def finish(self) -> bytes:
        """Return the bytes of the final partial group; the decoder is then done."""
        return super().finish()


class Checker(_b90.Checker):
    """Streaming :func:`check`: ``update`` with pieces of text, then ``finish`` once."""

    def update(self, text) -> None:
        """Check the next piece of text."""
        super().update(text)

    def finish(self) -> Optional[Fault]:
        """Return None if the whole text was canonical, else its first :class:`Fault`."""
        return _fault(super().finish())
