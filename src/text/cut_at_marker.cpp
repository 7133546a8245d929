#include <cstring>

#include "text/string_routines.h"

namespace listprep {

std::size_t find_marker(std::string_view text, std::string_view marker,
                        std::size_t from) {
  if (marker.empty()) return from <= text.size() ? from : text.npos;
  // Only where the marker's first byte stands is the rest compared.
  while (from < text.size()) {
    const void* const first =
        std::memchr(text.data() + from, marker.front(), text.size() - from);
    if (first == nullptr) break;
    from = static_cast<std::size_t>(static_cast<const char*>(first) -
                                    text.data());
    if (text.substr(from).starts_with(marker)) return from;
    ++from;
  }
  return std::string_view::npos;
}

int cut_at_marker(std::string& text, std::string_view marker) {
  const std::size_t at = find_marker(text, marker);
  if (at == std::string_view::npos) return 1;
  text.resize(at);
  return 0;
}

}  // namespace listprep
