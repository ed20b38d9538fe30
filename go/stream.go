package b90

import (
	"errors"
	"io"
	"sync"
)

// The size of a stream's buffer: the text a decoder reads at a time, the most an encoder
// writes at a time.
const streamBuffer = 32 << 10

var errWriteAfterClose = errors.New("b90: Write after Close")

// encoderUpdateMax is the most an encoder update of n bytes writes in lines of lineLength, as
// B90_ENCODER_UPDATE_MAX counts it.
func encoderUpdateMax(n, lineLength int) int {
	chars := n/4*5 + (n%4+3)/4*5
	if lineLength == 0 {
		return chars
	}
	return chars + chars/lineLength + 1
}

// decoderUpdateMax is the most a decoder update of n bytes of text writes.
func decoderUpdateMax(n int) int { return n/5*4 + (n%5+4)/5*4 }

type encoder struct {
	mu     sync.Mutex
	w      io.Writer
	c      cEncoder
	piece  int // the most data one update takes, so that its text fits in text
	text   []byte
	err    error
	closed bool
}

// NewEncoder returns a stream encoder: the data written to it goes to w as text in lines of
// lineLength characters, each ended by a line feed (0: one line without one). Each Write
// writes the text of every group it completes; Close writes the last partial group and the
// line feed that ends the last line. Close does not close w. It panics if lineLength is
// negative.
func NewEncoder(w io.Writer, lineLength int) io.WriteCloser {
	if lineLength < 0 {
		panic("b90: negative line length")
	}
	e := &encoder{w: w, text: make([]byte, streamBuffer)}
	e.c.init(lineLength)
	// The largest multiple of 4 whose text fits.
	low, high := 1, streamBuffer/4
	for low < high {
		if mid := (low + high + 1) / 2; encoderUpdateMax(mid*4, lineLength) <= streamBuffer {
			low = mid
		} else {
			high = mid - 1
		}
	}
	e.piece = low * 4
	return e
}

func (e *encoder) Write(p []byte) (n int, err error) {
	e.mu.Lock()
	defer e.mu.Unlock()
	if e.closed {
		return 0, errWriteAfterClose
	}
	if e.err != nil {
		return 0, e.err
	}
	for len(p) > 0 {
		piece := p[:min(len(p), e.piece)]
		if written := e.c.update(e.text, piece); written > 0 {
			if e.err = e.write(e.text[:written]); e.err != nil {
				return n, e.err
			}
		}
		n += len(piece)
		p = p[len(piece):]
	}
	return n, nil
}

func (e *encoder) Close() error {
	e.mu.Lock()
	defer e.mu.Unlock()
	if e.closed || e.err != nil {
		return e.err
	}
	e.closed = true
	if written := e.c.finish(e.text[:encoderFinishMax]); written > 0 {
		e.err = e.write(e.text[:written])
	}
	return e.err
}

// write writes text to w, whole or with an error.
func (e *encoder) write(text []byte) error {
	n, err := e.w.Write(text)
	if err == nil && n < len(text) {
		err = io.ErrShortWrite
	}
	return err
}

// A decoder's state between reads, for the forgiving and the strict one.
type decoder struct {
	mu     sync.Mutex
	r      io.Reader
	c      cDecoder
	strict bool
	check  cChecker
	fault  *Fault // the strict decoder's first fault, once it is certain
	// buffer holds the headroom for decoding in place, then the text read; buffer[start:end]
	// is the data decoded and not yet read.
	buffer     []byte
	start, end int
	err        error // from r, given out after the data before it
	finished   bool  // the final group is decoded: EOF from now on
	empty      int   // reads in a row from r that returned nothing
}

// NewDecoder returns a stream decoder: reading from it reads text from r and returns the data
// it decodes to, as [Decode] decodes it. An error from r other than io.EOF comes after the
// data of the groups that end before it, once; reading on goes on with the stream from where
// it was, so a timeout loses nothing.
func NewDecoder(r io.Reader) io.Reader {
	d := &decoder{r: r, buffer: make([]byte, inPlaceHeadroom+streamBuffer)}
	d.c.init()
	return d
}

