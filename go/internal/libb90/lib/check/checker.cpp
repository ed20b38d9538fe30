#include "check/checker.hpp"

#include <cstdint>
#include <cstring>
#include <optional>

#include "format/format.hpp"

namespace b90 {

namespace {

// The weight of each digit of a group, least significant first.
constexpr std::uint64_t DIGIT_WEIGHTS[GROUP_CHARS] = {
    1, DIGIT_BASE, PAIR_WEIGHT, std::uint64_t{PAIR_WEIGHT} * DIGIT_BASE, TOP_DIGIT_WEIGHT};

b90_check_result fault_at(b90_fault fault, const b90_text_position& where) {
  return {fault, where.offset, where.line + 1, where.offset - where.line_start + 1};
}

// A group of `digits` digits (2 to 4) at the end stands for digits - 1 bytes.
constexpr bool fits_final_group(std::uint64_t value, unsigned digits) {
  return value < std::uint64_t{1} << (8 * (digits - 1));
}

constexpr bool is_canonical(const b90_checker& checker) {
  return checker.result.fault == B90_CANONICAL;
}

// Moves `position` past a block of `size` bytes that the summary describes.
void advance(b90_text_position& position, std::size_t size, const text_summary& summary) {
  if (summary.line_feeds > 0) {
    position.line += summary.line_feeds;
    position.line_start = position.offset + summary.line_start;
  }
  position.offset += size;
}

// The place of bytes[index] in a block that starts at `start`, found by walking back from
// the block's end, which lies at `end`.
b90_text_position place_of(const unsigned char* bytes, std::size_t size, std::size_t index,
                           const b90_text_position& start, const b90_text_position& end) {
  b90_text_position place{start.offset + index, end.line, end.line_start};
  std::size_t i = size;
  while (i > index) {
    place.line -= bytes[--i] == '\n';
  }
  if (place.line != end.line) {
    // Its line starts after the line feed before it, in this block or before.
    place.line_start = start.line_start;
    for (i = index; i > 0; --i) {
      if (bytes[i - 1] == '\n') {
        place.line_start = start.offset + i;
        break;
      }
    }
  }
  return place;
}

// The index of the first of the last `digits` digits of bytes[0, size), which has them.
std::size_t start_of_last_digits(const unsigned char* bytes, std::size_t size, std::size_t digits) {
  std::size_t i = size;
  while (digits > 0) {
    digits -= is_significant(bytes[--i]);
  }
  return i;
}

// A block the kernel found to hold only digits and whitespace, with the group carried in from
// before completed and in range: only its own groups are still to be proven in range.
struct scanned_block {
  text_summary summary;
  std::size_t used;    // its first digits, which complete the group carried in
  std::size_t groups;  // the whole groups after them
  std::uint64_t value;
  std::size_t held;
};

// Scans one block with the kernel, its digits gathered in `digits`; nothing when the block
// cannot be sound as the kernel sees it. The state is not changed.
std::optional<scanned_block> scan_block(const check_kernel& kernel, const b90_checker& c,
                                        const unsigned char* text, std::size_t size,
                                        unsigned char* digits) {
  const text_summary summary = kernel.scan(text, size, digits);
  if (!summary.clean) {
    return std::nullopt;
  }
  const std::size_t count = summary.digits;
  std::uint64_t value = c.value;
  std::size_t held = c.digits;
  std::size_t used = 0;
  if (held > 0) {
    for (; held < GROUP_CHARS && used < count; ++held, ++used) {
      value += (digits[used] - DIGIT_OFFSET) * DIGIT_WEIGHTS[held];
    }
    if (held == GROUP_CHARS) {
      if (value > UINT32_MAX) {
        return std::nullopt;
      }
      held = 0;
      value = 0;
    }
  }
  return scanned_block{summary, used, (count - used) / GROUP_CHARS, value, held};
}

// Takes a scanned block whose groups are all in range into the state.
void take_block(b90_checker& c, const unsigned char* text, std::size_t size,
                const unsigned char* digits, const scanned_block& block) {
  const b90_text_position start = c.next;
  advance(c.next, size, block.summary);
  std::uint64_t value = block.value;
  std::size_t held = block.held;
  const std::size_t first = block.used + block.groups * GROUP_CHARS;
  const std::size_t rest = block.summary.digits - first;
  if (held == 0 && rest > 0) {
    // A group starts in this block and is not finished in it.
    for (std::size_t i = 0; i < rest; ++i) {
      value += (digits[first + i] - DIGIT_OFFSET) * DIGIT_WEIGHTS[i];
    }
    held = rest;
    c.group_start = place_of(text, size, start_of_last_digits(text, size, rest), start, c.next);
  }
  c.value = value;
  c.digits = static_cast<unsigned char>(held);
}

// Checks one block with the kernel, its digits gathered in `digits`, and returns whether it
// proved the block sound; if not, the state is as it was.
bool check_block(const check_kernel& kernel, b90_checker& c, const unsigned char* text,
                 std::size_t size, unsigned char* digits) {
  const std::optional<scanned_block> block = scan_block(kernel, c, text, size, digits);
  if (!block || kernel.any_overflow(digits + block->used, block->groups)) {
    return false;
  }
  take_block(c, text, size, digits, *block);
  return true;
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

namespace {

// After a fault only the place goes on, at the kernel's speed: moves it past bytes[0, size),
// their digits gathered a block at a time in `digits`, CHECK_BLOCK_SIZE bytes.
void move_past(const check_kernel& kernel, b90_checker& c, const unsigned char* text,
               std::size_t size, unsigned char* digits) {
  while (size > 0) {
    const std::size_t block = size < CHECK_BLOCK_SIZE ? size : CHECK_BLOCK_SIZE;
    advance(c.next, block, kernel.scan(text, block, digits));
    text += block;
    size -= block;
  }
}

// Checks bytes[0, size) a block at a time. Not inlined, so that its callers hold one frame of
// its buffer, not one for each call: the programs run on small stacks.
__attribute__((noinline)) void check_blocks(const check_kernel& kernel, b90_checker& c,
                                            const unsigned char* text, std::size_t size) {
  unsigned char digits[CHECK_BLOCK_SIZE];
  while (size > 0) {
    const std::size_t block = size < CHECK_BLOCK_SIZE ? size : CHECK_BLOCK_SIZE;
    if (!is_canonical(c)) {
      move_past(kernel, c, text, size, digits);
      return;
    }
    if (c.has_pending || !check_block(kernel, c, text, block, digits)) {
      check_bytes(c, text, block);
    }
    text += block;
    size -= block;
  }
}

// Whether the checker stands where stages of the encoder's lines may start: at a line's start,
// with no group unfinished and nothing found.
bool at_line_stages(const b90_checker& c) {
  return is_canonical(c) && c.has_pending == 0 && c.digits == 0 &&
         c.next.offset == c.next.line_start;
}

// Moves the checker past `stages` canonical stages of the encoder's lines.
void move_over_line_stages(b90_checker& c, std::size_t stages) {
  c.next.offset += stages * STAGE_LINE_BYTES;
  c.next.line += stages * 10;
  c.next.line_start = c.next.offset;
}

}  // namespace

void check_update(const check_kernel& kernel, b90_checker& c, const unsigned char* text,
                  std::size_t size) {
  if (kernel.canonical_line_stages != nullptr && size >= LINE_STAGES_WORTH_TRYING &&
      is_canonical(c)) {
    // Text in the encoder's lines goes a stage of lines at a time, once the checker stands at
    // the start of a line that starts with a group.
    const std::size_t until = at_line_stages(c) ? 0 : line_stages_start(text, size, c.digits);
    check_blocks(kernel, c, text, until);
    text += until;
    size -= until;
    if (at_line_stages(c)) {
      const std::size_t stages = kernel.canonical_line_stages(text, size / STAGE_LINE_BYTES);
      move_over_line_stages(c, stages);
      text += stages * STAGE_LINE_BYTES;
      size -= stages * STAGE_LINE_BYTES;
    }
  }
  check_blocks(kernel, c, text, size);
}

std::size_t check_and_decode_in_place(const check_kernel& kernel, b90_checker& c, b90_decoder& d,
                                      unsigned char* bytes, std::size_t headroom,
                                      std::size_t size) {
  // The decoder's digits go in front of each block's, so the groups decode in one run.
  constexpr std::size_t HELD = GROUP_CHARS - 1;
  unsigned char digits[HELD + CHECK_BLOCK_SIZE];
  const unsigned char* const text = bytes + headroom;
  std::size_t carry = d.carry_size;
  std::size_t written = 0;
  std::size_t position = 0;
  // One go a call at the encoder's lines, a stage of lines at a time, from the first line that
  // starts with a group once the output leaves the room for a stage before the text.
  const bool lines = kernel.decode_canonical_line_stages != nullptr &&
                     size >= LINE_STAGES_IN_PLACE_START + LINE_STAGES_WORTH_TRYING;
  std::size_t stop = lines ? LINE_STAGES_IN_PLACE_START : SIZE_MAX;  // where the blocks stop next
  bool sought = false;
  while (position < size && is_canonical(c)) {
    if (position == stop && !sought) {
      sought = true;
      stop += line_stages_start(text + position, size - position, c.digits);
    }
    if (position == stop) {
      stop = SIZE_MAX;
      if (carry == 0 && at_line_stages(c) && written + STAGE_DATA_BYTES <= headroom + position) {
        const std::size_t stages = kernel.decode_canonical_line_stages(
            text + position, (size - position) / STAGE_LINE_BYTES, bytes + written);
        move_over_line_stages(c, stages);
        written += stages * STAGE_DATA_BYTES;
        position += stages * STAGE_LINE_BYTES;
        continue;
      }
    }
    std::size_t block = size - position < CHECK_BLOCK_SIZE ? size - position : CHECK_BLOCK_SIZE;
    block = stop - position < block ? stop - position : block;
    // The decoder's unfinished group goes in front of the block's digits.
    unsigned char* const run = digits + HELD - carry;
    const std::optional<scanned_block> scanned =
        c.has_pending ? std::nullopt : scan_block(kernel, c, text + position, block, digits + HELD);
    std::size_t count = 0;
    bool sound = false;
    if (scanned) {
      count = scanned->summary.digits;
      std::memcpy(run, d.carry, carry);
      const std::size_t groups = (carry + count) / GROUP_CHARS;
      // The output trails the text still to be read: every five digits give four bytes, and it
      // starts `headroom` bytes before the text. Where it cannot reach this block's text, and
      // the decoder's groups are the checker's, they are decoded and proven in range in one
      // pass; if one is not, the block's text is still there for the reference.
      if (carry == c.digits && written + groups * GROUP_BYTES <= headroom + position) {
        sound = !kernel.decode_and_find_overflow(run, groups, bytes + written);
        if (sound) {
          take_block(c, text + position, block, digits + HELD, *scanned);
        }
      } else {
        sound = !kernel.any_overflow(digits + HELD + scanned->used, scanned->groups);
        if (sound) {
          // Placing the unfinished group reads the block's text, which the output may reach.
          take_block(c, text + position, block, digits + HELD, *scanned);
          kernel.decode->decode_groups(run, groups, bytes + written);
        }
      }
    }
    if (!sound) {
      // The reference decides; only the bytes before a fault it finds are decoded.
      const std::uint64_t start = c.next.offset;
      check_bytes(c, text + position, block);
      const std::size_t kept = is_canonical(c) ? block
                               : c.result.offset > start
                                   ? static_cast<std::size_t>(c.result.offset - start)
                                   : 0;
      count = kernel.scan(text + position, kept, digits + HELD).digits;
      std::memcpy(run, d.carry, carry);
      kernel.decode->decode_groups(run, (carry + count) / GROUP_CHARS, bytes + written);
    }
    const std::size_t groups = (carry + count) / GROUP_CHARS;
    written += groups * GROUP_BYTES;
    carry = (carry + count) % GROUP_CHARS;
    std::memcpy(d.carry, run + groups * GROUP_CHARS, carry);
    position += block;
  }
  if (!is_canonical(c)) {
    // The unfinished group holds the fault or lies after it: it is never written.
    carry = 0;
    move_past(kernel, c, text + position, size - position, digits + HELD);
  }
  d.carry_size = static_cast<unsigned char>(carry);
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
