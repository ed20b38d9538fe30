// Reading text for decoding and for the check alike: the one place that decides how each
// stretch of text is taken.
//
// Between runs of digits stand gaps, runs of bytes that are not digits: a line's end and the
// next line's indentation, or anything else. Text goes straight to the group step from run to
// run, a step that spans a gap taking its digits from both sides of it (straight.hpp), where
// the reader knows where the gaps are: by the line plan where one holds, or by scanning the text
// for them where they stand far apart. The plan is learned from the gaps scanned for: three
// alike, as far from each other, make one (its period, the line's digits, and its gap, the bytes
// between lines: the line end, LF or CRLF, and the next line's indentation). Where a plan puts
// a gap its bytes are compared with the plan's before it is taken, and the digits between are
// proven digits by the group step itself; anything that breaks the plan drops it, and it is
// learned again from the gaps scanned for after.
//
// Text whose gaps stand close together and in no plan is gathered into a stage instead, a block
// at a time, each block's digits moved by two copies where its gap is one run, or packed;
// blocks with nothing to skip end that, and the text goes straight again.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dispatch/kernel.hpp"
#include "format/format.hpp"
#include "format/layout.hpp"
#include "generic/block.hpp"
#include "generic/short_copy.hpp"

namespace b90::generic {

// Digits on their way from the text to the group step.
template <class B>
struct stage {
  static constexpr std::size_t CAPACITY = stage_capacity(B::BATCH_DIGITS);
  unsigned char digits[CAPACITY];
  std::size_t count;

  // Drops the first `used` digits, moving the rest to the front.
  void drop(std::size_t used) {
    count -= used;
    std::memmove(digits, digits + used, count);
  }
};

// Digits of 0 after the `count` digits of a stage, as many as a step reads past its groups:
// the groups too few for a step then go as one, the rest of its lanes in range.
inline constexpr std::size_t STAGE_PADDING = 64;
inline void pad_stage(unsigned char* digits, std::size_t count) {
  std::memset(digits + count, ZERO_DIGIT_CHAR, STAGE_PADDING);
}

// Eight bytes of text as a word, in the host's order, as a plan's gap bytes are.
inline std::uint64_t load_word(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The low `n` bytes, in memory, of a word in the host's order: for n up to 8.
inline constexpr auto WORD_MASKS = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t n = 0; n <= 8; ++n) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t shift = std::endian::native == std::endian::little ? i : 7 - i;
      masks[n] |= std::uint64_t{0xFF} << (8 * shift);
    }
  }
  return masks;
}();

// The last bytes of a text, fewer than a block, as a block: the block that ends with the text
// where the text holds one, the bytes before them not to be looked at; else a copy, zeros or
// spaces after them, which are neither digits nor line feeds.
template <class B>
struct tail_block {
  const unsigned char* bytes;
  std::size_t start;   // the index in the text of bytes[0]
  std::uint64_t keep;  // the bytes of the tail
  alignas(64) unsigned char padded[BLOCK];

  tail_block(const unsigned char* text, std::size_t size, std::size_t from) {
    const std::size_t n = size - from;
    if (size >= BLOCK) {
      start = size - BLOCK;
      bytes = text + start;
      keep = n == 0 ? 0 : ~std::uint64_t{0} << (BLOCK - n);
    } else {
      if constexpr (copies_tails<B>) {
        B::copy_tail(text + from, n, padded);
      } else {
        std::memset(padded, ' ', BLOCK);
        copy_short(text + from, n, padded);
      }
      start = from;
      bytes = padded;
      keep = n == 0 ? 0 : ~std::uint64_t{0} >> (BLOCK - n);
    }
  }
};

// Whether a job takes text[0, size) the short way: every block's digits packed into the stage,
// then their groups decoded or checked, with no line plan learned and no gap stepped across,
// which cannot pay off on a short text. Text whose digits run unbroken through its first two
// blocks (unbroken text, a value of one line) goes straight sooner than text in lines.
template <class B>
bool goes_short(const unsigned char* text, std::size_t size, const path_counts* counts) {
  if (counts != nullptr && counts->never_short) {
    return false;
  }
  if (size < B::SHORT_RUN || size <= BLOCK) {
    return true;
  }
  if (size >= B::SHORT_TEXT) {
    return false;
  }
  // A gap with digits after it in the first two blocks: the digits of each are a run from its
  // first byte, and the second's only after a first of digits alone.
  const std::uint64_t first = B::digits(text);
  std::uint64_t second = 0;
  if (size >= 2 * BLOCK) {
    second = B::digits(text + BLOCK);
  } else {
    // The bytes after the first block, from the block that ends with the text.
    second = B::digits(text + size - BLOCK) >> (2 * BLOCK - size);
  }
  const bool one_run = first == ~std::uint64_t{0} ? (second & (second + 1)) == 0
                                                  : (first & (first + 1)) == 0 && second == 0;
  return !one_run;
}

