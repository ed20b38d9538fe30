// Straight from the text to the group step, for decoding and the check alike: from a place
// where groups start, a step at a time up to each gap, and across a gap where the digits after
// it make the step whole, the step taking its digits from both sides of it. Under the line plan
// the gaps are where the plan puts them, their bytes compared with the plan's and the digits
// between proven digits by each step; without one they are scanned for, and the digits between
// them are known.
#pragma once

#include <cstddef>
#include <cstring>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/reader.hpp"

namespace b90::generic {

// What a job does with each step: take(in, prove) decodes or checks it, proving its characters
// digits if `prove`, and says whether it did (taken), found one not a digit (not_digits) or would
// not (refused: the room is out, or a group is out of range); take_run(chars, count) does so
// with steps known to be digits, as many as it can, and says how many. take_groups(chars, n)
// does so with groups one by one, take_stages(...) with whole stages of lines. may_pass(g) says
// whether a gap scanned for may be passed; pass(feeds, line_start) counts the line feeds of one
// passed.
enum class step_taken { taken, not_digits, refused };

// Copies `from` to `to` when it goes out of scope.
template <class Steps>
struct given_back {
  Steps& to;
  const Steps& from;
  ~given_back() { to = from; }
};

// Lines by the plan from `pos`, in the line whose gap comes next, as far as the plan holds;
// returns where it stopped, where groups start.
template <class B, bool CHECK, class Steps>
std::size_t go_by_plan(reader<B, CHECK>& r, const unsigned char* text, std::size_t size,
                       std::size_t pos, Steps& job_steps) {
  // A copy of its own, kept in registers, given back on the way out: the output's stores could
  // alias the caller's.
  Steps steps = job_steps;
  const given_back<Steps> back{job_steps, steps};
  constexpr std::size_t CHARS = B::STEP_GROUPS * GROUP_CHARS;
  constexpr std::size_t READS = B::STEP_READS;
  const line_plan plan = r.plan();
  const std::size_t from = pos;
  std::size_t line = r.line();
  typename B::step_input in;
  bool holds = true;
  // Whole stages of lines where the block type has them for this layout, from a line's start;
  // after one fails, not again before its end.
  stage_shape shape{0, 0, 0};
  if constexpr (has_line_stages<B>) {
    shape = B::line_stage_shape(plan.period, plan.gap);
  }
  std::size_t no_stages_before = 0;
  for (;;) {
    const std::size_t gap_at = line + plan.period;
    if (gap_at + 8 > size) {
      break;
    }
    if ((load_word(text + gap_at) & plan.gap_mask) != plan.gap_bytes) {
      holds = false;
      break;
    }
    // The steps before the gap, and one across it.
    step_taken taken = step_taken::taken;
    while (gap_at - pos >= CHARS && taken == step_taken::taken) {
      B::load_step(text + pos, in);
      taken = steps.take(in, true);
      pos += taken == step_taken::taken ? CHARS : 0;
    }
    const std::size_t next = gap_at + plan.gap;
    const std::size_t before = gap_at - pos;
    if (taken == step_taken::taken && shape.lines != 0 && before % GROUP_CHARS == 0 &&
        pos >= no_stages_before && next + shape.text + 32 <= size) {
      // The groups left in this line, then stages from the next line's start.
      taken = steps.take_groups(text + pos, before / GROUP_CHARS);
      if (taken != step_taken::taken) {
        holds = taken != step_taken::not_digits;
        break;
      }
      steps.pass(plan.gap_feeds, next - plan.indentation);
      pos = line = next;
      const std::size_t fit = (size - 32 - pos) / shape.text;
      const std::size_t stages = steps.take_stages(text + pos, fit, plan, shape);
      if (stages > 0) {
        pos = line = pos + stages * shape.text;
        steps.pass(stages * shape.lines * plan.gap_feeds, pos - plan.indentation);
      }
      if (stages < fit) {
        no_stages_before = pos + shape.text;
      }
      continue;
    }
    if (taken == step_taken::taken && before > 0 && CHARS - before > plan.period) {
      // A step across this gap would reach the next one too, as where lines are shorter than a
      // step: the line's whole groups are taken, then the one across the gap, from its digits on
      // both sides.
      const std::size_t whole = before / GROUP_CHARS;
      const std::size_t rest = before % GROUP_CHARS;
      if (next + GROUP_CHARS > size) {
        break;
      }
      taken = steps.take_groups(text + pos, whole);
      pos += taken == step_taken::taken ? whole * GROUP_CHARS : 0;
      if (taken == step_taken::taken && rest > 0) {
        unsigned char group[MAX_STEP_CHARS];  // a step's room, as a part of one reads it
        std::memcpy(group, text + pos, rest);
        std::memcpy(group + rest, text + next, GROUP_CHARS - rest);
        taken = steps.take_groups(group, 1);
      }
      pos = taken == step_taken::taken ? next + (rest > 0 ? GROUP_CHARS - rest : 0) : pos;
    } else if (taken == step_taken::taken && before > 0) {
      if (next + (READS - before) > size) {
        break;
      }
      B::load_gap_step(text + pos, before, plan.gap, in);
      taken = steps.take(in, true);
      pos = taken == step_taken::taken ? next + (CHARS - before) : pos;
    } else if (taken == step_taken::taken) {
      pos = next;
    }
    if (taken != step_taken::taken) {
      holds = taken != step_taken::not_digits;
      break;
    }
    steps.pass(plan.gap_feeds, next - plan.indentation);
    line = next;
  }
  r.set_line(line);
  if (!holds) {
    r.drop_plan();
  }
  r.count(&path_counts::planned, pos - from);
  return pos;
}

// The gaps scanned for from `pos`, as long as they stand far apart, or until a plan is learned
// from them; returns where it stopped, where groups start.
template <class B, bool CHECK, class Steps>
std::size_t go_scanning(reader<B, CHECK>& r, const unsigned char* text, std::size_t size,
                        std::size_t pos, Steps& job_steps) {
  // A copy of its own, kept in registers, given back on the way out: the output's stores could
  // alias the caller's.
  Steps steps = job_steps;
  const given_back<Steps> back{job_steps, steps};
  constexpr std::size_t CHARS = B::STEP_GROUPS * GROUP_CHARS;
  constexpr std::size_t READS = B::STEP_READS;
  // Gaps this close are close enough to be worth a plan, or to be gathered.
  constexpr std::size_t CLOSE = 4 * BLOCK;
  constexpr std::size_t CLOSE_GAPS = 3;
  std::size_t close = 0;
  std::size_t last_gap = SIZE_MAX / 2;
  typename B::step_input in;
  const gap* g = &r.next_gap(pos);
  for (;;) {
    if (r.planned()) {
      return pos;  // learned at this gap: the plan takes it
    }
    const std::size_t start = g->start;
    const std::size_t end = g->end;
    // Steps read READS characters: at the text's end no more than there are.
    const std::size_t readable = start != size || size - pos >= READS ? start : pos;
    const std::size_t steps_before =
        start != size ? (readable - pos) / CHARS
                      : (readable - pos >= READS ? (readable - pos - (READS - CHARS)) / CHARS : 0);
    const std::size_t run = steps.take_run(text + pos, steps_before);
    pos += run * CHARS;
    r.count(&path_counts::straight, run * CHARS);
    if (run < steps_before) {
      return pos;
    }
    if (start == end) {
      // Nothing found up to there: the digits before it go on, and the rest is looked at.
      if (start == size) {
        // At the text's end, its whole groups too few for a step, as parts of one where the
        // block type has them: they need not wait for the stage.
        if constexpr (step_parts<B>) {
          const std::size_t groups = (size - pos) / GROUP_CHARS;
          if (groups > 0 && steps.take_groups(text + pos, groups) == step_taken::taken) {
            r.count(&path_counts::straight, groups * GROUP_CHARS);
            pos += groups * GROUP_CHARS;
          }
        }
        return pos;
      }
      g = &r.next_gap(start);
      continue;
    }
    if (!steps.may_pass(*g)) {
      return pos;
    }
    const std::size_t before = start - pos;
    const gap* h = g;
    std::size_t across = 0;  // the digits taken after the gap
    if (before > 0) {
      if (end + GROUP_CHARS > size) {
        return pos;
      }
      const std::size_t after = CHARS - before;
      h = &r.next_gap(end);
      if (end + (READS - before) <= size && h->start - end >= after) {
        // Across the gap: the digits after it make the step whole.
        B::load_gap_step(text + pos, before, end - start, in);
        if (steps.take(in, false) != step_taken::taken) {
          return pos;
        }
        across = after;
      } else {
        // A step across would reach the next gap, as where lines are shorter than a step, or
        // the text's end: the groups before the gap are taken, then the one across it, from its
        // digits on both sides.
        const std::size_t whole = before / GROUP_CHARS;
        const std::size_t rest = before % GROUP_CHARS;
        if (h->start - end < GROUP_CHARS - rest ||
            steps.take_groups(text + pos, whole) != step_taken::taken) {
          return pos;
        }
        pos += whole * GROUP_CHARS;
        if (rest > 0) {
          unsigned char group[MAX_STEP_CHARS];  // a step's room, as a part of one reads it
          std::memcpy(group, text + pos, rest);
          std::memcpy(group + rest, text + end, GROUP_CHARS - rest);
          if (steps.take_groups(group, 1) != step_taken::taken) {
            return pos;
          }
          across = GROUP_CHARS - rest;
        }
      }
    }
    pos = end + across;
    steps.pass(g->feeds, g->line_start);
    r.count(&path_counts::general, end - start + before + across);
    if (start - last_gap < CLOSE && ++close == CLOSE_GAPS && !r.planned()) {
      r.gaps_too_close(pos);
      return pos;
    }
    last_gap = end;
    g = before > 0 ? h : &r.next_gap(pos);
  }
}

// Straight as far as the text goes so: by the plan, or scanning, or both in turn.
template <class B, bool CHECK, class Steps>
std::size_t go_straight(reader<B, CHECK>& r, const unsigned char* text, std::size_t size,
                        std::size_t pos, Steps& steps) {
  for (;;) {
    const std::size_t from = pos;
    if (r.planned()) {
      if (pos >= r.line() && pos <= r.line() + r.plan().period) {
        pos = go_by_plan(r, text, size, pos, steps);
        if (r.planned()) {
          return pos;  // it holds, and stopped where the text or the room ends
        }
      } else {
        r.drop_plan();
      }
    }
    // Without a plan, or where it broke: the gaps are scanned for.
    if (!r.may_go_straight(pos)) {
      return pos;
    }
    pos = go_scanning(r, text, size, pos, steps);
    if (!r.planned() || pos == from) {
      return pos;
    }
  }
}

}  // namespace b90::generic
