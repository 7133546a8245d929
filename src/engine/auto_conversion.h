// The conversion of a capture whose layout is inferred from the capture
// itself (--layout=auto).  The capture is read in windows of whole lines;
// the areas of each window vote on their layout.  An area in the fixed
// layout the program was made for, or one too short or too odd to tell, is
// read by that layout's rules, exactly as a conversion without --layout
// reads it; the entries of any other area come from the inferred layout.
// Both are written by the one conversion, so the listing, the records and
// the echoed names do not know which layout found an entry.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "io/byte_block.h"
#include "layouts/inferred/auto_layout.h"
#include "layouts/inferred/families.h"

namespace listprep {

// Bytes of a capture's start that plainly_other_layout looks at.
inline constexpr std::size_t kLayoutProbe = 64 * 1024;

// Whether START, the first bytes of a capture, is plainly in a layout other
// than the fixed one: most of its lines lie in areas of another layout,
// which holds many entries, and the default layout's rules find no entry
// there or would mangle the fields of most.
bool plainly_other_layout(std::string_view start);

// The bytes of one part of a window, handed to the default layout's rules,
// and after them, where given, what THEN reads.
class window_source final : public byte_source {
 public:
  void set(std::string_view bytes, byte_source* then = nullptr) {
    bytes_ = bytes;
    then_ = then;
  }
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
  byte_source* then_ = nullptr;
};

// One window of a capture, whole lines, and what the inferred layout's
// rules made of it.  Filled by auto_conversion::next_window, read by
// read_window, written by auto_conversion::write_window; the buffers are
// kept from one window to the next.
struct window_reading {
  // The window's bytes, as the capture holds them.
  std::string_view bytes() const { return {block.data(), length}; }
  // The block of the capture they were read into, at its start, and how
  // many they are.
  byte_block block;
  std::size_t length = 0;
  bool screen_codes = false;  // whether they hold codes only a screen shows
  // Whether the bytes are the start of one line longer than a window can
  // hold: the capture goes on with the rest of it.  Such a window is not
  // read here; the default layout's rules read the whole line when it is
  // written.
  bool line_goes_on = false;
  // Where each line starts in bytes, and one more: bytes' size.
  std::vector<std::size_t> line_starts;
  // Each line as the layouts look at it: without its CRs, or as the screen
  // showed it, and at most auto_conversion::kLineView bytes of it.
  std::vector<std::string_view> lines;
  area_reading reading;
  // For each entry of reading: whether it is written.  An entry whose
  // name, blanks and dots aside, does not stand in its first line is not.
  std::vector<unsigned char> written;

  // Scratch space of read_window.
  std::string text;  // lines whose bytes had to change to be looked at
  std::vector<std::size_t> ends;
  std::vector<std::size_t> copied;
  std::string solid_name;
  std::string solid_line;
};

// Reads WINDOW's bytes with the inferred layout's rules: its lines, their
// areas and the entries found.  Lines end as CR_ENDS_LINES says; SCREEN
// looks at them as the screen showed them.  A plain function of the bytes:
// windows may be read on several threads at once.  Does nothing to a window
// whose line goes on.
void read_window(window_reading& window, bool cr_ends_lines, bool screen);

class auto_conversion {
 public:
  // A window holds about kWindow bytes of whole lines, and at most
  // kWindowLines lines; without a safe cut it grows up to kMaxWindow bytes,
  // and is then cut at any line end.  A line longer than kMaxWindow is never
  // cut: a window holds its first kMaxWindow bytes and the rest is read
  // straight from the capture when that window is written.
  static constexpr std::size_t kWindow = 1 << 20;
  static constexpr std::size_t kMaxWindow = 4 << 20;
  static constexpr std::size_t kWindowLines = 16384;
  // Lines are looked at for their layout in their first kLineView bytes.
  static constexpr std::size_t kLineView = 1024;

  auto_conversion(byte_source& capture, byte_sink& listing, byte_sink& console,
                  const settings& config);
  auto_conversion(const auto_conversion&) = delete;
  auto_conversion& operator=(const auto_conversion&) = delete;

  // Converts the whole capture, one window after the other.  Stops early
  // only when the listing can no longer be written.
  void run();

  // The steps of run, for a caller that reads windows on threads of its
  // own: takes the capture's next window into WINDOW's bytes (false when
  // the capture is done), and writes a window that read_window has read.
  // Windows are written in the order they were taken.  Once a window whose
  // line goes on is taken, no other is until it is written: the rest of
  // its line is read from the capture then (line_goes_on says when).
  bool next_window(window_reading& window);
  void write_window(const window_reading& window);
  // Whether the last window taken holds the start of a line that goes on
  // and is not written yet.
  bool line_goes_on() const { return line_goes_on_; }
  // Writes what is still held; after the last window.
  void finish() { writer_.flush(); }
  // How read_window must read this capture's windows.
  bool cr_ends_lines() const { return cr_ends_lines_; }
  bool screen() const { return config_.screen; }