// The layout of lines: each line is `period` digits, then `gap` bytes that are the first of
// `gap_bytes` (a word in the host's order, zero past them, as `gap_mask` marks them).
struct line_plan {
  std::size_t period = 0;  // 0: no plan
  std::size_t gap = 0;
  std::uint64_t gap_bytes = 0;
  std::uint64_t gap_mask = 0;
  std::size_t gap_feeds = 0;    // line feeds in the gap
  std::size_t indentation = 0;  // bytes of the gap after its last line feed
};

// A gap: text[start, end), bytes that are not digits, between runs of digits. With nothing
// found up to the end of what was looked at, start == end: no gap before there.
struct gap {
  std::size_t start;
  std::size_t end;
  bool whitespace;         // (the check) every byte of it is whitespace
  std::size_t feeds;       // (the check) its line feeds
  std::size_t line_start;  // (the check) the index after its last line feed
};

// What a batch of text gathered into the stage held beyond its digits, for the check.
struct batch {
  std::size_t begin;  // text[begin, end) taken
  std::size_t end;
  bool clean;              // every byte that is not a digit is whitespace
  std::size_t line_feeds;  // among them
  std::size_t line_start;  // the index after the last of them; NO_LINE_FEED if none
};

inline constexpr std::size_t NO_LINE_FEED = SIZE_MAX;

template <class B, bool CHECK>
class reader {
 public:
  reader(const unsigned char* text, std::size_t size, path_counts* counts)
      : text_(text), size_(size), counts_(counts) {}

  std::size_t position() const { return pos_; }
  void move_to(std::size_t pos) { pos_ = pos; }

  void count(std::uint64_t path_counts::*path, std::size_t bytes) {
    if (counts_ != nullptr) {
      counts_->*path += bytes;
    }
  }

  // ---- The plan ----

  // The shortest line a plan takes: a step spans at most one of its gaps.
  static constexpr std::size_t MIN_PERIOD = B::STEP_GROUPS * GROUP_CHARS;

  // Whether lines of `period` digits `gap` bytes apart go by a plan: any such lines no shorter
  // than a step, and those the block type takes in whole stages; only the latter for a block
  // type that packs any mask at one cost, and so has no use for a plan where it has no stages.
  static bool plans(std::size_t period, std::size_t gap) {
    if constexpr (has_line_stages<B>) {
      if (B::line_stage_shape(period, gap).lines != 0) {
        return true;
      }
    }
    return !B::PACKS_ANY_MASK && period >= MIN_PERIOD;
  }

  bool planned() const { return plan_.period != 0; }
  const line_plan& plan() const { return plan_; }
  // Where the digits of the line whose gap comes next start.
  std::size_t line() const { return line_; }
  void set_line(std::size_t line) { line_ = line; }

  // The plan no longer holds: it is dropped, and learned again from the gaps found after.
  void drop_plan() {
    plan_ = line_plan{};
    seen_ = 0;
  }

  // ---- Gaps scanned for ----

  // Whether the text is to go straight from `pos`: not while gaps stood close together lately.
  bool may_go_straight(std::size_t pos) const { return pos >= straight_at_; }

  // The whole text is to be gathered, too short for going straight to pay off, and its last
  // bytes, fewer than a block, with it as a block of their own.
  void go_short() {
    straight_at_ = SIZE_MAX;
    short_ = true;
  }

  // Gaps close together without a plan: the text is gathered for a while.
  void gaps_too_close(std::size_t pos) {
    straight_at_ = pos + back_off_;
    back_off_ = back_off_ < MOST_BACK_OFF ? 2 * back_off_ : MOST_BACK_OFF;
  }

  // The next gap at or after `from`, the gaps asked for coming in order. It stays as it is
  // until the second call after this one: the reader keeps two, each filled in where it stands,
  // since copies of a gap just filled in would wait on its stores.
  const gap& next_gap(std::size_t from) {
    // Found from no later a place: still the next, unless it is where nothing was found.
    const gap& last = gaps_[last_];
    if (scanned_from_ <= from && (last.start > from || (last.start == from && last.end != from))) {
      return last;
    }
    last_ ^= 1;
    gap& g = gaps_[last_];
    scanned_from_ = from;
    scan(from, g);
    observe(g);
    return g;
  }

  // ---- Blocks gathered ----

