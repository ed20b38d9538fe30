//! The base-90 group encoding: binary data as printable text, five characters for every four
//! bytes, at the speed of libb90's vector kernels.
//!
//! Every four bytes of data are five characters from `!` to `z`, the base-90 digits of the
//! bytes' little-endian value, least significant first; a last run of k bytes (1 to 3) is its
//! k + 1 lowest digits. [`encode`] writes lines of 76 characters, as `b90encode` does.
//! [`decode`] skips every byte that is not a digit and never fails, as `b90decode` does;
//! [`check`] and [`decode_strict`] tell whether a text is exactly what the encoder writes and
//! where the first [`Fault`] stands, as `b90 -c` and `b90 --strict` do.
//!
//! ```
//! let text = b90::encode(b"Hi!\nok");
//! assert_eq!(text, "Iu-V#VD$\n");
//! assert_eq!(b90::decode(&text), b"Hi!\nok");
//! assert_eq!(b90::check(&text), Ok(()));
//!
//! let fault = b90::check("Iu-V#zzzzz").unwrap_err();
//! assert_eq!(fault.to_string(), "1:6: group above 2^32 - 1 (offset 5)");
//! ```
//!
//! Beside the one-shot functions: functions that write into the caller's slices
//! ([`encode_to_slice`], [`decode_to_slice`]), streaming on the caller's buffers ([`Encoder`],
//! [`Decoder`], [`Checker`]) and [`std::io`] adapters in [`write`] and [`read`], named as
//! `flate2` names its own.
//!
//! The library picks the fastest kernel the CPU runs; the environment variable `B90_KERNEL`
//! can name another (`scalar`, `sse4.1`, `avx2`, `avx512`, `neon` or `simd128`), as in C. A name
//! of a kernel that this build lacks or this CPU cannot run leaves the choice to the library;
//! [`kernel`] tells which runs. Any other name is refused: every call of this crate that would
//! run a kernel panics, saying so.
#![warn(missing_docs)]

use b90_sys as sys;
use std::ffi::CStr;
use std::fmt;
use std::os::raw::c_char;
use std::sync::atomic::{AtomicBool, Ordering};

pub mod read;
pub mod write;

/// The line length [`encode`], `b90encode` and `b90` write: lines of 76 characters, each ended
/// by one line feed.
///
/// ```
/// let text = b90::encode(&[0; 100]);
/// assert_eq!(text.lines().next().unwrap().len(), b90::LINE_LENGTH);
/// ```
pub const LINE_LENGTH: usize = sys::B90_LINE_LENGTH;

fn static_str(text: *const c_char) -> &'static str {
    // The library's names and messages are static ASCII strings.
    unsafe { CStr::from_ptr(text) }
        .to_str()
        .expect("libb90 gave a string that is not UTF-8")
}

/// The version of the library this crate runs on, as `MAJOR.MINOR.PATCH`.
///
/// ```
/// assert_eq!(b90::version(), b90_sys::B90_VERSION_STRING);
/// ```
pub fn version() -> &'static str {
    static_str(unsafe { sys::b90_version() })
}

/// The kernel every call runs on: `"scalar"`, `"sse4.1"`, `"avx2"`, `"avx512"`, `"neon"` or
/// `"simd128"`.
///
/// It is the fastest this CPU supports, or the one that `B90_KERNEL` names when the first call
/// needs a kernel.
///
/// # Panics
///
/// When `B90_KERNEL` names no kernel of any build, as every call that runs a kernel does.
///
/// ```
/// let kernel = b90::kernel();
/// assert!(["scalar", "sse4.1", "avx2", "avx512", "neon", "simd128"].contains(&kernel));
/// ```
pub fn kernel() -> &'static str {
    let name = unsafe { sys::b90_kernel() };
    if name.is_null() {
        refuse_kernel();
    }
    static_str(name)
}

#[cold]
#[inline(never)]
fn refuse_kernel() -> ! {
    let requested = std::env::var_os("B90_KERNEL").unwrap_or_default();
    panic!(
        "B90_KERNEL names no kernel this machine runs: {:?}; the kernels are scalar, sse4.1, \
         avx2, avx512, neon and simd128",
        requested
    );
}

