package b90

import (
	"bytes"
	"errors"
	"fmt"
	"io"
	"math/rand"
	"sync"
	"testing"
	"testing/iotest"
)

// pieces reads or writes its data in pieces of random sizes up to max.
type pieces struct {
	random *rand.Rand
	max    int
	r      io.Reader
	w      io.Writer
}

func (p *pieces) size(n int) int {
	if k := 1 + p.random.Intn(p.max); k < n {
		return k
	}
	return n
}

func (p *pieces) Read(b []byte) (int, error) { return p.r.Read(b[:p.size(len(b))]) }

// writeAll writes data to w in random pieces, then closes it if it is a closer.
func (p *pieces) writeAll(w io.Writer, data []byte) error {
	for len(data) > 0 {
		n := p.size(len(data))
		if _, err := w.Write(data[:n]); err != nil {
			return err
		}
		data = data[n:]
	}
	if closer, ok := w.(io.Closer); ok {
		return closer.Close()
	}
	return nil
}

// The readers of testing/iotest, and random pieces, over text.
func readers(text []byte, seed int64) map[string]io.Reader {
	return map[string]io.Reader{
		"OneByteReader": iotest.OneByteReader(bytes.NewReader(text)),
		"HalfReader":    iotest.HalfReader(bytes.NewReader(text)),
		"DataErrReader": iotest.DataErrReader(bytes.NewReader(text)),
		"TimeoutReader": iotest.TimeoutReader(bytes.NewReader(text)),
		"random pieces": &pieces{random: rand.New(rand.NewSource(seed)), max: 1 + len(text)/3,
			r: bytes.NewReader(text)},
	}
}

// readAll reads r to its end, reading on after the timeout of iotest.TimeoutReader.
func readAll(r io.Reader) ([]byte, error) {
	var out []byte
	buffer := make([]byte, 1+rand.Intn(100))
	for {
		n, err := r.Read(buffer)
		out = append(out, buffer[:n]...)
		switch {
		case err == io.EOF:
			return out, nil
		case errors.Is(err, iotest.ErrTimeout):
			continue
		case err != nil:
			return out, err
		}
	}
}

func testStreamEncode(t *testing.T, where string, data []byte, lineLength int, want []byte) {
	t.Helper()
	for _, max := range []int{1, 3, 1 + len(data)/2, len(data) + 1} {
		var text bytes.Buffer
		p := &pieces{random: rand.New(rand.NewSource(int64(max))), max: max}
		if err := p.writeAll(NewEncoder(&text, lineLength), data); err != nil || !bytes.Equal(text.Bytes(), want) {
			t.Errorf("%s: the encoder, in pieces up to %d, writes %q (%v)", where, max, text.Bytes(), err)
		}
	}
}

func testStreamDecode(t *testing.T, where string, text, want []byte) {
	t.Helper()
	for name, r := range readers(text, int64(len(text))) {
		if data, err := readAll(NewDecoder(r)); err != nil || !bytes.Equal(data, want) {
			t.Errorf("%s: the decoder through %s reads %x (%v)", where, name, data, err)
		}
	}
	if err := iotest.TestReader(NewDecoder(bytes.NewReader(text)), want); err != nil {
		t.Errorf("%s: %v", where, err)
	}
}

func testStreamCheck(t *testing.T, where string, text []byte, fault *Fault, strict []byte) {
	t.Helper()
	for name, r := range readers(text, int64(len(text))) {
		data, err := readAll(NewStrictDecoder(r))
		if !bytes.Equal(data, strict) || !sameFault(faultOfError(err), fault) {
			t.Errorf("%s: the strict decoder through %s reads %x, %v", where, name, data, err)
		}
	}
	if fault == nil {
		if err := iotest.TestReader(NewStrictDecoder(bytes.NewReader(text)), strict); err != nil {
			t.Errorf("%s: %v", where, err)
		}
	}
	for _, max := range []int{1, 2, 1 + len(text)/2} {
		p := &pieces{random: rand.New(rand.NewSource(int64(max))), max: max}
		var checker Checker
		err := p.writeAll(&checker, text)
		if closed := checker.Close(); !sameFault(faultOfError(closed), fault) ||
			(err != nil && closed != err) {
			t.Errorf("%s: the checker, in pieces up to %d, writes with %v and closes with %v",
				where, max, err, closed)
		}
	}
}