  // Appends the digits of the blocks from the position on to `st`, until it holds the block
  // type's batch, the text left is shorter than a block (checking, or gone short: the text is
  // all taken, its last bytes as a tail_block), or blocks with nothing to skip follow one that
  // had something (when the text may go straight); says what they held, the stage padded after
  // them. A batch that takes nothing leaves the rest to the caller's byte-by-byte tail.
  batch gather(stage<B>& st) {
    // The loop's state in locals: the copies' byte stores could alias the members.
    std::size_t pos = pos_;
    std::size_t held = st.count;
    unsigned char* const digits = st.digits;
    bool clean = true;
    std::size_t feeds = 0;
    std::size_t line_start = NO_LINE_FEED;
    std::size_t clean_blocks = 0;
    bool dirty = false;
    const bool may_stop = may_go_straight(pos);
    while (held < B::BATCH_DIGITS && pos + BLOCK <= size_) {
      const unsigned char* block = text_ + pos;
      std::uint64_t mask = 0;
      if constexpr (CHECK) {
        const block_masks m = B::classify(block);
        mask = m.digits;
        clean = clean && (m.digits | m.whitespace) == ~std::uint64_t{0};
        feeds += static_cast<std::size_t>(__builtin_popcountll(m.line_feeds));
        if (m.line_feeds != 0) {
          line_start = pos + 64 - static_cast<std::size_t>(__builtin_clzll(m.line_feeds));
        }
      } else {
        mask = B::digits(block);
      }
      const std::uint64_t skipped = ~mask;
      if constexpr (B::PACKS_ANY_MASK) {
        // Every block packed, clean or not, with no branch on which: in lines, which blocks
        // hold a line's end follows no pattern the branch predictor learns.
        held += B::pack(block, mask, digits + held);
        dirty = dirty || skipped != 0;
        clean_blocks = skipped == 0 ? clean_blocks + 1 : 0;
        pos += BLOCK;
        if (dirty && may_stop && clean_blocks == 2) {
          break;
        }
        continue;
      }
      if (skipped == 0) {
        B::copy_block(block, digits + held);
        held += BLOCK;
        if (dirty && may_stop && ++clean_blocks == 2) {
          pos += BLOCK;
          break;
        }
      } else {
        dirty = true;
        clean_blocks = 0;
        // One run of bytes to skip: the digits before it and those after it, each by a copy
        // of a block, the second reading past this block.
        const unsigned first = static_cast<unsigned>(__builtin_ctzll(skipped));
        const std::uint64_t from_run = skipped >> first;
        const unsigned run =
            ~from_run == 0 ? 64 - first : static_cast<unsigned>(__builtin_ctzll(~from_run));
        if (first + run == 64 || (skipped >> (first + run)) == 0) {
          if (pos + 2 * BLOCK <= size_) {
            B::copy_block(block, digits + held);
            B::copy_block(block + first + run, digits + held + first);
            held += BLOCK - run;
          } else {
            held += B::pack(block, mask, digits + held);
          }
        } else {
          held += B::pack(block, mask, digits + held);
        }
      }
      pos += BLOCK;
    }
    if ((CHECK || short_) && held < B::BATCH_DIGITS && pos + BLOCK > size_ && pos < size_) {
      const tail_block<B> tail(text_, size_, pos);
      std::uint64_t mask = 0;
      if constexpr (CHECK) {
        const block_masks m = B::classify(tail.bytes);
        mask = m.digits & tail.keep;
        clean = clean && ((m.digits | m.whitespace) | ~tail.keep) == ~std::uint64_t{0};
        const std::uint64_t lf = m.line_feeds & tail.keep;
        feeds += static_cast<std::size_t>(__builtin_popcountll(lf));
        if (lf != 0) {
          line_start = tail.start + 64 - static_cast<std::size_t>(__builtin_clzll(lf));
        }
      } else {
        mask = B::digits(tail.bytes) & tail.keep;
      }
      held += B::pack(tail.bytes, mask, digits + held);
      pos = size_;
    }
    pad_stage(digits, held);
    st.count = held;
    count(&path_counts::general, pos - pos_);
    const batch b{pos_, pos, clean, feeds, line_start};
    pos_ = pos;
    return b;
  }

  // Where the `digits`-th digit from the end of the batch `b` stands: its index, the line
  // feeds after it in the batch, and the index after the last line feed before it,
  // NO_LINE_FEED if none lies in the batch.
  struct place {
    std::size_t index;
    std::size_t feeds_after;
    std::size_t line_start;
  };

  place place_from_end(const batch& b, std::size_t digits) const {
    std::size_t i = b.end;
    std::size_t feeds_after = 0;
    while (digits > 0) {
      const unsigned char c = text_[--i];
      if (is_significant(c)) {
        --digits;
      } else {
        feeds_after += c == '\n';
      }
    }
    std::size_t line_start = feeds_after == 0 ? b.line_start : NO_LINE_FEED;
    // Looked for only where the batch holds a line feed before the digit: in a short text
    // there is often none, and the whole batch would be read back to its start.
    if (feeds_after != 0 && feeds_after < b.line_feeds) {
      for (std::size_t j = i; j > b.begin; --j) {
        if (text_[j - 1] == '\n') {
          line_start = j;
          break;
        }
      }
    }
    return {i, feeds_after, line_start};
  }