static KERNEL_ACCEPTED: AtomicBool = AtomicBool::new(false);

/// Panics once and for all calls if `B90_KERNEL` names no kernel at all: a program is not to
/// run on a kernel it did not ask for.
#[inline]
fn ensure_kernel() {
    if !KERNEL_ACCEPTED.load(Ordering::Relaxed) {
        accept_kernel();
    }
}

#[cold]
#[inline(never)]
fn accept_kernel() {
    kernel();
    KERNEL_ACCEPTED.store(true, Ordering::Relaxed);
}

/// The exact length of the text that [`encode_with`] writes for `data_len` bytes in lines of
/// `line_length` characters (0: one line); `usize::MAX` when it would not fit in a `usize`.
///
/// ```
/// assert_eq!(b90::encoded_len(6, b90::LINE_LENGTH), b90::encode(b"Hi!\nok").len());
/// assert_eq!(b90::encoded_len(8, 0), 10);
/// assert_eq!(b90::encoded_len(8, 4), 13);
/// ```
pub fn encoded_len(data_len: usize, line_length: usize) -> usize {
    unsafe { sys::b90_encoded_size(data_len, line_length) }
}

/// The exact length of what [`decode`] gives for this text, found by counting its digits.
///
/// ```
/// assert_eq!(b90::decoded_len(b"Iu-V#\n  VD$"), 6);
/// ```
pub fn decoded_len(text: &[u8]) -> usize {
    ensure_kernel();
    unsafe { sys::b90_decoded_size(text.as_ptr().cast(), text.len()) }
}

/// Encodes data as text in lines of [`LINE_LENGTH`] characters, each ended by a line feed, as
/// `b90encode` writes it.
///
/// # Panics
///
/// When the text would not fit in memory.
///
/// ```
/// assert_eq!(b90::encode(b"Hi!\nok"), "Iu-V#VD$\n");
/// assert_eq!(b90::encode(b""), "");
/// ```
pub fn encode(data: &[u8]) -> String {
    encode_with(data, LINE_LENGTH)
}

/// Encodes data as text in lines of `line_length` characters, each ended by a line feed; 0
/// writes one line with no line feed.
///
/// # Panics
///
/// When the text would not fit in memory.
///
/// ```
/// assert_eq!(b90::encode_with(b"Hi!\nok", 0), "Iu-V#VD$");
/// assert_eq!(b90::encode_with(b"Hi!\nok", 4), "Iu-V\n#VD$\n");
/// ```
pub fn encode_with(data: &[u8], line_length: usize) -> String {
    ensure_kernel();
    let size = encoded_len(data.len(), line_length);
    assert!(
        size != usize::MAX,
        "b90::encode: the text of {} bytes is too long",
        data.len()
    );
    let mut text = Vec::<u8>::with_capacity(size);
    let mut written = 0;
    let status = unsafe {
        sys::b90_encode(
            data.as_ptr().cast(),
            data.len(),
            line_length,
            text.as_mut_ptr().cast(),
            size,
            &mut written,
        )
    };
    assert_eq!(
        status,
        sys::B90_OK,
        "b90_encode failed with the room it asked for"
    );
    assert!(written <= size);
    // The encoder writes digits from '!' to 'z' and line feeds only: ASCII.
    unsafe {
        text.set_len(written);
        String::from_utf8_unchecked(text)
    }
}

/// Decodes text, forgiving as `b90decode` is: every byte that is not a digit (`!` to `z`) is
/// skipped, a group above 2^32 - 1 keeps its low 32 bits and a lone last digit stands for
/// nothing. It never fails.
///
/// ```
/// assert_eq!(b90::decode("Iu-V#\n  VD$"), b"Hi!\nok");
/// assert_eq!(b90::decode(b"Iu-V#VD$".to_vec()), b"Hi!\nok");
/// ```
pub fn decode(text: impl AsRef<[u8]>) -> Vec<u8> {
    decode_bytes(text.as_ref())
}