// Streams of a large text, its lines in pieces of every size, against the one-shot calls.
func TestStreamsAgainstOneShot(t *testing.T) {
	random := rand.New(rand.NewSource(4))
	data := make([]byte, 300001)
	random.Read(data)
	for _, lineLength := range []int{0, 76, 3} {
		text := AppendEncode(nil, data, lineLength)
		for _, max := range []int{7, 4096, 70000} {
			where := fmt.Sprintf("lines of %d, pieces up to %d", lineLength, max)
			p := &pieces{random: random, max: max}
			var out bytes.Buffer
			if err := p.writeAll(NewEncoder(&out, lineLength), data); err != nil || !bytes.Equal(out.Bytes(), text) {
				t.Errorf("%s: the encoder's text differs (%v)", where, err)
			}
			// Reads of every size, small and larger than a stream's buffer.
			for _, read := range []int{1, 1000, 1 << 20} {
				decoded, err := io.ReadAll(&limitedReads{NewDecoder(&pieces{random: random, max: max, r: bytes.NewReader(text)}), read})
				if err != nil || !bytes.Equal(decoded, data) {
					t.Errorf("%s, reads of %d: the decoder's data differs (%v)", where, read, err)
				}
			}
		}
		// A fault deep in the text, for the strict decoder and the checker.
		broken := append([]byte(nil), text...)
		at := len(broken) - 1000
		for !isDigit(broken[at]) {
			at--
		}
		broken[at] = '~'
		want, wantErr := DecodeStrict(broken)
		for name, r := range readers(broken, 5) {
			if name == "OneByteReader" {
				continue
			}
			got, err := readAll(NewStrictDecoder(r))
			if !bytes.Equal(got, want) || !sameFault(faultOfError(err), faultOfError(wantErr)) {
				t.Errorf("lines of %d, through %s: the strict decoder reads %d bytes, %v; not %d, %v",
					lineLength, name, len(got), err, len(want), wantErr)
			}
		}
		var checker Checker
		err := (&pieces{random: random, max: 5000}).writeAll(&checker, broken)
		if !sameFault(faultOfError(err), faultOfError(wantErr)) {
			t.Errorf("lines of %d: the checker closes with %v, not %v", lineLength, err, wantErr)
		}
	}
}

// limitedReads reads into at most n bytes at a time.
type limitedReads struct {
	r io.Reader
	n int
}

func (l *limitedReads) Read(b []byte) (int, error) {
	if len(b) > l.n {
		b = b[:l.n]
	}
	return l.r.Read(b)
}

// A read error comes after the data of the groups that end before it, once; the stream goes
// on after it.
func TestDecoderReadError(t *testing.T) {
	failure := errors.New("the wire broke")
	text := []byte("Iu-V#VD$\n")
	for _, strict := range []bool{false, true} {
		r := io.MultiReader(bytes.NewReader(text[:7]), iotest.ErrReader(failure))
		var d io.Reader
		if strict {
			d = NewStrictDecoder(&onceFailing{r: r, rest: bytes.NewReader(text[7:])})
		} else {
			d = NewDecoder(&onceFailing{r: r, rest: bytes.NewReader(text[7:])})
		}
		got, err := io.ReadAll(d)
		if string(got) != "Hi!\n" || err != failure {
			t.Errorf("strict %v: %q, %v before the error", strict, got, err)
		}
		rest, err := io.ReadAll(d)
		if string(rest) != "ok" || err != nil {
			t.Errorf("strict %v: %q, %v after the error", strict, rest, err)
		}
	}
}

// onceFailing reads r to its first error, returns it, then reads rest.
type onceFailing struct {
	r, rest io.Reader
	failed  bool
}

func (o *onceFailing) Read(b []byte) (int, error) {
	if o.failed {
		return o.rest.Read(b)
	}
	n, err := o.r.Read(b)
	if err != nil && err != io.EOF {
		o.failed = true
	}
	return n, err
}

