// The decoding loop of every vector kernel, over its block type B: text apart from its output or
// in place, into room that may be exactly what it needs. Where groups start, text goes straight
// to the group step (straight.hpp); where it cannot, the digits of blocks are gathered into the
// stage and their groups decoded from there, until an unfinished group is completed from the
// digits ahead and the text can go straight again. Nothing is written that is not the output's,
// and never past the room: a job whose groups do not fit says so, having written only inside
// the room.
#pragma once

#include <cstddef>
#include <cstring>

#include "dispatch/kernel.hpp"
#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/groups.hpp"
#include "generic/reader.hpp"
#include "generic/straight.hpp"
#include "scalar/reference.hpp"

namespace b90::generic {

// The steps of straight decoding, into the room left.
template <class B>
struct decoding_steps {
  unsigned char* out;
  std::size_t room;
  std::size_t written;
  bool in_place;

  step_taken take(const typename B::step_input& in, bool prove) {
    if (prove && !B::input_digits(in)) {
      return step_taken::not_digits;
    }
    if (room - written < B::STEP_GROUPS * GROUP_BYTES) {
      return step_taken::refused;
    }
    B::decode_input(in, out + written);
    written += B::STEP_GROUPS * GROUP_BYTES;
    return step_taken::taken;
  }

  // Up to `count` steps at `chars`, all digits, as many as the room takes; returns how many.
  std::size_t take_run(const unsigned char* chars, std::size_t count) {
    const std::size_t fit = (room - written) / (B::STEP_GROUPS * GROUP_BYTES);
    count = count < fit ? count : fit;
    decode_steps<B>(chars, count, out + written);
    written += count * B::STEP_GROUPS * GROUP_BYTES;
    return count;
  }

  // The `groups` groups at `chars`, proven digits: as parts of steps where the block type has
  // them, else each by itself.
  step_taken take_groups(const unsigned char* chars, std::size_t groups) {
    if constexpr (step_parts<B>) {
      return take_parts(chars, groups);
    }
    return take_each(chars, groups);
  }

  // The same as parts of steps: all proven digits before any is written.
  step_taken take_parts(const unsigned char* chars, std::size_t groups) {
    if (!parts_are_digits<B>(chars, groups)) {
      return step_taken::not_digits;
    }
    if (room - written < groups * GROUP_BYTES) {
      return step_taken::refused;
    }
    decode_parts<B>(chars, groups, out + written);
    written += groups * GROUP_BYTES;
    return step_taken::taken;
  }

  step_taken take_each(const unsigned char* chars, std::size_t groups) {
    if (reference::count_digits(chars, groups * GROUP_CHARS) != groups * GROUP_CHARS) {
      return step_taken::not_digits;
    }
    if (room - written < groups * GROUP_BYTES) {
      return step_taken::refused;
    }
    reference::decode_groups(chars, groups, out + written);
    written += groups * GROUP_BYTES;
    return step_taken::taken;
  }

  // Up to `stages` stages of lines at `at` (line_stages of the block type). A stage stores its
  // bytes before it is known to be sound, so each must fit in the room, and decoding in place
  // the bytes of the first must not reach its text, which is read again if it is not taken.
  std::size_t take_stages(const unsigned char* at, std::size_t stages, const line_plan& plan,
                          const stage_shape& shape) {
    const std::size_t fit = (room - written) / shape.data;
    stages = stages < fit ? stages : fit;
    if (stages == 0 || (in_place && out + written + shape.data > at)) {
      return 0;
    }
    if constexpr (has_line_stages<B>) {
      const std::size_t taken = B::template take_line_stages<true, false>(
          plan.period, plan.gap, at, stages, plan.gap_bytes, plan.gap_mask, out + written);
      written += taken * shape.data;
      return taken;
    }
    return 0;
  }

