// The codec driven the way a caller of the library drives it, with the kernel named: whole or
// in pieces, through the streaming calls, decoding, checking and decoding strictly.
#pragma once

#include <b90.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dispatch/kernel.hpp"

namespace b90::support {

// b90encode's line length.
inline constexpr std::size_t ENCODER_LINE_LENGTH = B90_LINE_LENGTH;

// Decodes `text` with a streaming decoder, in pieces of the sizes in `pieces`, taken in turn
// and again from the first (0: all that is left). Every call gets just the most it may write,
// in a buffer that ends at a guard page or by turns starts at one. `counts`, if given, adds up
// the paths the kernel took.
std::string decode_text(std::string_view text, const kernel& k, std::span<const std::size_t> pieces,
                        path_counts* counts = nullptr);

// The same with b90_decoder_update_in_place, each piece at the end of a buffer that ends at a
// guard page, behind the headroom, or by turns at the start of one that starts at one.
std::string decode_text_in_place(std::string_view text, const kernel& k,
                                 std::span<const std::size_t> pieces,
                                 path_counts* counts = nullptr);

// Encodes `data` into its text with a streaming encoder the same way.
std::string encode_text(std::string_view data, const kernel& k, std::size_t line_length,
                        std::span<const std::size_t> pieces);

// The same in pieces of one size (0: in one update).
inline std::string decode_text(std::string_view text, const kernel& k = best_kernel(),
                               std::size_t piece = 0) {
  return decode_text(text, k, std::span(&piece, 1));
}

inline std::string encode_text(std::string_view data, const kernel& k = best_kernel(),
                               std::size_t line_length = ENCODER_LINE_LENGTH,
                               std::size_t piece = 0) {
  return encode_text(data, k, line_length, std::span(&piece, 1));
}

// The check of `text` in pieces: the verdict, and where the checker stood after the last piece.
struct check_outcome {
  b90_check_result verdict;
  std::uint64_t offset;
  std::uint64_t line;
};
bool operator==(const check_outcome& a, const check_outcome& b);
std::ostream& operator<<(std::ostream& out, const check_outcome& o);

check_outcome check_text(std::string_view text, const kernel& k,
                         std::span<const std::size_t> pieces, path_counts* counts = nullptr);

// The reference's check, a byte at a time, in one piece.
check_outcome check_text_by_reference(std::string_view text);

// Strict decoding in place, in pieces placed as decode_text_in_place places them: the check's
// outcome, and the bytes written.
struct strict_outcome {
  check_outcome check;
  std::string bytes;
};
strict_outcome decode_strictly(std::string_view text, const kernel& k,
                               std::span<const std::size_t> pieces, path_counts* counts = nullptr);

// The bytes of the groups whose digits all lie in text[0, end): what strict decoding writes of a
// text whose first fault is at `end`.
std::string groups_before(std::string_view text, std::size_t end);

}  // namespace b90::support
