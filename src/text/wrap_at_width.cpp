#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

line_break break_at_width(std::string_view line, std::size_t width) {
  if (line.size() <= width) return {line.size(), line.size()};
  // A space at position 0 would leave nothing on the line.
  const std::size_t space = byte_words::find_last(line.substr(1, width), ' ');
  if (space == std::string_view::npos) return {width, width};
  return {space + 1, space + 2};
}

std::size_t wrap_at_width(std::string& line, std::size_t width,
                          std::string& rest) {
  const line_break cut = break_at_width(line, width);
  rest.assign(line, cut.rest);
  line.resize(cut.keep);
  return rest.size();
}

}  // namespace listprep
