#include "conversion/cut_points.h"

#include <cstring>

#include "settings.h"

namespace listprep {

// Why a cut at L is safe.  The conversion's state between two lines is
// whether it gathers continuation lines, and where the piece it reads
// next starts.
// - Pieces stop after a line end, so every line start is a piece start,
//   and with a preceding line shorter than a continuation piece that line
//   is read in one piece, whichever reading took it.
// - Gathering goes on only over lines that start with a blank or a
//   control character; at L it ends, just as it does at the end of a part.
// - The reader's carriage-return and escape-sequence notes look one byte
//   back, which at L is the line end itself.
// - With the screen replayed, a line end after an LF (or after a CR where
//   CR alone ends lines) leaves the row empty, the cursor home and no
//   sequence open: the replay of the lines from L on does not depend on
//   what came before.  A CR right after a line end is never a cut, as its
//   code is below a space.
std::size_t find_cut(std::string_view window, std::size_t from,
                     bool cr_ends_lines, bool window_starts_line) {
  const char ender = cr_ends_lines ? '\r' : '\n';
  const auto is_line_end = [cr_ends_lines](char c) {
    return c == '\n' || (cr_ends_lines && c == '\r');
  };
  std::size_t at = from == 0 ? 0 : from - 1;  // where a line end may be
  while (at < window.size()) {
    const void* found =
        std::memchr(window.data() + at, ender, window.size() - at);
    if (found == nullptr) return std::string_view::npos;
    const std::size_t end = static_cast<std::size_t>(
        static_cast<const char*>(found) - window.data());
    const std::size_t cut = end + 1;
    at = cut;
    if (cut >= window.size()) return std::string_view::npos;
    if (static_cast<unsigned char>(window[cut]) <= ' ') continue;
    // The preceding line starts after the line end before END, which must
    // be less than a continuation piece back.
    std::size_t start = end;
    while (start > 0 && !is_line_end(window[start - 1]) &&
           cut - start < kContinuationPiece) {
      --start;
    }
    const bool seen_whole =
        start > 0 ? is_line_end(window[start - 1]) : window_starts_line;
    if (seen_whole && cut - start < kContinuationPiece) return cut;
  }
  return std::string_view::npos;
}

}  // namespace listprep
