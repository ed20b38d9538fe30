#include <algorithm>
#include <cstring>

#include "decode/decode.hpp"

namespace b90 {

namespace {

// Decodes the complete groups of the `digits` characters at chunk[0, ...) into `output`, moves
// those of an unfinished group to the front and makes `carry` their count; returns the bytes
// written.
std::size_t decode_digits(const decode_kernel& kernel, unsigned char* chunk, std::size_t digits,
                          std::size_t& carry, unsigned char* output) {
  const std::size_t groups = digits / GROUP_CHARS;
  kernel.decode_groups(chunk, groups, output);
  carry = digits % GROUP_CHARS;
  std::memmove(chunk, chunk + groups * GROUP_CHARS, carry);
  return groups * GROUP_BYTES;
}

}  // namespace

std::size_t decode_chunk(const decode_kernel& kernel, unsigned char* chunk, std::size_t& carry,
                         std::size_t read_count, unsigned char* output) {
  const std::size_t digits = carry + kernel.compact(chunk + carry, read_count, chunk + carry);
  return decode_digits(kernel, chunk, digits, carry, output);
}

std::size_t decode_from(const decode_kernel& kernel, const unsigned char* text, std::size_t size,
                        unsigned char* carry_chars, std::size_t& carry, unsigned char* output) {
  unsigned char chunk[CHUNK_TEXT_SIZE];
  std::memcpy(chunk, carry_chars, carry);
  std::size_t written = 0;
  while (size > 0) {
    const std::size_t count = std::min(size, CHUNK_TEXT_SIZE - carry);
    const std::size_t digits = carry + kernel.compact(text, count, chunk + carry);
    written += decode_digits(kernel, chunk, digits, carry, output + written);
    text += count;
    size -= count;
  }
  std::memcpy(carry_chars, chunk, carry);
  return written;
}

std::size_t decode_in_place(const decode_kernel& kernel, unsigned char* bytes, std::size_t headroom,
                            std::size_t size, unsigned char* carry_chars, std::size_t& carry) {
  // The carried characters go just before the text. The output then trails the characters
  // still to be decoded: every five characters give four bytes, and it starts at most four
  // bytes behind them.
  std::size_t chars = headroom - carry;
  std::memcpy(bytes + chars, carry_chars, carry);
  std::size_t written = 0;
  // A chunk at a time, so that what was compacted is decoded while it is still in the cache.
  for (std::size_t read = headroom; read < headroom + size;) {
    const std::size_t count = std::min(CHUNK_TEXT_SIZE, headroom + size - read);
    const std::size_t end = read + kernel.compact(bytes + read, count, bytes + read);
    // The unfinished group of the previous chunk moves up against this chunk's characters.
    std::memmove(bytes + read - carry, bytes + chars, carry);
    chars = read - carry;
    const std::size_t digits = end - chars;
    const std::size_t groups = digits / GROUP_CHARS;
    kernel.decode_groups(bytes + chars, groups, bytes + written);
    written += groups * GROUP_BYTES;
    chars += groups * GROUP_CHARS;
    carry = digits % GROUP_CHARS;
    read += count;
  }
  std::memcpy(carry_chars, bytes + chars, carry);
  return written;
}

}  // namespace b90
