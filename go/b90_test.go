package b90

import (
	"bufio"
	"bytes"
	"encoding/hex"
	"errors"
	"fmt"
	"math/rand"
	"os"
	"os/exec"
	"path/filepath"
	"strconv"
	"strings"
	"syscall"
	"testing"
)

// The vectors every implementation shares, tests/vectors/vectors.tsv in the repository; CI
// names the file in B90_VECTORS, so that it cannot be skipped there.
type vector struct {
	kind       string // encode, decode or check
	lineLength int
	data, text []byte
	fault      *Fault // of a check record; nil when canonical
	strict     []byte // what strict decoding writes
	where      string
}

func readVectors(t testing.TB) []vector {
	t.Helper()
	vectors, missing := loadVectors(t)
	if missing != "" {
		t.Skip(missing)
	}
	return vectors
}

// loadVectors reads the vectors, or says why there are none.
func loadVectors(t testing.TB) ([]vector, string) {
	t.Helper()
	path := os.Getenv("B90_VECTORS")
	if path == "" {
		path = filepath.Join("..", "tests", "vectors", "vectors.tsv")
		if _, err := os.Stat(path); err != nil {
			return nil, fmt.Sprintf("no shared test vectors at %s (set B90_VECTORS): %v", path, err)
		}
	}
	file, err := os.Open(path)
	if err != nil {
		t.Fatal(err)
	}
	defer file.Close()
	var vectors []vector
	scanner := bufio.NewScanner(file)
	scanner.Buffer(nil, 1<<24)
	for line := 1; scanner.Scan(); line++ {
		record := scanner.Text()
		if record == "" || strings.HasPrefix(record, "#") {
			continue
		}
		fields := strings.Split(record, "\t")
		v := vector{kind: fields[0], where: fmt.Sprintf("%s:%d", path, line)}
		hexField := func(s string) []byte {
			if s == "-" {
				return []byte{}
			}
			b, err := hex.DecodeString(s)
			if err != nil {
				t.Fatalf("%s: %v", v.where, err)
			}
			return b
		}
		number := func(s string) int64 {
			n, err := strconv.ParseInt(s, 10, 64)
			if err != nil {
				t.Fatalf("%s: %v", v.where, err)
			}
			return n
		}
		switch {
		case v.kind == "encode" && len(fields) == 4:
			v.lineLength = int(number(fields[1]))
			v.data, v.text = hexField(fields[2]), hexField(fields[3])
		case v.kind == "decode" && len(fields) == 3:
			v.text, v.data = hexField(fields[1]), hexField(fields[2])
		case v.kind == "check" && len(fields) == 7:
			v.text = hexField(fields[1])
			if fields[2] != "canonical" {
				v.fault = &Fault{Kind: kindNamed(t, fields[2]), Offset: number(fields[3]),
					Line: number(fields[4]), Column: number(fields[5])}
			}
			v.strict = hexField(fields[6])
		default:
			t.Fatalf("%s: a record this test does not know: %.60q", v.where, record)
		}
		vectors = append(vectors, v)
	}
	if err := scanner.Err(); err != nil {
		t.Fatal(err)
	}
	if len(vectors) == 0 {
		t.Fatalf("%s holds no vectors", path)
	}
	return vectors, ""
}

func kindNamed(t testing.TB, name string) FaultKind {
	for kind := GroupOverflow; kind <= NotWhitespace; kind++ {
		if kind.String() == name {
			return kind
		}
	}
	t.Fatalf("no fault kind is named %q", name)
	return 0
}

// Both ways every call can go: in Go and through C, whatever the size.
var paths = []struct {
	name   string
	encode func(dst, src []byte, lineLength int) int
	decode func(dst, src []byte) (int, bool)
	count  func(src []byte) int
	check  func(src []byte) *Fault
	strict func(src []byte) ([]byte, *Fault)
}{
	{"go", encodeGo, decodeGo, func(src []byte) int { return decodedLenMax(countDigits(src)) }, checkGo,
		decodeStrictGo},
	{"c", cEncode, cDecode, cDecodedLen, cCheck, decodeStrictInPlace},
}

