// The programs' streaming loops: file descriptors in, the library's streaming calls in between,
// a file descriptor out, in fixed buffers. One stream may read several inputs in turn, as if
// they were one.
#pragma once

#include <b90.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace b90 {

// What one read asks for: a whole buffer from a file; from a pipe, whatever is there.
inline constexpr std::size_t INPUT_CHUNK_SIZE = 256 * 1024;
// The encoder reads whole stages of 152 groups (608 bytes, 10 lines of LINE_LENGTH), so that a
// file's lines start with every read, and whole pages, which the kernel copies fastest.
inline constexpr std::size_t LINE_LENGTH = B90_LINE_LENGTH;
inline constexpr std::size_t ENCODE_INPUT_CHUNK_SIZE = 256 * 608;
inline constexpr std::size_t ENCODE_OUTPUT_CHUNK_SIZE =
    B90_ENCODER_UPDATE_MAX(ENCODE_INPUT_CHUNK_SIZE, LINE_LENGTH);
// A full read is 38912 groups: 194560 characters in 2560 whole lines.
static_assert(ENCODE_OUTPUT_CHUNK_SIZE == 194560 + 2560);
static_assert(ENCODE_INPUT_CHUNK_SIZE % 4096 == 0);

// The data for encoding, and the lines it gives.
struct encode_buffers {
  unsigned char data[ENCODE_INPUT_CHUNK_SIZE];
  unsigned char lines[ENCODE_OUTPUT_CHUNK_SIZE];
};

// What a stream reads into and writes from, owned by the program, which allocates it once: the
// text for decoding and the check, decoded in place behind the headroom, or the encoder's
// buffers. A stream either decodes or encodes, so the two share their room.
struct stream_buffers {
  union {
    unsigned char text[B90_IN_PLACE_HEADROOM + INPUT_CHUNK_SIZE];
    encode_buffers encoding;
  };
};

enum class stream_status {
  done,
  unreadable,   // the first read of an input failed: none of it was used
  read_failed,  // a later read failed
  write_failed,
  fault_found,  // the check found a fault
};

// Each `..._input` reads `input` to its end and writes what it gives to `output`, every piece
// as soon as it has been read; `..._end` writes what the end of the stream gives. After a
// failed read, what the complete groups before it stand for has been written and nothing more:
// not the final partial group, whose end is unknown. After a failed write, nothing more is read,
// and errno tells why it failed.
stream_status decode_input(stream_buffers& buffers, b90_decoder& decoder, int input, int output);
stream_status decode_end(stream_buffers& buffers, b90_decoder& decoder, int output);
stream_status encode_input(stream_buffers& buffers, b90_encoder& encoder, std::size_t line_length,
                           int input, int output);
stream_status encode_end(stream_buffers& buffers, b90_encoder& encoder, int output);

// Checks `input`; with a decoder, also decodes it, writing only the bytes of the groups that end
// before the first fault. Stops reading at a fault, which `fault` then holds.
stream_status check_input(stream_buffers& buffers, b90_checker& checker, b90_decoder* decoder,
                          int input, int output, b90_check_result& fault);
stream_status check_end(stream_buffers& buffers, b90_checker& checker, b90_decoder* decoder,
                        int output, b90_check_result& fault);

// Where an input starts in a stream of several, so that a fault is placed in the file it lies
// in: the checker's position when the input is opened.
struct input_start {
  const char* name;
  std::uint64_t offset;
  std::uint64_t line;
};
input_start start_of_input(const b90_checker& checker, const char* name);

// A fault in the file it lies in: its line, column and offset there.
struct placed_fault {
  const char* name;
  std::uint64_t line;
  std::uint64_t column;
  std::uint64_t offset;
};
// `opened` holds the start of every input opened so far, in order; the fault lies in the last
// one that starts at or before it.
placed_fault place_fault(const b90_check_result& fault, std::span<const input_start> opened);

// One input as the whole stream, as b90decode and b90encode read it.
stream_status decode_stream(stream_buffers& buffers, int input, int output);
stream_status encode_stream(stream_buffers& buffers, int input, int output);

}  // namespace b90
