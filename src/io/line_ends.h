// Where a capture's lines end, as the conversion's reader splits them: at
// each LF (a CR before it stays in the line, for the reader to drop), or,
// in a capture whose lines end in a bare CR, at each CR and each LF, a CR
// LF ending one line.  Every part of the program that steps through a
// capture's lines outside the reader (the windows of the inferred layout,
// the cuts between chunks) steps with this, so that they all see the lines
// the reader sees.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "text/byte_words.h"

namespace listprep {

class line_ends {
 public:
  explicit constexpr line_ends(bool cr_ends_lines) : cr_(cr_ends_lines) {}

  constexpr bool cr_ends_lines() const { return cr_; }

  // Whether C ends a line.
  constexpr bool ends_line(char c) const {
    return c == '\n' || (cr_ && c == '\r');
  }

  // The first byte at or after AT of BYTES that ends a line, or npos.
  std::size_t end_of_line(std::string_view bytes, std::size_t at) const {
    if (at >= bytes.size()) return std::string_view::npos;
    const void* lf = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    std::size_t end = lf == nullptr
                          ? std::string_view::npos
                          : static_cast<std::size_t>(
                                static_cast<const char*>(lf) - bytes.data());
    if (cr_) {
      const std::size_t cr = bytes.substr(0, end).find('\r', at);
      if (cr < end) end = cr;
    }
    return end;
  }

  // Where the line after the line end at END of BYTES starts.
  constexpr std::size_t next_line(std::string_view bytes,
                                  std::size_t end) const {
    std::size_t at = end + 1;
    if (cr_ && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') {
      ++at;  // a CR LF ends one line
    }
    return at;
  }

  // Where the line that ends at END of BYTES (a line end, or the size of
  // BYTES) starts.
  std::size_t start_of_line(std::string_view bytes, std::size_t end) const {
    if (!cr_) {
      const std::size_t before =
          byte_words::find_last(bytes.substr(0, end), '\n');
      return before == std::string_view::npos ? 0 : before + 1;
    }
    std::size_t start = end;
    while (start > 0 && !ends_line(bytes[start - 1])) --start;
    return start;
  }

  // The line end before the line that starts at START (START > 0).
  constexpr std::size_t previous_end(std::string_view bytes,
                                     std::size_t start) const {
    std::size_t end = start - 1;
    if (cr_ && bytes[end] == '\n' && end > 0 && bytes[end - 1] == '\r') --end;
    return end;
  }

  // The position after the first LINES line ends of BYTES, or npos when
  // it holds no more than that many.
  std::size_t after_lines(std::string_view bytes, std::size_t lines) const {
    std::size_t at = 0;
    for (std::size_t n = 0; n < lines; ++n) {
      const std::size_t end = end_of_line(bytes, at);
      if (end == std::string_view::npos) return end;
      at = next_line(bytes, end);
    }
    return at;
  }

  // The position after the last line end of BYTES, or 0 when it has none.
  std::size_t after_last_end(std::string_view bytes) const {
    const std::size_t at = bytes.find_last_of(cr_ ? "\r\n" : "\n");
    return at == std::string_view::npos ? 0 : at + 1;
  }

  // The line ends in BYTES, a piece of a capture whose piece before ended
  // in a CR when AFTER_CR: an LF right after that CR ends no line of its
  // own where a CR LF ends one line.
  std::size_t count_ends(std::string_view bytes, bool after_cr) const {
    std::size_t ends =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (!cr_) return ends;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1)) {
      if (at + 1 == bytes.size() || bytes[at + 1] != '\n') ++ends;
    }
    if (after_cr && !bytes.empty() && bytes.front() == '\n') --ends;
    return ends;
  }

 private:
  bool cr_;
};

}  // namespace listprep
