//! The crate against the C programs: the same text, the same data, the same words for a fault.
mod common;

use std::io::Write;
use std::path::Path;
use std::process::{Command, Stdio};

const SIZES: [usize; 16] = [
    0,
    1,
    2,
    3,
    4,
    5,
    8,
    75,
    76,
    77,
    7999,
    8000,
    8001,
    65537,
    100_003,
    1 << 20,
];
const LINE_LENGTHS: [usize; 4] = [0, 1, 61, b90::LINE_LENGTH];

/// Runs a program on `input`; its standard output, standard error and whether it succeeded.
fn run(program: &Path, args: &[&str], input: &[u8]) -> (Vec<u8>, String, bool) {
    let mut child = Command::new(program)
        .args(args)
        .env_remove("B90_KERNEL")
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .unwrap_or_else(|error| panic!("{}: {error}", program.display()));
    let mut stdin = child.stdin.take().unwrap();
    let input = input.to_vec();
    let feeder = std::thread::spawn(move || stdin.write_all(&input));
    let output = child.wait_with_output().unwrap();
    feeder.join().unwrap().unwrap();
    (
        output.stdout,
        String::from_utf8(output.stderr).unwrap(),
        output.status.success(),
    )
}

#[test]
fn round_trips_with_the_b90_program() {
    let programs = match common::programs("round_trips_with_the_b90_program") {
        Some(programs) => programs,
        None => return,
    };
    let b90_program = programs.join("b90");
    for size in SIZES {
        let data = common::data_of(size, 30);
        for line_length in LINE_LENGTHS {
            let case = format!("{size} bytes, lines of {line_length}");
            let wrap = format!("--wrap={line_length}");
            let (text, _, ok) = run(&b90_program, &[&wrap], &data);
            assert!(ok, "{case}: b90 {wrap} failed");
            let ours = b90::encode_with(&data, line_length);
            assert!(ours.as_bytes() == text, "{case}: the texts differ");
            assert!(b90::decode(&text) == data, "{case}: decoding b90's text");
            let (decoded, _, ok) = run(&b90_program, &["-d"], ours.as_bytes());
            assert!(ok && decoded == data, "{case}: b90 -d of our text");
        }
    }
}

#[test]
fn faults_are_worded_as_b90_c_words_them() {
    let programs = match common::programs("faults_are_worded_as_b90_c_words_them") {
        Some(programs) => programs,
        None => return,
    };
    let b90_program = programs.join("b90");
    let mut faults = 0;
    for vector in common::vectors() {
        if let common::Vector::Check { text, .. } = vector {
            let (_, stderr, ok) = run(&b90_program, &["-c"], &text);
            match b90::check(&text) {
                Ok(()) => assert!(ok, "{text:02x?}: b90 -c failed: {stderr}"),
                Err(fault) => {
                    assert!(!ok, "{text:02x?}: b90 -c found no fault");
                    assert_eq!(stderr, format!("b90: -:{fault}\n"), "{text:02x?}");
                    faults += 1;
                }
            }
        }
    }
    assert!(faults > 0);
}
