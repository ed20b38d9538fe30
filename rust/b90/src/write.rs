//! Writers that encode or decode what is written through them into another writer, in
//! constant memory whatever the size.
//!
//! ```
//! use std::io::Write;
//!
//! let mut encoder = b90::write::Encoder::new(Vec::new(), b90::LINE_LENGTH);
//! encoder.write_all(b"Hi!\nok")?;
//! let text = encoder.finish()?;
//! assert_eq!(text, b"Iu-V#VD$\n");
//!
//! let mut decoder = b90::write::Decoder::new(Vec::new());
//! decoder.write_all(&text)?;
//! assert_eq!(decoder.finish()?, b"Hi!\nok");
//! # Ok::<(), std::io::Error>(())
//! ```
use std::fmt;
use std::io::{self, Write};

/// Input taken by one write: bounded, so that the output fits a fixed buffer, and small
/// enough that input and output stay in the cache (16 KiB steps ran faster than 64 KiB ones).
const ENCODER_CHUNK: usize = 16 * 1024;
const DECODER_CHUNK: usize = 16 * 1024;

/// A step of a stream: the codec under a writer.
trait Stream {
    fn update(&mut self, input: &[u8], out: &mut [u8]) -> usize;
    fn finish(&mut self, out: &mut [u8]) -> usize;
}

impl Stream for crate::Encoder {
    fn update(&mut self, input: &[u8], out: &mut [u8]) -> usize {
        crate::Encoder::update(self, input, out).expect("the buffer holds an update's most")
    }
    fn finish(&mut self, out: &mut [u8]) -> usize {
        crate::Encoder::finish(self, out).expect("the buffer holds a finish's most")
    }
}

impl Stream for crate::Decoder {
    fn update(&mut self, input: &[u8], out: &mut [u8]) -> usize {
        crate::Decoder::update(self, input, out).expect("the buffer holds an update's most")
    }
    fn finish(&mut self, out: &mut [u8]) -> usize {
        crate::Decoder::finish(self, out).expect("the buffer holds a finish's most")
    }
}

/// What both writers share: the stream, the output not yet written and the writer under them.
struct Writer<W: Write, S: Stream> {
    inner: Option<W>,
    stream: S,
    chunk: usize,
    buffer: Box<[u8]>,
    start: usize,
    end: usize,
    finished: bool,
    /// Set while the writer under is called, and left set if it panicked: the drop then leaves
    /// it alone, as `std::io::BufWriter` does, since a second panic in the unwinding would abort.
    panicked: bool,
}

impl<W: Write, S: Stream> Writer<W, S> {
    fn new(inner: W, stream: S, chunk: usize, room: usize) -> Self {
        Writer {
            inner: Some(inner),
            stream,
            chunk,
            buffer: vec![0; room].into_boxed_slice(),
            start: 0,
            end: 0,
            finished: false,
            panicked: false,
        }
    }

    fn inner(&mut self) -> &mut W {
        self.inner
            .as_mut()
            .expect("the writer is there until finish takes it")
    }

    /// Writes out what the stream left in the buffer; an error leaves the rest for next time.
    fn dump(&mut self) -> io::Result<()> {
        while self.start < self.end {
            let (start, end) = (self.start, self.end);
            let inner = self
                .inner
                .as_mut()
                .expect("the writer is there until finish takes it");
            self.panicked = true;
            let result = inner.write(&self.buffer[start..end]);
            self.panicked = false;
            match result {
                Ok(0) => return Err(io::ErrorKind::WriteZero.into()),
                // A count past what it was given is taken as all of it.
                Ok(n) => self.start += n.min(end - start),
                Err(error) => return Err(error),
            }
        }
        Ok(())
    }

    fn write(&mut self, input: &[u8], name: &str) -> io::Result<usize> {
        // The output of the last write goes first, so that an error of the writer under this
        // one comes back before more input is taken.
        self.dump()?;
        if self.finished {
            return Err(io::Error::new(
                io::ErrorKind::Other,
                format!("b90::write::{name}: write after finish"),
            ));
        }
        if input.is_empty() {
            return Ok(0);
        }
        let taken = input.len().min(self.chunk);
        self.end = self.stream.update(&input[..taken], &mut self.buffer);
        self.start = 0;
        Ok(taken)
    }

