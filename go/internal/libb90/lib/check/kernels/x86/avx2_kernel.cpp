// 32 bytes, or eight groups, a step.
#include <immintrin.h>

#include "check/kernels/check_blocks.hpp"
#include "check/kernels/kernels.hpp"
#include "check/kernels/x86/whitespace.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/digit_packing.hpp"
#include "decode/kernels/x86/group_parts.hpp"
#include "decode/kernels/x86/line_stages.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::check_kernels {

namespace {

using decode_kernels::x86::significant_bytes;

// The 32-byte trait that the loops in check_blocks.hpp are instantiated with. READS is exactly 5 *
// GROUPS, so a step loads no character beyond its own eight groups and can run right up to the end
// of the text.
struct avx2_blocks {
  static constexpr std::size_t SIZE = 32;
  static constexpr std::size_t GROUPS = 8;
  static constexpr std::size_t READS = 40;

  B90_TARGET_AVX2 static __m256i load(const unsigned char* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  B90_TARGET_AVX2 static block_scan scan(const unsigned char* bytes, unsigned char* digits) {
    const __m256i block = load(bytes);
    const __m256i significant = significant_bytes(block);
    const __m256i allowed = _mm256_or_si256(significant, x86::whitespace_bytes(block));
    // With a line feed in byte 31 the movemask is a negative int. Casting it to uint32_t before it
    // widens to 64 bits keeps bits 32 to 63 clear; scan_blocks would otherwise count them as line
    // feeds and misplace the start of the line.
    const __m256i line_feeds = _mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n'));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(significant));
    // The movemask has one bit for each of the 32 bytes, so -1 means that all of them are allowed.
    return {_mm256_movemask_epi8(allowed) == -1,
            decode_kernels::x86::left_pack_32(block, mask, digits),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(line_feeds)), mask};
  }

  B90_TARGET_AVX2 static bool all_digits(const unsigned char* bytes) {
    return _mm256_movemask_epi8(significant_bytes(load(bytes))) == -1;
  }

  B90_TARGET_AVX2 static bool all_digits_but_last(const unsigned char* bytes) {
    // INT32_MIN has only bit 31 set, which passes the last byte whatever it is. encoder_line
    // compares that byte with the line feed itself.
    return (_mm256_movemask_epi8(significant_bytes(load(bytes))) | INT32_MIN) == -1;
  }

  // In encoder_line the last copy takes bytes 45 to 76 of the line, overlapping the two whole
  // blocks before it and carrying the line feed along to digits[76].
  B90_TARGET_AVX2 static void copy(const unsigned char* bytes, unsigned char* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), load(bytes));
  }

  // Each byte counter goes down by one for every digit it sees.
  using counters = __m256i;

  // A digit's mask byte is 0xFF, that is -1, so adding it counts down: after three digits a
  // counter holds 0xFD. A 256th digit would bring it back to 0, which is why count_digits_blocks
  // totals the counters after at most 255 blocks.
  B90_TARGET_AVX2 static void add_digits(const unsigned char* block, __m256i& c) {
    c = _mm256_add_epi8(c, significant_bytes(load(block)));
  }

  B90_TARGET_AVX2 static std::size_t total(const __m256i& c) {
    // Subtracting from zero turns the counters positive again, 0xFD into 3. The sum of absolute
    // differences against zero then adds each eight bytes into a 64-bit lane, at most 8 * 255 =
    // 2040, so nothing wraps.
    const __m256i sums =
        _mm256_sad_epu8(_mm256_sub_epi8(_mm256_setzero_si256(), c), _mm256_setzero_si256());
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::size_t>(_mm_cvtsi128_si64(halves) + _mm_extract_epi64(halves, 1));
  }

  // Screens 160 characters, 32 groups, in five loads. The loads do not line up with groups, but
  // the screen is indexed by the same `i`, so each top digit meets its own limit. Top digit 64
  // passes, since such a group is at most 65 * 90^4 - 1 = 4,264,649,999; 65 is reported, though it
  // may still fit, and `overflows` then decides.
  B90_TARGET_AVX2 static bool may_overflow(const unsigned char* chars) {
    __m256i above = _mm256_setzero_si256();
    for (std::size_t i = 0; i < GROUP_CHARS * SIZE; i += SIZE) {
      // The comparison is signed, so no byte exceeds the 127 that the screen holds at the places
      // of the lower digits.
      above =
          _mm256_or_si256(above, _mm256_cmpgt_epi8(load(chars + i), load(&TOP_DIGIT_SCREEN[i])));
    }
    return !_mm256_testz_si256(above, above);
  }

  using lanes = __m256i;

  B90_TARGET_AVX2 static bool any_lane(const __m256i& lanes) {
    return !_mm256_testz_si256(lanes, lanes);
  }

  B90_TARGET_AVX2 static bool overflows(const unsigned char* chars) {
    return any_lane(decode_kernels::x86::overflow_lanes(decode_kernels::x86::eight_groups(chars)));
  }

  // Stores all eight groups, 32 bytes, even when one is too large. `over` only gathers lanes, so a
  // group found in an early step still shows when any_lane is asked after the loop.
  B90_TARGET_AVX2 static void decode_step(const unsigned char* chars, unsigned char* out,
                                          __m256i& over) {
    const decode_kernels::x86::avx2_group_parts parts = decode_kernels::x86::eight_groups(chars);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), decode_kernels::x86::group_values(parts));
    over = _mm256_or_si256(over, decode_kernels::x86::overflow_lanes(parts));
  }
};