fn decode_bytes(text: &[u8]) -> Vec<u8> {
    ensure_kernel();
    // Room for the most any text of this length decodes to, which spares the library a count
    // of the digits; the slack is at most a fifth of the text's length.
    let room = unsafe { sys::b90_decoded_size_max(text.len()) };
    let mut data = Vec::<u8>::with_capacity(room);
    let mut written = 0;
    let status = unsafe {
        sys::b90_decode(
            text.as_ptr().cast(),
            text.len(),
            data.as_mut_ptr().cast(),
            room,
            &mut written,
        )
    };
    assert_eq!(
        status,
        sys::B90_OK,
        "b90_decode failed with the most room any text needs"
    );
    assert!(written <= room);
    unsafe { data.set_len(written) };
    shrink_if_slack(&mut data);
    data
}

/// Decodes text that must be exactly what the encoder writes, whitespace (space, tab, CR, LF)
/// between characters aside; otherwise the first fault, as `b90 --strict` reports it.
///
/// ```
/// assert_eq!(b90::decode_strict("Iu-V#\nVD$\n"), Ok(b"Hi!\nok".to_vec()));
/// let fault = b90::decode_strict("Iu-V#\n!").unwrap_err();
/// assert_eq!(fault.kind, b90::FaultKind::LoneCharacter);
/// ```
pub fn decode_strict(text: impl AsRef<[u8]>) -> Result<Vec<u8>, Fault> {
    let text = text.as_ref();
    // One pass that checks and decodes in place, on a copy of the text behind the decoder's
    // headroom: faster than a check and then a decode, at 64 bytes as at 1 MiB.
    let mut buffer = Vec::with_capacity(sys::B90_IN_PLACE_HEADROOM + text.len());
    buffer.extend_from_slice(&[0; sys::B90_IN_PLACE_HEADROOM]);
    buffer.extend_from_slice(text);
    let mut decoder = Decoder::new();
    let mut checker = Checker::new();
    let mut written = 0;
    let status = unsafe {
        sys::b90_decoder_update_in_place_checked(
            &mut decoder.raw,
            &mut checker.raw,
            buffer.as_mut_ptr().cast(),
            text.len(),
            &mut written,
        )
    };
    written = written_or_too_small(status, written, buffer.len()).expect("in place there is room");
    // The final group is checked before the decoder writes it.
    checker.finish()?;
    // The data is shorter than the text by a fifth at least, so the finish's 3 bytes fit.
    let tail = decoder
        .finish(&mut buffer[written..])
        .expect("the buffer holds a finish's most");
    buffer.truncate(written + tail);
    shrink_if_slack(&mut buffer);
    Ok(buffer)
}

/// Gives back room a result will not use when it is more than a little: text with much
/// besides its digits leaves much of the room sized by its length unused.
fn shrink_if_slack(data: &mut Vec<u8>) {
    if data.capacity() - data.len() > data.len() / 8 + 64 {
        data.shrink_to_fit();
    }
}

/// Checks that the text is exactly what the encoder writes, whitespace (space, tab, CR, LF)
/// between characters aside: `Ok(())`, or the first fault, the one at the smallest offset.
///
/// ```
/// assert_eq!(b90::check("Iu-V#\nVD$\n"), Ok(()));
/// let fault = b90::check("Iu-V#\n\0VD$").unwrap_err();
/// assert_eq!(fault, b90::Fault { kind: b90::FaultKind::NotWhitespace, offset: 6, line: 2, column: 1 });
/// ```
pub fn check(text: impl AsRef<[u8]>) -> Result<(), Fault> {
    check_bytes(text.as_ref())
}

fn check_bytes(text: &[u8]) -> Result<(), Fault> {
    ensure_kernel();
    let mut result = sys::b90_check_result {
        fault: 0,
        offset: 0,
        line: 0,
        column: 0,
    };
    let status = unsafe { sys::b90_check(text.as_ptr().cast(), text.len(), &mut result) };
    assert_eq!(status, sys::B90_OK, "b90_check failed");
    verdict(&result)
}

