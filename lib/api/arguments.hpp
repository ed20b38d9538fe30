// The argument checks every call of the C API shares.
#pragma once

#include <b90.h>

#include <cstddef>

#include "format/format.hpp"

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

// Whether a stream's state is one the library could have left. The state is caller memory, and
// the kernels size their copies and their room by it: a state written over by something else
// must be refused, not followed out of its buffers.
inline bool valid_state(const b90_decoder& decoder) {
  return decoder.carry_size < GROUP_CHARS;
}

inline bool valid_state(const b90_encoder& encoder) {
  return encoder.carry_size < GROUP_BYTES &&
         (encoder.line_length == 0 ? encoder.column == 0 : encoder.column < encoder.line_length);
}

inline bool valid_state(const b90_checker& checker) {
  return checker.digits < GROUP_CHARS;
}

}  // namespace b90::api
