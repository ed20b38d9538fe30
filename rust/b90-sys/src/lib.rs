//! Raw declarations of libb90's C API, `b90.h`: the base-90 group encoding.
//!
//! Every four bytes of data are five characters from `!` to `z`; decoding skips every other
//! byte; the check tells whether a text is exactly what the encoder writes. This crate only
//! declares the C functions and types and links the library: by default it builds the bundled
//! sources with the C and C++ compilers, and with `B90_SYS_USE_PKG_CONFIG=1` in the environment
//! it links the system's libb90 found through pkg-config instead. The library picks the fastest
//! kernel for the CPU at run time; the environment variable `B90_KERNEL` can name another, as
//! in C. The safe interface is the `b90` crate.
//!
//! Each declaration means what `b90.h` says it does; the header is the reference. Its macros
//! appear as constants and `const fn`s of the same names.
//!
//! ```
//! use b90_sys::*;
//!
//! let data = b"Hi!\nok";
//! let mut text = [0u8; 16];
//! let mut written = 0;
//! let status = unsafe {
//!     b90_encode(data.as_ptr().cast(), data.len(), 0, text.as_mut_ptr().cast(), text.len(),
//!                &mut written)
//! };
//! assert_eq!(status, B90_OK);
//! assert_eq!(&text[..written], b"Iu-V#VD$");
//! ```
#![allow(non_camel_case_types, non_snake_case)]

use std::os::raw::{c_char, c_int, c_uchar, c_void};

include!(concat!(env!("OUT_DIR"), "/version.rs"));

/// The line length `b90encode` and `b90` write: lines of 76 characters, each ended by one LF.
///
/// ```
/// let text = b90_sys::B90_LINE_LENGTH;
/// assert_eq!(text, 76);
/// ```
pub const B90_LINE_LENGTH: usize = 76;

/// A call's outcome: one of the `B90_` status constants.
///
/// ```
/// let status: b90_sys::b90_status = b90_sys::B90_OK;
/// assert_eq!(status, 0);
/// ```
pub type b90_status = c_int;
/// Success.
///
/// ```
/// assert_eq!(b90_sys::B90_OK, 0);
/// ```
pub const B90_OK: b90_status = 0;
/// Nothing was written; retry with more room.
///
/// ```
/// assert_eq!(b90_sys::B90_OUTPUT_TOO_SMALL, 1);
/// ```
pub const B90_OUTPUT_TOO_SMALL: b90_status = 1;
/// A null pointer, or a size whose result does not fit in `size_t`.
///
/// ```
/// assert_eq!(b90_sys::B90_INVALID_ARGUMENT, 2);
/// ```
pub const B90_INVALID_ARGUMENT: b90_status = 2;
/// The stream was already finished.
///
/// ```
/// assert_eq!(b90_sys::B90_FINISHED, 3);
/// ```
pub const B90_FINISHED: b90_status = 3;

/// The check's verdict: `B90_CANONICAL` or the kind of the first fault.
///
/// ```
/// let fault: b90_sys::b90_fault = b90_sys::B90_CANONICAL;
/// assert_eq!(fault, 0);
/// ```
pub type b90_fault = c_int;
/// No fault: the text is exactly what the encoder writes.
///
/// ```
/// assert_eq!(b90_sys::B90_CANONICAL, 0);
/// ```
pub const B90_CANONICAL: b90_fault = 0;
/// A group above 2^32 - 1; the offset of its first character.
///
/// ```
/// assert_eq!(b90_sys::B90_GROUP_OVERFLOW, 1);
/// ```
pub const B90_GROUP_OVERFLOW: b90_fault = 1;
/// A single digit at the end; its offset.
///
/// ```
/// assert_eq!(b90_sys::B90_LONE_CHARACTER, 2);
/// ```
pub const B90_LONE_CHARACTER: b90_fault = 2;
/// A last group of k digits above k - 1 bytes; the offset of its first character.
///
/// ```
/// assert_eq!(b90_sys::B90_FINAL_GROUP_OVERFLOW, 3);
/// ```
pub const B90_FINAL_GROUP_OVERFLOW: b90_fault = 3;
/// A skipped byte that is not whitespace; its offset.
///
/// ```
/// assert_eq!(b90_sys::B90_NOT_WHITESPACE, 4);
/// ```
pub const B90_NOT_WHITESPACE: b90_fault = 4;

