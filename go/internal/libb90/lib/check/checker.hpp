// The check: whether a text is exactly what the encoder writes, whitespace aside, and if not the
// first place where it is not. It runs in blocks; a kernel per instruction set does the steps
// that look at every byte, and the byte-by-byte reference takes over any block they cannot
// prove sound.
#pragma once

#include <b90.h>

#include <cstddef>
#include <span>

#include "decode/decode.hpp"

namespace b90 {

// The bytes a block of the check holds; its digits are gathered in a buffer of this size on the
// stack.
inline constexpr std::size_t CHECK_BLOCK_SIZE = 4096;

// What a kernel finds in a block of text.
struct text_summary {
  bool clean;              // every byte is a digit or whitespace
  std::size_t digits;      // how many bytes are digits
  std::size_t line_feeds;  // how many bytes are line feeds
  std::size_t line_start;  // the index after the last line feed; 0 if there is none
};

// The steps of the check that look at every byte. Every kernel gives the scalar one's results;
// it reads and writes only inside the ranges named here.
struct check_kernel {
  const char* name;
  bool (*is_supported)();  // by this CPU
  // Copies the digits of bytes[0, size) to digits[0, ...), in order, and summarises the bytes.
  // Writes only inside digits[0, size).
  text_summary (*scan)(const unsigned char* bytes, std::size_t size, unsigned char* digits);
  // Whether any of the `groups` groups at chars[0, 5 * groups), all digits, is above 2^32 - 1.
  bool (*any_overflow)(const unsigned char* chars, std::size_t groups);
  // Decodes the `groups` groups at chars[0, 5 * groups) into output[0, 4 * groups), which lies
  // apart, as the decoder's decode_groups does, and returns any_overflow of them: one pass
  // where a fault is rare.
  bool (*decode_and_find_overflow)(const unsigned char* chars, std::size_t groups,
                                   unsigned char* output);
  // How many of bytes[0, size) are digits.
  std::size_t (*count_digits)(const unsigned char* bytes, std::size_t size);
  // How many of the `stages` stages at `text`, STAGE_LINE_BYTES each, are, one after the
  // other, exactly what the encoder writes in lines of 76 from a line that starts with a group:
  // ten lines of 76 digits, each ended by a line feed, and no group above 2^32 - 1. Null where a
  // kernel has none.
  std::size_t (*canonical_line_stages)(const unsigned char* text, std::size_t stages);
  // The same, decoding the stages into `output`, 4 * STAGE_GROUPS bytes a stage, as they are
  // checked: the output of a stage found not canonical is not meant to be used. The output lies
  // apart from the text, or at least 4 * STAGE_GROUPS bytes before it.
  std::size_t (*decode_canonical_line_stages)(const unsigned char* text, std::size_t stages,
                                              unsigned char* output);
  // The decoder's kernel of the same instruction set.
  const decode_kernel* decode;
};

// Every kernel in this build, whether this CPU runs it or not; the scalar reference first.
std::span<const check_kernel* const> all_check_kernels();
const check_kernel& scalar_check_kernel();
// The fastest kernel this CPU supports, chosen on the first call.
const check_kernel& best_check_kernel();

// The streaming check of the next `size` bytes of text, on the caller's state.
void check_update(const check_kernel& kernel, b90_checker& checker, const unsigned char* text,
                  std::size_t size);
// The reference, one byte at a time: what check_update must give for any kernel.
void check_bytes(b90_checker& checker, const unsigned char* text, std::size_t size);
// Checks `size` bytes of text at bytes[headroom, ...) and decodes them in place, behind the
// decoder's digits: the bytes of every group that ends before the first fault go to bytes[0,
// ...) and their count is returned. After a fault nothing more is decoded and the decoder holds
// no digits. Requires headroom >= 4.
std::size_t check_and_decode_in_place(const check_kernel& kernel, b90_checker& checker,
                                      b90_decoder& decoder, unsigned char* bytes,
                                      std::size_t headroom, std::size_t size);
// The verdict on the text so far, as if it ended there.
b90_check_result check_verdict(const b90_checker& checker);

}  // namespace b90
