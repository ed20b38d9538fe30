// With B90_KERNEL naming a kernel this CPU lacks, the library runs another; a test program
// that includes this is skipped instead, saying why. GTEST_SKIP in a global environment does not
// mark the tests skipped in every GoogleTest (1.12 reports them passed), so the program says so
// as the CLI scripts do and exits with status 77, which CTest takes for a skip.
#pragma once

#include <b90.h>
#include <gtest/gtest.h>

#include <cstdio>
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
      std::printf("skipped: B90_KERNEL=%s, but %s runs: this build or this CPU lacks %s\n",
                  requested, running == nullptr ? "another kernel" : running, requested);
      std::fflush(stdout);
      std::exit(77);
    }
  }
};

inline ::testing::Environment* const REQUESTED_KERNEL =
    ::testing::AddGlobalTestEnvironment(new requested_kernel_runs);

}  // namespace b90::support
