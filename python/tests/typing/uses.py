"""The package used as its documentation shows: mypy --strict accepts every line."""

import array
import mmap
from typing import Optional

import b90

data: bytes = b"Hi!\nok"
text: bytes = b90.encode(data)
text = b90.encode(bytearray(data), line_length=0)
text = b90.encode(memoryview(data), b90.LINE_LENGTH)
text = b90.encode(array.array("B", data))
back: bytes = b90.decode(text) + b90.decode("Iu-V#VD$", strict=True)
fault: Optional[b90.Fault] = b90.check(text)
if fault is not None:
    where: int = fault.offset + fault.line + fault.column
    kind: str = fault.kind
try:
    b90.decode(b"zzzzz", strict=True)
except b90.FaultError as error:
    first: b90.Fault = error.fault

encoder = b90.Encoder(line_length=76)
pieces: bytes = encoder.update(data) + encoder.finish()
decoder = b90.Decoder()
pieces = decoder.update(pieces) + decoder.update("Iu-V#") + decoder.finish()
checker = b90.Checker()
checker.update(mmap.mmap(-1, 5))
verdict: Optional[b90.Fault] = checker.finish()
version: str = b90.__version__
