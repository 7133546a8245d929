#include "text/string_routines.h"

namespace listprep {

void trim_leading_spaces(std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == ' ') ++n;
  text.erase(0, n);
}

}  // namespace listprep
