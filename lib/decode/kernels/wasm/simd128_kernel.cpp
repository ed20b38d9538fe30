// 16 bytes a step in WebAssembly with SIMD128, which a module either has throughout or not at
// all: the host that instantiates it runs it.
#include <wasm_simd128.h>

#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/wasm/digit_packing.hpp"
#include "decode/kernels/wasm/group_parts.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::decode_kernels {

namespace {

struct simd128_blocks {
  static constexpr std::size_t SIZE = 16;

  static bool all_significant(const unsigned char* bytes) {
    return wasm_i8x16_all_true(
        wasm_v128_and(wasm::significant_bytes(wasm_v128_load(bytes)),
                      wasm::significant_bytes(wasm_v128_load(bytes + SIZE))));
  }

  static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const v128_t block = wasm_v128_load(bytes);
    return wasm::left_pack_16(block, wasm::significant_bytes(block), out);
  }

  static std::size_t first_line_feed(const unsigned char* bytes) {
    return wasm::first_line_feed(wasm_v128_load(bytes));
  }

  static bool move_digits(const unsigned char* bytes, std::size_t size, unsigned char* out) {
    return wasm::move_digits(bytes, size, out);
  }
};

B90_KERNEL_ENTRY std::size_t compact(const unsigned char* from, std::size_t size,
                                     unsigned char* to) {
  return compact_blocks<simd128_blocks>(from, size, to);
}

// Four groups a step; the top digit adds x65610000, modulo 2^32.
void decode_groups(const unsigned char* chars, std::size_t groups, unsigned char* output) {
  std::size_t g = 0;
  for (; g + 4 <= groups; g += 4) {
    wasm_v128_store(output + g * GROUP_BYTES,
                    wasm::group_values(wasm::four_groups(chars + g * GROUP_CHARS)));
  }
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

const decode_kernel SIMD128{"simd128", cpu::always, compact, decode_groups, nullptr};

}  // namespace b90::decode_kernels