// At most 31 bytes at the end are left to scan_scalar.
B90_TARGET_AVX2 B90_KERNEL_ENTRY text_summary scan(const unsigned char* bytes, std::size_t size,
                                                   unsigned char* digits) {
  return scan_blocks<avx2_blocks>(bytes, size, digits);
}

// Of 41 groups, 32 are screened as one run, eight go through `overflows` as a step, and the last
// goes to the scalar loop.
B90_TARGET_AVX2 B90_KERNEL_ENTRY bool any_overflow(const unsigned char* chars, std::size_t groups) {
  return any_overflow_blocks<avx2_blocks>(chars, groups);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY bool decode_and_find_overflow(const unsigned char* chars,
                                                               std::size_t groups,
                                                               unsigned char* output) {
  return decode_and_find_overflow_blocks<avx2_blocks>(chars, groups, output);
}

// Four sets of counters take 128 bytes a round, so they are totalled after at most 255 * 128 =
// 32,640 bytes.
B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes,
                                                          std::size_t size) {
  return count_digits_blocks<avx2_blocks>(bytes, size);
}

// Step STEP of a stage's check: `over` gathers the lanes of groups above 2^32 - 1; with DECODE,
// the groups' bytes go to `out`.
template <bool DECODE, std::size_t STEP>
B90_TARGET_AVX2 inline void check_line_step(const unsigned char* stage, unsigned char* out,
                                            __m256i& low, __m256i& top, __m256i& over) {
  using namespace decode_kernels::x86;
  // `low` and `top` are passed through all the steps of a stage, and only_digits_seen judges them
  // once at the end, so no step branches on bad characters.
  const avx2_group_parts parts = line_step_groups<STEP>(stage, low, top);
  over = _mm256_or_si256(over, overflow_lanes(parts));
  // Without DECODE the store is not compiled in, so the null `out` of a mere check is never used.
  if constexpr (DECODE) {
    store_line_step<STEP>(parts, out);
  }
}

// Whether the stage at `stage` is canonical; with DECODE, its groups' bytes go to `out` as they
// are checked.
template <bool DECODE, std::size_t... STEPS>
B90_TARGET_AVX2 inline bool canonical_line_stage(const unsigned char* stage, unsigned char* out,
                                                 std::index_sequence<STEPS...>) {
  // Line ends are tested before any step runs, so a stage that fails here has stored nothing. One
  // that fails at the end has already stored its bytes.
  if (!decode_kernels::x86::lines_end_right<true>(stage)) {
    return false;
  }
  // These start from zero for every stage, so one stage's result does not depend on another's.
  __m256i low = _mm256_setzero_si256();
  __m256i top = _mm256_setzero_si256();
  __m256i over = _mm256_setzero_si256();
  (check_line_step<DECODE, STEPS>(stage, out, low, top, over), ...);
  // The comma fold above has run every step, in ascending order and with no early exit.
  return decode_kernels::x86::only_digits_seen(low, top) && _mm256_testz_si256(over, over);
}

// Counts the stages that pass from the start of `text` and stops at the first that fails, so a
// caller can go on from `text + s * STAGE_LINE_BYTES`. With no stages it returns 0 and reads
// nothing.
template <bool DECODE>
B90_TARGET_AVX2 inline std::size_t canonical_line_stages(const unsigned char* text,
                                                         std::size_t stages, unsigned char* out) {
  std::size_t s = 0;
  // Without DECODE there is no output, not even a pointer to move on.
  while (s < stages &&
         canonical_line_stage<DECODE>(
             text + s * STAGE_LINE_BYTES, DECODE ? out + s * STAGE_GROUPS * GROUP_BYTES : nullptr,
             std::make_index_sequence<decode_kernels::x86::LINE_STEPS>{})) {
    ++s;
  }
  return s;
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t canonical_line_stages(const unsigned char* text,
                                                                   std::size_t stages) {
  // The explicit template argument picks the template above, so this is no recursion.
  return canonical_line_stages<false>(text, stages, nullptr);
}

// `output` needs room for all `stages`, not just for those counted in the result: a failing stage
// may have written its bytes too.
B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t decode_canonical_line_stages(const unsigned char* text,
                                                                          std::size_t stages,
                                                                          unsigned char* output) {
  return canonical_line_stages<true>(text, stages, output);
}

}  // namespace

// The entries go by position. This table fills the two for whole stages of lines, which the scalar
// and SSE4.1 tables leave null.
const check_kernel AVX2{"avx2",
                        cpu::has_avx2,
                        scan,
                        any_overflow,
                        decode_and_find_overflow,
                        count_digits,
                        canonical_line_stages,
                        decode_canonical_line_stages,
                        &decode_kernels::AVX2};

}  // namespace b90::check_kernels
