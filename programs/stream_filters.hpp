// The programs' streaming loops: a stdio stream in, the library's streaming calls in between,
// a stdio stream out, in a few fixed buffers.
#pragma once

#include <b90.h>

#include <cstddef>
#include <cstdio>

namespace b90 {

// The decoder reads this many bytes at a time; a chunk of them decodes to at most
// OUTPUT_CHUNK_SIZE bytes.
inline constexpr std::size_t INPUT_CHUNK_SIZE = 10000;
inline constexpr std::size_t OUTPUT_CHUNK_SIZE = B90_DECODER_UPDATE_MAX(INPUT_CHUNK_SIZE);

// The encoder reads this many bytes at a time and writes lines of LINE_LENGTH characters.
inline constexpr std::size_t ENCODE_INPUT_CHUNK_SIZE = 8000;
inline constexpr std::size_t LINE_LENGTH = 76;
inline constexpr std::size_t ENCODE_OUTPUT_CHUNK_SIZE =
    B90_ENCODER_UPDATE_MAX(ENCODE_INPUT_CHUNK_SIZE, LINE_LENGTH);

// Each reads `input` to its end or its first failed read and writes the result to `output`.
// Returns false as soon as a write fails; it then stops reading. A failed read is left on the
// input stream's error indicator for the caller to report.
bool decode_stream(std::FILE* input, std::FILE* output = stdout);
bool encode_stream(std::FILE* input, std::FILE* output = stdout);

}  // namespace b90
