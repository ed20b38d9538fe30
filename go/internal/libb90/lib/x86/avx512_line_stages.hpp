// Whole stages of lines straight from the text, for AVX-512, where the line plan is one of the
// common layouts: lines of 64, 72, 76, 80 or 100 digits, with one to three bytes between them
// (LF, CRLF, an indented LF). A stage is the lines after which the steps of sixteen groups start
// a line again: twenty lines of 76, ten of 72, five of 64, four of 100, one of 80. A step's 80
// digits stand within 86 bytes, across two gaps at most, so two loads hold them and two byte
// permutes made for the step when the code is compiled gather its groups, wherever its gaps
// fall. A stage is taken only if every byte its steps gathered is a digit and every line's gap
// is the plan's; the steps store as they go, so the caller keeps its output where that is
// harmless.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "x86/cpu.hpp"

namespace b90::x86 {

template <std::size_t PERIOD, std::size_t GAP>
struct avx512_stage_layout {
  static constexpr std::size_t STEP_GROUPS = 16;
  static constexpr std::size_t STEP_CHARS = STEP_GROUPS * GROUP_CHARS;
  // The lines after which half steps start a line again, as AVX2's steps of eight groups do:
  // stages no longer than AVX2's, so that short texts reach them as soon. Where they make an odd
  // number of half steps the last step is half a step, its other groups masked off.
  static constexpr std::size_t LINES = STEP_CHARS / 2 / std::gcd(PERIOD, STEP_CHARS / 2);
  static constexpr std::size_t CHARS = LINES * PERIOD;
  static constexpr std::size_t STEPS = (CHARS + STEP_CHARS - 1) / STEP_CHARS;
  static constexpr std::size_t TEXT = LINES * (PERIOD + GAP);
  static constexpr std::size_t DATA = CHARS / GROUP_CHARS * GROUP_BYTES;
  static_assert(CHARS % (STEP_CHARS / 2) == 0);

  // The place in the stage of its digit `d`.
  static constexpr std::size_t place(std::size_t d) { return d + d / PERIOD * GAP; }

  // A step's groups: all of a step's, or half of them.
  static constexpr std::size_t groups(std::size_t s) {
    return s * STEP_CHARS + STEP_CHARS <= CHARS ? STEP_GROUPS : STEP_GROUPS / 2;
  }

  // Where a step's loads stand in its stage, and where each byte of its two permutes comes from
  // in them, as one 128-byte table: digits 0 to 3 of group g in bytes 4g to 4g + 3 of `low`,
  // digit 4 in byte 4g of `top`; and the bytes of its groups.
  struct alignas(64) step {
    unsigned char low[64];
    unsigned char top[64];
    std::size_t head;  // the first digit's place; a half step's 64 bytes end with its last
    std::size_t tail;  // 64 bytes that end with the last digit
    std::uint64_t bytes;
  };

  static constexpr step make_step(std::size_t s) {
    step t{};
    const std::size_t n = groups(s);
    t.tail = place(s * STEP_CHARS + n * GROUP_CHARS - 1) - 63;
    t.head = n == STEP_GROUPS ? place(s * STEP_CHARS) : t.tail;
    t.bytes = n == STEP_GROUPS ? ~std::uint64_t{0} : (std::uint64_t{1} << (4 * n)) - 1;
    const auto from = [&t](std::size_t at) {
      return static_cast<unsigned char>(at - t.head < 64 ? at - t.head : 64 + at - t.tail);
    };
    for (std::size_t g = 0; g < n; ++g) {
      const std::size_t first = s * STEP_CHARS + g * GROUP_CHARS;
      for (std::size_t i = 0; i < 4; ++i) {
        t.low[4 * g + i] = from(place(first + i));
      }
      t.top[4 * g] = from(place(first + 4));
    }
    return t;
  }

  template <std::size_t... S>
  static constexpr std::array<step, STEPS> make_steps(std::index_sequence<S...>) {
    return {make_step(S)...};
  }

  static constexpr std::array<step, STEPS> STEPS_OF = make_steps(std::make_index_sequence<STEPS>{});

  // Two loads hold every step's digits, and read nothing outside the stage's text.
  static constexpr bool loads_serve() {
    for (std::size_t s = 0; s < STEPS; ++s) {
      const std::size_t first = place(s * STEP_CHARS);
      const std::size_t last = place(s * STEP_CHARS + groups(s) * GROUP_CHARS - 1);
      const step& t = STEPS_OF[s];
      if (last - t.head > 127 || t.tail > first + 64 || t.head > first || t.tail + 64 > TEXT ||
          t.head + 64 > TEXT || t.tail + 63 != last) {
        return false;
      }
    }
    return true;
  }
  static_assert(loads_serve());
};

// Takes stages of lines for the block type B (avx512.hpp): WRITE stores the groups' bytes, RANGE
// proves them in range.
template <class B, std::size_t PERIOD, std::size_t GAP>
struct avx512_line_stages {
  using layout = avx512_stage_layout<PERIOD, GAP>;

