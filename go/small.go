package b90

import (
	"bytes"
	"encoding/binary"
)

// The format in Go, for inputs too short for a call into C to pay. The answers are libb90's
// scalar kernel's, byte for byte; the tests and the fuzz target hold the two together.

const (
	digitOffset = '!'
	digitBase   = 90
	pairWeight  = digitBase * digitBase
)

func isDigit(c byte) bool { return c-digitOffset < digitBase }

func isWhitespace(c byte) bool { return c == ' ' || c == '\t' || c == '\r' || c == '\n' }

// digitWeights are the weights of a group's digits, least significant first.
var (
	digitWeights   = [5]uint64{1, digitBase, pairWeight, pairWeight * digitBase, pairWeight * pairWeight}
	digitWeights32 = [5]uint32{1, digitBase, pairWeight, pairWeight * digitBase, pairWeight * pairWeight}
)

// digitPairs holds the two digits of every value below 90 * 90, as they are written.
var digitPairs = func() (pairs [pairWeight]uint16) {
	for v := range pairs {
		pairs[v] = uint16(digitOffset+v%digitBase) | uint16(digitOffset+v/digitBase)<<8
	}
	return
}()

// putGroup writes the five digits of v.
func putGroup(chars []byte, v uint32) {
	_ = chars[4]
	high := v / pairWeight
	top := high / pairWeight
	binary.LittleEndian.PutUint32(chars, uint32(digitPairs[v-high*pairWeight])|
		uint32(digitPairs[high-top*pairWeight])<<16)
	chars[4] = byte(digitOffset + top)
}

// encodeGo encodes src into dst, which holds exactly EncodedLen(len(src), lineLength) bytes.
func encodeGo(dst, src []byte, lineLength int) int {
	chars := encodedChars(len(src))
	// One line's worth of digits goes to the end of dst, and the lines move forward over it,
	// each to its line feed's distance from the start.
	start := len(dst) - chars
	text := dst[start:]
	for len(src) >= 4 {
		putGroup(text, binary.LittleEndian.Uint32(src))
		src, text = src[4:], text[5:]
	}
	if len(src) > 0 {
		var bytes [4]byte
		var group [5]byte
		copy(bytes[:], src)
		putGroup(group[:], binary.LittleEndian.Uint32(bytes[:]))
		copy(text, group[:len(src)+1])
	}
	if lineLength == 0 {
		return len(dst)
	}
	for line, to := 0, 0; to < len(dst); line++ {
		from := start + line*lineLength
		k := copy(dst[to:], dst[from:min(from+lineLength, len(dst))])
		dst[to+k] = '\n'
		to += k + 1
	}
	return len(dst)
}

func min(a, b int) int {
	if a < b {
		return a
	}
	return b
}

// countDigits counts the bytes of src that are digits.
func countDigits(src []byte) int {
	n := 0
	for _, c := range src {
		if isDigit(c) {
			n++
		}
	}
	return n
}

// fiveDigits tells whether the first 5 of the 8 bytes at the start of b are digits, and if so
// returns their group's value. The test takes one word: a byte is a digit when its top bit is
// clear, and adding 95 to its low seven bits sets that bit while adding 5 does not.
func fiveDigits(b []byte) (uint64, bool) {
	const low5, top5 = 0xff_ffff_ffff, 0x80_8080_8080
	word := binary.LittleEndian.Uint64(b) & low5
	low := word &^ top5
	if ^word&(low+0x5f_5f5f_5f5f)&^(low+0x05_0505_0505)&top5 != top5 {
		return 0, false
	}
	d := word - 0x21_2121_2121
	// Digits 0 and 1, and 2 and 3, paired in two 16-bit lanes at once.
	pairs := d&0xff_00ff + d>>8&0xff_00ff*digitBase
	return pairs&0xffff + pairs>>16&0xffff*pairWeight + d>>32*(pairWeight*pairWeight), true
}

// decodeGo decodes src into dst, or returns false if dst is too short for it.
func decodeGo(dst, src []byte) (int, bool) {
	n, i := 0, 0
	var value uint32
	digits := 0
	for {
		// Runs of five digits in a row: the common case of the encoder's text.
		for digits == 0 && i+8 <= len(src) {
			v, ok := fiveDigits(src[i:])
			if !ok {
				break
			}
			if n+4 > len(dst) {
				return n, false
			}
			// uint32 arithmetic wraps, so a group above 2^32 - 1 keeps its low 32 bits.
			binary.LittleEndian.PutUint32(dst[n:], uint32(v))
			n += 4
			i += 5
		}
		if i >= len(src) {
			break
		}
		d := src[i] - digitOffset
		i++
		if d >= digitBase {
			continue
		}
		value += uint32(d) * digitWeights32[digits]
		if digits++; digits == 5 {
			if n+4 > len(dst) {
				return n, false
			}
			binary.LittleEndian.PutUint32(dst[n:], value)
			n += 4
			value, digits = 0, 0
		}
	}
	if digits >= 2 {
		// A final group of k digits stands for its value's k - 1 low bytes.
		if n+digits-1 > len(dst) {
			return n, false
		}
		for k := 0; k < digits-1; k++ {
			dst[n] = byte(value >> (8 * k))
			n++
		}
	}
	return n, true
}

// checkGo checks src as libb90's check does: the first fault, by offset, of the ones a group
// and a skipped byte can make; a group's fault lies at its first digit.
func checkGo(src []byte) *Fault {
	var value uint64
	digits := 0
	groupStart := 0
	pending := -1 // a byte neither digit nor whitespace inside the unfinished group
	for i := 0; i < len(src); i++ {
		if digits == 0 && i+8 <= len(src) {
			if v, ok := fiveDigits(src[i:]); ok {
				if v > 1<<32-1 {
					return faultAt(src, GroupOverflow, i)
				}
				i += 4
				continue
			}
		}
		if c := src[i]; isDigit(c) {
			if digits == 0 {
				groupStart, value = i, 0
			}
			value += uint64(c-digitOffset) * digitWeights[digits]
			if digits++; digits < 5 {
				continue
			}
			digits = 0
			if value > 1<<32-1 {
				return faultAt(src, GroupOverflow, groupStart)
			}
			if pending >= 0 {
				return faultAt(src, NotWhitespace, pending)
			}
		} else if !isWhitespace(src[i]) {
			if digits == 0 {
				return faultAt(src, NotWhitespace, i)
			}
			if pending < 0 {
				pending = i
			}
		}
	}
	switch {
	case digits == 1:
		return faultAt(src, LoneCharacter, groupStart)
	case digits > 1 && value >= 1<<(8*(digits-1)):
		return faultAt(src, FinalGroupOverflow, groupStart)
	case pending >= 0:
		return faultAt(src, NotWhitespace, pending)
	}
	return nil
}

func faultAt(src []byte, kind FaultKind, offset int) *Fault {
	lineStart := bytes.LastIndexByte(src[:offset], '\n') + 1
	return &Fault{
		Kind:   kind,
		Offset: int64(offset),
		Line:   int64(bytes.Count(src[:offset], []byte{'\n'}) + 1),
		Column: int64(offset - lineStart + 1),
	}
}
