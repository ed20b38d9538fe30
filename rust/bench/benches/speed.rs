//! The b90 crate's speed beside the base64 crate's, in one run: each case in turn within every
//! round, medians of the rounds, ratios against the baseline of the same table.
//!
//!     cargo bench -p b90-bench            # the figures of the README, about a minute
//!     cargo test -p b90-bench --benches   # the same cases once, small, as a check
//!
//! Sizes are of the data: the text is what b90::encode (lines of 76) or base64::encode (one
//! line, the crate's only form) writes for it.
use std::io::{self, Read, Write};
use std::time::{Duration, Instant};

static mut SINK: u64 = 0;

/// Keeps the optimiser from dropping a result: a few of its bytes reach a volatile store.
fn consume(bytes: &[u8]) {
    let sample = bytes.len() as u64
        + bytes.first().map_or(0, |&b| b as u64)
        + bytes.get(bytes.len() / 2).map_or(0, |&b| b as u64)
        + bytes.last().map_or(0, |&b| b as u64);
    unsafe {
        let sink = std::ptr::addr_of_mut!(SINK);
        sink.write_volatile(sink.read_volatile().wrapping_add(sample));
    }
}

struct Case<'a> {
    name: &'static str,
    run: Box<dyn FnMut() + 'a>,
    iterations: usize,
    samples: Vec<f64>,
}

impl<'a> Case<'a> {
    fn new(name: &'static str, run: impl FnMut() + 'a) -> Case<'a> {
        Case {
            name,
            run: Box::new(run),
            iterations: 1,
            samples: Vec::new(),
        }
    }

    fn median(&self) -> f64 {
        let mut sorted = self.samples.clone();
        sorted.sort_by(|a, b| a.partial_cmp(b).unwrap());
        sorted[sorted.len() / 2]
    }
}

struct Settings {
    rounds: usize,
    sample_time: Duration,
    large: usize,
    huge: usize,
}

/// Times the cases side by side: calibrated to a sample time each, then interleaved rounds.
fn measure(settings: &Settings, cases: &mut [Case]) {
    for case in cases.iter_mut() {
        (case.run)();
        let start = Instant::now();
        (case.run)();
        let once = start.elapsed().max(Duration::from_nanos(20));
        case.iterations = (settings.sample_time.as_nanos() / once.as_nanos()).max(1) as usize;
    }
    for _ in 0..settings.rounds {
        for case in cases.iter_mut() {
            let start = Instant::now();
            for _ in 0..case.iterations {
                (case.run)();
            }
            case.samples
                .push(start.elapsed().as_nanos() as f64 / case.iterations as f64);
        }
    }
}

/// One table: each case's median per call and per data byte, and the ratio of the baseline's
/// time (the first case) to its own.
fn report(title: &str, data_bytes: usize, cases: &[Case]) {
    println!("\n{title} ({data_bytes} bytes of data a call)\n");
    println!(
        "| case | per call | per data byte | speed vs {} |",
        cases[0].name
    );
    println!("|---|---:|---:|---:|");
    let base = cases[0].median();
    for case in cases {
        let ns = case.median();
        println!(
            "| {} | {} | {:.3} ns | {:.2}x |",
            case.name,
            duration(ns),
            ns / data_bytes as f64,
            base / ns
        );
    }
}

fn duration(ns: f64) -> String {
    if ns < 1e3 {
        format!("{ns:.0} ns")
    } else if ns < 1e6 {
        format!("{:.2} us", ns / 1e3)
    } else {
        format!("{:.2} ms", ns / 1e6)
    }
}

fn data_of(len: usize) -> Vec<u8> {
    let mut state = 0x2545_f491_4f6c_dd1du64;
    (0..len)
        .map(|_| {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            (state >> 24) as u8
        })
        .collect()
}

