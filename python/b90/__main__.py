"""``python -m b90``: the b90 program, for machines where only the Python module is installed.

Its options, output, messages and exit statuses are b90's, byte for byte, as b90(1) tells
them: it encodes, decodes (``-d``), wraps (``-w``), checks (``-c``) and decodes strictly
(``--strict``) the files named, or standard input, as one stream.
"""

import errno
import os
import select
import signal
import stat
import struct
import sys

from . import Checker, Decoder, Encoder, LINE_LENGTH, _b90

HELP = b"""\
Usage: b90 [OPTION]... [FILE]...
Encode FILEs as base-90 group text on standard output, or decode or check such text.
With no FILE, or when FILE is -, read standard input; several FILEs are one stream.

  (no option)        encode, lines of 76 characters
  -d, --decode       decode (forgiving: every non-digit byte is skipped, as b90decode does)
  -w, --wrap=COLS    encode with lines of COLS characters; 0 for one line without breaks
  -c, --check        read the text, write nothing, and report whether it is exactly what the
                     encoder writes (whitespace aside); on the first fault print where and why
      --strict       decode, but stop at the first fault the check would report, with the
                     same message, after writing only the bytes of the groups before it
  -h, --help         print this help and exit
  -V, --version      print the version and the kernel in use, and exit

Exit status: 0 on success; 1 when an input could not be read, the output could not be
written or a fault was found; 2 for a usage error.
"""

USAGE_ERROR = 2
TRY_HELP = b"Try 'b90 --help' for more information.\n"
# The long options in b90's order, each with whether it takes an argument and its short name.
LONG_OPTIONS = [
    (b"decode", False, "d"),
    (b"wrap", True, "w"),
    (b"check", False, "c"),
    (b"strict", False, "strict"),
    (b"help", False, "h"),
    (b"version", False, "V"),
]
SHORT_OPTIONS = {b"d": False, b"w": True, b"c": False, b"h": False, b"V": False}
SIZE_MAX = (1 << (8 * struct.calcsize("P"))) - 1
# What b90 reads at a time: a whole stage of lines for the encoder, 256 KiB of text otherwise.
ENCODE_READ_SIZE = 256 * 608
READ_SIZE = 256 * 1024
MESSAGES = {
    "group_overflow": "group above 2^32 - 1",
    "lone_character": "lone character at the end",
    "final_group_overflow": "final group above its byte count",
    "not_whitespace": "byte that is neither a digit nor whitespace",
}


