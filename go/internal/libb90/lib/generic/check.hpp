// The check of every vector kernel, and strict decoding (DECODE: the check with the decoder, in
// place), over its block type B. Where no group is unfinished, text goes straight to the group
// step (straight.hpp) as long as its gaps are whitespace and its groups in range; the rest is
// gathered into a stage a batch at a time (reader.hpp), and a batch that is clean (only
// whitespace between its digits) and whose groups are all in range is taken whole. Any other goes
// to the reference (check_range), which finds the fault a byte at a time. Each batch is looked at,
// placed and proven before a byte of its output is written, so that nothing of the text it reads
// has been written over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "check/checker.hpp"
#include "dispatch/kernel.hpp"
#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/groups.hpp"
#include "generic/reader.hpp"
#include "generic/straight.hpp"

namespace b90::generic {

// The steps of the straight path: each proven in range (and digits, under a plan) before its
// bytes are written, and the line feeds of the gaps passed counted.
template <class B, bool DECODE>
struct checking_steps {
  unsigned char* out;
  std::size_t written;
  std::size_t feeds;
  std::size_t line_start;

  // Whether no group of the step is above 2^32 - 1: screened by their top digits first, as
  // fewer than 1 in 100 of the encoder's groups have one of 65.
  static bool in_range(const typename B::step_input& in) {
    if (B::screen_step(in)) {
      return true;
    }
    typename B::lanes over{};
    B::overflow_lanes(in, over);
    return !B::any_lane(over);
  }

  step_taken take(const typename B::step_input& in, bool prove) {
    if (prove && !B::input_digits(in)) {
      return step_taken::not_digits;
    }
    if (!in_range(in)) {
      return step_taken::refused;  // for the reference to place
    }
    if constexpr (DECODE) {
      B::decode_input(in, out + written);
      written += B::STEP_GROUPS * GROUP_BYTES;
    }
    return step_taken::taken;
  }

  // Up to `count` steps at `chars`, all digits, as long as their groups are in range; returns
  // how many.
  std::size_t take_run(const unsigned char* chars, std::size_t count) {
    typename B::step_input in;
    std::size_t s = 0;
    for (; s < count; ++s) {
      B::load_step(chars + s * B::STEP_GROUPS * GROUP_CHARS, in);
      if (!in_range(in)) {
        break;
      }
      if constexpr (DECODE) {
        B::decode_input(in, out + written);
        written += B::STEP_GROUPS * GROUP_BYTES;
      }
    }
    return s;
  }

  // The `groups` groups at `chars`, proven digits and in range, each by itself.
  step_taken take_groups(const unsigned char* chars, std::size_t groups) {
    if constexpr (step_parts<B>) {
      return take_parts(chars, groups);
    }
    if (reference::count_digits(chars, groups * GROUP_CHARS) != groups * GROUP_CHARS) {
      return step_taken::not_digits;
    }
    if (reference::any_overflow(chars, groups)) {
      return step_taken::refused;
    }
    if constexpr (DECODE) {
      reference::decode_groups(chars, groups, out + written);
      written += groups * GROUP_BYTES;
    }
    return step_taken::taken;
  }

  // The same as parts of steps, where the block type has them: all proven before any is
  // written.
  step_taken take_parts(const unsigned char* chars, std::size_t groups) {
    if (!parts_are_digits<B>(chars, groups)) {
      return step_taken::not_digits;
    }
    typename B::step_input in;
    for (std::size_t g = 0; g < groups; g += B::STEP_GROUPS) {
      B::load_part(chars + g * GROUP_CHARS, part_groups<B>(groups - g), in);
      if (!in_range(in)) {
        return step_taken::refused;
      }
    }
    if constexpr (DECODE) {
      decode_parts<B>(chars, groups, out + written);
      written += groups * GROUP_BYTES;
    }
    return step_taken::taken;
  }

  // Up to `stages` stages of lines at `at` (line_stages of the block type), checked, and with
  // DECODE decoded: a stage stores its bytes before it is known to be sound, so those of the
  // first must not reach its text, which the reference reads again if it is not taken.
  std::size_t take_stages(const unsigned char* at, std::size_t stages, const line_plan& plan,
                          const stage_shape& shape) {
    if (DECODE && out + written + shape.data > at) {
      return 0;
    }
    if constexpr (has_line_stages<B>) {
      const std::size_t taken = B::template take_line_stages<DECODE, true>(
          plan.period, plan.gap, at, stages, plan.gap_bytes, plan.gap_mask, out + written);
      if constexpr (DECODE) {
        written += taken * shape.data;
      }
      return taken;
    }
    return 0;
  }