func TestVectors(t *testing.T) {
	for _, v := range readVectors(t) {
		for _, path := range paths {
			switch v.kind {
			case "encode":
				text := make([]byte, EncodedLen(len(v.data), v.lineLength))
				if n := path.encode(text, v.data, v.lineLength); !bytes.Equal(text[:n], v.text) {
					t.Errorf("%s: %s encodes to %q, not %q", v.where, path.name, text[:n], v.text)
				}
				fallthrough
			case "decode":
				if n := path.count(v.text); n != len(v.data) {
					t.Errorf("%s: %s counts %d bytes, not %d", v.where, path.name, n, len(v.data))
				}
				data := make([]byte, len(v.data))
				if n, ok := path.decode(data, v.text); !ok || !bytes.Equal(data[:n], v.data) {
					t.Errorf("%s: %s decodes to %x (%v), not %x", v.where, path.name, data[:n], ok, v.data)
				}
				if v.kind == "encode" {
					if fault := path.check(v.text); fault != nil {
						t.Errorf("%s: %s finds the encoder's text at fault: %v", v.where, path.name, fault)
					}
				}
			case "check":
				if fault := path.check(v.text); !sameFault(fault, v.fault) {
					t.Errorf("%s: %s checks %v, not %v", v.where, path.name, fault, v.fault)
				}
				if data, fault := path.strict(v.text); !bytes.Equal(data, v.strict) || !sameFault(fault, v.fault) {
					t.Errorf("%s: %s decodes strictly %x, %v", v.where, path.name, data, fault)
				}
			}
		}
		// The public calls, one-shot and streaming.
		switch v.kind {
		case "encode":
			if text := AppendEncode([]byte("x"), v.data, v.lineLength); string(text) != "x"+string(v.text) {
				t.Errorf("%s: AppendEncode gives %q", v.where, text)
			}
			testStreamEncode(t, v.where, v.data, v.lineLength, v.text)
			fallthrough
		case "decode":
			if data := DecodeString(string(v.text)); !bytes.Equal(data, v.data) {
				t.Errorf("%s: DecodeString gives %x", v.where, data)
			}
			testStreamDecode(t, v.where, v.text, v.data)
		case "check":
			data, err := DecodeStrict(v.text)
			if !bytes.Equal(data, v.strict) || !sameFault(faultOfError(err), v.fault) {
				t.Errorf("%s: DecodeStrict gives %x, %v; not %x, %v", v.where, data, err, v.strict, v.fault)
			}
			if err := Check(v.text); (err == nil) != (v.fault == nil) {
				t.Errorf("%s: Check returns %v", v.where, err)
			}
			testStreamCheck(t, v.where, v.text, v.fault, v.strict)
		}
	}
}

func sameFault(a, b *Fault) bool {
	return (a == nil && b == nil) || (a != nil && b != nil && *a == *b)
}

// faultOfError is the *Fault err holds, or nil; it fails on any other error.
func faultOfError(err error) *Fault {
	var fault *Fault
	if err != nil && !errors.As(err, &fault) {
		panic(fmt.Sprintf("not a *Fault: %v", err))
	}
	return fault
}

// programs is where the project's programs are, from B90_PROGRAMS (build/release after
// `cmake --workflow --preset release`).
func program(t *testing.T) string {
	t.Helper()
	dir := os.Getenv("B90_PROGRAMS")
	if dir == "" {
		t.Skip("B90_PROGRAMS is not set: it names the folder of the b90 program, " +
			"build/release after `cmake --workflow --preset release`")
	}
	path, err := filepath.Abs(filepath.Join(dir, "b90"))
	if err != nil {
		t.Fatal(err)
	}
	if _, err := os.Stat(path); err != nil {
		t.Fatalf("B90_PROGRAMS holds no b90 program: %v", err)
	}
	return path
}

