// 16 bytes a step on aarch64, where NEON is always there.
#include <arm_neon.h>

#include "decode/kernels/arm/group_parts.hpp"
#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/left_pack_indices.hpp"
#include "kernels/target.hpp"

namespace b90::decode_kernels {

namespace {

// Digits as all-ones bytes: c - 33 below 90, unsigned.
inline uint8x16_t significant_bytes(uint8x16_t block) {
  // The subtraction wraps, so one compare checks both ends: ' ' (32) becomes 255 and fails, 'z'
  // (122) becomes 89 and passes, '{' (123) becomes 90 and fails.
  return vcltq_u8(vsubq_u8(block, vdupq_n_u8(DIGIT_OFFSET)), vdupq_n_u8(DIGIT_BASE));
}

inline bool all_set(uint8x16_t mask) {
  return vminvq_u8(mask) == 0xFF;
}

struct neon_blocks {
  static constexpr std::size_t SIZE = 16;

  static bool all_significant(const unsigned char* bytes) {
    // ANDing the two masks lets one reduction answer for all 32 bytes.
    return all_set(
        vandq_u8(significant_bytes(vld1q_u8(bytes)), significant_bytes(vld1q_u8(bytes + SIZE))));
  }

  static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const uint8x16_t block = vld1q_u8(bytes);
    const uint8x16_t mask = significant_bytes(block);
    if (all_set(mask)) {
      vst1q_u8(out, block);
      return SIZE;
    }
    const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    // NEON has no instruction that gathers a byte mask into bits, so each digit keeps a bit of its
    // own and adding up a half gives its mask. The bits sum to at most 255, so the byte sum cannot
    // wrap; a half with only byte 2 skipped gives 251.
    const uint8x16_t bits = vandq_u8(mask, bit);
    const unsigned low = vaddv_u8(vget_low_u8(bits));
    const unsigned high = vaddv_u8(vget_high_u8(bits));
    // Stores eight bytes however many are digits. The next store starts at low_count and covers
    // the surplus, so the low half must go first.
    vst1_u8(out, vtbl1_u8(vget_low_u8(block), vcreate_u8(LEFT_PACK_INDICES[low])));
    const auto low_count = static_cast<std::size_t>(__builtin_popcount(low));
    vst1_u8(out + low_count, vtbl1_u8(vget_high_u8(block), vcreate_u8(LEFT_PACK_INDICES[high])));
    return low_count + static_cast<std::size_t>(__builtin_popcount(high));
  }
};

B90_KERNEL_ENTRY std::size_t compact(unsigned char* bytes, std::size_t begin, std::size_t end) {
  return compact_blocks<neon_blocks>(bytes, begin, end);
}

// Four groups a step; the top digit adds x65610000, modulo 2^32.
void decode_groups(const unsigned char* chars, std::size_t groups, unsigned char* output) {
  std::size_t g = 0;
  for (; g + 4 <= groups; g += 4) {
    const arm::neon_group_parts parts = arm::four_groups(chars + g * GROUP_CHARS);
    const uint32x4_t value = vmlaq_n_u32(parts.rest, parts.top, TOP_DIGIT_WEIGHT);
    vst1q_u8(output + g * GROUP_BYTES, vreinterpretq_u8_u32(value));
  }
  // At most three groups are left: of 10, two steps decode 8 and 2 come here.
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

const decode_kernel NEON{"neon", kernels::always, compact, decode_groups};

}  // namespace b90::decode_kernels
