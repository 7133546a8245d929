// Properties every listing has, whatever capture it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/conversion.h"

namespace listprep {

// Returns an empty string when RESULT is well formed: every listing line
// ends with CR LF, holds no other CR or LF and is no longer than the wrap
// width, the lines that start with a non-blank are the entries, one for each
// name echoed on the console, and the console text ends with a newline.
// Otherwise returns what is wrong and the byte offset where.
inline std::string listing_fault(const convert_result& result) {
  const std::string& listing = result.listing;
  std::size_t entries = 0;
  std::size_t start = 0;
  const auto at = [](const char* what, std::size_t where) {
    return std::string(what) + " at byte " + std::to_string(where);
  };
  while (start < listing.size()) {
    const std::size_t lf = listing.find('\n', start);
    if (lf == std::string::npos) return at("last line has no LF", start);
    if (lf == start || listing[lf - 1] != '\r') return at("LF without CR", lf);
    const std::string_view line(listing.data() + start, lf - 1 - start);
    if (line.find('\r') != std::string_view::npos) {
      return at("stray CR", start);
    }
    if (line.size() > settings{}.wrap_width) {
      return at("line longer than the wrap width", start);
    }
    if (!line.empty() && line.front() != ' ') ++entries;
    start = lf + 1;
  }
  std::size_t names = 0;
  for (const char c : result.console) names += c == '\n' ? 1 : 0;
  if (!result.console.empty() && result.console.back() != '\n') {
    return at("console text does not end with a newline",
              result.console.size());
  }
  if (entries != names) {
    return "listing has " + std::to_string(entries) + " entries but " +
           std::to_string(names) + " names were echoed";
  }
  return std::string();
}

}  // namespace listprep
