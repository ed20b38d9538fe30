// The scalar kernel: the reference, which every other kernel must equal.
#pragma once

#include "dispatch/kernel.hpp"

namespace b90::scalar {

extern const kernel SCALAR;

}  // namespace b90::scalar
