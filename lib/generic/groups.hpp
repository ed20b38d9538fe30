// The group loops of every vector kernel, over its block type B (block.hpp): groups decoded,
// proven in range, or both, a step at a time; and digits and line feeds counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/short_copy.hpp"
#include "scalar/reference.hpp"

namespace b90::generic {

// Whole steps that fit in `groups` groups, reading no character past them.
template <class B>
constexpr std::size_t whole_steps(std::size_t groups) {
  constexpr std::size_t EXTRA = B::STEP_READS - B::STEP_GROUPS * GROUP_CHARS;
  return groups * GROUP_CHARS < EXTRA
             ? 0
             : (groups * GROUP_CHARS - EXTRA) / (B::STEP_GROUPS * GROUP_CHARS);
}

// Decodes `steps` steps of groups from chars into out, 4 * STEP_GROUPS bytes a step.
template <class B>
inline void decode_steps(const unsigned char* chars, std::size_t steps, unsigned char* out) {
  typename B::step_input in;
  for (std::size_t s = 0; s < steps; ++s) {
    B::load_step(chars + s * B::STEP_GROUPS * GROUP_CHARS, in);
    B::decode_input(in, out + s * B::STEP_GROUPS * GROUP_BYTES);
  }
}

// The groups of the part of a step that starts with `left` groups to go.
template <class B>
constexpr std::size_t part_groups(std::size_t left) {
  return left < B::STEP_GROUPS ? left : B::STEP_GROUPS;
}

// Whether the `groups` groups at chars are all digits, read as parts of steps (step_parts).
template <class B>
inline bool parts_are_digits(const unsigned char* chars, std::size_t groups) {
  typename B::step_input in;
  for (std::size_t g = 0; g < groups; g += B::STEP_GROUPS) {
    B::load_part(chars + g * GROUP_CHARS, part_groups<B>(groups - g), in);
    if (!B::input_digits(in)) {
      return false;
    }
  }
  return true;
}

// Decodes the `groups` groups at chars into out[0, 4 * groups) as parts of steps (step_parts),
// writing nothing past them.
template <class B>
inline void decode_parts(const unsigned char* chars, std::size_t groups, unsigned char* out) {
  typename B::step_input in;
  for (std::size_t g = 0; g < groups; g += B::STEP_GROUPS) {
    B::load_part(chars + g * GROUP_CHARS, part_groups<B>(groups - g), in);
    B::decode_input_part(in, part_groups<B>(groups - g), out + g * GROUP_BYTES);
  }
}

// Decodes the `groups` groups at chars into out[0, 4 * groups), writing nothing past them: the
// groups too few for a step by a part of one where the block type has parts.
template <class B>
inline void decode_groups(const unsigned char* chars, std::size_t groups, unsigned char* out) {
  const std::size_t steps = whole_steps<B>(groups);
  decode_steps<B>(chars, steps, out);
  const std::size_t done = steps * B::STEP_GROUPS;
  if constexpr (step_parts<B>) {
    decode_parts<B>(chars + done * GROUP_CHARS, groups - done, out + done * GROUP_BYTES);
  } else {
    reference::decode_groups(chars + done * GROUP_CHARS, groups - done, out + done * GROUP_BYTES);
  }
}

// Decodes the `groups` groups at chars into out[0, 4 * groups), writing nothing past them, where
// chars is padded (pad_stage): the groups too few for a step go as a step of their own into a
// buffer, and are copied out from there.
template <class B>
inline void decode_groups_padded(const unsigned char* chars, std::size_t groups,
                                 unsigned char* out) {
  constexpr std::size_t STEP_CHARS = B::STEP_GROUPS * GROUP_CHARS;
  constexpr std::size_t STEP_BYTES = B::STEP_GROUPS * GROUP_BYTES;
  const std::size_t steps = groups / B::STEP_GROUPS;
  decode_steps<B>(chars, steps, out);
  const std::size_t rest = groups - steps * B::STEP_GROUPS;
  if (rest == 0) {
    return;
  }
  typename B::step_input in;
  if constexpr (step_parts<B>) {
    B::load_part(chars + steps * STEP_CHARS, rest, in);
    B::decode_input_part(in, rest, out + steps * STEP_BYTES);
  } else {
    unsigned char bytes[STEP_BYTES];
    B::load_step(chars + steps * STEP_CHARS, in);
    B::decode_input(in, bytes);
    copy_short<STEP_BYTES>(bytes, rest * GROUP_BYTES, out + steps * STEP_BYTES);
  }
}

// Sets the lanes of `over` of groups above 2^32 - 1 among the `groups` at chars, fewer than a
// step's, by a part of a step.
template <class B>
inline void overflow_part(const unsigned char* chars, std::size_t groups, typename B::lanes& over) {
  typename B::step_input in;
  B::load_part(chars, groups, in);
  B::overflow_lanes(in, over);
}

// Whether any of the `groups` groups at chars is above 2^32 - 1. Groups go through in runs that
// are screened by their top digits first: in the encoder's text fewer than 1 in 100 groups has a
// top digit of 65, the largest it writes. PADDED: chars is padded (pad_stage), so that the
// groups too few for a step go as one.
template <class B, bool PADDED = false>
inline bool any_overflow(const unsigned char* chars, std::size_t groups) {
  std::size_t g = 0;
  for (; g + SCREEN_GROUPS <= groups; g += SCREEN_GROUPS) {
    if (!B::may_overflow(chars + g * GROUP_CHARS)) {
      continue;
    }
    // The steps inside the run, reading no character past the groups.
    const std::size_t fit = whole_steps<B>(groups - g);
    const std::size_t run =
        fit < SCREEN_GROUPS / B::STEP_GROUPS ? fit : SCREEN_GROUPS / B::STEP_GROUPS;
    typename B::lanes over{};
    typename B::step_input in;
    for (std::size_t s = 0; s < run; ++s) {
      B::load_step(chars + (g + s * B::STEP_GROUPS) * GROUP_CHARS, in);
      B::overflow_lanes(in, over);
    }
    const std::size_t done = run * B::STEP_GROUPS;
    if constexpr (step_parts<B>) {
      for (std::size_t p = done; p < SCREEN_GROUPS; p += B::STEP_GROUPS) {
        const std::size_t part =
            SCREEN_GROUPS - p < B::STEP_GROUPS ? SCREEN_GROUPS - p : B::STEP_GROUPS;
        overflow_part<B>(chars + (g + p) * GROUP_CHARS, part, over);
      }
      if (B::any_lane(over)) {
        return true;
      }
    } else if (B::any_lane(over) ||
               reference::any_overflow(chars + (g + done) * GROUP_CHARS, SCREEN_GROUPS - done)) {
      return true;
    }
  }
  if constexpr (step_parts<B>) {
    typename B::lanes over{};
    for (; g < groups; g += B::STEP_GROUPS) {
      overflow_part<B>(chars + g * GROUP_CHARS,
                       groups - g < B::STEP_GROUPS ? groups - g : B::STEP_GROUPS, over);
    }
    return B::any_lane(over);
  } else if constexpr (PADDED) {
    // Whole steps over the padding, whose groups of digit 0 are in range.
    typename B::lanes over{};
    typename B::step_input in;
    for (; g < groups; g += B::STEP_GROUPS) {
      B::load_step(chars + g * GROUP_CHARS, in);
      if (!B::screen_step(in)) {
        B::overflow_lanes(in, over);
      }
    }
    return B::any_lane(over);
  } else {
    return reference::any_overflow_screened(chars + g * GROUP_CHARS, groups - g);
  }
}

// Decodes the `groups` groups at chars into out[0, 4 * groups) and returns whether any is above
// 2^32 - 1: one pass where a fault is rare. PADDED: chars is padded (pad_stage), so that the
// groups too few for a step go as one, into a buffer of its own.
template <class B, bool PADDED = false>
inline bool decode_and_find_overflow(const unsigned char* chars, std::size_t groups,
                                     unsigned char* out) {
  if constexpr (PADDED && !step_parts<B>) {
    const std::size_t steps = groups / B::STEP_GROUPS;
    typename B::lanes over{};
    typename B::step_input in;
    for (std::size_t s = 0; s < steps; ++s) {
      B::load_step(chars + s * B::STEP_GROUPS * GROUP_CHARS, in);
      B::decode_input_noting(in, out + s * B::STEP_GROUPS * GROUP_BYTES, over);
    }
    if (const std::size_t rest = groups - steps * B::STEP_GROUPS; rest > 0) {
      unsigned char bytes[B::STEP_GROUPS * GROUP_BYTES];
      B::load_step(chars + steps * B::STEP_GROUPS * GROUP_CHARS, in);
      B::decode_input_noting(in, bytes, over);
      copy_short<B::STEP_GROUPS * GROUP_BYTES>(bytes, rest * GROUP_BYTES,
                                               out + steps * B::STEP_GROUPS * GROUP_BYTES);
    }
    return B::any_lane(over);
  }
  const std::size_t steps = whole_steps<B>(groups);
  typename B::lanes over{};
  typename B::step_input in;
  for (std::size_t s = 0; s < steps; ++s) {
    B::load_step(chars + s * B::STEP_GROUPS * GROUP_CHARS, in);
    B::decode_input_noting(in, out + s * B::STEP_GROUPS * GROUP_BYTES, over);
  }
  const std::size_t done = steps * B::STEP_GROUPS;
  if constexpr (step_parts<B>) {
    for (std::size_t g = done; g < groups; g += B::STEP_GROUPS) {
      const std::size_t part = part_groups<B>(groups - g);
      B::load_part(chars + g * GROUP_CHARS, part, in);
      B::decode_input_part(in, part, out + g * GROUP_BYTES);
      B::overflow_lanes(in, over);
    }
    return B::any_lane(over);
  } else {
    const bool tail = reference::decode_and_find_overflow(chars + done * GROUP_CHARS, groups - done,
                                                          out + done * GROUP_BYTES);
    return tail || B::any_lane(over);
  }
}

// How many of bytes[0, size) are digits. Four sets of counters, so that the adds do not wait on
// each other, each taking up to 255 vectors before they are added up.
template <class B>
inline std::size_t count_digits(const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t SETS = 4;
  constexpr std::size_t STEP = SETS * B::VECTOR;
  constexpr std::size_t RUN = 255 * STEP;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i + STEP <= size) {
    typename B::counters c[SETS]{};
    for (const std::size_t end = size - i < RUN ? size : i + RUN; i + STEP <= end; i += STEP) {
      for (std::size_t k = 0; k < SETS; ++k) {
        B::add_digits(bytes + i + k * B::VECTOR, c[k]);
      }
    }
    for (const typename B::counters& set : c) {
      count += B::total(set);
    }
  }
  return count + reference::count_digits(bytes + i, size - i);
}

// The line feeds of bytes[0, size): how many, and the index after the last (0 if none).
struct feeds {
  std::size_t count;
  std::size_t line_start;
};

template <class B>
inline feeds count_line_feeds(const unsigned char* bytes, std::size_t size) {
  feeds f{0, 0};
  std::size_t i = 0;
  for (; i + BLOCK <= size; i += BLOCK) {
    const std::uint64_t lf = B::line_feeds(bytes + i);
    f.count += static_cast<std::size_t>(__builtin_popcountll(lf));
    f.line_start = lf != 0 ? i + 64 - static_cast<std::size_t>(__builtin_clzll(lf)) : f.line_start;
  }
  for (; i < size; ++i) {
    if (bytes[i] == '\n') {
      ++f.count;
      f.line_start = i + 1;
    }
  }
  return f;
}

}  // namespace b90::generic
