// The C API on any input: streaming in random pieces equals one shot, in both directions, in
// place and for the check, whose verdict is the byte-by-byte reference's; one-shot calls given
// exactly the room they ask for succeed inside buffers that end at a guard page; and whatever the
// check accepts re-encodes to the same characters.
#include <b90.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "check/checker.hpp"
#include "codec_calls.hpp"
#include "format/format.hpp"
#include "format/layout.hpp"
#include "guarded_buffer.hpp"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}

std::string one_shot_decode(std::string_view text) {
  const b90::support::guarded_buffer input(text);
  b90::support::guarded_buffer output(b90_decoded_size(input.data(), input.size()));
  std::size_t written = 0;
  require(
      b90_decode(input.data(), input.size(), output.data(), output.size(), &written) == B90_OK &&
          written == output.size(),
      "one-shot decoding into its exact size");
  return std::string(output.view());
}

std::string one_shot_encode(std::string_view data, std::size_t line_length) {
  const b90::support::guarded_buffer input(data);
  b90::support::guarded_buffer output(b90_encoded_size(input.size(), line_length));
  std::size_t written = 0;
  require(b90_encode(input.data(), input.size(), line_length, output.data(), output.size(),
                     &written) == B90_OK &&
              written == output.size(),
          "one-shot encoding into its exact size");
  return std::string(output.view());
}

// The check of `text` in random pieces, with the best kernel through the C API or with the
// byte-by-byte reference; pieces up to a few blocks, so that blocks are split anywhere.
b90_check_result check_in_pieces(std::string_view text, std::minstd_rand& random, bool reference) {
  b90_checker checker;
  b90_checker_init(&checker);
  for (std::size_t position = 0; position < text.size();) {
    const std::size_t largest = random() % 2 == 0 ? 64 : 8000;
    const std::size_t piece = std::min<std::size_t>(1 + random() % largest, text.size() - position);
    const b90::support::guarded_buffer bytes(text.substr(position, piece));
    if (reference) {
      b90::check_bytes(checker, bytes.data(), piece);
    } else {
      b90_checker_update(&checker, bytes.data(), piece);
    }
    position += piece;
  }
  b90_check_result result;
  b90_checker_finish(&checker, &result);
  return result;
}

bool same_verdict(const b90_check_result& a, const b90_check_result& b) {
  return a.fault == b.fault && a.offset == b.offset && a.line == b.line && a.column == b.column;
}

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (b90::is_significant(static_cast<unsigned char>(c))) {
      digits.push_back(c);
    }
  }
  return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::minstd_rand random(static_cast<std::uint32_t>(size) * 2654435761u);
  const std::size_t piece = 1 + random() % 100;
  const std::size_t line_lengths[] = {0, 1, B90_LINE_LENGTH, 1 + random() % 200};
  const std::size_t line_length = line_lengths[random() % 4];

  // The input as text.
  const std::string decoded = one_shot_decode(input);
  require(b90::support::decode_text(input, b90::best_kernel(), piece) == decoded,
          "streaming decoding differs from one shot");
  require(b90::support::decode_text_in_place(input, b90::best_kernel(), std::span(&piece, 1)) ==
              decoded,
          "decoding in place differs from one shot");
  b90_check_result whole;
  require(b90_check(input.data(), input.size(), &whole) == B90_OK, "check status");
  require(same_verdict(check_in_pieces(input, random, false), whole),
          "streaming check differs from one shot");
  require(same_verdict(check_in_pieces(input, random, true), whole),
          "the kernel's check differs from the reference");
  if (whole.fault == B90_CANONICAL) {
    require(one_shot_encode(decoded, 0) == digits_of(input), "accepted text does not re-encode");
  }

  // The input as data.
  const std::string text = one_shot_encode(input, line_length);
  require(b90::support::encode_text(input, b90::best_kernel(), line_length, piece) == text,
          "streaming encoding differs from one shot");
  require(b90_check(text.data(), text.size(), &whole) == B90_OK && whole.fault == B90_CANONICAL,
          "the encoder's text fails the check");
  require(one_shot_decode(text) == input, "round trip");
  return 0;
}
