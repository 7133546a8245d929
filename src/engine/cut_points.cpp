#include "engine/cut_points.h"

#include <algorithm>
#include <cstring>

#include "io/capture_reader.h"
#include "io/line_ends.h"
#include "io/screen_replay.h"
#include "settings.h"

namespace listprep {
namespace {

// Replays single lines, each afresh, to see how they begin on the screen.
class line_replay {
 public:
  // True when LINE, the raw bytes of a line and its line end, begins with
  // a byte above a space as the screen shows it.  The replay starts afresh
  // at every line start, so the line's own bytes decide it.
  bool starts_solid(std::string_view line, bool cr_ends_lines) {
    line_ = line;
    replay_.restart();
    replay_.assume_line_ends(cr_ends_lines);
    char first = '\n';
    return replay_.read(&first, 1) == 1 &&
           static_cast<unsigned char>(first) > ' ';
  }

 private:
  // Hands out the line being judged.
  class line_source final : public byte_source {
   public:
    explicit line_source(std::string_view& line) : line_(line) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      const std::size_t n = std::min(size, line_.size());
      std::memcpy(buffer, line_.data(), n);
      line_.remove_prefix(n);
      return static_cast<std::ptrdiff_t>(n);
    }

   private:
    std::string_view& line_;
  };

  std::string_view line_;
  line_source source_{line_};
  screen_source replay_{source_};
};

}  // namespace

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
//   what came before.  But the first byte the conversion sees is the
//   replay's, not the capture's: a line drawn in colour starts with ESC
//   and may replay as an entry, and a solid first byte may be drawn over
//   with a blank (by a CR, a backspace or a cursor move later in the
//   line).  So with the screen the line at L is replayed to judge it.  A
//   CR right after a line end is never a cut, as its code is below a
//   space.
std::size_t find_cut(std::string_view window, std::size_t from,
                     bool cr_ends_lines, bool window_starts_line, bool screen) {
  // Cuts are looked for after the byte that ends most lines: a LF, or a
  // CR where a bare CR ends lines.
  const char ender = cr_ends_lines ? '\r' : '\n';
  const line_ends ends(cr_ends_lines);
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
    if (!screen && static_cast<unsigned char>(window[cut]) <= ' ') continue;
    // The preceding line starts after the line end before END, which must
    // be less than a continuation piece back.
    std::size_t start = end;
    while (start > 0 && !ends.ends_line(window[start - 1]) &&
           cut - start < kContinuationPiece) {
      --start;
    }
    const bool seen_whole =
        start > 0 ? ends.ends_line(window[start - 1]) : window_starts_line;
    if (!seen_whole || cut - start >= kContinuationPiece) continue;
    if (!screen) return cut;
    const void* line_end =
        std::memchr(window.data() + cut, ender, window.size() - cut);
    if (line_end == nullptr) return std::string_view::npos;
    const std::size_t line_size =
        static_cast<std::size_t>(static_cast<const char*>(line_end) -
                                 (window.data() + cut)) +
        1;
    // One replay for each thread that looks for cuts, made when first
    // needed.
    thread_local line_replay replay;
    if (replay.starts_solid(window.substr(cut, line_size), cr_ends_lines)) {
      return cut;
    }
  }
  return std::string_view::npos;
}

}  // namespace listprep