class _Exit(Exception):
    """Ends the program with a status, its message already written."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


class _WriteFailed(Exception):
    def __init__(self, reason):
        super().__init__(reason)
        self.reason = reason


class _ReadFailed(Exception):
    def __init__(self, reason, first):
        super().__init__(reason)
        self.reason = reason
        self.first = first


def _text(word):
    """A command-line word as the bytes the program was given."""
    return word if isinstance(word, bytes) else os.fsencode(word)


def _strerror(number):
    return os.strerror(number).encode()


class _Program:
    def __init__(self, stdin, stdout, stderr):
        self.stdin = stdin
        self.stdout = stdout
        self.stderr = stderr

    # ---- descriptors, as b90 uses them ----

    def error(self, *parts):
        """One message on standard error, in one write, as b90 writes it."""
        try:
            self.write_all(self.stderr, b"".join(parts))
        except _WriteFailed:
            pass

    @staticmethod
    def write_all(fd, data):
        view = memoryview(data)
        while view:
            try:
                written = os.write(fd, view)
            except BlockingIOError:
                _wait(fd, select.POLLOUT if hasattr(select, "poll") else None)
                continue
            except OSError as failure:
                raise _WriteFailed(failure.errno) from None
            if written == 0:
                raise _WriteFailed(errno.EIO)
            view = view[written:]

    def write(self, data):
        if data:
            self.write_all(self.stdout, data)

    @staticmethod
    def read_some(fd, size, first):
        while True:
            try:
                return os.read(fd, size)
            except BlockingIOError:
                _wait(fd, select.POLLIN if hasattr(select, "poll") else None)
            except OSError as failure:
                raise _ReadFailed(failure.errno, first) from None

    # ---- the command line, as GNU getopt_long reads it ----

    def usage_error(self, *message):
        self.error(b"b90: ", *message, b"\n")
        self.error(TRY_HELP)
        raise _Exit(USAGE_ERROR)

    def parse(self, argv):
        """The options and the files, as b90 reads its command line, byte by byte; ends the
        program for --help, --version and usage errors."""
        argv = [_text(word) for word in argv]
        chosen = {"d": False, "c": False, "strict": False, "w": LINE_LENGTH}
        files = []
        in_order = "POSIXLY_CORRECT" in os.environ
        i = 0
        while i < len(argv):
            word = argv[i]
            i += 1
            if word == b"--":
                files.extend(argv[i:])
                break
            if word.startswith(b"--"):
                i = self.long_option(word, argv, i, chosen)
            elif word.startswith(b"-") and word != b"-":
                i = self.short_options(word, argv, i, chosen)
            elif in_order:
                files.extend(argv[i - 1 :])
                break
            else:
                files.append(word)
        if chosen["c"] and (chosen["d"] or chosen["strict"]):
            self.usage_error(b"--check writes nothing, so it does not go with --decode or --strict")
        return chosen, files

    def long_option(self, word, argv, i, chosen):
        name, has_value, value = word[2:].partition(b"=")
        matches = [option for option in LONG_OPTIONS if option[0].startswith(name)]
        exact = [option for option in matches if option[0] == name]
        if exact:
            matches = exact
        if len(matches) > 1:
            possibilities = b"".join(b" '--" + option[0] + b"'" for option in matches)
            self.error(b"b90: option '", word, b"' is ambiguous; possibilities:", possibilities, b"\n")
            self.error(TRY_HELP)
            raise _Exit(USAGE_ERROR)
        if not matches:
            self.usage_error(b"unrecognized option '", word, b"'")
        full_name, takes_value, key = matches[0]
        if takes_value:
            if not has_value:
                if i >= len(argv):
                    self.usage_error(b"option '--", full_name, b"' requires an argument")
                value = argv[i]
                i += 1
            self.take(key, value, chosen)
        else:
            if has_value:
                self.usage_error(b"option '--", full_name, b"' doesn't allow an argument")
            self.take(key, None, chosen)
        return i

    def short_options(self, word, argv, i, chosen):
        letters = word[1:]
        for k in range(len(letters)):
            letter = letters[k : k + 1]
            if letter not in SHORT_OPTIONS:
                self.usage_error(b"invalid option -- '", letter, b"'")
            if SHORT_OPTIONS[letter]:
                value = letters[k + 1 :]
                if not value:
                    if i >= len(argv):
                        self.usage_error(b"option requires an argument -- '", letter, b"'")
                    value = argv[i]
                    i += 1
                self.take(letter.decode(), value, chosen)
                break
            self.take(letter.decode(), None, chosen)
        return i

    def take(self, key, value, chosen):
        if key == "w":
            columns = _columns(value)
            if columns is None:
                self.usage_error(b"invalid wrap size: '", value, b"'")
            chosen["w"] = columns
        elif key == "h":
            self.finish_early(HELP)
        elif key == "V":
            version = b"b90 " + _b90.version.encode() + b"\nkernel: " + _b90.kernel.encode() + b"\n"
            self.finish_early(version)
        else:
            chosen[key] = True

    def finish_early(self, text):
        try:
            self.write(text)
        except _WriteFailed as failure:
            self.error(b"b90: write error: ", _strerror(failure.reason), b"\n")
            raise _Exit(1) from None
        raise _Exit(0)

    # ---- the stream ----

    def run(self, argv):
        chosen, names = self.parse(argv)
        task = "check" if chosen["c"] else "strict" if chosen["strict"] else "decode" if chosen["d"] else "encode"
        stream = _Stream(self, task, min(chosen["w"], sys.maxsize))
        status = 0
        outcome = "done"
        for name in names or [b"-"]:
            stream.start_input(name)
            standard_input = name == b"-"
            if standard_input:
                fd = self.stdin
                if task == "encode":
                    _set_binary_mode(fd)
            else:
                try:
                    fd = os.open(name, os.O_RDONLY | getattr(os, "O_CLOEXEC", 0) | getattr(os, "O_BINARY", 0))
                except OSError as failure:
                    self.error(b"b90: ", _text(name), b": ", _strerror(failure.errno), b"\n")
                    status = 1
                    continue
            try:
                if task != "check" and fd != self.stdout and _reads_own_output(fd, self.stdout):
                    self.error(b"b90: ", _text(name), b": input file is output file\n")
                    status = 1
                else:
                    _enlarge_if_pipe(fd)
                    outcome = stream.read_input(fd)
            except _ReadFailed as failure:
                self.error(b"b90: ", _text(name), b": ", _strerror(failure.reason), b"\n")
                status = 1
                # An input that gave nothing leaves the stream as it was; one that failed
                # part-way ends it.
                outcome = "done" if failure.first else "read_failed"
            except _WriteFailed as failure:
                outcome = ("write_failed", failure.reason)
            finally:
                if not standard_input:
                    os.close(fd)
            if outcome != "done":
                break
        if outcome == "done":
            try:
                outcome = stream.end()
            except _WriteFailed as failure:
                outcome = ("write_failed", failure.reason)
        if isinstance(outcome, tuple):
            self.error(b"b90: write error: ", _strerror(outcome[1]), b"\n")
            status = 1
        elif outcome == "fault":
            self.error(stream.placed_fault())
            status = 1
        return status


class _Stream:
    """Every input in turn as one stream, in one direction, as b90's stream is."""

    def __init__(self, program, task, line_length):
        self.program = program
        self.task = task
        self.encoder = Encoder(line_length) if task == "encode" else None
        self.decoder = Decoder() if task in ("decode", "strict") else None
        self.checker = Checker() if task in ("check", "strict") else None
        self.offset = 0  # where the checker stands: bytes read, and lines from 1
        self.line = 1
        self.starts = []
        self.fault = None

    def start_input(self, name):
        self.starts.append((name, self.offset, self.line))

    def read_input(self, fd):
        size = ENCODE_READ_SIZE if self.task == "encode" else READ_SIZE
        first = True
        while True:
            piece = self.program.read_some(fd, size, first)
            first = False
            if not piece:
                return "done"
            if self.task == "encode":
                self.program.write(self.encoder.update(piece))
            elif self.task == "decode":
                self.program.write(self.decoder.update(piece))
            else:
                self.checker.update(piece)
                self.fault = self.checker.failed()
                if self.task == "strict":
                    # Only the groups that end before the fault: the text before it.
                    kept = piece if self.fault is None else piece[: max(0, self.fault.offset - self.offset)]
                    self.program.write(self.decoder.update(kept))
                self.offset += len(piece)
                self.line += piece.count(b"\n")
                if self.fault is not None:
                    return "fault"

    def end(self):
        if self.task == "encode":
            self.program.write(self.encoder.finish())
        elif self.task == "decode":
            self.program.write(self.decoder.finish())
        else:
            self.fault = self.checker.finish()
            if self.fault is not None:
                return "fault"
            if self.task == "strict":
                self.program.write(self.decoder.finish())
        return "done"

    def placed_fault(self):
        """b90: PATH:LINE:COLUMN: why (offset N), in the file the fault lies in."""
        fault = self.fault
        start = len(self.starts) - 1
        while start > 0 and self.starts[start][1] > fault.offset:
            start -= 1
        name, offset, line = self.starts[start]
        line = fault.line - line + 1
        # On the file's first line the column counts from the start of the file.
        column = fault.offset - offset + 1 if line == 1 else fault.column
        return b"b90: %s:%d:%d: %s (offset %d)\n" % (
            _text(name), line, column, MESSAGES[fault.kind].encode(), fault.offset - offset)