/// The most one decoder update of `size` bytes of text writes.
///
/// ```
/// assert_eq!(b90_sys::B90_DECODER_UPDATE_MAX(5), 4);
/// assert_eq!(b90_sys::B90_DECODER_UPDATE_MAX(6), 8);
/// ```
pub const fn B90_DECODER_UPDATE_MAX(size: usize) -> usize {
    size / 5 * 4 + (size % 5 + 4) / 5 * 4
}
/// The most a decoder's finish writes.
///
/// ```
/// assert_eq!(b90_sys::B90_DECODER_FINISH_MAX, 3);
/// ```
pub const B90_DECODER_FINISH_MAX: usize = 3;

/// The most characters `size` bytes encode to, line feeds aside; for sizes up to
/// `usize::MAX / 4`.
///
/// ```
/// assert_eq!(b90_sys::B90_ENCODED_CHARS_MAX(4), 5);
/// assert_eq!(b90_sys::B90_ENCODED_CHARS_MAX(5), 10);
/// ```
pub const fn B90_ENCODED_CHARS_MAX(size: usize) -> usize {
    // Unsigned arithmetic wraps, as the macro's does in C.
    (size / 4)
        .wrapping_mul(5)
        .wrapping_add((size % 4 + 3) / 4 * 5)
}
/// The most one encoder update of `size` bytes writes with lines of `line_length`, from any
/// column; for sizes up to `usize::MAX / 4` and any line length.
///
/// ```
/// assert_eq!(b90_sys::B90_ENCODER_UPDATE_MAX(8, 0), 10);
/// assert_eq!(b90_sys::B90_ENCODER_UPDATE_MAX(8, 4), 13);
/// assert_eq!(b90_sys::B90_ENCODER_UPDATE_MAX(8, usize::MAX), 11);
/// ```
pub const fn B90_ENCODER_UPDATE_MAX(size: usize, line_length: usize) -> usize {
    let chars = B90_ENCODED_CHARS_MAX(size);
    let line_feeds = match line_length {
        0 => 0,
        _ => chars / line_length + (chars % line_length != 0) as usize,
    };
    chars.wrapping_add(line_feeds)
}
/// The most an encoder's finish writes.
///
/// ```
/// assert_eq!(b90_sys::B90_ENCODER_FINISH_MAX, 8);
/// ```
pub const B90_ENCODER_FINISH_MAX: usize = 8;
/// The bytes before the text that `b90_decoder_update_in_place` may use.
///
/// ```
/// assert_eq!(b90_sys::B90_IN_PLACE_HEADROOM, 4);
/// ```
pub const B90_IN_PLACE_HEADROOM: usize = 4;

/// A streaming decoder: caller-owned memory whose fields are private to the library.
///
/// ```
/// let mut decoder = core::mem::MaybeUninit::<b90_sys::b90_decoder>::uninit();
/// let decoder = unsafe {
///     b90_sys::b90_decoder_init(decoder.as_mut_ptr());
///     decoder.assume_init()
/// };
/// assert_eq!(decoder.finished, 0);
/// ```
#[repr(C)]
#[derive(Debug, Clone, Copy)]
pub struct b90_decoder {
    pub carry: [c_uchar; 4],
    pub carry_size: c_uchar,
    pub finished: c_uchar,
}

/// A streaming encoder: caller-owned memory whose fields are private to the library.
///
/// ```
/// let mut encoder = core::mem::MaybeUninit::<b90_sys::b90_encoder>::uninit();
/// let encoder = unsafe {
///     b90_sys::b90_encoder_init(encoder.as_mut_ptr(), 76);
///     encoder.assume_init()
/// };
/// assert_eq!(encoder.finished, 0);
/// ```
#[repr(C)]
#[derive(Debug, Clone, Copy)]
pub struct b90_encoder {
    pub line_length: usize,
    pub column: usize,
    pub carry: [c_uchar; 3],
    pub carry_size: c_uchar,
    pub finished: c_uchar,
}

