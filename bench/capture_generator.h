// Synthetic captures of BBS file-area sessions for the benchmarks: banners,
// menus, prompts, separators, status lines, file entries with continuation
// lines behind bars, uploader credits, ANSI sequences, high bytes and CR LF
// line ends.  The same kind, size and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace listprep::bench {

enum class capture_kind {
  // Screens of a session as a caller would capture them.
  realistic,
  // The same screens, but every entry carries 25 to 40 long continuation
  // lines, so that its description runs past the 4999-character capacity.
  long_descriptions,
  // One entry line of the whole size, words and blanks, then CR LF.
  long_line,
  // The realistic screens as a colour session draws them: colour codes on
  // every line, cursor moves in place of runs of blanks, and pause prompts
  // erased before the next line is drawn over them.
  colour,
  // Entry and continuation lines of 200 to 300 bytes: no line start where
  // the capture may be cut into chunks.
  long_entries,
  // Areas of other boards' layouts (DD-Mon-YY dates with counters and
  // marks, numbered entries with sizes in K, FILES.BBS lists), for
  // --layout=auto.
  other_layouts,
};

// Parses "realistic", "long-descriptions", "long-line", "colour",
// "long-entries" or "other-layouts";
// returns false and leaves KIND unchanged for anything else.
bool parse_kind(std::string_view name, capture_kind& kind);

// Produces exactly SIZE bytes of a capture of KIND and hands them to EMIT
// in blocks of about a megabyte; the last line is cut where SIZE ends.
void generate_capture(capture_kind kind, std::uint64_t size, std::uint64_t seed,
                      const std::function<void(std::string_view)>& emit);

// The same capture, returned in one string.
std::string generate_capture(capture_kind kind, std::uint64_t size,
                             std::uint64_t seed);

}  // namespace listprep::bench
