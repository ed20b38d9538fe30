//! Readers that encode or decode what they read from another reader, in constant memory
//! whatever the size.
//!
//! ```
//! use std::io::Read;
//!
//! let mut text = String::new();
//! b90::read::Encoder::new(&b"Hi!\nok"[..], b90::LINE_LENGTH).read_to_string(&mut text)?;
//! assert_eq!(text, "Iu-V#VD$\n");
//!
//! let mut data = Vec::new();
//! b90::read::Decoder::new(text.as_bytes()).read_to_end(&mut data)?;
//! assert_eq!(data, b"Hi!\nok");
//! # Ok::<(), std::io::Error>(())
//! ```
use std::fmt;
use std::io::{self, Read};

use b90_sys::B90_IN_PLACE_HEADROOM;

/// Bytes read from the reader below at a time: input and output stay in the cache.
const CHUNK: usize = 16 * 1024;
/// A caller's buffer at least this long takes the output directly, with no copy.
const DIRECT_MIN: usize = 256;

/// Output kept for a caller whose buffer was too short to take it all.
struct Pending {
    buffer: Box<[u8]>,
    start: usize,
    end: usize,
}

impl Pending {
    fn new(room: usize) -> Pending {
        Pending {
            buffer: vec![0; room].into_boxed_slice(),
            start: 0,
            end: 0,
        }
    }

    /// Copies what is pending into `out`; 0 when nothing is.
    fn take(&mut self, out: &mut [u8]) -> usize {
        let n = (self.end - self.start).min(out.len());
        out[..n].copy_from_slice(&self.buffer[self.start..self.start + n]);
        self.start += n;
        n
    }
}

/// Encodes the data it reads from another reader into text in lines of `line_length`
/// characters (0: one line with no line feed), the same text as
/// [`encode_with`](crate::encode_with) gives for the whole; its end is the end of the text.
///
/// ```
/// use std::io::Read;
///
/// let mut encoder = b90::read::Encoder::new(&b"Hi!\nok"[..], 4);
/// let mut text = String::new();
/// encoder.read_to_string(&mut text)?;
/// assert_eq!(text, "Iu-V\n#VD$\n");
/// # Ok::<(), std::io::Error>(())
/// ```
pub struct Encoder<R: Read> {
    inner: R,
    encoder: crate::Encoder,
    input: Box<[u8]>,
    pending: Pending,
    done: bool,
}

impl<R: Read> Encoder<R> {
    /// An encoder of what `inner` gives, with lines of `line_length` characters (0: one line).
    ///
    /// ```
    /// use std::io::Read;
    ///
    /// let mut text = Vec::new();
    /// b90::read::Encoder::new(&b"ok"[..], 0).read_to_end(&mut text)?;
    /// assert_eq!(text, b"VD$");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn new(inner: R, line_length: usize) -> Encoder<R> {
        let encoder = crate::Encoder::new(line_length);
        let room = encoder
            .max_update_len(CHUNK)
            .max(crate::Encoder::MAX_FINISH_LEN);
        Encoder {
            inner,
            encoder,
            input: vec![0; CHUNK].into_boxed_slice(),
            pending: Pending::new(room),
            done: false,
        }
    }

    /// The reader below.
    ///
    /// ```
    /// let encoder = b90::read::Encoder::new(&b"ok"[..], 0);
    /// assert_eq!(*encoder.get_ref(), b"ok");
    /// ```
    pub fn get_ref(&self) -> &R {
        &self.inner
    }

    /// The reader below; what is read from it directly is not encoded.
    ///
    /// ```
    /// use std::io::Read;
    ///
    /// let mut encoder = b90::read::Encoder::new(&b">ok"[..], 0);
    /// encoder.get_mut().read_exact(&mut [0; 1])?;
    /// let mut text = String::new();
    /// encoder.read_to_string(&mut text)?;
    /// assert_eq!(text, "VD$");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn get_mut(&mut self) -> &mut R {
        &mut self.inner
    }

    /// The reader below, given back.
    ///
    /// ```
    /// let encoder = b90::read::Encoder::new(&b"ok"[..], 0);
    /// assert_eq!(encoder.into_inner(), b"ok");
    /// ```
    pub fn into_inner(self) -> R {
        self.inner
    }

    /// The most data whose update surely fits `room`, for the lines of this encoder.
    fn data_fitting(&self, room: usize) -> usize {
        let mut data = room / 5 * 4;
        while data > 0 && self.encoder.max_update_len(data) > room {
            // Lines add at most one byte in two, so few steps of this size are needed.
            data -= (data / 64).max(1);
        }
        data
    }
}

