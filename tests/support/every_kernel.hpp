// Runs a test once for every kernel in the build; kernels this CPU lacks are reported skipped.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "check/checker.hpp"
#include "decode/decode.hpp"
#include "encode/encode.hpp"

namespace b90 {

// Parameterised tests print the kernel's name, not its address.
inline void PrintTo(const decode_kernel* kernel, std::ostream* out) {
  *out << kernel->name;
}
inline void PrintTo(const encode_kernel* kernel, std::ostream* out) {
  *out << kernel->name;
}
inline void PrintTo(const check_kernel* kernel, std::ostream* out) {
  *out << kernel->name;
}

}  // namespace b90

namespace b90::support {

template <class Kernel>
class EveryKernelOf : public ::testing::TestWithParam<const Kernel*> {
 protected:
  void SetUp() override {
    if (!kernel().is_supported()) {
      GTEST_SKIP() << "this CPU does not run the " << kernel().name << " kernel";
    }
  }
  const Kernel& kernel() const { return *this->GetParam(); }
};

using EveryKernel = EveryKernelOf<decode_kernel>;
using EveryEncodeKernel = EveryKernelOf<encode_kernel>;
using EveryCheckKernel = EveryKernelOf<check_kernel>;

// Test names carry the kernel's name.
struct kernel_test_name {
  template <class Kernel>
  std::string operator()(const ::testing::TestParamInfo<const Kernel*>& info) const {
    std::string name;
    for (const char c : std::string(info.param->name)) {
      name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    }
    return name;
  }
};

}  // namespace b90::support

#define B90_INSTANTIATE_FOR_EVERY_KERNEL(suite, kernels)                   \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::b90::kernels()), \
                           ::b90::support::kernel_test_name())
