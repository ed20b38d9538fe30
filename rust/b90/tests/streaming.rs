//! Streaming and the io adapters in random piece sizes against one shot, and their room.
mod common;

use std::io::{self, Read, Write};

use b90::{BufferTooSmall, Checker, Decoder, Encoder, Fault, FaultKind};
use common::{data_of, pieces, Rng};

const SEEDS: std::ops::Range<u64> = 0..6;
const LINE_LENGTHS: [usize; 5] = [0, 1, 61, b90::LINE_LENGTH, usize::MAX];

fn sample(seed: u64) -> Vec<u8> {
    data_of(150_000 + seed as usize * 7, seed)
}

/// Text with more than the encoder writes: CR LF line ends, indents, a stray byte per line.
fn untidy_text(data: &[u8]) -> Vec<u8> {
    let mut text = Vec::new();
    for (i, line) in b90::encode_with(data, 60).lines().enumerate() {
        text.extend_from_slice(if i % 3 == 0 { b"  " } else { b"\t" });
        text.extend_from_slice(line.as_bytes());
        text.extend_from_slice(if i % 5 == 0 { b"~\r\n" } else { b"\r\n" });
    }
    text
}

#[test]
fn the_encoder_in_random_pieces_gives_the_one_shot_text() {
    for seed in SEEDS {
        let data = sample(seed);
        for line_length in LINE_LENGTHS {
            let mut encoder = Encoder::new(line_length);
            let mut text = Vec::new();
            for piece in pieces(&data, seed) {
                let mut out = vec![0; encoder.max_update_len(piece.len())];
                let n = encoder.update(piece, &mut out).unwrap();
                text.extend_from_slice(&out[..n]);
            }
            let mut out = [0; Encoder::MAX_FINISH_LEN];
            let n = encoder.finish(&mut out).unwrap();
            text.extend_from_slice(&out[..n]);
            assert!(
                text == b90::encode_with(&data, line_length).as_bytes(),
                "seed {seed}, {line_length}"
            );
        }
    }
}

#[test]
fn the_decoder_in_random_pieces_gives_the_one_shot_data() {
    for seed in SEEDS {
        let data = sample(seed);
        let text = untidy_text(&data);
        let mut decoder = Decoder::new();
        let mut decoded = Vec::new();
        for piece in pieces(&text, seed) {
            let mut out = vec![0; Decoder::max_update_len(piece.len())];
            let n = decoder.update(piece, &mut out).unwrap();
            decoded.extend_from_slice(&out[..n]);
        }
        let mut out = [0; Decoder::MAX_FINISH_LEN];
        let n = decoder.finish(&mut out).unwrap();
        decoded.extend_from_slice(&out[..n]);
        assert!(decoded == data, "seed {seed}");
        assert!(b90::decode(&text) == data, "seed {seed}");
    }
}

#[test]
fn the_checker_in_random_pieces_gives_the_one_shot_verdict() {
    for seed in SEEDS {
        let data = sample(seed);
        let text = b90::encode_with(&data, 61).into_bytes();
        let mut damaged = text.clone();
        let at = 3001 + seed as usize * 977;
        damaged.insert(at, b'~');
        for (text, verdict) in [
            (&text, Ok(())),
            (
                &damaged,
                Err(Fault {
                    kind: FaultKind::NotWhitespace,
                    offset: at as u64,
                    line: at as u64 / 62 + 1,
                    column: at as u64 % 62 + 1,
                }),
            ),
        ] {
            let mut checker = Checker::new();
            for piece in pieces(text, seed) {
                checker.update(piece);
            }
            assert_eq!(checker.finish(), verdict, "seed {seed}");
            assert_eq!(b90::check(text), verdict, "seed {seed}");
        }
    }
}

/// Calls `call` with room of 0 bytes, then 1, and so on, until it succeeds: the room that
/// first sufficed and what was written into it.
fn with_least_room(
    mut call: impl FnMut(&mut [u8]) -> Result<usize, BufferTooSmall>,
) -> (usize, Vec<u8>) {
    for room in 0.. {
        let mut out = vec![0; room];
        if let Ok(n) = call(&mut out) {
            out.truncate(n);
            return (room, out);
        }
    }
    unreachable!()
}

#[test]
fn a_stream_given_too_little_room_is_left_as_it_was() {
    // A last partial group, so that the finish needs room too.
    let data = data_of(1001, 1);
    let expected = b90::encode_with(&data, 7);
    let mut encoder = Encoder::new(7);
    let mut text = Vec::new();
    for piece in pieces(&data, 5).into_iter().chain([&b""[..]]) {
        let (room, written) = with_least_room(|out| encoder.update(piece, out));
        assert!(room <= encoder.max_update_len(piece.len()));
        text.extend_from_slice(&written);
    }
    let (room, written) = with_least_room(|out| encoder.finish(out));
    assert_eq!(
        (room, &written[..]),
        (3, &expected.as_bytes()[expected.len() - 3..])
    );
    text.extend_from_slice(&written);
    assert_eq!(text, expected.as_bytes());

    let mut decoder = Decoder::new();
    let mut decoded = Vec::new();
    for piece in pieces(expected.as_bytes(), 6) {
        let (room, written) = with_least_room(|out| decoder.update(piece, out));
        // The room that first suffices is exactly what the piece completes.
        assert_eq!(room, written.len());
        decoded.extend_from_slice(&written);
    }
    let (room, written) = with_least_room(|out| decoder.finish(out));
    assert_eq!(room, 1);
    decoded.extend_from_slice(&written);
    assert_eq!(decoded, data);
}

