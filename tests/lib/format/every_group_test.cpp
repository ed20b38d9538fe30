// Every group there is, through every kernel of the build: each of the 2^32 group values encoded
// and decoded back, and each of the 90^5 groups of five digits decoded and checked, against
// values worked out here by counting. Minutes of work on every core, so not part of the test
// preset: build with -DB90_EVERY_GROUP_TESTS=ON, or run build/test/tests/b90_every_group_test.
#include <b90.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "check/checker.hpp"
#include "dispatch/kernel.hpp"
#include "every_kernel.hpp"
#include "format/format.hpp"

namespace b90 {
namespace {

using EveryGroup = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(EveryGroup);

// Runs work(task) for every task of [0, tasks) on every core; each thread's first failure, with
// the task it came from, goes to `failures`.
template <class Work>
std::vector<std::string> on_every_core(std::uint64_t tasks, Work work) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> next{0};
  std::vector<std::string> failures(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::uint64_t task = next++; task < tasks && failures[t].empty(); task = next++) {
        failures[t] = work(task);
      }
    });
  }
  for (std::thread& thread : pool) {
    thread.join();
  }
  failures.erase(std::remove(failures.begin(), failures.end(), std::string()), failures.end());
  return failures;
}

// The five digits of a group value, least significant first, counted up one value at a time.
struct odometer {
  unsigned digits[GROUP_CHARS];

  explicit odometer(std::uint64_t value) {
    for (unsigned& digit : digits) {
      digit = static_cast<unsigned>(value % DIGIT_BASE);
      value /= DIGIT_BASE;
    }
  }

  void write(unsigned char* chars) const {
    for (std::size_t i = 0; i < GROUP_CHARS; ++i) {
      chars[i] = static_cast<unsigned char>(DIGIT_OFFSET + digits[i]);
    }
  }

  void next() {
    for (unsigned& digit : digits) {
      if (++digit < DIGIT_BASE) {
        return;
      }
      digit = 0;
    }
  }
};

// Decodes text[0, size), all of it complete groups, into out with the kernel.
std::size_t decode_all(const kernel& k, const unsigned char* text, std::size_t size,
                       unsigned char* out, std::size_t room) {
  decode_job job{text, size, out, room, {}, 0, nullptr, false};
  const decode_result result = k.decode(job);
  return result.fits && job.carry_size == 0 ? result.written : SIZE_MAX;
}

TEST_P(EveryGroup, EncodesAndDecodesEveryValue) {
  // 2^16 runs of 2^16 values.
  constexpr std::uint64_t RUN = 1 << 16;
  const std::vector<std::string> failures = on_every_core(RUN, [&](std::uint64_t run) {
    // Each thread's buffers, made once.
    thread_local std::vector<unsigned char> bytes(RUN * GROUP_BYTES);
    thread_local std::vector<unsigned char> expected(RUN * GROUP_CHARS);
    thread_local std::vector<unsigned char> chars(RUN * GROUP_CHARS);
    thread_local std::vector<unsigned char> decoded(RUN * GROUP_BYTES);
    odometer digits(run * RUN);
    for (std::uint64_t i = 0; i < RUN; ++i) {
      store_group_value(static_cast<std::uint32_t>(run * RUN + i), &bytes[i * GROUP_BYTES]);
      digits.write(&expected[i * GROUP_CHARS]);
      digits.next();
    }
    kernel().encode_groups(bytes.data(), RUN, chars.data());
    if (chars != expected) {
      const auto at = std::mismatch(chars.begin(), chars.end(), expected.begin()).first;
      return "encodes " + std::to_string(run * RUN + (at - chars.begin()) / GROUP_CHARS) +
             " wrongly";
    }
    if (decode_all(kernel(), chars.data(), chars.size(), decoded.data(), decoded.size()) !=
            decoded.size() ||
        decoded != bytes) {
      const auto at = std::mismatch(decoded.begin(), decoded.end(), bytes.begin()).first;
      return "decodes " + std::to_string(run * RUN + (at - decoded.begin()) / GROUP_BYTES) +
             " wrongly";
    }
    return std::string();
  });
  EXPECT_EQ(failures, std::vector<std::string>());
}