/// One-shot calls on data of `len` bytes, against the base64 crate.
fn one_shot(settings: &Settings, len: usize) {
    let data = data_of(len);
    let text = b90::encode(&data);
    let base64_text = base64::encode(&data);
    assert_eq!(b90::decode(&text), data);
    assert_eq!(base64::decode(&base64_text).unwrap(), data);

    let mut cases = vec![
        Case::new("base64::encode", || {
            consume(base64::encode(&data).as_bytes())
        }),
        Case::new("b90::encode (lines of 76)", || {
            consume(b90::encode(&data).as_bytes())
        }),
        Case::new("b90::encode_with(data, 0)", || {
            consume(b90::encode_with(&data, 0).as_bytes())
        }),
    ];
    measure(settings, &mut cases);
    report("Encoding", len, &cases);

    let mut cases = vec![
        Case::new("base64::decode", || {
            consume(&base64::decode(&base64_text).unwrap())
        }),
        Case::new("b90::decode", || consume(&b90::decode(&text))),
        Case::new("b90::decode_strict", || {
            consume(&b90::decode_strict(&text).unwrap())
        }),
        Case::new("b90::check", || consume(&[b90::check(&text).is_ok() as u8])),
    ];
    measure(settings, &mut cases);
    report("Decoding", len, &cases);
}

/// decode: the ways to size the output; decode_strict: the checked decoder in place on a copy
/// of the text, or a check and then a decode.
fn decoding_paths(settings: &Settings, len: usize) {
    let data = data_of(len);
    let text = b90::encode(&data);
    let text = text.as_bytes();
    assert_eq!(count_then_decode_exactly(text), data);
    assert_eq!(decode_and_shrink(text), data);

    let mut cases = vec![
        Case::new("b90::decode (room for the most, no count)", || {
            consume(&b90::decode(text))
        }),
        Case::new("count the digits, then decode into exact room", || {
            consume(&count_then_decode_exactly(text))
        }),
        Case::new("room for the most, then shrink_to_fit", || {
            consume(&decode_and_shrink(text))
        }),
        Case::new(
            "b90::decode_strict (a copy, checked and decoded in place)",
            || consume(&b90::decode_strict(text).unwrap()),
        ),
        Case::new("strict: b90::check, then b90::decode", || {
            b90::check(text).unwrap();
            consume(&b90::decode(text));
        }),
    ];
    measure(settings, &mut cases);
    report("Ways to decode", len, &cases);
}

fn count_then_decode_exactly(text: &[u8]) -> Vec<u8> {
    let mut data = vec![0; b90::decoded_len(text)];
    let n = b90::decode_to_slice(text, &mut data).unwrap();
    data.truncate(n);
    data
}

fn decode_and_shrink(text: &[u8]) -> Vec<u8> {
    let mut data = b90::decode(text);
    data.shrink_to_fit();
    data
}

/// The highest resident memory since the last reset, in bytes, where Linux tells it.
fn peak_memory() -> Option<u64> {
    let status = std::fs::read_to_string("/proc/self/status").ok()?;
    let line = status.lines().find(|line| line.starts_with("VmHWM:"))?;
    let kib: u64 = line.split_whitespace().nth(1)?.parse().ok()?;
    Some(kib * 1024)
}

fn resident_memory() -> Option<u64> {
    let status = std::fs::read_to_string("/proc/self/status").ok()?;
    let line = status.lines().find(|line| line.starts_with("VmRSS:"))?;
    let kib: u64 = line.split_whitespace().nth(1)?.parse().ok()?;
    Some(kib * 1024)
}

/// Sets the peak back to what is resident now, where Linux allows it.
fn reset_peak_memory() -> bool {
    std::fs::write("/proc/self/clear_refs", "5").is_ok()
}

/// How much more than before a call held at its peak.
fn memory_growth(mut call: impl FnMut()) -> Option<u64> {
    if !reset_peak_memory() {
        return None;
    }
    let before = resident_memory()?;
    call();
    Some(peak_memory()?.saturating_sub(before))
}