// A failed write stops the encoder: the error comes back from then on, Close included.
func TestEncoderWriteError(t *testing.T) {
	failure := errors.New("disk full")
	w := &failingWriter{after: 10, err: failure}
	e := NewEncoder(w, LineLength)
	if _, err := e.Write(make([]byte, 8)); err != nil {
		t.Fatalf("the first write fails: %v", err)
	}
	if n, err := e.Write(make([]byte, 8)); err != failure || n != 0 {
		t.Errorf("the write past the room: %d, %v", n, err)
	}
	if _, err := e.Write(make([]byte, 8)); err != failure {
		t.Errorf("the write after the failure: %v", err)
	}
	if err := e.Close(); err != failure {
		t.Errorf("Close after the failure: %v", err)
	}
	e = NewEncoder(io.Discard, 0)
	if err := e.Close(); err != nil {
		t.Fatal(err)
	}
	if _, err := e.Write([]byte("x")); err == nil {
		t.Error("a write after Close succeeds")
	}
}

type failingWriter struct {
	after int
	err   error
}

func (f *failingWriter) Write(b []byte) (int, error) {
	if len(b) > f.after {
		return 0, f.err
	}
	f.after -= len(b)
	return len(b), nil
}

func TestChecker(t *testing.T) {
	var checker Checker // the zero value is ready
	if _, err := checker.Write([]byte("Iu-V#\n  zz")); err != nil {
		t.Fatal(err)
	}
	// The unfinished group may still end in range; the next one cannot take it back.
	n, err := checker.Write([]byte("zzz\n!"))
	want := &Fault{Kind: GroupOverflow, Offset: 8, Line: 2, Column: 3}
	if n != 5 || !sameFault(faultOfError(err), want) {
		t.Errorf("Write of the group's end: %d, %v", n, err)
	}
	if err := checker.Close(); !sameFault(faultOfError(err), want) {
		t.Errorf("Close: %v", err)
	}
	if err := checker.Close(); !sameFault(faultOfError(err), want) {
		t.Errorf("Close once more: %v", err)
	}
	var fault *Fault
	if _, err := checker.Write([]byte("!")); err == nil || errors.As(err, &fault) {
		t.Errorf("Write after Close: %v", err)
	}
	var empty Checker
	if err := empty.Close(); err != nil {
		t.Errorf("Close of an empty text: %v", err)
	}
	var lone Checker
	lone.Write([]byte("Iu-V#!"))
	if err := lone.Close(); !sameFault(faultOfError(err), &Fault{LoneCharacter, 5, 1, 6}) {
		t.Errorf("Close of a text with a lone character: %v", err)
	}
}

// Goroutines that share a stream take turns: each Write is whole, whatever the others do.
func TestSharedStreams(t *testing.T) {
	var text bytes.Buffer
	e := NewEncoder(&text, 0)
	var checker Checker
	var wait sync.WaitGroup
	for g := 0; g < 8; g++ {
		wait.Add(1)
		go func(g int) {
			defer wait.Done()
			piece := bytes.Repeat([]byte{byte(g)}, 4*(1+g))
			for i := 0; i < 200; i++ {
				e.Write(piece)
				checker.Write([]byte("Iu-V#\n"))
			}
		}(g)
	}
	wait.Wait()
	e.Close()
	if err := checker.Close(); err != nil {
		t.Errorf("the shared checker: %v", err)
	}
	// The data is whole pieces one after the other.
	data := AppendDecode(nil, text.Bytes())
	pieces := map[byte]int{}
	for len(data) > 0 {
		g := data[0]
		size := 4 * (1 + int(g))
		if g >= 8 || len(data) < size || !bytes.Equal(data[:size], bytes.Repeat(data[:1], size)) {
			t.Fatalf("a piece is broken at %d bytes from the end", len(data))
		}
		pieces[g]++
		data = data[size:]
	}
	for g := 0; g < 8; g++ {
		if pieces[byte(g)] != 200 {
			t.Errorf("goroutine %d's pieces: %d", g, pieces[byte(g)])
		}
	}
}
