// Division by the format's constants as a multiply and a shift, for vector code without a
// divide instruction; each is checked here against the bound it is used under.
#pragma once

#include <cstdint>

#include "format/base90_format.hpp"

namespace b90::encode_kernels {

// v / 8100 == (v / 4) * DIVIDE_BY_8100 >> 41 for every 32-bit v: 8100 is 4 * 2025, v / 4 has 30
// bits, and the multiplier exceeds 2^41 / 2025 by less than 2^41 / 2^30.
inline constexpr std::uint32_t DIVIDE_BY_8100 = 0x40BA1703;
inline constexpr int DIVIDE_BY_8100_SHIFT = 41;
static_assert(PAIR_WEIGHT == 4 * 2025);
static_assert(std::uint64_t{DIVIDE_BY_8100} * 2025 >= std::uint64_t{1} << DIVIDE_BY_8100_SHIFT);
static_assert(std::uint64_t{DIVIDE_BY_8100} * 2025 - (std::uint64_t{1} << DIVIDE_BY_8100_SHIFT) <
              std::uint64_t{1} << (DIVIDE_BY_8100_SHIFT - 30));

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

}  // namespace b90::encode_kernels
