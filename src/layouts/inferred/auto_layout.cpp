#include "layouts/inferred/auto_layout.h"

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

namespace listprep {
namespace {

using shapes::shape;
using shapes::token;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Lines indented further than this are continuation text, never a
// candidate entry.
constexpr std::size_t kMaxEntryIndent = 12;
// Fewest candidate lines that decide an area's layout on their own; an
// area with fewer joins the one before it.
constexpr std::size_t kMinVotes = 3;
// Widest column counted in the votes on where names and texts start.
constexpr std::size_t kVoteColumns = 96;
// Lines below an entry with no text of its own that may hold its
// description as a paragraph.
constexpr std::size_t kParagraphLines = 12;

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

using shapes::equal_folded;

bool starts_folded(std::string_view text, std::string_view head) {
  return text.size() >= head.size() &&
         equal_folded(text.substr(0, head.size()), head);
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool has_alnum(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char ch) {
    const shapes::byte_kind k = shapes::kind_of(static_cast<unsigned char>(ch));
    return k == shapes::byte_kind::upper || k == shapes::byte_kind::lower ||
           k == shapes::byte_kind::digit || k == shapes::byte_kind::letter;
  });
}

// A line split into words, the shapes worked out as they are asked for.
struct words {
  static constexpr unsigned char kUnknownShape = 0xFF;
  std::string_view line;
  std::array<token, shapes::kMaxTokens> tokens;
  // The shape of each word, kUnknownShape until asked for.
  mutable std::array<unsigned char, shapes::kMaxTokens> seen;
  std::size_t count = 0;

