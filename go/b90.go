// Package b90 implements the base-90 group encoding, in the shape of encoding/base64 and
// encoding/ascii85.
//
// Every four bytes of data are five characters from '!' (33) to 'z' (122), the base-90 digits
// of the bytes' little-endian value, least significant first; a last run of k bytes (1 to 3)
// is its k + 1 lowest digits. The encoder writes lines of [LineLength] characters, each ended
// by a line feed, or lines of any other length, or one line without breaks.
//
// Decoding is forgiving, as the b90 program's -d is: every byte that is not a digit is
// skipped, wherever it stands, a group above 2^32 - 1 keeps its low 32 bits and a lone last
// digit stands for nothing, so [Decode] never fails. [Check] tells whether a text is exactly
// what the encoder writes, whitespace (space, tab, CR, LF) between characters aside, and if
// not where its first [Fault] lies; [DecodeStrict] and [NewStrictDecoder] decode only the
// groups before it.
//
// The work is done by libb90, the C library, with the vector kernels (AVX-512, AVX2, SSE4.1,
// NEON) this CPU runs, picked at run time; [Kernel] names the one in use. Inputs too short for
// a call into C to pay are handled in Go, with the same answers. The package compiles the
// library's sources, bundled with it, through cgo, so building it needs a C and C++ compiler
// (GCC 12 or Clang) and nothing else; with the build tag b90_system it links the system's
// libb90 through pkg-config instead.
//
// The functions are safe to call from any number of goroutines. Each stream (the values
// [NewEncoder], [NewDecoder] and [NewStrictDecoder] return, and a [Checker]) holds a lock of
// its own, so goroutines that share one take turns, call by call.
//
// As the C library does, the package reads the environment variable B90_KERNEL once, to run
// the kernel it names instead of the fastest ("scalar", "sse4.1", "avx2", "avx512", "neon",
// "simd128"); a name of no kernel at all makes the package panic when the program starts.
package b90

import (
	"fmt"
	"os"
	"strconv"
	"unsafe"
)

// LineLength is the length of the lines the b90 program writes, and of [EncodeToString]'s.
const LineLength = 76

var version, kernel string

func init() {
	version = libraryVersion()
	name, known := libraryKernel()
	if !known {
		// No call may run on another kernel than the one asked for.
		panic(fmt.Sprintf("b90: B90_KERNEL names no kernel this machine runs: %q "+
			"(the kernels are scalar, sse4.1, avx2, avx512, neon and simd128)",
			os.Getenv("B90_KERNEL")))
	}
	kernel = name
}

// Version returns the version of libb90 the package runs on, such as "0.4.0".
func Version() string { return version }

// Kernel returns the name of the kernel the calls run on: "scalar", "sse4.1", "avx2",
// "avx512", "neon", or another that libb90 adds. It is the fastest this CPU runs, or the one
// that B90_KERNEL names; a name this build lacks or this CPU cannot run is as if B90_KERNEL
// were unset.
func Kernel() string { return kernel }

// Below these input sizes (data bytes to encode, text bytes otherwise) a call into C costs more
// than the work, about 100 ns, and the work is done in Go; BenchmarkCrossover measures both.
const (
	encodeInGoBelow = 160
	decodeInGoBelow = 144
	checkInGoBelow  = 160
	countInGoBelow  = 160
)

// encodedChars is the number of characters n bytes encode to, or -1 if it overflows an int.
func encodedChars(n int) int {
	groups, rest := n/4, n%4
	if groups > (maxInt-4)/5 {
		return -1
	}
	chars := groups * 5
	if rest > 0 {
		chars += rest + 1
	}
	return chars
}

const maxInt = int(^uint(0) >> 1)

// EncodedLen returns the length in bytes of the text that n bytes of data encode to in lines
// of lineLength characters, each ended by a line feed; 0 means one line without a line feed.
// It panics if n or lineLength is negative, or if the length does not fit in an int.
func EncodedLen(n, lineLength int) int {
	if n < 0 || lineLength < 0 {
		panic("b90: negative length")
	}
	chars := encodedChars(n)
	if chars < 0 {
		panic("b90: encoded length overflows int")
	}
	if lineLength == 0 || chars == 0 {
		return chars
	}
	lines := chars / lineLength
	if chars%lineLength != 0 {
		lines++
	}
	if chars > maxInt-lines {
		panic("b90: encoded length overflows int")
	}
	return chars + lines
}

