// The programs' streaming loops: a file descriptor in, the library's streaming calls in
// between, a file descriptor out, in fixed buffers.
#pragma once

#include <b90.h>

#include <cstddef>

namespace b90 {

// What one read asks for: a whole buffer from a file; from a pipe, whatever is there.
inline constexpr std::size_t INPUT_CHUNK_SIZE = 256 * 1024;
// The encoder reads whole stages of 152 groups (608 bytes, 10 lines of LINE_LENGTH), so that a
// file's lines start with every read.
inline constexpr std::size_t LINE_LENGTH = 76;
inline constexpr std::size_t ENCODE_INPUT_CHUNK_SIZE = 216 * 608;
inline constexpr std::size_t ENCODE_OUTPUT_CHUNK_SIZE =
    B90_ENCODER_UPDATE_MAX(ENCODE_INPUT_CHUNK_SIZE, LINE_LENGTH);

enum class stream_status { done, read_failed, write_failed };

// Each reads `input` to its end and writes the result to `output`, every piece as soon as it
// has been read. After a failed read, what the complete groups before it stand for has been
// written and nothing more: not the final partial group, whose end is unknown. After a failed
// write, nothing more is read.
stream_status decode_stream(int input, int output);
stream_status encode_stream(int input, int output);

}  // namespace b90
