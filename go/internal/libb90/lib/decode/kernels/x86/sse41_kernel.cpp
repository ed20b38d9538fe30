// 16 bytes a step for CPUs without AVX2.
#include <immintrin.h>

#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/digit_packing.hpp"
#include "decode/kernels/x86/group_parts.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::decode_kernels {

namespace {

// Supplies the 16-byte steps that the shared compact_blocks loop runs over text, and the loop that
// turns packed digits into bytes. decode_groups does not test its characters, so it must be given
// digits alone; it splits three groups at a time into rest and top digit, joins them and stores
// them. No state is kept between calls, and both entries may run only on a CPU that passes
// cpu::has_sse41.
struct sse41_blocks {
  static constexpr std::size_t SIZE = 16;

  B90_TARGET_SSE41 static __m128i load(const unsigned char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }

  // Reads 32 bytes, two blocks: the AND keeps a byte set only where both blocks have a digit, so a
  // single mask of 16 ones answers for both.
  B90_TARGET_SSE41 static bool all_significant(const unsigned char* bytes) {
    return _mm_movemask_epi8(_mm_and_si128(x86::significant_bytes(load(bytes)),
                                           x86::significant_bytes(load(bytes + SIZE)))) == 0xFFFF;
  }

  B90_TARGET_SSE41 static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const __m128i block = load(bytes);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(x86::significant_bytes(block)));
    return x86::left_pack_16(block, mask, out);
  }

  B90_TARGET_SSE41 static std::size_t first_line_feed(const unsigned char* bytes) {
    const __m128i feeds = _mm_cmpeq_epi8(load(bytes), _mm_set1_epi8('\n'));
    return x86::first_set_bit(static_cast<std::uint32_t>(_mm_movemask_epi8(feeds)), SIZE);
  }

  B90_TARGET_SSE41 static bool move_digits(const unsigned char* bytes, std::size_t size,
                                           unsigned char* out) {
    return x86::move_digits_16(bytes, size, out);
  }
};

B90_TARGET_SSE41 B90_KERNEL_ENTRY std::size_t compact(const unsigned char* from, std::size_t size,
                                                      unsigned char* to) {
  return compact_blocks<sse41_blocks>(from, size, to);
}

// Three groups a step; the top digit adds x65610000 by a 32-bit multiply, modulo 2^32.
B90_TARGET_SSE41 void decode_groups(const unsigned char* chars, std::size_t groups,
                                    unsigned char* output) {
  // With 7 groups, steps run at g = 0 and g = 3 and leave one group; with 6, only g = 0 runs and
  // three are left.
  std::size_t g = 0;
  // The 16-byte load reads one character past the three groups, so the last group stays scalar.
  for (; g + 4 <= groups; g += 3) {
    x86::store_three_values(x86::group_values(x86::three_groups(chars + g * GROUP_CHARS)),
                            output + g * GROUP_BYTES);
  }
  // One to three groups remain here, or none if `groups` was 0.
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

const decode_kernel SSE41{"sse4.1", cpu::has_sse41, compact, decode_groups, nullptr};

}  // namespace b90::decode_kernels
