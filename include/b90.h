/* libb90: the base-90 group encoding.
 *
 * Every four bytes of data are five characters from '!' (33) to 'z' (122), the base-90 digits
 * of the bytes' little-endian value, least significant first; a last run of k bytes (1 to 3) is
 * its k + 1 lowest digits. Decoding skips every other byte, wherever it stands, and never
 * rejects input; b90_check tells whether a text is exactly what the encoder writes.
 *
 * Every function is safe to call from any thread on its own arguments. Nothing allocates,
 * prints or exits: results come back through the statuses. A streaming object is caller-owned
 * memory of fixed size; its fields are private to the library. Sizes are in bytes. */
#ifndef B90_H
#define B90_H

#include <stddef.h>
#include <stdint.h>

#define B90_VERSION_MAJOR 0
#define B90_VERSION_MINOR 4
#define B90_VERSION_PATCH 0
#define B90_VERSION_STRING "0.4.0"

#ifndef B90_API
#if defined(__GNUC__) && !defined(_WIN32)
#define B90_API __attribute__((visibility("default")))
#else
#define B90_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version the library was built as, B90_VERSION_STRING of its own build. */
B90_API const char* b90_version(void);

/* The kernel every call runs on: "scalar", "sse4.1", "avx2", "avx512", "neon" or, in
 * WebAssembly, "simd128". It is the fastest this CPU supports, or the one that the environment
 * variable B90_KERNEL names when the library first needs a kernel, so that tests can run on
 * each. A name of a kernel of any build ("scalar", "sse4.1", "avx2", "avx512", "neon",
 * "simd128") that this build lacks or this CPU cannot run is as if B90_KERNEL were unset: the
 * fastest runs, and this names it, so a caller can tell. NULL when B90_KERNEL names no kernel
 * of any build: the calls then run on the fastest, and a program should refuse to go on, as
 * b90 does. */
B90_API const char* b90_kernel(void);

typedef enum b90_status {
  B90_OK = 0,
  B90_OUTPUT_TOO_SMALL, /* *written is 0; retry with more room (decoding may have used the room) */
  B90_INVALID_ARGUMENT, /* a null pointer where a buffer of some size or a result is needed, a
                         * size whose result does not fit in size_t, or a stream's state that no
                         * call could have left; a null pointer with a size of 0 is an empty
                         * buffer, and every call takes it */
  B90_FINISHED          /* the stream was already finished */
} b90_status;

/* A short English sentence for the status; "Unknown status." for a value not listed above. */
B90_API const char* b90_status_message(b90_status status);

/* The line length b90encode and b90 write: lines of 76 characters, each ended by one LF. */
#define B90_LINE_LENGTH 76

/* ---- Sizes the caller can compute first ----
 * line_length 0 means no line breaks; otherwise lines of line_length characters, each ended by
 * one LF, the last one too (76 is b90encode's). Results that do not fit in size_t are SIZE_MAX. */

/* The exact size of the text b90_encode writes for data_size bytes. */
B90_API size_t b90_encoded_size(size_t data_size, size_t line_length);
/* The most any text of text_size bytes decodes to. */
B90_API size_t b90_decoded_size_max(size_t text_size);
/* The exact size of what b90_decode writes for this text, found by counting its digits. */
B90_API size_t b90_decoded_size(const void* text, size_t text_size);

/* ---- One shot ----
 * Each succeeds whenever capacity holds the whole result (b90_encoded_size, b90_decoded_size)
 * and never writes past capacity; with too little room it returns B90_OUTPUT_TOO_SMALL and
 * *written is 0. *written gets the bytes written. The input and the output must not overlap.
 *
 * Encoding with too little room writes nothing. Decoding goes as far as its room goes and fails
 * only where the room runs out, so room of exactly b90_decoded_size costs no count of the
 * digits: a decode that fails may have written anything into data[0, capacity), and one that
 * succeeds leaves the room past *written undefined. */

/* Encodes size bytes of data as text in lines of line_length characters (0: one line). */
B90_API b90_status b90_encode(const void* data, size_t size, size_t line_length, void* text,
                              size_t capacity, size_t* written);
