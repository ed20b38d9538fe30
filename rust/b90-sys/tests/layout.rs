//! The Rust declarations against the C compiler's view of the header they were built with.
use b90_sys::*;
use std::collections::BTreeMap;
use std::ffi::CStr;
use std::mem::{align_of, size_of, MaybeUninit};
use std::os::raw::c_char;

#[repr(C)]
struct LayoutEntry {
    name: *const c_char,
    value: usize,
}

extern "C" {
    fn b90_sys_layout(count: *mut usize) -> *const LayoutEntry;
    fn b90_sys_header_version() -> *const c_char;
}

fn c_layout() -> Vec<(String, usize)> {
    let mut count = 0;
    let entries = unsafe { std::slice::from_raw_parts(b90_sys_layout(&mut count), count) };
    entries
        .iter()
        .map(|entry| {
            let name = unsafe { CStr::from_ptr(entry.name) };
            (name.to_str().unwrap().to_string(), entry.value)
        })
        .collect()
}

macro_rules! offset {
    ($type:ty, $field:ident) => {{
        let value = MaybeUninit::<$type>::uninit();
        let base = value.as_ptr();
        let field = unsafe { std::ptr::addr_of!((*base).$field) };
        field as usize - base as usize
    }};
}

fn rust_layout() -> Vec<(String, usize)> {
    let mut entries: Vec<(String, usize)> = Vec::new();
    macro_rules! types {
        ($($type:ident),*) => {$(
            entries.push((concat!("sizeof ", stringify!($type)).into(), size_of::<$type>()));
            entries.push((concat!("alignof ", stringify!($type)).into(), align_of::<$type>()));
        )*};
    }
    macro_rules! fields {
        ($type:ident; $($field:ident),*) => {$(
            entries.push((
                concat!(stringify!($type), ".", stringify!($field)).into(),
                offset!($type, $field),
            ));
        )*};
    }
    macro_rules! values {
        ($($value:ident),*) => {$( entries.push((stringify!($value).into(), $value as usize)); )*};
    }
    types!(
        b90_status,
        b90_fault,
        b90_decoder,
        b90_encoder,
        b90_check_result
    );
    types!(b90_text_position, b90_checker);
    fields!(b90_decoder; carry, carry_size, finished);
    fields!(b90_encoder; line_length, column, carry, carry_size, finished);
    fields!(b90_check_result; fault, offset, line, column);
    fields!(b90_text_position; offset, line, line_start);
    fields!(b90_checker; next, group_start, pending, value, digits, has_pending, result);
    values!(
        B90_OK,
        B90_OUTPUT_TOO_SMALL,
        B90_INVALID_ARGUMENT,
        B90_FINISHED
    );
    values!(
        B90_CANONICAL,
        B90_GROUP_OVERFLOW,
        B90_LONE_CHARACTER,
        B90_FINAL_GROUP_OVERFLOW
    );
    values!(
        B90_NOT_WHITESPACE,
        B90_LINE_LENGTH,
        B90_DECODER_FINISH_MAX,
        B90_ENCODER_FINISH_MAX
    );
    values!(
        B90_IN_PLACE_HEADROOM,
        B90_VERSION_MAJOR,
        B90_VERSION_MINOR,
        B90_VERSION_PATCH
    );
    for n in [0, 1, 4, 5, 6, 1000003] {
        entries.push((
            format!("B90_DECODER_UPDATE_MAX({n})"),
            B90_DECODER_UPDATE_MAX(n),
        ));
    }
    for n in [0, 1, 4, 5, 1000003] {
        entries.push((
            format!("B90_ENCODED_CHARS_MAX({n})"),
            B90_ENCODED_CHARS_MAX(n),
        ));
    }
    for (n, l) in [(0, 76), (1, 1), (7, 0), (61, 76), (1000003, 3)] {
        entries.push((
            format!("B90_ENCODER_UPDATE_MAX({n}, {l})"),
            B90_ENCODER_UPDATE_MAX(n, l),
        ));
    }
    entries.push((
        "B90_ENCODER_UPDATE_MAX(8, SIZE_MAX)".to_string(),
        B90_ENCODER_UPDATE_MAX(8, usize::MAX),
    ));
    entries
}

#[test]
fn types_and_constants_match_the_c_compilers() {
    let c: BTreeMap<String, usize> = c_layout().into_iter().collect();
    let rust: BTreeMap<String, usize> = rust_layout().into_iter().collect();
    assert_eq!(
        rust.keys().collect::<Vec<_>>(),
        c.keys().collect::<Vec<_>>()
    );
    let differing: Vec<String> = rust
        .iter()
        .filter(|(name, value)| c[*name] != **value)
        .map(|(name, value)| format!("{name}: {value} in Rust, {} in C", c[name]))
        .collect();
    assert!(differing.is_empty(), "{differing:#?}");
}

#[test]
fn the_version_constants_are_the_headers_and_the_librarys() {
    let header = unsafe { CStr::from_ptr(b90_sys_header_version()) };
    let library = unsafe { CStr::from_ptr(b90_version()) };
    assert_eq!(header.to_str().unwrap(), B90_VERSION_STRING);
    assert_eq!(library.to_str().unwrap(), B90_VERSION_STRING);
    let numbers = format!("{B90_VERSION_MAJOR}.{B90_VERSION_MINOR}.{B90_VERSION_PATCH}");
    assert_eq!(numbers, B90_VERSION_STRING);
}

/// Every function of the header of the crate's sources has its declaration here, so that a new
/// one is not missed.
#[test]
fn every_function_of_the_header_is_declared() {
    let header = std::fs::read_to_string(env!("B90_SYS_SOURCE_HEADER")).unwrap();
    let root = std::path::Path::new(env!("CARGO_MANIFEST_DIR"));
    let declarations = std::fs::read_to_string(root.join("src/lib.rs")).unwrap();
    let mut missing = Vec::new();
    for line in header.lines().filter(|line| line.starts_with("B90_API ")) {
        let name = line
            .split('(')
            .next()
            .unwrap()
            .rsplit([' ', '*'])
            .next()
            .unwrap();
        if !declarations.contains(&format!("pub fn {name}(")) {
            missing.push(name.to_string());
        }
    }
    assert!(
        missing.is_empty(),
        "not declared in src/lib.rs: {missing:?}"
    );
}