fn verdict(result: &sys::b90_check_result) -> Result<(), Fault> {
    let kind = match result.fault {
        sys::B90_CANONICAL => return Ok(()),
        sys::B90_GROUP_OVERFLOW => FaultKind::GroupOverflow,
        sys::B90_LONE_CHARACTER => FaultKind::LoneCharacter,
        sys::B90_FINAL_GROUP_OVERFLOW => FaultKind::FinalGroupOverflow,
        sys::B90_NOT_WHITESPACE => FaultKind::NotWhitespace,
        other => panic!("libb90 reported a fault this crate does not know: {other}"),
    };
    Err(Fault {
        kind,
        offset: result.offset,
        line: result.line,
        column: result.column,
    })
}

/// Encodes data into `out` in lines of `line_length` characters (0: one line) and returns the
/// length of the text; [`BufferTooSmall`], with nothing written, when `out` is shorter than
/// [`encoded_len`].
///
/// ```
/// let mut out = [0; 16];
/// let len = b90::encode_to_slice(b"Hi!\nok", 0, &mut out)?;
/// assert_eq!(&out[..len], b"Iu-V#VD$");
/// assert_eq!(b90::encode_to_slice(b"Hi!\nok", 0, &mut out[..7]), Err(b90::BufferTooSmall));
/// # Ok::<(), b90::BufferTooSmall>(())
/// ```
pub fn encode_to_slice(
    data: &[u8],
    line_length: usize,
    out: &mut [u8],
) -> Result<usize, BufferTooSmall> {
    ensure_kernel();
    let mut written = 0;
    let status = unsafe {
        sys::b90_encode(
            data.as_ptr().cast(),
            data.len(),
            line_length,
            out.as_mut_ptr().cast(),
            out.len(),
            &mut written,
        )
    };
    written_or_too_small(status, written, out.len())
}

/// Decodes text into `out` as [`decode`] does and returns the length of the data;
/// [`BufferTooSmall`] when `out` is shorter than [`decoded_len`]. Room of exactly
/// [`decoded_len`] bytes is enough. What `out` holds past the data, or after an error, is
/// unspecified: the decoder may use all of it on the way.
///
/// ```
/// let text = "Iu-V#\nVD$\n";
/// let mut out = vec![0; b90::decoded_len(text.as_bytes())];
/// let len = b90::decode_to_slice(text, &mut out)?;
/// assert_eq!(&out[..len], b"Hi!\nok");
/// assert_eq!(b90::decode_to_slice(text, &mut out[..5]), Err(b90::BufferTooSmall));
/// # Ok::<(), b90::BufferTooSmall>(())
/// ```
pub fn decode_to_slice(text: impl AsRef<[u8]>, out: &mut [u8]) -> Result<usize, BufferTooSmall> {
    ensure_kernel();
    let text = text.as_ref();
    let mut written = 0;
    let status = unsafe {
        sys::b90_decode(
            text.as_ptr().cast(),
            text.len(),
            out.as_mut_ptr().cast(),
            out.len(),
            &mut written,
        )
    };
    written_or_too_small(status, written, out.len())
}

fn written_or_too_small(
    status: sys::b90_status,
    written: usize,
    room: usize,
) -> Result<usize, BufferTooSmall> {
    match status {
        sys::B90_OK => {
            assert!(written <= room, "libb90 wrote past the room it was given");
            Ok(written)
        }
        // A result too large for a usize does not fit the slice either.
        sys::B90_OUTPUT_TOO_SMALL | sys::B90_INVALID_ARGUMENT => Err(BufferTooSmall),
        sys::B90_FINISHED => panic!("b90: a stream was used after its finish"),
        other => panic!("libb90 returned a status this crate does not know: {other}"),
    }
}

/// The output slice has too little room for the result; nothing useful was written into it,
/// and a stream that returned it is as it was before the call, so it can be retried with more
/// room.
///
/// ```
/// let error = b90::encode_to_slice(b"data", 0, &mut [0; 4]).unwrap_err();
/// assert_eq!(error, b90::BufferTooSmall);
/// assert_eq!(error.to_string(), "the output buffer is too small");
/// ```
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub struct BufferTooSmall;

