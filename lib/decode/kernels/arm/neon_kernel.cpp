// 16 bytes a step on aarch64, where NEON is always there.
#include <arm_neon.h>

#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/left_pack_indices.hpp"
#include "kernels/target.hpp"

namespace b90::decode_kernels {

namespace {

// Digits as all-ones bytes: c - 33 below 90, unsigned.
inline uint8x16_t significant_bytes(uint8x16_t block) {
  return vcltq_u8(vsubq_u8(block, vdupq_n_u8(DIGIT_OFFSET)), vdupq_n_u8(DIGIT_BASE));
}

inline bool all_set(uint8x16_t mask) {
  return vminvq_u8(mask) == 0xFF;
}

struct neon_blocks {
  static constexpr std::size_t SIZE = 16;

  static bool all_significant(const unsigned char* bytes) {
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
    const uint8x16_t bits = vandq_u8(mask, bit);
    const unsigned low = vaddv_u8(vget_low_u8(bits));
    const unsigned high = vaddv_u8(vget_high_u8(bits));
    vst1_u8(out, vtbl1_u8(vget_low_u8(block), vcreate_u8(LEFT_PACK_INDICES[low])));
    const auto low_count = static_cast<std::size_t>(__builtin_popcount(low));
    vst1_u8(out + low_count, vtbl1_u8(vget_high_u8(block), vcreate_u8(LEFT_PACK_INDICES[high])));
    return low_count + static_cast<std::size_t>(__builtin_popcount(high));
  }
};

B90_KERNEL_ENTRY std::size_t compact(unsigned char* bytes, std::size_t begin, std::size_t end) {
  return compact_blocks<neon_blocks>(bytes, begin, end);
}

// Four groups a step from two overlapping loads, characters 0 to 15 and 4 to 19, looked up as
// one 32-byte table. Digits 0 to 3 pair up by x90 in 16-bit lanes, the pairs by x8100 in
// 32-bit lanes, and digit 4 adds x65610000, all modulo 2^32.
void decode_groups(const unsigned char* chars, std::size_t groups, unsigned char* output) {
  const uint8x16_t low_digits = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 28, 29, 30};
  const uint8x16_t high_digit = {4,  255, 255, 255, 9,  255, 255, 255,
                                 14, 255, 255, 255, 31, 255, 255, 255};
  const uint8x16_t offset = vdupq_n_u8(DIGIT_OFFSET);
  std::size_t g = 0;
  for (; g + 4 <= groups; g += 4) {
    const unsigned char* text = chars + g * GROUP_CHARS;
    const uint8x16x2_t table = {{vld1q_u8(text), vld1q_u8(text + 4)}};
    const uint8x16_t digits = vsubq_u8(vqtbl2q_u8(table, low_digits), offset);
    // Lookups out of range give zero bytes, so each 32-bit lane holds just the fifth character.
    const uint32x4_t fifth =
        vsubq_u32(vreinterpretq_u32_u8(vqtbl2q_u8(table, high_digit)), vdupq_n_u32(DIGIT_OFFSET));
    const uint16x8_t halves = vreinterpretq_u16_u8(digits);
    const uint16x8_t pairs =
        vmlaq_n_u16(vandq_u16(halves, vdupq_n_u16(0xFF)), vshrq_n_u16(halves, 8), DIGIT_BASE);
    const uint32x4_t quads = vreinterpretq_u32_u16(pairs);
    const uint32x4_t low =
        vmlaq_n_u32(vandq_u32(quads, vdupq_n_u32(0xFFFF)), vshrq_n_u32(quads, 16), PAIR_WEIGHT);
    const uint32x4_t value = vmlaq_n_u32(low, fifth, TOP_DIGIT_WEIGHT);
    vst1q_u8(output + g * GROUP_BYTES, vreinterpretq_u8_u32(value));
  }
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

const decode_kernel NEON{"neon", kernels::always, compact, decode_groups};

}  // namespace b90::decode_kernels
