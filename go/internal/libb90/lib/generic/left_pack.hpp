// Byte-shuffle indices for moving the significant bytes of 8 to their front, shared by the
// vector kernels.
#pragma once

#include <array>
#include <cstdint>

namespace b90 {

// For every 8-bit mask, the indices of its set bits in order, one per byte from the lowest;
// the bytes past the count are 0.
inline constexpr std::array<std::uint64_t, 256> LEFT_PACK_INDICES = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::uint64_t indices = 0;
    unsigned slot = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (mask & (1u << bit)) {
        indices |= static_cast<std::uint64_t>(bit) << (8 * slot++);
      }
    }
    table[mask] = indices;
  }
  return table;
}();

}  // namespace b90