 private:
  // Looking for a gap stops this far on, so that text all digits is looked at a stretch at a
  // time, while it is in the cache.
  static constexpr std::size_t REACH = 256 * BLOCK;
  // After gaps too close together the text is gathered this far, twice as far each time in a
  // row up to the most, before it goes straight again.
  static constexpr std::size_t FIRST_BACK_OFF = 16 * BLOCK;
  static constexpr std::size_t MOST_BACK_OFF = 256 * BLOCK;

  // The index of the first byte from `from` on, before `end`, that is a digit (DIGIT) or not;
  // `end` if none.
  template <bool DIGIT>
  std::size_t next(std::size_t from, std::size_t end) const {
    // Whole blocks up to `end`, from + BLOCK <= size_: one compare a block.
    const std::size_t last_block = size_ < BLOCK ? 0 : size_ - BLOCK + 1;
    for (const std::size_t stop = end < last_block ? end : last_block; from < stop; from += BLOCK) {
      const std::uint64_t digits = B::digits(text_ + from);
      const std::uint64_t wanted = DIGIT ? digits : ~digits;
      if (wanted != 0) {
        const std::size_t found = from + static_cast<std::size_t>(__builtin_ctzll(wanted));
        return found < end ? found : end;
      }
    }
    if (from < end && from < size_) {
      const tail_block<B> tail(text_, size_, from);
      const std::uint64_t digits = B::digits(tail.bytes);
      const std::uint64_t wanted = (DIGIT ? digits : ~digits) & tail.keep;
      if (wanted != 0) {
        const std::size_t found = tail.start + static_cast<std::size_t>(__builtin_ctzll(wanted));
        return found < end ? found : end;
      }
    }
    return end;
  }

  void scan(std::size_t from, gap& g) const {
    const std::size_t reach = size_ - from < REACH ? size_ : from + REACH;
    g.start = next<false>(from, reach);
    g.end = g.start == reach ? reach : next<true>(g.start, size_);
    g.whitespace = true;
    g.feeds = 0;
    g.line_start = NO_LINE_FEED;
    if constexpr (CHECK) {
      for (std::size_t i = g.start; i < g.end; ++i) {
        g.whitespace = g.whitespace && is_whitespace(text_[i]);
        if (text_[i] == '\n') {
          ++g.feeds;
          g.line_start = i + 1;
        }
      }
    }
  }

  // Learns a plan from the gaps scanned for: a gap like the two before it, as far from the one
  // before it as that from the first, makes one, starting at the line after it.
  void observe(const gap& g) {
    const std::size_t size = g.end - g.start;
    if (size == 0 || size > PLAN_MAX_GAP || g.start + 8 > size_ || !g.whitespace) {
      seen_ = 0;
      return;
    }
    const std::uint64_t bytes = load_word(text_ + g.start) & WORD_MASKS[size];
    const std::size_t period = g.start - last_end_;
    const bool alike = seen_ > 0 && bytes == last_bytes_ && size == last_size_ &&
                       plans(period, size) && (seen_ == 1 || period == last_period_);
    seen_ = alike ? seen_ + 1 : 1;
    last_end_ = g.end;
    last_bytes_ = bytes;
    last_size_ = size;
    last_period_ = period;
    if (seen_ < 3) {
      return;
    }
    plan_.period = period;
    plan_.gap = size;
    plan_.gap_bytes = bytes;
    plan_.gap_mask = WORD_MASKS[size];
    plan_.gap_feeds = 0;
    plan_.indentation = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (text_[g.start + i] == '\n') {
        ++plan_.gap_feeds;
        plan_.indentation = size - i - 1;
      }
    }
    // From the line that ends at this gap, which the plan takes first.
    line_ = g.start - period;
    back_off_ = FIRST_BACK_OFF;
  }

  const unsigned char* text_;
  std::size_t size_;
  path_counts* counts_;
  std::size_t pos_ = 0;
  line_plan plan_{};
  std::size_t line_ = 0;  // where the digits of the plan's next line start
  gap gaps_[2]{};         // the gaps found last, gaps_[last_] the latest
  std::size_t last_ = 0;
  std::size_t scanned_from_ = SIZE_MAX;  // where the latest was looked for from
  // The gaps seen lately, for learning a plan.
  std::size_t seen_ = 0;
  std::size_t last_end_ = 0;
  std::uint64_t last_bytes_ = 0;
  std::size_t last_size_ = 0;
  std::size_t last_period_ = 0;
  // Where the text may go straight again.
  std::size_t straight_at_ = 0;
  bool short_ = false;
  std::size_t back_off_ = FIRST_BACK_OFF;
};

}  // namespace b90::generic