/// The io adapters through io::copy on `len` bytes, against one-shot calls on the same data.
fn adapters(settings: &Settings, len: usize) {
    let data = data_of(len);
    let text = b90::encode(&data);
    let text = text.as_bytes();

    let encode_read = || {
        let mut encoder = b90::read::Encoder::new(&data[..], b90::LINE_LENGTH);
        consume(
            &io::copy(&mut encoder, &mut io::sink())
                .unwrap()
                .to_le_bytes(),
        );
    };
    let encode_write = || {
        let mut encoder = b90::write::Encoder::new(io::sink(), b90::LINE_LENGTH);
        io::copy(&mut &data[..], &mut encoder).unwrap();
        encoder.finish().unwrap();
    };
    let decode_read = || {
        let mut decoder = b90::read::Decoder::new(text);
        consume(
            &io::copy(&mut decoder, &mut io::sink())
                .unwrap()
                .to_le_bytes(),
        );
    };
    let decode_write = || {
        let mut decoder = b90::write::Decoder::new(io::sink());
        io::copy(&mut &text[..], &mut decoder).unwrap();
        decoder.finish().unwrap();
    };
    // The adapters' output, checked once.
    let mut check = Vec::new();
    b90::read::Encoder::new(&data[..], b90::LINE_LENGTH)
        .read_to_end(&mut check)
        .unwrap();
    assert!(check == text);
    let mut decoder = b90::write::Decoder::new(Vec::new());
    decoder.write_all(text).unwrap();
    assert!(decoder.finish().unwrap() == data);
    drop(check);

    let mut reused = vec![0; b90::encoded_len(len, b90::LINE_LENGTH)];
    let mut cases = vec![
        Case::new("b90::encode", || consume(b90::encode(&data).as_bytes())),
        Case::new("b90::encode_to_slice into a reused buffer", || {
            let n = b90::encode_to_slice(&data, b90::LINE_LENGTH, &mut reused).unwrap();
            consume(&reused[..n]);
        }),
        Case::new("io::copy from read::Encoder to io::sink", encode_read),
        Case::new("io::copy into write::Encoder over io::sink", encode_write),
    ];
    measure(settings, &mut cases);
    report("Encoding through the io adapters", len, &cases);
    // Room for the most the text could hold, which spares the library a count of its digits.
    let mut reused = vec![0; b90::Decoder::max_update_len(text.len())];
    let mut cases = vec![
        Case::new("b90::decode", || consume(&b90::decode(text))),
        Case::new("b90::decode_to_slice into a reused buffer", || {
            let n = b90::decode_to_slice(text, &mut reused).unwrap();
            consume(&reused[..n]);
        }),
        Case::new("io::copy from read::Decoder to io::sink", decode_read),
        Case::new("io::copy into write::Decoder over io::sink", decode_write),
    ];
    measure(settings, &mut cases);
    report("Decoding through the io adapters", len, &cases);

    println!("\nPeak memory above what was resident before the call ({len} bytes of data)\n");
    println!("| call | peak growth |\n|---|---:|");
    type Call<'a> = (&'static str, Box<dyn Fn() + 'a>);
    let calls: [Call; 6] = [
        (
            "b90::encode",
            Box::new(|| consume(b90::encode(&data).as_bytes())),
        ),
        ("b90::decode", Box::new(|| consume(&b90::decode(text)))),
        ("io::copy from read::Encoder", Box::new(encode_read)),
        ("io::copy into write::Encoder", Box::new(encode_write)),
        ("io::copy from read::Decoder", Box::new(decode_read)),
        ("io::copy into write::Decoder", Box::new(decode_write)),
    ];
    for (name, call) in calls {
        match memory_growth(call) {
            Some(bytes) => println!("| {name} | {:.1} MiB |", bytes as f64 / (1 << 20) as f64),
            None => println!("| {name} | not measurable here |"),
        }
    }
}

fn main() {
    // cargo bench passes --bench; cargo test --benches runs the same cases small, once.
    let full = std::env::args().any(|arg| arg == "--bench");
    let settings = if full {
        Settings {
            rounds: 11,
            sample_time: Duration::from_millis(40),
            large: 1 << 20,
            huge: 256 << 20,
        }
    } else {
        Settings {
            rounds: 1,
            sample_time: Duration::from_micros(200),
            large: 1 << 14,
            huge: 1 << 20,
        }
    };
    println!(
        "b90 {} on the {} kernel, base64 0.13",
        b90::version(),
        b90::kernel()
    );
    one_shot(&settings, settings.large);
    one_shot(&settings, 64);
    decoding_paths(&settings, settings.large);
    decoding_paths(&settings, 64);
    adapters(&settings, settings.huge);
    let _ = io::stdout().flush();
}
