// Trailing characters that are not kept: the length the writer keeps, and the
// edit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/bytes.h"

namespace listprep {

// The length of TEXT up to and including its last kept character ("!" to
// "z"), or 0 when it holds none.
inline std::size_t kept_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && !is_kept(text[end - 1])) --end;
  return end;
}
// What trim_trailing leaves of TEXT: kept_end, except that a text with no
// kept character at all keeps its whole length.
inline std::size_t kept_length(std::string_view text) {
  const std::size_t end = kept_end(text);
  return end > 0 ? end : text.size();
}
// Ends TEXT after its last kept character; a text with no kept character
// at all is left unchanged.
void trim_trailing(std::string& text);

}  // namespace listprep
