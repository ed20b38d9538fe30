// Text laid out the ways real files lay it out: the encoder's lines, CRLF line ends, other
// lengths, indentation, and ragged lines; and faults dropped into it at random.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "format/format.hpp"

namespace b90::support {

struct layout {
  const char* name;
  std::size_t line_length;  // digits a line; 0 for one unbroken line
  const char* line_end;
  const char* indentation;
  bool ragged = false;  // lines of 50 to 90 digits, at random
};

// The layouts every vector kernel takes by a line plan, and text with no plan at all.
inline const std::vector<layout>& layouts() {
  static const std::vector<layout> all = {
      {"unbroken", 0, "", ""},
      {"lf_76", 76, "\n", ""},
      {"crlf_76", 76, "\r\n", ""},
      {"lf_64", 64, "\n", ""},
      {"crlf_64", 64, "\r\n", ""},
      {"lf_80", 80, "\n", ""},
      {"two_spaces_lf_76", 76, "\n", "  "},
      {"tab_lf_64", 64, "\n", "\t"},
      {"ragged_lf", 0, "\n", "", true},
  };
  return all;
}

// The layouts a plan is learned for: all but the unbroken and the ragged.
inline std::vector<layout> planned_layouts() {
  std::vector<layout> planned;
  for (const layout& l : layouts()) {
    if (l.line_length != 0) {
      planned.push_back(l);
    }
  }
  return planned;
}

// `digits` laid out in `l`; every line ends, the last one too.
inline std::string laid_out(const std::string& digits, const layout& l, std::uint32_t seed = 1) {
  if (l.line_length == 0 && !l.ragged) {
    return digits;
  }
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < digits.size();) {
    const std::size_t length = l.ragged ? 50 + random() % 41 : l.line_length;
    text += l.indentation;
    text += digits.substr(i, length);
    text += l.line_end;
    i += length;
  }
  return text;
}

// Drops `count` faults into `text` at random places: stray bytes, whitespace, groups that
// overflow, digits lost or added, line ends changed; and sometimes cuts the end so that a lone
// digit or an overflowing last group is left.
inline std::string damaged(std::string text, std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::string inserts[] = {
      "~", "\x80", std::string(1, '\0'), " ", "\r", "\n", "zzzzz", "!", "\t\t", "\r\n", "{|}"};
  for (std::size_t k = 0; k < count && !text.empty(); ++k) {
    const std::size_t at = random() % text.size();
    switch (random() % 4) {
      case 0:
        text.insert(at, inserts[random() % std::size(inserts)]);
        break;
      case 1:
        text.erase(at, 1 + random() % 3);
        break;
      case 2:
        text[at] = static_cast<char>(DIGIT_OFFSET + random() % DIGIT_BASE);
        break;
      default:
        text[at] = "~\x7F\xFF z\n"[random() % 6];
        break;
    }
  }
  if (random() % 4 == 0 && !text.empty()) {
    text.resize(text.size() - random() % std::min<std::size_t>(text.size(), 7));
  }
  return text;
}

}  // namespace b90::support
