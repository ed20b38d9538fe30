// What the in-memory benchmarks share: their data and the median of their rounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace b90::bench {

// `size` random bytes, the same for the same seed in every run.
inline std::string random_bytes(std::size_t size, unsigned seed = 1) {
  std::string data(size, '\0');
  std::mt19937_64 random(seed);
  for (char& c : data) {
    c = static_cast<char>(random());
  }
  return data;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace b90::bench
