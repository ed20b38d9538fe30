//! What the tests share: random data, random pieces, the shared vectors and the programs.
#![allow(dead_code)]

use std::path::{Path, PathBuf};

/// xorshift64*: the same numbers for the same seed on every machine.
pub struct Rng(u64);

impl Rng {
    pub fn new(seed: u64) -> Rng {
        Rng(seed.wrapping_mul(0x9e37_79b9_7f4a_7c15) | 1)
    }

    pub fn next(&mut self) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_f491_4f6c_dd1d)
    }

    pub fn below(&mut self, bound: usize) -> usize {
        (self.next() % bound as u64) as usize
    }

    /// A piece size: mostly small ones, where groups and lines split, now and then a large one.
    pub fn piece(&mut self) -> usize {
        const SIZES: [usize; 8] = [0, 1, 2, 3, 4, 7, 4096, 100_000];
        match self.below(3) {
            0 => SIZES[self.below(SIZES.len())],
            1 => self.below(300),
            _ => 1 + self.below(70_000),
        }
    }
}

pub fn data_of(len: usize, seed: u64) -> Vec<u8> {
    let mut rng = Rng::new(seed ^ len as u64);
    (0..len).map(|_| rng.next() as u8).collect()
}

/// The input cut into pieces of random sizes.
pub fn pieces(input: &[u8], seed: u64) -> Vec<&[u8]> {
    let mut rng = Rng::new(seed);
    let mut pieces = Vec::new();
    let mut rest = input;
    while !rest.is_empty() {
        let (piece, after) = rest.split_at(rng.piece().min(rest.len()));
        pieces.push(piece);
        rest = after;
    }
    pieces
}

pub enum Vector {
    Encode {
        line_length: usize,
        data: Vec<u8>,
        text: Vec<u8>,
    },
    Decode {
        text: Vec<u8>,
        data: Vec<u8>,
    },
    Check {
        text: Vec<u8>,
        kind: String,
        offset: u64,
        line: u64,
        column: u64,
        strict: Vec<u8>,
    },
}

fn hex(field: &str) -> Vec<u8> {
    if field == "-" {
        return Vec::new();
    }
    (0..field.len())
        .step_by(2)
        .map(|i| u8::from_str_radix(&field[i..i + 2], 16).expect("hexadecimal"))
        .collect()
}

/// The records of the vectors every binding shares.
pub fn vectors() -> Vec<Vector> {
    let path = Path::new(env!("CARGO_MANIFEST_DIR")).join("tests/data/vectors.tsv");
    let text = std::fs::read_to_string(&path)
        .unwrap_or_else(|error| panic!("{}: {error}", path.display()));
    let vectors: Vec<Vector> = text
        .lines()
        .filter(|line| !line.is_empty() && !line.starts_with('#'))
        .map(|line| {
            let f: Vec<&str> = line.split('\t').collect();
            let number = |i: usize| f[i].parse::<u64>().expect("a number");
            match f[0] {
                "encode" => Vector::Encode {
                    line_length: number(1) as usize,
                    data: hex(f[2]),
                    text: hex(f[3]),
                },
                "decode" => Vector::Decode {
                    text: hex(f[1]),
                    data: hex(f[2]),
                },
                "check" => Vector::Check {
                    text: hex(f[1]),
                    kind: f[2].to_string(),
                    offset: number(3),
                    line: number(4),
                    column: number(5),
                    strict: hex(f[6]),
                },
                other => panic!("{}: unknown record {other:?}", path.display()),
            }
        })
        .collect();
    assert!(vectors.iter().any(|v| matches!(v, Vector::Check { .. })));
    vectors
}

/// The folder of the C programs: B90_PROGRAMS, else the repository's release build. None,
/// said plainly on the terminal, when neither holds them.
pub fn programs(test: &str) -> Option<PathBuf> {
    let folder = match std::env::var_os("B90_PROGRAMS") {
        Some(folder) => {
            let folder = PathBuf::from(folder);
            assert!(
                folder.join("b90").is_file(),
                "B90_PROGRAMS has no b90: {}",
                folder.display()
            );
            folder
        }
        None => {
            let default = Path::new(env!("CARGO_MANIFEST_DIR")).join("../../build/release");
            if !default.join("b90").is_file() {
                say(&format!(
                    "{test}: SKIPPED: no b90 program; set B90_PROGRAMS to the folder of a build \
                     (cmake --workflow --preset release builds build/release)"
                ));
                return None;
            }
            default
        }
    };
    Some(folder)
}

/// A line on the terminal that the test harness does not capture.
pub fn say(line: &str) {
    use std::io::Write;
    let _ = writeln!(std::io::stderr(), "{line}");
}