  static bool may_pass(const gap& g) { return g.whitespace; }

  void pass(std::size_t gap_feeds, std::size_t gap_line_start) {
    feeds += gap_feeds;
    if (gap_feeds > 0) {
      line_start = gap_line_start;
    }
  }
};

template <class B, bool DECODE>
class check_loop {
 public:
  explicit check_loop(check_job& job)
      : job_(job),
        c_(*job.checker),
        d_(job.decoder),
        base_(c_.next.offset),
        g_(job.text, job.size, job.counts) {}

  std::size_t run() {
    if (goes_short<B>(job_.text, job_.size, job_.counts)) {
      return run_gathered();
    }
    while (is_canonical(c_)) {
      if (c_.has_pending == 0) {
        straight();
      }
      if (!gather_and_take()) {
        break;
      }
    }
    return finish();
  }

  // Text too short for the line plan or a step across a gap to pay off: gathered batch by
  // batch, the loop of its own so that it holds nothing of the straight path's.
  std::size_t run_gathered() {
    g_.go_short();
    while (is_canonical(c_) && g_.position() < job_.size && gather_and_take()) {
    }
    return finish();
  }

 private:
  // The next batch gathered and taken, or checked by the reference; false at the text's end.
  bool gather_and_take() {
    st_.count = 0;
    const batch b = g_.gather(st_);
    if (b.end == b.begin) {
      return false;
    }
    if (!take(b)) {
      if (job_.counts != nullptr) {
        job_.counts->reference += b.end - b.begin;
      }
      written_ += check_range(c_, d_, job_.text + b.begin, b.end - b.begin, out() + written_);
    }
    return true;
  }

  // The last bytes, fewer than a block, checked by the reference, or all after a fault: the
  // place moves on over them.
  std::size_t finish() {
    const std::size_t pos = g_.position();
    if (is_canonical(c_)) {
      if (pos < job_.size) {
        if (job_.counts != nullptr) {
          job_.counts->reference += job_.size - pos;
        }
        written_ += check_range(c_, d_, job_.text + pos, job_.size - pos, out() + written_);
      }
      return written_;
    }
    const feeds f = count_line_feeds<B>(job_.text + pos, job_.size - pos);
    c_.next.offset = base_ + job_.size;
    if (f.count > 0) {
      c_.next.line += f.count;
      c_.next.line_start = base_ + pos + f.line_start;
    }
    if (DECODE) {
      d_->carry_size = 0;
    }
    return written_;
  }

 private:
  unsigned char* out() const { return DECODE ? job_.out : nullptr; }

  // With no group unfinished, text straight to the group step (straight.hpp); first an
  // unfinished group is completed from the digits ahead.
  void straight() {
    const unsigned char* const text = job_.text;
    std::size_t pos = g_.position();
    if (c_.digits > 0) {
      const std::size_t need = GROUP_CHARS - c_.digits;
      if (job_.size - pos < need || reference::count_digits(text + pos, need) != need) {
        return;
      }
      std::uint64_t value = c_.value;
      for (std::size_t i = 0; i < need; ++i) {
        value += (text[pos + i] - DIGIT_OFFSET) * DIGIT_WEIGHTS[c_.digits + i];
      }
      if (value > UINT32_MAX) {
        return;  // for the reference to place
      }
      if constexpr (DECODE) {
        unsigned char group[GROUP_CHARS];
        std::memcpy(group, d_->carry, c_.digits);
        std::memcpy(group + c_.digits, text + pos, need);
        store_group_value(decode_group(group), out() + written_);
        written_ += GROUP_BYTES;
        d_->carry_size = 0;
      }
      c_.digits = 0;
      c_.value = 0;
      pos += need;
    }
    checking_steps<B, DECODE> steps{out(), written_, 0, NO_LINE_FEED};
    pos = go_straight(g_, text, job_.size, pos, steps);
    written_ = steps.written;
    c_.next.offset = base_ + pos;
    c_.next.line += steps.feeds;
    if (steps.line_start != NO_LINE_FEED) {
      c_.next.line_start = base_ + steps.line_start;
    }
    g_.move_to(pos);
  }

