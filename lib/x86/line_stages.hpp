// Whole stages of lines straight from the text, for AVX2, where the line plan is one of the
// common layouts: lines of 64, 72, 76, 80 or 100 digits, with one to three bytes between them
// (LF, CRLF, an indented LF). A stage is the lines after which the steps of eight groups start a
// line again: ten lines of 76, five of 64 or 72, two of 100, one of 80. Where each digit of each
// step stands is known when the code is compiled, so each step gathers its groups' digits by
// shuffles made for it: from two loads, or where a gap lies too awkwardly for two, from four, one
// a pair of groups. A stage is taken only if every byte its steps gathered is a digit and every
// line's gap is the plan's; the steps store as they go, so the caller keeps its output where
// that is harmless.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "x86/cpu.hpp"

namespace b90::x86 {

// Where a step's loads stand in its stage and what each shuffle of eight_groups takes from them.
struct alignas(32) line_step {
  std::int8_t low_head[32];
  std::int8_t low_tail[32];
  std::int8_t top_head[32];
  std::int8_t top_tail[32];
  bool four_loads;  // four 16-byte loads, a pair of groups each; else two of 32 bytes
  int head[2];      // the loads for groups 0, 1 and 4, 5 (with two loads, head[1] = head[0] + 16)
  int tail[2];      // for groups 2, 3 and 6, 7
};

// Not constexpr: a step no loads can serve stops the build.
void no_loads_serve_this_step();

template <std::size_t PERIOD, std::size_t GAP>
struct line_stage_layout {
  static constexpr std::size_t LINES = 40 / std::gcd(PERIOD, std::size_t{40});
  static constexpr std::size_t STEPS = PERIOD * LINES / 40;
  static constexpr std::size_t TEXT = LINES * (PERIOD + GAP);
  static constexpr std::size_t DATA = STEPS * 32;

  // The place in the stage of its digit `d`.
  static constexpr int place(std::size_t d) { return static_cast<int>(d + d / PERIOD * GAP); }

  // The places of the digits of the pair of groups `first` and `first` + 1 of step `s`.
  static constexpr std::pair<int, int> span(std::size_t s, std::size_t first) {
    const std::size_t d = s * 40 + first * GROUP_CHARS;
    return {place(d), place(d + 2 * GROUP_CHARS - 1)};
  }

  static constexpr line_step make_step(std::size_t s) {
    line_step step{};
    // Groups 0, 1 (head, lane 0), 4, 5 (head, lane 1), 2, 3 (tail, lane 0), 6, 7 (tail, lane 1).
    const auto h0 = span(s, 0), h1 = span(s, 4), t0 = span(s, 2), t1 = span(s, 6);
    // Two loads where one start serves both lanes: start <= lane's first, lane's last < start + 16.
    const int head_low = std::max(h0.second - 15, h1.second - 31);
    const int head_high = std::min(h0.first, h1.first - 16);
    const int tail_low = std::max(t0.second - 15, t1.second - 31);
    const int tail_high = std::min(t0.first, t1.first - 16);
    step.four_loads = head_low > head_high || tail_low > tail_high;
    if (step.four_loads) {
      if (h0.second - h0.first > 15 || h1.second - h1.first > 15 || t0.second - t0.first > 15 ||
          t1.second - t1.first > 15) {
        no_loads_serve_this_step();
      }
      step.head[0] = h0.first;
      step.head[1] = h1.first;
      step.tail[0] = t0.first;
      step.tail[1] = t1.first;
    } else {
      step.head[0] = head_high;
      step.head[1] = head_high + 16;
      step.tail[0] = tail_high;
      step.tail[1] = tail_high + 16;
    }
    for (std::size_t i = 0; i < 32; ++i) {
      step.low_head[i] = step.low_tail[i] = step.top_head[i] = step.top_tail[i] = -1;
    }
    for (std::size_t lane = 0; lane < 2; ++lane) {
      for (std::size_t j = 0; j < 4; ++j) {
        const std::size_t group = 4 * lane + j;
        const bool from_tail = j >= 2;
        const int start = from_tail ? step.tail[lane] : step.head[lane];
        const std::size_t first = s * 40 + group * GROUP_CHARS;
        std::int8_t* low = from_tail ? step.low_tail : step.low_head;
        std::int8_t* top = from_tail ? step.top_tail : step.top_head;
        for (std::size_t i = 0; i < 4; ++i) {
          low[16 * lane + 4 * j + i] = static_cast<std::int8_t>(place(first + i) - start);
        }
        top[16 * lane + 4 * j] = static_cast<std::int8_t>(place(first + 4) - start);
      }
    }
    return step;
  }