/// The check's verdict and where the fault stands: `offset` from 0, `line` and `column` from
/// 1; all three 0 when canonical.
///
/// ```
/// let mut result = b90_sys::b90_check_result { fault: 0, offset: 0, line: 0, column: 0 };
/// let text = b"Iu-V#zz";
/// unsafe { b90_sys::b90_check(text.as_ptr().cast(), text.len(), &mut result) };
/// assert_eq!((result.fault, result.offset), (b90_sys::B90_FINAL_GROUP_OVERFLOW, 5));
/// ```
#[repr(C)]
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
pub struct b90_check_result {
    pub fault: b90_fault,
    pub offset: u64,
    pub line: u64,
    pub column: u64,
}

/// A place in the text, private to the checker.
///
/// ```
/// let place = b90_sys::b90_text_position { offset: 0, line: 0, line_start: 0 };
/// assert_eq!(place.offset, 0);
/// ```
#[repr(C)]
#[derive(Debug, Clone, Copy)]
pub struct b90_text_position {
    pub offset: u64,
    pub line: u64,
    pub line_start: u64,
}

/// A streaming check: caller-owned memory whose fields are private to the library.
///
/// ```
/// let mut checker = core::mem::MaybeUninit::<b90_sys::b90_checker>::uninit();
/// let checker = unsafe {
///     b90_sys::b90_checker_init(checker.as_mut_ptr());
///     checker.assume_init()
/// };
/// assert_eq!(checker.has_pending, 0);
/// ```
#[repr(C)]
#[derive(Debug, Clone, Copy)]
pub struct b90_checker {
    pub next: b90_text_position,
    pub group_start: b90_text_position,
    pub pending: b90_text_position,
    pub value: u64,
    pub digits: c_uchar,
    pub has_pending: c_uchar,
    pub result: b90_check_result,
}

