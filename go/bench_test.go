package b90

import (
	"encoding/ascii85"
	"encoding/base64"
	"fmt"
	"io"
	"math/rand"
	"sort"
	"testing"
	"time"
)

// The speed figures of the README:
//
//	go test -run '^$' -bench Figures -benchtime 1x
//
// On a shared machine the speed moves from one second to the next, so BenchmarkFigures runs
// b90 and the standard library's codecs in turns, a short block of calls each, and reports the
// median over the rounds of each baseline's time over b90's (x_base64: how many times faster
// b90 is), and the median ns per call. BenchmarkEncode and BenchmarkDecode run the same calls
// the usual way, for MB/s. Every one counts data bytes, whatever it reads, so MB/s compare
// across formats: encoding/base64 and encoding/ascii85 code their own text, without line
// breaks; b90 decodes its encoder's lines of 76, a line feed every 76 characters more.

// timed runs f b.N times and returns the ns it took per call.
func timed(b *testing.B, f func()) float64 {
	b.ResetTimer()
	start := time.Now()
	for i := 0; i < b.N; i++ {
		f()
	}
	return float64(time.Since(start).Nanoseconds()) / float64(b.N)
}

func randomData(size int) []byte {
	data := make([]byte, size)
	rand.New(rand.NewSource(int64(size))).Read(data)
	return data
}

// A codec's one-shot calls over one input, with their buffers.
type codec struct {
	name           string
	encode, decode func()
}

func codecs(data []byte) []codec {
	b64Text := []byte(base64.StdEncoding.EncodeToString(data))
	b64Out := make([]byte, base64.StdEncoding.DecodedLen(len(b64Text)))
	a85Text := make([]byte, ascii85.MaxEncodedLen(len(data)))
	a85Text = a85Text[:ascii85.Encode(a85Text, data)]
	a85Out := make([]byte, len(data)+4)
	text := []byte(EncodeToString(data))
	out := make([]byte, DecodedLen(text)) // exactly the room the data takes
	return []codec{
		{"base64", func() { base64.StdEncoding.Encode(b64Text, data) },
			func() { base64.StdEncoding.Decode(b64Out, b64Text) }},
		{"ascii85", func() { ascii85.Encode(a85Text[:cap(a85Text)], data) },
			func() { ascii85.Decode(a85Out, a85Text, true) }},
		{"b90", func() { Encode(text, data, LineLength) }, func() { Decode(out, text) }},
	}
}

var figureSizes = []struct {
	name string
	size int
}{{"64B", 64}, {"1MiB", 1 << 20}}

func BenchmarkEncode(b *testing.B) {
	for _, s := range figureSizes {
		for _, c := range codecs(randomData(s.size)) {
			b.Run(c.name+"/"+s.name, func(b *testing.B) {
				b.SetBytes(int64(s.size))
				timed(b, c.encode)
			})
		}
	}
}

func BenchmarkDecode(b *testing.B) {
	for _, s := range figureSizes {
		for _, c := range codecs(randomData(s.size)) {
			b.Run(c.name+"/"+s.name, func(b *testing.B) {
				b.SetBytes(int64(s.size))
				timed(b, c.decode)
			})
		}
	}
}

func BenchmarkFigures(b *testing.B) {
	for _, s := range figureSizes {
		all := codecs(randomData(s.size))
		for _, direction := range []string{"Encode", "Decode"} {
			calls := make([]func(), len(all))
			for i, c := range all {
				calls[i] = map[string]func(){"Encode": c.encode, "Decode": c.decode}[direction]
			}
			b.Run(direction+"/"+s.name, func(b *testing.B) {
				ns, ratios := inTurns(calls, 31)
				last := len(all) - 1
				for i := 0; i < last; i++ {
					b.ReportMetric(ratios[i], "x_"+all[i].name)
					b.ReportMetric(ns[i], all[i].name+"_ns/call")
				}
				b.ReportMetric(ns[last], "b90_ns/call")
				b.ReportMetric(float64(s.size)/ns[last]*1e3, "b90_MB/s")
			})
		}
	}
}

// inTurns runs the calls in turns, a block of about a millisecond's worth of the last call
// each, and returns the median ns per call of each and the median over the rounds of each
// call's time over the last one's.
func inTurns(calls []func(), rounds int) (ns, ratios []float64) {
	last := calls[len(calls)-1]
	count := 1
	for elapsed := time.Duration(0); elapsed < time.Millisecond; count *= 2 {
		start := time.Now()
		for i := 0; i < count; i++ {
			last()
		}
		elapsed = time.Since(start)
	}
	perCall := make([][]float64, len(calls))
	perRound := make([][]float64, len(calls))
	for r := 0; r < rounds; r++ {
		block := make([]float64, len(calls))
		for i, call := range calls {
			start := time.Now()
			for k := 0; k < count; k++ {
				call()
			}
			block[i] = float64(time.Since(start).Nanoseconds()) / float64(count)
			perCall[i] = append(perCall[i], block[i])
		}
		for i := range calls {
			perRound[i] = append(perRound[i], block[i]/block[len(calls)-1])
		}
	}
	for i := range calls {
		ns = append(ns, median(perCall[i]))
		ratios = append(ratios, median(perRound[i]))
	}
	return ns, ratios
}