  static bool may_pass(const gap&) { return true; }
  static void pass(std::size_t, std::size_t) {}
};

// Text too short for the line plan or a step across a gap to pay off: the digits of every block,
// and of the last bytes as one, packed into the stage, then their groups decoded. Decoding in
// place needs no care: the bytes written are of groups whose digits were all read.
template <class B>
decode_result decode_short(decode_job& job) {
  const unsigned char* const text = job.text;
  const std::size_t size = job.size;
  stage<B> st;
  std::memcpy(st.digits, job.carry, sizeof job.carry);
  std::size_t held = job.carry_size;
  std::size_t written = 0;
  std::size_t pos = 0;
  for (; pos + BLOCK <= size; pos += BLOCK) {
    if (held >= B::BATCH_DIGITS) {
      const std::size_t groups = held / GROUP_CHARS;
      if (job.room - written < groups * GROUP_BYTES) {
        return {0, false};
      }
      pad_stage(st.digits, held);
      decode_groups_padded<B>(st.digits, groups, job.out + written);
      written += groups * GROUP_BYTES;
      st.count = held;
      st.drop(groups * GROUP_CHARS);
      held = st.count;
    }
    const std::uint64_t mask = B::digits(text + pos);
    if (!B::PACKS_ANY_MASK && mask == ~std::uint64_t{0}) {
      B::copy_block(text + pos, st.digits + held);
      held += BLOCK;
    } else {
      held += B::pack(text + pos, mask, st.digits + held);
    }
  }
  if (pos < size) {
    const tail_block<B> tail(text, size, pos);
    held += B::pack(tail.bytes, B::digits(tail.bytes) & tail.keep, st.digits + held);
  }
  pad_stage(st.digits, held);
  if (job.counts != nullptr) {
    job.counts->general += size;
  }
  const std::size_t groups = held / GROUP_CHARS;
  if (job.room - written < groups * GROUP_BYTES) {
    return {0, false};
  }
  decode_groups_padded<B>(st.digits, groups, job.out + written);
  job.carry_size = held - groups * GROUP_CHARS;
  std::memcpy(job.carry, st.digits + groups * GROUP_CHARS, sizeof job.carry);
  return {written + groups * GROUP_BYTES, true};
}

// Text the way of long text: straight where groups start, by the line plan, else gathered. A
// kernel's decoding takes it where goes_short says no, else decode_short.
template <class B>
decode_result decode_long(decode_job& job) {
  static_assert(block_type<B>);
  static_assert(B::STEP_GROUPS * GROUP_CHARS <= MAX_STEP_CHARS &&
                B::STEP_READS - B::STEP_GROUPS * GROUP_CHARS <= STORE_SLACK);
  const unsigned char* const text = job.text;
  const std::size_t size = job.size;
  // The output never overtakes the text still to be read: every five digits read give four
  // bytes, and it starts at most four bytes before the text.
  decoding_steps<B> steps{job.out, job.room, 0, job.in_place};
  stage<B> st;
  std::memcpy(st.digits, job.carry, job.carry_size);
  st.count = job.carry_size;
  reader<B, false> r(text, size, job.counts);
  for (;;) {
    std::size_t pos = r.position();
    // An unfinished group completed from digits just ahead, so that groups start there.
    if (st.count > 0 && st.count < GROUP_CHARS) {
      const std::size_t need = GROUP_CHARS - st.count;
      if (size - pos >= need && reference::count_digits(text + pos, need) == need &&
          steps.room - steps.written >= GROUP_BYTES) {
        std::memcpy(st.digits + st.count, text + pos, need);
        store_group_value(decode_group(st.digits), steps.out + steps.written);
        steps.written += GROUP_BYTES;
        st.count = 0;
        pos += need;
      }
    }
    if (st.count == 0) {
      pos = go_straight(r, text, size, pos, steps);
    }
    r.move_to(pos);
    const batch b = r.gather(st);
    if (b.end == b.begin) {
      break;
    }
    // Every group, so that an unfinished one may be completed and the text go straight again.
    const std::size_t groups = st.count / GROUP_CHARS;
    if (steps.room - steps.written < groups * GROUP_BYTES) {
      return {0, false};
    }
    decode_groups_padded<B>(st.digits, groups, steps.out + steps.written);
    steps.written += groups * GROUP_BYTES;
    st.drop(groups * GROUP_CHARS);
  }
  // The last bytes, too few for a block, and the groups left in the stage.
  const std::size_t pos = r.position();
  st.count += reference::compact(text + pos, size - pos, st.digits + st.count);
  r.count(&path_counts::general, size - pos);
  const std::size_t groups = st.count / GROUP_CHARS;
  if (steps.room - steps.written < groups * GROUP_BYTES) {
    return {0, false};
  }
  // Not as a padded step: the last digits were just stored a byte at a time, and a step's
  // load across them would wait for the stores.
  decode_groups<B>(st.digits, groups, steps.out + steps.written);
  steps.written += groups * GROUP_BYTES;
  job.carry_size = st.count - groups * GROUP_CHARS;
  std::memcpy(job.carry, st.digits + groups * GROUP_CHARS, job.carry_size);
  return {steps.written, true};
}

}  // namespace b90::generic
