// The per-line sketch the votes read: what kind of line it is, the family
// its mapping fits, and the columns where its name and text start.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "layouts/inferred/auto_layout.h"
#include "layouts/inferred/line_map.h"
#include "layouts/inferred/token_shapes.h"

namespace listprep::inferred {

// The per-line sketch the votes read, packed into 64 bits.

enum class line_kind : unsigned char {
  blank,
  separator,
  never,
  heading,
  candidate,
  statistics,
  indented,
  text,
};

struct sketch {
  line_kind kind = line_kind::text;
  family fam = family::none;
  bool default_layout = false;
  // The line's size, one word where a size goes, is six digits that are a
  // date ("910322"): a column of them may be dates.
  bool size_of_six_digits = false;
  bool sized = false;  // the line has a size of one word
  // Its text is ditto marks alone, under the words of the text above
  // rather than at the texts' column.
  bool ditto = false;
  drop_reason reason = drop_reason::none;
  std::uint16_t name_column = 0;
  std::uint16_t text_column = 0;
};

// S in 64 bits, as an area keeps it, and back.
std::uint64_t pack(const sketch& s);
sketch unpack(std::uint64_t v);

// The size in bytes that WORD shows, as the field values read it, else as
// the shapes do.
std::optional<std::uint64_t> bytes_of(std::string_view word);

// The column on screen of byte OFFSET of LINE, tabs stopping every eight
// columns; TABS says whether LINE holds a tab before OFFSET.
std::size_t visual_column(std::string_view line, std::size_t offset, bool tabs);

// The column on screen where LINE's first word starts.
std::size_t indent_of(std::string_view line);

// The sketch of LINE, split as W; M receives the mapping of its words, or
// an empty one for a line that is no candidate.
sketch sketch_line(std::string_view line, const words& w, mapping& m);

}  // namespace listprep::inferred
