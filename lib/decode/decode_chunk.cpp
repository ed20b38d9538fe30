#include <cstring>

#include "decode/base90_decode.hpp"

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

}  // namespace b90
