/*
 * Sorts one line of a listing into a kind by a chain of tests where the first match wins, so the
 * order of the tests decides what an ambiguous line becomes. A line near enough to the left edge
 * is mapped into name, size, date and text, and that mapping yields the flags and screen columns
 * of the sketch. The mapping goes back to the caller beside the sketch, and the sketch alone can
 * be squeezed into 64 bits and restored.
 */
#include "layouts/inferred/sketch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "layouts/default/listing_line.h"
#include "layouts/inferred/token_shapes.h"
#include "settings.h"
#include "text/byte_words.h"
#include "text/bytes.h"

namespace listprep::inferred {

// Kind takes bits 0-7, family 8-15, the four flags 16-19, reason 24-31 and the two columns 32-47
// and 48-63; unpack must mirror any change. Each value is widened before its shift, since shifting
// a 32-bit int by 32 or more is undefined.
std::uint64_t pack(const sketch& s) {
  return static_cast<std::uint64_t>(s.kind) |
         static_cast<std::uint64_t>(s.fam) << 8 |
         static_cast<std::uint64_t>(s.default_layout) << 16 |
         static_cast<std::uint64_t>(s.size_of_six_digits) << 17 |
         static_cast<std::uint64_t>(s.sized) << 18 |
         static_cast<std::uint64_t>(s.ditto) << 19 |
         static_cast<std::uint64_t>(s.reason) << 24 |
         static_cast<std::uint64_t>(s.name_column) << 32 |
         static_cast<std::uint64_t>(s.text_column) << 48;
}

sketch unpack(std::uint64_t v) {
  sketch s;
  s.kind = static_cast<line_kind>(v & 0xFF);
  s.fam = static_cast<family>((v >> 8) & 0xFF);
  s.default_layout = ((v >> 16) & 1) != 0;
  s.size_of_six_digits = ((v >> 17) & 1) != 0;
  s.sized = ((v >> 18) & 1) != 0;
  s.ditto = ((v >> 19) & 1) != 0;
  s.reason = static_cast<drop_reason>((v >> 24) & 0xFF);
  s.name_column = static_cast<std::uint16_t>((v >> 32) & 0xFFFF);
  s.text_column = static_cast<std::uint16_t>((v >> 48) & 0xFFFF);
  return s;
}

std::optional<std::uint64_t> bytes_of(std::string_view word) {
  if (auto bytes = size_in_bytes(word)) return bytes;
  return shapes::read_shape_bytes(word);
}

std::size_t visual_column(std::string_view line, std::size_t offset,
                          bool tabs) {
  // Without tabs a byte is a column, so the walk over the line is skipped.
  if (!tabs) return std::min(offset, line.size());
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    // A tab moves to the next multiple of eight, even from a stop: column 3 goes to 8, column 8 to
    // 16.
    column = line[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
  }
  return column;
}

std::size_t indent_of(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return line.size();
  return visual_column(line, first, true);
}

namespace {

// Caps instead of wrapping: column 65540 becomes 65535, where a bare cast would give 4.
std::uint16_t column16(std::size_t c) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(c, 0xFFFF));
}

// True when W's line is of the layout the default layout's rules read: an
// upper-case name at the line's start, a size in bytes, an MM-DD-YY date,
// and no counter or mark after them.
bool is_default_layout_line(const words& w) {
  if (w.count < 3) return false;
  // The name starts the line, or follows colour codes only.
  const std::string_view before = w.line.substr(0, w.tokens[0].begin);
  const bool coloured = !w.line.empty() && w.line[0] == kEscapeByte;
  // A blank before the name rules out a coloured line too; an uncoloured one must have nothing
  // there.
  if (!before.empty() &&
      (!coloured || before.find(' ') != std::string_view::npos)) {
    return false;
  }
  const std::string_view name = w[0];
  const std::string_view size = w[1];
  const std::string_view date = w[2];
  // A date "MM-DD-YY" or "MM/DD/YY" (looked at first: most other lines
  // fail here); a size in bytes, "1234" or "1,234".
  if (date.size() != 8 || date[5] != date[2] ||
      (date[2] != '-' && date[2] != '/')) {
    return false;
  }
  if (shapes::has_lower(name) || !shapes::is_name_with_extension(name)) {
    return false;
  }
  // Thirteen characters hold ten digits with their commas, "9,999,999,999".
  if (size.size() > 13 || w.shape_at(1) == shape::unit_size ||
      !shapes::read_shape_bytes(size) ||
      size.find('.') != std::string_view::npos) {
    return false;
  }
  // The month read must be the first two digits, which keeps out other orders: "25-12-93" fails
  // because 25 is no month.
  const auto value = shapes::read_shape_date(date);
  if (!value || value->month != (date[0] - '0') * 10 + (date[1] - '0')) {
    return false;
  }
  if (w.count > 3) {
    const shape after = w.shape_at(3);
    if (after == shape::counter || after == shape::open_counter ||
        after == shape::mark) {
      return false;
    }
  }
  if (coloured) return true;
  const std::string_view head =
      w.line.substr(0, std::min(w.line.size(), kClassificationView));
  return is_listing_line(head, 0);
}

