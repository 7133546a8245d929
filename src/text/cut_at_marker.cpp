#include <algorithm>
#include <cstring>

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
  // Only where the markers' first byte stands are they compared.  The
  // texts searched run to a few lines, where memchr is quicker than words.
  const char* const end = text.data() + text.size();
  for (const char* at = text.data() + std::min(from, text.size()); at < end;
       ++at) {
    at = static_cast<const char*>(
        std::memchr(at, first, static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    const std::string_view rest(at, static_cast<std::size_t>(end - at));
    for (const std::string_view marker : markers) {
      if (rest.starts_with(marker)) {
        return static_cast<std::size_t>(at - text.data());
      }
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
