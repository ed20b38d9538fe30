/*
 * Decodes a stream in fixed memory. Each read lands behind the characters carried over from the
 * last, the kernel compacts and decodes the complete groups, and up to four leftover characters
 * move to the front. They become the final group once reading ends.
 */
#include <cstring>

#include "decode/base90_decode.hpp"
#include "stream/write_block.hpp"

namespace b90 {

std::size_t decode_chunk(const decode_kernel& kernel, unsigned char* chunk, std::size_t& carry,
                         std::size_t read_count, unsigned char* output) {
  const std::size_t size = kernel.compact(chunk, carry, carry + read_count);
  const std::size_t groups = size / GROUP_CHARS;
  kernel.decode_groups(chunk, groups, output);
  carry = size % GROUP_CHARS;
  std::memmove(chunk, chunk + groups * GROUP_CHARS, carry);
  return groups * GROUP_BYTES;
}

bool decode_stream_with(const decode_kernel& kernel, std::FILE* input, std::FILE* output) {
  unsigned char chunk[INPUT_CHUNK_SIZE];
  unsigned char decoded[OUTPUT_CHUNK_SIZE];
  std::size_t carry = 0;

  for (;;) {
    // The carry is shorter than a group, so the request stays above zero and a count of 0 means
    // end or failure.
    const std::size_t read_count = std::fread(chunk + carry, 1, INPUT_CHUNK_SIZE - carry, input);
    if (read_count == 0) {
      break;
    }
    const std::size_t size = decode_chunk(kernel, chunk, carry, read_count, decoded);
    if (!write_block(decoded, size, output)) {
      return false;
    }
    // Bytes after a failed read may belong anywhere; what came before it is all we trust.
    if (std::ferror(input)) {
      break;
    }
  }

  const std::size_t size = decode_final_group(chunk, carry, decoded);
  return write_block(decoded, size, output);
}

bool decode_stream(std::FILE* input, std::FILE* output) {
  return decode_stream_with(best_decode_kernel(), input, output);
}

}  // namespace b90
