// 16 bytes, or four groups, a step on aarch64, where NEON is always there.
#include <arm_neon.h>

#include "check/kernels/check_blocks.hpp"
#include "check/kernels/kernels.hpp"
#include "decode/kernels/arm/digit_packing.hpp"
#include "decode/kernels/arm/group_parts.hpp"
#include "decode/kernels/kernels.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::check_kernels {

namespace {

using decode_kernels::arm::significant_bytes;

// Whitespace as all-ones bytes: the entry at a byte's low four bits is the one whitespace byte
// with those bits, so a byte is whitespace when it equals its entry. The other entries are 0,
// which no byte with those low bits equals (an entry of 255 would let 0xFF pass).
inline uint8x16_t whitespace_bytes(uint8x16_t block) {
  const uint8x16_t table = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0};
  return vceqq_u8(vqtbl1q_u8(table, vandq_u8(block, vdupq_n_u8(0x0F))), block);
}

// Bit i set where byte i of an all-ones-or-zero mask is set.
inline std::uint64_t bit_mask(uint8x16_t mask) {
  const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t bits = vandq_u8(mask, bit);
  return vaddv_u8(vget_low_u8(bits)) | static_cast<std::uint64_t>(vaddv_u8(vget_high_u8(bits)))
                                           << 8;
}

struct neon_blocks {
  static constexpr std::size_t SIZE = 16;
  static constexpr std::size_t GROUPS = 4;
  static constexpr std::size_t READS = 20;

  static block_scan scan(const unsigned char* bytes, unsigned char* digits) {
    const uint8x16_t block = vld1q_u8(bytes);
    const uint8x16_t significant = significant_bytes(block);
    const uint8x16_t allowed = vorrq_u8(significant, whitespace_bytes(block));
    const uint8x16_t line_feeds = vceqq_u8(block, vdupq_n_u8('\n'));
    const bool has_line_feed = vmaxvq_u8(line_feeds) != 0;
    return {vminvq_u8(allowed) == 0xFF,
            decode_kernels::arm::left_pack_16(block, significant, digits),
            has_line_feed ? bit_mask(line_feeds) : 0, has_line_feed ? bit_mask(significant) : 0};
  }

  static bool all_digits(const unsigned char* bytes) {
    return vminvq_u8(significant_bytes(vld1q_u8(bytes))) == 0xFF;
  }

  static bool all_digits_but_last(const unsigned char* bytes) {
    const uint8x16_t last = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    return vminvq_u8(vorrq_u8(significant_bytes(vld1q_u8(bytes)), last)) == 0xFF;
  }

  static void copy(const unsigned char* bytes, unsigned char* out) {
    vst1q_u8(out, vld1q_u8(bytes));
  }

  // Each byte counter goes up by one for every digit it sees.
  using counters = uint8x16_t;

  static void add_digits(const unsigned char* block, uint8x16_t& c) {
    c = vsubq_u8(c, significant_bytes(vld1q_u8(block)));
  }

  static std::size_t total(const uint8x16_t& c) { return vaddlvq_u8(c); }

  static bool may_overflow(const unsigned char* chars) {
    uint8x16_t above = vdupq_n_u8(0);
    for (std::size_t i = 0; i < GROUP_CHARS * SIZE; i += SIZE) {
      above = vorrq_u8(above, vcgtq_u8(vld1q_u8(chars + i), vld1q_u8(&TOP_DIGIT_SCREEN[i])));
    }
    return vmaxvq_u8(above) != 0;
  }

  using lanes = uint32x4_t;

  static bool any_lane(const uint32x4_t& lanes) { return vmaxvq_u32(lanes) != 0; }

  static bool overflows(const unsigned char* chars) {
    return any_lane(decode_kernels::arm::overflow_lanes(decode_kernels::arm::four_groups(chars)));
  }

  static void decode_step(const unsigned char* chars, unsigned char* out, uint32x4_t& over) {
    const decode_kernels::arm::neon_group_parts parts = decode_kernels::arm::four_groups(chars);
    vst1q_u8(out, vreinterpretq_u8_u32(decode_kernels::arm::group_values(parts)));
    over = vorrq_u32(over, decode_kernels::arm::overflow_lanes(parts));
  }
};

B90_KERNEL_ENTRY text_summary scan(const unsigned char* bytes, std::size_t size,
                                   unsigned char* digits) {
  return scan_blocks<neon_blocks>(bytes, size, digits);
}

B90_KERNEL_ENTRY bool any_overflow(const unsigned char* chars, std::size_t groups) {
  return any_overflow_blocks<neon_blocks>(chars, groups);
}

B90_KERNEL_ENTRY bool decode_and_find_overflow(const unsigned char* chars, std::size_t groups,
                                               unsigned char* output) {
  return decode_and_find_overflow_blocks<neon_blocks>(chars, groups, output);
}

B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes, std::size_t size) {
  return count_digits_blocks<neon_blocks>(bytes, size);
}

}  // namespace

const check_kernel NEON{
    "neon",       cpu::always, scan,    any_overflow,         decode_and_find_overflow,
    count_digits, nullptr,     nullptr, &decode_kernels::NEON};

}  // namespace b90::check_kernels
