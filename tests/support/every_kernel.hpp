// Runs a test once for every kernel in the build; kernels this CPU lacks are reported skipped.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "dispatch/kernel.hpp"

namespace b90 {

// Parameterised tests print the kernel's name, not its address.
inline void PrintTo(const kernel* k, std::ostream* out) {
  *out << k->name;
}

}  // namespace b90

namespace b90::support {

class EveryKernel : public ::testing::TestWithParam<const kernel*> {
 protected:
  void SetUp() override {
    if (!kernel().is_supported()) {
      GTEST_SKIP() << "this CPU does not run the " << kernel().name << " kernel";
    }
  }
  const b90::kernel& kernel() const { return *GetParam(); }
};

// Test names carry the kernel's name.
struct kernel_test_name {
  std::string operator()(const ::testing::TestParamInfo<const kernel*>& info) const {
    std::string name;
    for (const char c : std::string(info.param->name)) {
      name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    }
    return name;
  }
};

}  // namespace b90::support

#define B90_INSTANTIATE_FOR_EVERY_KERNEL(suite)                                \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::b90::all_kernels()), \
                           ::b90::support::kernel_test_name())
