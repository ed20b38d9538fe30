// The x86 kernels, each its block type run through the loops of lib/generic/.
#pragma once

#include "dispatch/kernel.hpp"

namespace b90::x86 {

extern const kernel SSE41;
extern const kernel AVX2;
extern const kernel AVX512;

}  // namespace b90::x86
