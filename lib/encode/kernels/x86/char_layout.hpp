// Byte-shuffle indices that lay out the characters of four groups, shared by the x86 encoders:
// digits 0 to 3 of group j sit in bytes 4j to 4j + 3 of one vector, digit 4 in byte 4j of
// another. Index -1 gives a zero byte, so the two shuffles combine with an OR.
#pragma once

#include <array>

namespace b90::encode_kernels {

struct char_layout {
  std::array<signed char, 16> from_low_digits;
  std::array<signed char, 16> from_high_digit;
};

// The 16 characters from character `first` on of four groups' 20.
constexpr char_layout layout_from(int first) {
  char_layout layout{};
  for (int i = 0; i < 16; ++i) {
    const int position = first + i;
    const int group = position / 5;
    const int digit = position % 5;
    layout.from_low_digits[i] = static_cast<signed char>(digit < 4 ? 4 * group + digit : -1);
    layout.from_high_digit[i] = static_cast<signed char>(digit == 4 ? 4 * group : -1);
  }
  return layout;
}

// Four groups' 20 characters go out as characters 0 to 15 and 4 to 19.
inline constexpr char_layout HEAD = layout_from(0);
inline constexpr char_layout TAIL = layout_from(4);

}  // namespace b90::encode_kernels
