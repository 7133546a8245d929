#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {

std::size_t kept_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && !is_kept(text[end - 1])) --end;
  return end;
}

std::size_t kept_length(std::string_view text) {
  const std::size_t end = kept_end(text);
  return end > 0 ? end : text.size();
}

void trim_trailing(std::string& text) { text.resize(kept_length(text)); }

}  // namespace listprep
