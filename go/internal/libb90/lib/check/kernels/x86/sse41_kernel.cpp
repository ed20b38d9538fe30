// 16 bytes, or three groups, a step for CPUs without AVX2.
#include <immintrin.h>

#include "check/kernels/check_blocks.hpp"
#include "check/kernels/kernels.hpp"
#include "check/kernels/x86/whitespace.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/digit_packing.hpp"
#include "decode/kernels/x86/group_parts.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::check_kernels {

namespace {

using decode_kernels::x86::significant_bytes;

// Three groups are 15 characters, but a step loads 16, so READS is one more than 5 * GROUPS. The
// loops must bound themselves by READS: with exactly three groups left no step runs and the scalar
// loop takes them, while with four one step runs and one group is left over.
struct sse41_blocks {
  static constexpr std::size_t SIZE = 16;
  static constexpr std::size_t GROUPS = 3;
  static constexpr std::size_t READS = 16;

  B90_TARGET_SSE41 static __m128i load(const unsigned char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }

  B90_TARGET_SSE41 static block_scan scan(const unsigned char* bytes, unsigned char* digits) {
    const __m128i block = load(bytes);
    const __m128i significant = significant_bytes(block);
    const __m128i allowed = _mm_or_si128(significant, x86::whitespace_bytes(block));
    const __m128i line_feeds = _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(significant));
    // Only the low 16 bits of the movemask are used, so all bytes allowed is 0xFFFF here, not -1.
    return {_mm_movemask_epi8(allowed) == 0xFFFF,
            decode_kernels::x86::left_pack_16(block, mask, digits),
            static_cast<std::uint32_t>(_mm_movemask_epi8(line_feeds)), mask};
  }

  B90_TARGET_SSE41 static bool all_digits(const unsigned char* bytes) {
    return _mm_movemask_epi8(significant_bytes(load(bytes))) == 0xFFFF;
  }

  // Bit 15 stands for the last byte and is forced on, because encoder_line checks for the line
  // feed there itself. The block it passes is bytes 61 to 76 of the line.
  B90_TARGET_SSE41 static bool all_digits_but_last(const unsigned char* bytes) {
    return (_mm_movemask_epi8(significant_bytes(load(bytes))) | 0x8000) == 0xFFFF;
  }

  B90_TARGET_SSE41 static void copy(const unsigned char* bytes, unsigned char* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), load(bytes));
  }

  // Each byte counter goes down by one for every digit it sees.
  using counters = __m128i;

  // The mask of a digit is -1, so a counter is the negated count modulo 256, and 255 blocks are
  // the most it can tell apart from none.
  B90_TARGET_SSE41 static void add_digits(const unsigned char* block, __m128i& c) {
    c = _mm_add_epi8(c, significant_bytes(load(block)));
  }

  B90_TARGET_SSE41 static std::size_t total(const __m128i& c) {
    // Negating gives the true counts, and the sum of absolute differences against zero adds them
    // into two 64-bit lanes of at most 2040 each.
    const __m128i sums = _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), c), _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums) + _mm_extract_epi64(sums, 1));
  }

  // Uses the first 80 bytes of the screen for 16 groups. A reported run then takes five steps of
  // three groups, and its sixteenth group goes to any_overflow_scalar.
  B90_TARGET_SSE41 static bool may_overflow(const unsigned char* chars) {
    __m128i above = _mm_setzero_si128();
    for (std::size_t i = 0; i < GROUP_CHARS * SIZE; i += SIZE) {
      above = _mm_or_si128(above, _mm_cmpgt_epi8(load(chars + i), load(&TOP_DIGIT_SCREEN[i])));
    }
    return !_mm_testz_si128(above, above);
  }

  using lanes = __m128i;

  // The fourth lane holds no group.
  B90_TARGET_SSE41 static bool any_lane(const __m128i& lanes) {
    // The movemask has four bits a lane, so 0x0FFF keeps lanes 0 to 2. Without the mask, whatever
    // the fourth lane holds could be reported as an overflow.
    return (_mm_movemask_epi8(lanes) & 0x0FFF) != 0;
  }

  B90_TARGET_SSE41 static bool overflows(const unsigned char* chars) {
    return any_lane(decode_kernels::x86::overflow_lanes(decode_kernels::x86::three_groups(chars)));
  }

  // Moves `out` on by nothing itself: the loop places each step 12 bytes after the last, three
  // groups of four bytes. Groups that are too large are stored as well and only marked in `over`.
  B90_TARGET_SSE41 static void decode_step(const unsigned char* chars, unsigned char* out,
                                           __m128i& over) {
    const decode_kernels::x86::sse41_group_parts parts = decode_kernels::x86::three_groups(chars);
    decode_kernels::x86::store_three_values(decode_kernels::x86::group_values(parts), out);
    over = _mm_or_si128(over, decode_kernels::x86::overflow_lanes(parts));
  }
};

B90_TARGET_SSE41 B90_KERNEL_ENTRY text_summary scan(const unsigned char* bytes, std::size_t size,
                                                    unsigned char* digits) {
  return scan_blocks<sse41_blocks>(bytes, size, digits);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY bool any_overflow(const unsigned char* chars,
                                                    std::size_t groups) {
  return any_overflow_blocks<sse41_blocks>(chars, groups);
}

// Ten groups take three steps, the third reading characters 30 to 45 of 50, and the scalar loop
// decodes the tenth.
B90_TARGET_SSE41 B90_KERNEL_ENTRY bool decode_and_find_overflow(const unsigned char* chars,
                                                                std::size_t groups,
                                                                unsigned char* output) {
  return decode_and_find_overflow_blocks<sse41_blocks>(chars, groups, output);
}

// A round is 64 bytes here, so the counters are totalled after at most 255 * 64 = 16,320 bytes.
B90_TARGET_SSE41 B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes,
                                                           std::size_t size) {
  return count_digits_blocks<sse41_blocks>(bytes, size);
}

}  // namespace

// There are no routines for whole stages of lines here, so those two entries are null and must be
// tested before a call through them.
const check_kernel SSE41{
    "sse4.1",     cpu::has_sse41, scan,    any_overflow,          decode_and_find_overflow,
    count_digits, nullptr,        nullptr, &decode_kernels::SSE41};

}  // namespace b90::check_kernels
