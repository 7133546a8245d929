/*
 * Inserts at a column counted from 0; the string version makes the room that the raw one needs,
 * then trims.
 */
#include <algorithm>
#include <cstring>

#include "text/string_routines.h"

namespace listprep {

std::size_t insert_at_column(char* text, std::size_t size,
                             std::string_view insertion, std::size_t column) {
  if (size < column) {
    // Padded to two past the column: the insertion goes between.
    std::memset(text + size, ' ', column - size);
    std::memcpy(text + column, insertion.data(), insertion.size());
    std::memset(text + column + insertion.size(), ' ', 2);
    return column + insertion.size() + 2;
  }
  // The tail moves first, or the insertion would overwrite it.
  std::memmove(text + column + insertion.size(), text + column, size - column);
  std::memcpy(text + column, insertion.data(), insertion.size());
  return size + insertion.size();
}

void insert_at_column(std::string& text, std::string_view insertion,
                      std::size_t column) {
  const std::size_t size = text.size();
  // Enough for both cases: size 3, column 5 and 4 bytes inserted need 7 + 4 = 11.
  text.resize(std::max(size, column + 2) + insertion.size());
  text.resize(insert_at_column(text.data(), size, insertion, column));
}

}  // namespace listprep