  template <std::size_t... S>
  static constexpr std::array<line_step, STEPS> make_steps(std::index_sequence<S...>) {
    return {make_step(S)...};
  }

  static constexpr std::array<line_step, STEPS> STEPS_OF =
      make_steps(std::make_index_sequence<STEPS>{});
};

// What a run of stages does: store the groups' bytes (WRITES), prove them in range (RANGES).
template <bool WRITE, bool RANGE>
struct stage_run {
  static constexpr bool WRITES = WRITE;
  static constexpr bool RANGES = RANGE;
};

template <std::size_t PERIOD, std::size_t GAP>
struct line_stages {
  using layout = line_stage_layout<PERIOD, GAP>;

  B90_TARGET_AVX2 static __m256i load(const unsigned char* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  B90_TARGET_AVX2 static __m256i mask(const std::int8_t* bytes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  // Step STEP of the stage at `stage`: `low` and `top` gather the largest digit (less the
  // offset) seen, so that a byte that is not a digit shows as one above 89; `over` the lanes of
  // groups above 2^32 - 1.
  template <class Run, std::size_t STEP>
  B90_TARGET_AVX2 static void step(const unsigned char* stage, unsigned char* out, __m256i& low,
                                   __m256i& top, __m256i& over) {
    constexpr const line_step& S = layout::STEPS_OF[STEP];
    __m256i head;
    __m256i tail;
    if constexpr (S.four_loads) {
      const auto half = [stage](int at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(stage + at));
      };
      head = _mm256_inserti128_si256(_mm256_castsi128_si256(half(S.head[0])), half(S.head[1]), 1);
      tail = _mm256_inserti128_si256(_mm256_castsi128_si256(half(S.tail[0])), half(S.tail[1]), 1);
    } else {
      head = load(stage + S.head[0]);
      tail = load(stage + S.tail[0]);
    }
    constexpr int TAIL_LANES = 0b11001100;
    const __m256i low_chars =
        _mm256_blend_epi32(_mm256_shuffle_epi8(head, mask(S.low_head)),
                           _mm256_shuffle_epi8(tail, mask(S.low_tail)), TAIL_LANES);
    const __m256i top_chars =
        _mm256_blend_epi32(_mm256_shuffle_epi8(head, mask(S.top_head)),
                           _mm256_shuffle_epi8(tail, mask(S.top_tail)), TAIL_LANES);
    const __m256i low_digits =
        _mm256_sub_epi8(low_chars, _mm256_set1_epi8(static_cast<char>(DIGIT_OFFSET)));
    const __m256i top_digits =
        _mm256_sub_epi32(top_chars, _mm256_set1_epi32(static_cast<int>(DIGIT_OFFSET)));
    low = _mm256_max_epu8(low, low_digits);
    top = _mm256_max_epu32(top, top_digits);
    // Gathered here, step by step: left to itself the compiler keeps every step's digits for
    // one reduction at the end, and spills them.
    __asm__("" : "+x"(low), "+x"(top));
    const __m256i rest = _mm256_madd_epi16(
        _mm256_maddubs_epi16(low_digits,
                             _mm256_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8))),
        _mm256_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16)));
    if constexpr (Run::RANGES) {
      const __m256i max_top = _mm256_set1_epi32(static_cast<int>(MAX_TOP_DIGIT));
      const __m256i max_rest = _mm256_set1_epi32(static_cast<int>(MAX_REST_UNDER_MAX_TOP));
      over = _mm256_or_si256(
          over, _mm256_or_si256(_mm256_cmpgt_epi32(top_digits, max_top),
                                _mm256_and_si256(_mm256_cmpeq_epi32(top_digits, max_top),
                                                 _mm256_cmpgt_epi32(rest, max_rest))));
      __asm__("" : "+x"(over));
    }
    if constexpr (Run::WRITES) {
      const __m256i values = _mm256_add_epi32(
          rest,
          _mm256_mullo_epi32(top_digits, _mm256_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT))));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + STEP * 32), values);
    }
  }

  // Whether the stage at `stage` is taken: every byte its steps gathered a digit, every line's
  // gap the plan's (`gap_bytes` under `gap_mask`, a word in the host's order), and with RANGES
  // every group in range. Its bytes are stored as it goes, with WRITES.
  template <class Run, std::size_t... STEPS>
  B90_TARGET_AVX2 static bool stage(const unsigned char* stage, std::uint64_t gap_bytes,
                                    std::uint64_t gap_mask, unsigned char* out,
                                    std::index_sequence<STEPS...>) {
    std::uint64_t gaps = 0;
    for (std::size_t line = 0; line < layout::LINES; ++line) {
      std::uint64_t word;
      __builtin_memcpy(&word, stage + line * (PERIOD + GAP) + PERIOD, sizeof word);
      gaps |= (word & gap_mask) ^ gap_bytes;
    }
    __m256i low = _mm256_setzero_si256();
    __m256i top = _mm256_setzero_si256();
    __m256i over = _mm256_setzero_si256();
    (step<Run, STEPS>(stage, out, low, top, over), ...);
    const __m256i max_digit = _mm256_set1_epi8(static_cast<char>(DIGIT_BASE - 1));
    const __m256i low_ok = _mm256_cmpeq_epi8(_mm256_max_epu8(low, max_digit), max_digit);
    const __m256i max_top = _mm256_set1_epi32(static_cast<int>(DIGIT_BASE - 1));
    const __m256i top_ok = _mm256_cmpeq_epi32(_mm256_max_epu32(top, max_top), max_top);
    return gaps == 0 && _mm256_movemask_epi8(_mm256_and_si256(low_ok, top_ok)) == -1 &&
           (!Run::RANGES || _mm256_testz_si256(over, over));
  }

  // A function of its own, out of the kernel's entry, so that its registers are its own.
  template <class Run>
  B90_TARGET_AVX2 __attribute__((noinline)) static std::size_t run(const unsigned char* text,
                                                                   std::size_t stages,
                                                                   std::uint64_t gap_bytes,
                                                                   std::uint64_t gap_mask,
                                                                   unsigned char* out) {
    std::size_t s = 0;
    for (; s < stages; ++s) {
      // Without WRITES there is no output, not even a pointer to move on.
      if (!stage<Run>(text + s * layout::TEXT, gap_bytes, gap_mask,
                      Run::WRITES ? out + s * layout::DATA : nullptr,
                      std::make_index_sequence<layout::STEPS>{})) {
        break;
      }
    }
    return s;
  }
};

// The layouts with stages, each lines of PERIOD digits with GAP bytes between them: `f` is
// called with the line_stages of the one given, and the result is whether there is one.
template <class F>
B90_TARGET_AVX2 inline bool with_line_stages(std::size_t period, std::size_t gap, F f) {
  bool found = false;
  const auto one = [&]<std::size_t P, std::size_t G>() {
    if (!found && period == P && gap == G) {
      found = true;
      f(line_stages<P, G>{});
    }
  };
  [&]<std::size_t... G>(std::index_sequence<G...>) {
    ((one.template operator()<64, G + 1>(), one.template operator()<72, G + 1>(),
      one.template operator()<76, G + 1>(), one.template operator()<80, G + 1>(),
      one.template operator()<100, G + 1>()),
     ...);
  }
  (std::make_index_sequence<3>{});
  return found;
}

}  // namespace b90::x86