func median(values []float64) float64 {
	sorted := append([]float64(nil), values...)
	sort.Float64s(sorted)
	return sorted[len(sorted)/2]
}

// The other calls at 1 MiB, and the ways each one-shot call could go, in turns as in
// BenchmarkFigures: GB/s of data and the speed over Decode's with exactly DecodedLen room.
//
//	go test -run '^$' -bench Calls -benchtime 1x
func BenchmarkCalls(b *testing.B) {
	data := randomData(1 << 20)
	text := []byte(EncodeToString(data))
	s := string(text)
	out := make([]byte, DecodedLen(text))
	maxRoom := make([]byte, decodedLenMax(len(text)))
	encoded := make([]byte, len(text))
	calls := []struct {
		name string
		call func()
	}{
		{"Decode/max_room", func() { Decode(maxRoom, text) }},
		{"DecodedLen", func() { DecodedLen(text) }},
		{"DecodeString", func() { DecodeString(s) }},
		// DecodeString's other way: count, then decode into just the room.
		{"DecodeString/counted", func() { Decode(make([]byte, DecodedLen(text)), text) }},
		{"Check", func() { Check(text) }},
		// DecodeStrict's way: a copy checked and decoded in place, in one pass.
		{"DecodeStrict", func() { DecodeStrict(text) }},
		// DecodeStrict's other way: the check, then the decoder.
		{"DecodeStrict/check_then_decode", func() {
			if Check(text) == nil {
				DecodeString(s)
			}
		}},
		{"Encode", func() { Encode(encoded, data, LineLength) }},
		{"EncodeToString", func() { EncodeToString(data) }},
		{"NewEncoder", func() {
			e := NewEncoder(discard{}, LineLength)
			writeInPieces(e, data, 32<<10)
			e.Close()
		}},
		{"NewDecoder", func() { readInPieces(NewDecoder(&chunks{text: text}), out) }},
		{"NewStrictDecoder", func() { readInPieces(NewStrictDecoder(&chunks{text: text}), out) }},
		{"Checker", func() {
			var c Checker
			writeInPieces(&c, text, 32<<10)
			c.Close()
		}},
		{"Decode", func() { Decode(out, text) }},
	}
	turns := make([]func(), len(calls))
	for i, c := range calls {
		turns[i] = c.call
	}
	ns, ratios := inTurns(turns, 15)
	for i, c := range calls {
		b.Run(c.name, func(b *testing.B) {
			b.ReportMetric(float64(len(data))/ns[i], "GB/s")
			b.ReportMetric(1/ratios[i], "x_Decode")
		})
	}
}

type discard struct{}

func (discard) Write(p []byte) (int, error) { return len(p), nil }

// chunks reads text 32 KiB at a time, as a file would.
type chunks struct{ text []byte }

func (c *chunks) Read(p []byte) (int, error) {
	if len(c.text) == 0 {
		return 0, io.EOF
	}
	n := copy(p[:min(len(p), 32<<10)], c.text)
	c.text = c.text[n:]
	return n, nil
}

func writeInPieces(w io.Writer, data []byte, size int) {
	for len(data) > 0 {
		n := min(size, len(data))
		w.Write(data[:n])
		data = data[n:]
	}
}

func readInPieces(r io.Reader, out []byte) {
	for {
		if _, err := r.Read(out[:32<<10]); err != nil {
			return
		}
	}
}

// Where C starts to pay: each step in Go and through C, at sizes around the thresholds.
//
//	go test -run '^$' -bench Crossover
func BenchmarkCrossover(b *testing.B) {
	for _, size := range []int{16, 32, 64, 96, 128, 160, 192, 256, 384, 512} {
		data := randomData(size)
		text := randomTextOf(size)
		for _, path := range paths {
			dst := make([]byte, EncodedLen(size, LineLength))
			b.Run(fmt.Sprintf("encode/%d/%s", size, path.name), func(b *testing.B) {
				timed(b, func() { path.encode(dst, data, LineLength) })
			})
			b.Run(fmt.Sprintf("decode/%d/%s", size, path.name), func(b *testing.B) {
				timed(b, func() { path.decode(dst, text) })
			})
			b.Run(fmt.Sprintf("check/%d/%s", size, path.name), func(b *testing.B) {
				timed(b, func() { path.check(text) })
			})
			b.Run(fmt.Sprintf("count/%d/%s", size, path.name), func(b *testing.B) {
				timed(b, func() { path.count(text) })
			})
		}
	}
}

// The encoder's text of about size bytes, in lines of 76.
func randomTextOf(size int) []byte {
	return []byte(EncodeToString(randomData(size * 76 / 77 * 4 / 5)))
}
