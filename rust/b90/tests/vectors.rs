//! The vectors every binding shares, through every one-shot function.
mod common;

use b90::{BufferTooSmall, Fault, FaultKind};
use common::Vector;

fn kind_named(name: &str) -> Option<FaultKind> {
    match name {
        "canonical" => None,
        "group_overflow" => Some(FaultKind::GroupOverflow),
        "lone_character" => Some(FaultKind::LoneCharacter),
        "final_group_overflow" => Some(FaultKind::FinalGroupOverflow),
        "not_whitespace" => Some(FaultKind::NotWhitespace),
        other => panic!("unknown fault kind {other:?}"),
    }
}

/// Decodes into exactly `decoded_len` bytes of room, and finds one byte fewer too small.
fn decode_in_exact_room(text: &[u8]) -> Vec<u8> {
    let len = b90::decoded_len(text);
    let mut out = vec![0; len];
    let written = b90::decode_to_slice(text, &mut out).expect("exact room is enough");
    assert_eq!(written, len);
    if len > 0 {
        assert_eq!(
            b90::decode_to_slice(text, &mut out[..len - 1]),
            Err(BufferTooSmall)
        );
    }
    out
}

#[test]
fn encode_records() {
    for vector in common::vectors() {
        if let Vector::Encode {
            line_length,
            data,
            text,
        } = vector
        {
            let case = format!("encode {line_length} {data:02x?}");
            assert_eq!(
                b90::encode_with(&data, line_length).as_bytes(),
                text,
                "{case}"
            );
            if line_length == b90::LINE_LENGTH {
                assert_eq!(b90::encode(&data).as_bytes(), text, "{case}");
            }
            assert_eq!(
                b90::encoded_len(data.len(), line_length),
                text.len(),
                "{case}"
            );
            let mut out = vec![0; text.len()];
            assert_eq!(
                b90::encode_to_slice(&data, line_length, &mut out),
                Ok(text.len()),
                "{case}"
            );
            assert_eq!(out, text, "{case}");
            if !text.is_empty() {
                let short = &mut out[..text.len() - 1];
                assert_eq!(
                    b90::encode_to_slice(&data, line_length, short),
                    Err(BufferTooSmall)
                );
            }
            assert_eq!(b90::decode(&text), data, "{case}");
            assert_eq!(decode_in_exact_room(&text), data, "{case}");
            assert_eq!(b90::check(&text), Ok(()), "{case}");
            assert_eq!(b90::decode_strict(&text), Ok(data), "{case}");
        }
    }
}

#[test]
fn decode_records() {
    for vector in common::vectors() {
        if let Vector::Decode { text, data } = vector {
            let case = format!("decode {text:02x?}");
            assert_eq!(b90::decode(&text), data, "{case}");
            assert_eq!(b90::decoded_len(&text), data.len(), "{case}");
            assert_eq!(decode_in_exact_room(&text), data, "{case}");
        }
    }
}

#[test]
fn check_records_place_each_fault() {
    for vector in common::vectors() {
        if let Vector::Check {
            text,
            kind,
            offset,
            line,
            column,
            strict,
        } = vector
        {
            let case = format!("check {text:02x?}");
            let expected = match kind_named(&kind) {
                None => Ok(()),
                Some(kind) => Err(Fault {
                    kind,
                    offset,
                    line,
                    column,
                }),
            };
            assert_eq!(b90::check(&text), expected, "{case}");
            match expected {
                Ok(()) => assert_eq!(b90::decode_strict(&text), Ok(strict), "{case}"),
                Err(fault) => {
                    assert_eq!(b90::decode_strict(&text), Err(fault), "{case}");
                    assert_eq!(fault.kind.name(), kind, "{case}");
                }
            }
            // Forgiving decoding never fails, whatever the check says.
            assert_eq!(b90::decode(&text).len(), b90::decoded_len(&text), "{case}");
        }
    }
}
