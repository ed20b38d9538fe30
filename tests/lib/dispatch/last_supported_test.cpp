// The rule that picks a kernel: the last one of the list that the CPU supports, the reference
// when no other is.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "decode/base90_decode.hpp"
#include "dispatch/last_supported.hpp"
#include "encode/base90_encode.hpp"

namespace b90 {
namespace {

struct fake_kernel {
  const char* name;
  bool (*is_supported)();
};

bool yes() {
  return true;
}
bool no() {
  return false;
}

const fake_kernel REFERENCE{"reference", yes};
const fake_kernel OLDER{"older", yes};
const fake_kernel NEWER{"newer", yes};
const fake_kernel MISSING{"missing", no};

TEST(KernelChoice, TheLastSupportedKernelOfTheList) {
  const struct {
    std::vector<const fake_kernel*> kernels;
    const fake_kernel* chosen;
  } cases[] = {
      {{&REFERENCE}, &REFERENCE},
      {{&REFERENCE, &MISSING}, &REFERENCE},      // only the reference is supported
      {{&REFERENCE, &OLDER, &MISSING}, &OLDER},  // the last one is not
      {{&REFERENCE, &MISSING, &NEWER}, &NEWER},  // one in the middle is not
      {{&REFERENCE, &OLDER, &NEWER}, &NEWER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kernels.back()->name);
    EXPECT_EQ(&last_supported<fake_kernel>(c.kernels), c.chosen);
  }
}

TEST(KernelChoice, IsMadeOnceAndKept) {
  std::atomic<const fake_kernel*> chosen{nullptr};
  const std::vector<const fake_kernel*> kernels = {&REFERENCE, &OLDER};
  EXPECT_EQ(&chosen_once<fake_kernel>(chosen, kernels), &OLDER);
  const std::vector<const fake_kernel*> others = {&REFERENCE};
  EXPECT_EQ(&chosen_once<fake_kernel>(chosen, others), &OLDER);
}

TEST(KernelChoice, TheKernelsOfThisBuildAreSupportedAndLedByTheReference) {
  EXPECT_TRUE(best_decode_kernel().is_supported());
  EXPECT_TRUE(best_encode_kernel().is_supported());
  EXPECT_EQ(all_decode_kernels().front(), &scalar_decode_kernel());
  EXPECT_EQ(all_encode_kernels().front(), &scalar_encode_kernel());
}

}  // namespace
}  // namespace b90
