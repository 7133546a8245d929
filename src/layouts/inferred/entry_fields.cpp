/*
 * Turns the words that a mapping has assigned to roles into the name, size, date, text and other
 * fields of an auto_entry. For an entry's own line fill_name runs first and fill_fields after it;
 * statistics lines below go through fill_fields again, and text lines through append_continuation.
 * Values already set are kept, so what the first line gave outranks what later lines repeat.
 * cut_credit comes last, over the fully joined description. Catalogue lines bypass the mapping and
 * are read whole by read_csv_entry.
 */
#include "layouts/inferred/entry_fields.h"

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

// Appends PIECE with each run of blanks made one space, and one space between it and what OUT
// already holds. Blanks are only remembered and written before the next shown run, so none is left
// at the end: "ab" plus "  c   d " gives "ab c d".
void append_squeezed(std::string& out, std::string_view piece) {
  // Most descriptions and fields are words between single spaces already.
  if (byte_words::single_spaced(piece)) {
    if (!out.empty()) out.push_back(' ');
    out.append(piece);
    return;
  }
  bool blank = !out.empty();
  const std::size_t n = piece.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = byte_at(piece, i);
    // The escape must be tested before the blanks, since is_blank_byte holds for it too. Its whole
    // sequence is skipped without asking for a space, so a word with a colour change inside stays
    // one word.
    if (c == kEscapeByte) {
      i = after_escape(piece, i);
      continue;
    }
    if (shapes::is_blank_byte(c)) {
      blank = blank || !out.empty();
      ++i;
      continue;
    }
    // A run of shown bytes, up to a blank or an escape (a blank too).
    std::size_t end = i + 1;
    while (end < n && !shapes::is_blank_byte(byte_at(piece, end))) ++end;
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    out.append(piece, i, end - i);
    i = end;
  }
}

// The line's own bytes from the first word of S to its last, gaps included. S must hold at least
// one word: the end is taken from word s.end - 1.
std::string_view span_text(const words& w, span_of s) {
  return w.line.substr(w.tokens[s.begin].begin,
                       w.tokens[s.end - 1].end - w.tokens[s.begin].begin);
}

