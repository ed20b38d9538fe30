package b90

// The calls into libb90. Each one passes Go memory that holds no Go pointers, and the library
// keeps no pointer past its return. The helpers below return their count instead of writing it
// through a pointer, so no Go variable has to escape to the heap for a call.

/*
#include <stdint.h>
#include <b90.h>

// SIZE_MAX when the room is too small.
static size_t b90go_encode(const void* data, size_t size, size_t line_length, void* text,
                           size_t capacity) {
  size_t written = 0;
  return b90_encode(data, size, line_length, text, capacity, &written) == B90_OK ? written
                                                                                  : SIZE_MAX;
}

static size_t b90go_decode(const void* text, size_t size, void* data, size_t capacity) {
  size_t written = 0;
  return b90_decode(text, size, data, capacity, &written) == B90_OK ? written : SIZE_MAX;
}

static b90_check_result b90go_check(const void* text, size_t size) {
  b90_check_result result = {B90_CANONICAL, 0, 0, 0};
  b90_check(text, size, &result);
  return result;
}

static size_t b90go_encoder_update(b90_encoder* encoder, const void* data, size_t size,
                                   void* text, size_t capacity) {
  size_t written = 0;
  return b90_encoder_update(encoder, data, size, text, capacity, &written) == B90_OK ? written
                                                                                      : SIZE_MAX;
}

static size_t b90go_encoder_finish(b90_encoder* encoder, void* text, size_t capacity) {
  size_t written = 0;
  return b90_encoder_finish(encoder, text, capacity, &written) == B90_OK ? written : SIZE_MAX;
}

static size_t b90go_decoder_update(b90_decoder* decoder, const void* text, size_t size,
                                   void* data, size_t capacity) {
  size_t written = 0;
  return b90_decoder_update(decoder, text, size, data, capacity, &written) == B90_OK ? written
                                                                                      : SIZE_MAX;
}

static size_t b90go_decoder_update_in_place(b90_decoder* decoder, void* buffer, size_t size) {
  size_t written = 0;
  return b90_decoder_update_in_place(decoder, buffer, size, &written) == B90_OK ? written
                                                                                 : SIZE_MAX;
}

static size_t b90go_decoder_finish(b90_decoder* decoder, void* data, size_t capacity) {
  size_t written = 0;
  return b90_decoder_finish(decoder, data, capacity, &written) == B90_OK ? written : SIZE_MAX;
}

// Checks and decodes a piece in place: the bytes written, SIZE_MAX on failure, and the fault
// if the checker holds one.
typedef struct b90go_checked {
  size_t written;
  b90_check_result result;
} b90go_checked;

static b90go_checked b90go_update_checked(b90_decoder* decoder, b90_checker* checker,
                                          void* buffer, size_t size) {
  b90go_checked checked = {SIZE_MAX, {B90_CANONICAL, 0, 0, 0}};
  if (b90_decoder_update_in_place_checked(decoder, checker, buffer, size, &checked.written) ==
      B90_OK) {
    b90_checker_failed(checker, &checked.result);
  } else {
    checked.written = SIZE_MAX;
  }
  return checked;
}

static b90_check_result b90go_checker_update(b90_checker* checker, const void* text,
                                             size_t size) {
  b90_check_result result;
  b90_checker_update(checker, text, size);
  b90_checker_failed(checker, &result);
  return result;
}

static b90_check_result b90go_checker_finish(b90_checker* checker) {
  b90_check_result result;
  b90_checker_finish(checker, &result);
  return result;
}
*/
import "C"

import (
	"math"
	"unsafe"
)

// headerVersion is the version of the header the package was compiled with.
const headerVersion = C.B90_VERSION_STRING

// failed is what the helpers return when the room is too small.
const failed = C.size_t(math.MaxUint)

// The first byte of b, or nil when b is empty.
func pointer(b []byte) unsafe.Pointer {
	if len(b) == 0 {
		return nil
	}
	return unsafe.Pointer(&b[0])
}

func libraryVersion() string {
	return C.GoString(C.b90_version())
}

// The kernel's name, and whether B90_KERNEL names a kernel at all.
func libraryKernel() (string, bool) {
	name := C.b90_kernel()
	if name == nil {
		return "", false
	}
	return C.GoString(name), true
}

func faultMessage(kind FaultKind) string {
	return C.GoString(C.b90_fault_message(C.b90_fault(kind)))
}