impl fmt::Display for BufferTooSmall {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("the output buffer is too small")
    }
}

impl std::error::Error for BufferTooSmall {}

/// The first place where a text departs from what the encoder writes, as [`check`] finds it.
///
/// `offset` counts bytes from 0; `line` and `column` place the same byte in lines ended by line
/// feeds, both from 1. [`Display`](fmt::Display) words it as `b90 -c` does after the file's
/// name: `LINE:COLUMN: MESSAGE (offset N)`.
///
/// ```
/// let fault = b90::check("Iu-V#\n  zzzzz").unwrap_err();
/// assert_eq!(fault, b90::Fault { kind: b90::FaultKind::GroupOverflow, offset: 8, line: 2, column: 3 });
/// assert_eq!(fault.to_string(), "2:3: group above 2^32 - 1 (offset 8)");
/// ```
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub struct Fault {
    /// What is wrong.
    pub kind: FaultKind,
    /// The offset of the byte, from 0.
    pub offset: u64,
    /// The line of the byte, from 1.
    pub line: u64,
    /// The column of the byte in its line, from 1.
    pub column: u64,
}

impl fmt::Display for Fault {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            f,
            "{}:{}: {} (offset {})",
            self.line, self.column, self.kind, self.offset
        )
    }
}

impl std::error::Error for Fault {}

/// The kinds of [`Fault`], each placed at the byte its description names.
///
/// ```
/// let fault = b90::check("Iu-V#zz").unwrap_err();
/// assert_eq!(fault.kind, b90::FaultKind::FinalGroupOverflow);
/// assert_eq!(fault.kind.name(), "final_group_overflow");
/// ```
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub enum FaultKind {
    /// A group of five digits above 2^32 - 1; the fault stands at its first digit.
    GroupOverflow,
    /// A single digit at the end, which stands for nothing; the fault stands at it.
    LoneCharacter,
    /// A last group of k digits above the largest value of k - 1 bytes; the fault stands at
    /// its first digit.
    FinalGroupOverflow,
    /// A byte that is neither a digit nor whitespace; the fault stands at it.
    NotWhitespace,
}

impl FaultKind {
    /// The kind's name as every binding spells it: `group_overflow`, `lone_character`,
    /// `final_group_overflow` or `not_whitespace`.
    ///
    /// ```
    /// assert_eq!(b90::FaultKind::NotWhitespace.name(), "not_whitespace");
    /// ```
    pub fn name(self) -> &'static str {
        match self {
            FaultKind::GroupOverflow => "group_overflow",
            FaultKind::LoneCharacter => "lone_character",
            FaultKind::FinalGroupOverflow => "final_group_overflow",
            FaultKind::NotWhitespace => "not_whitespace",
        }
    }

    /// The library's short English phrase for the kind, as `b90 -c` prints it.
    ///
    /// ```
    /// assert_eq!(b90::FaultKind::LoneCharacter.message(), "lone character at the end");
    /// ```
    pub fn message(self) -> &'static str {
        let fault = match self {
            FaultKind::GroupOverflow => sys::B90_GROUP_OVERFLOW,
            FaultKind::LoneCharacter => sys::B90_LONE_CHARACTER,
            FaultKind::FinalGroupOverflow => sys::B90_FINAL_GROUP_OVERFLOW,
            FaultKind::NotWhitespace => sys::B90_NOT_WHITESPACE,
        };
        static_str(unsafe { sys::b90_fault_message(fault) })
    }
}

impl fmt::Display for FaultKind {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.message())
    }
}