// NewStrictDecoder returns a stream decoder that reads text from r as [NewDecoder]'s does, but
// only if it is exactly what the encoder writes: at the first fault that [Check] would report
// it returns the data of the groups that end before it and then the *Fault as its error, at
// every read from then on.
func NewStrictDecoder(r io.Reader) io.Reader {
	d := &decoder{r: r, strict: true, buffer: make([]byte, inPlaceHeadroom+streamBuffer)}
	d.c.init()
	d.check.init()
	return d
}

func (d *decoder) Read(p []byte) (int, error) {
	d.mu.Lock()
	defer d.mu.Unlock()
	for {
		if d.start < d.end {
			n := copy(p, d.buffer[d.start:d.end])
			d.start += n
			return n, nil
		}
		if d.fault != nil {
			return 0, d.fault
		}
		if d.err != nil {
			err := d.err
			d.err = nil
			if err != io.EOF {
				return 0, err
			}
			d.finishStream()
			continue
		}
		if d.finished {
			return 0, io.EOF
		}
		if len(p) == 0 {
			return 0, nil
		}
		if !d.strict && len(p) >= decoderUpdateMax(streamBuffer)/2 {
			// Room enough to decode straight into p.
			text := d.buffer[inPlaceHeadroom:]
			if max := len(p) / 4 * 5; max < len(text) {
				text = text[:max]
			}
			n := d.read(text)
			if n == 0 {
				continue
			}
			if written := d.c.update(p, text[:n]); written > 0 {
				return written, nil
			}
			continue
		}
		n := d.read(d.buffer[inPlaceHeadroom:])
		if n == 0 {
			continue
		}
		d.start = 0
		if d.strict {
			d.end, d.fault = updateChecked(&d.c, &d.check, d.buffer[:inPlaceHeadroom+n])
		} else {
			d.end = d.c.updateInPlace(d.buffer[:inPlaceHeadroom+n])
		}
	}
}

// read reads from r into text, taking its error for later; after many reads in a row that
// return nothing it gives up with io.ErrNoProgress, as bufio does.
func (d *decoder) read(text []byte) int {
	n, err := d.r.Read(text)
	if n < 0 || n > len(text) {
		panic("b90: the reader returned an invalid count")
	}
	d.err = err
	if n == 0 && err == nil {
		if d.empty++; d.empty >= 100 {
			d.empty, d.err = 0, io.ErrNoProgress
		}
	} else {
		d.empty = 0
	}
	return n
}

// finishStream decodes the final group at the end of the text, or holds the strict decoder's
// fault if there is one.
func (d *decoder) finishStream() {
	if d.strict {
		if d.fault = d.check.finish(); d.fault != nil {
			return
		}
	}
	d.start, d.end = 0, d.c.finish(d.buffer[:decoderFinishMax])
	d.finished = true
}

// A Checker checks a text written to it in pieces of any size, as [Check] checks it whole.
// Its zero value is ready to use; it holds a lock, so it must not be copied once used.
type Checker struct {
	mu      sync.Mutex
	c       cChecker
	started bool
	closed  bool
	fault   *Fault
}

// Write checks the next piece of the text. It returns the *Fault as its error once the text
// holds one that nothing after it can take back; Close returns it too.
func (c *Checker) Write(p []byte) (int, error) {
	c.mu.Lock()
	defer c.mu.Unlock()
	if c.closed {
		return 0, errWriteAfterClose
	}
	if c.fault != nil {
		return len(p), c.fault
	}
	if !c.started {
		c.c.init()
		c.started = true
	}
	if c.fault = c.c.update(p); c.fault != nil {
		return len(p), c.fault
	}
	return len(p), nil
}

// Close returns nil if the text written is exactly what the encoder writes, its final group
// included, or else its first fault, as a *Fault. A Checker takes no writes after Close, and
// Close returns the same verdict again.
func (c *Checker) Close() error {
	c.mu.Lock()
	defer c.mu.Unlock()
	if !c.started {
		c.c.init()
		c.started = true
	}
	c.closed = true
	if c.fault == nil {
		c.fault = c.c.finish()
	}
	if c.fault != nil {
		return c.fault
	}
	return nil
}
