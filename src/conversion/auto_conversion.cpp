#include "conversion/auto_conversion.h"

#include <algorithm>
#include <cstring>

#include "conversion/cut_points.h"
#include "io/screen_replay.h"

namespace listprep {
namespace {

// Whether BYTES, whole lines of a capture read byte by byte, hold what only
// a screen shows as meant: an escape sequence, a backspace, or a CR that
// neither ends a line nor stands before one.
bool holds_screen_codes(std::string_view bytes, bool cr_ends_lines) {
  if (bytes.find("\x1b[") != std::string_view::npos ||
      bytes.find('\b') != std::string_view::npos) {
    return true;
  }
  if (cr_ends_lines) return false;
  for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
       at = bytes.find('\r', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] != '\r' &&
        bytes[at + 1] != '\n') {
      return true;
    }
  }
  return false;
}

// Appends to OUT the bytes of TEXT but blanks, dots and control bytes.
void append_solid(std::string_view text, std::string& out) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > ' ' && c != '.') out.push_back(c);
  }
}

// The position after the last line end in BYTES, or 0 when there is none.
std::size_t after_last_line_end(std::string_view bytes, bool cr_ends_lines) {
  const std::size_t at = bytes.find_last_of(cr_ends_lines ? "\r\n" : "\n");
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

bool plainly_other_layout(std::string_view start) {
  start = start.substr(0, start.find('\x1a'));
  const bool cr_ends_lines = ends_lines_with_cr(start.substr(0, kLineEndProbe));
  // Whole lines only, without their CRs.
  start = start.substr(0, after_last_line_end(start, cr_ends_lines));
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t at = 0; at < start.size();) {
    std::size_t end = start.find_first_of(cr_ends_lines ? "\r\n" : "\n", at);
    if (end == std::string_view::npos) end = start.size();
    const std::size_t from = text.size();
    for (const char c :
         start.substr(at, std::min(end - at, auto_conversion::kLineView))) {
      if (c != '\r') text.push_back(c);
    }
    spans.emplace_back(from, text.size() - from);
    at = end + 1;
    if (cr_ends_lines && at < start.size() && start[end] == '\r' &&
        start[at] == '\n')
      ++at;
  }
  std::vector<std::string_view> lines;
  lines.reserve(spans.size());
  for (const auto& span : spans)
    lines.emplace_back(text.data() + span.first, span.second);
  area_reading reading;
  read_area(lines, reading);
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
  // The fixed layout's rules find nothing, or most entries have fields
  // that they would mangle: a second word that is no size, a third that is
  // no date or longer than a date, a download counter in the description.
  if (convert(start).entries == 0) return true;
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
        // Header rows, totals and modem lines never start an entry here.
        fixed.never_an_entry = [](std::string_view line) {
          return never_an_entry(line);
        };
        return fixed;
      }()) {
  window_.resize(kWindow);
}

void auto_conversion::observe(line_observer* lines, entry_observer* entries) {
  lines_watch_.target = lines;
  writer_.observe(lines != nullptr ? &lines_watch_ : nullptr, entries);
}

void auto_conversion::restart() {
  lines_before_ = 0;
  filled_ = 0;
  done_ = false;
  read_failed_ = false;
  ended_at_mark_ = false;
  saw_screen_codes_ = false;
  entries_ = 0;
  found_entries_ = 0;
  undecided_lines_ = 0;
}

