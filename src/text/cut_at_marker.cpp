#include <algorithm>

#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

std::size_t find_marker(std::string_view text,
                        std::span<const std::string_view> markers,
                        std::size_t from) {
  if (markers.empty()) return std::string_view::npos;
  const char first = markers.front().empty() ? '\0' : markers.front().front();
  bool shared = true;
  for (const std::string_view marker : markers) {
    shared = shared && !marker.empty() && marker.front() == first;
  }
  if (!shared) {
    // Markers that start differently are looked for one by one.
    std::size_t at = std::string_view::npos;
    for (const std::string_view marker : markers) {
      at = std::min(at, text.find(marker, from));
    }
    return at;
  }
  // Only where the markers' first byte stands are they compared.
  for (; from < text.size(); ++from) {
    from += byte_words::find(text.substr(from), first);
    if (from == text.size()) break;
    for (const std::string_view marker : markers) {
      if (text.substr(from).starts_with(marker)) return from;
    }
  }
  return std::string_view::npos;
}

std::size_t find_marker(std::string_view text, std::string_view marker,
                        std::size_t from) {
  return find_marker(text, std::span(&marker, 1), from);
}

int cut_at_marker(std::string& text, std::string_view marker) {
  const std::size_t at = find_marker(text, marker);
  if (at == std::string_view::npos) return 1;
  text.resize(at);
  return 0;
}

}  // namespace listprep