#[test]
#[should_panic(expected = "after its finish")]
fn an_update_after_the_finish_panics() {
    let mut encoder = Encoder::new(0);
    encoder.finish(&mut [0; 8]).unwrap();
    let _ = encoder.update(b"more", &mut [0; 8]);
}

/// A writer that takes what it is given in random short writes, and fails now and then.
struct Unsteady {
    taken: Vec<u8>,
    rng: Rng,
    failing: bool,
}

impl Unsteady {
    fn new(seed: u64, failing: bool) -> Unsteady {
        Unsteady {
            taken: Vec::new(),
            rng: Rng::new(seed),
            failing,
        }
    }
}

impl Write for Unsteady {
    fn write(&mut self, data: &[u8]) -> io::Result<usize> {
        if self.failing && self.rng.below(4) == 0 {
            return Err(io::Error::new(io::ErrorKind::Interrupted, "not now"));
        }
        let n = data.len().min(1 + self.rng.below(10_000));
        self.taken.extend_from_slice(&data[..n]);
        Ok(n)
    }
    fn flush(&mut self) -> io::Result<()> {
        Ok(())
    }
}

/// A reader that gives what it holds in random short reads, and fails now and then.
struct Trickle<'a> {
    rest: &'a [u8],
    rng: Rng,
}

impl Read for Trickle<'_> {
    fn read(&mut self, out: &mut [u8]) -> io::Result<usize> {
        if self.rng.below(5) == 0 {
            return Err(io::Error::new(io::ErrorKind::Interrupted, "not now"));
        }
        let n = out.len().min(self.rest.len()).min(self.rng.piece().max(1));
        out[..n].copy_from_slice(&self.rest[..n]);
        self.rest = &self.rest[n..];
        Ok(n)
    }
}

/// Writes the input through `adapter` in random pieces, as write_all does, retrying errors.
fn write_in_pieces<W: Write>(adapter: &mut W, input: &[u8], seed: u64) {
    for piece in pieces(input, seed) {
        let mut rest = piece;
        while !rest.is_empty() {
            match adapter.write(rest) {
                Ok(n) => rest = &rest[n..],
                Err(error) if error.kind() == io::ErrorKind::Interrupted => {}
                Err(error) => panic!("{error}"),
            }
        }
    }
}

/// Retries what failed for a moment.
fn until_done<T>(mut call: impl FnMut() -> io::Result<T>) -> T {
    loop {
        match call() {
            Ok(value) => return value,
            Err(error) if error.kind() == io::ErrorKind::Interrupted => {}
            Err(error) => panic!("{error}"),
        }
    }
}

/// Reads everything from `adapter` into buffers of random sizes.
fn read_in_pieces<R: Read>(adapter: &mut R, seed: u64) -> Vec<u8> {
    let mut rng = Rng::new(seed);
    let mut output = Vec::new();
    loop {
        let mut buffer = vec![0; 1 + rng.piece()];
        let n = until_done(|| adapter.read(&mut buffer));
        if n == 0 {
            return output;
        }
        output.extend_from_slice(&buffer[..n]);
    }
}

#[test]
fn the_write_adapters_in_random_pieces_give_the_one_shot_output() {
    for seed in SEEDS {
        let data = sample(seed);
        for line_length in [0, 61, b90::LINE_LENGTH, usize::MAX] {
            let mut encoder = b90::write::Encoder::new(Unsteady::new(seed, true), line_length);
            write_in_pieces(&mut encoder, &data, seed);
            until_done(|| encoder.flush());
            until_done(|| encoder.try_finish());
            let text = encoder.finish().unwrap().taken;
            assert!(
                text == b90::encode_with(&data, line_length).as_bytes(),
                "seed {seed}"
            );
        }
        let text = untidy_text(&data);
        let mut decoder = b90::write::Decoder::new(Unsteady::new(seed, true));
        write_in_pieces(&mut decoder, &text, seed);
        until_done(|| decoder.try_finish());
        assert!(decoder.finish().unwrap().taken == data, "seed {seed}");
    }
}

