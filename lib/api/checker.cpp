// The check through the C API: argument checks over the streaming check.
#include <b90.h>

#include "api/api_with_kernel.hpp"
#include "api/arguments.hpp"
#include "check/checker.hpp"

namespace b90::api {

// A null decoder and null output make this a check-only job: the text is read and the checker
// updated, and nothing is decoded. The kernel's return value is therefore dropped.
void checker_update_with(const kernel& k, b90_checker& checker, const unsigned char* text,
                         std::size_t size, path_counts* counts) {
  check_job job{&checker, text, size, nullptr, nullptr, counts};
  k.check(job);
}

std::size_t update_in_place_checked_with(const kernel& k, b90_decoder& decoder,
                                         b90_checker& checker, unsigned char* buffer,
                                         std::size_t size, path_counts* counts) {
  // The text sits behind the headroom while decoded bytes go to the buffer's start, so output
  // begins B90_IN_PLACE_HEADROOM bytes before the input it overwrites.
  check_job job{&checker, buffer + B90_IN_PLACE_HEADROOM, size, &decoder, buffer, counts};
  return k.check(job);
}

}  // namespace b90::api

using namespace b90;

void b90_checker_init(b90_checker* checker) {
  if (checker != nullptr) {
    *checker = b90_checker{};
  }
}

void b90_checker_update(b90_checker* checker, const void* text, size_t size) {
  // With no status to return, a refused call leaves the checker as it was.
  if (checker == nullptr || (text == nullptr && size != 0) || !api::valid_state(*checker)) {
    return;
  }
  api::checker_update_with(best_kernel(), *checker, static_cast<const unsigned char*>(text), size);
}

// Copies the result as it stands, without the check_verdict step that b90_checker_finish applies.
// On a null argument it returns 0 and writes nothing.
int b90_checker_failed(const b90_checker* checker, b90_check_result* result) {
  if (checker == nullptr || result == nullptr) {
    return 0;
  }
  *result = checker->result;
  return checker->result.fault != B90_CANONICAL;
}

void b90_checker_finish(b90_checker* checker, b90_check_result* result) {
  if (checker == nullptr || result == nullptr) {
    return;
  }
  *result = check_verdict(*checker);
}

void b90_checker_position(const b90_checker* checker, uint64_t* offset, uint64_t* line) {
  if (checker == nullptr) {
    return;
  }
  if (offset != nullptr) {
    *offset = checker->next.offset;
  }
  if (line != nullptr) {
    *line = checker->next.line + 1;
  }
}

b90_status b90_decoder_update_in_place_checked(b90_decoder* decoder, b90_checker* checker,
                                               void* buffer, size_t size, size_t* written) {
  // The buffer always holds the headroom, so it is never empty.
  // While the text is canonical the decoder holds the digits the checker counts: the two go
  // together from their init, and the kernels take either's count for both.
  if (!api::valid_buffers(buffer, B90_IN_PLACE_HEADROOM, nullptr, 0, written) ||
      decoder == nullptr || checker == nullptr || !api::valid_state(*decoder) ||
      !api::valid_state(*checker) ||
      (is_canonical(*checker) && decoder->carry_size != checker->digits)) {
    return B90_INVALID_ARGUMENT;
  }
  // Only the decoder carries a finished mark here; by now valid_buffers has already set *written
  // to 0.
  if (decoder->finished) {
    return B90_FINISHED;
  }
  *written = api::update_in_place_checked_with(best_kernel(), *decoder, *checker,
                                               static_cast<unsigned char*>(buffer), size);
  return B90_OK;
}

b90_status b90_check(const void* text, size_t size, b90_check_result* result) {
  if (result == nullptr || (text == nullptr && size != 0)) {
    return B90_INVALID_ARGUMENT;
  }
  // The update below cannot return early unnoticed: null text with a size was refused above, and a
  // fresh checker holds zero digits.
  b90_checker checker;
  b90_checker_init(&checker);
  b90_checker_update(&checker, text, size);
  b90_checker_finish(&checker, result);
  return B90_OK;
}