  // Takes a batch gathered into the stage if it is clean and its groups are in range: the
  // checker (and the decoder) move past it, and with DECODE its groups are written. Otherwise
  // nothing changes and nothing is written.
  bool take(const batch& b) {
    if (!b.clean || c_.has_pending != 0 || (DECODE && d_->carry_size != c_.digits)) {
      return false;
    }
    const std::size_t held = c_.digits;
    const std::size_t count = st_.count;
    // The first digits complete the group the checker holds.
    const std::size_t first =
        held == 0 ? 0 : (GROUP_CHARS - held < count ? GROUP_CHARS - held : count);
    std::uint64_t value = c_.value;
    for (std::size_t i = 0; i < first; ++i) {
      value += (st_.digits[i] - DIGIT_OFFSET) * DIGIT_WEIGHTS[held + i];
    }
    const bool completes = held > 0 && held + first == GROUP_CHARS;
    if (completes && value > UINT32_MAX) {
      return false;
    }
    const std::size_t groups = (count - first) / GROUP_CHARS;
    const std::size_t bytes = (completes ? GROUP_BYTES : 0) + groups * GROUP_BYTES;
    const unsigned char* const chars = st_.digits + first;
    // Decoding as the groups are proven in range, where the bytes cannot reach the batch's text
    // (the output trails the text by a fifth of it); else proven first, then written.
    bool decoded = false;
    if constexpr (DECODE) {
      if (written_ + bytes <= B90_IN_PLACE_HEADROOM + b.begin) {
        if (decode_and_find_overflow<B, true>(chars, groups,
                                              out() + written_ + (bytes - groups * GROUP_BYTES))) {
          return false;
        }
        decoded = true;
      }
    }
    if (!decoded && any_overflow<B, true>(chars, groups)) {
      return false;
    }
    // Placed before anything is written: the place may need the batch's text.
    const std::size_t rest = count - first - groups * GROUP_CHARS;
    b90_text_position next = c_.next;
    next.offset = base_ + b.end;
    next.line += b.line_feeds;
    if (b.line_start != NO_LINE_FEED) {
      next.line_start = base_ + b.line_start;
    }
    if (held > 0 && !completes) {
      // The batch adds to the unfinished group and starts none.
      c_.value = value;
      c_.digits = static_cast<unsigned char>(held + count);
    } else {
      std::uint64_t rest_value = 0;
      const unsigned char* const last = chars + groups * GROUP_CHARS;
      for (std::size_t i = 0; i < rest; ++i) {
        rest_value += (last[i] - DIGIT_OFFSET) * DIGIT_WEIGHTS[i];
      }
      if (rest > 0) {
        const auto place = g_.place_from_end(b, rest);
        c_.group_start.offset = base_ + place.index;
        c_.group_start.line = next.line - place.feeds_after;
        c_.group_start.line_start =
            place.line_start != NO_LINE_FEED ? base_ + place.line_start : c_.next.line_start;
      }
      c_.value = rest_value;
      c_.digits = static_cast<unsigned char>(rest);
    }
    c_.next = next;
    if constexpr (DECODE) {
      if (completes) {
        unsigned char group[GROUP_CHARS];
        std::memcpy(group, d_->carry, held);
        std::memcpy(group + held, st_.digits, first);
        store_group_value(decode_group(group), out() + written_);
      }
      if (!decoded) {
        decode_groups_padded<B>(chars, groups, out() + written_ + (bytes - groups * GROUP_BYTES));
      }
      written_ += bytes;
      // The decoder holds the digits the checker does.
      if (held > 0 && !completes) {
        std::memcpy(d_->carry + held, st_.digits, count);
        d_->carry_size = static_cast<unsigned char>(held + count);
      } else {
        std::memcpy(d_->carry, chars + groups * GROUP_CHARS, rest);
        d_->carry_size = static_cast<unsigned char>(rest);
      }
    }
    return true;
  }

  check_job& job_;
  b90_checker& c_;
  b90_decoder* d_;
  const std::uint64_t base_;  // the offset of text[0]
  reader<B, true> g_;
  stage<B> st_;
  std::size_t written_ = 0;
};

template <class B, bool DECODE>
std::size_t check(check_job& job) {
  static_assert(block_type<B>);
  if (DECODE && job.decoder->carry_size != job.checker->digits) {
    // A decoder that holds other digits than the checker: the reference keeps both right.
    return check_range(*job.checker, job.decoder, job.text, job.size, job.out);
  }
  return check_loop<B, DECODE>(job).run();
}

}  // namespace b90::generic