  explicit words(std::string_view text) : line(text) {
    count = shapes::split(text, tokens.data());
    seen.fill(kUnknownShape);
  }
  // The words of TEXT as an earlier look split them, with the shapes that
  // look worked out (kUnknownShape for the others).
  words(std::string_view text, std::span<const token> split,
        std::span<const unsigned char> shapes_seen)
      : line(text), count(split.size()) {
    std::copy(split.begin(), split.end(), tokens.begin());
    std::copy(shapes_seen.begin(), shapes_seen.end(), seen.begin());
  }
  // Keeps the words and the shapes worked out so far at the end of TOKENS
  // and SHAPES_SEEN.
  void keep(std::vector<token>& kept_tokens,
            std::vector<unsigned char>& shapes_seen) const {
    const auto n = static_cast<std::ptrdiff_t>(count);
    kept_tokens.insert(kept_tokens.end(), tokens.begin(), tokens.begin() + n);
    shapes_seen.insert(shapes_seen.end(), seen.begin(), seen.begin() + n);
  }
  std::string_view operator[](std::size_t i) const {
    return tokens[i].in(line);
  }
  shape shape_at(std::size_t i) const {
    if (i >= count) return shape::word;
    if (seen[i] == kUnknownShape) {
      seen[i] = static_cast<unsigned char>(shapes::shape_of((*this)[i]));
    }
    return static_cast<shape>(seen[i]);
  }
  // Blanks between word I and the next, or up to the line's end.
  std::size_t gap_after(std::size_t i) const {
    const std::size_t next = i + 1 < count ? tokens[i + 1].begin : line.size();
    return next - tokens[i].end;
  }
};

// ---------------------------------------------------------------------
// Lines that are never entries.

constexpr std::string_view kColumnWords[] = {
    "name",      "filename", "file",        "files",    "size",    "bytes",
    "date",      "desc",     "description", "dl",       "dls",     "d/l",
    "downloads", "dnlds",    "dwnlds",      "cost",     "ext",     "time",
    "uploaded",  "uploader", "#",           "no.",      "num",     "type",
    "length",    "len",      "title",       "comments", "area",    "crc",
    "author",    "filesize", "volume",      "disk",     "program", "downloaded",
    "size/date", "ul",       "by",          "added",    "uled",    "pts",
    "points",    "&"};

// The first letters of the column words, lower case.
constexpr std::array<bool, 256> kColumnInitials = [] {
  std::array<bool, 256> initials{};
  for (const std::string_view word : kColumnWords) {
    const auto c = static_cast<unsigned char>(word[0]);
    initials[c] = true;
    if (c >= 'a' && c <= 'z') initials[c - 32] = true;
  }
  return initials;
}();

// The column words by their length, so that a word is compared with a
// few of them only.
constexpr std::size_t kLongestColumnWord = 12;
constexpr std::size_t kColumnWordsOfALength = 12;
struct column_words_of_length {
  std::array<std::string_view, kColumnWordsOfALength> words{};
  std::size_t count = 0;
};
constexpr auto kColumnWordsByLength = [] {
  std::array<column_words_of_length, kLongestColumnWord + 1> by_length{};
  for (const std::string_view word : kColumnWords) {
    column_words_of_length& bucket = by_length[word.size()];
    bucket.words[bucket.count++] = word;
  }
  return by_length;
}();

bool is_column_word(std::string_view word) {
  if (word.empty() || word.size() > kLongestColumnWord ||
      !kColumnInitials[byte_at(word, 0)]) {
    return false;
  }
  while (!word.empty() && (word.back() == ':' || word.back() == '-')) {
    word.remove_suffix(1);
  }
  const column_words_of_length& bucket = kColumnWordsByLength[word.size()];
  return std::any_of(
      bucket.words.begin(),
      bucket.words.begin() + static_cast<std::ptrdiff_t>(bucket.count),
      [word](std::string_view column) { return equal_folded(word, column); });
}

constexpr std::string_view kModemWords[] = {
    "OK",         "CONNECT",     "RING",         "BUSY",
    "NO CARRIER", "NO DIALTONE", "NO DIAL TONE", "NO ANSWER",
    "ERROR",      "RINGING",     "@D",           "CARRIER"};

// The first bytes of the modem's words, and of its commands ("AT").
constexpr std::array<bool, 256> kModemInitials = [] {
  std::array<bool, 256> initials{};
  for (const std::string_view word : kModemWords) {
    initials[static_cast<unsigned char>(word[0])] = true;
  }
  initials['A'] = true;
  return initials;
}();

bool is_modem_line(const words& w) {
  if (w.count == 0) return false;
  const std::string_view first = w[0];
  if (!kModemInitials[byte_at(first, 0)]) return false;
  const std::string_view rest = w.line.substr(
      w.tokens[0].begin, w.tokens[w.count - 1].end - w.tokens[0].begin);
  for (const std::string_view word : kModemWords) {
    if (rest == word) return true;
    // "CONNECT 14400", "CONNECT 2400/ARQ", "CARRIER 9600".
    if (first == word && w.count <= 3 && w.count >= 2 &&
        is_digit(byte_at(w[1], 0))) {
      return true;
    }
  }
  // "ATZ", "ATDT5551234", "AT&F": one word of commands.
  if (w.count == 1 && first.size() >= 3 && first[0] == 'A' && first[1] == 'T' &&
      first.find('.') == std::string_view::npos) {
    return !shapes::has_lower(first);
  }
  return false;
}

bool is_total_line(const words& w) {
  if (w.count < 2) return false;
  const std::string_view first = w[0];
  if (equal_folded(first, "total") || equal_folded(first, "totals") ||
      equal_folded(first, "total:") || equal_folded(first, "grand") ||
      equal_folded(first, "subtotal")) {
    return true;
  }
  // "12 files, 1,234 bytes", "8 File(s)  123,456 bytes", "3 new files",
  // "1,234 bytes in 12 files".
  if (!is_digit(byte_at(first, 0))) return false;
  for (std::size_t i = 1; i < w.count && i < 6; ++i) {
    const std::string_view word = w[i];
    if (starts_folded(word, "file") &&
        word.find('.') == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool is_header_row(const words& w) {
  // Header rows start with a column's name ("Name", "#", "File").
  if (w.count < 2 || !is_column_word(w[0])) return false;
  std::size_t named = 0;
  std::size_t others = 0;
  for (std::size_t i = 0; i < w.count && i < 10; ++i) {
    const std::string_view word = w[i];
    if (is_column_word(word)) {
      ++named;
    } else if (has_alnum(word)) {
      ++others;
    }
  }
  return named >= 2 && others * 4 <= named;
}

// ---------------------------------------------------------------------
// Taking a line apart.

enum class family : unsigned char {
  none,
  name_fields,  // a name, then a size or a date (and more fields), text
  size_first,   // a size, then a name with an extension, text
  multi,        // several "NAME SIZE" groups
  unix_ls,      // "-rw-r--r--  1 owner group  1234 May 18  1991 name"
  csv,          // "FOO.ZIP",1234,"05-18-91","text"
  bare,         // a name, then text at a column: FILES.BBS
  bare_word,    // a word, then text at the column of FILES.BBS texts
  name_alone,   // a name and nothing else (its fields on the line below)
  count,
};
constexpr std::size_t kFamilies = static_cast<std::size_t>(family::count);

// A span of words [begin, end); begin is kAbsent when absent.  A word's
// index fits a byte: a line has at most kMaxTokens words.
struct span_of {
  static constexpr std::uint8_t kAbsent = 0xFF;
  std::uint8_t begin = kAbsent;
  std::uint8_t end = kAbsent;
  constexpr span_of() = default;
  constexpr span_of(std::size_t first, std::size_t last)
      : begin(static_cast<std::uint8_t>(first)),
        end(static_cast<std::uint8_t>(last)) {}
  bool found() const { return begin != kAbsent; }
};
static_assert(shapes::kMaxTokens < span_of::kAbsent);

// Where each field of one entry lies among the words of its line.  Small
// and plain, so that a line's mapping is kept as it is from the first look
// at the line to the second.
struct mapping {
  family kind = family::none;
  bool dos_dir = false;     // "NAME     EXT": joined with a dot
  bool weak_name = false;   // a name only if a size and a date follow
  bool glued_size = false;  // ".LBR1488r": the size after the extension
  bool mark = false;
  span_of name;
  span_of size;
  span_of date;
  span_of date2;
  span_of count;
  span_of number;
  span_of number2;
  span_of cost;
  span_of crc;
  span_of time;
  span_of uploader;
  span_of version;
  span_of column;  // words of no known shape among the fields
  span_of protection;
  span_of size2;
  // Offsets within the first kScanLength bytes of the line.
  std::uint16_t name_column = 0;
  std::uint16_t text_column = 0;
  std::size_t text_begin = kNone;  // the description's words
  std::size_t text_end = kNone;
  std::size_t next_group = kNone;  // a further "NAME SIZE" group
};
static_assert(std::is_trivially_copyable_v<mapping>);
static_assert(shapes::kScanLength <= 0xFFFF);

// Keeps M at the end of OUT's mappings.
void keep_mapping(const mapping& m, area_reading& out) {
  const std::size_t at = out.mappings.size();
  out.mappings.resize(at + sizeof m);
  std::memcpy(out.mappings.data() + at, &m, sizeof m);
}

// The mapping that the first look at line N of OUT kept.
mapping kept_mapping(const area_reading& out, std::size_t n) {
  mapping m;
  std::memcpy(&m, out.mappings.data() + n * sizeof m, sizeof m);
  return m;
}

bool is_size_word(shape s) {
  return s == shape::bytes || s == shape::number || s == shape::unit_size;
}

// "bytes", "Bytes", "b": a unit after a number in bytes.
bool is_bytes_word(std::string_view word) {
  while (!word.empty() && (word.back() == ')' || word.back() == ',')) {
    word.remove_suffix(1);
  }
  return equal_folded(word, "bytes") || equal_folded(word, "byte") ||
         word == "b";
}

// "Kb", "K", "KB", "k", "MB", "M": a unit after a number.
bool is_unit_word(std::string_view word) {
  while (!word.empty() && (word.back() == ')' || word.back() == ',')) {
    word.remove_suffix(1);
  }
  return equal_folded(word, "k") || equal_folded(word, "kb") ||
         equal_folded(word, "m") || equal_folded(word, "mb");
}

// True when words I and I + 1 are a DOS directory's name and extension,
// "G011     ZIP     88751": the extension at the ninth column, a size
// after it.
bool is_dos_dir_name(const words& w, std::size_t i) {
  if (i + 2 >= w.count || w[i].size() > 8 || w[i + 1].size() > 3 ||
      w.tokens[i + 1].begin != w.tokens[i].begin + 9) {
    return false;
  }
  const shape base = w.shape_at(i);
  return (base == shape::bare_name || base == shape::entry_number) &&
         w.shape_at(i + 1) == shape::bare_name &&
         is_size_word(w.shape_at(i + 2));
}

// Takes the name starting at word I into M; returns the word after it, or
// kNone when no name starts there.  BARE_OK accepts a name without an
// extension.
std::size_t take_name(const words& w, std::size_t i, mapping& m) {
  if (i >= w.count) return kNone;
  const shape s = w.shape_at(i);
  if (s == shape::name) {
    m.name = {i, i + 1};
    return i + 1;
  }
  if (s == shape::trailing_dot) {
    m.name = {i, i + 1};
    return i + 1;
  }
  if (is_dos_dir_name(w, i)) {
    m.name = {i, i + 2};
    m.dos_dir = true;
    return i + 2;
  }
  if (s == shape::word && shapes::is_plain_name(w[i])) {
    m.name = {i, i + 1};
    m.weak_name = true;
    return i + 1;
  }
  const shape next = w.shape_at(i + 1);
  // "P20     .COM": an upper-case word padded to its extension.
  const bool padded = (next == shape::extension || next == shape::glued_ext) &&
                      (s == shape::bare_name || s == shape::entry_number);
  if (s != shape::bare_name && !padded) return kNone;
  if (next == shape::extension && w.gap_after(i) <= 8 &&
      w[i].size() + w.gap_after(i) <= 8) {
    m.name = {i, i + 2};
    return i + 2;
  }
  if (next == shape::glued_ext && w[i].size() + w.gap_after(i) <= 8) {
    m.name = {i, i + 2};
    m.glued_size = true;
    m.size = {i + 1, i + 2};
    return i + 2;
  }
  m.name = {i, i + 1};
  return i + 1;
}

// The field named by label word I ("Size:", "D/L:") takes the word after
// it; returns false for a label that names no field kept here.
bool take_label(const words& w, std::size_t i, mapping& m) {
  if (i + 1 >= w.count) return false;
  std::string_view label = w[i];
  label.remove_suffix(1);
  const span_of value{i + 1, i + 2};
  if (equal_folded(label, "size") || equal_folded(label, "bytes")) {
    if (m.size.found()) return false;
    m.size = value;
    return true;
  }
  if (equal_folded(label, "date") || equal_folded(label, "uploaded") ||
      equal_folded(label, "added") || equal_folded(label, "uled")) {
    if (!shapes::read_shape_date(w[i + 1])) return false;
    (m.date.found() ? m.date2 : m.date) = value;
    return true;
  }
  if (equal_folded(label, "d/l") || equal_folded(label, "dl") ||
      equal_folded(label, "dls") || equal_folded(label, "dl's") ||
      equal_folded(label, "dwnlds") || equal_folded(label, "downloads") ||
      equal_folded(label, "downloaded") || equal_folded(label, "dnlds") ||
      equal_folded(label, "times") || equal_folded(label, "hits")) {
    if (!shapes::read_count(w[i + 1])) return false;
    m.count = value;
    return true;
  }
  if (equal_folded(label, "cost")) {
    m.cost = value;
    return true;
  }
  if (equal_folded(label, "crc")) {
    m.crc = value;
    return true;
  }
  return false;
}

// Takes word I, a size, a number or six digits, into M and moves I past
// it; false when it is no field here.
bool take_number_field(const words& w, std::size_t& i, mapping& m) {
  const shape s = w.shape_at(i);
  if (s == shape::six_digits && !m.date.found() &&
      (m.size.found() || is_size_word(w.shape_at(i + 1)))) {
    m.date = {i, i + 1};
    ++i;
    return true;
  }
  if (!m.size.found()) {
    // "1234 bytes", "16 Kb": the unit is part of the size.
    const std::string_view after = i + 1 < w.count ? w[i + 1] : "";
    const bool unit =
        s != shape::unit_size && (is_bytes_word(after) || is_unit_word(after));
    m.size = {i, unit ? i + 2 : i + 1};
    m.mark = m.mark || shapes::has_glued_mark(w[i]);
    i = m.size.end;
    return true;
  }
  // A number in a column of its own after the size: downloads.
  if (s == shape::number && !m.count.found() && w[i].size() <= 6 &&
      (w.gap_after(i) >= 2 || i + 1 == w.count)) {
    m.count = {i, i + 1};
    ++i;
    return true;
  }
  return false;
}

// Takes word I, a date or the start of "Mon DD, YYYY", into M and moves I
// past it; false when it is no field here.
bool take_date_field(const words& w, std::size_t& i, mapping& m) {
  std::size_t length = 1;
  if (w.shape_at(i) == shape::month) {
    if (i + 2 >= w.count ||
        !shapes::read_month_date(w[i], w[i + 1], w[i + 2])) {
      return false;
    }
    length = 3;
  }
  span_of& date = m.date.found() ? m.date2 : m.date;
  if (date.found()) return false;
  date = {i, i + length};
  m.mark = m.mark || (length == 1 && shapes::has_glued_mark(w[i]));
  i += length;
  return true;
}

// True for two to four hexadecimal digits with an upper-case letter among
// them: half of a CRC ("5A", "67B9").
bool is_crc_half(std::string_view word) {
  if (word.size() < 2 || word.size() > 4) return false;
  bool letter = false;
  for (const char c : word) {
    const bool hex_letter = c >= 'A' && c <= 'F';
    if (!hex_letter && !is_digit(static_cast<unsigned char>(c))) return false;
    letter = letter || hex_letter;
  }
  return letter;
}

// Takes a CRC after the size, "5A 3B", "23 67B9" or "AC16", into M and
// moves I past it; false when words I on are none.
bool take_crc_pair(const words& w, std::size_t& i, mapping& m) {
  if (!m.size.found() || m.crc.found() || i >= w.count) return false;
  const std::string_view first = w[i];
  const bool first_half = is_crc_half(first) ||
                          (first.size() <= 4 && w.shape_at(i) == shape::number);
  if (!first_half) return false;
  const bool pair = i + 1 < w.count && is_crc_half(w[i + 1]);
  if (!pair && !is_crc_half(first)) return false;
  m.crc = {i, pair ? i + 2 : i + 1};
  i = m.crc.end;
  return true;
}

// Takes word I, a counter, mark, cost, time, CRC, labelled field or
// separator, into M and moves I past it; false when it is none of them
// or its field is taken.
bool take_other_field(const words& w, std::size_t& i, mapping& m) {
  const shape s = w.shape_at(i);
  span_of* field = nullptr;
  std::size_t length = 1;
  switch (s) {
    case shape::counter:
      field = &m.count;
      break;
    case shape::open_counter:
      if (w.shape_at(i + 1) != shape::close_counter) return false;
      field = &m.count;
      length = 2;
      break;
    case shape::cost:
      field = &m.cost;
      break;
    case shape::time:
      field = &m.time;
      break;
    case shape::hex:
      field = &m.crc;
      break;
    case shape::version:
      field = &m.version;
      break;
    case shape::permissions:
      field = &m.protection;
      break;
    case shape::unit_size:
      // A second size, in other units ("2944  3k").
      field = &m.size2;
      break;
    case shape::mark:
      m.mark = true;
      ++i;
      return true;
    case shape::label:
      if (!take_label(w, i, m)) return false;
      i += 2;
      return true;
    case shape::separator:
      if (i + 1 >= w.count) return false;
      ++i;
      return true;
    default:
      return take_crc_pair(w, i, m);
  }
  if (field->found()) return false;
  *field = {i, i + length};
  i += length;
  return true;
}

// Takes the fields of known shapes from word I on; returns the word
// after the last one taken.
std::size_t take_known_fields(const words& w, std::size_t i, mapping& m) {
  while (i < w.count) {
    const shape s = w.shape_at(i);
    bool taken = false;
    if ((is_size_word(s) && !(s == shape::unit_size && m.size.found())) ||
        s == shape::six_digits) {
      taken = take_number_field(w, i, m) || take_crc_pair(w, i, m);
    } else if (s == shape::date || s == shape::month) {
      taken = take_date_field(w, i, m);
    } else {
      taken = take_other_field(w, i, m);
    }
    if (!taken) return i;
  }
  return i;
}

// Skips from word I up to kSkippedColumns words of no known shape when
// the fields after them give M both a size and a date: a column between
// the name and the fields ("X W8SDZ 860106 32760").  Returns the word
// after the fields, or I when skipping does not pay.
constexpr std::size_t kSkippedColumns = 3;
std::size_t skip_unknown_columns(const words& w, std::size_t i, mapping& m) {
  if (m.size.found() && m.date.found()) return i;
  // Only worth trying where a number, a bracket or a month is near.
  bool near = false;
  for (std::size_t k = i + 1; k <= i + kSkippedColumns && k < w.count; ++k) {
    const unsigned char c = byte_at(w[k], 0);
    // A word of letters is a month's name whatever else it might be; the
    // words of a description are mostly not looked at further.
    near = near || is_digit(c) || c == '(' || c == '{' || c == '[' ||
           shapes::month_number(w[k]) != 0;
  }
  if (!near) return i;
  for (std::size_t skip = 1; skip <= kSkippedColumns && i + skip < w.count;
       ++skip) {
    if (w[i + skip - 1].size() > 12) return i;
    // A plain word takes no field unless it is half of a CRC.
    if (w.shape_at(i + skip) == shape::word && !is_crc_half(w[i + skip])) {
      continue;
    }
    mapping tried = m;
    const std::size_t end = take_known_fields(w, i + skip, tried);
    // Words of prose before fields that end the line are a description
    // with its fields last, not a column.
    bool prose = end == w.count;
    for (std::size_t k = i; k < i + skip && prose; ++k) {
      prose = shapes::has_lower(w[k]) &&
              std::none_of(w[k].begin(), w[k].end(), [](char c) {
                return is_digit(static_cast<unsigned char>(c)) || c == '/';
              });
    }
    if (end > i + skip && tried.size.found() && tried.date.found() && !prose) {
      tried.column = {i, i + skip};
      m = tried;
      return end;
    }
  }
  return i;
}

// Takes the fields that follow a name, from word I on, skipping a column
// of unknown shape among them; returns the word after the last field.
std::size_t take_fields(const words& w, std::size_t i, mapping& m) {
  const std::size_t end = take_known_fields(w, i, m);
  return end < w.count ? skip_unknown_columns(w, end, m) : end;
}

// Takes the fields at the end of the description: a date (also in
// brackets), a counter, a size, a number of downloads.
void take_trailing_fields(const words& w, mapping& m) {
  const bool has_fields = m.size.found() || m.date.found();
  for (int round = 0; round < 3 && m.text_end > m.text_begin + 1; ++round) {
    const std::size_t last = m.text_end - 1;
    const shape s = w.shape_at(last);
    if (s == shape::date && !m.date.found()) {
      m.date = {last, last + 1};
    } else if (!m.count.found() &&
               (s == shape::counter ||
                (s == shape::number && has_fields &&
                 w.tokens[last].begin - w.tokens[last - 1].end >= 2))) {
      m.count = {last, last + 1};
    } else if (s == shape::unit_size && !m.size.found() &&
               w.tokens[last].begin - w.tokens[last - 1].end >= 2) {
      m.size = {last, last + 1};
    } else if (s == shape::mark) {
      m.mark = true;
    } else {
      return;
    }
    m.text_end = last;
    if (m.text_end > m.text_begin &&
        w.shape_at(m.text_end - 1) == shape::separator) {
      --m.text_end;
    }
  }
}

// Reads one "NAME fields text" group starting at word I into M.
bool map_group(const words& w, std::size_t i, mapping& m) {
  const std::size_t after_name = take_name(w, i, m);
  if (after_name == kNone) return false;
  m.name_column = static_cast<std::uint16_t>(w.tokens[i].begin);
  std::size_t j = take_fields(w, after_name, m);
  m.text_begin = j;
  m.text_end = w.count;
  if (m.text_begin < m.text_end) {
    m.text_column = static_cast<std::uint16_t>(w.tokens[m.text_begin].begin);
  }
  return true;
}

// A Unix "ls -l" line: permissions, links, owner, group, size, date, name.
bool map_unix_ls(const words& w, mapping& m) {
  // The size is the last number before the date.
  for (std::size_t i = 1; i + 2 < w.count && i < 7; ++i) {
    if (w.shape_at(i) != shape::number) continue;
    std::size_t after = kNone;
    const shape next = w.shape_at(i + 1);
    if (next == shape::month && i + 3 < w.count) {
      // "May 18 1991" or "May 18 12:34".
      const std::string_view third = w[i + 3];
      if (shapes::read_month_date(w[i + 1], w[i + 2], third) ||
          shapes::shape_of(third) == shape::time) {
        after = i + 4;
      }
    } else if (next == shape::date) {
      after = w.shape_at(i + 2) == shape::time ? i + 3 : i + 2;
    }
    if (after == kNone || after >= w.count) continue;
    // Directories are no file entries.
    if (w[0][0] == 'd') return false;
    m.kind = family::unix_ls;
    m.size = {i, i + 1};
    m.date = {i + 1, w.shape_at(i + 1) == shape::month ? i + 4 : i + 2};
    if (next == shape::date && after == i + 3) m.time = {i + 2, i + 3};
    if (next == shape::month &&
        !shapes::read_month_date(w[i + 1], w[i + 2], w[i + 3])) {
      m.time = {i + 3, i + 4};
      m.date = {i + 1, i + 3};
    }
    m.name = {after, w.count};
    m.name_column = static_cast<std::uint16_t>(w.tokens[after].begin);
    m.text_begin = m.text_end = w.count;
    return true;
  }
  return false;
}

// The words before the name: entry numbers ("1.", "C01.01", "P001 09";
// a number of one or two digits counts entries too), a size, marks, a
// counter.  Returns the word after them; LEAD_SIZE receives the size.
std::size_t take_lead(const words& w, mapping& m, span_of& lead_size) {
  std::size_t i = 0;
  for (; i < w.count && i < 3; ++i) {
    const shape s = w.shape_at(i);
    if (is_dos_dir_name(w, i)) break;
    // "D16     .LBR": a padded name, not an entry number.
    const shape next = w.shape_at(i + 1);
    if (next == shape::extension || next == shape::glued_ext) break;
    if (s == shape::entry_number || s == shape::version ||
        (s == shape::number &&
         (w[i].size() <= 2 || (w[i].size() <= 4 && m.number.found())))) {
      (m.number.found() ? m.number2 : m.number) = {i, i + 1};
    } else if (is_size_word(s) && !lead_size.found()) {
      lead_size = {i, i + 1};
    } else if (s == shape::mark) {
      m.mark = true;
    } else if (s == shape::counter && !m.count.found()) {
      m.count = {i, i + 1};
    } else {
      break;
    }
  }
  return i;
}

// The word where a further "NAME SIZE" group starts after the fields of
// M ("ENSOFT  .COM  25r : DISKPLOT.LBR 146r"), or kNone.
std::size_t second_group(const words& w, const mapping& m) {
  if (m.text_begin >= m.text_end || !m.size.found()) return kNone;
  mapping next;
  // Most descriptions start with a word that is no name, or a weak one:
  // no group, whatever follows.
  const std::size_t after_name = take_name(w, m.text_begin, next);
  if (after_name == kNone || next.weak_name) return kNone;
  next = mapping{};
  if (map_group(w, m.text_begin, next) && !next.weak_name &&
      next.size.found() && next.size.begin <= next.name.end) {
    return m.text_begin;
  }
  return kNone;
}

// Decides the family of a line whose name and fields M holds, with no
// size before the name.
void classify(const words& w, mapping& m, bool extension) {
  const shape name_shape = w.shape_at(m.name.begin);
  // A name without an extension needs the column evidence of both a size
  // and a date (or a count) after it.
  const bool columns = m.size.found() && (m.date.found() || m.count.found());
  if (!extension && (name_shape == shape::bare_name || m.weak_name) &&
      !columns) {
    // A FILES.BBS name without an extension: its text at the column.
    if (m.name.begin == 0 && w.tokens[0].begin == 0 && !m.size.found() &&
        !m.date.found() && m.text_begin < m.text_end &&
        m.text_begin == m.name.end && w.gap_after(0) >= 2) {
      m.kind = family::bare_word;
    }
    return;
  }
  if (m.size.found() || m.date.found()) {
    m.next_group = second_group(w, m);
    if (m.next_group != kNone) {
      m.kind = family::multi;
      m.text_end = m.text_begin;
      return;
    }
    m.kind = family::name_fields;
    take_trailing_fields(w, m);
    return;
  }
  if (!extension && name_shape != shape::trailing_dot) return;
  if (m.text_begin < m.text_end) {
    m.kind = family::bare;
  } else if (!m.number.found() && !m.count.found() && !m.mark) {
    m.kind = family::name_alone;
  }
}

// Works out which fields of W's line lie where and of which family it
// is; the family stays none for a line that starts no entry.
void map_line(const words& w, mapping& m) {
  m = mapping{};
  if (w.count == 0) return;
  if (w.shape_at(0) == shape::permissions) {
    map_unix_ls(w, m);
    return;
  }
  span_of lead_size;
  const std::size_t i = take_lead(w, m, lead_size);
  if (!map_group(w, i, m)) return;
  const bool extension =
      w.shape_at(m.name.begin) == shape::name || m.name.end == m.name.begin + 2;
  if (lead_size.found() && m.size.found()) {
    // A size after the name too: the number before it counts entries.
    if (m.number2.found()) return;
    (m.number.found() ? m.number2 : m.number) = lead_size;
  } else if (lead_size.found()) {
    if (!extension) return;
    m.size = lead_size;
    m.kind = family::size_first;
    take_trailing_fields(w, m);
    return;
  }
  classify(w, m, extension);
}

// A line whose fields belong to the entry above it: "Dwnlds: 12
// Uploaded: 05/18/91", "1234 bytes : 12 Dls : ULed on 05/18/91".
bool is_statistics_line(const words& w) {
  std::size_t labels = 0;
  std::size_t units = 0;
  for (std::size_t i = 0; i < w.count && i < 16; ++i) {
    const std::string_view word = w[i];
    // Only words ending in a colon and unit words are looked at closely.
    if (word.back() == ':') {
      if (w.shape_at(i) == shape::label) ++labels;
    } else if (i > 0 && word.size() <= 9 && word.size() >= 3 &&
               (is_bytes_word(word) || equal_folded(word, "dls") ||
                equal_folded(word, "downloads")) &&
               is_size_word(w.shape_at(i - 1))) {
      ++units;
    }
  }
  if (w.count > 0 && w[0].back() == ':' && w.shape_at(0) == shape::label) {
    return !equal_folded(w[0], "description:") && !equal_folded(w[0], "desc:");
  }
  return labels + units >= 2;
}

// Reads the fields of a statistics line into M (spans of W).
void map_statistics(const words& w, mapping& m) {
  m = mapping{};
  for (std::size_t i = 0; i < w.count; ++i) {
    const shape s = w.shape_at(i);
    if (s == shape::label) {
      if (take_label(w, i, m)) ++i;
      continue;
    }
    const std::string_view next = i + 1 < w.count ? w[i + 1] : "";
    if (is_size_word(s) && is_bytes_word(next) && !m.size.found()) {
      m.size = {i, i + 1};
    } else if (is_size_word(s) && !m.count.found() &&
               (equal_folded(next, "dls") || equal_folded(next, "downloads") ||
                equal_folded(next, "dl's"))) {
      m.count = {i, i + 1};
    } else if (s == shape::date) {
      (m.date.found() ? m.date2 : m.date) = {i, i + 1};
    } else if (i > 0 && equal_folded(w[i], "by") && i + 1 < w.count &&
               (starts_folded(w[i - 1], "ul") ||
                starts_folded(w[i - 1], "upl"))) {
      // "ULed by NAME": the name up to the next separator.
      std::size_t end = i + 1;
      while (end < w.count && w.shape_at(end) != shape::separator) ++end;
      m.uploader = {i + 1, end};
    }
  }
}

// The fields of a comma-separated line, without their quotes and blanks.
struct csv_row {
  static constexpr std::size_t kMaxFields = 16;
  std::array<std::string_view, kMaxFields> fields;
  std::array<bool, kMaxFields> quoted{};
  std::size_t count = 0;
  std::size_t name = kNone;  // the field that holds the file name
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && shapes::is_blank_byte(byte_at(s, 0))) s.remove_prefix(1);
  while (!s.empty() && shapes::is_blank_byte(byte_at(s, s.size() - 1))) {
    s.remove_suffix(1);
  }
  return s;
}

// Splits LINE at its commas outside double quotes into ROW; false when it
// has fewer than three fields, more than kMaxFields or an open quote.
bool split_csv(std::string_view line, csv_row& row) {
  row.count = 0;
  std::size_t i = 0;
  const std::size_t n = std::min(line.size(), shapes::kScanLength);
  while (i <= n) {
    if (row.count == csv_row::kMaxFields) return false;
    while (i < n && line[i] == ' ') ++i;
    if (i < n && line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos || close >= n) return false;
      row.fields[row.count] = line.substr(i + 1, close - i - 1);
      row.quoted[row.count] = true;
      i = close + 1;
      while (i < n && line[i] == ' ') ++i;
      if (i < n && line[i] != ',') return false;
    } else {
      std::size_t comma = line.find(',', i);
      if (comma == std::string_view::npos || comma > n) comma = n;
      row.fields[row.count] = trimmed(line.substr(i, comma - i));
      row.quoted[row.count] = false;
      i = comma;
    }
    ++row.count;
    ++i;  // past the comma
  }
  return row.count >= 3;
}

// True when ROW is a catalogue line: a file name in one of its first
// three fields and a size or a date in another.
bool map_csv(std::string_view line, csv_row& row) {
  if (line.find(',') == std::string_view::npos || !split_csv(line, row)) {
    return false;
  }
  row.name = kNone;
  for (std::size_t f = 0; f < row.count && f < 3; ++f) {
    if (shapes::is_name_with_extension(row.fields[f])) {
      row.name = f;
      break;
    }
  }
  if (row.name == kNone) return false;
  for (std::size_t f = 0; f < row.count; ++f) {
    if (f == row.name || row.fields[f].empty()) continue;
    const shape s = shapes::shape_of(row.fields[f]);
    if (s == shape::date || is_size_word(s) || s == shape::six_digits) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------
// The per-line sketch the votes read, packed into 64 bits.

enum class line_kind : unsigned char {
  blank,
  separator,
  never,
  heading,
  candidate,
  statistics,
  indented,
  text,
};

struct sketch {
  line_kind kind = line_kind::text;
  family fam = family::none;
  bool design = false;
  drop_reason reason = drop_reason::none;
  std::uint16_t name_column = 0;
  std::uint16_t text_column = 0;
};

std::uint64_t pack(const sketch& s) {
  return static_cast<std::uint64_t>(s.kind) |
         static_cast<std::uint64_t>(s.fam) << 8 |
         static_cast<std::uint64_t>(s.design) << 16 |
         static_cast<std::uint64_t>(s.reason) << 24 |
         static_cast<std::uint64_t>(s.name_column) << 32 |
         static_cast<std::uint64_t>(s.text_column) << 48;
}

sketch unpack(std::uint64_t v) {
  sketch s;
  s.kind = static_cast<line_kind>(v & 0xFF);
  s.fam = static_cast<family>((v >> 8) & 0xFF);
  s.design = ((v >> 16) & 1) != 0;
  s.reason = static_cast<drop_reason>((v >> 24) & 0xFF);
  s.name_column = static_cast<std::uint16_t>((v >> 32) & 0xFFFF);
  s.text_column = static_cast<std::uint16_t>((v >> 48) & 0xFFFF);
  return s;
}

// The size in bytes that WORD shows, as the field values read it, else as
// the shapes do.
std::optional<std::uint64_t> bytes_of(std::string_view word) {
  if (auto bytes = size_in_bytes(word)) return bytes;
  return shapes::read_shape_bytes(word);
}

// The column on screen of byte OFFSET of LINE, tabs stopping every eight
// columns; TABS says whether LINE holds a tab before OFFSET.
std::size_t visual_column(std::string_view line, std::size_t offset,
                          bool tabs) {
  if (!tabs) return std::min(offset, line.size());
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    column = line[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
  }
  return column;
}

std::uint16_t column16(std::size_t c) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(c, 0xFFFF));
}

// True when W's line is of the layout the existing rules read: an
// upper-case name at the line's start, a size in bytes, an MM-DD-YY date,
// and no counter or mark after them.
bool is_design_line(const words& w) {
  if (w.count < 3) return false;
  // The name starts the line, or follows colour codes only.
  const std::string_view before = w.line.substr(0, w.tokens[0].begin);
  const bool coloured = !w.line.empty() && w.line[0] == '\x1b';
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
  if (size.size() > 13 || w.shape_at(1) == shape::unit_size ||
      !shapes::read_shape_bytes(size) ||
      size.find('.') != std::string_view::npos) {
    return false;
  }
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
  if (w.count == 1 && first.size() >= 2 && first.back() == ':' &&
      (first.find('/') != std::string_view::npos || first[0] == '.')) {
    return true;
  }
  if (equal_folded(first, "directory") || equal_folded(first, "area") ||
      equal_folded(first, "conference") || equal_folded(first, "volume")) {
    return true;
  }
  if (w.count >= 3 && equal_folded(first, "file") &&
      (starts_folded(w[1], "area") || starts_folded(w[1], "section"))) {
    return true;
  }
  return w.count >= 2 && equal_folded(first, "files") &&
         (equal_folded(w[1], "in") || equal_folded(w[1], "area"));
}

// The sketch of LINE, split as W; M receives the mapping of its words, or
// an empty one for a line that is no candidate.
sketch sketch_line(std::string_view line, const words& w, mapping& m) {
  m = mapping{};
  sketch s;
  if (w.count == 0) {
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
    s.kind = line_kind::separator;
    s.reason = drop_reason::separator;
    return s;
  }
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
  const std::size_t indent = w.tokens[0].begin;
  const bool starts_blank = line[0] == ' ' || line[0] == '\t';
  if (indent <= kMaxEntryIndent) {
    map_line(w, m);
    if (m.kind == family::none) {
      csv_row row;
      if (map_csv(line, row)) {
        s.kind = line_kind::candidate;
        s.fam = family::csv;
        s.name_column = column16(row.name);
        return s;
      }
    }
    if (m.kind != family::none) {
      s.kind = line_kind::candidate;
      s.fam = m.kind;
      s.design = m.kind == family::name_fields && is_design_line(w);
      // Tabs are rare: looked for once, up to the further column.
      const std::size_t further = std::max(m.name_column, m.text_column);
      const bool tabs =
          line.substr(0, further).find('\t') != std::string_view::npos;
      s.name_column = column16(visual_column(line, m.name_column, tabs));
      s.text_column = column16(visual_column(line, m.text_column, tabs));
      return s;
    }
  }
  if (is_statistics_line(w)) {
    s.kind = line_kind::statistics;
    return s;
  }
  if (is_heading(w)) {
    s.kind = line_kind::heading;
    s.reason = drop_reason::header;
    return s;
  }
  s.kind = starts_blank ? line_kind::indented : line_kind::text;
  s.reason = starts_blank ? drop_reason::indented : drop_reason::other;
  return s;
}

// ---------------------------------------------------------------------
// Building entries.

// Appends PIECE to OUT with its blanks and escapes squeezed to single
// spaces, one space before it when OUT is not empty.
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
    if (c == 0x1B) {
      ++i;
      if (i < n && piece[i] == '[') {
        ++i;
        while (i < n &&
               !(byte_at(piece, i) >= 0x40 && byte_at(piece, i) <= 0x7E)) {
          ++i;
        }
        ++i;
      }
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

// The bytes of words [S.begin, S.end) of W, blanks and all.
std::string_view span_text(const words& w, span_of s) {
  return w.line.substr(w.tokens[s.begin].begin,
                       w.tokens[s.end - 1].end - w.tokens[s.begin].begin);
}

void set_field(auto_entry& e, std::string_view key, std::string_view value) {
  for (auto& field : e.fields) {
    if (field.first == key) return;
  }
  e.fields.emplace_back(key, std::string());
  append_squeezed(e.fields.back().second, value);
}

void add_flag(auto_entry& e, std::string_view flag) {
  if (e.flags.find(flag) != std::string::npos) return;
  if (!e.flags.empty()) e.flags.push_back(' ');
  e.flags.append(flag);
}

void fill_size(auto_entry& e, const words& w, span_of s) {
  if (!e.size.empty() || !s.found()) return;
  if (w.shape_at(s.begin) == shape::glued_ext) return;  // fill_name takes it
  std::string_view first = w[s.begin];
  if (shapes::has_glued_mark(first)) add_flag(e, "new");
  first = shapes::without_marks(first);
  if (s.end == s.begin + 2 && is_bytes_word(w[s.begin + 1])) {
    // "(1234 bytes)" and "1234 Bytes": the number.
    while (!first.empty() && (first.front() == '(' || first.front() == '{')) {
      first.remove_prefix(1);
    }
    e.size.assign(first);
    e.size_bytes = bytes_of(first);
    return;
  }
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

std::optional<calendar_date> date_of(const words& w, span_of s) {
  if (s.end == s.begin + 3) {
    return shapes::read_month_date(w[s.begin], w[s.begin + 1], w[s.begin + 2]);
  }
  if (s.end == s.begin + 2) return std::nullopt;  // "May 18 12:34"
  const std::string_view word = w[s.begin];
  if (w.shape_at(s.begin) == shape::six_digits) {
    return shapes::read_six_digits(word);
  }
  if (auto date = read_date(word)) return date;
  return shapes::read_shape_date(word);
}

void fill_date(auto_entry& e, const words& w, span_of s) {
  if (!s.found()) return;
  if (!e.date.empty()) {
    set_field(e, "date2", span_text(w, s));
    return;
  }
  std::string_view shown = span_text(w, s);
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

// Fills E's fields from mapping M of W's line.
void fill_fields(auto_entry& e, const words& w, const mapping& m) {
  fill_size(e, w, m.size);
  fill_date(e, w, m.date);
  fill_date(e, w, m.date2);
  if (m.count.found() && !e.downloads) {
    std::string_view shown = span_text(w, m.count);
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
}

void fill_name(auto_entry& e, const words& w, const mapping& m) {
  if (m.kind == family::unix_ls) {
    std::string_view name = span_text(w, m.name);
    const std::size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) name = name.substr(0, arrow);
    e.name.assign(name);
    return;
  }
  std::string_view base = w[m.name.begin];
  if (m.name.end == m.name.begin + 1) {
    if (w.shape_at(m.name.begin) == shape::trailing_dot) {
      base.remove_suffix(1);
    }
    e.name.assign(base);
    return;
  }
  e.name.assign(base);
  std::string_view ext = w[m.name.begin + 1];
  if (m.dos_dir) e.name.push_back('.');
  if (m.glued_size) {
    std::size_t i = 1;
    while (i < ext.size() && !is_digit(byte_at(ext, i))) ++i;
    const std::string_view size = ext.substr(i);
    ext = ext.substr(0, i);
    e.size.assign(size);
    e.size_bytes = bytes_of(size);
  }
  e.name.append(ext);
}

// What every credit marker starts with.
constexpr std::string_view kCreditMarkerStart = "Upl";
static_assert(std::all_of(std::begin(kCreditMarkers), std::end(kCreditMarkers),
                          [](std::string_view marker) {
                            return marker.starts_with(kCreditMarkerStart);
                          }));

// Cuts the uploader credit ("Uploaded by: NAME", "Upl: NAME") off E's
// description, keeping the name as a field.
void cut_credit(auto_entry& e) {
  std::string& d = e.description;
  // Most descriptions hold no marker's first letters.
  if (d.find(kCreditMarkerStart) == std::string::npos) return;
  std::size_t at = std::string::npos;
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
  if (!credit.empty()) set_field(e, "uploader", credit);
  d.resize(at);
  while (!d.empty() &&
         (d.back() == ' ' || d.back() == '-' || d.back() == '(')) {
    d.pop_back();
  }
}

// Appends the text of continuation line W to E's description: leading
// bars dropped.
void append_continuation(auto_entry& e, const words& w) {
  std::size_t i = 0;
  while (i < w.count && (w[i] == "|" || w[i] == ":")) ++i;
  // "Desc: the text"
  if (i < w.count &&
      (equal_folded(w[i], "desc:") || equal_folded(w[i], "description:"))) {
    ++i;
  }
  if (i >= w.count) return;
  append_squeezed(e.description,
                  w.line.substr(w.tokens[i].begin,
                                w.tokens[w.count - 1].end - w.tokens[i].begin));
}

// Takes the catalogue line LINE apart into E: the name field; after it a
// date-shaped field is the date and the longest number the size; numbers
// before it count entries; the longest quoted text, or the unquoted texts
// joined, the description.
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

struct vote {
  std::array<std::size_t, kFamilies> families{};
  std::size_t design = 0;
  std::size_t lines = 0;  // non-blank lines
  std::array<std::uint16_t, kVoteColumns> name_columns{};
  std::array<std::uint16_t, kVoteColumns> text_columns{};
  std::size_t strong() const {
    return families[static_cast<std::size_t>(family::name_fields)] +
           families[static_cast<std::size_t>(family::size_first)] +
           families[static_cast<std::size_t>(family::multi)] +
           families[static_cast<std::size_t>(family::unix_ls)] +
           families[static_cast<std::size_t>(family::csv)];
  }
};

std::size_t mode_of(const std::array<std::uint16_t, kVoteColumns>& columns,
                    std::size_t* votes) {
  std::size_t best = 0;
  for (std::size_t c = 1; c < kVoteColumns; ++c) {
    if (columns[c] > columns[best]) best = c;
  }
  if (votes != nullptr) *votes = columns[best];
  return best;
}

void count_line(vote& v, const sketch& s) {
  if (s.kind != line_kind::blank) ++v.lines;
  if (s.kind != line_kind::candidate) return;
  ++v.families[static_cast<std::size_t>(s.fam)];
  if (s.design) ++v.design;
  if (s.fam == family::bare || s.fam == family::bare_word) {
    if (s.text_column < kVoteColumns) ++v.text_columns[s.text_column];
  } else if (s.fam != family::name_alone && s.name_column < kVoteColumns) {
    ++v.name_columns[s.name_column];
  }
}

layout_verdict decide(const vote& v, std::size_t name_alone_paired) {
  const std::size_t strong = v.strong();
  if (v.design >= kMinVotes && v.design * 3 >= strong * 2) {
    return layout_verdict::design;
  }
  if (v.design * 3 >= strong && v.design > 0) return layout_verdict::undecided;
  const std::size_t evidence = strong + name_alone_paired;
  const std::size_t bare = v.families[static_cast<std::size_t>(family::bare)];
  const std::size_t texts =
      bare + v.families[static_cast<std::size_t>(family::bare_word)];
  // A few name-shaped lines in a long text are prose, not a listing.
  if (evidence >= kMinVotes && evidence * 2 >= texts &&
      (evidence >= 10 || evidence * 33 >= v.lines)) {
    return layout_verdict::other;
  }
  std::size_t at_mode = 0;
  mode_of(v.text_columns, &at_mode);
  // FILES.BBS: the texts start at one column, or nearly every line is
  // a name with an extension and its text.
  if (texts >= 5 && texts * 10 >= v.lines &&
      (at_mode * 5 >= texts * 3 || bare * 10 >= v.lines * 8)) {
    return layout_verdict::other;
  }
  return layout_verdict::undecided;
}

// What the votes of an area say about where its entries start.
struct area_columns {
  bool files_bbs = false;  // names with text only: FILES.BBS
  std::size_t name_column = 0;
  bool name_column_rules = false;  // enough lines voted on the name column
  std::size_t text_column = 0;
  bool text_column_rules = false;  // most texts start at text_column

  explicit area_columns(const vote& v) {
    const std::size_t texts =
        v.families[static_cast<std::size_t>(family::bare)] +
        v.families[static_cast<std::size_t>(family::bare_word)];
    files_bbs = v.strong() * 2 < texts;
    std::size_t votes = 0;
    name_column = mode_of(v.name_columns, &votes);
    name_column_rules = votes >= kMinVotes;
    text_column = mode_of(v.text_columns, &votes);
    text_column_rules = votes * 5 >= texts * 3;
  }
};

// True when line N of LINES, sketched S, starts an entry of an area whose
// columns are C; LAST ends the area.
bool starts_entry(std::span<const std::string_view> lines, std::size_t n,
                  std::size_t last, const sketch& s, const area_columns& c,
                  const area_reading& out) {
  if (s.kind != line_kind::candidate) return false;
  switch (s.fam) {
    case family::bare:
      if (!c.files_bbs) return false;
      if (!c.text_column_rules) return s.name_column == 0;
      return std::size_t{s.text_column} + 1 >= c.text_column &&
             s.text_column <= c.text_column + 1;
    case family::bare_word:
      return c.files_bbs && c.text_column_rules &&
             s.text_column == c.text_column;
    case family::name_alone:
      return n + 1 < last &&
             unpack(out.sketches[n + 1]).kind == line_kind::statistics;
    default:
      return s.name_column == c.name_column || lines[n][0] != ' ' ||
             !c.name_column_rules;
  }
}

// Adds the entries that W's line N starts (several on a line of groups)
// to OUT; returns the last of them.
auto_entry& add_entries(const words& w, std::size_t n, area_reading& out) {
  mapping m = kept_mapping(out, n);
  for (;;) {
    auto_entry& e = out.add_entry();
    e.first_line = e.last_line = n;
    fill_name(e, w, m);
    fill_fields(e, w, m);
    if (m.text_begin < m.text_end) {
      append_squeezed(e.description, span_text(w, {m.text_begin, m.text_end}));
    }
    const std::size_t group = m.next_group;
    m = mapping{};
    if (group == kNone || !map_group(w, group, m)) return e;
    m.kind = family::multi;
    m.next_group = second_group(w, m);
    if (m.next_group != kNone) m.text_end = m.text_begin;
  }
}

// The entry being read and what may still join it.
struct open_entry {
  std::size_t index = kNone;  // in out.entries; kNone when there is none
  bool paragraph = false;     // its description may come on the lines below
  std::size_t paragraph_lines = 0;
};

// Joins line N (sketched S, split W) to the open entry E as statistics or
// continuation; returns its role, or dropped when the line ends the entry.
line_role join_entry(std::span<const std::string_view> lines, std::size_t n,
                     const sketch& s, const words& w, open_entry& e,
                     area_reading& out) {
  auto_entry& entry = out.entries[e.index];
  if (s.kind == line_kind::statistics) {
    mapping m;
    map_statistics(w, m);
    fill_fields(entry, w, m);
    entry.last_line = n;
    return line_role::fields;
  }
  const char first = lines[n].empty() ? '\0' : lines[n][0];
  const bool indented = first == ' ' || first == '\t';
  const bool text_like = s.kind == line_kind::indented ||
                         s.kind == line_kind::text ||
                         (s.kind == line_kind::candidate && indented);
  if (text_like &&
      (indented || (e.paragraph && e.paragraph_lines < kParagraphLines))) {
    append_continuation(entry, w);
    entry.last_line = n;
    ++e.paragraph_lines;
    return line_role::continuation;
  }
  // The paragraph may start after a blank line.
  if (s.kind == line_kind::blank && e.paragraph && entry.description.empty()) {
    return line_role::dropped;
  }
  e.index = kNone;
  return line_role::dropped;
}

// The words of line N of LINES as the sketches split them.
words kept_words(std::span<const std::string_view> lines, std::size_t n,
                 const area_reading& out) {
  const std::size_t begin = out.word_starts[n];
  const std::size_t count = out.word_starts[n + 1] - begin;
  return {lines[n], std::span(out.tokens).subspan(begin, count),
          std::span(out.token_shapes).subspan(begin, count)};
}

// Reads the entries of the lines [FIRST, LAST), an area in another layout.
void read_entries(std::span<const std::string_view> lines, std::size_t first,
                  std::size_t last, const vote& v, area_reading& out) {
  const area_columns columns(v);
  const std::size_t first_entry = out.entries.size();
  open_entry open;
  for (std::size_t n = first; n < last; ++n) {
    const sketch s = unpack(out.sketches[n]);
    out.roles[n] = line_role::dropped;
    out.reasons[n] =
        s.reason == drop_reason::none ? drop_reason::other : s.reason;
    line_role role = line_role::dropped;
    if (starts_entry(lines, n, last, s, columns, out)) {
      if (s.fam == family::csv) {
        auto_entry& e = out.add_entry();
        read_csv_entry(lines[n], e);
        e.first_line = e.last_line = n;
        open.index = kNone;
      } else {
        const words w = kept_words(lines, n, out);
        const auto_entry& e = add_entries(w, n, out);
        open.index = out.entries.size() - 1;
        open.paragraph = e.description.empty() && s.fam != family::unix_ls &&
                         s.fam != family::multi;
        open.paragraph_lines = 0;
      }
      role = line_role::entry;
    } else if (open.index != kNone) {
      const words w = kept_words(lines, n, out);
      role = join_entry(lines, n, s, w, open, out);
    }
    if (role != line_role::dropped) {
      out.roles[n] = role;
      out.reasons[n] = drop_reason::none;
    }
  }
  for (std::size_t i = first_entry; i < out.entries.size(); ++i) {
    cut_credit(out.entries[i]);
  }
}

// Corrects the sketches by their neighbours: a line of the existing
// layout whose fields continue on a statistics line below is not read
// well by the existing rules; a name and text underlined by a separator
// is a header row naming the columns.
void settle_neighbours(std::vector<std::uint64_t>& sketches) {
  for (std::size_t i = 0; i + 1 < sketches.size(); ++i) {
    sketch s = unpack(sketches[i]);
    if (s.kind != line_kind::candidate) continue;
    const sketch next = unpack(sketches[i + 1]);
    if (s.design && next.kind == line_kind::statistics) {
      s.design = false;
      sketches[i] = pack(s);
    } else if ((s.fam == family::bare || s.fam == family::bare_word) &&
               next.kind == line_kind::separator) {
      s.kind = line_kind::never;
      s.fam = family::none;
      s.reason = drop_reason::header;
      sketches[i] = pack(s);
    }
  }
}

}  // namespace

void auto_entry::clear() {
  first_line = last_line = 0;
  name.clear();
  size.clear();
  date.clear();
  description.clear();
  size_bytes.reset();
  date_value.reset();
  downloads.reset();
  flags.clear();
  fields.clear();
}

void area_reading::clear() {
  entries.clear();
  roles.clear();
  reasons.clear();
  areas.clear();
  sketches.clear();
  tokens.clear();
  token_shapes.clear();
  word_starts.clear();
  mappings.clear();
}

bool never_an_entry(std::string_view line, drop_reason* reason) {
  const words w(line);
  drop_reason why = drop_reason::none;
  if (is_modem_line(w)) {
    why = drop_reason::modem;
  } else if (is_total_line(w)) {
    why = drop_reason::total;
  } else if (is_header_row(w)) {
    why = drop_reason::header;
  }
  if (reason != nullptr) *reason = why;
  return why != drop_reason::none;
}

void read_area(std::span<const std::string_view> lines, area_reading& out) {
  out.clear();
  const std::size_t n = lines.size();
  out.roles.assign(n, line_role::dropped);
  out.reasons.assign(n, drop_reason::other);
  out.sketches.resize(n);
  out.word_starts.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    const words w(lines[i]);
    mapping m;
    const sketch s = sketch_line(lines[i], w, m);
    keep_mapping(m, out);
    w.keep(out.tokens, out.token_shapes);
    out.word_starts.push_back(out.tokens.size());
    out.sketches[i] = pack(s);
    if (s.reason != drop_reason::none) out.reasons[i] = s.reason;
  }
  settle_neighbours(out.sketches);
  // Areas: each heading or separator starts one; an area with too few
  // candidate lines to vote joins the one before it.
  std::size_t begin = 0;
  vote v;
  std::size_t paired = 0;
  const auto close_area = [&](std::size_t end) {
    const layout_verdict verdict = decide(v, paired);
    out.areas.push_back({begin, verdict});
    if (verdict == layout_verdict::other) {
      read_entries(lines, begin, end, v, out);
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    const sketch s = unpack(out.sketches[i]);
    if ((s.kind == line_kind::heading || s.kind == line_kind::separator) &&
        i > begin && v.strong() + paired >= kMinVotes) {
      // Look ahead: the next area must be able to vote on its own.
      vote ahead;
      std::size_t j = i + 1;
      for (; j < n && ahead.strong() < kMinVotes; ++j) {
        const sketch t = unpack(out.sketches[j]);
        if (t.kind == line_kind::heading || t.kind == line_kind::separator) {
          break;
        }
        count_line(ahead, t);
      }
      if (ahead.strong() >= kMinVotes) {
        close_area(i);
        begin = i;
        v = vote{};
        paired = 0;
      }
    }
    count_line(v, s);
    if (s.kind == line_kind::candidate && s.fam == family::name_alone &&
        i + 1 < n &&
        unpack(out.sketches[i + 1]).kind == line_kind::statistics) {
      ++paired;
    }
  }
  if (n > 0) close_area(n);
}

}  // namespace listprep