#[test]
fn the_read_adapters_in_random_pieces_give_the_one_shot_output() {
    for seed in SEEDS {
        let data = sample(seed);
        for line_length in LINE_LENGTHS {
            let source = Trickle {
                rest: &data,
                rng: Rng::new(seed + 100),
            };
            let text = read_in_pieces(&mut b90::read::Encoder::new(source, line_length), seed);
            assert!(
                text == b90::encode_with(&data, line_length).as_bytes(),
                "seed {seed}"
            );
        }
        let text = untidy_text(&data);
        let source = Trickle {
            rest: &text,
            rng: Rng::new(seed + 200),
        };
        let decoded = read_in_pieces(&mut b90::read::Decoder::new(source), seed);
        assert!(decoded == data, "seed {seed}");
    }
}

#[test]
fn adapters_chained_through_io_copy_round_trip() {
    let data = data_of(1 << 20, 9);
    let mut encoder = b90::read::Encoder::new(&data[..], b90::LINE_LENGTH);
    let mut decoder = b90::write::Decoder::new(Vec::new());
    io::copy(&mut encoder, &mut decoder).unwrap();
    assert!(decoder.finish().unwrap() == data);

    let mut text = b90::write::Encoder::new(Vec::new(), 0);
    io::copy(
        &mut b90::read::Decoder::new(b90::encode(&data).as_bytes()),
        &mut text,
    )
    .unwrap();
    assert!(text.finish().unwrap() == b90::encode_with(&data, 0).as_bytes());
}

#[test]
fn a_dropped_writer_writes_its_tail() {
    let mut text = Vec::new();
    {
        let mut encoder = b90::write::Encoder::new(&mut text, b90::LINE_LENGTH);
        encoder.write_all(b"Hi!\nok").unwrap();
    }
    assert_eq!(text, b"Iu-V#VD$\n");
    let mut data = Vec::new();
    {
        let mut decoder = b90::write::Decoder::new(&mut data);
        decoder.write_all(b"Iu-V#VD$").unwrap();
    }
    assert_eq!(data, b"Hi!\nok");
}

#[test]
fn a_write_after_the_finish_fails() {
    let mut encoder = b90::write::Encoder::new(Vec::new(), 0);
    encoder.try_finish().unwrap();
    let error = encoder.write(b"more").unwrap_err();
    assert!(error.to_string().contains("write after finish"), "{error}");
}

/// The text of a writer that fails for good: the error comes back, and nothing is lost that
/// was taken before it.
#[test]
fn a_failing_writer_below_reports_its_error() {
    #[derive(Debug)]
    struct Broken;
    impl Write for Broken {
        fn write(&mut self, _: &[u8]) -> io::Result<usize> {
            Err(io::Error::new(io::ErrorKind::BrokenPipe, "gone"))
        }
        fn flush(&mut self) -> io::Result<()> {
            Ok(())
        }
    }
    let mut encoder = b90::write::Encoder::new(Broken, 0);
    let error = encoder.write_all(&[0; 100_000]).unwrap_err();
    assert_eq!(error.kind(), io::ErrorKind::BrokenPipe);
    assert_eq!(
        encoder.finish().unwrap_err().kind(),
        io::ErrorKind::BrokenPipe
    );
}

/// A writer below that panics is not written again by the drop in the unwinding, as
/// `std::io::BufWriter` does not: a second panic there would abort the process.
#[test]
fn a_writer_below_that_panics_is_left_alone_by_the_drop() {
    struct Panicking(usize);
    impl Write for Panicking {
        fn write(&mut self, _: &[u8]) -> io::Result<usize> {
            self.0 += 1;
            assert!(self.0 == 1, "written again after its panic");
            panic!("the writer below gave up");
        }
        fn flush(&mut self) -> io::Result<()> {
            Ok(())
        }
    }
    let unwound = std::panic::catch_unwind(|| {
        let mut encoder = b90::write::Encoder::new(Panicking(0), 0);
        encoder.write_all(&[7; 100]).unwrap();
        let _ = encoder.flush();
    });
    assert!(unwound.is_err());
    let unwound = std::panic::catch_unwind(|| {
        let mut decoder = b90::write::Decoder::new(Panicking(0));
        decoder.write_all(b"!!!!!!!!!!").unwrap();
        let _ = decoder.try_finish();
    });
    assert!(unwound.is_err());
}

#[test]
fn every_type_can_be_shared_between_threads() {
    fn shared<T: Send + Sync>() {}
    shared::<Encoder>();
    shared::<Decoder>();
    shared::<Checker>();
    shared::<Fault>();
    shared::<b90::write::Encoder<Vec<u8>>>();
    shared::<b90::write::Decoder<Vec<u8>>>();
    shared::<b90::read::Encoder<&[u8]>>();
    shared::<b90::read::Decoder<&[u8]>>();
    // And used from several at once.
    let data = data_of(100_000, 3);
    let text = b90::encode(&data);
    std::thread::scope(|scope| {
        for _ in 0..4 {
            scope.spawn(|| assert!(b90::decode(&text) == data));
        }
    });
}
