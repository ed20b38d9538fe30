/* The WebAssembly module's exports for the JavaScript package: libb90's calls on buffers of the
 * module's own, a piece at a time. JavaScript copies each piece in and the result out. A
 * one-shot call of JavaScript's runs to its end before any other, so it uses the state here as
 * its own; each stream object keeps its state in bytes of its own, copying it in for a call and
 * back after. No call can reach memory outside these buffers. */
#include <b90.h>
#include <stddef.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#define EXPORT(name) __attribute__((export_name(#name)))

/* Data a piece; its text, even in lines of one character, fits in the text buffer. */
#define DATA_PIECE (1u << 20)
#define TEXT_PIECE (B90_ENCODER_UPDATE_MAX(DATA_PIECE, 1) + B90_ENCODER_FINISH_MAX)

/* JavaScript hands text over a piece of DATA_PIECE code units at a time, and a string's units
 * come as two bytes each before narrow() makes them one. */
typedef char text_piece_holds_units[TEXT_PIECE >= 2 * DATA_PIECE ? 1 : -1];

static unsigned char data_buffer[DATA_PIECE];
/* The text of a piece behind the headroom that decoding it in place needs. */
static unsigned char text_buffer[B90_IN_PLACE_HEADROOM + TEXT_PIECE];
static union {
  b90_encoder encoder;
  b90_decoder decoder;
  b90_checker checker;
} state;
/* A fault's kind, offset, line and column; doubles hold every offset a JavaScript input has. */
static double fault_fields[4];

/* Where the library reads B90_KERNEL's value in WebAssembly. */
extern char b90_kernel_request[16];

EXPORT(data) unsigned char* data(void) {
  return data_buffer;
}
EXPORT(data_size) size_t data_size(void) {
  return sizeof data_buffer;
}
EXPORT(text) unsigned char* text(void) {
  return text_buffer + B90_IN_PLACE_HEADROOM;
}
EXPORT(text_size) size_t text_size(void) {
  return TEXT_PIECE;
}
/* Turns text()[0, 2 * size), size UTF-16 code units as a string's ucs2 bytes give them, into
 * text()[0, size), a byte a unit: a unit past ASCII becomes 0x80, which is no digit and no
 * whitespace, as the unit is neither. Each byte is written after the unit it comes from is
 * read, so the two may share the buffer. */
EXPORT(narrow) void narrow(size_t size) {
  unsigned char* bytes = text();
  size_t i = 0;
#ifdef __wasm_simd128__
  const v128_t past_ascii = wasm_i16x8_splat(0x80);
  for (; i + 16 <= size; i += 16) {
    const v128_t low = wasm_u16x8_min(wasm_v128_load(bytes + 2 * i), past_ascii);
    const v128_t high = wasm_u16x8_min(wasm_v128_load(bytes + 2 * i + 16), past_ascii);
    wasm_v128_store(bytes + i, wasm_u8x16_narrow_i16x8(low, high));
  }
#endif
  for (; i < size; i++) {
    const unsigned unit = bytes[2 * i] | (unsigned)bytes[2 * i + 1] << 8;
    bytes[i] = (unsigned char)(unit < 0x80 ? unit : 0x80);
  }
}
/* Where decoder_update leaves its bytes. */
EXPORT(decoded) unsigned char* decoded(void) {
  return text_buffer;
}
EXPORT(state_bytes) void* state_bytes(void) {
  return &state;
}
EXPORT(state_size) size_t state_size(void) {
  return sizeof state;
}
EXPORT(fault) double* fault(void) {
  return fault_fields;
}
EXPORT(kernel_request) char* kernel_request(void) {
  return b90_kernel_request;
}
EXPORT(kernel_request_size) size_t kernel_request_size(void) {
  return sizeof b90_kernel_request;
}
EXPORT(version) const char* version(void) {
  return b90_version();
}
EXPORT(kernel) const char* kernel(void) {
  return b90_kernel();
}

/* Each returns the bytes written, or -1 if the call failed; with these buffers only a call after
 * finish can. */
static long written_or_failed(b90_status status, size_t written) {
  return status == B90_OK ? (long)written : -1;
}

/* The one-shot calls, on the whole of an input that fits in one piece. */

/* Encodes data[0, size), size up to data_size(), into text(). */
EXPORT(encode) long encode(size_t size, size_t line_length) {
  size_t written = 0;
  return written_or_failed(b90_encode(data_buffer, size, line_length, text(), TEXT_PIECE, &written),
                           written);
}
/* Decodes text()[0, size), size up to data_size(), into data(): the room of the most it can
 * hold, so the digits are not counted first. */
EXPORT(decode) long decode(size_t size) {
  size_t written = 0;
  return written_or_failed(b90_decode(text(), size, data_buffer, sizeof data_buffer, &written),
                           written);
}

EXPORT(encoder_init) void encoder_init(size_t line_length) {
  b90_encoder_init(&state.encoder, line_length);
}
/* Encodes data[0, size), size up to data_size(), into text(). */
EXPORT(encoder_update) long encoder_update(size_t size) {
  size_t written = 0;
  return written_or_failed(
      b90_encoder_update(&state.encoder, data_buffer, size, text(), TEXT_PIECE, &written), written);
}
EXPORT(encoder_finish) long encoder_finish(void) {
  size_t written = 0;
  return written_or_failed(b90_encoder_finish(&state.encoder, text(), TEXT_PIECE, &written),
                           written);
}

EXPORT(decoder_init) void decoder_init(void) {
  b90_decoder_init(&state.decoder);
}
/* Decodes text()[0, size), size up to text_size(), in place: the bytes go to decoded(). */
EXPORT(decoder_update) long decoder_update(size_t size) {
  size_t written = 0;
  return written_or_failed(b90_decoder_update_in_place(&state.decoder, text_buffer, size, &written),
                           written);
}
/* The digits of the unfinished group the decoder holds. */
EXPORT(decoder_carry) size_t decoder_carry(void) {
  return state.decoder.carry_size;
}
EXPORT(decoder_finish) long decoder_finish(void) {
  size_t written = 0;
  return written_or_failed(
      b90_decoder_finish(&state.decoder, data_buffer, sizeof data_buffer, &written), written);
}

static int keep_fault(const b90_check_result* result) {
  fault_fields[0] = (double)result->fault;
  fault_fields[1] = (double)result->offset;
  fault_fields[2] = (double)result->line;
  fault_fields[3] = (double)result->column;
  return (int)result->fault;
}

/* Checks text()[0, size); returns the fault, as checker_finish does. */
EXPORT(check) int check(size_t size) {
  b90_check_result result;
  b90_check(text(), size, &result);
  return keep_fault(&result);
}

EXPORT(checker_init) void checker_init(void) {
  b90_checker_init(&state.checker);
}
/* Checks text()[0, size); returns the fault found so far, B90_FAULT_NONE if none, and keeps it
 * in fault(). */
EXPORT(checker_update) int checker_update(size_t size) {
  b90_check_result result;
  b90_checker_update(&state.checker, text(), size);
  b90_checker_failed(&state.checker, &result);
  return keep_fault(&result);
}
EXPORT(checker_finish) int checker_finish(void) {
  b90_check_result result;
  b90_checker_finish(&state.checker, &result);
  return keep_fault(&result);
}
