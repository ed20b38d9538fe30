// With B90_KERNEL naming a kernel this CPU lacks, the library runs another; a test program
// that includes this is skipped instead, saying why.
#pragma once

#include <b90.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace b90::support {

class requested_kernel_runs : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* requested = std::getenv("B90_KERNEL");
    const char* running = b90_kernel();
    if (requested != nullptr && *requested != '\0' &&
        (running == nullptr || std::strcmp(running, requested) != 0)) {
      GTEST_SKIP() << "this machine does not run the " << requested << " kernel";
    }
  }
};

inline ::testing::Environment* const REQUESTED_KERNEL =
    ::testing::AddGlobalTestEnvironment(new requested_kernel_runs);

}  // namespace b90::support