    fn flush(&mut self) -> io::Result<()> {
        self.dump()?;
        self.flush_inner()
    }

    fn flush_inner(&mut self) -> io::Result<()> {
        self.panicked = true;
        let result = self.inner().flush();
        self.panicked = false;
        result
    }

    fn try_finish(&mut self) -> io::Result<()> {
        self.dump()?;
        if !self.finished {
            self.end = self.stream.finish(&mut self.buffer);
            self.start = 0;
            self.finished = true;
        }
        self.dump()?;
        self.flush_inner()
    }

    fn finish(&mut self) -> io::Result<W> {
        self.try_finish()?;
        Ok(self
            .inner
            .take()
            .expect("the writer is there until finish takes it"))
    }
}

impl<W: Write, S: Stream> Drop for Writer<W, S> {
    fn drop(&mut self) {
        if self.inner.is_some() && !self.panicked {
            let _ = self.try_finish();
        }
    }
}

/// Encodes what is written through it into another writer, in lines of `line_length`
/// characters (0: one line with no line feed), the same text as [`encode_with`](crate::encode_with)
/// gives for the whole.
///
/// The text of each write is written to the writer below by the next write, flush or finish.
/// [`finish`](Encoder::finish) writes the last partial group and the line feed that ends the
/// last line, flushes the writer below and gives it back. An encoder dropped unfinished writes
/// that tail too but ignores any error, as `flate2`'s encoders do: call `finish` to see them;
/// unless the writer below panicked, which it is then not given again.
///
/// ```
/// use std::io::Write;
///
/// let mut encoder = b90::write::Encoder::new(Vec::new(), 4);
/// encoder.write_all(b"Hi!\n")?;
/// encoder.write_all(b"ok")?;
/// assert_eq!(encoder.finish()?, b"Iu-V\n#VD$\n");
/// # Ok::<(), std::io::Error>(())
/// ```
pub struct Encoder<W: Write> {
    writer: Writer<W, crate::Encoder>,
}

impl<W: Write> Encoder<W> {
    /// An encoder into `inner`, with lines of `line_length` characters (0: one line).
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut encoder = b90::write::Encoder::new(Vec::new(), 0);
    /// encoder.write_all(b"Hi!\nok")?;
    /// assert_eq!(encoder.finish()?, b"Iu-V#VD$");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn new(inner: W, line_length: usize) -> Encoder<W> {
        let stream = crate::Encoder::new(line_length);
        let room = stream
            .max_update_len(ENCODER_CHUNK)
            .max(crate::Encoder::MAX_FINISH_LEN);
        Encoder {
            writer: Writer::new(inner, stream, ENCODER_CHUNK, room),
        }
    }

    /// The writer below.
    ///
    /// ```
    /// let encoder = b90::write::Encoder::new(Vec::<u8>::new(), 0);
    /// assert!(encoder.get_ref().is_empty());
    /// ```
    pub fn get_ref(&self) -> &W {
        self.writer
            .inner
            .as_ref()
            .expect("the writer is there until finish takes it")
    }

    /// The writer below; what is written to it directly lands between pieces of the text.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut encoder = b90::write::Encoder::new(Vec::new(), 0);
    /// encoder.get_mut().write_all(b"text: ")?;
    /// encoder.write_all(b"ok")?;
    /// assert_eq!(encoder.finish()?, b"text: VD$");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn get_mut(&mut self) -> &mut W {
        self.writer.inner()
    }

    /// Writes out the rest of the text, the tail of the last line included, and flushes the
    /// writer below, keeping it; nothing may be written after it.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut encoder = b90::write::Encoder::new(Vec::new(), 76);
    /// encoder.write_all(b"ok")?;
    /// encoder.try_finish()?;
    /// assert_eq!(encoder.get_ref(), b"VD$\n");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn try_finish(&mut self) -> io::Result<()> {
        self.writer.try_finish()
    }

    /// Writes out the rest of the text, the tail of the last line included, flushes the writer
    /// below and gives it back.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut encoder = b90::write::Encoder::new(Vec::new(), 76);
    /// encoder.write_all(b"Hi!\nok")?;
    /// assert_eq!(encoder.finish()?, b"Iu-V#VD$\n");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn finish(mut self) -> io::Result<W> {
        self.writer.finish()
    }
}

