// The rule that picks a kernel: the last one of the list that the CPU supports, the reference
// when no other is.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "dispatch/last_supported.hpp"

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

TEST(KernelChoice, TheKernelNamedWhereTheCpuRunsIt) {
  const std::vector<const fake_kernel*> kernels = {&REFERENCE, &OLDER, &MISSING, &NEWER};
  const struct {
    const char* requested;
    const fake_kernel* named;  // what b90_kernel reports: null for a name it refuses
    const fake_kernel* chosen;
  } cases[] = {
      {"reference", &REFERENCE, &REFERENCE},
      {"older", &OLDER, &OLDER},
      {"missing", nullptr, &NEWER},  // not run by this CPU
      {"unknown", nullptr, &NEWER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(supported_kernel_named<fake_kernel>(kernels, c.requested), c.named);
    EXPECT_EQ(&chosen_kernel<fake_kernel>(kernels, c.requested), c.chosen);
  }
  EXPECT_EQ(&chosen_kernel<fake_kernel>(kernels, nullptr), &NEWER);
}

TEST(KernelChoice, IsMadeOnceAndKept) {
  std::atomic<const fake_kernel*> chosen{nullptr};
  const std::vector<const fake_kernel*> kernels = {&REFERENCE, &OLDER};
  EXPECT_EQ(&chosen_once<fake_kernel>(chosen, kernels), &OLDER);
  const std::vector<const fake_kernel*> others = {&REFERENCE};
  EXPECT_EQ(&chosen_once<fake_kernel>(chosen, others), &OLDER);
}

}  // namespace
}  // namespace b90
