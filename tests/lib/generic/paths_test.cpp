// The paths text takes: in every layout the line plan is meant for, decoding, the check and
// strict decoding take the bulk of the text by the plan on every kernel that plans lines, and
// text all digits goes straight to the group step; a change that sends them down the general
// path fails here, whatever it does to the speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using Paths = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(Paths);

// The share of the text each job took by the path meant for its layout, whole and in pieces of
// the programs' size and of 4 KiB.
TEST_P(Paths, EveryLayoutGoesByThePathMeantForIt) {
  if (kernel().name == scalar_kernel().name) {
    GTEST_SKIP() << "the scalar kernel has one path";
  }
  const std::string digits = support::reference_encode(support::random_bytes(48000, 16));
  for (const support::layout& layout : support::layouts()) {
    if (layout.ragged || (layout.line_length != 0 && !kernel().plans_lines)) {
      continue;
    }
    const std::string text = support::laid_out(digits, layout);
    const auto meant = [&](const path_counts& counts) {
      return static_cast<double>(layout.line_length == 0 ? counts.straight : counts.planned) /
             static_cast<double>(text.size());
    };
    for (const std::size_t piece : {std::size_t{0}, std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE(::testing::Message() << layout.name << ", pieces of " << piece);
      const std::span<const std::size_t> pieces(&piece, 1);
      path_counts decoded;
      path_counts in_place;
      path_counts checked;
      path_counts strict;
      support::decode_text(text, kernel(), pieces, &decoded);
      support::decode_text_in_place(text, kernel(), pieces, &in_place);
      support::check_text(text, kernel(), pieces, &checked);
      support::decode_strictly(text, kernel(), pieces, &strict);
      // A piece learns its plan in its first two lines and ends in a tail.
      const double least = piece == 4096 ? 0.9 : 0.95;
      EXPECT_GT(meant(decoded), least) << "decoding";
      EXPECT_GT(meant(in_place), least) << "decoding in place";
      EXPECT_GT(meant(checked), least) << "the check";
      EXPECT_GT(meant(strict), least) << "strict decoding";
    }
  }
}

}  // namespace
}  // namespace b90
