// The conversion of a capture whose layout is inferred from the capture
// itself (--layout=auto).  The capture is read in windows of whole lines;
// the areas of each window vote on their layout.  An area in the fixed
// layout the program was made for, or one too short or too odd to tell, is
// read by that layout's rules, exactly as a conversion without --layout
// reads it; the entries of any other area come from the inferred layout.
// Both are written by the one conversion, so the listing, the records and
// the echoed names do not know which layout found an entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "io/byte_block.h"
#include "recognition/auto_layout.h"

namespace listprep {

// Bytes of a capture's start that plainly_other_layout looks at.
inline constexpr std::size_t kLayoutProbe = 256 * 1024;

// Whether START, the first bytes of a capture, is plainly in a layout other
// than the fixed one: most of its lines lie in areas of another layout,
// which holds many entries, and the fixed layout's rules find no entry
// there or would mangle the fields of most.
bool plainly_other_layout(std::string_view start);

// The bytes of one part of a window, handed to the fixed layout's rules.
class window_source final : public byte_source {
 public:
  void set(std::string_view bytes) { bytes_ = bytes; }
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
};

class auto_conversion {
 public:
  // A window holds about this many bytes of whole lines; without a safe cut
  // it grows up to kMaxWindow, and is then cut at any line end.
  static constexpr std::size_t kWindow = 4 << 20;
  static constexpr std::size_t kMaxWindow = 16 << 20;
  // Lines are looked at for their layout in their first kLineView bytes.
  static constexpr std::size_t kLineView = 1024;

  auto_conversion(byte_source& capture, byte_sink& listing, byte_sink& console,
                  const settings& config);
  auto_conversion(const auto_conversion&) = delete;
  auto_conversion& operator=(const auto_conversion&) = delete;

  // Converts the whole capture.  Stops early only when the listing can no
  // longer be written.
  void run();

  bool read_failed() const { return read_failed_; }
  bool write_failed() const { return writer_.write_failed(); }
  std::size_t entries() const { return entries_; }
  bool saw_screen_codes() const { return saw_screen_codes_; }
  bool ended_at_mark() const { return ended_at_mark_; }
  // Entries found by the inferred layout, and lines of areas whose layout
  // could not be told (read by the fixed layout's rules).
  std::size_t found_entries() const { return found_entries_; }
  std::size_t undecided_lines() const { return undecided_lines_; }

  // Reports what became of each line of the capture to LINES, counted over
  // the whole capture, and each entry written to ENTRIES; either may be
  // nullptr.
  void observe(line_observer* lines, entry_observer* entries);

  // Takes the capture's line ends as known: for a part of a capture.
  void assume_line_ends(bool cr_ends_lines) {
    decided_ = true;
    cr_ends_lines_ = cr_ends_lines;
    writer_.assume_line_ends(cr_ends_lines);
  }
  // Starts over on the source as it now stands, keeping the line ends.
  void restart();

 private:
  // Reads more of the capture behind the bytes in window_; false when
  // nothing more came.
  bool fill();
  // Converts the first SIZE bytes of window_, which end at a line end or
  // the capture's end, and drops them from it.
  void convert_window(std::size_t size);
  // Splits BYTES into lines as the conversion reads them, into lines_ and
  // line_starts_ (one more, BYTES' size, at the end).
  void split_lines(std::string_view bytes);
  // Whether ENTRY's name, but for blanks and dots, stands in its first line:
  // an entry whose name does not is never written.
  bool name_stands_in_line(const auto_entry& entry);
  // Reads BYTES, lines of the window from FIRST_LINE on, with the fixed
  // layout's rules.
  void convert_fixed(std::string_view bytes, std::size_t first_line);
  // Reports the roles of the window's lines FIRST to END, an area of
  // another layout whose entries start at reading_.entries[FIRST_FOUND] and
  // were counted from FIRST_ENTRY.
  void note_lines(std::size_t first, std::size_t end, std::size_t first_found,
                  std::size_t first_entry);

  // Passes the fixed layout's reports on with the lines before its part,
  // and the entries before its run, added.
  class shifted_lines final : public line_observer {
   public:
    void line(std::size_t line, line_role role, drop_reason reason,
              std::size_t entry) override {
      target->line(first_line + line, role, reason, first_entry + entry);
    }
    line_observer* target = nullptr;
    std::size_t first_line = 0;
    std::size_t first_entry = 0;
  };

  byte_source& capture_;
  const settings config_;
  window_source part_;
  conversion writer_;  // reads the fixed layout's parts, writes every entry

  byte_block window_;
  std::size_t filled_ = 0;
  bool done_ = false;
  bool decided_ = false;
  bool cr_ends_lines_ = false;
  bool read_failed_ = false;
  bool ended_at_mark_ = false;
  bool saw_screen_codes_ = false;

  std::string text_;        // lines whose bytes had to change to be looked at
  std::string solid_name_;  // name_stands_in_line's copies
  std::string solid_line_;
  std::vector<std::size_t> line_starts_;
  std::vector<std::string_view> lines_;
  area_reading reading_;

  shifted_lines lines_watch_;
  std::size_t lines_before_ = 0;  // lines of the capture before the window

  std::size_t entries_ = 0;
  std::size_t found_entries_ = 0;
  std::size_t undecided_lines_ = 0;
};

}  // namespace listprep
