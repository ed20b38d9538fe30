"""Wrong uses that mypy --strict must refuse, each on its own line, as the test expects."""

import b90

b90.encode("a str has no bytes")
b90.encode(b"data", line_length="76")
b90.decode(12)
b90.decode(b"text", True)
text: str = b90.encode(b"data")
b90.Encoder().update("text")
b90.check(b"text").offset
