// The check: whether a text is exactly what the encoder writes, whitespace aside, and if not the
// first place where it is not. The reference here takes a byte at a time; the kernels' loop
// (generic/check.hpp) takes whole batches it can prove sound and hands it every other.
#pragma once

#include <b90.h>

#include <cstddef>
#include <cstdint>

#include "dispatch/kernel.hpp"
#include "format/format.hpp"

namespace b90 {

// The weight of each digit of a group, least significant first.
inline constexpr std::uint64_t DIGIT_WEIGHTS[GROUP_CHARS] = {
    1, DIGIT_BASE, PAIR_WEIGHT, std::uint64_t{PAIR_WEIGHT} * DIGIT_BASE, TOP_DIGIT_WEIGHT};

constexpr bool is_canonical(const b90_checker& checker) {
  return checker.result.fault == B90_CANONICAL;
}

inline b90_check_result fault_at(b90_fault fault, const b90_text_position& where) {
  return {fault, where.offset, where.line + 1, where.offset - where.line_start + 1};
}

// The reference: the check of text[0, size), a byte at a time; what every kernel must find.
void check_bytes(b90_checker& checker, const unsigned char* text, std::size_t size);

// The reference for strict decoding too: checks text[0, size) a byte at a time and, with a
// decoder, decodes the groups that end before the first fault behind its digits into `out`,
// returning the bytes written. `out` lies apart, or up to B90_IN_PLACE_HEADROOM bytes before
// the text, in the same buffer. With a fault, the decoder is left holding no digits.
std::size_t check_range(b90_checker& checker, b90_decoder* decoder, const unsigned char* text,
                        std::size_t size, unsigned char* out);

// The verdict on the text so far, as if it ended there.
b90_check_result check_verdict(const b90_checker& checker);

}  // namespace b90
