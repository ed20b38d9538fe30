// Decoding text laid out as the encoder writes it, straight from its lines: a stage of ten lines
// of 76 digits, each followed by its line feed, from a line that starts with a group, is 19
// steps of eight groups, and where each digit of each step lies is known when the code is
// compiled. Each step gathers its groups' digits from two loads by shuffles made for it, with no
// compaction; the stage is taken only if every byte gathered is a digit and every byte between
// lines is not.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "decode/kernels/x86/group_parts.hpp"
#include "dispatch/cpu_features.hpp"
#include "format/format.hpp"

namespace b90::decode_kernels::x86 {

inline constexpr std::size_t LINE_STEP_GROUPS = 8;
inline constexpr std::size_t LINE_STEPS = STAGE_GROUPS / LINE_STEP_GROUPS;
// A step's second load starts this far after its first: each of its 16-byte lanes then holds
// the two groups it gives whole, whether or not a line feed lies among their digits.
inline constexpr std::size_t TAIL_LOAD = 9;
static_assert(STAGE_GROUPS % LINE_STEP_GROUPS == 0);

// The place in a stage of its digit `digit`: one line feed after every line.
constexpr std::size_t digit_place(std::size_t digit) {
  return digit + digit / B90_LINE_LENGTH;
}

constexpr std::size_t step_start(std::size_t step) {
  return digit_place(step * LINE_STEP_GROUPS * GROUP_CHARS);
}

// Not constexpr: a shuffle that would need a byte from outside its lane stops the build.
void shuffle_byte_outside_its_lane();

// The shuffle of one of a step's loads (TAIL: the second) that puts digits 0 to 3 (TOP: digit 4)
// of each group it gives where eight_groups puts them; -1 (a zero byte) elsewhere. Groups 0, 1,
// 4 and 5 of the step come from the first load, groups 2, 3, 6 and 7 from the second.
template <bool TAIL, bool TOP>
constexpr std::array<std::int8_t, 32> step_shuffle(std::size_t step) {
  std::array<std::int8_t, 32> mask{};
  for (std::int8_t& byte : mask) {
    byte = -1;
  }
  const std::size_t base = step_start(step) + (TAIL ? TAIL_LOAD : 0);
  for (std::size_t lane = 0; lane < 2; ++lane) {
    for (std::size_t q = TAIL ? 2 : 0; q < (TAIL ? 4 : 2); ++q) {
      const std::size_t group = 4 * lane + q;
      const std::size_t first = step * LINE_STEP_GROUPS * GROUP_CHARS + group * GROUP_CHARS;
      const std::size_t digits = TOP ? 1 : 4;
      for (std::size_t i = 0; i < digits; ++i) {
        const std::size_t place = digit_place(first + (TOP ? 4 : i)) - base - 16 * lane;
        if (place > 15) {
          shuffle_byte_outside_its_lane();
        }
        mask[16 * lane + 4 * q + i] = static_cast<std::int8_t>(place);
      }
    }
  }
  return mask;
}

template <bool TAIL, bool TOP, std::size_t... STEPS>
constexpr auto step_shuffles(std::index_sequence<STEPS...>) {
  return std::array<std::array<std::int8_t, 32>, sizeof...(STEPS)>{
      step_shuffle<TAIL, TOP>(STEPS)...};
}

// The four shuffles of every step, in the order low from head, low from tail, top from head,
// top from tail.
struct alignas(32) line_step_shuffles {
  std::array<std::array<std::int8_t, 32>, LINE_STEPS> low_head, low_tail, top_head, top_tail;
};
inline constexpr line_step_shuffles LINE_SHUFFLES{
    step_shuffles<false, false>(std::make_index_sequence<LINE_STEPS>{}),
    step_shuffles<true, false>(std::make_index_sequence<LINE_STEPS>{}),
    step_shuffles<false, true>(std::make_index_sequence<LINE_STEPS>{}),
    step_shuffles<true, true>(std::make_index_sequence<LINE_STEPS>{})};

B90_TARGET_AVX2 inline __m256i shuffle_of(const std::array<std::int8_t, 32>& mask) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask.data()));
}