impl<W: Write> Write for Encoder<W> {
    fn write(&mut self, data: &[u8]) -> io::Result<usize> {
        self.writer.write(data, "Encoder")
    }

    /// Writes out the text of every group so far and flushes the writer below. The bytes of
    /// an unfinished group stay until more data completes it or the finish.
    fn flush(&mut self) -> io::Result<()> {
        self.writer.flush()
    }
}

impl<W: Write + fmt::Debug> fmt::Debug for Encoder<W> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Encoder")
            .field("inner", &self.writer.inner)
            .finish_non_exhaustive()
    }
}

/// Decodes what is written through it into another writer, forgiving as
/// [`decode`](crate::decode) is, the same data as [`decode`](crate::decode) gives for the
/// whole.
///
/// The data of each write is written to the writer below by the next write, flush or finish.
/// [`finish`](Decoder::finish) writes the bytes of the last partial group, flushes the writer
/// below and gives it back. A decoder dropped unfinished writes them too but ignores any error,
/// as `flate2`'s decoders do: call `finish` to see them; unless the writer below panicked,
/// which it is then not given again.
///
/// ```
/// use std::io::Write;
///
/// let mut decoder = b90::write::Decoder::new(Vec::new());
/// decoder.write_all(b"Iu-V#\n")?;
/// decoder.write_all(b"VD$\n")?;
/// assert_eq!(decoder.finish()?, b"Hi!\nok");
/// # Ok::<(), std::io::Error>(())
/// ```
pub struct Decoder<W: Write> {
    writer: Writer<W, crate::Decoder>,
}

impl<W: Write> Decoder<W> {
    /// A decoder into `inner`.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut decoder = b90::write::Decoder::new(Vec::new());
    /// decoder.write_all(b"VD$")?;
    /// assert_eq!(decoder.finish()?, b"ok");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn new(inner: W) -> Decoder<W> {
        let room = crate::Decoder::max_update_len(DECODER_CHUNK);
        Decoder {
            writer: Writer::new(inner, crate::Decoder::new(), DECODER_CHUNK, room),
        }
    }

    /// The writer below.
    ///
    /// ```
    /// let decoder = b90::write::Decoder::new(Vec::<u8>::new());
    /// assert!(decoder.get_ref().is_empty());
    /// ```
    pub fn get_ref(&self) -> &W {
        self.writer
            .inner
            .as_ref()
            .expect("the writer is there until finish takes it")
    }

    /// The writer below; what is written to it directly lands between pieces of the data.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut decoder = b90::write::Decoder::new(Vec::new());
    /// decoder.get_mut().write_all(b">")?;
    /// decoder.write_all(b"VD$")?;
    /// assert_eq!(decoder.finish()?, b">ok");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn get_mut(&mut self) -> &mut W {
        self.writer.inner()
    }

    /// Writes out the rest of the data, the last partial group included, and flushes the
    /// writer below, keeping it; nothing may be written after it.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut decoder = b90::write::Decoder::new(Vec::new());
    /// decoder.write_all(b"VD$")?;
    /// decoder.try_finish()?;
    /// assert_eq!(decoder.get_ref(), b"ok");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn try_finish(&mut self) -> io::Result<()> {
        self.writer.try_finish()
    }

    /// Writes out the rest of the data, the last partial group included, flushes the writer
    /// below and gives it back.
    ///
    /// ```
    /// use std::io::Write;
    ///
    /// let mut decoder = b90::write::Decoder::new(Vec::new());
    /// decoder.write_all(b"Iu-V#VD$")?;
    /// assert_eq!(decoder.finish()?, b"Hi!\nok");
    /// # Ok::<(), std::io::Error>(())
    /// ```
    pub fn finish(mut self) -> io::Result<W> {
        self.writer.finish()
    }
}

impl<W: Write> Write for Decoder<W> {
    fn write(&mut self, text: &[u8]) -> io::Result<usize> {
        self.writer.write(text, "Decoder")
    }

    /// Writes out the bytes of every group so far and flushes the writer below. The digits of
    /// an unfinished group stay until more text completes it or the finish.
    fn flush(&mut self) -> io::Result<()> {
        self.writer.flush()
    }
}

impl<W: Write + fmt::Debug> fmt::Debug for Decoder<W> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Decoder")
            .field("inner", &self.writer.inner)
            .finish_non_exhaustive()
    }
}
