/*
 * Applies the cut break_at_width finds to a string.
 */
#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

std::size_t wrap_at_width(std::string& line, std::size_t width,
                          std::string& rest) {
  const line_break cut = break_at_width(line, width);
  // REST is copied first; the resize drops those bytes from LINE.
  rest.assign(line, cut.rest);
  line.resize(cut.keep);
  return rest.size();
}

}  // namespace listprep
