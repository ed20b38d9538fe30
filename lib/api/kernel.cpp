// Which kernel the calls run on, for the programs to report and to refuse a B90_KERNEL they
// cannot follow.
#include <b90.h>

#include "decode/decode.hpp"
#include "dispatch/last_supported.hpp"

using namespace b90;

const char* b90_kernel(void) {
  // The three lists name the same kernels; the decoder's speaks for all.
  const char* requested = requested_kernel();
  if (requested != nullptr && supported_kernel_named(all_decode_kernels(), requested) == nullptr) {
    return nullptr;
  }
  return best_decode_kernel().name;
}
