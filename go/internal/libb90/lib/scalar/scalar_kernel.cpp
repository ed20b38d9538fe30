// The scalar kernel: the plain loops of reference.hpp, and the check a byte at a time.
#include <cstring>

#include "check/checker.hpp"
#include "dispatch/entry.hpp"
#include "scalar/kernels.hpp"
#include "scalar/reference.hpp"

namespace b90::scalar {

namespace {

// The digits are gathered a piece at a time behind the carry, each piece read before the bytes
// of its groups are written, so that decoding in place they never reach text not yet read.
decode_result decode(decode_job& job) {
  constexpr std::size_t PIECE = 256;
  unsigned char digits[GROUP_CHARS - 1 + PIECE];
  std::size_t held = job.carry_size;
  std::memcpy(digits, job.carry, held);
  std::size_t written = 0;
  for (std::size_t i = 0; i < job.size; i += PIECE) {
    const std::size_t piece = job.size - i < PIECE ? job.size - i : PIECE;
    held += reference::compact(job.text + i, piece, digits + held);
    const std::size_t groups = held / GROUP_CHARS;
    if (job.room - written < groups * GROUP_BYTES) {
      return {0, false};
    }
    reference::decode_groups(digits, groups, job.out + written);
    written += groups * GROUP_BYTES;
    held -= groups * GROUP_CHARS;
    std::memmove(digits, digits + groups * GROUP_CHARS, held);
  }
  if (job.counts != nullptr) {
    job.counts->general += job.size;
  }
  job.carry_size = held;
  std::memcpy(job.carry, digits, held);
  return {written, true};
}

std::size_t check(check_job& job) {
  if (job.counts != nullptr) {
    job.counts->reference += job.size;
  }
  return check_range(*job.checker, job.decoder, job.text, job.size, job.out);
}

}  // namespace

const kernel SCALAR{
    "scalar", cpu::always, false, decode, check, reference::count_digits, reference::encode_groups,
    nullptr};

}  // namespace b90::scalar
