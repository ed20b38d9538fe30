// The reference: the plain loop that defines what every kernel must produce.
#include "dispatch/cpu_features.hpp"
#include "encode/kernels/kernels.hpp"

namespace b90::encode_kernels {

void encode_groups_scalar(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  for (std::size_t g = 0; g < groups; ++g) {
    encode_group(load_group_value(bytes + g * GROUP_BYTES), chars + g * GROUP_CHARS);
  }
}

const encode_kernel SCALAR{"scalar", cpu::always, encode_groups_scalar, nullptr};

}  // namespace b90::encode_kernels
