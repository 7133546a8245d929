#include <algorithm>

#include "text/string_routines.h"

namespace listprep {

void substring(std::string& text, std::size_t count, std::size_t start) {
  std::size_t from = 0;
  if (start == 0) {
    // Position 0 is the slot before the first character; it uses up one
    // of the COUNT characters and yields nothing.
    if (count > 0) --count;
  } else {
    from = std::min(start - 1, text.size());
  }
  std::size_t length = std::min(count, text.size() - from);
  const std::size_t newline = text.find('\n', from);
  if (newline != std::string::npos) length = std::min(length, newline - from);
  text.erase(from + length);
  text.erase(0, from);
}

}  // namespace listprep