  // Step `s` of the stage at `stage`: `seen` gathers the largest distance above '!' of the
  // bytes gathered, so that one that is not a digit shows as one above 89; `over` the groups
  // above 2^32 - 1. A loop over the steps' tables, not the steps unrolled: fewer vectors live at
  // once, and a frame that stays small.
  // How a step proves its groups in range: not at all, by their top digits (`highest`
  // gathers the largest character 4 seen), or exactly (`over` the groups above 2^32 - 1).
  enum class ranges { none, screen, exact };

  template <bool WRITE, ranges RANGES>
  B90_TARGET_AVX512 static void step(const typename layout::step& s, const unsigned char* stage,
                                     unsigned char* out, __m512i& seen, __m512i& highest,
                                     typename B::lanes& over) {
    const __m512i head = B::load(stage + s.head);
    const __m512i tail = B::load(stage + s.tail);
    const __mmask64 bytes = _cvtu64_mask64(s.bytes);
    const __mmask64 tops = _cvtu64_mask64(s.bytes & B::TOP_BYTES);
    const __m512i low = _mm512_maskz_permutex2var_epi8(bytes, head, _mm512_load_si512(s.low), tail);
    const __m512i top = _mm512_maskz_permutex2var_epi8(tops, head, _mm512_load_si512(s.top), tail);
    const __m512i offset = _mm512_set1_epi8(static_cast<char>(DIGIT_OFFSET));
    seen = _mm512_max_epu8(seen, _mm512_maskz_sub_epi8(bytes, low, offset));
    seen = _mm512_max_epu8(seen, _mm512_maskz_sub_epi8(tops, top, offset));
    const typename B::group_parts parts = B::parts_of(low, top);
    if constexpr (RANGES == ranges::screen) {
      highest = _mm512_max_epu8(highest, top);
    } else if constexpr (RANGES == ranges::exact) {
      over |= B::overflowing(parts);
    }
    if constexpr (WRITE) {
      _mm512_mask_storeu_epi8(out, bytes, B::group_values(parts));
    }
  }

  // Whether the gaps after the stage's lines differ from the plan's: not 0 if they do.
  template <std::size_t... LINES>
  B90_TARGET_AVX512 static std::uint64_t gaps_differ(const unsigned char* stage,
                                                     std::uint64_t gap_bytes,
                                                     std::uint64_t gap_mask,
                                                     std::index_sequence<LINES...>) {
    const auto differs = [&](std::size_t line) {
      std::uint64_t word;
      __builtin_memcpy(&word, stage + line * (PERIOD + GAP) + PERIOD, sizeof word);
      return (word & gap_mask) ^ gap_bytes;
    };
    return (differs(LINES) | ...);
  }

  // Whether the stage at `stage` is taken: every byte its steps gathered a digit, every line's
  // gap the plan's (`gap_bytes` under `gap_mask`, a word in the host's order), and with RANGE
  // every group in range. Its bytes are stored as it goes, with WRITE.
  template <bool WRITE, bool RANGE>
  B90_TARGET_AVX512 static bool stage(const unsigned char* stage, std::uint64_t gap_bytes,
                                      std::uint64_t gap_mask, unsigned char* out) {
    const std::uint64_t gaps =
        gaps_differ(stage, gap_bytes, gap_mask, std::make_index_sequence<layout::LINES>{});
    __m512i seen = _mm512_setzero_si512();
    __m512i highest = _mm512_setzero_si512();
    typename B::lanes over{};
    constexpr ranges SCREEN = RANGE ? ranges::screen : ranges::none;
    for (std::size_t s = 0; s < layout::STEPS; ++s) {
      step<WRITE, SCREEN>(layout::STEPS_OF[s], stage,
                          WRITE ? out + s * B::STEP_GROUPS * GROUP_BYTES : nullptr, seen, highest,
                          over);
    }
    const __mmask64 digits =
        _mm512_cmple_epu8_mask(seen, _mm512_set1_epi8(static_cast<char>(DIGIT_BASE - 1)));
    if (gaps != 0 || _kortestc_mask64_u8(digits, _cvtu64_mask64(0)) == 0) {
      return false;
    }
    // Only a group with a top digit of 65 or more can be above 2^32 - 1: fewer than 1 in 100
    // of the encoder's; a stage that has one is looked at again, exactly.
    const __mmask64 screened = _mm512_cmple_epu8_mask(
        highest, _mm512_set1_epi8(static_cast<char>(DIGIT_OFFSET + MAX_TOP_DIGIT - 1)));
    if (!RANGE || _kortestc_mask64_u8(screened, _cvtu64_mask64(0)) != 0) {
      return true;
    }
    for (std::size_t s = 0; s < layout::STEPS; ++s) {
      step<false, ranges::exact>(layout::STEPS_OF[s], stage, nullptr, seen, highest, over);
    }
    return !B::any_lane(over);
  }