/// A streaming encoder on the caller's buffers: data in pieces of any size, the same text as
/// [`encode_with`] gives for the whole.
///
/// Each [`update`](Encoder::update) writes the characters of every group it completes and the
/// line feed after each full line; [`finish`](Encoder::finish) writes the last partial group and
/// the line feed that ends the last line. Room of [`max_update_len`](Encoder::max_update_len)
/// and [`MAX_FINISH_LEN`](Encoder::MAX_FINISH_LEN) is always enough; a call with too little
/// returns [`BufferTooSmall`] and leaves the encoder as it was.
///
/// ```
/// let mut encoder = b90::Encoder::new(b90::LINE_LENGTH);
/// let mut text = vec![0; 64];
/// let mut len = encoder.update(b"Hi!\n", &mut text)?;
/// len += encoder.update(b"ok", &mut text[len..])?;
/// len += encoder.finish(&mut text[len..])?;
/// assert_eq!(&text[..len], b"Iu-V#VD$\n");
/// # Ok::<(), b90::BufferTooSmall>(())
/// ```
#[derive(Debug, Clone)]
pub struct Encoder {
    raw: sys::b90_encoder,
}

impl Encoder {
    /// The most [`finish`](Encoder::finish) writes.
    ///
    /// ```
    /// let mut encoder = b90::Encoder::new(1);
    /// let mut text = [0; 16];
    /// encoder.update(b"abc", &mut text)?;
    /// assert!(encoder.finish(&mut text)? <= b90::Encoder::MAX_FINISH_LEN);
    /// # Ok::<(), b90::BufferTooSmall>(())
    /// ```
    pub const MAX_FINISH_LEN: usize = sys::B90_ENCODER_FINISH_MAX;

    /// An encoder at the start of a line, for lines of `line_length` characters (0: one line
    /// with no line feed).
    ///
    /// ```
    /// let encoder = b90::Encoder::new(0);
    /// assert_eq!(encoder.max_update_len(8), 10);
    /// ```
    pub fn new(line_length: usize) -> Encoder {
        ensure_kernel();
        let mut raw = std::mem::MaybeUninit::uninit();
        unsafe {
            sys::b90_encoder_init(raw.as_mut_ptr(), line_length);
            Encoder {
                raw: raw.assume_init(),
            }
        }
    }

    /// Room that is always enough for one update of `data_len` bytes with this encoder's lines,
    /// wherever in a line it starts.
    ///
    /// ```
    /// let encoder = b90::Encoder::new(4);
    /// assert_eq!(encoder.max_update_len(8), 13);
    /// ```
    pub fn max_update_len(&self, data_len: usize) -> usize {
        if data_len > usize::MAX / 4 {
            return usize::MAX;
        }
        sys::B90_ENCODER_UPDATE_MAX(data_len, self.raw.line_length)
    }

    /// Encodes the next piece of data into `out` and returns the length of the text written.
    ///
    /// # Panics
    ///
    /// After [`finish`](Encoder::finish).
    ///
    /// ```
    /// let mut encoder = b90::Encoder::new(0);
    /// let mut text = [0; 16];
    /// assert_eq!(encoder.update(b"Hi!", &mut text)?, 0);
    /// assert_eq!(encoder.update(b"\n", &mut text)?, 5);
    /// assert_eq!(&text[..5], b"Iu-V#");
    /// # Ok::<(), b90::BufferTooSmall>(())
    /// ```
    pub fn update(&mut self, data: &[u8], out: &mut [u8]) -> Result<usize, BufferTooSmall> {
        let mut written = 0;
        let status = unsafe {
            sys::b90_encoder_update(
                &mut self.raw,
                data.as_ptr().cast(),
                data.len(),
                out.as_mut_ptr().cast(),
                out.len(),
                &mut written,
            )
        };
        written_or_too_small(status, written, out.len())
    }

    /// Writes the last partial group and the line feed that ends the last line into `out`,
    /// returns their length and ends the stream.
    ///
    /// # Panics
    ///
    /// After an earlier finish.
    ///
    /// ```
    /// let mut encoder = b90::Encoder::new(b90::LINE_LENGTH);
    /// let mut text = [0; 16];
    /// assert_eq!(encoder.update(b"ok", &mut text)?, 0);
    /// let len = encoder.finish(&mut text)?;
    /// assert_eq!(&text[..len], b"VD$\n");
    /// # Ok::<(), b90::BufferTooSmall>(())
    /// ```
    pub fn finish(&mut self, out: &mut [u8]) -> Result<usize, BufferTooSmall> {
        let mut written = 0;
        let status = unsafe {
            sys::b90_encoder_finish(
                &mut self.raw,
                out.as_mut_ptr().cast(),
                out.len(),
                &mut written,
            )
        };
        written_or_too_small(status, written, out.len())
    }
}

