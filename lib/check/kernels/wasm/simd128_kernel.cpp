// 16 bytes, or four groups, a step in WebAssembly with SIMD128.
#include <wasm_simd128.h>

#include "check/kernels/check_blocks.hpp"
#include "check/kernels/kernels.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/wasm/digit_packing.hpp"
#include "decode/kernels/wasm/group_parts.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::check_kernels {

namespace {

using decode_kernels::wasm::significant_bytes;

// Whitespace as all-ones bytes: the entry at a byte's low four bits is the one whitespace byte
// with those bits, so a byte is whitespace when it equals its entry. The other entries are 0,
// which no byte with those low bits equals (an entry of 255 would let 0xFF pass).
inline v128_t whitespace_bytes(v128_t block) {
  const v128_t table = wasm_u8x16_make(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0);
  // Masking with 0x0F keeps each index below 16, since a swizzle gives 0 for larger ones. '\n'
  // (0x0A) reads entry 10 and matches; '*' (0x2A) reads the same entry and does not.
  return wasm_i8x16_eq(wasm_i8x16_swizzle(table, wasm_v128_and(block, wasm_u8x16_splat(0x0F))),
                       block);
}

struct simd128_blocks {
  static constexpr std::size_t SIZE = 16;
  static constexpr std::size_t GROUPS = 4;
  static constexpr std::size_t READS = 20;

  // A byte that is neither digit nor whitespace clears the first result, yet the digits around it
  // are still packed and counted.
  static block_scan scan(const unsigned char* bytes, unsigned char* digits) {
    const v128_t block = wasm_v128_load(bytes);
    const v128_t significant = significant_bytes(block);
    const v128_t allowed = wasm_v128_or(significant, whitespace_bytes(block));
    // Bit i stands for byte i, so a line feed in byte 3 alone gives 0x8; the digit mask returned
    // last is numbered the same way.
    const auto line_feeds = static_cast<std::uint64_t>(
        wasm_i8x16_bitmask(wasm_i8x16_eq(block, wasm_u8x16_splat('\n'))));
    return {wasm_i8x16_all_true(allowed),
            decode_kernels::wasm::left_pack_16(block, significant, digits), line_feeds,
            static_cast<std::uint64_t>(wasm_i8x16_bitmask(significant))};
  }

  static bool all_digits(const unsigned char* bytes) {
    return wasm_i8x16_all_true(significant_bytes(wasm_v128_load(bytes)));
  }

  static bool all_digits_but_last(const unsigned char* bytes) {
    // Bit 15 is the last byte. Masking it off lets that byte be anything, such as the line feed
    // after 15 digits.
    return (wasm_i8x16_bitmask(significant_bytes(wasm_v128_load(bytes))) & 0x7FFF) == 0x7FFF;
  }

  static void copy(const unsigned char* bytes, unsigned char* out) {
    wasm_v128_store(out, wasm_v128_load(bytes));
  }

  // Each byte counter goes up by one for every digit it sees.
  using counters = v128_t;

  static void add_digits(const unsigned char* block, v128_t& c) {
    // A digit's mask byte is 0xFF, that is -1, so subtracting it adds 1. A counter wraps from 255
    // to 0, so the total must be taken after at most 255 blocks.
    c = wasm_i8x16_sub(c, significant_bytes(wasm_v128_load(block)));
  }

  static std::size_t total(const v128_t& c) {
    // Adding in pairs widens 16 bytes to 8 sums and then 4, so nothing wraps: sixteen counters of
    // 255 give 4080.
    const v128_t sums = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(c));
    return wasm_u32x4_extract_lane(sums, 0) + wasm_u32x4_extract_lane(sums, 1) +
           wasm_u32x4_extract_lane(sums, 2) + wasm_u32x4_extract_lane(sums, 3);
  }

  // Covers 16 groups, 80 characters, in five loads: 80 is the first length at which five-character
  // groups and 16-byte vectors end together. One character above the table's entry at its offset
  // is enough for true; an equal one is not.
  static bool may_overflow(const unsigned char* chars) {
    v128_t above = wasm_i8x16_splat(0);
    for (std::size_t i = 0; i < GROUP_CHARS * SIZE; i += SIZE) {
      above = wasm_v128_or(
          above, wasm_u8x16_gt(wasm_v128_load(chars + i), wasm_v128_load(&TOP_DIGIT_SCREEN[i])));
    }
    return wasm_v128_any_true(above);
  }

  using lanes = v128_t;

  static bool any_lane(const v128_t& lanes) { return wasm_v128_any_true(lanes); }

  // A group overflows when its value passes 4294967295: a top digit of 65 leaves room for a rest
  // of up to 30317295, and 66 leaves none.
  static bool overflows(const unsigned char* chars) {
    return any_lane(decode_kernels::wasm::overflow_lanes(decode_kernels::wasm::four_groups(chars)));
  }

  static void decode_step(const unsigned char* chars, unsigned char* out, v128_t& over) {
    const decode_kernels::wasm::simd128_group_parts parts =
        decode_kernels::wasm::four_groups(chars);
    wasm_v128_store(out, decode_kernels::wasm::group_values(parts));
    // Overflow gathers in `over` and is not cleared here, so a caller can test it once after many
    // steps. The output is stored even for a group that overflows.
    over = wasm_v128_or(over, decode_kernels::wasm::overflow_lanes(parts));
  }
};

B90_KERNEL_ENTRY text_summary scan(const unsigned char* bytes, std::size_t size,
                                   unsigned char* digits) {
  return scan_blocks<simd128_blocks>(bytes, size, digits);
}

B90_KERNEL_ENTRY bool any_overflow(const unsigned char* chars, std::size_t groups) {
  return any_overflow_blocks<simd128_blocks>(chars, groups);
}

B90_KERNEL_ENTRY bool decode_and_find_overflow(const unsigned char* chars, std::size_t groups,
                                               unsigned char* output) {
  return decode_and_find_overflow_blocks<simd128_blocks>(chars, groups, output);
}

B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes, std::size_t size) {
  return count_digits_blocks<simd128_blocks>(bytes, size);
}

}  // namespace

// cpu::always needs no test at run time, because a host without SIMD128 rejects the whole module.
const check_kernel SIMD128{"simd128",
                           cpu::always,
                           scan,
                           any_overflow,
                           decode_and_find_overflow,
                           count_digits,
                           nullptr,
                           nullptr,
                           &decode_kernels::SIMD128};

}  // namespace b90::check_kernels
