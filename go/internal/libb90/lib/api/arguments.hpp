// The argument checks every call of the C API shares.
#pragma once

#include <cstddef>

namespace b90::api {

// An input of `size` bytes and an output of `capacity` bytes may be null only when empty; the
// count of bytes written must have somewhere to go, and starts at 0.
inline bool valid_buffers(const void* input, std::size_t size, const void* output,
                          std::size_t capacity, std::size_t* written) {
  if (written == nullptr) {
    return false;
  }
  *written = 0;
  return (input != nullptr || size == 0) && (output != nullptr || capacity == 0);
}

}  // namespace b90::api