// Encode encodes src into dst in lines of lineLength characters (0: one line without a line
// feed), writing EncodedLen(len(src), lineLength) bytes, and returns that number. It panics if
// dst is shorter, or if lineLength is negative. dst and src may overlap.
func Encode(dst, src []byte, lineLength int) int {
	n := EncodedLen(len(src), lineLength)
	if len(dst) < n {
		panic("b90: Encode: dst is shorter than EncodedLen(len(src), lineLength)")
	}
	if overlap(dst[:n], src) {
		src = append([]byte(nil), src...)
	}
	if len(src) < encodeInGoBelow {
		return encodeGo(dst[:n], src, lineLength)
	}
	return cEncode(dst[:n], src, lineLength)
}

// AppendEncode appends the text of src, in lines of lineLength characters, to dst and returns
// the extended slice.
func AppendEncode(dst, src []byte, lineLength int) []byte {
	n := EncodedLen(len(src), lineLength)
	start := len(dst)
	dst = grow(dst, n)
	Encode(dst[start:], src, lineLength)
	return dst
}

// EncodeToString returns the text of src in lines of [LineLength] characters, as the b90
// program writes it.
func EncodeToString(src []byte) string {
	text := make([]byte, EncodedLen(len(src), LineLength))
	Encode(text, src, LineLength)
	return stringOf(text)
}

// decodedLenMax is the most that n bytes of text can decode to.
func decodedLenMax(n int) int {
	rest := n % 5
	if rest < 2 {
		rest = 1
	}
	return n/5*4 + rest - 1
}

// DecodedLen returns the exact length in bytes of the data that src decodes to, found by
// counting its digits.
func DecodedLen(src []byte) int {
	if len(src) < countInGoBelow {
		return decodedLenMax(countDigits(src))
	}
	return cDecodedLen(src)
}

// Decode decodes src into dst and returns the number of bytes written, DecodedLen(src). It is
// forgiving: every byte of src that is not a digit is skipped, a group above 2^32 - 1 keeps
// its low 32 bits and a lone last digit stands for nothing. It panics if dst is shorter than
// DecodedLen(src), as encoding/base64 does; it may use the room in dst past what it writes, so
// what lies there afterwards is undefined. dst and src may overlap, as in Decode(buf, buf).
func Decode(dst, src []byte) int {
	if overlap(dst, src) {
		src = append([]byte(nil), src...)
	}
	if len(src) < decodeInGoBelow {
		n, ok := decodeGo(dst, src)
		if !ok {
			panic(errShortDecode)
		}
		return n
	}
	n, ok := cDecode(dst, src)
	if !ok {
		panic(errShortDecode)
	}
	return n
}

const errShortDecode = "b90: Decode: dst is shorter than DecodedLen(src)"

// AppendDecode appends the data that src decodes to, as [Decode] decodes it, to dst and returns
// the extended slice.
func AppendDecode(dst, src []byte) []byte {
	start := len(dst)
	dst = grow(dst, decodedLenMax(len(src)))
	n := Decode(dst[start:], src)
	return dst[:start+n]
}

// DecodeString returns the data that s decodes to, as [Decode] decodes it.
func DecodeString(s string) []byte {
	return AppendDecode(make([]byte, 0, decodedLenMax(len(s))), bytesOf(s))
}

// DecodeStrict decodes src if it is exactly what the encoder writes, whitespace between
// characters aside. If not, it returns the first [Fault], as a *Fault, with the data of the
// groups that end before it.
func DecodeStrict(src []byte) ([]byte, error) {
	var data []byte
	var fault *Fault
	if len(src) < checkInGoBelow {
		data, fault = decodeStrictGo(src)
	} else {
		data, fault = decodeStrictInPlace(src)
	}
	if fault != nil {
		return data, fault
	}
	return data, nil
}

