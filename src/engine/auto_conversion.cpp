#include "engine/auto_conversion.h"

#include <algorithm>
#include <cstring>

#include "engine/cut_points.h"
#include "io/line_ends.h"
#include "io/screen_replay.h"
#include "text/byte_words.h"

namespace listprep {
namespace {

// Appends to OUT the bytes of TEXT but blanks, dots and control bytes.
void append_solid(std::string_view text, std::string& out) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > ' ' && c != '.') out.push_back(c);
  }
}

// The start of the line after the last blank line that starts at or after
// FROM in BYTES, lines ending as ENDS says; npos when there is none.  Areas
// of a listing mostly start after a blank line.
std::size_t after_last_blank_line(std::string_view bytes, std::size_t from,
                                  line_ends ends) {
  std::size_t end = bytes.size();  // the line end of the line looked at
  while (end > from) {
    const std::size_t start = ends.start_of_line(bytes, end);
    // A CR LF's CR is still in a line whose ends are LFs.
    const std::string_view line = bytes.substr(start, end - start);
    if (start >= from && end < bytes.size() &&
        line.find_first_not_of(" \t\r") == std::string_view::npos) {
      return ends.next_line(bytes, end);
    }
    if (start == 0) break;
    end = ends.previous_end(bytes, start);
  }
  return std::string_view::npos;
}

// Finds where WINDOW's lines start and end, as the conversion's reader
// splits them.
void find_lines(window_reading& window, line_ends ends) {
  const std::string_view bytes = window.bytes();
  window.line_starts.clear();
  window.ends.clear();
  for (std::size_t at = 0; at < bytes.size();) {
    window.line_starts.push_back(at);
    std::size_t end = ends.end_of_line(bytes, at);
    if (end == std::string_view::npos) end = bytes.size();
    window.ends.push_back(end);
    at = end < bytes.size() ? ends.next_line(bytes, end) : end;
  }
  window.line_starts.push_back(bytes.size());
}

// Copies WINDOW's lines as the screen showed them into its text, noting
// each in its copied list.
void replay_lines(window_reading& window, bool cr_ends_lines) {
  window_source raw;
  raw.set(window.bytes());
  screen_source replay(raw);
  replay.assume_line_ends(cr_ends_lines);
  std::string& replayed = window.text;
  char buffer[64 * 1024];
  for (std::ptrdiff_t n; (n = replay.read(buffer, sizeof buffer)) > 0;) {
    replayed.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < window.ends.size(); ++i) {
    std::size_t end = replayed.find('\n', at);
    if (end == std::string::npos) end = replayed.size();
    const std::size_t from = std::min(at, replayed.size());
    window.copied.insert(
        window.copied.end(),
        {i, from, std::min(end - from, auto_conversion::kLineView)});
    at = std::min(end + 1, replayed.size());
  }
}

// Points each of WINDOW's lines at its bytes without their CRs: in place
// where only a CR LF's CR is to go, else copied into its text and noted in
// its copied list.
void view_lines(window_reading& window) {
  constexpr std::size_t kView = auto_conversion::kLineView;
  const std::string_view bytes = window.bytes();
  for (std::size_t i = 0; i < window.ends.size(); ++i) {
    const std::string_view line = bytes.substr(
        window.line_starts[i], window.ends[i] - window.line_starts[i]);
    const std::string_view head = line.substr(0, kView);
    const std::size_t cr = head.find('\r');
    if (cr == std::string_view::npos) {
      window.lines[i] = head;
    } else if (cr + 1 == line.size()) {
      window.lines[i] = head.substr(0, cr);  // the CR of a CR LF
    } else {
      const std::size_t from = window.text.size();
      for (const char c : line) {
        if (window.text.size() - from == kView) break;
        if (c != '\r') window.text.push_back(c);
      }
      window.copied.insert(window.copied.end(),
                           {i, from, window.text.size() - from});
    }
  }
}

// Splits WINDOW's bytes into lines as the conversion reads them: their
// starts, and their text as the layouts look at it.
void split_lines(window_reading& window, bool cr_ends_lines, bool screen) {
  find_lines(window, line_ends(cr_ends_lines));
  window.lines.assign(window.ends.size(), std::string_view());
  window.copied.clear();
  window.text.clear();
  if (screen) {
    replay_lines(window, cr_ends_lines);
  } else {
    view_lines(window);
  }
  // The copied lines are looked at in the text once it is whole:
  // {line, offset, length}.
  const std::vector<std::size_t>& copied = window.copied;
  for (std::size_t k = 0; k < copied.size(); k += 3) {
    window.lines[copied[k]] =
        std::string_view(window.text).substr(copied[k + 1], copied[k + 2]);
  }
}

