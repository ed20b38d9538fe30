// Strict decoding against the check and a plain decoder: over random texts in every layout with
// random faults, cut into random pieces, on every kernel, the fault strict decoding finds is the
// reference's in kind, offset, line and column, and its bytes are those of the groups that end
// before it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using StrictDecoding = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(StrictDecoding);

// Random piece sizes: small ones, some across a batch, some long.
std::vector<std::size_t> random_pieces(std::mt19937& random) {
  std::vector<std::size_t> pieces(1 + random() % 6);
  for (std::size_t& piece : pieces) {
    const std::size_t most[] = {7, 300, 5000, 70000};
    piece = 1 + random() % most[random() % 4];
  }
  return pieces;
}

TEST_P(StrictDecoding, FindsTheChecksFaultAndWritesTheGroupsBeforeIt) {
  const std::string digits = support::reference_encode(support::random_bytes(12000, 41));
  std::mt19937 random(42);
  for (std::uint32_t round = 0; round < 150; ++round) {
    const support::layout& layout = support::layouts()[round % support::layouts().size()];
    const std::size_t length = random() % digits.size();
    const std::string text = support::damaged(
        support::laid_out(digits.substr(0, length), layout, round), random() % 4, round);
    const std::vector<std::size_t> pieces = random_pieces(random);
    const support::check_outcome expected = support::check_text_by_reference(text);
    const auto where = ::testing::Message()
                       << layout.name << ", round " << round << ", pieces of " << pieces[0];
    b90_check_result whole{};
    ASSERT_EQ(b90_check(text.data(), text.size(), &whole), B90_OK);
    ASSERT_EQ((support::check_outcome{whole, expected.offset, expected.line}), expected) << where;
    ASSERT_EQ(support::check_text(text, kernel(), pieces), expected) << where;
    const support::strict_outcome strict = support::decode_strictly(text, kernel(), pieces);
    ASSERT_EQ(strict.check, expected) << where;
    const std::size_t end = expected.verdict.fault == B90_CANONICAL
                                ? text.size()
                                : static_cast<std::size_t>(expected.verdict.offset);
    ASSERT_EQ(strict.bytes, support::groups_before(text, end)) << where;
  }
}

}  // namespace
}  // namespace b90