extern "C" {
    /// The version the library was built as.
    ///
    /// ```
    /// let version = unsafe { std::ffi::CStr::from_ptr(b90_sys::b90_version()) };
    /// assert_eq!(version.to_bytes(), b90_sys::B90_VERSION_STRING.as_bytes());
    /// ```
    pub fn b90_version() -> *const c_char;
    /// The kernel every call runs on; null when `B90_KERNEL` names no kernel of any build.
    ///
    /// ```
    /// let kernel = unsafe { b90_sys::b90_kernel() };
    /// if std::env::var_os("B90_KERNEL").is_none() {
    ///     assert!(!kernel.is_null());
    /// }
    /// ```
    pub fn b90_kernel() -> *const c_char;
    /// A short English sentence for the status.
    ///
    /// ```
    /// let message = unsafe { std::ffi::CStr::from_ptr(b90_sys::b90_status_message(b90_sys::B90_OK)) };
    /// assert_eq!(message.to_bytes(), b"Success.");
    /// ```
    pub fn b90_status_message(status: b90_status) -> *const c_char;

    /// The exact size of the text `b90_encode` writes for `data_size` bytes; `usize::MAX` when it
    /// does not fit.
    ///
    /// ```
    /// assert_eq!(unsafe { b90_sys::b90_encoded_size(6, 76) }, 9);
    /// ```
    pub fn b90_encoded_size(data_size: usize, line_length: usize) -> usize;
    /// The most any text of `text_size` bytes decodes to.
    ///
    /// ```
    /// assert_eq!(unsafe { b90_sys::b90_decoded_size_max(10) }, 8);
    /// ```
    pub fn b90_decoded_size_max(text_size: usize) -> usize;
    /// The exact size of what `b90_decode` writes for this text.
    ///
    /// ```
    /// let text = b"Iu-V#\nVD$\n";
    /// assert_eq!(unsafe { b90_sys::b90_decoded_size(text.as_ptr().cast(), text.len()) }, 6);
    /// ```
    pub fn b90_decoded_size(text: *const c_void, text_size: usize) -> usize;

    /// Encodes `size` bytes of data as text in lines of `line_length` characters (0: one line).
    ///
    /// ```
    /// let mut text = [0u8; 9];
    /// let mut written = 0;
    /// let status = unsafe {
    ///     b90_sys::b90_encode(b"Hi!\nok".as_ptr().cast(), 6, 76, text.as_mut_ptr().cast(), 9,
    ///                         &mut written)
    /// };
    /// assert_eq!((status, &text[..written]), (b90_sys::B90_OK, &b"Iu-V#VD$\n"[..]));
    /// ```
    pub fn b90_encode(
        data: *const c_void,
        size: usize,
        line_length: usize,
        text: *mut c_void,
        capacity: usize,
        written: *mut usize,
    ) -> b90_status;
    /// Decodes `size` bytes of text, skipping every byte that is not a digit.
    ///
    /// ```
    /// let mut data = [0u8; 6];
    /// let mut written = 0;
    /// let status = unsafe {
    ///     b90_sys::b90_decode(b"Iu-V#\nVD$".as_ptr().cast(), 9, data.as_mut_ptr().cast(), 6,
    ///                         &mut written)
    /// };
    /// assert_eq!((status, &data[..written]), (b90_sys::B90_OK, &b"Hi!\nok"[..]));
    /// ```
    pub fn b90_decode(
        text: *const c_void,
        size: usize,
        data: *mut c_void,
        capacity: usize,
        written: *mut usize,
    ) -> b90_status;

    /// Starts a decoder.
    ///
    /// ```
    /// let mut decoder = core::mem::MaybeUninit::<b90_sys::b90_decoder>::uninit();
    /// unsafe { b90_sys::b90_decoder_init(decoder.as_mut_ptr()) };
    /// ```
    pub fn b90_decoder_init(decoder: *mut b90_decoder);
    /// Decodes the next piece of text, writing the bytes of every group it completes.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut decoder = core::mem::MaybeUninit::<b90_decoder>::uninit();
    /// let (mut data, mut written) = ([0u8; 8], 0);
    /// unsafe {
    ///     b90_decoder_init(decoder.as_mut_ptr());
    ///     let status = b90_decoder_update(decoder.as_mut_ptr(), b"Iu-V#V".as_ptr().cast(), 6,
    ///                                     data.as_mut_ptr().cast(), 8, &mut written);
    ///     assert_eq!((status, &data[..written]), (B90_OK, &b"Hi!\n"[..]));
    /// }
    /// ```
    pub fn b90_decoder_update(
        decoder: *mut b90_decoder,
        text: *const c_void,
        size: usize,
        data: *mut c_void,
        capacity: usize,
        written: *mut usize,
    ) -> b90_status;
    /// Decodes the next piece of text in place: `buffer` holds `B90_IN_PLACE_HEADROOM` bytes,
    /// then `size` bytes of text.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut decoder = core::mem::MaybeUninit::<b90_decoder>::uninit();
    /// let mut buffer = *b"....Iu-V#";
    /// let mut written = 0;
    /// unsafe {
    ///     b90_decoder_init(decoder.as_mut_ptr());
    ///     b90_decoder_update_in_place(decoder.as_mut_ptr(), buffer.as_mut_ptr().cast(), 5,
    ///                                 &mut written);
    /// }
    /// assert_eq!(&buffer[..written], b"Hi!\n");
    /// ```
    pub fn b90_decoder_update_in_place(
        decoder: *mut b90_decoder,
        buffer: *mut c_void,
        size: usize,
        written: *mut usize,
    ) -> b90_status;
    /// Writes the bytes of the final partial group (0 to 3) and ends the stream.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut decoder = core::mem::MaybeUninit::<b90_decoder>::uninit();
    /// let (mut data, mut written) = ([0u8; 8], 0);
    /// unsafe {
    ///     b90_decoder_init(decoder.as_mut_ptr());
    ///     b90_decoder_update(decoder.as_mut_ptr(), b"VD$".as_ptr().cast(), 3,
    ///                        data.as_mut_ptr().cast(), 8, &mut written);
    ///     b90_decoder_finish(decoder.as_mut_ptr(), data.as_mut_ptr().cast(), 8, &mut written);
    /// }
    /// assert_eq!(&data[..written], b"ok");
    /// ```
    pub fn b90_decoder_finish(
        decoder: *mut b90_decoder,
        data: *mut c_void,
        capacity: usize,
        written: *mut usize,
    ) -> b90_status;

    /// Starts an encoder at the start of a line; `line_length` 0 for one line without breaks.
    ///
    /// ```
    /// let mut encoder = core::mem::MaybeUninit::<b90_sys::b90_encoder>::uninit();
    /// unsafe { b90_sys::b90_encoder_init(encoder.as_mut_ptr(), 76) };
    /// ```
    pub fn b90_encoder_init(encoder: *mut b90_encoder, line_length: usize);
    /// Encodes the next piece of data, writing the characters of every group it completes and
    /// the LF after each full line.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut encoder = core::mem::MaybeUninit::<b90_encoder>::uninit();
    /// let (mut text, mut written) = ([0u8; 16], 0);
    /// unsafe {
    ///     b90_encoder_init(encoder.as_mut_ptr(), 0);
    ///     b90_encoder_update(encoder.as_mut_ptr(), b"Hi!\nok".as_ptr().cast(), 6,
    ///                        text.as_mut_ptr().cast(), 16, &mut written);
    /// }
    /// assert_eq!(&text[..written], b"Iu-V#");
    /// ```
    pub fn b90_encoder_update(
        encoder: *mut b90_encoder,
        data: *const c_void,
        size: usize,
        text: *mut c_void,
        capacity: usize,
        written: *mut usize,
    ) -> b90_status;
    /// Writes the final partial group and the LF that ends the last line, and ends the stream.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut encoder = core::mem::MaybeUninit::<b90_encoder>::uninit();
    /// let (mut text, mut written) = ([0u8; 16], 0);
    /// unsafe {
    ///     b90_encoder_init(encoder.as_mut_ptr(), 76);
    ///     b90_encoder_update(encoder.as_mut_ptr(), b"ok".as_ptr().cast(), 2,
    ///                        text.as_mut_ptr().cast(), 16, &mut written);
    ///     b90_encoder_finish(encoder.as_mut_ptr(), text.as_mut_ptr().cast(), 16, &mut written);
    /// }
    /// assert_eq!(&text[..written], b"VD$\n");
    /// ```
    pub fn b90_encoder_finish(
        encoder: *mut b90_encoder,
        text: *mut c_void,
        capacity: usize,
        written: *mut usize,
    ) -> b90_status;

    /// Checks `size` bytes of text: `B90_CANONICAL` in `result`, or the first fault.
    ///
    /// ```
    /// let mut result = b90_sys::b90_check_result { fault: 0, offset: 0, line: 0, column: 0 };
    /// unsafe { b90_sys::b90_check(b"Iu-V#".as_ptr().cast(), 5, &mut result) };
    /// assert_eq!(result.fault, b90_sys::B90_CANONICAL);
    /// ```
    pub fn b90_check(text: *const c_void, size: usize, result: *mut b90_check_result)
        -> b90_status;
    /// A short English phrase for the fault; "canonical" for none.
    ///
    /// ```
    /// let message = unsafe { std::ffi::CStr::from_ptr(b90_sys::b90_fault_message(b90_sys::B90_LONE_CHARACTER)) };
    /// assert_eq!(message.to_bytes(), b"lone character at the end");
    /// ```
    pub fn b90_fault_message(fault: b90_fault) -> *const c_char;

    /// Starts a checker.
    ///
    /// ```
    /// let mut checker = core::mem::MaybeUninit::<b90_sys::b90_checker>::uninit();
    /// unsafe { b90_sys::b90_checker_init(checker.as_mut_ptr()) };
    /// ```
    pub fn b90_checker_init(checker: *mut b90_checker);
    /// Checks the next piece of text; after a fault it only counts bytes and lines.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut checker = core::mem::MaybeUninit::<b90_checker>::uninit();
    /// let mut result = b90_check_result { fault: 0, offset: 0, line: 0, column: 0 };
    /// unsafe {
    ///     b90_checker_init(checker.as_mut_ptr());
    ///     b90_checker_update(checker.as_mut_ptr(), b"Iu-V#\n".as_ptr().cast(), 6);
    ///     b90_checker_update(checker.as_mut_ptr(), b"!".as_ptr().cast(), 1);
    ///     b90_checker_finish(checker.as_mut_ptr(), &mut result);
    /// }
    /// assert_eq!((result.fault, result.line, result.column), (B90_LONE_CHARACTER, 2, 1));
    /// ```
    pub fn b90_checker_update(checker: *mut b90_checker, text: *const c_void, size: usize);
    /// Whether the text so far already holds a fault no later text can take back: nonzero and
    /// the first fault in `result` if so.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut checker = core::mem::MaybeUninit::<b90_checker>::uninit();
    /// let mut result = b90_check_result { fault: 0, offset: 0, line: 0, column: 0 };
    /// let failed = unsafe {
    ///     b90_checker_init(checker.as_mut_ptr());
    ///     b90_checker_update(checker.as_mut_ptr(), b"zzzzz".as_ptr().cast(), 5);
    ///     b90_checker_failed(checker.as_ptr(), &mut result)
    /// };
    /// assert_eq!((failed != 0, result.fault), (true, B90_GROUP_OVERFLOW));
    /// ```
    pub fn b90_checker_failed(checker: *const b90_checker, result: *mut b90_check_result) -> c_int;
    /// The verdict on all the text given so far, as if it ended there; the checker may go on.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut checker = core::mem::MaybeUninit::<b90_checker>::uninit();
    /// let mut result = b90_check_result { fault: 0, offset: 0, line: 0, column: 0 };
    /// unsafe {
    ///     b90_checker_init(checker.as_mut_ptr());
    ///     b90_checker_update(checker.as_mut_ptr(), b"Iu-V#".as_ptr().cast(), 5);
    ///     b90_checker_finish(checker.as_mut_ptr(), &mut result);
    /// }
    /// assert_eq!(result.fault, B90_CANONICAL);
    /// ```
    pub fn b90_checker_finish(checker: *mut b90_checker, result: *mut b90_check_result);
    /// Checks the next piece of text and decodes it in place in one pass, writing only the
    /// bytes of the groups that end before the first fault.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut decoder = core::mem::MaybeUninit::<b90_decoder>::uninit();
    /// let mut checker = core::mem::MaybeUninit::<b90_checker>::uninit();
    /// let mut buffer = *b"....Iu-V#~VD$";
    /// let mut written = 0;
    /// unsafe {
    ///     b90_decoder_init(decoder.as_mut_ptr());
    ///     b90_checker_init(checker.as_mut_ptr());
    ///     b90_decoder_update_in_place_checked(decoder.as_mut_ptr(), checker.as_mut_ptr(),
    ///                                         buffer.as_mut_ptr().cast(), 9, &mut written);
    /// }
    /// assert_eq!(&buffer[..written], b"Hi!\n");
    /// ```
    pub fn b90_decoder_update_in_place_checked(
        decoder: *mut b90_decoder,
        checker: *mut b90_checker,
        buffer: *mut c_void,
        size: usize,
        written: *mut usize,
    ) -> b90_status;
    /// Where the next byte of text stands: its offset from 0 and its line from 1. Either
    /// pointer may be null.
    ///
    /// ```
    /// use b90_sys::*;
    /// let mut checker = core::mem::MaybeUninit::<b90_checker>::uninit();
    /// let (mut offset, mut line) = (0, 0);
    /// unsafe {
    ///     b90_checker_init(checker.as_mut_ptr());
    ///     b90_checker_update(checker.as_mut_ptr(), b"Iu-V#\nVD".as_ptr().cast(), 8);
    ///     b90_checker_position(checker.as_ptr(), &mut offset, &mut line);
    /// }
    /// assert_eq!((offset, line), (8, 2));
    /// ```
    pub fn b90_checker_position(checker: *const b90_checker, offset: *mut u64, line: *mut u64);
}