// Whether ENTRY's name, but for blanks and dots, stands in LINE: a name is
// taken from its line, padded names joined and a directory's extension
// given its dot.
bool name_stands_in_line(const auto_entry& entry, std::string_view line,
                         window_reading& window) {
  // Mostly the name stands there as it is.
  if (line.find(entry.name) != std::string_view::npos) {
    return std::any_of(entry.name.begin(), entry.name.end(), [](char c) {
      return static_cast<unsigned char>(c) > ' ' && c != '.';
    });
  }
  window.solid_name.clear();
  window.solid_line.clear();
  append_solid(entry.name, window.solid_name);
  append_solid(line, window.solid_line);
  return !window.solid_name.empty() &&
         window.solid_line.find(window.solid_name) != std::string::npos;
}

}  // namespace

void read_window(window_reading& window, bool cr_ends_lines, bool screen) {
  if (window.line_goes_on) {
    window.screen_codes = false;  // the reader of the whole line tells
    return;
  }
  window.screen_codes =
      !screen && holds_screen_codes(window.bytes(), cr_ends_lines);
  split_lines(window, cr_ends_lines, screen);
  read_area(window.lines, window.reading);
  window.written.clear();
  for (const auto_entry& entry : window.reading.entries) {
    window.written.push_back(
        name_stands_in_line(entry, window.lines[entry.first_line], window));
  }
}

bool plainly_other_layout(std::string_view start) {
  start = start.substr(0, start.find('\x1a'));
  const bool cr_ends_lines = ends_lines_with_cr(start.substr(0, kLineEndProbe));
  window_reading window;
  const std::string_view whole =
      start.substr(0, line_ends(cr_ends_lines).after_last_end(start));
  window.block.assign(whole.begin(), whole.end());
  window.length = whole.size();
  read_window(window, cr_ends_lines, false);
  const std::vector<std::string_view>& lines = window.lines;
  const area_reading& reading = window.reading;
  std::size_t other_lines = 0;
  std::size_t filled_lines = 0;
  for (std::size_t a = 0; a < reading.areas.size(); ++a) {
    const std::size_t end = a + 1 < reading.areas.size()
                                ? reading.areas[a + 1].first_line
                                : lines.size();
    if (reading.areas[a].verdict == layout_verdict::other)
      other_lines += end - reading.areas[a].first_line;
  }
  for (const std::string_view line : lines) {
    if (line.find_first_not_of(" \t") != std::string_view::npos) ++filled_lines;
  }
  if (reading.entries.size() < 10 || other_lines * 2 < filled_lines) {
    return false;
  }
  // The default layout's rules find nothing, or most entries have fields
  // that they would mangle: a second word that is no size, a third that is
  // no date or longer than a date, a download counter in the description.
  if (convert(window.bytes()).entries == 0) return true;
  std::size_t mangled = 0;
  for (const auto_entry& entry : reading.entries) {
    std::string_view rest = lines[entry.first_line];
    std::string_view words[4];
    for (std::string_view& word : words) {
      rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
      word = rest.substr(0, rest.find(' '));
      rest.remove_prefix(word.size());
    }
    const bool counter = !words[3].empty() &&
                         (words[3].front() == '[' || words[3].front() == '(');
    if (!looks_like_size(words[1]) || !read_date(words[2]) ||
        words[2].size() > kDateLength || counter) {
      ++mangled;
    }
  }
  return mangled * 3 >= reading.entries.size() * 2;
}

