// Whether a text is exactly what the encoder writes, whitespace aside, and if not the first
// place where it is not.
#include <b90.h>

#include <cstdint>

#include "format/base90_format.hpp"

using namespace b90;

namespace {

// The weight of each digit of a group, least significant first.
constexpr std::uint64_t DIGIT_WEIGHTS[GROUP_CHARS] = {
    1, DIGIT_BASE, DIGIT_BASE* DIGIT_BASE, DIGIT_BASE* DIGIT_BASE* DIGIT_BASE,
    std::uint64_t{DIGIT_BASE} * DIGIT_BASE* DIGIT_BASE* DIGIT_BASE};

// The bytes the encoder puts between characters.
constexpr bool is_whitespace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

b90_check_result fault_at(b90_fault fault, const b90_text_position& where) {
  return {fault, where.offset, where.line + 1, where.offset - where.line_start + 1};
}

// A group of `digits` digits (2 to 4) at the end stands for digits - 1 bytes.
constexpr bool fits_final_group(std::uint64_t value, unsigned digits) {
  return value < std::uint64_t{1} << (8 * (digits - 1));
}

}  // namespace

void b90_checker_init(b90_checker* checker) {
  if (checker != nullptr) {
    *checker = b90_checker{};
  }
}

void b90_checker_update(b90_checker* checker, const void* text, size_t size) {
  if (checker == nullptr || (text == nullptr && size != 0)) {
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(text);
  b90_checker& c = *checker;
  b90_text_position& next = c.next;
  // A skipped byte inside a group is only the first fault if the group itself does not
  // overflow: its first digit comes earlier. It waits in `pending` until the group is whole.
  std::size_t i = 0;
  for (; i < size && c.result.fault == B90_CANONICAL; ++i, ++next.offset) {
    const unsigned char byte = bytes[i];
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
    } else if (byte == '\n') {
      ++next.line;
      next.line_start = next.offset + 1;
    } else if (!is_whitespace(byte)) {
      if (c.digits == 0) {
        c.result = fault_at(B90_NOT_WHITESPACE, next);
      } else if (!c.has_pending) {
        c.has_pending = 1;
        c.pending = next;
      }
    }
  }
  // After a fault only the offset goes on.
  next.offset += size - i;
}

int b90_checker_failed(const b90_checker* checker, b90_check_result* result) {
  if (checker == nullptr || result == nullptr) {
    return 0;
  }
  *result = checker->result;
  return checker->result.fault != B90_CANONICAL;
}

void b90_checker_finish(b90_checker* checker, b90_check_result* result) {
  if (checker == nullptr || result == nullptr) {
    return;
  }
  const b90_checker& c = *checker;
  *result = c.result;
  if (c.result.fault != B90_CANONICAL) {
    return;
  }
  if (c.digits == 1) {
    *result = fault_at(B90_LONE_CHARACTER, c.group_start);
  } else if (c.digits > 1 && !fits_final_group(c.value, c.digits)) {
    *result = fault_at(B90_FINAL_GROUP_OVERFLOW, c.group_start);
  } else if (c.has_pending) {
    *result = fault_at(B90_NOT_WHITESPACE, c.pending);
  }
}

b90_status b90_check(const void* text, size_t size, b90_check_result* result) {
  if (result == nullptr || (text == nullptr && size != 0)) {
    return B90_INVALID_ARGUMENT;
  }
  b90_checker checker;
  b90_checker_init(&checker);
  b90_checker_update(&checker, text, size);
  b90_checker_finish(&checker, result);
  return B90_OK;
}