  bool read_failed() const { return read_failed_; }
  bool write_failed() const { return writer_.write_failed(); }
  std::size_t entries() const { return entries_; }
  bool saw_screen_codes() const { return saw_screen_codes_; }
  bool ended_at_mark() const { return ended_at_mark_; }
  // Entries found by the inferred layout, and lines of areas whose layout
  // could not be told (read by the default layout's rules).
  std::size_t found_entries() const { return found_entries_; }
  // The entries found by the inferred layout, by the family of their first
  // line (indexed by inferred::family).
  std::span<const std::size_t> family_entries() const {
    return family_entries_;
  }
  std::size_t undecided_lines() const { return undecided_lines_; }

  // Reports what became of each line of the capture to LINES, counted over
  // the whole capture, and each entry written to ENTRIES; either may be
  // nullptr.
  void observe(line_observer* lines, entry_observer* entries);
  // Names the capture as its records show it.
  void name_source(std::string_view name) { writer_.name_source(name); }

 private:
  // Reads more of the capture behind the bytes in pending_; false when
  // nothing more came.
  bool fill();
  // Where the next window ends in pending_: at a safe cut, or at a line
  // end once it can grow no more.  0 asks for more bytes first.
  std::size_t window_end();
  // Reads BYTES, lines of the window from FIRST_LINE on, and then what
  // THEN reads, if given, with the default layout's rules.
  void convert_fixed(std::string_view bytes, std::size_t first_line,
                     byte_source* then = nullptr);
  // Writes WINDOW, the start of a line that goes on: the default layout's
  // rules read the whole line, its rest straight from the capture.
  void write_long_line(const window_reading& window);
  // Hands out up to SIZE bytes of the rest of the line that goes on, up to
  // and with its line end; 0 once it has ended.
  std::ptrdiff_t read_rest_of_line(char* buffer, std::size_t size);
  // Leaves the bytes after the line that went on first in pending_.
  void end_long_line();
  // Reports the roles of WINDOW's lines FIRST to END, an area of another
  // layout whose entries start at FIRST_FOUND and were counted from
  // FIRST_ENTRY.
  void note_lines(const window_reading& window, std::size_t first,
                  std::size_t end, std::size_t first_found,
                  std::size_t first_entry) const;

  // Passes the default layout's reports on with the lines before its part,
  // and the entries before its run, added.
  class shifted_lines final : public line_observer {
   public:
    void line(std::size_t line, line_role role, drop_reason reason,
              std::size_t entry) override {
      target->line(first_line + line, role, reason, first_entry + entry);
    }
    void text(std::size_t line, std::string_view piece) override {
      target->text(first_line + line, piece);
    }
    void fields(std::size_t line,
                std::span<const field_place> places) override {
      target->fields(first_line + line, places);
    }
    line_observer* target = nullptr;
    std::size_t first_line = 0;
    std::size_t first_entry = 0;
  };

  // The rest of the line that goes on, as a source.
  class rest_of_line final : public byte_source {
   public:
    explicit rest_of_line(auto_conversion& run) : run_(run) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      return run_.read_rest_of_line(buffer, size);
    }

   private:
    auto_conversion& run_;
  };

  byte_source& capture_;
  const settings config_;
  window_source part_;
  conversion writer_;  // reads the default layout's parts, writes every entry

  // Bytes read and not yet taken into a window, at the start of a block
  // of at least room_ bytes.  The capture is read ahead up to room_: a
  // window, or more once a window had to grow.
  byte_block pending_;
  std::size_t filled_ = 0;
  std::size_t room_ = kWindow;
  std::size_t want_ = kWindow;
  bool done_ = false;
  bool decided_ = false;
  bool cr_ends_lines_ = false;
  bool read_failed_ = false;
  bool ended_at_mark_ = false;
  bool saw_screen_codes_ = false;
  // A window ended inside a line, whose rest is still to be read: it
  // starts at rest_at_ in pending_ (bytes before it were handed out).
  bool line_goes_on_ = false;
  std::size_t rest_at_ = 0;
  char last_handed_ = 0;  // the last byte of the line handed out
  rest_of_line rest_{*this};

  window_reading window_;  // run's window

  shifted_lines lines_watch_;
  std::size_t lines_before_ = 0;  // lines of the capture before the window

  std::size_t entries_ = 0;
  std::size_t found_entries_ = 0;
  std::array<std::size_t, inferred::kFamilies> family_entries_{};
  std::size_t undecided_lines_ = 0;
};

}  // namespace listprep
