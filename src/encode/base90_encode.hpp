// Encoding bytes as base-90 group text, in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "format/base90_format.hpp"

namespace b90 {

// Bytes a read asks for at most, the carry of an unfinished group included; a full chunk
// encodes to 10000 characters.
inline constexpr std::size_t ENCODE_INPUT_CHUNK_SIZE = 8000;
// Characters on every line but the last; each line ends in a single line feed.
inline constexpr std::size_t LINE_LENGTH = 76;
// The characters of a full chunk; then those with the line feeds that can fall among them.
inline constexpr std::size_t ENCODE_TEXT_CHUNK_SIZE =
    ENCODE_INPUT_CHUNK_SIZE / GROUP_BYTES * GROUP_CHARS;
inline constexpr std::size_t ENCODE_OUTPUT_CHUNK_SIZE =
    ENCODE_TEXT_CHUNK_SIZE + ENCODE_TEXT_CHUNK_SIZE / LINE_LENGTH + 1;

// Writes the five characters of a group value, least significant digit first.
void encode_group(std::uint32_t value, unsigned char* chars);

// Writes the characters of the last `size` bytes (1 to 3): the size + 1 lowest digits of their
// value. Returns that count; 0 for no bytes.
std::size_t encode_final_group(const unsigned char* bytes, std::size_t size, unsigned char* chars);

// The hot step of a chunk. Every kernel gives the scalar one's results byte for byte and
// touches nothing outside the ranges named here.
struct encode_kernel {
  const char* name;
  bool (*is_supported)();  // by this CPU
  // Encodes bytes[0, 4 * groups) as chars[0, 5 * groups).
  void (*encode_groups)(const unsigned char* bytes, std::size_t groups, unsigned char* chars);
};

// Every kernel in this build, whether this CPU runs it or not; the scalar reference first.
std::span<const encode_kernel* const> all_encode_kernels();
const encode_kernel& scalar_encode_kernel();
// The fastest kernel this CPU supports, chosen on the first call.
const encode_kernel& best_encode_kernel();

// Reads `input` to its end or its first failed read and writes its text, in lines of
// LINE_LENGTH characters, to `output`. Returns false as soon as a write fails; it then stops
// reading. A failed read is left on the input stream's error indicator for the caller to report.
bool encode_stream_with(const encode_kernel& kernel, std::FILE* input, std::FILE* output);

// encode_stream_with the best kernel.
bool encode_stream(std::FILE* input, std::FILE* output = stdout);

}  // namespace b90
