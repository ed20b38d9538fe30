package b90_test

import (
	"errors"
	"fmt"
	"io"
	"os"
	"strings"

	"libb90.invalid/b90"
)

func ExampleEncodeToString() {
	fmt.Printf("%q\n", b90.EncodeToString([]byte("Hi!\nok")))
	// Output: "Iu-V#VD$\n"
}

func ExampleAppendEncode() {
	// One line without a line feed, after what the buffer holds.
	text := b90.AppendEncode([]byte("text: "), []byte{0, 0, 0, 0, 255}, 0)
	fmt.Printf("%s\n", text)
	// Output: text: !!!!!l#
}

func ExampleDecode() {
	text := []byte("Iu-V#\n  VD$\n")
	data := make([]byte, b90.DecodedLen(text))
	n := b90.Decode(data, text)
	fmt.Printf("%q\n", data[:n])
	// Output: "Hi!\nok"
}

func ExampleDecodeString() {
	// Forgiving: every byte that is not a digit is skipped.
	fmt.Printf("%q\n", b90.DecodeString("Iu-V# ~ VD$"))
	// Output: "Hi!\nok"
}

func ExampleCheck() {
	err := b90.Check([]byte("Iu-V#\n  zzzzz\n"))
	fmt.Println(err)
	var fault *b90.Fault
	if errors.As(err, &fault) {
		fmt.Println(fault.Kind, fault.Offset)
	}
	fmt.Println(b90.Check([]byte("Iu-V#\n  VD$\n")))
	// Output:
	// 2:3: group above 2^32 - 1 (offset 8)
	// group_overflow 8
	// <nil>
}

func ExampleDecodeStrict() {
	// The data of the groups before the fault, and the fault.
	data, err := b90.DecodeStrict([]byte("Iu-V#\n  VD$~\n"))
	fmt.Printf("%q %v\n", data, err)
	// Output: "Hi!\n" 2:6: byte that is neither a digit nor whitespace (offset 11)
}

func ExampleNewEncoder() {
	encoder := b90.NewEncoder(os.Stdout, 5)
	encoder.Write([]byte("Hi!\n"))
	encoder.Write([]byte("ok"))
	// Close writes the last partial group and ends the last line.
	encoder.Close()
	// Output:
	// Iu-V#
	// VD$
}

func ExampleNewDecoder() {
	decoder := b90.NewDecoder(strings.NewReader("Iu-V#\nVD$\n"))
	io.Copy(os.Stdout, decoder)
	fmt.Println()
	// Output:
	// Hi!
	// ok
}

func ExampleNewStrictDecoder() {
	// The last group is not whole before the fault, so its bytes are not read.
	decoder := b90.NewStrictDecoder(strings.NewReader("Iu-V#\nVD$\n~"))
	data, err := io.ReadAll(decoder)
	fmt.Printf("%q %v\n", data, err)
	// Output: "Hi!\n" 3:1: byte that is neither a digit nor whitespace (offset 10)
}

func ExampleChecker() {
	var checker b90.Checker
	io.Copy(&checker, strings.NewReader("Iu-V#\nVD$\n"))
	fmt.Println(checker.Close())
	// Output: <nil>
}

func ExampleKernel() {
	// The kernel differs from one CPU to another; B90_KERNEL=scalar asks for the scalar one.
	fmt.Println(b90.Kernel() != "")
	// Output: true
}
