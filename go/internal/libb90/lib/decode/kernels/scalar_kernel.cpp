// The reference: the plain loops that define what every kernel must produce.
#include "decode/kernels/kernels.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::decode_kernels {

std::size_t compact_scalar(const unsigned char* from, unsigned char* to, std::size_t write,
                           std::size_t read, std::size_t end) {
  // Every byte is copied; the write position moves on only past significant ones.
  for (; read < end; ++read) {
    const unsigned char c = from[read];
    to[write] = c;
    write += is_significant(c);
  }
  return write;
}

void decode_groups_scalar(const unsigned char* chars, std::size_t groups, unsigned char* output) {
  for (std::size_t g = 0; g < groups; ++g) {
    store_group_value(decode_group(chars + g * GROUP_CHARS), output + g * GROUP_BYTES);
  }
}

namespace {

std::size_t compact(const unsigned char* from, std::size_t size, unsigned char* to) {
  return compact_scalar(from, to, 0, 0, size);
}

}  // namespace

const decode_kernel SCALAR{"scalar", cpu::always, compact, decode_groups_scalar, nullptr};

}  // namespace b90::decode_kernels