def _columns(text):
    """A decimal count of columns, nothing else, as b90 reads it; None if it is not one."""
    if not text or not all(48 <= c <= 57 for c in text):
        return None
    value = 0
    for c in text:
        if value > (SIZE_MAX - 9) // 10:
            return None
        value = value * 10 + c - 48
    return value


def _set_binary_mode(fd):
    """Binary data passes untouched where the platform has a text mode."""
    if sys.platform == "win32":
        import msvcrt

        try:
            msvcrt.setmode(fd, os.O_BINARY)
        except OSError:
            pass


def _wait(fd, events):
    if events is None:
        return
    poller = select.poll()
    poller.register(fd, events)
    poller.poll()


def _reads_own_output(fd, output):
    """Whether reading fd would read back what is written to output, as cat refuses it."""
    try:
        read, written = os.fstat(fd), os.fstat(output)
        return (stat.S_ISREG(read.st_mode) and (read.st_dev, read.st_ino) == (written.st_dev, written.st_ino)
                and os.lseek(fd, 0, os.SEEK_CUR) < read.st_size)
    except OSError:
        return False


def _enlarge_if_pipe(fd):
    """A pipe of 1 MiB, where the system allows it, as b90 asks for."""
    try:
        import fcntl

        if stat.S_ISFIFO(os.fstat(fd).st_mode) and hasattr(fcntl, "F_SETPIPE_SZ"):
            fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 1 << 20)
    except (ImportError, OSError):
        pass


def main(argv=None, *, stdin=0, stdout=1, stderr=2):
    """Runs b90 with the arguments ``argv`` (``sys.argv[1:]`` by default) on the descriptors
    given, and returns its exit status."""
    program = _Program(stdin, stdout, stderr)
    _set_binary_mode(stdout)
    try:
        return program.run(sys.argv[1:] if argv is None else list(argv))
    except _Exit as done:
        return done.status


if __name__ == "__main__":
    # As a C program: a reader that has gone, or an interrupt, ends it by its signal.
    for name in ("SIGPIPE", "SIGINT"):
        if hasattr(signal, name):
            signal.signal(getattr(signal, name), signal.SIG_DFL)
    sys.exit(main())
