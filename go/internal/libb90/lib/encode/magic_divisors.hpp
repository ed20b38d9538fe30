// Division by the format's constants as a multiply and a shift, as the NEON encoder divides,
// each checked here against the bound it is used under; and the multiplier that splits a digit
// pair into its two digits, which every vector encoder uses.
#pragma once

#include <cstdint>

#include "format/format.hpp"

namespace b90 {

// v / 8100 == (v / 4) * DIVIDE_BY_8100 >> 41 for every 32-bit v: 8100 is 4 * 2025, v / 4 has 30
// bits, and the multiplier exceeds 2^41 / 2025 by less than 2^41 / 2^30.
inline constexpr std::uint32_t DIVIDE_BY_8100 = 0x40BA1703;
inline constexpr int DIVIDE_BY_8100_SHIFT = 41;
static_assert(PAIR_WEIGHT == 4 * 2025);
static_assert(std::uint64_t{DIVIDE_BY_8100} * 2025 >= std::uint64_t{1} << DIVIDE_BY_8100_SHIFT);
static_assert(std::uint64_t{DIVIDE_BY_8100} * 2025 - (std::uint64_t{1} << DIVIDE_BY_8100_SHIFT) <
              std::uint64_t{1} << (DIVIDE_BY_8100_SHIFT - 30));

// h / 8100 == h * DIVIDE_SMALL_BY_8100 >> 32 for every h below 2^20, which holds v / 8100: the
// multiplier, 2^32 / 8100 (about 530242.9) rounded up, exceeds it by less than 2^32 / 2^20.
inline constexpr std::uint32_t DIVIDE_SMALL_BY_8100 = 530243;
static_assert((std::uint64_t{0xFFFFFFFF} / PAIR_WEIGHT) >> 20 == 0);
static_assert(std::uint64_t{DIVIDE_SMALL_BY_8100} * PAIR_WEIGHT >= std::uint64_t{1} << 32);
static_assert(std::uint64_t{DIVIDE_SMALL_BY_8100} * PAIR_WEIGHT - (std::uint64_t{1} << 32) <
              std::uint64_t{1} << (32 - 20));

// x / 90 == x * DIVIDE_BY_90 >> 18 for every x below 8100, the values of a digit pair.
inline constexpr std::uint32_t DIVIDE_BY_90 = 0xB61;
inline constexpr int DIVIDE_BY_90_SHIFT = 18;
constexpr bool divides_every_pair_by_90() {
  for (std::uint32_t x = 0; x < PAIR_WEIGHT; ++x) {
    if ((x * DIVIDE_BY_90) >> DIVIDE_BY_90_SHIFT != x / DIGIT_BASE) {
      return false;
    }
  }
  return true;
}
static_assert(divides_every_pair_by_90());

// A pair x = ones + 90 * tens becomes its two digits, ones in the low byte and tens in the next,
// as x + SPLIT_PAIR * tens: ones + 256 * tens.
inline constexpr std::uint16_t SPLIT_PAIR = 256 - DIGIT_BASE;

}  // namespace b90
