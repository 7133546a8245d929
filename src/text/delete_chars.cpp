/*
 * Erases characters from a position counted from 1; a count past the end removes the rest.
 */
#include "text/string_routines.h"

namespace listprep {

int delete_chars(std::string& text, std::ptrdiff_t position,
                 std::size_t count) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) {
    return -1;
  }
  text.erase(static_cast<std::size_t>(position) - 1, count);
  return 0;
}

}  // namespace listprep
