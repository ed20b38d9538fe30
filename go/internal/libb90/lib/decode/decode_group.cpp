/*
 * Decodes an incomplete last group by padding it to five characters: 2, 3 or 4 characters give 1,
 * 2 or 3 bytes.
 */
#include "decode/decode.hpp"

namespace b90 {

std::size_t decode_final_group(const unsigned char* chars, std::size_t carry,
                               unsigned char* output) {
  if (carry < 2) {
    return 0;  // a lone character stands for no byte
  }
  unsigned char group[GROUP_CHARS];
  for (std::size_t i = 0; i < GROUP_CHARS; ++i) {
    // The missing digits weigh most, so zeros add nothing.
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