impl<R: Read> Read for Encoder<R> {
    fn read(&mut self, out: &mut [u8]) -> io::Result<usize> {
        if out.is_empty() {
            return Ok(0);
        }
        loop {
            let n = self.pending.take(out);
            if n > 0 || self.done {
                return Ok(n);
            }
            // A long enough buffer gets the text straight from the encoder.
            let fitting = if out.len() >= DIRECT_MIN {
                self.data_fitting(out.len())
            } else {
                0
            };
            let want = if fitting >= DIRECT_MIN {
                fitting.min(CHUNK)
            } else {
                CHUNK
            };
            let got = self.inner.read(&mut self.input[..want])?;
            let (target, direct) = if fitting >= DIRECT_MIN && got > 0 {
                (&mut *out, true)
            } else {
                (&mut self.pending.buffer[..], false)
            };
            let written = if got == 0 {
                self.done = true;
                self.encoder.finish(target)
            } else {
                self.encoder.update(&self.input[..got], target)
            }
            .expect("the output has room for the most an update or finish writes");
            if direct {
                if written > 0 {
                    return Ok(written);
                }
            } else {
                self.pending.start = 0;
                self.pending.end = written;
            }
        }
    }
}

impl<R: Read + fmt::Debug> fmt::Debug for Encoder<R> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Encoder")
            .field("inner", &self.inner)
            .finish_non_exhaustive()
    }
}

/// Decodes the text it reads from another reader, forgiving as [`decode`](crate::decode) is,
/// the same data as [`decode`](crate::decode) gives for the whole; its end is the end of the
/// data.
///
/// The decoder works in the caller's buffer when it is long enough: what such a buffer holds
/// past the bytes a read returns is unspecified.
///
/// ```
/// use std::io::Read;
///
/// let mut decoder = b90::read::Decoder::new(&b"Iu-V#\nVD$\n"[..]);
/// let mut data = Vec::new();
/// decoder.read_to_end(&mut data)?;
/// assert_eq!(data, b"Hi!\nok");
/// # Ok::<(), std::io::Error>(())
/// ```
pub struct Decoder<R: Read> {
    inner: R,
    decoder: crate::Decoder,
    pending: Pending,
    done: bool,
}

impl<R: Read> Decoder<R> {
    /// A decoder of what `inner` gives.
    ///
    /// ```
    /// use std::io::Read;
    ///
    /// let mut data = Vec::new();
    /// b90::read::Decoder::new(&b"VD$"[..]).read_to_end(&mut data)?;
    /// assert_eq!(data, b"ok");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn new(inner: R) -> Decoder<R> {
        Decoder {
            inner,
            decoder: crate::Decoder::new(),
            pending: Pending::new(B90_IN_PLACE_HEADROOM + CHUNK),
            done: false,
        }
    }

    /// The reader below.
    ///
    /// ```
    /// let decoder = b90::read::Decoder::new(&b"VD$"[..]);
    /// assert_eq!(*decoder.get_ref(), b"VD$");
    /// ```
    pub fn get_ref(&self) -> &R {
        &self.inner
    }

    /// The reader below; what is read from it directly is not decoded.
    ///
    /// ```
    /// use std::io::Read;
    ///
    /// let mut decoder = b90::read::Decoder::new(&b">VD$"[..]);
    /// decoder.get_mut().read_exact(&mut [0; 1])?;
    /// let mut data = Vec::new();
    /// decoder.read_to_end(&mut data)?;
    /// assert_eq!(data, b"ok");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn get_mut(&mut self) -> &mut R {
        &mut self.inner
    }

    /// The reader below, given back.
    ///
    /// ```
    /// let decoder = b90::read::Decoder::new(&b"VD$"[..]);
    /// assert_eq!(decoder.into_inner(), b"VD$");
    /// ```
    pub fn into_inner(self) -> R {
        self.inner
    }
}

impl<R: Read> Read for Decoder<R> {
    fn read(&mut self, out: &mut [u8]) -> io::Result<usize> {
        if out.is_empty() {
            return Ok(0);
        }
        loop {
            let n = self.pending.take(out);
            if n > 0 || self.done {
                return Ok(n);
            }
            // A long enough buffer is read into past the headroom and decoded in place.
            let direct = out.len() >= DIRECT_MIN;
            let buffer = if direct {
                &mut *out
            } else {
                &mut self.pending.buffer[..]
            };
            let room = buffer.len().min(B90_IN_PLACE_HEADROOM + CHUNK);
            let got = self.inner.read(&mut buffer[B90_IN_PLACE_HEADROOM..room])?;
            let written = if got == 0 {
                self.done = true;
                // A finish writes at most 3 bytes; the headroom alone holds them.
                self.decoder
                    .finish(buffer)
                    .expect("the buffer holds a finish's most")
            } else {
                self.decoder
                    .update_in_place(&mut buffer[..B90_IN_PLACE_HEADROOM + got])
            };
            if direct {
                if written > 0 {
                    return Ok(written);
                }
            } else {
                self.pending.start = 0;
                self.pending.end = written;
            }
        }
    }
}

impl<R: Read + fmt::Debug> fmt::Debug for Decoder<R> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Decoder")
            .field("inner", &self.inner)
            .finish_non_exhaustive()
    }
}
