// 16 bytes a step on aarch64, where NEON is always there.
#include <arm_neon.h>

#include "decode/kernels/arm/digit_packing.hpp"
#include "decode/kernels/arm/group_parts.hpp"
#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::decode_kernels {

namespace {

struct neon_blocks {
  static constexpr std::size_t SIZE = 16;

  // The AND keeps a byte all ones only if both blocks have a digit there, so one reduction answers
  // for 32 bytes.
  static bool all_significant(const unsigned char* bytes) {
    return arm::all_set(vandq_u8(arm::significant_bytes(vld1q_u8(bytes)),
                                 arm::significant_bytes(vld1q_u8(bytes + SIZE))));
  }

  // The whole block is loaded before the first store, so packing over the same bytes in place
  // loses nothing.
  static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const uint8x16_t block = vld1q_u8(bytes);
    return arm::left_pack_16(block, arm::significant_bytes(block), out);
  }

  static std::size_t first_line_feed(const unsigned char* bytes) {
    return arm::first_line_feed(vld1q_u8(bytes));
  }

  // compact_blocks passes sizes from 77 - 16 = 61 to 76, inside the 48 to 80 that the five blocks
  // cover.
  static bool move_digits(const unsigned char* bytes, std::size_t size, unsigned char* out) {
    return arm::move_digits(bytes, size, out);
  }
};

B90_KERNEL_ENTRY std::size_t compact(const unsigned char* from, std::size_t size,
                                     unsigned char* to) {
  return compact_blocks<neon_blocks>(from, size, to);
}

// Four groups a step; the top digit adds x65610000, modulo 2^32.
void decode_groups(const unsigned char* chars, std::size_t groups, unsigned char* output) {
  std::size_t g = 0;
  // A step reads exactly 20 characters and writes 16 bytes; of 7 groups, one step takes 4 and the
  // scalar loop 3.
  for (; g + 4 <= groups; g += 4) {
    vst1q_u8(output + g * GROUP_BYTES,
             vreinterpretq_u8_u32(arm::group_values(arm::four_groups(chars + g * GROUP_CHARS))));
  }
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

// The last slot is null: this kernel has no decode_line_stages.
const decode_kernel NEON{"neon", cpu::always, compact, decode_groups, nullptr};

}  // namespace b90::decode_kernels
