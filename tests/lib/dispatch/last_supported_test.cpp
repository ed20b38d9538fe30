// The rule that picks a kernel: the last one of the list that the CPU supports, the reference
// when no other is.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "check/checker.hpp"
#include "decode/decode.hpp"
#include "dispatch/last_supported.hpp"
#include "encode/encode.hpp"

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

// b90_kernel and B90_KERNEL speak of one name for all three: the lists must agree.
TEST(KernelChoice, EveryDirectionHasTheSameKernels) {
  std::vector<std::string> decode;
  std::vector<std::string> encode;
  std::vector<std::string> check;
  for (const decode_kernel* kernel : all_decode_kernels()) {
    decode.emplace_back(kernel->name);
  }
  for (const encode_kernel* kernel : all_encode_kernels()) {
    encode.emplace_back(kernel->name);
  }
  for (const check_kernel* kernel : all_check_kernels()) {
    check.emplace_back(kernel->name);
  }
  EXPECT_EQ(encode, decode);
  EXPECT_EQ(check, decode);
}

}  // namespace
}  // namespace b90