namespace {

// The type an online service's library writes after a file's name:
// "Binary", "Text", "Image", "Graphic" (a capital, then letters).
bool is_file_type(std::string_view word) {
  constexpr std::size_t kLongestType = 8;
  if (word.size() < 3 || word.size() > kLongestType || word[0] < 'A' ||
      word[0] > 'Z') {
    return false;
  }
  return std::all_of(word.begin() + 1, word.end(),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

// Stores VALUE under KEY unless the entry has that key: the first value stands. The list keeps KEY
// as a view, so it must outlive the entry; the callers here pass literals.
void set_field(auto_entry& e, std::string_view key, std::string_view value) {
  for (const auto& field : e.fields) {
    if (field.first == key) return;
  }
  append_squeezed(e.fields.add(key), value);
}

void add_flag(auto_entry& e, std::string_view flag) {
  if (e.flags.find(flag) != std::string::npos) return;
  if (!e.flags.empty()) e.flags.push_back(' ');
  e.flags.append(flag);
}

// Sets the size once: a size from an earlier line, or one that fill_name split off an extension,
// is kept. size_bytes is set only where a single word or a number before a bytes word gives it.
void fill_size(auto_entry& e, const words& w, span_of s) {
  if (!e.size.empty() || !s.found()) return;
  if (w.shape_at(s.begin) == shape::glued_ext) return;  // fill_name takes it
  std::string_view first = w[s.begin];
  // The mark has to be looked for before without_marks takes it away.
  if (shapes::has_glued_mark(first)) add_flag(e, "new");
  first = shapes::without_marks(first);
  // "Bytes:  23456, Count: 17": the comma parts the fields.
  if (first.size() > 1 && first.back() == ',' && s.end == s.begin + 1) {
    first.remove_suffix(1);
  }
  if (s.end == s.begin + 2 && is_bytes_word(w[s.begin + 1])) {
    // "(1234 bytes)" and "1234 Bytes": the number.
    while (!first.empty() && (first.front() == '(' || first.front() == '{')) {
      first.remove_prefix(1);
    }
    e.size.assign(first);
    e.size_bytes = bytes_of(first);
    return;
  }
  // Two words whose second is no bytes word are kept as shown, with size_bytes left unset.
  if (s.end == s.begin + 2) {
    append_squeezed(e.size, span_text(w, s));
    return;
  }
  e.size.assign(first);
  e.size_bytes = bytes_of(first);
  if (e.size.size() >= 2 && e.size.front() == '{' && e.size.back() == '}') {
    e.size = e.size.substr(1, e.size.size() - 2);
  }
}

// The value of the date at S, or none where it can't be read. It is provisional: once all entries
// of the area are read, settle_date_order may read the shown date again in the order of the
// column.
std::optional<calendar_date> date_of(const words& w, span_of s) {
  if (s.end == s.begin + 3) {
    // "May 18 1991", or the day first with blanks: "13 Feb 91".
    if (auto date = shapes::read_month_date(w[s.begin], w[s.begin + 1],
                                            w[s.begin + 2])) {
      return date;
    }
    return date_of_parts(w[s.begin], w[s.begin + 1], w[s.begin + 2], ' ',
                         date_order::month_first);
  }
  if (s.end == s.begin + 2) return std::nullopt;  // "May 18 12:34"
  const std::string_view word = w[s.begin];
  if (w.shape_at(s.begin) == shape::six_digits) {
    return shapes::read_six_digits(word);
  }
  if (auto date = read_date(word)) return date;
  return shapes::read_shape_date(word);
}

// The first date found becomes the entry's date and a later one the field "date2". Dashes count as
// no date, so with "--------" in m.date, the date in m.date2 becomes the entry's own.
void fill_date(auto_entry& e, const words& w, span_of s) {
  if (!s.found()) return;
  // "-- --- --": an archiver's way of showing no date.
  const std::string_view text = span_text(w, s);
  if (text.find_first_not_of("- ") == std::string_view::npos) return;
  if (!e.date.empty()) {
    set_field(e, "date2", span_text(w, s));
    return;
  }
  std::string_view shown = span_text(w, s);
  // Marks and brackets are cut only from the shown text of a one-word date; date_of still gets the
  // words as they stand in the line.
  if (s.end == s.begin + 1) {
    if (shapes::has_glued_mark(shown)) add_flag(e, "new");
    shown = shapes::without_marks(shown);
    if (shown.size() >= 2 && (shown.front() == '(' || shown.front() == '[') &&
        (shown.back() == ')' || shown.back() == ']')) {
      shown = shown.substr(1, shown.size() - 2);
    }
  }
  append_squeezed(e.date, shown);
  e.date_value = date_of(w, s);
}

}  // namespace

// Called for the entry's line and again for each statistics line below it, so each step leaves
// alone what is already set. A date on a statistics line thus goes to "date2" when the entry has
// one.
void fill_fields(auto_entry& e, const words& w, const mapping& m) {
  fill_size(e, w, m.size);
  fill_date(e, w, m.date);
  fill_date(e, w, m.date2);
  if (m.count.found() && !e.downloads) {
    std::string_view shown = span_text(w, m.count);
    // Only the digits are counted, so "[1,234]" gives 1234.
    std::string digits;
    for (const char c : shown) {
      if (is_digit(static_cast<unsigned char>(c))) digits.push_back(c);
    }
    e.downloads = shapes::read_count(digits);
  }
  if (m.mark) add_flag(e, "new");
  if (m.number.found()) set_field(e, "number", span_text(w, m.number));
  if (m.number2.found()) set_field(e, "number2", span_text(w, m.number2));
  if (m.cost.found()) set_field(e, "cost", span_text(w, m.cost));
  if (m.crc.found()) set_field(e, "crc", span_text(w, m.crc));
  if (m.time.found()) set_field(e, "time", span_text(w, m.time));
  if (m.uploader.found()) set_field(e, "uploader", span_text(w, m.uploader));
  if (m.version.found()) set_field(e, "version", span_text(w, m.version));
  if (m.column.found()) set_field(e, "column", span_text(w, m.column));
  if (m.protection.found()) {
    set_field(e, "protection", span_text(w, m.protection));
  }
  if (m.size2.found()) set_field(e, "size2", span_text(w, m.size2));
  if (m.ratio.found()) set_field(e, "ratio", span_text(w, m.ratio));
  if (m.selector.found()) set_field(e, "selector", span_text(w, m.selector));
  if (m.tag.found()) set_field(e, "tag", span_text(w, m.tag));
  if (m.numbers.found()) set_field(e, "numbers", span_text(w, m.numbers));
}

// Sets the name as the line's family writes it. It must run before fill_fields: a size glued to
// the extension is split off here, and fill_size then leaves it alone.
void fill_name(auto_entry& e, const words& w, const mapping& m) {
  switch (row_of(m.kind).read_by) {
    case reader::rest_is_name: {
      std::string_view name = span_text(w, m.name);
      // A link shows its target after the name: "README -> docs/README" is named "README".
      const std::size_t arrow = name.find(" -> ");
      if (arrow != std::string_view::npos) name = name.substr(0, arrow);
      e.name.assign(name);
      return;
    }
    case reader::name_last:
      e.name.assign(without_lead_marks(w[m.name.begin]));
      return;
    case reader::words:
    case reader::csv:
      break;
  }
  if (m.colon || m.tildes) {
    std::string_view named = w[m.name.begin];
    named.remove_suffix(1);
    if (m.tildes) named.remove_prefix(1);
    e.name.assign(named);
    return;
  }
  // The quotes may enclose several words; the blanks between them stay as typed.
  if (m.quoted) {
    const std::string_view quoted = span_text(w, m.name);
    e.name.assign(quoted.substr(1, quoted.size() - 2));
    return;
  }
  std::string_view base = w[m.name.begin];
  if (m.gopher) base.remove_prefix(1);  // the item's type
  if (m.name.end == m.name.begin + 1) {
    if (w.shape_at(m.name.begin) == shape::trailing_dot) {
      base.remove_suffix(1);
    }
    // "GIFLNK.ARC/Binary": an online service's library gives the file's
    // type after its name.
    if (const std::size_t slash = base.rfind('/');
        slash != std::string_view::npos &&
        is_file_type(base.substr(slash + 1)) &&
        shapes::is_name_with_extension(base.substr(0, slash))) {
      set_field(e, "type", base.substr(slash + 1));
      base = base.substr(0, slash);
    }
    e.name.assign(base);
    return;
  }
  // The name stands in two words, base and extension: "AGENT#1 .ZIP" becomes "AGENT#1.ZIP". A DOS
  // directory shows no dot, so one is put between them.
  e.name.assign(base);
  std::string_view ext = w[m.name.begin + 1];
  if (m.dos_dir) e.name.push_back('.');
  if (m.glued_size) {
    // The size starts at the first digit after the extension's first byte: ".ZIP12345" splits into
    // ".ZIP" and "12345".
    std::size_t i = 1;
    while (i < ext.size() && !is_digit(byte_at(ext, i))) ++i;
    const std::string_view size = ext.substr(i);
    ext = ext.substr(0, i);
    e.size.assign(size);
    e.size_bytes = bytes_of(size);
  }
  e.name.append(ext);
}

namespace {

// What every credit marker starts with.
constexpr std::string_view kCreditMarkerStart = "Upl";
// cut_credit skips any description without this start, so a marker beginning otherwise would never
// be found; the build stops instead.
static_assert(std::all_of(std::begin(kCreditMarkers), std::end(kCreditMarkers),
                          [](std::string_view marker) {
                            return marker.starts_with(kCreditMarkerStart);
                          }));

}  // namespace

// Moves the uploader's credit from the description to the field "uploader". Where a marker matches
// in "Nice game - Uploaded by: SYSOP", the uploader becomes "SYSOP" and the description "Nice
// game". It needs the joined description, as a credit may run over several lines.
void cut_credit(auto_entry& e) {
  std::string& d = e.description;
  // Most descriptions hold no marker's first letters.
  if (d.find(kCreditMarkerStart) == std::string::npos) return;
  std::size_t at = std::string::npos;
  // The earliest match of all the markers wins, and only at the start of a word or after a
  // bracket, so that letters inside a word cut nothing.
  for (const std::string_view marker : kCreditMarkers) {
    for (std::size_t p = d.find(marker); p != std::string::npos;
         p = d.find(marker, p + 1)) {
      if (p == 0 || d[p - 1] == ' ' || d[p - 1] == '(') {
        at = std::min(at, p);
        break;
      }
    }
  }
  if (at == std::string::npos) return;
  std::string_view credit(d);
  credit.remove_prefix(at);
  // Drops the marker's first word; with no colon or space after it there is no uploader to store,
  // but the text is still cut.
  const std::size_t colon = credit.find_first_of(": ");
  credit.remove_prefix(colon == std::string_view::npos ? credit.size() : colon);
  while (!credit.empty() && (credit.front() == ':' || credit.front() == ' ')) {
    credit.remove_prefix(1);
  }
  if (starts_folded(credit, "by")) {
    credit.remove_prefix(2);
    while (!credit.empty() &&
           (credit.front() == ':' || credit.front() == ' ')) {
      credit.remove_prefix(1);
    }
  }
  // CREDIT is a view into the description, so it is stored before the resize. An uploader already
  // known from a column is kept.
  if (!credit.empty()) set_field(e, "uploader", credit);
  d.resize(at);
  while (!d.empty() &&
         (d.back() == ' ' || d.back() == '-' || d.back() == '(')) {
    d.pop_back();
  }
}

// Joins a line below the entry to its description, without leading bars and colons. Only the
// labels named here are taken off; any other word before a colon stays as part of the text.
void append_continuation(auto_entry& e, const words& w) {
  std::size_t i = 0;
  while (i < w.count && (w[i] == "|" || w[i] == ":")) ++i;
  // "Desc: the text", "Title   : the text", as catalogues label them; the
  // keywords of an online service's library are a field.
  if (i < w.count) {
    std::string_view label = w[i];
    std::size_t after = i + 1;
    if (after < w.count && w[after] == ":" && label.back() != ':') {
      ++after;
    } else if (label.size() > 1 && label.back() == ':') {
      label.remove_suffix(1);
    } else {
      after = i;
    }
    if (after != i) {
      if (equal_folded(label, "desc") || equal_folded(label, "description") ||
          equal_folded(label, "title")) {
        i = after;
      } else if (equal_folded(label, "keywords") && after < w.count) {
        set_field(e, "keywords", span_text(w, {after, w.count}));
        return;
      }
    }
  }
  if (i >= w.count) return;
  append_squeezed(e.description,
                  w.line.substr(w.tokens[i].begin,
                                w.tokens[w.count - 1].end - w.tokens[i].begin));
}

// Reads a catalogue line by the shapes of its fields, as their order varies. A number before the
// name is the entry's number, and the first date its date. Of the other numbers the longest is the
// size, and of the quoted fields left the longest is the text.
void read_csv_entry(std::string_view line, auto_entry& e) {
  csv_row row;
  map_csv(line, row);
  e.name.assign(row.fields[row.name]);
  std::size_t size_field = kNone;
  std::size_t text_field = kNone;
  for (std::size_t f = 0; f < row.count; ++f) {
    const std::string_view field = row.fields[f];
    if (f == row.name || field.empty()) continue;
    const shape s = shapes::shape_of(field);
    if (f < row.name && is_size_word(s)) {
      set_field(e, "number", field);
    } else if ((s == shape::date || s == shape::six_digits) && e.date.empty()) {
      e.date.assign(shapes::without_marks(field));
      e.date_value =
          s == shape::date ? read_date(e.date) : shapes::read_six_digits(field);
      if (!e.date_value) e.date_value = shapes::read_shape_date(e.date);
    } else if (is_size_word(s)) {
      // Of 3 and 48211 the second is taken; between equally long ones the first stays.
      if (size_field == kNone || field.size() > row.fields[size_field].size()) {
        size_field = f;
      }
    } else if (row.quoted[f]) {
      if (text_field == kNone || field.size() > row.fields[text_field].size()) {
        text_field = f;
      }
    }
  }
  if (size_field != kNone) {
    e.size.assign(row.fields[size_field]);
    e.size_bytes = bytes_of(e.size);
  }
  if (text_field != kNone) {
    append_squeezed(e.description, row.fields[text_field]);
    return;
  }
  // Without a quoted text, the unquoted fields after the name are the text, parted by its own
  // commas. The comma is put back here and append_squeezed adds the space: "fast" and "small" give
  // "fast, small".
  for (std::size_t f = row.name + 1; f < row.count; ++f) {
    const std::string_view field = row.fields[f];
    const shape s = shapes::shape_of(field);
    if (field.empty() || f == size_field || s == shape::date ||
        s == shape::six_digits || is_size_word(s)) {
      continue;
    }
    if (!e.description.empty()) e.description.push_back(',');
    append_squeezed(e.description, field);
  }
}

}  // namespace listprep::inferred
