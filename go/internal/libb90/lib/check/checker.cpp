#include "check/checker.hpp"

#include <cstring>

#include "format/format.hpp"
#include "scalar/reference.hpp"

namespace b90 {

namespace {

// A group of `digits` digits (2 to 4) at the end stands for digits - 1 bytes.
constexpr bool fits_final_group(std::uint64_t value, unsigned digits) {
  return value < std::uint64_t{1} << (8 * (digits - 1));
}

}  // namespace

void check_bytes(b90_checker& c, const unsigned char* text, std::size_t size) {
  b90_text_position& next = c.next;
  // A skipped byte inside a group is only the first fault if the group itself does not
  // overflow: its first digit comes earlier. It waits in `pending` until the group is whole.
  for (std::size_t i = 0; i < size; ++i, ++next.offset) {
    const unsigned char byte = text[i];
    if (byte == '\n') {
      ++next.line;
      next.line_start = next.offset + 1;
    }
    if (!is_canonical(c)) {
      continue;  // after a fault, only the place goes on
    }
    if (is_significant(byte)) {
      if (c.digits == 0) {
        c.group_start = next;
        c.value = 0;
      }
      c.value += (byte - DIGIT_OFFSET) * DIGIT_WEIGHTS[c.digits];
      if (++c.digits == GROUP_CHARS) {
        c.digits = 0;
        if (c.value > UINT32_MAX) {
          c.result = fault_at(B90_GROUP_OVERFLOW, c.group_start);
        } else if (c.has_pending) {
          c.result = fault_at(B90_NOT_WHITESPACE, c.pending);
        }
      }
    } else if (!is_whitespace(byte)) {
      if (c.digits == 0) {
        c.result = fault_at(B90_NOT_WHITESPACE, next);
      } else if (!c.has_pending) {
        c.has_pending = 1;
        c.pending = next;
      }
    }
  }
}

std::size_t check_range(b90_checker& c, b90_decoder* d, const unsigned char* text, std::size_t size,
                        unsigned char* out) {
  if (!is_canonical(c)) {
    check_bytes(c, text, size);
    return 0;
  }
  const std::uint64_t start = c.next.offset;
  check_bytes(c, text, size);
  if (d == nullptr) {
    return 0;
  }
  const std::size_t kept = is_canonical(c) ? size
                           : c.result.offset > start
                               ? static_cast<std::size_t>(c.result.offset - start)
                               : 0;
  // Gathered a piece at a time behind the decoder's digits, each piece read before the bytes of
  // its groups are written: they never reach text not yet read.
  constexpr std::size_t PIECE = 256;
  unsigned char digits[GROUP_CHARS - 1 + PIECE];
  std::size_t held = d->carry_size;
  std::memcpy(digits, d->carry, held);
  std::size_t written = 0;
  for (std::size_t i = 0; i < kept; i += PIECE) {
    const std::size_t piece = kept - i < PIECE ? kept - i : PIECE;
    held += reference::compact(text + i, piece, digits + held);
    const std::size_t groups = held / GROUP_CHARS;
    reference::decode_groups(digits, groups, out + written);
    written += groups * GROUP_BYTES;
    held -= groups * GROUP_CHARS;
    std::memmove(digits, digits + groups * GROUP_CHARS, held);
  }
  // After a fault the unfinished group holds it or lies after it: it is never written.
  d->carry_size = static_cast<unsigned char>(is_canonical(c) ? held : 0);
  std::memcpy(d->carry, digits, d->carry_size);
  return written;
}

b90_check_result check_verdict(const b90_checker& c) {
  if (!is_canonical(c)) {
    return c.result;
  }
  if (c.digits == 1) {
    return fault_at(B90_LONE_CHARACTER, c.group_start);
  }
  if (c.digits > 1 && !fits_final_group(c.value, c.digits)) {
    return fault_at(B90_FINAL_GROUP_OVERFLOW, c.group_start);
  }
  if (c.has_pending) {
    return fault_at(B90_NOT_WHITESPACE, c.pending);
  }
  return c.result;
}

}  // namespace b90
