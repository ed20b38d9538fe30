// How many digits a piece of text holds, for the JavaScript side to size its output exactly
// before decoding: the check kernel's count, at the decoder's speed.
#include <cstddef>

#include "dispatch/kernel.hpp"

extern "C" unsigned char* text();

extern "C" __attribute__((export_name("digits"))) std::size_t digits(std::size_t size) {
  return b90::best_kernel().count_digits(text(), size);
}
