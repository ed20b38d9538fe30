// Which kernel the calls run on, for the programs to report and to refuse a B90_KERNEL that
// names no kernel at all.
#include <b90.h>

#include <cstring>

#include "dispatch/kernel.hpp"
#include "dispatch/last_supported.hpp"

using namespace b90;

namespace {

// The kernels of every build, on every architecture: a name among them that this build lacks,
// or this CPU cannot run, leaves the choice to the library, as if B90_KERNEL were unset.
constexpr const char* KERNELS_OF_ANY_BUILD[] = {"scalar", "sse4.1", "avx2",
                                                "avx512", "neon",   "simd128"};

bool names_a_kernel(const char* name) {
  for (const char* kernel : KERNELS_OF_ANY_BUILD) {
    if (std::strcmp(kernel, name) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

const char* b90_kernel(void) {
  const char* requested = requested_kernel();
  if (requested != nullptr && !names_a_kernel(requested)) {
    return nullptr;
  }
  return best_kernel().name;
}