// decodeStrictGo checks src, then decodes what comes before the fault.
func decodeStrictGo(src []byte) ([]byte, *Fault) {
	if fault := checkGo(src); fault != nil {
		// The data of the whole groups before the fault: the digits before it may end with
		// the start of a group, which is dropped.
		data := AppendDecode(nil, src[:fault.Offset])
		return data[:len(data)/4*4], fault
	}
	return AppendDecode(nil, src), nil
}

// decodeStrictInPlace checks and decodes a copy of src in one pass, in place: faster than
// checking, then decoding (BenchmarkCalls), for a buffer of the text's size.
func decodeStrictInPlace(src []byte) ([]byte, *Fault) {
	buffer := make([]byte, inPlaceHeadroom+len(src))
	copy(buffer[inPlaceHeadroom:], src)
	var d cDecoder
	var c cChecker
	d.init()
	c.init()
	n, fault := updateChecked(&d, &c, buffer)
	if fault == nil {
		// The final group, if the check finds it sound.
		if fault = c.finish(); fault == nil {
			n += d.finish(buffer[n : n+decoderFinishMax])
		}
	}
	return buffer[:n:n], fault
}

// Check returns nil if src is exactly what the encoder writes, whitespace (space, tab, CR,
// LF) between characters aside, or else its first fault, as a *Fault.
func Check(src []byte) error {
	if fault := check(src); fault != nil {
		return fault
	}
	return nil
}

func check(src []byte) *Fault {
	if len(src) < checkInGoBelow {
		return checkGo(src)
	}
	return cCheck(src)
}

// A FaultKind tells what is wrong where a [Fault] lies.
type FaultKind int

// The kinds of fault, in the values libb90 gives them.
const (
	GroupOverflow      FaultKind = iota + 1 // a group above 2^32 - 1, at its first character
	LoneCharacter                           // a single digit at the end
	FinalGroupOverflow                      // a last group of k digits above k - 1 bytes, at its first character
	NotWhitespace                           // a skipped byte that is neither whitespace nor a digit
)

var faultKindNames = [...]string{"canonical", "group_overflow", "lone_character",
	"final_group_overflow", "not_whitespace"}

// String returns the kind's name, as the other bindings name it: "group_overflow",
// "lone_character", "final_group_overflow" or "not_whitespace".
func (k FaultKind) String() string {
	if k >= 0 && int(k) < len(faultKindNames) {
		return faultKindNames[k]
	}
	return "FaultKind(" + strconv.Itoa(int(k)) + ")"
}

// A Fault is the first place where a text departs from what the encoder writes.
type Fault struct {
	Kind FaultKind
	// Offset counts bytes of the text from 0; Line and Column place the same byte in lines
	// ended by line feeds, both from 1.
	Offset, Line, Column int64
}

// Error words the fault as the b90 program's --check does, such as
// "2:3: group above 2^32 - 1 (offset 8)".
func (f *Fault) Error() string {
	return fmt.Sprintf("%d:%d: %s (offset %d)", f.Line, f.Column, faultMessage(f.Kind), f.Offset)
}

// overlap tells whether a and b share memory; the library takes no overlapping buffers.
func overlap(a, b []byte) bool {
	if len(a) == 0 || len(b) == 0 {
		return false
	}
	aStart, bStart := uintptr(unsafe.Pointer(&a[0])), uintptr(unsafe.Pointer(&b[0]))
	return aStart < bStart+uintptr(len(b)) && bStart < aStart+uintptr(len(a))
}

// grow extends dst by n bytes, with a new array if its capacity falls short.
func grow(dst []byte, n int) []byte {
	if cap(dst)-len(dst) >= n {
		return dst[:len(dst)+n]
	}
	return append(dst, make([]byte, n)...)
}

// stringOf makes a string of b without a copy; nothing may change b afterwards.
func stringOf(b []byte) string {
	return *(*string)(unsafe.Pointer(&b))
}

// bytesOf reads s as bytes without a copy; nothing may write to them.
func bytesOf(s string) []byte {
	if s == "" {
		return nil
	}
	return unsafe.Slice((*byte)(unsafe.Pointer((*stringHeader)(unsafe.Pointer(&s)).data)), len(s))
}

type stringHeader struct {
	data unsafe.Pointer
	len  int
}
