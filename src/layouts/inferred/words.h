// The inferred layout's first stage: a line split into words, whose
// shapes are worked out as they are asked for, and the small tests on
// bytes and words that every later stage uses.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "layouts/inferred/token_shapes.h"

namespace listprep::inferred {

using shapes::shape;
using shapes::token;

inline constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Lines indented further than this are continuation text, never a
// candidate entry.
inline constexpr std::size_t kMaxEntryIndent = 12;
// Fewest candidate lines that decide an area's layout on their own; an
// area with fewer joins the one before it.
inline constexpr std::size_t kMinVotes = 3;
// Widest column counted in the votes on where names and texts start.
inline constexpr std::size_t kVoteColumns = 96;
// Lines below an entry with no text of its own that may hold its
// description as a paragraph.
inline constexpr std::size_t kParagraphLines = 12;

inline unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

using shapes::equal_folded;

inline bool starts_folded(std::string_view text, std::string_view head) {
  return text.size() >= head.size() &&
         equal_folded(text.substr(0, head.size()), head);
}

inline bool has_alnum(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char ch) {
    const shapes::byte_kind k = shapes::kind_of(static_cast<unsigned char>(ch));
    return k == shapes::byte_kind::upper || k == shapes::byte_kind::lower ||
           k == shapes::byte_kind::digit || k == shapes::byte_kind::letter;
  });
}

// A line split into words, the shapes worked out as they are asked for.
struct words {
  static constexpr unsigned char kUnknownShape = 0xFF;
  std::string_view line;
  std::array<token, shapes::kMaxTokens> tokens;
  // The shape of each word, kUnknownShape until asked for.
  mutable std::array<unsigned char, shapes::kMaxTokens> seen;
  std::size_t count = 0;

  explicit words(std::string_view text) : line(text) {
    count = shapes::split(text, tokens.data());
    seen.fill(kUnknownShape);
  }
  // The words of TEXT as an earlier look split them, with the shapes that
  // look worked out (kUnknownShape for the others).
  words(std::string_view text, std::span<const token> split,
        std::span<const unsigned char> shapes_seen)
      : line(text), count(split.size()) {
    std::copy(split.begin(), split.end(), tokens.begin());
    std::copy(shapes_seen.begin(), shapes_seen.end(), seen.begin());
  }
  // Keeps the words and the shapes worked out so far at the end of TOKENS
  // and SHAPES_SEEN.
  void keep(std::vector<token>& kept_tokens,
            std::vector<unsigned char>& shapes_seen) const {
    const auto n = static_cast<std::ptrdiff_t>(count);
    kept_tokens.insert(kept_tokens.end(), tokens.begin(), tokens.begin() + n);
    shapes_seen.insert(shapes_seen.end(), seen.begin(), seen.begin() + n);
  }
  std::string_view operator[](std::size_t i) const {
    return tokens[i].in(line);
  }
  shape shape_at(std::size_t i) const {
    if (i >= count) return shape::word;
    if (seen[i] == kUnknownShape) {
      seen[i] = static_cast<unsigned char>(shapes::shape_of((*this)[i]));
    }
    return static_cast<shape>(seen[i]);
  }
  // Blanks between word I and the next, or up to the line's end.
  std::size_t gap_after(std::size_t i) const {
    const std::size_t next = i + 1 < count ? tokens[i + 1].begin : line.size();
    return next - tokens[i].end;
  }
};

}  // namespace listprep::inferred
