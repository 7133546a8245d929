#include "text/string_routines.h"

namespace listprep {

std::size_t wrap_at_width(std::string& line, std::size_t width,
                          std::string& rest) {
  if (line.size() <= width) {
    rest.clear();
    return 0;
  }
  std::size_t p = width;
  while (p > 0 && line[p] != ' ') --p;
  if (p == 0) {
    // No space to break at: break hard so that nothing is lost.
    rest.assign(line, width);
    line.resize(width);
  } else {
    rest.assign(line, p + 1);
    line.resize(p);
  }
  return rest.size();
}

}  // namespace listprep