  // Not inlined: the stages of every layout in the loops' frame would make it too deep for the
  // programs' small stacks.
  template <bool WRITE, bool RANGE>
  B90_TARGET_AVX512 __attribute__((noinline)) static std::size_t run(const unsigned char* text,
                                                                     std::size_t stages,
                                                                     std::uint64_t gap_bytes,
                                                                     std::uint64_t gap_mask,
                                                                     unsigned char* out) {
    std::size_t s = 0;
    // Without WRITE there is no output, not even a pointer to move on.
    while (s < stages && stage<WRITE, RANGE>(text + s * layout::TEXT, gap_bytes, gap_mask,
                                             WRITE ? out + s * layout::DATA : nullptr)) {
      ++s;
    }
    return s;
  }
};

// The layouts with stages: lines of these periods, one to three bytes apart.
inline constexpr std::size_t AVX512_STAGE_PERIODS[] = {64, 72, 76, 80, 100};
inline constexpr std::size_t AVX512_STAGE_GAPS = 3;
inline constexpr std::size_t AVX512_STAGE_LAYOUTS =
    std::size(AVX512_STAGE_PERIODS) * AVX512_STAGE_GAPS;

template <std::size_t I>
inline constexpr std::size_t STAGE_PERIOD = AVX512_STAGE_PERIODS[I / AVX512_STAGE_GAPS];
template <std::size_t I>
inline constexpr std::size_t STAGE_GAP = I % AVX512_STAGE_GAPS + 1;

// The index of the layout of lines of `period` digits `gap` bytes apart among those with stages;
// AVX512_STAGE_LAYOUTS if it has none.
constexpr std::size_t avx512_stage_layout_index(std::size_t period, std::size_t gap) {
  if (gap < 1 || gap > AVX512_STAGE_GAPS) {
    return AVX512_STAGE_LAYOUTS;
  }
  for (std::size_t p = 0; p < std::size(AVX512_STAGE_PERIODS); ++p) {
    if (AVX512_STAGE_PERIODS[p] == period) {
      return p * AVX512_STAGE_GAPS + gap - 1;
    }
  }
  return AVX512_STAGE_LAYOUTS;
}

// Each layout's shape, by its index, and none after the last.
template <std::size_t... I>
constexpr std::array<stage_shape, sizeof...(I) + 1> avx512_stage_shapes(std::index_sequence<I...>) {
  return {stage_shape{avx512_stage_layout<STAGE_PERIOD<I>, STAGE_GAP<I>>::LINES,
                      avx512_stage_layout<STAGE_PERIOD<I>, STAGE_GAP<I>>::TEXT,
                      avx512_stage_layout<STAGE_PERIOD<I>, STAGE_GAP<I>>::DATA}...,
          stage_shape{0, 0, 0}};
}
inline constexpr std::array<stage_shape, AVX512_STAGE_LAYOUTS + 1> AVX512_STAGE_SHAPES =
    avx512_stage_shapes(std::make_index_sequence<AVX512_STAGE_LAYOUTS>{});

inline stage_shape avx512_stage_shape(std::size_t period, std::size_t gap) {
  return AVX512_STAGE_SHAPES[avx512_stage_layout_index(period, gap)];
}

// Each layout's runs of stages, by its index.
template <class B, bool WRITE, bool RANGE>
using avx512_stage_run = std::size_t (*)(const unsigned char*, std::size_t, std::uint64_t,
                                         std::uint64_t, unsigned char*);

template <class B, bool WRITE, bool RANGE, std::size_t... I>
constexpr std::array<avx512_stage_run<B, WRITE, RANGE>, sizeof...(I)> avx512_stage_runs(
    std::index_sequence<I...>) {
  return {&avx512_line_stages<B, STAGE_PERIOD<I>, STAGE_GAP<I>>::template run<WRITE, RANGE>...};
}

template <class B, bool WRITE, bool RANGE>
B90_TARGET_AVX512 inline std::size_t avx512_take_stages(std::size_t period, std::size_t gap,
                                                        const unsigned char* text,
                                                        std::size_t stages, std::uint64_t gap_bytes,
                                                        std::uint64_t gap_mask,
                                                        unsigned char* out) {
  static constexpr std::array<avx512_stage_run<B, WRITE, RANGE>, AVX512_STAGE_LAYOUTS> RUNS =
      avx512_stage_runs<B, WRITE, RANGE>(std::make_index_sequence<AVX512_STAGE_LAYOUTS>{});
  const std::size_t layout = avx512_stage_layout_index(period, gap);
  return layout < AVX512_STAGE_LAYOUTS ? RUNS[layout](text, stages, gap_bytes, gap_mask, out) : 0;
}

}  // namespace b90::x86