func run(t *testing.T, input []byte, name string, args ...string) []byte {
	t.Helper()
	command := exec.Command(name, args...)
	command.Stdin = bytes.NewReader(input)
	var stderr bytes.Buffer
	command.Stderr = &stderr
	output, err := command.Output()
	if err != nil {
		t.Fatalf("%s %s: %v: %s", name, strings.Join(args, " "), err, stderr.Bytes())
	}
	return output
}

func TestProgramRoundTrips(t *testing.T) {
	b90 := program(t)
	random := rand.New(rand.NewSource(1))
	for _, size := range []int{0, 1, 2, 3, 4, 5, 63, 64, 65, 127, 128, 129, 159, 160, 161, 4099,
		100003, 1<<20 + 3} {
		data := make([]byte, size)
		random.Read(data)
		for _, lineLength := range []int{0, 1, 4, 5, 76, 77, 1000} {
			if size > 5000 && lineLength < 5 {
				continue // the short lines of a large text only take time
			}
			name := fmt.Sprintf("%d bytes, lines of %d", size, lineLength)
			want := run(t, data, b90, "-w", strconv.Itoa(lineLength))
			text := AppendEncode(nil, data, lineLength)
			if !bytes.Equal(text, want) {
				t.Errorf("%s: the text differs from b90's", name)
				continue
			}
			if back := run(t, text, b90, "-d"); !bytes.Equal(back, data) {
				t.Errorf("%s: b90 -d does not give the data back", name)
			}
			if back := AppendDecode(nil, want); !bytes.Equal(back, data) {
				t.Errorf("%s: AppendDecode does not give the data back", name)
			}
			if err := Check(want); err != nil {
				t.Errorf("%s: Check: %v", name, err)
			}
		}
	}
}

// Fault.Error words a fault as b90 -c does, after the file's name.
func TestFaultWordedAsTheProgram(t *testing.T) {
	b90 := program(t)
	dir := t.TempDir()
	for i, v := range readVectors(t) {
		if v.kind != "check" || v.fault == nil {
			continue
		}
		path := filepath.Join(dir, strconv.Itoa(i))
		if err := os.WriteFile(path, v.text, 0o600); err != nil {
			t.Fatal(err)
		}
		output, err := exec.Command(b90, "-c", path).CombinedOutput()
		want := "b90: " + path + ":" + Check(v.text).Error() + "\n"
		if err == nil || string(output) != want {
			t.Errorf("%s: b90 -c says %q (%v); Error() makes %q", v.where, output, err, want)
		}
	}
}

// Text of every kind the decoder and the check tell apart, in random runs.
func randomText(random *rand.Rand, size int) []byte {
	const alphabet = "!!\"#$%&*+,-./0123456789:;<=>?@ABHIJKLMNOPQXYZ[\\]^_`abcdefghlmnopqxyzzzzz" +
		"      \n\n\r\t"
	text := make([]byte, size)
	mood := random.Intn(4)
	for i := range text {
		switch r := random.Intn(100); {
		case mood == 0 && r < 2, mood == 1 && r < 20: // any byte at all
			text[i] = byte(random.Intn(256))
		case mood == 2: // the top of the range, where groups overflow
			text[i] = "z!lmnopqxyz"[random.Intn(11)]
		default:
			text[i] = alphabet[random.Intn(len(alphabet))]
		}
	}
	return text
}

// The Go path and the C path give the same answers at every size, on either side of the
// thresholds.
func TestGoAndCAgree(t *testing.T) {
	random := rand.New(rand.NewSource(2))
	for size := 0; size < 700; size++ {
		for round := 0; round < 8; round++ {
			data := make([]byte, size)
			random.Read(data)
			lineLength := []int{0, 1, 2, 5, 7, 76, 1 << 40}[random.Intn(7)]
			text := make([]byte, EncodedLen(size, lineLength))
			encodeGo(text, data, lineLength)
			cText := make([]byte, len(text))
			cEncode(cText, data, lineLength)
			if !bytes.Equal(text, cText) {
				t.Fatalf("%d bytes in lines of %d: the encoders differ:\n%q\n%q", size, lineLength, text, cText)
			}
			text = randomText(random, size)
			if a, b := checkGo(text), cCheck(text); !sameFault(a, b) {
				t.Fatalf("check of %q: Go finds %v, C %v", text, a, b)
			}
			if a, b := decodedLenMax(countDigits(text)), cDecodedLen(text); a != b {
				t.Fatalf("size of %q: Go counts %d, C %d", text, a, b)
			}
			goData := make([]byte, decodedLenMax(size))
			cData := make([]byte, decodedLenMax(size))
			n, _ := decodeGo(goData, text)
			m, _ := cDecode(cData, text)
			if !bytes.Equal(goData[:n], cData[:m]) {
				t.Fatalf("decoding %q: Go gives %x, C %x", text, goData[:n], cData[:m])
			}
		}
	}
}