TEST_P(EveryGroup, DecodesAndChecksEveryFiveDigitGroup) {
  // A run for each of the 90^3 top three digits, its 8100 groups the values base + j for j
  // below 8100; a run whose last groups pass 2^32 - 1 is checked to fault at the first of them.
  constexpr std::uint64_t GROUPS = PAIR_WEIGHT;
  constexpr std::uint64_t RUNS = std::uint64_t{DIGIT_BASE} * PAIR_WEIGHT;
  const std::vector<std::string> failures = on_every_core(RUNS, [&](std::uint64_t run) {
    thread_local std::vector<unsigned char> text(GROUPS * GROUP_CHARS);
    thread_local std::vector<unsigned char> decoded(GROUPS * GROUP_BYTES);
    const unsigned top[3] = {static_cast<unsigned>(run % DIGIT_BASE),
                             static_cast<unsigned>(run / DIGIT_BASE % DIGIT_BASE),
                             static_cast<unsigned>(run / PAIR_WEIGHT)};
    for (std::uint64_t j = 0; j < GROUPS; ++j) {
      unsigned char* group = &text[j * GROUP_CHARS];
      group[0] = static_cast<unsigned char>(DIGIT_OFFSET + j % DIGIT_BASE);
      group[1] = static_cast<unsigned char>(DIGIT_OFFSET + j / DIGIT_BASE);
      for (std::size_t i = 0; i < 3; ++i) {
        group[2 + i] = static_cast<unsigned char>(DIGIT_OFFSET + top[i]);
      }
    }
    const std::uint64_t base = run * GROUPS;
    if (decode_all(kernel(), text.data(), text.size(), decoded.data(), decoded.size()) !=
        decoded.size()) {
      return "run " + std::to_string(run) + " does not decode whole";
    }
    for (std::uint64_t j = 0; j < GROUPS; ++j) {
      if (load_group_value(&decoded[j * GROUP_BYTES]) != static_cast<std::uint32_t>(base + j)) {
        return "decodes the group of " + std::to_string(base + j) + " wrongly";
      }
    }
    b90_checker checker;
    b90_checker_init(&checker);
    check_job job{&checker, text.data(), text.size(), nullptr, nullptr, nullptr};
    kernel().check(job);
    const b90_check_result verdict = check_verdict(checker);
    const std::uint64_t first_over = base > UINT32_MAX ? 0 : std::uint64_t{UINT32_MAX} + 1 - base;
    const b90_fault fault = first_over < GROUPS ? B90_GROUP_OVERFLOW : B90_CANONICAL;
    const std::uint64_t offset = first_over < GROUPS ? first_over * GROUP_CHARS : 0;
    if (verdict.fault != fault || verdict.offset != offset) {
      return "checks the run from " + std::to_string(base) + " as fault " +
             std::to_string(verdict.fault) + " at " + std::to_string(verdict.offset);
    }
    return std::string();
  });
  EXPECT_EQ(failures, std::vector<std::string>());
}

TEST_P(EveryGroup, FindsEveryGroupAboveTheRangeAmongGroupsInIt) {
  // A group above 2^32 - 1 is missed only if every group of a step that holds it is missed: so
  // each is checked alone among 15 groups of digit 0, at the place in the step of its run, a
  // step of the largest kernel. Zero groups first, so that the check looks at every group.
  constexpr std::uint64_t STEP = 16;
  constexpr std::uint64_t FIRST = (std::uint64_t{UINT32_MAX} + 1) / PAIR_WEIGHT;
  constexpr std::uint64_t RUNS = std::uint64_t{DIGIT_BASE} * PAIR_WEIGHT * PAIR_WEIGHT;
  const std::vector<std::string> failures =
      on_every_core(RUNS / PAIR_WEIGHT - FIRST, [&](std::uint64_t run) {
        unsigned char text[STEP * GROUP_CHARS];
        for (std::uint64_t j = 0; j < PAIR_WEIGHT; ++j) {
          const std::uint64_t value = (FIRST + run) * PAIR_WEIGHT + j;
          if (value <= UINT32_MAX) {
            continue;
          }
          std::memset(text, ZERO_DIGIT_CHAR, sizeof text);
          const std::uint64_t place = j % STEP;
          odometer(value).write(text + place * GROUP_CHARS);
          b90_checker checker;
          b90_checker_init(&checker);
          check_job job{&checker, text, sizeof text, nullptr, nullptr, nullptr};
          kernel().check(job);
          const b90_check_result verdict = check_verdict(checker);
          if (verdict.fault != B90_GROUP_OVERFLOW || verdict.offset != place * GROUP_CHARS) {
            return "misses the group of " + std::to_string(value);
          }
        }
        return std::string();
      });
  EXPECT_EQ(failures, std::vector<std::string>());
}

}  // namespace
}  // namespace b90