/* Decodes size bytes of text: every byte that is not a digit is skipped, a group above
 * 2^32 - 1 keeps its low 32 bits and a lone last digit stands for nothing. */
B90_API b90_status b90_decode(const void* text, size_t size, void* data, size_t capacity,
                              size_t* written);

/* ---- Streaming ----
 * Init once, update with pieces of any size (1 byte and up, or 0), then finish once. The
 * output does not depend on how the input is split, and must not overlap the input (but for the
 * in-place decoder, whose text and bytes share one buffer as it says). An update or finish that
 * fails for lack of room leaves the state as it was and *written 0, so it can be retried with
 * more room; an encoder's writes nothing, a decoder update's may have written anything into
 * data[0, capacity), as b90_decode may. One after finish returns B90_FINISHED. A state is
 * changed only by these calls: one written over otherwise (a state no call could have left) is
 * refused with B90_INVALID_ARGUMENT, and b90_checker_update leaves such a checker as it is. */

/* The most one decoder update of size bytes writes; a constant expression, exact for some
 * state of the decoder. A finish writes at most B90_DECODER_FINISH_MAX bytes. */
#define B90_DECODER_UPDATE_MAX(size) ((size) / 5 * 4 + ((size) % 5 + 4) / 5 * 4)
#define B90_DECODER_FINISH_MAX 3

/* The most one encoder update of size bytes writes with lines of line_length, from any column;
 * a constant expression for sizes up to SIZE_MAX / 4 and any line length. A finish writes at most
 * B90_ENCODER_FINISH_MAX. */
#define B90_ENCODED_CHARS_MAX(size) ((size) / 4 * 5 + ((size) % 4 + 3) / 4 * 5)
#define B90_ENCODER_UPDATE_MAX(size, line_length)                                     \
  (B90_ENCODED_CHARS_MAX(size) + ((line_length) == 0                                  \
                                      ? 0                                             \
                                      : B90_ENCODED_CHARS_MAX(size) / (line_length) + \
                                            (B90_ENCODED_CHARS_MAX(size) % (line_length) != 0)))
#define B90_ENCODER_FINISH_MAX 8

typedef struct b90_decoder {
  unsigned char carry[4]; /* private: digits of the unfinished group */
  unsigned char carry_size;
  unsigned char finished;
} b90_decoder;

B90_API void b90_decoder_init(b90_decoder* decoder);
/* Decodes the next piece of text, writing the bytes of every group it completes; as in
 * b90_decode, data past *written, up to capacity, is left undefined, and room of exactly the
 * bytes of the groups it completes is enough. */
B90_API b90_status b90_decoder_update(b90_decoder* decoder, const void* text, size_t size,
                                      void* data, size_t capacity, size_t* written);
/* Decodes the next piece of text in place, with no copy: buffer holds B90_IN_PLACE_HEADROOM
 * bytes the decoder may use, then size bytes of text. On return buffer[0, *written) holds the
 * bytes of every group the piece completes, as b90_decoder_update would have written them; the
 * rest of the buffer is left undefined. There is always room. */
#define B90_IN_PLACE_HEADROOM 4
B90_API b90_status b90_decoder_update_in_place(b90_decoder* decoder, void* buffer, size_t size,
                                               size_t* written);
/* Writes the bytes of the final partial group (0 to 3) and ends the stream. */
B90_API b90_status b90_decoder_finish(b90_decoder* decoder, void* data, size_t capacity,
                                      size_t* written);

typedef struct b90_encoder {
  size_t line_length; /* private */
  size_t column;      /* private: characters on the unfinished line */
  unsigned char carry[3];
  unsigned char carry_size;
  unsigned char finished;
} b90_encoder;

/* Starts an encoder at the start of a line; line_length as for b90_encode, 0 for one line
 * without breaks. */
B90_API void b90_encoder_init(b90_encoder* encoder, size_t line_length);
/* Encodes the next piece of data, writing the characters of every group it completes and the
 * LF after each full line. */