// Decode panics when dst is shorter than DecodedLen(src), on either path, and takes exactly
// that room; Encode panics when dst is shorter than EncodedLen.
func TestRoom(t *testing.T) {
	random := rand.New(rand.NewSource(3))
	for _, size := range []int{1, 7, decodeInGoBelow - 1, decodeInGoBelow, 1000, 100000} {
		text := randomText(random, size)
		exact := DecodedLen(text)
		want := AppendDecode(nil, text)
		if exact != len(want) {
			t.Fatalf("%d bytes: DecodedLen is %d, AppendDecode gives %d", size, exact, len(want))
		}
		dst := make([]byte, exact, exact+8)
		if n := Decode(dst, text); n != exact || !bytes.Equal(dst, want) {
			t.Errorf("%d bytes: Decode into exact room gives %d bytes", size, n)
		}
		if exact > 0 {
			mustPanic(t, fmt.Sprintf("Decode of %d bytes into %d", size, exact-1), func() {
				Decode(make([]byte, exact-1, exact+8), text)
			})
		}
		data := text // any bytes encode
		room := EncodedLen(len(data), LineLength)
		mustPanic(t, fmt.Sprintf("Encode of %d bytes into %d", size, room-1), func() {
			Encode(make([]byte, room-1), data, LineLength)
		})
	}
	mustPanic(t, "EncodedLen(-1, 0)", func() { EncodedLen(-1, 0) })
	mustPanic(t, "EncodedLen(0, -1)", func() { EncodedLen(0, -1) })
	mustPanic(t, "EncodedLen of too much", func() { EncodedLen(maxInt, 0) })
	mustPanic(t, "NewEncoder(w, -1)", func() { NewEncoder(&bytes.Buffer{}, -1) })
}

func mustPanic(t *testing.T, what string, f func()) {
	t.Helper()
	defer func() {
		if recover() == nil {
			t.Errorf("%s does not panic", what)
		}
	}()
	f()
}

func TestSizes(t *testing.T) {
	for _, c := range []struct{ n, lineLength, want int }{
		{0, 0, 0}, {0, 76, 0}, {1, 0, 2}, {1, 76, 3}, {4, 0, 5}, {4, 5, 6}, {4, 4, 7},
		{60, 76, 76}, {61, 76, 79}, {8, 1, 20},
	} {
		if got := EncodedLen(c.n, c.lineLength); got != c.want {
			t.Errorf("EncodedLen(%d, %d) = %d, not %d", c.n, c.lineLength, got, c.want)
		}
	}
}

func TestFaultKinds(t *testing.T) {
	for kind, name := range map[FaultKind]string{0: "canonical", GroupOverflow: "group_overflow",
		LoneCharacter: "lone_character", FinalGroupOverflow: "final_group_overflow",
		NotWhitespace: "not_whitespace", 9: "FaultKind(9)"} {
		if kind.String() != name {
			t.Errorf("FaultKind(%d).String() = %q, not %q", int(kind), kind.String(), name)
		}
	}
	// Check gives a nil error, not a nil *Fault in an error, for a canonical text.
	if err := Check([]byte("Iu-V#")); err != nil {
		t.Errorf("Check of a canonical text: %#v", err)
	}
}

