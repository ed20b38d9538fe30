// Strict decoding against the check and the reference decoder: over random texts in every layout
// with random faults, cut into random pieces, on every kernel, the fault strict decoding finds is
// the check's in kind, offset, line and column, and its bytes are those of the groups that end
// before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "check/checker.hpp"
#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "guarded_buffer.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

// Verdicts compare and print whole; beside the C type, for argument-dependent lookup to find.
static bool operator==(const b90_check_result& a, const b90_check_result& b) {
  return a.fault == b.fault && a.offset == b.offset && a.line == b.line && a.column == b.column;
}

static std::ostream& operator<<(std::ostream& out, const b90_check_result& r) {
  return out << "fault " << r.fault << " at " << r.offset << " (" << r.line << ":" << r.column
             << ")";
}

namespace b90 {
namespace {

using StrictDecoding = support::EveryCheckKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(StrictDecoding, all_check_kernels);

// The reference's verdict, a byte at a time.
b90_check_result reference_verdict(const std::string& text) {
  b90_checker checker;
  b90_checker_init(&checker);
  check_bytes(checker, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return check_verdict(checker);
}

// The bytes of the groups that end before `end`, by the scalar kernel.
std::string groups_before(const std::string& text, std::size_t end) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < end; ++i) {
    digits += is_significant(static_cast<unsigned char>(text[i]));
  }
  return support::decode_text(text.substr(0, end), scalar_decode_kernel())
      .substr(0, digits / GROUP_CHARS * GROUP_BYTES);
}

// Random piece sizes: many small ones, some across a block, some long.
std::vector<std::size_t> random_pieces(std::mt19937& random) {
  std::vector<std::size_t> pieces(1 + random() % 6);
  for (std::size_t& piece : pieces) {
    const std::size_t most[] = {7, 300, 5000, 70000};
    piece = 1 + random() % most[random() % 4];
  }
  return pieces;
}

struct strict_outcome {
  b90_check_result verdict;
  std::string bytes;
};

// Strict decoding of `text` in `pieces`, each at the end of a buffer that ends at a guard page
// or just behind one that starts at a guard page, by turns.
strict_outcome decode_strictly(const check_kernel& kernel, const std::string& text,
                               const std::vector<std::size_t>& pieces) {
  b90_checker checker;
  b90_decoder decoder;
  b90_checker_init(&checker);
  b90_decoder_init(&decoder);
  strict_outcome outcome;
  std::size_t position = 0;
  for (std::size_t i = 0; position < text.size() || i == 0; ++i) {
    const std::size_t size = std::min(pieces[i % pieces.size()], text.size() - position);
    support::guarded_buffer buffer(
        std::string(B90_IN_PLACE_HEADROOM, '\0') + text.substr(position, size),
        i % 2 == 0 ? support::flush_with::end : support::flush_with::start);
    const std::size_t written = check_and_decode_in_place(kernel, checker, decoder, buffer.data(),
                                                          B90_IN_PLACE_HEADROOM, size);
    outcome.bytes += buffer.view().substr(0, written);
    position += size;
    if (checker.result.fault != B90_CANONICAL) {
      EXPECT_EQ(decoder.carry_size, 0) << "the decoder holds digits after a fault";
    }
  }
  b90_checker_finish(&checker, &outcome.verdict);
  return outcome;
}

TEST_P(StrictDecoding, FindsTheChecksFaultAndWritesTheGroupsBeforeIt) {
  const std::string digits =
      support::reference_encode(support::random_bytes(3 * CHECK_BLOCK_SIZE, 41));
  std::mt19937 random(42);
  for (std::uint32_t round = 0; round < 150; ++round) {
    const support::layout& layout =
        support::layouts()[round % support::layouts().size()];
    const std::size_t length = random() % digits.size();
    const std::string text =
        support::damaged(support::laid_out(digits.substr(0, length), layout, round),
                         random() % 4, round);
    const std::vector<std::size_t> pieces = random_pieces(random);
    const b90_check_result expected = reference_verdict(text);
    b90_check_result checked{};
    ASSERT_EQ(b90_check(text.data(), text.size(), &checked), B90_OK);
    ASSERT_EQ(checked, expected) << layout.name << ", round " << round;
    const std::size_t end =
        expected.fault == B90_CANONICAL ? text.size() : static_cast<std::size_t>(expected.offset);
    const strict_outcome got = decode_strictly(kernel(), text, pieces);
    ASSERT_EQ(got.verdict, expected) << layout.name << ", round " << round << ", pieces of "
                                     << pieces[0];
    ASSERT_EQ(got.bytes, groups_before(text, end))
        << layout.name << ", round " << round << ", pieces of " << pieces[0];
  }
}

}  // namespace
}  // namespace b90
