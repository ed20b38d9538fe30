package b90

import (
	"bytes"
	"testing"
)

// FuzzStrictCheckDecode holds DecodeStrict, Check and Decode to one another, and the Go path
// to the C path. Its seeds are the shared vectors' texts and the cases below; `go test` runs
// them, `go test -fuzz=FuzzStrictCheckDecode` looks for more.
func FuzzStrictCheckDecode(f *testing.F) {
	for _, seed := range []string{"", "Iu-V#VD$\n", "zzzzz", "!!!!!~", "m#", "!", "Iu-V#\n  zzzzz\n",
		"lo~UJb", "\xef\xbb\xbfIu-V#"} {
		f.Add([]byte(seed))
	}
	vectors, _ := loadVectors(f) // none outside the repository
	for _, v := range vectors {
		f.Add(v.text)
	}
	f.Fuzz(func(t *testing.T, text []byte) {
		fault := check(text)
		if other := checkGo(text); !sameFault(fault, other) {
			t.Fatalf("the check in Go finds %v, the check %v", other, fault)
		}
		if other := cCheck(text); !sameFault(fault, other) {
			t.Fatalf("the check in C finds %v, the check %v", other, fault)
		}
		if err := Check(text); !sameFault(faultOfError(err), fault) {
			t.Fatalf("Check returns %v, the check %v", err, fault)
		}
		data := make([]byte, DecodedLen(text))
		n := Decode(data, text)
		goData := make([]byte, len(data))
		if m, ok := decodeGo(goData, text); n != len(data) || !ok || !bytes.Equal(goData[:m], data) {
			t.Fatalf("Decode gives %x, decodeGo %x", data[:n], goData[:m])
		}
		cData := make([]byte, len(data))
		if m, ok := cDecode(cData, text); !ok || !bytes.Equal(cData[:m], data) {
			t.Fatalf("Decode gives %x, cDecode %x", data, cData[:m])
		}
		strict, err := DecodeStrict(text)
		if !sameFault(faultOfError(err), fault) {
			t.Fatalf("DecodeStrict returns %v, the check %v", err, fault)
		}
		for _, path := range paths {
			if other, otherFault := path.strict(text); !bytes.Equal(other, strict) || !sameFault(otherFault, fault) {
				t.Fatalf("DecodeStrict in %s gives %x, %v; DecodeStrict %x, %v", path.name, other, otherFault, strict, err)
			}
		}
		if fault == nil {
			// The encoder writes these digits for this data, and nothing else.
			if !bytes.Equal(strict, data) {
				t.Fatalf("DecodeStrict gives %x, Decode %x", strict, data)
			}
			digits := bytes.Map(func(r rune) rune {
				if isWhitespace(byte(r)) {
					return -1
				}
				return r
			}, text)
			if text := AppendEncode(nil, data, 0); !bytes.Equal(text, digits) {
				t.Fatalf("a canonical text's digits %q are not the encoder's %q", digits, text)
			}
		} else if len(strict) != countDigits(text[:fault.Offset])/5*4 || !bytes.HasPrefix(data, strict) {
			t.Fatalf("DecodeStrict gives %x before %v; Decode %x", strict, fault, data)
		}
	})
}