// cEncode encodes src into dst, which holds exactly its encoded size.
func cEncode(dst, src []byte, lineLength int) int {
	n := C.b90go_encode(pointer(src), C.size_t(len(src)), C.size_t(lineLength), pointer(dst),
		C.size_t(len(dst)))
	if n == failed {
		panic("b90: encoding found too little room")
	}
	return int(n)
}

// cDecode decodes src into dst and returns the bytes written, or false when dst holds fewer
// bytes than src decodes to; dst[n:] is left undefined either way.
func cDecode(dst, src []byte) (int, bool) {
	n := C.b90go_decode(pointer(src), C.size_t(len(src)), pointer(dst), C.size_t(len(dst)))
	return int(n), n != failed
}

func cDecodedLen(src []byte) int {
	return int(C.b90_decoded_size(pointer(src), C.size_t(len(src))))
}

func faultOf(result C.b90_check_result) *Fault {
	if result.fault == C.B90_CANONICAL {
		return nil
	}
	return &Fault{
		Kind:   FaultKind(result.fault),
		Offset: int64(result.offset),
		Line:   int64(result.line),
		Column: int64(result.column),
	}
}

func cCheck(src []byte) *Fault {
	return faultOf(C.b90go_check(pointer(src), C.size_t(len(src))))
}

// The C states of the streams, held in Go memory and lent to the library for each call.

type cEncoder struct{ state C.b90_encoder }

func (e *cEncoder) init(lineLength int) { C.b90_encoder_init(&e.state, C.size_t(lineLength)) }

func (e *cEncoder) update(dst, src []byte) int {
	n := C.b90go_encoder_update(&e.state, pointer(src), C.size_t(len(src)), pointer(dst),
		C.size_t(len(dst)))
	if n == failed {
		panic("b90: the encoder found too little room")
	}
	return int(n)
}

func (e *cEncoder) finish(dst []byte) int {
	n := C.b90go_encoder_finish(&e.state, pointer(dst), C.size_t(len(dst)))
	if n == failed {
		panic("b90: the encoder could not finish")
	}
	return int(n)
}

const (
	encoderFinishMax = C.B90_ENCODER_FINISH_MAX
	decoderFinishMax = C.B90_DECODER_FINISH_MAX
	inPlaceHeadroom  = C.B90_IN_PLACE_HEADROOM
)

type cDecoder struct{ state C.b90_decoder }

func (d *cDecoder) init() { C.b90_decoder_init(&d.state) }

// update decodes src into dst, which holds decoderUpdateMax(len(src)) bytes.
func (d *cDecoder) update(dst, src []byte) int {
	n := C.b90go_decoder_update(&d.state, pointer(src), C.size_t(len(src)), pointer(dst),
		C.size_t(len(dst)))
	if n == failed {
		panic("b90: the decoder found too little room")
	}
	return int(n)
}

// updateInPlace decodes buffer[inPlaceHeadroom:] into buffer[:n].
func (d *cDecoder) updateInPlace(buffer []byte) int {
	n := C.b90go_decoder_update_in_place(&d.state, pointer(buffer),
		C.size_t(len(buffer)-inPlaceHeadroom))
	if n == failed {
		panic("b90: the decoder could not decode in place")
	}
	return int(n)
}

func (d *cDecoder) finish(dst []byte) int {
	n := C.b90go_decoder_finish(&d.state, pointer(dst), C.size_t(len(dst)))
	if n == failed {
		panic("b90: the decoder could not finish")
	}
	return int(n)
}

type cChecker struct{ state C.b90_checker }

func (c *cChecker) init() { C.b90_checker_init(&c.state) }

// update checks src and returns the first fault, once no later text can take it back.
func (c *cChecker) update(src []byte) *Fault {
	return faultOf(C.b90go_checker_update(&c.state, pointer(src), C.size_t(len(src))))
}

// finish returns the verdict on the text so far; the checker may go on.
func (c *cChecker) finish() *Fault {
	return faultOf(C.b90go_checker_finish(&c.state))
}

// updateChecked checks buffer[inPlaceHeadroom:] and decodes in place into buffer[:n] the groups
// that end before the first fault, which it returns once it is certain.
func updateChecked(d *cDecoder, c *cChecker, buffer []byte) (int, *Fault) {
	checked := C.b90go_update_checked(&d.state, &c.state, pointer(buffer),
		C.size_t(len(buffer)-inPlaceHeadroom))
	if checked.written == failed {
		panic("b90: the strict decoder could not decode in place")
	}
	return int(checked.written), faultOf(checked.result)
}
