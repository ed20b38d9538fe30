// Copies of a few bytes, a variable count of them, as the last bytes of a text or of a step
// are: no loop and no call into the C library.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace b90 {

// from[0, n) to to[0, n), n at most MOST (64 or less), by two copies of a power of two that may
// overlap.
template <std::size_t MOST = 64>
inline void copy_short(const unsigned char* from, std::size_t n, unsigned char* to) {
  static_assert(MOST <= 64);
  const auto two = [&](auto width) {
    constexpr std::size_t W = decltype(width)::value;
    unsigned char head[W];
    unsigned char tail[W];
    std::memcpy(head, from, W);
    std::memcpy(tail, from + n - W, W);
    std::memcpy(to, head, W);
    std::memcpy(to + n - W, tail, W);
  };
  if (MOST >= 32 && n >= 32) {
    two(std::integral_constant < std::size_t, MOST >= 32 ? 32 : 1 > {});
  } else if (MOST >= 16 && n >= 16) {
    two(std::integral_constant < std::size_t, MOST >= 16 ? 16 : 1 > {});
  } else if (MOST >= 8 && n >= 8) {
    two(std::integral_constant<std::size_t, 8>{});
  } else if (MOST >= 4 && n >= 4) {
    two(std::integral_constant<std::size_t, 4>{});
  } else if (n > 0) {
    const unsigned char first = from[0];
    const unsigned char middle = from[n / 2];
    const unsigned char last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

}  // namespace b90
