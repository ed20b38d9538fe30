// The WebAssembly kernel, its block type run through the loops of lib/generic/.
#pragma once

#include "dispatch/kernel.hpp"

namespace b90::wasm {

extern const kernel SIMD128;

}  // namespace b90::wasm
