// Lines of 76 laid out by a vector encoder's own stores. A stage of ENCODER_STAGE_GROUPS groups is
// 760 characters, exactly ten lines: its units of four groups (20 characters, one 16-byte lane)
// each hold at most one line feed, at a place known when the code is compiled, so each unit's
// bytes, line feed included, come from one shuffle for each of its two overlapping stores, and
// nothing is staged and copied again. These say where each byte comes from.
#pragma once

#include <b90.h>

#include <cstddef>

#include "encode/encode.hpp"

namespace b90 {

inline constexpr std::size_t UNIT_CHARS = 4 * GROUP_CHARS;

// Where unit `u` of a stage starts in the output: its characters and the line feeds before them.
constexpr std::size_t unit_start(std::size_t u) {
  return UNIT_CHARS * u + UNIT_CHARS * u / B90_LINE_LENGTH;
}

// The line feed inside unit `u`: after how many of its characters (1 to 20), 0 for none.
constexpr std::size_t unit_feed(std::size_t u) {
  const std::size_t first = UNIT_CHARS * u;
  const std::size_t line_end = (first + UNIT_CHARS) / B90_LINE_LENGTH * B90_LINE_LENGTH;
  return line_end > first ? line_end - first : 0;
}

constexpr std::size_t unit_size(std::size_t u) {
  return UNIT_CHARS + (unit_feed(u) != 0 ? 1 : 0);
}

static_assert(unit_start(ENCODER_STAGE_GROUPS / 4) == ENCODER_STAGE_TEXT);

// The index in (low digits, top digits), vectors of BYTES bytes, of byte `k` of unit `u`'s
// output, the unit in 16-byte lane `lane`: digits 0 to 3 of the lane's group j sit in its bytes
// 4j to 4j + 3 of the low digits, digit 4 in its byte 4j of the top digits, and a line feed in
// its byte 1 of the top digits.
template <std::size_t BYTES>
constexpr int unit_byte_source(std::size_t u, std::size_t lane, std::size_t k) {
  const std::size_t feed = unit_feed(u);
  if (feed != 0 && k == feed) {
    return static_cast<int>(BYTES + 16 * lane + 1);
  }
  const std::size_t position = feed != 0 && k > feed ? k - 1 : k;
  const std::size_t byte = 16 * lane + 4 * (position / GROUP_CHARS);
  const std::size_t digit = position % GROUP_CHARS;
  return static_cast<int>(digit < 4 ? byte + digit : BYTES + byte);
}

}  // namespace b90