/// A streaming decoder on the caller's buffers, forgiving as [`decode`] is: text in pieces of
/// any size, the same data as [`decode`] gives for the whole.
///
/// Each [`update`](Decoder::update) writes the bytes of every group it completes;
/// [`finish`](Decoder::finish) writes those of the last partial group. Room of
/// [`max_update_len`](Decoder::max_update_len) and [`MAX_FINISH_LEN`](Decoder::MAX_FINISH_LEN)
/// is always enough; a call with too little returns [`BufferTooSmall`] and leaves the decoder
/// as it was. What `out` holds past the bytes written, or after an error, is unspecified.
///
/// ```
/// let mut decoder = b90::Decoder::new();
/// let mut data = vec![0; 16];
/// let mut len = decoder.update(b"Iu-V", &mut data)?;
/// len += decoder.update(b"#\nVD$\n", &mut data[len..])?;
/// len += decoder.finish(&mut data[len..])?;
/// assert_eq!(&data[..len], b"Hi!\nok");
/// # Ok::<(), b90::BufferTooSmall>(())
/// ```
#[derive(Debug, Clone)]
pub struct Decoder {
    raw: sys::b90_decoder,
}

impl Default for Decoder {
    fn default() -> Decoder {
        Decoder::new()
    }
}

impl Decoder {
    /// The most [`finish`](Decoder::finish) writes.
    ///
    /// ```
    /// assert_eq!(b90::Decoder::MAX_FINISH_LEN, 3);
    /// ```
    pub const MAX_FINISH_LEN: usize = sys::B90_DECODER_FINISH_MAX;

    /// A decoder at the start of a text.
    ///
    /// ```
    /// let mut decoder = b90::Decoder::new();
    /// assert_eq!(decoder.finish(&mut [])?, 0);
    /// # Ok::<(), b90::BufferTooSmall>(())
    /// ```
    pub fn new() -> Decoder {
        ensure_kernel();
        let mut raw = std::mem::MaybeUninit::uninit();
        unsafe {
            sys::b90_decoder_init(raw.as_mut_ptr());
            Decoder {
                raw: raw.assume_init(),
            }
        }
    }

    /// The most one update of `text_len` bytes writes.
    ///
    /// ```
    /// assert_eq!(b90::Decoder::max_update_len(10), 8);
    /// ```
    pub const fn max_update_len(text_len: usize) -> usize {
        sys::B90_DECODER_UPDATE_MAX(text_len)
    }

    /// Decodes the next piece of text into `out` and returns the length of the data written.
    ///
    /// # Panics
    ///
    /// After [`finish`](Decoder::finish).
    ///
    /// ```
    /// let mut decoder = b90::Decoder::new();
    /// let mut data = [0; 8];
    /// assert_eq!(decoder.update(b"Iu-", &mut data)?, 0);
    /// assert_eq!(decoder.update(b"V#", &mut data)?, 4);
    /// assert_eq!(&data[..4], b"Hi!\n");
    /// # Ok::<(), b90::BufferTooSmall>(())
    /// ```
    pub fn update(&mut self, text: &[u8], out: &mut [u8]) -> Result<usize, BufferTooSmall> {
        let mut written = 0;
        let status = unsafe {
            sys::b90_decoder_update(
                &mut self.raw,
                text.as_ptr().cast(),
                text.len(),
                out.as_mut_ptr().cast(),
                out.len(),
                &mut written,
            )
        };
        written_or_too_small(status, written, out.len())
    }

