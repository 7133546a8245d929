// Breaking a line at a width: where the writer breaks, and the edit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/byte_words.h"

namespace listprep {

// Where a line is broken at a width: the length it keeps and the index at
// which the rest starts.
struct line_break {
  std::size_t keep;
  std::size_t rest;
};
// Where LINE breaks at WIDTH: at the highest space at 0-based positions
// 1..WIDTH, which goes with neither part.  A line of at most WIDTH
// characters stays whole (rest starts at its end); a longer line with no
// such space is broken hard, keeping WIDTH characters.
inline line_break break_at_width(std::string_view line, std::size_t width) {
  if (line.size() <= width) return {line.size(), line.size()};
  // A space at position 0 would leave nothing on the line.
  // The line is longer than WIDTH: positions 1..WIDTH are all there.
  const std::size_t space =
      byte_words::find_last(std::string_view(line.data() + 1, width), ' ');
  if (space == std::string_view::npos) return {width, width};
  return {space + 1, space + 2};
}
// Breaks LINE as break_at_width says: LINE keeps its part and REST
// receives the other.  Returns the length of REST.
std::size_t wrap_at_width(std::string& line, std::size_t width,
                          std::string& rest);

}  // namespace listprep
