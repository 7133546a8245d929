/*
 * Leaves the text alone unless the count is positive.
 */
#include "text/string_routines.h"

namespace listprep {

void pad_left(std::string& text, int count, char fill) {
  // The test precedes the cast, which would make -1 huge.
  if (count > 0) text.insert(0, static_cast<std::size_t>(count), fill);
}

}  // namespace listprep