// An area's heading: "File area 4: Archivers", "Directory of C:\", "dir:".
bool is_heading(const words& w) {
  if (w.count == 0) return false;
  const std::string_view first = w[0];
  // A lone word needs a slash or a leading dot besides its colon: "pub/games:" or ".:".
  if (w.count == 1 && first.size() >= 2 && first.back() == ':' &&
      (first.find('/') != std::string_view::npos || first[0] == '.')) {
    return true;
  }
  if (equal_folded(first, "directory") || equal_folded(first, "area") ||
      equal_folded(first, "conference") || equal_folded(first, "volume")) {
    return true;
  }
  // "File area" needs a third word to count, while "Files in" is enough with two.
  if (w.count >= 3 && equal_folded(first, "file") &&
      (starts_folded(w[1], "area") || starts_folded(w[1], "section"))) {
    return true;
  }
  return w.count >= 2 && equal_folded(first, "files") &&
         (equal_folded(w[1], "in") || equal_folded(w[1], "area"));
}

// Fills S for LINE, a candidate whose words W map as M.
void sketch_candidate(std::string_view line, const words& w, const mapping& m,
                      sketch& s) {
  s.kind = line_kind::candidate;
  s.fam = m.kind;
  s.default_layout =
      m.kind == family::name_fields && !m.gopher && is_default_layout_line(w);
  s.sized = m.size.found() && m.size.end == m.size.begin + 1;
  // Testing sized first keeps shape_at from an absent span. Once the line has a date of its own,
  // six digits are not suspected of being one.
  s.size_of_six_digits = s.sized && !m.date.found() &&
                         w.shape_at(m.size.begin) == shape::six_digits;
  // With no text both bounds are kNone, so the comparison fails before w is indexed. One word
  // other than a quote mark clears the flag in the loop below.
  s.ditto = text_at_column(m.kind) && m.text_begin < m.text_end &&
            w[m.text_begin] == "\"";
  for (std::size_t k = m.text_begin; s.ditto && k < m.text_end; ++k) {
    s.ditto = w[k] == "\"";
  }
  // Tabs are rare: looked for once, up to the further column.
  const std::size_t further = std::max(m.name_column, m.text_column);
  const bool tabs =
      line.substr(0, further).find('\t') != std::string_view::npos;
  s.name_column = column16(visual_column(line, m.name_column, tabs));
  s.text_column = column16(visual_column(line, m.text_column, tabs));
}

}  // namespace

sketch sketch_line(std::string_view line, const words& w, mapping& m) {
  m = mapping{};
  sketch s;
  if (w.count == 0) {
    // A line can have no words and still hold bytes other than blanks and tabs; it is then a
    // separator.
    bool solid = false;
    for (const char c : line) solid = solid || (c != ' ' && c != '\t');
    s.kind = solid ? line_kind::separator : line_kind::blank;
    s.reason = solid ? drop_reason::separator : drop_reason::blank;
    return s;
  }
  bool any_alnum = false;
  for (std::size_t i = 0; i < w.count && !any_alnum; ++i) {
    any_alnum = has_alnum(w[i]);
  }
  if (!any_alnum) {
    // "      |": a continuation line of a bar alone, the text goes on.
    bool bars = true;
    for (std::size_t i = 0; i < w.count; ++i) bars = bars && w[i] == "|";
    // A bar in the first column stays a separator; only one set in from the edge continues a text.
    if (bars && (line[0] == ' ' || line[0] == '\t')) {
      s.kind = line_kind::indented;
      s.reason = drop_reason::indented;
      return s;
    }
    s.kind = line_kind::separator;
    s.reason = drop_reason::separator;
    return s;
  }
  // This test and the next two precede map_line, so a line they match never becomes a candidate,
  // whatever fields it seems to have.
  if (is_modem_line(w)) {
    s.kind = line_kind::never;
    s.reason = drop_reason::modem;
    return s;
  }
  if (is_total_line(w)) {
    s.kind = line_kind::never;
    s.reason = drop_reason::total;
    return s;
  }
  if (is_header_row(w)) {
    s.kind = line_kind::never;
    s.reason = drop_reason::header;
    return s;
  }
  // Counted in bytes, not screen columns: a single leading tab is an indent of 1.
  const std::size_t indent = w.tokens[0].begin;
  const bool starts_blank = line[0] == ' ' || line[0] == '\t';
  if (indent <= kMaxEntryIndent) {
    map_line(w, m);
    if (m.kind == family::none) {
      csv_row row;
      if (map_csv(line, row)) {
        s.kind = line_kind::candidate;
        s.fam = family::csv;
        // For a comma-separated line this is the index of the field with the name, not a screen
        // column: a name in the second field gives 1.
        s.name_column = column16(row.name);
        return s;
      }
    }
    if (m.kind != family::none) {
      sketch_candidate(line, w, m, s);
      return s;
    }
  }
  // Lines indented too far to be mapped arrive here as well as those that fitted no family.
  if (is_statistics_line(w)) {
    s.kind = line_kind::statistics;
    return s;
  }
  // Tried after the mapping because a first word such as "area" is enough for a heading; a line
  // that maps as an entry stays one.
  if (is_heading(w)) {
    s.kind = line_kind::heading;
    s.reason = drop_reason::header;
    return s;
  }
  s.kind = starts_blank ? line_kind::indented : line_kind::text;
  s.reason = starts_blank ? drop_reason::indented : drop_reason::other;
  return s;
}

}  // namespace listprep::inferred