func TestVersionAndKernel(t *testing.T) {
	if os.Getenv("B90_TEST_PRINT_KERNEL") != "" {
		fmt.Print(Kernel())
		return
	}
	// Read in a test, so that go test's cache keeps the results of each kernel apart.
	t.Logf("B90_KERNEL=%q: the kernel is %s", os.Getenv("B90_KERNEL"), Kernel())
	// The library that runs is the one whose header the package was compiled with.
	if Version() != headerVersion {
		t.Errorf("Version() = %q; the header says %q", Version(), headerVersion)
	}
	// B90_KERNEL, read when the program starts: a kernel's name, one of another build, none.
	kernelWith := func(setting string) (string, error) {
		command := exec.Command(os.Args[0], "-test.run=^TestVersionAndKernel$")
		command.Env = append(os.Environ(), "B90_TEST_PRINT_KERNEL=1", "B90_KERNEL="+setting)
		output, err := command.CombinedOutput()
		return strings.TrimSuffix(string(output), "PASS\n"), err
	}
	fastest, err := kernelWith("")
	if errors.Is(err, syscall.ENOEXEC) {
		t.Skipf("B90_KERNEL is not tried: this test program cannot start itself here (%v)", err)
	}
	if err != nil || fastest == "" {
		t.Fatalf("with B90_KERNEL unset the kernel is %q (%v)", fastest, err)
	}
	if got, err := kernelWith("scalar"); got != "scalar" || err != nil {
		t.Errorf("with B90_KERNEL=scalar the kernel is %q (%v)", got, err)
	}
	// A kernel of another architecture's build is as if none were asked for.
	other := map[bool]string{true: "avx2", false: "neon"}[fastest == "neon"]
	if got, err := kernelWith(other); got != fastest || err != nil {
		t.Errorf("with B90_KERNEL=%s the kernel is %q (%v), not %q", other, got, err, fastest)
	}
	got, err := kernelWith("fastest")
	want := `b90: B90_KERNEL names no kernel this machine runs: "fastest"`
	if err == nil || !strings.Contains(got, want) {
		t.Errorf("with B90_KERNEL=fastest the program does not stop, saying %q: %v, %q", want, err, got)
	}
}

// Each group's largest value in range and the next, on both paths.
func TestGroupBounds(t *testing.T) {
	for _, c := range []struct {
		text  string
		fault *Fault
	}{
		{"l#", nil}, {"m#", &Fault{FinalGroupOverflow, 0, 1, 1}},
		{"!!!!!0))", nil}, {"!!!!!1))", &Fault{FinalGroupOverflow, 5, 1, 6}},
		{"N8\"8", nil}, {"O8\"8", &Fault{FinalGroupOverflow, 0, 1, 1}},
		{"loUJb\n", nil}, {"\nmoUJb", &Fault{GroupOverflow, 1, 2, 1}},
		{"mo~UJb", &Fault{GroupOverflow, 0, 1, 1}}, {"lo~UJb", &Fault{NotWhitespace, 2, 1, 3}},
	} {
		for _, path := range paths {
			if fault := path.check([]byte(c.text)); !sameFault(fault, c.fault) {
				t.Errorf("%s checks %q: %v, not %v", path.name, c.text, fault, c.fault)
			}
		}
	}
}

// Decoding in place, as encoding/base64 allows, and encoding over the data.
func TestOverlap(t *testing.T) {
	random := rand.New(rand.NewSource(5))
	for _, size := range []int{20, 100, 1000, 100000} {
		data := randomData(size)
		text := AppendEncode(nil, data, LineLength)
		buffer := append([]byte(nil), text...)
		if n := Decode(buffer, buffer); !bytes.Equal(buffer[:n], data) {
			t.Errorf("%d bytes: decoding in place gives other data", size)
		}
		// The data at the end of the text's room, and at its start.
		room := make([]byte, len(text))
		for _, at := range []int{len(room) - size, 0, random.Intn(len(room) - size)} {
			copy(room[at:], data)
			if Encode(room, room[at:at+size], LineLength); !bytes.Equal(room, text) {
				t.Errorf("%d bytes at %d: encoding over the data gives other text", size, at)
			}
		}
	}
}
