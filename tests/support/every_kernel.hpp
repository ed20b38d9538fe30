// Runs a test once for every kernel in the build; kernels this CPU lacks are reported skipped.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "decode/base90_decode.hpp"

namespace b90::testing {

class EveryKernel : public ::testing::TestWithParam<const decode_kernel*> {
 protected:
  void SetUp() override {
    if (!kernel().is_supported()) {
      GTEST_SKIP() << "this CPU does not run the " << kernel().name << " kernel";
    }
  }
  const decode_kernel& kernel() const { return *GetParam(); }
};

inline std::string kernel_test_name(const ::testing::TestParamInfo<const decode_kernel*>& info) {
  std::string name;
  for (const char c : std::string(info.param->name)) {
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  return name;
}

}  // namespace b90::testing

#define B90_INSTANTIATE_FOR_EVERY_KERNEL(suite)                                \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::b90::all_kernels()), \
                           ::b90::testing::kernel_test_name)