    /// Decodes `buffer[HEADROOM..]` in place: the bytes of every group it completes are left at
    /// the start of the buffer; their length is returned.
    fn update_in_place(&mut self, buffer: &mut [u8]) -> usize {
        assert!(buffer.len() >= sys::B90_IN_PLACE_HEADROOM);
        let mut written = 0;
        let status = unsafe {
            sys::b90_decoder_update_in_place(
                &mut self.raw,
                buffer.as_mut_ptr().cast(),
                buffer.len() - sys::B90_IN_PLACE_HEADROOM,
                &mut written,
            )
        };
        written_or_too_small(status, written, buffer.len()).expect("in place there is room")
    }

    /// Writes the bytes of the last partial group (0 to 3) into `out`, returns their length and
    /// ends the stream.
    ///
    /// # Panics
    ///
    /// After an earlier finish.
    ///
    /// ```
    /// let mut decoder = b90::Decoder::new();
    /// let mut data = [0; 8];
    /// assert_eq!(decoder.update(b"VD$", &mut data)?, 0);
    /// let len = decoder.finish(&mut data)?;
    /// assert_eq!(&data[..len], b"ok");
    /// # Ok::<(), b90::BufferTooSmall>(())
    /// ```
    pub fn finish(&mut self, out: &mut [u8]) -> Result<usize, BufferTooSmall> {
        let mut written = 0;
        let status = unsafe {
            sys::b90_decoder_finish(
                &mut self.raw,
                out.as_mut_ptr().cast(),
                out.len(),
                &mut written,
            )
        };
        written_or_too_small(status, written, out.len())
    }
}

/// A streaming check: text in pieces of any size, the same verdict as [`check`] gives for the
/// whole.
///
/// [`finish`](Checker::finish) gives the verdict on all the text so far, as if it ended there;
/// the checker may go on with more text and be asked again. Offsets, lines and columns count
/// across every update.
///
/// ```
/// let mut checker = b90::Checker::new();
/// checker.update(b"Iu-V#\n");
/// assert_eq!(checker.finish(), Ok(()));
/// checker.update(b"!");
/// let fault = checker.finish().unwrap_err();
/// assert_eq!((fault.kind, fault.line, fault.column), (b90::FaultKind::LoneCharacter, 2, 1));
/// ```
#[derive(Debug, Clone)]
pub struct Checker {
    raw: sys::b90_checker,
}

impl Default for Checker {
    fn default() -> Checker {
        Checker::new()
    }
}

impl Checker {
    /// A checker at the start of a text.
    ///
    /// ```
    /// assert_eq!(b90::Checker::new().finish(), Ok(()));
    /// ```
    pub fn new() -> Checker {
        ensure_kernel();
        let mut raw = std::mem::MaybeUninit::uninit();
        unsafe {
            sys::b90_checker_init(raw.as_mut_ptr());
            Checker {
                raw: raw.assume_init(),
            }
        }
    }

    /// Checks the next piece of text. After a fault it only counts bytes and lines: the first
    /// fault stands.
    ///
    /// ```
    /// let mut checker = b90::Checker::new();
    /// checker.update(b"zzzzz");
    /// checker.update(b"Iu-V#");
    /// assert_eq!(checker.finish().unwrap_err().offset, 0);
    /// ```
    pub fn update(&mut self, text: &[u8]) {
        unsafe { sys::b90_checker_update(&mut self.raw, text.as_ptr().cast(), text.len()) }
    }

    /// The verdict on all the text given so far, its final group included: `Ok(())`, or the
    /// first fault.
    ///
    /// ```
    /// let mut checker = b90::Checker::new();
    /// checker.update(b"Iu-V#zz");
    /// assert_eq!(checker.finish().unwrap_err().kind, b90::FaultKind::FinalGroupOverflow);
    /// ```
    pub fn finish(&self) -> Result<(), Fault> {
        // The library's finish leaves a checker that may go on; a copy keeps this one as it is.
        let mut copy = self.raw;
        let mut result = sys::b90_check_result {
            fault: 0,
            offset: 0,
            line: 0,
            column: 0,
        };
        unsafe { sys::b90_checker_finish(&mut copy, &mut result) };
        verdict(&result)
    }
}
