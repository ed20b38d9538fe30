// Every size the layout of text and its buffers is made of, derived here from the format and
// proven against each other, so that a wrong one stops the build instead of a guard page.
#pragma once

#include <b90.h>

#include <cstddef>

#include "format/format.hpp"

namespace b90 {

// ---- The encoder's lines ----
// A stage of the encoder's text: ten lines of B90_LINE_LENGTH, 760 characters, exactly 152
// groups, so that a stage which starts a line ends one; as each line moves the groups on by one
// character, every fifth line starts with a group.
inline constexpr std::size_t ENCODER_STAGE_LINES = 10;
inline constexpr std::size_t ENCODER_STAGE_CHARS = ENCODER_STAGE_LINES * B90_LINE_LENGTH;
inline constexpr std::size_t ENCODER_STAGE_GROUPS = ENCODER_STAGE_CHARS / GROUP_CHARS;
// The stage's text, its characters and a line feed after each line, and the data it encodes.
inline constexpr std::size_t ENCODER_STAGE_TEXT = ENCODER_STAGE_CHARS + ENCODER_STAGE_LINES;
inline constexpr std::size_t ENCODER_STAGE_DATA = ENCODER_STAGE_GROUPS * GROUP_BYTES;
static_assert(ENCODER_STAGE_CHARS % GROUP_CHARS == 0 && B90_LINE_LENGTH % GROUP_CHARS == 1);
static_assert(ENCODER_STAGE_GROUPS == 152 && ENCODER_STAGE_TEXT == 770 &&
              ENCODER_STAGE_DATA == 608);

// ---- Reading text: the decoder and the check ----
// Text is looked at in blocks of BLOCK bytes, one bit of a 64-bit mask a byte.
inline constexpr std::size_t BLOCK = 64;
// A line's gap, the bytes between its digits and the next line's, is compared as one word, so
// a plan takes gaps of up to PLAN_MAX_GAP bytes (a line end and the next line's indentation).
inline constexpr std::size_t PLAN_MAX_GAP = 8;
// The most any block type's store writes past the digits it means: a vector less a byte.
inline constexpr std::size_t STORE_SLACK = 64;
// The most characters a block type's group step takes: 16 groups.
inline constexpr std::size_t MAX_STEP_CHARS = 16 * GROUP_CHARS;
// Digits are gathered into a stage until it holds a batch, a block type's BATCH_DIGITS, and
// their groups decoded or checked then, while the stage is in the first-level cache. A stage
// holds the digits of the groups too few for a step, less than a batch more, then a block's
// digits and the slack of the stores that pack them.
constexpr std::size_t stage_capacity(std::size_t batch_digits) {
  return MAX_STEP_CHARS - 1 + batch_digits - 1 + BLOCK + STORE_SLACK;
}
static_assert(BLOCK == 64, "a block's bytes are the bits of one 64-bit mask");
static_assert(PLAN_MAX_GAP <= 8, "a line's gap is compared as one 64-bit word");

}  // namespace b90