B90_API b90_status b90_encoder_update(b90_encoder* encoder, const void* data, size_t size,
                                      void* text, size_t capacity, size_t* written);
/* Writes the final partial group and the LF that ends the last line, and ends the stream. */
B90_API b90_status b90_encoder_finish(b90_encoder* encoder, void* text, size_t capacity,
                                      size_t* written);

/* ---- The check ----
 * Is the text exactly what the encoder could have written, whitespace (space, tab, CR, LF)
 * between characters aside? If not, the first fault: the one at the smallest offset. */
typedef enum b90_fault {
  B90_CANONICAL = 0,
  B90_GROUP_OVERFLOW,       /* a group above 2^32 - 1; offset of its first character */
  B90_LONE_CHARACTER,       /* a single digit at the end; its offset */
  B90_FINAL_GROUP_OVERFLOW, /* a last group of k digits above k - 1 bytes; its first offset */
  B90_NOT_WHITESPACE        /* a skipped byte that is not whitespace; its offset */
} b90_fault;

/* offset counts input bytes from 0, across every update of a stream; line and column place the
 * same byte in lines ended by LF, both from 1. All three are 0 when canonical. */
typedef struct b90_check_result {
  b90_fault fault;
  uint64_t offset;
  uint64_t line;
  uint64_t column;
} b90_check_result;

/* Checks size bytes of text. B90_INVALID_ARGUMENT only for a null result, or a null text of a
 * size other than 0. */
B90_API b90_status b90_check(const void* text, size_t size, b90_check_result* result);

/* A short English phrase for the fault, e.g. "group above 2^32 - 1"; "canonical" for none. */
B90_API const char* b90_fault_message(b90_fault fault);

/* A place in the text, private to the checker. */
typedef struct b90_text_position {
  uint64_t offset;
  uint64_t line;       /* line feeds before it */
  uint64_t line_start; /* offset of its line's first byte */
} b90_text_position;

typedef struct b90_checker {
  b90_text_position next;        /* private: of the next byte */
  b90_text_position group_start; /* of the unfinished group's first digit */
  b90_text_position pending;     /* of a non-whitespace byte inside the unfinished group */
  uint64_t value;                /* of the unfinished group's digits so far */
  unsigned char digits;          /* of the unfinished group */
  unsigned char has_pending;
  b90_check_result result;
} b90_checker;

B90_API void b90_checker_init(b90_checker* checker);
/* Checks the next piece of text; after a fault it only counts bytes and lines. */
B90_API void b90_checker_update(b90_checker* checker, const void* text, size_t size);
/* Whether the text given so far already holds a fault that no text after it can take back:
 * nonzero and the first fault in *result if so, else 0 and *result canonical. */
B90_API int b90_checker_failed(const b90_checker* checker, b90_check_result* result);
/* The verdict on all the text given so far, as if it ended there, its final group included;
 * the checker may go on, and be asked again. */
B90_API void b90_checker_finish(b90_checker* checker, b90_check_result* result);
/* Checks the next piece of text with the checker, as b90_checker_update does, and decodes it in
 * place with the decoder, as b90_decoder_update_in_place does, in one pass: only the bytes of
 * the groups that end before the first fault are written. Once the checker holds a fault
 * nothing more is written and the decoder holds no digits, so its finish writes nothing; check
 * the final group with b90_checker_finish before finishing the decoder. The decoder and the
 * checker start together, from their inits, and go on together: a pair whose digits differ is
 * refused with B90_INVALID_ARGUMENT. b90 --strict decodes this way. */
B90_API b90_status b90_decoder_update_in_place_checked(b90_decoder* decoder, b90_checker* checker,
                                                       void* buffer, size_t size, size_t* written);
/* Where the next byte of text stands: its offset from 0 and its line from 1, counted across
 * every update, after a fault too. Asked before each of several files that are checked as one
 * stream, it places a fault in the file it lies in. Either pointer may be null. */
B90_API void b90_checker_position(const b90_checker* checker, uint64_t* offset, uint64_t* line);

#ifdef __cplusplus
}
#endif

#endif /* B90_H */
