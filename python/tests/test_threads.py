"""Threads sharing one stream object: every call runs whole, as if the calls came in some order.

Each object is driven by several threads at once with updates, finishes and re-initialisations,
for a bounded time. The inputs are whole groups, so whatever order the calls take, each result
can be checked on its own. Run under AddressSanitizer in CI, where any access outside the
output being filled is reported.
"""

import os
import random
import threading
import time

import pytest

import b90

SECONDS = float(os.environ.get("B90_THREAD_TEST_SECONDS", "1.5"))
THREADS = 4
# Above the size from which a call releases the GIL, and small ones that keep it.
SIZES = [4, 400, 40_000, 70_000, 200_000]


def run_together(work):
    """Runs work(thread_random) in THREADS threads until SECONDS have passed; re-raises."""
    deadline = time.monotonic() + SECONDS
    failures = []

    def loop(seed):
        chooser = random.Random(seed)
        try:
            while time.monotonic() < deadline:
                work(chooser)
        except BaseException as failure:  # noqa: BLE001 - handed to the main thread
            failures.append(failure)

    threads = [threading.Thread(target=loop, args=(seed,)) for seed in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise failures[0]


def data_of(size, chooser):
    return chooser.randbytes(size // 4 * 4)


def finished_or(call):
    """The call's result, or None where it met a stream another thread had just finished."""
    try:
        return call()
    except ValueError as error:
        assert "finished" in str(error)
        return None


def test_one_encoder_shared_by_threads():
    encoder = b90.Encoder(line_length=b90.LINE_LENGTH)

    def work(chooser):
        action = chooser.random()
        if action < 0.4:
            encoder.__init__(line_length=chooser.choice([1, b90.LINE_LENGTH]))
        elif action < 0.45:
            # The encoder holds whole groups only, so its end is the last line feed or nothing.
            assert finished_or(encoder.finish) in (None, b"", b"\n")
        else:
            data = data_of(chooser.choice(SIZES), chooser)
            text = finished_or(lambda: encoder.update(data))
            if text is not None:
                lines = text.split(b"\n")
                assert b"".join(lines) == b90.encode(data, 0)
                assert all(len(line) <= b90.LINE_LENGTH for line in lines)

    run_together(work)


def test_one_decoder_shared_by_threads():
    decoder = b90.Decoder()

    def work(chooser):
        action = chooser.random()
        if action < 0.1:
            decoder.__init__()
        elif action < 0.15:
            assert finished_or(decoder.finish) in (None, b"")
        else:
            data = data_of(chooser.choice(SIZES), chooser)
            text = b90.encode(data)
            assert finished_or(lambda: decoder.update(text)) in (None, data)

    run_together(work)


def test_one_checker_shared_by_threads():
    checker = b90.Checker()

    def work(chooser):
        action = chooser.random()
        if action < 0.1:
            checker.__init__()
        elif action < 0.15:
            # Whole canonical groups in any order are canonical.
            assert finished_or(checker.finish) is None
        else:
            text = b90.encode(data_of(chooser.choice(SIZES), chooser))
            finished_or(lambda: checker.update(text))

    run_together(work)


@pytest.mark.parametrize("kind", [b90.Encoder, b90.Decoder, b90.Checker])
def test_an_object_never_initialised_is_usable(kind):
    stream = kind.__new__(kind)
    stream.update(b"")
    stream.finish()
