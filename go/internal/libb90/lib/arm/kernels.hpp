// The aarch64 kernels, each its block type run through the loops of lib/generic/.
#pragma once

#include "dispatch/kernel.hpp"

namespace b90::arm {

extern const kernel NEON;

}  // namespace b90::arm