bool auto_conversion::fill() {
  if (done_ || filled_ == window_.size()) return false;
  char* const at = window_.data() + filled_;
  const std::ptrdiff_t n = capture_.read(at, window_.size() - filled_);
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

void auto_conversion::run() {
  std::size_t want = kWindow;
  while (!writer_.write_failed()) {
    if (window_.size() < want) window_.resize(want);
    while (filled_ < want && fill()) {
    }
    if (!decided_) {
      assume_line_ends(ends_lines_with_cr(
          std::string_view(window_.data(), std::min(filled_, kLineEndProbe))));
    }
    if (filled_ == 0) break;
    const std::string_view bytes(window_.data(), filled_);
    std::size_t cut = filled_;
    if (!done_) {
      // A cut that the fixed layout's rules read across as they would
      // read the whole capture.
      cut = find_cut(bytes, filled_ / 2, cr_ends_lines_, true, config_.screen);
      if (cut == std::string_view::npos || cut == 0) {
        if (want < kMaxWindow) {
          want = std::min(want * 2, kMaxWindow);
          continue;
        }
        cut = after_last_line_end(bytes, cr_ends_lines_);
        if (cut == 0) cut = filled_;
      }
    }
    convert_window(cut);
    want = kWindow;
  }
  writer_.flush();
}

void auto_conversion::split_lines(std::string_view bytes) {
  line_starts_.clear();
  lines_.clear();
  text_.clear();
  // Where each line starts, as the conversion's reader splits them.
  std::vector<std::size_t> ends;  // end of each line's text
  for (std::size_t at = 0; at < bytes.size();) {
    line_starts_.push_back(at);
    std::size_t end = bytes.find(cr_ends_lines_ ? '\r' : '\n', at);
    if (cr_ends_lines_) {
      const std::size_t lf = bytes.find('\n', at);
      if (lf < end) end = lf;  // a LF alone ends a line too
    }
    if (end == std::string_view::npos) end = bytes.size();
    ends.push_back(end);
    at = end + 1;
    if (cr_ends_lines_ && end < bytes.size() && bytes[end] == '\r' &&
        at < bytes.size() && bytes[at] == '\n') {
      ++at;
    }
  }
  const std::size_t count = line_starts_.size();
  line_starts_.push_back(bytes.size());

  // The text of each line as the layouts look at it: without its CRs, or
  // as the screen showed it, and at most kLineView bytes of it.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  spans.reserve(count);
  if (config_.screen) {
    window_source raw;
    raw.set(bytes);
    screen_source screen(raw);
    screen.assume_line_ends(cr_ends_lines_);
    std::string replayed;
    char buffer[64 * 1024];
    for (std::ptrdiff_t n; (n = screen.read(buffer, sizeof buffer)) > 0;) {
      replayed.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t end = replayed.find('\n', at);
      if (end == std::string::npos) end = replayed.size();
      const std::size_t length = std::min(end - at, kLineView);
      spans.emplace_back(text_.size(), length);
      text_.append(replayed, std::min(at, replayed.size()), length);
      at = std::min(end + 1, replayed.size());
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view line =
          bytes.substr(line_starts_[i], ends[i] - line_starts_[i]);
      const std::size_t from = text_.size();
      for (const char c : line) {
        if (text_.size() - from == kLineView) break;
        if (c != '\r') text_.push_back(c);
      }
      spans.emplace_back(from, text_.size() - from);
    }
  }
  lines_.reserve(count);
  for (const auto& span : spans) {
    lines_.emplace_back(text_.data() + span.first, span.second);
  }
}

void auto_conversion::convert_fixed(std::string_view bytes,
                                    std::size_t first_line) {
  if (bytes.empty()) return;
  lines_watch_.first_line = lines_before_ + first_line;
  lines_watch_.first_entry = entries_;
  part_.set(bytes);
  writer_.restart();
  writer_.run();
  entries_ += writer_.entries();
}

void auto_conversion::note_lines(std::size_t first, std::size_t end,
                                 std::size_t first_found,
                                 std::size_t first_entry) {
  const std::vector<auto_entry>& found = reading_.entries;
  std::size_t next = first_found;   // the next found entry to start
  std::size_t entry = first_entry;  // the entry a line belongs to
  for (std::size_t line = first; line < end; ++line) {
    while (next < found.size() && found[next].first_line <= line) {
      entry = first_entry + (next - first_found);
      ++next;
    }
    lines_watch_.target->line(lines_before_ + line, reading_.roles[line],
                              reading_.reasons[line], entry);
  }
}

bool auto_conversion::name_stands_in_line(const auto_entry& entry) {
  // A name is taken from its line, padded names joined and a directory's
  // extension given its dot: but for blanks and dots, it stands there.
  solid_name_.clear();
  solid_line_.clear();
  append_solid(entry.name, solid_name_);
  append_solid(lines_[entry.first_line], solid_line_);
  return !solid_name_.empty() &&
         solid_line_.find(solid_name_) != std::string::npos;
}

void auto_conversion::convert_window(std::size_t size) {
  const std::string_view bytes(window_.data(), size);
  if (!config_.screen && !saw_screen_codes_) {
    saw_screen_codes_ = holds_screen_codes(bytes, cr_ends_lines_);
  }
  split_lines(bytes);
  read_area(lines_, reading_);
  const std::vector<area_reading::area>& areas = reading_.areas;
  const std::size_t line_count = lines_.size();
  const auto area_end = [&areas, line_count](std::size_t a) {
    return a + 1 < areas.size() ? areas[a + 1].first_line : line_count;
  };
  // Lines before the first area, if any, are the fixed layout's.
  std::size_t first_fixed = 0;
  std::size_t next_entry = 0;
  std::size_t a = 0;
  while (!writer_.write_failed()) {
    // A run of areas that the fixed layout's rules read, up to the next
    // area in another layout.
    while (a < areas.size() && areas[a].verdict != layout_verdict::other) {
      if (areas[a].verdict == layout_verdict::undecided) {
        undecided_lines_ += area_end(a) - areas[a].first_line;
      }
      ++a;
    }
    const std::size_t fixed_end =
        a < areas.size() ? areas[a].first_line : line_count;
    convert_fixed(
        bytes.substr(line_starts_[first_fixed],
                     line_starts_[fixed_end] - line_starts_[first_fixed]),
        first_fixed);
    if (a == areas.size()) break;
    // The entries of the area in another layout.
    const std::size_t end = area_end(a);
    const std::vector<auto_entry>& found = reading_.entries;
    const std::size_t first_entry = entries_;
    const std::size_t first_found = next_entry;
    while (next_entry < found.size() && found[next_entry].first_line < end) {
      if (found[next_entry].first_line >= areas[a].first_line &&
          name_stands_in_line(found[next_entry])) {
        writer_.write_found(found[next_entry]);
        ++entries_;
        ++found_entries_;
      }
      ++next_entry;
    }
    if (lines_watch_.target != nullptr) {
      note_lines(areas[a].first_line, end, first_found, first_entry);
    }
    first_fixed = end;
    ++a;
  }
  lines_before_ += line_count;
  // The bytes after the window's cut wait for the next window.
  std::memmove(window_.data(), window_.data() + size, filled_ - size);
  filled_ -= size;
}

}  // namespace listprep
