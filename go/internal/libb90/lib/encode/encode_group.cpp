#include "encode/encode.hpp"

namespace b90 {

void encode_group(std::uint32_t value, unsigned char* chars) {
  // Two short chains of division instead of one long one; every divisor is a constant.
  const std::uint32_t low = value % PAIR_WEIGHT;
  const std::uint32_t high = value / PAIR_WEIGHT;
  chars[0] = static_cast<unsigned char>(DIGIT_OFFSET + low % DIGIT_BASE);
  chars[1] = static_cast<unsigned char>(DIGIT_OFFSET + low / DIGIT_BASE);
  chars[2] = static_cast<unsigned char>(DIGIT_OFFSET + high % DIGIT_BASE);
  chars[3] = static_cast<unsigned char>(DIGIT_OFFSET + high / DIGIT_BASE % DIGIT_BASE);
  chars[4] = static_cast<unsigned char>(DIGIT_OFFSET + high / PAIR_WEIGHT);
}

std::size_t encode_final_group(const unsigned char* bytes, std::size_t size, unsigned char* chars) {
  if (size == 0) {
    return 0;
  }
  unsigned char group[GROUP_BYTES] = {};
  for (std::size_t i = 0; i < size; ++i) {
    group[i] = bytes[i];
  }
  // The digits above size + 1 are 0: the value of k bytes is below 90 to the power k + 1.
  unsigned char all[GROUP_CHARS];
  encode_group(load_group_value(group), all);
  for (std::size_t i = 0; i <= size; ++i) {
    chars[i] = all[i];
  }
  return size + 1;
}

}  // namespace b90