std::ptrdiff_t window_source::read(char* buffer, std::size_t size) {
  if (bytes_.empty() && then_ != nullptr) return then_->read(buffer, size);
  const std::size_t n = std::min(size, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return static_cast<std::ptrdiff_t>(n);
}

auto_conversion::auto_conversion(byte_source& capture, byte_sink& listing,
                                 byte_sink& console, const settings& config)
    : capture_(capture),
      config_(config),
      writer_(part_, listing, console, [&config] {
        settings fixed = config;
        fixed.never_lines_dropped = true;
        return fixed;
      }()) {
  pending_.resize(kWindow);
}

void auto_conversion::observe(line_observer* lines, entry_observer* entries) {
  lines_watch_.target = lines;
  writer_.observe(lines != nullptr ? &lines_watch_ : nullptr, entries);
}

bool auto_conversion::fill() {
  if (done_ || filled_ == room_) return false;
  char* const at = pending_.data() + filled_;
  const std::ptrdiff_t n = capture_.read(at, room_ - filled_);
  if (n <= 0) {
    done_ = true;
    read_failed_ = n < 0;
    return false;
  }
  std::size_t got = static_cast<std::size_t>(n);
  // Ctrl-Z ends the capture: nothing after it is read.
  if (const void* mark = std::memchr(at, '\x1a', got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - at);
    done_ = true;
    ended_at_mark_ = true;
  }
  filled_ += got;
  return true;
}

std::size_t auto_conversion::window_end() {
  std::string_view bytes(pending_.data(), filled_);
  // No more than kWindowLines lines: beyond them, a cut at any line end.
  const std::size_t line_limit =
      line_ends(cr_ends_lines_).after_lines(bytes, kWindowLines);
  if (line_limit != std::string_view::npos) {
    bytes = bytes.substr(0, line_limit);
  } else if (done_) {
    return filled_;
  }
  // A cut that the default layout's rules read across as they would read
  // the whole capture; after a blank line where one allows it, so that the
  // areas of the windows are the listing's own.
  std::size_t cut = std::string_view::npos;
  const std::size_t area =
      after_last_blank_line(bytes, bytes.size() / 2, line_ends(cr_ends_lines_));
  if (area != std::string_view::npos) {
    cut = find_cut(bytes, area, cr_ends_lines_, true, config_.screen);
  }
  if (cut == std::string_view::npos) {
    cut =
        find_cut(bytes, bytes.size() / 2, cr_ends_lines_, true, config_.screen);
  }
  if (cut != std::string_view::npos && cut != 0) return cut;
  if (line_limit == std::string_view::npos && want_ < kMaxWindow) {
    want_ = std::min(want_ * 2, kMaxWindow);
    return 0;
  }
  const std::size_t end = line_ends(cr_ends_lines_).after_last_end(bytes);
  if (end != 0) return end;
  // kMaxWindow bytes, and no line end: the start of a line that goes on.
  line_goes_on_ = true;
  rest_at_ = 0;
  last_handed_ = 0;
  return bytes.size();
}

bool auto_conversion::next_window(window_reading& window) {
  for (;;) {
    room_ = std::max(room_, want_);
    if (pending_.size() < room_) pending_.resize(room_);
    while (filled_ < want_ && fill()) {
    }
    if (!decided_) {
      decided_ = true;
      cr_ends_lines_ = ends_lines_with_cr(
          std::string_view(pending_.data(), std::min(filled_, kLineEndProbe)));
      writer_.assume_line_ends(cr_ends_lines_);
    }
    if (filled_ == 0 || writer_.write_failed()) return false;
    const std::size_t end = window_end();
    if (end == 0) continue;  // grown: read more
    // The window takes the block its bytes were read into.  The bytes
    // after the cut wait for the next window at the start of the window's
    // old block, which the capture is read on into: only they are copied.
    window.block.swap(pending_);
    window.length = end;
    window.line_goes_on = line_goes_on_;
    filled_ -= end;
    if (pending_.size() < room_) {
      pending_.clear();  // nothing in it to keep
      pending_.resize(room_);
    }
    std::memcpy(pending_.data(), window.block.data() + end, filled_);
    want_ = kWindow;
    return true;
  }
}

void auto_conversion::run() {
  while (next_window(window_)) {
    read_window(window_, cr_ends_lines_, config_.screen);
    write_window(window_);
  }
  finish();
}

void auto_conversion::convert_fixed(std::string_view bytes,
                                    std::size_t first_line, byte_source* then) {
  if (bytes.empty()) return;
  lines_watch_.first_line = lines_before_ + first_line;
  lines_watch_.first_entry = entries_;
  part_.set(bytes, then);
  writer_.restart();
  writer_.start_at_line(lines_before_ + first_line);
  writer_.run();
  entries_ += writer_.entries();
}

void auto_conversion::note_lines(const window_reading& window,
                                 std::size_t first, std::size_t end,
                                 std::size_t first_found,
                                 std::size_t first_entry) const {
  const area_reading& reading = window.reading;
  const entry_list& found = reading.entries;
  std::size_t next = first_found;   // the next found entry to start
  std::size_t entry = first_entry;  // the entry a line belongs to
  std::vector<field_place> places;
  for (std::size_t line = first; line < end; ++line) {
    while (next < found.size() && found[next].first_line <= line) {
      entry = first_entry + (next - first_found);
      ++next;
    }
    line_observer& target = *lines_watch_.target;
    target.line(lines_before_ + line, reading.roles[line],
                reading.reasons[line], entry);
    target.text(lines_before_ + line, window.lines[line]);
    places.clear();
    place_fields(window.lines, line, reading, places);
    if (!places.empty()) target.fields(lines_before_ + line, places);
  }
}

std::ptrdiff_t auto_conversion::read_rest_of_line(char* buffer,
                                                  std::size_t size) {
  if (!line_goes_on_ || size == 0) return 0;
  if (rest_at_ == filled_) {
    // All of pending_ was handed out: read on into it from its start.
    rest_at_ = 0;
    filled_ = 0;
    if (!fill()) {
      line_goes_on_ = false;  // the capture ends inside the line
      return 0;
    }
  }
  const std::string_view bytes(pending_.data() + rest_at_,
                               std::min(size, filled_ - rest_at_));
  const std::size_t end =
      cr_ends_lines_ ? bytes.find_first_of("\r\n") : bytes.find('\n');
  const std::size_t n = end == std::string_view::npos ? bytes.size() : end + 1;
  std::memcpy(buffer, bytes.data(), n);
  rest_at_ += n;
  last_handed_ = bytes[n - 1];
  if (end != std::string_view::npos) line_goes_on_ = false;
  return static_cast<std::ptrdiff_t>(n);
}

void auto_conversion::end_long_line() {
  // The default layout's rules read the line to its end, unless the listing
  // could no longer be written: then the conversion ends here.
  if (line_goes_on_) return;
  // The LF of a CR LF that ended it belongs to the line, as the reader
  // takes it.
  if (cr_ends_lines_ && last_handed_ == '\r') {
    if (rest_at_ == filled_) {
      rest_at_ = 0;
      filled_ = 0;
      fill();
    }
    if (rest_at_ < filled_ && pending_[rest_at_] == '\n') ++rest_at_;
  }
  std::memmove(pending_.data(), pending_.data() + rest_at_, filled_ - rest_at_);
  filled_ -= rest_at_;
  rest_at_ = 0;
}

void auto_conversion::write_long_line(const window_reading& window) {
  // One line, too short to tell a layout by: read as a conversion without
  // --layout reads it, in pieces from its start.
  ++undecided_lines_;
  convert_fixed(window.bytes(), 0, &rest_);
  saw_screen_codes_ = saw_screen_codes_ || writer_.saw_screen_codes();
  end_long_line();
  ++lines_before_;
}

void auto_conversion::write_window(const window_reading& window) {
  if (window.line_goes_on) {
    write_long_line(window);
    return;
  }
  const std::string_view bytes = window.bytes();
  const std::vector<std::size_t>& starts = window.line_starts;
  saw_screen_codes_ = saw_screen_codes_ || window.screen_codes;
  const std::vector<area_reading::area>& areas = window.reading.areas;
  const entry_list& found = window.reading.entries;
  const std::size_t line_count = window.lines.size();
  const auto area_end = [&areas, line_count](std::size_t a) {
    return a + 1 < areas.size() ? areas[a + 1].first_line : line_count;
  };
  // Lines before the first area, if any, are the default layout's.
  std::size_t first_fixed = 0;
  std::size_t next_entry = 0;
  std::size_t a = 0;
  while (!writer_.write_failed()) {
    // A run of areas that the default layout's rules read, up to the next
    // area in another layout.
    while (a < areas.size() && areas[a].verdict != layout_verdict::other) {
      if (areas[a].verdict == layout_verdict::undecided) {
        undecided_lines_ += area_end(a) - areas[a].first_line;
      }
      ++a;
    }
    const std::size_t fixed_end =
        a < areas.size() ? areas[a].first_line : line_count;
    convert_fixed(bytes.substr(starts[first_fixed],
                               starts[fixed_end] - starts[first_fixed]),
                  first_fixed);
    if (a == areas.size()) break;
    // The entries of the area in another layout.
    const std::size_t end = area_end(a);
    const std::size_t first_entry = entries_;
    const std::size_t first_found = next_entry;
    while (next_entry < found.size() && found[next_entry].first_line < end) {
      if (found[next_entry].first_line >= areas[a].first_line &&
          window.written[next_entry] != 0) {
        writer_.write_found(found[next_entry],
                            lines_before_ + found[next_entry].first_line);
        ++entries_;
        ++found_entries_;
        ++family_entries_[std::min<std::size_t>(found[next_entry].family,
                                                inferred::kFamilies - 1)];
      }
      ++next_entry;
    }
    if (lines_watch_.target != nullptr) {
      note_lines(window, areas[a].first_line, end, first_found, first_entry);
    }
    first_fixed = end;
    ++a;
  }
  lines_before_ += line_count;
}

}  // namespace listprep