// The groups of step STEP of the stage at `stage`, gathered from its lines; `low` and `top`
// gather the largest digit (less the offset) seen, so that a byte that is not a digit shows as
// one above 89.
template <std::size_t STEP>
B90_TARGET_AVX2 inline avx2_group_parts line_step_groups(const unsigned char* stage, __m256i& low,
                                                         __m256i& top) {
  constexpr int TAIL_LANES = 0b11001100;
  const __m256i digit_offset = _mm256_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  const __m256i top_offset = _mm256_set1_epi32(static_cast<int>(DIGIT_OFFSET));
  const __m256i pair_weights = _mm256_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
  const __m256i quad_weights = _mm256_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));
  const unsigned char* const first = stage + step_start(STEP);
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + TAIL_LOAD));
  const __m256i low_chars = _mm256_blend_epi32(
      _mm256_shuffle_epi8(head, shuffle_of(LINE_SHUFFLES.low_head[STEP])),
      _mm256_shuffle_epi8(tail, shuffle_of(LINE_SHUFFLES.low_tail[STEP])), TAIL_LANES);
  const __m256i top_chars = _mm256_blend_epi32(
      _mm256_shuffle_epi8(head, shuffle_of(LINE_SHUFFLES.top_head[STEP])),
      _mm256_shuffle_epi8(tail, shuffle_of(LINE_SHUFFLES.top_tail[STEP])), TAIL_LANES);
  const __m256i low_digits = _mm256_sub_epi8(low_chars, digit_offset);
  const __m256i top_digits = _mm256_sub_epi32(top_chars, top_offset);
  low = _mm256_max_epu8(low, low_digits);
  top = _mm256_max_epu32(top, top_digits);
  return {_mm256_madd_epi16(_mm256_maddubs_epi16(low_digits, pair_weights), quad_weights),
          top_digits};
}

// Whether every byte of a stage that line_step_groups gathered was a digit.
B90_TARGET_AVX2 inline bool only_digits_seen(const __m256i& low, const __m256i& top) {
  const __m256i max_digit = _mm256_set1_epi8(static_cast<char>(DIGIT_BASE - 1));
  const __m256i low_ok = _mm256_cmpeq_epi8(_mm256_max_epu8(low, max_digit), max_digit);
  const __m256i max_top = _mm256_set1_epi32(static_cast<int>(DIGIT_BASE - 1));
  const __m256i top_ok = _mm256_cmpeq_epi32(_mm256_max_epu32(top, max_top), max_top);
  return _mm256_movemask_epi8(_mm256_and_si256(low_ok, top_ok)) == -1;
}

// The byte after line `line` (1 to 10) of a stage.
constexpr std::size_t line_end(std::size_t line) {
  return line * (B90_LINE_LENGTH + 1) - 1;
}

// Whether the byte after each of a stage's lines is not a digit (FEEDS: is a line feed). Text in
// other lines fails here, before anything is decoded.
template <bool FEEDS>
inline bool lines_end_right(const unsigned char* stage) {
  bool right = true;
  for (std::size_t line = 1; line <= 10; ++line) {
    const unsigned char end = stage[line_end(line)];
    right = right && (FEEDS ? end == '\n' : !is_significant(end));
  }
  return right;
}

// Stores the bytes of step STEP's groups, given as `parts`, at `out`, a stage's output.
template <std::size_t STEP>
B90_TARGET_AVX2 inline void store_line_step(const avx2_group_parts& parts, unsigned char* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + STEP * LINE_STEP_GROUPS * GROUP_BYTES),
                      group_values(parts));
}

template <std::size_t... STEPS>
B90_TARGET_AVX2 inline bool decode_line_stage(const unsigned char* stage, unsigned char* out,
                                              std::index_sequence<STEPS...>) {
  if (!lines_end_right<false>(stage)) {
    return false;
  }
  __m256i low = _mm256_setzero_si256();
  __m256i top = _mm256_setzero_si256();
  (store_line_step<STEPS>(line_step_groups<STEPS>(stage, low, top), out), ...);
  return only_digits_seen(low, top);
}

// Decodes the stages at `text`, up to `stages` of them, each STAGE_LINE_BYTES of text laid out
// as the encoder writes lines of 76 from a line that starts with a group, into `output`, 4 *
// STAGE_GROUPS bytes a stage; returns how many it decoded, stopping at the first that is not so
// laid out. The output may lie before the text if it starts at least 4 * STAGE_GROUPS bytes
// before it: a stage's bytes are stored before it is known to be sound, so the output of the
// stage that stops it is not meant to be used, and it never reaches that stage's text.
B90_TARGET_AVX2 inline std::size_t decode_line_stages(const unsigned char* text, std::size_t stages,
                                                      unsigned char* output) {
  std::size_t s = 0;
  for (; s < stages; ++s) {
    if (!decode_line_stage(text + s * STAGE_LINE_BYTES, output + s * STAGE_GROUPS * GROUP_BYTES,
                           std::make_index_sequence<LINE_STEPS>{})) {
      break;
    }
  }
  return s;
}

}  // namespace b90::decode_kernels::x86
