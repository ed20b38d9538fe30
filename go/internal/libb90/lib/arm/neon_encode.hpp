// Four groups a step on aarch64, where NEON is always there.
#pragma once
#include <arm_neon.h>

#include <cstring>

#include "dispatch/entry.hpp"
#include "encode/magic_divisors.hpp"
#include "scalar/reference.hpp"

namespace b90::arm {

// The high halves of the 64-bit products v * m, lane by lane.
inline uint32x4_t multiply_high(uint32x4_t v, uint32x4_t m) {
  const uint64x2_t low = vmull_u32(vget_low_u32(v), vget_low_u32(m));
  const uint64x2_t high = vmull_high_u32(v, m);
  return vuzp2q_u32(vreinterpretq_u32_u64(low), vreinterpretq_u32_u64(high));
}

inline void encode_groups(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  const uint32x4_t divide_by_8100 = vdupq_n_u32(DIVIDE_BY_8100);
  const uint32x4_t divide_small_by_8100 = vdupq_n_u32(DIVIDE_SMALL_BY_8100);
  const uint32x4_t divide_by_90 = vdupq_n_u32(DIVIDE_BY_90);
  const uint32x4_t pair_weight = vdupq_n_u32(PAIR_WEIGHT);
  const uint32x4_t split_pair = vdupq_n_u32(SPLIT_PAIR);
  const uint8x16_t digit_offset = vdupq_n_u8(DIGIT_OFFSET);
  // The 20 characters of four groups from a table of the digits 0 to 3 of each lane (bytes 0
  // to 15) and its digit 4 (byte 0 of each lane of the second half, 16 to 31).
  const uint8x16_t first_chars = {0, 1, 2, 3, 16, 4, 5, 6, 7, 20, 8, 9, 10, 11, 24, 12};
  const uint8x8_t last_chars = {13, 14, 15, 28, 255, 255, 255, 255};

  constexpr std::size_t STEP = 4;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    const uint32x4_t value = vreinterpretq_u32_u8(vld1q_u8(bytes + g * GROUP_BYTES));
    // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
    const uint32x4_t high = vshrq_n_u32(multiply_high(vshrq_n_u32(value, 2), divide_by_8100),
                                        DIVIDE_BY_8100_SHIFT - 32);
    const uint32x4_t top = multiply_high(high, divide_small_by_8100);
    const uint32x4_t low = vmlsq_u32(value, high, pair_weight);
    const uint32x4_t middle = vmlsq_u32(high, top, pair_weight);
    // Digits 0 to 3 from 16-bit halves, low in the lower and middle in the upper: each half x
    // becomes x % 90 in its low byte and x / 90 in its high one.
    const uint32x4_t pairs = vorrq_u32(low, vshlq_n_u32(middle, 16));
    const uint32x4_t tens = vorrq_u32(
        vshrq_n_u32(vmulq_u32(low, divide_by_90), DIVIDE_BY_90_SHIFT),
        vshlq_n_u32(vshrq_n_u32(vmulq_u32(middle, divide_by_90), DIVIDE_BY_90_SHIFT), 16));
    const uint8x16_t low_digits =
        vaddq_u8(vreinterpretq_u8_u32(vmlaq_u32(pairs, tens, split_pair)), digit_offset);
    const uint8x16_t top_digits = vaddq_u8(vreinterpretq_u8_u32(top), digit_offset);
    // Laid out by two table lookups, as the x86 encoders lay theirs out. Under qemu-user a
    // lookup costs more than four stores of a lane each, but that is the emulator's cost, not
    // an Arm core's, and no measurement on one says otherwise.
    const uint8x16x2_t table = {{low_digits, top_digits}};
    unsigned char* out = chars + g * GROUP_CHARS;
    vst1q_u8(out, vqtbl2q_u8(table, first_chars));
    const std::uint32_t last = vget_lane_u32(vreinterpret_u32_u8(vqtbl2_u8(table, last_chars)), 0);
    std::memcpy(out + 16, &last, sizeof last);
  }
  reference::encode_groups(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

}  // namespace b90::arm
