#include "decode/decode.hpp"

namespace b90 {

std::uint32_t decode_group(const unsigned char* chars) {
  // Most significant digit first; unsigned arithmetic wraps, so groups above 2^32 - 1 keep
  // their low 32 bits.
  std::uint32_t value = chars[4] - DIGIT_OFFSET;
  value = value * DIGIT_BASE + (chars[3] - DIGIT_OFFSET);
  value = value * DIGIT_BASE + (chars[2] - DIGIT_OFFSET);
  value = value * DIGIT_BASE + (chars[1] - DIGIT_OFFSET);
  value = value * DIGIT_BASE + (chars[0] - DIGIT_OFFSET);
  return value;
}

std::size_t decode_final_group(const unsigned char* chars, std::size_t carry,
                               unsigned char* output) {
  if (carry < 2) {
    return 0;  // a lone character stands for no byte
  }
  unsigned char group[GROUP_CHARS];
  for (std::size_t i = 0; i < GROUP_CHARS; ++i) {
    group[i] = i < carry ? chars[i] : ZERO_DIGIT_CHAR;
  }
  unsigned char bytes[GROUP_BYTES];
  store_group_value(decode_group(group), bytes);
  const std::size_t size = carry - 1;
  for (std::size_t i = 0; i < size; ++i) {
    output[i] = bytes[i];
  }
  return size;
}

}  // namespace b90
