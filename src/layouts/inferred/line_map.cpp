#include "layouts/inferred/line_map.h"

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
#include "values/field_values.h"
#include "values/vocabulary.h"

namespace listprep::inferred {

void keep_mapping(const mapping& m, area_reading& out) {
  const std::size_t at = out.stages.mappings.size();
  out.stages.mappings.resize(at + sizeof m);
  std::memcpy(out.stages.mappings.data() + at, &m, sizeof m);
}

mapping kept_mapping(const area_reading& out, std::size_t n) {
  mapping m;
  std::memcpy(&m, out.stages.mappings.data() + n * sizeof m, sizeof m);
  return m;
}

void replace_mapping(const mapping& m, area_reading& out, std::size_t n) {
  std::memcpy(out.stages.mappings.data() + n * sizeof m, &m, sizeof m);
}

bool is_size_word(shape s) {
  return s == shape::bytes || s == shape::number || s == shape::unit_size;
}

bool is_bytes_word(std::string_view word) {
  while (!word.empty() && (word.back() == ')' || word.back() == ',')) {
    word.remove_suffix(1);
  }
  return equal_folded(word, "bytes") || equal_folded(word, "byte") ||
         word == "b";
}

namespace {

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

// True when words I and I + 1, at the start of the line, are a name padded
// to its extension at the ninth column and text follows after a gap, as
// catalogues of 8.3 names with only a description have them ("PCLOGO   PIC
// A logo", "SETCOLOR BA   Sets the colours").
bool is_padded_name_before_text(const words& w, std::size_t i) {
  if (i != 0 || i + 2 >= w.count || w.tokens[i].begin != 0 || w[i].size() > 8 ||
      w[i + 1].size() > 3 || w.tokens[i + 1].begin != 9 ||
      w.gap_after(i + 1) < 2) {
    return false;
  }
  return w.shape_at(i) == shape::bare_name &&
         w.shape_at(i + 1) == shape::bare_name;
}

// DOS or Amiga attributes: "-a---", "....A", "--r-s".
bool is_attributes(std::string_view word) {
  constexpr std::string_view kAttributes = "-.rwxhsadlcRWXHSADLC";
  if (word.size() < 3 || word.size() > 10 ||
      word.find_first_not_of(kAttributes) != std::string_view::npos) {
    return false;
  }
  const std::size_t dashes = static_cast<std::size_t>(std::count_if(
      word.begin(), word.end(), [](char c) { return c == '-' || c == '.'; }));
  return dashes * 2 >= word.size();
}

}  // namespace

std::string_view without_lead_marks(std::string_view word) {
  while (word.size() > 1 && (word.front() == '+' || word.front() == '*')) {
    word.remove_prefix(1);
  }
  return word;
}

namespace {

// WORD without a dot at its end ("OTHERSYS.").
std::string_view without_dot(std::string_view word) {
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  return word;
}

// True for a word of no extension that names no file wherever it stands:
// a lone letter or digit, a status or heading word, a column's heading,
// DOS attributes ("-a---", "....A").
bool never_a_name(std::string_view word) {
  if (word.size() <= 1) return true;
  static constexpr folded_words kNever(kNeverNames);
  return kNever.holds(word) || is_column_word(word) || is_attributes(word);
}

// A path of folders to a file, from where the listing stands: "cbw/part05",
// "comobj.lisp/part01", "document/changelog": names of two characters or
// more between slashes, none at either end, with a digit, a dot, a dash
// or an underscore among them or a part of five letters or more; words
// of prose ("CP/M", "TCP/IP", "and/or") are none.
bool is_relative_path(std::string_view word) {
  constexpr std::size_t kLongestPath = 64;
  constexpr std::size_t kShortestPart = 2;
  constexpr std::size_t kLongPart = 5;
  if (word.size() < 5 || word.size() > kLongestPath ||
      word.find('/') == std::string_view::npos) {
    return false;
  }
  bool letter = false;
  bool marked = false;
  std::size_t part = 0;
  std::size_t longest = 0;
  for (const char c : word) {
    if (c == '/') {
      if (part < kShortestPart) return false;
      part = 0;
      continue;
    }
    ++part;
    longest = std::max(longest, part);
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    letter = letter || alpha;
    marked = marked || is_digit(c) || c == '.' || c == '_' || c == '-';
    if (!alpha && !is_digit(c) && c != '.' && c != '_' && c != '-' &&
        c != '+') {
      return false;
    }
  }
  return letter && part >= kShortestPart && (marked || longest >= kLongPart);
}

// A posting's volume and issue in a sources group's index: "v10i005:".
bool is_posting_number(std::string_view word) {
  if (word.size() < 5 || word.size() > 10 || word[0] != 'v' ||
      word.back() != ':') {
    return false;
  }
  word = word.substr(1, word.size() - 2);
  const std::size_t i = word.find('i');
  if (i == 0 || i == std::string_view::npos || i + 1 == word.size()) {
    return false;
  }
  return std::all_of(word.begin(), word.begin() + static_cast<long>(i),
                     [](char c) { return is_digit(c); }) &&
         std::all_of(word.begin() + static_cast<long>(i) + 1, word.end(),
                     [](char c) { return is_digit(c); });
}

// Takes a name between double quotes from word I into M, as a
// DESCRIPT.ION quotes the names with blanks ("\"My Letter.doc\" text");
// returns the word after it, or kNone where no such name starts.  The
// quoted text is a name: name bytes and blanks, a letter or digit among
// them, not ending as a sentence's words do.
std::size_t take_quoted_name(const words& w, std::size_t i, mapping& m) {
  constexpr std::size_t kMostWords = 4;
  constexpr std::size_t kLongestName = 64;
  if (byte_at(w[i], 0) != '"' || i != 0) return kNone;
  std::size_t last = i;
  while (last < w.count && last < i + kMostWords &&
         (w[last].size() < 2 || w[last].back() != '"' ||
          (last == i && w[last].size() < 3))) {
    ++last;
  }
  if (last == w.count || last == i + kMostWords) return kNone;
  const std::size_t begin = w.tokens[i].begin + 1;
  const std::size_t end = w.tokens[last].end - 1;
  const std::string_view name = w.line.substr(begin, end - begin);
  if (name.empty() || name.size() > kLongestName ||
      name.find('"') != std::string_view::npos) {
    return kNone;
  }
  bool alnum = false;
  for (const char c : name) {
    const int b = byte_code(c);
    if (b < 0x20 || b == 0x7F || c == '\t') return kNone;
    alnum = alnum || is_digit(c) || (b >= 'a' && b <= 'z') ||
            (b >= 'A' && b <= 'Z') || b >= 0x80;
  }
  // Speech in quotes ends as a sentence does, or has a comma in it.
  constexpr std::string_view kSentenceEnds = ",.!?:; ";
  if (!alnum || kSentenceEnds.find(name.back()) != std::string_view::npos ||
      name.front() == ' ' || name.find(", ") != std::string_view::npos ||
      (name.size() == 1 && !is_digit(name[0]))) {
    return kNone;
  }
  m.name = {i, last + 1};
  m.quoted = true;
  return last + 1;
}

// Takes the name starting at word I into M; returns the word after it, or
// kNone when no name starts there.
std::size_t take_any_name(const words& w, std::size_t i, mapping& m) {
  if (i >= w.count) return kNone;
  if (const std::size_t after = take_quoted_name(w, i, m); after != kNone) {
    return after;
  }
  // After a dash, a name with its colon: "- ShowDevs:   text".
  if (m.bullet && w[i].size() > 2 && w[i].back() == ':' &&
      shapes::is_plain_name(w[i].substr(0, w[i].size() - 1))) {
    m.name = {i, i + 1};
    m.weak_name = true;
    m.colon = true;
    return i + 1;
  }
  const shape s = w.shape_at(i);
  if (s == shape::name) {
    m.name = {i, i + 1};
    return i + 1;
  }
  if (s == shape::trailing_dot) {
    m.name = {i, i + 1};
    return i + 1;
  }
  if (is_dos_dir_name(w, i) || is_padded_name_before_text(w, i)) {
    m.name = {i, i + 2};
    m.dos_dir = true;
    return i + 2;
  }
  if (s == shape::word &&
      (shapes::is_plain_name(w[i]) || is_relative_path(w[i]))) {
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

// True when the gap after word I of W sets what follows off: two blanks
// or a TAB.
bool sets_off(const words& w, std::size_t i) {
  if (i + 1 >= w.count) return false;
  const std::string_view gap =
      w.line.substr(w.tokens[i].end, w.tokens[i + 1].begin - w.tokens[i].end);
  return gap.size() >= 2 || gap.find('\t') != std::string_view::npos;
}

// A choice of keys, as prompts offer it: "(Y/n/=)?", "[Y,n]", "<CR>:",
// or a lone "?".
bool is_choice(std::string_view word) {
  while (!word.empty() && (word.back() == '?' || word.back() == ':')) {
    word.remove_suffix(1);
  }
  if (word.empty()) return true;
  const char open = word.front();
  const char close = word.back();
  return (open == '(' && close == ')') || (open == '[' && close == ']') ||
         (open == '<' && close == '>');
}

// The words of the prompt that starts at word I of W ("More (Y/n/=)?",
// "Continue?"): 2, 1, or 0 where no prompt starts there.
std::size_t prompt_length(const words& w, std::size_t i) {
  std::string_view word = w[i];
  static constexpr folded_words kPrompts(kPromptWords);
  if (word.size() < 3 || word.size() > 9 || !kPrompts.may_hold(word)) return 0;
  const bool marked = word.back() == '?' || word.back() == ':';
  if (marked) word.remove_suffix(1);
  if (!kPrompts.holds(word)) return 0;
  if (marked) return 1;
  return i + 1 < w.count && is_choice(w[i + 1]) ? 2 : 0;
}

// As take_any_name, but for a name of one word of no extension that
// names no file.
std::size_t take_name(const words& w, std::size_t i, mapping& m) {
  const std::size_t after = take_any_name(w, i, m);
  if (after == i + 1 && w.shape_at(i) != shape::name &&
      never_a_name(without_dot(w[i]))) {
    m.name = span_of();
    m.weak_name = false;
    return kNone;
  }
  return after;
}

// WORD without a comma after it: "Bytes:  23456, Count:  17,".
std::string_view without_comma(std::string_view word) {
  if (word.size() > 1 && word.back() == ',') word.remove_suffix(1);
  return word;
}

// The field named by label word I ("Size:", "D/L:") takes the word after
// it; returns false for a label that names no field kept here.
bool take_label(const words& w, std::size_t i, mapping& m) {
  if (i + 1 >= w.count) return false;
  std::string_view label = w[i];
  label.remove_suffix(1);
  const span_of value{i + 1, i + 2};
  const field_word* const row = std::find_if(
      std::begin(kFieldWords), std::end(kFieldWords),
      [label](const field_word& f) { return equal_folded(label, f.word); });
  if (row == std::end(kFieldWords)) return false;
  switch (row->names) {
    case labelled::none:
      return false;
    case labelled::size:
      if (m.size.found()) return false;
      m.size = value;
      return true;
    case labelled::date:
      if (!shapes::read_shape_date(w[i + 1])) return false;
      (m.date.found() ? m.date2 : m.date) = value;
      return true;
    case labelled::count:
      if (!shapes::read_count(without_comma(w[i + 1]))) return false;
      m.count = value;
      return true;
    case labelled::cost:
      m.cost = value;
      return true;
    case labelled::crc:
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

// A date of three words from word I, the day first: "13 Feb 91",
// "3 Feb 1989"; or the dashes an archiver shows for none, "-- --- --".
bool is_date_with_blanks(const words& w, std::size_t i) {
  if (i + 2 >= w.count) return false;
  const std::string_view day = w[i];
  const std::string_view month = w[i + 1];
  const std::string_view year = w[i + 2];
  if (day == "--" && month == "---" && year == "--") return true;
  if (day.empty() || day.size() > 2 || !is_digit(day[0]) ||
      !is_digit(day.back()) || shapes::month_number(month) == 0 ||
      (year.size() != 2 && year.size() != 4) || !is_digit(year[0]) ||
      !is_digit(year.back())) {
    return false;
  }
  return date_of_parts(day, month, year, ' ', date_order::month_first)
      .has_value();
}

// Takes the date of three words at word I into M (the second date when M
// has one) and moves I past it.
bool take_date_with_blanks(std::size_t& i, mapping& m) {
  span_of& date = m.date.found() ? m.date2 : m.date;
  if (date.found()) return false;
  date = {i, i + 3};
  i += 3;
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
      // "New image under ...": a sentence's first word, not a mark.
      if (w[i] == "New" && i + 1 < w.count && shapes::has_lower(w[i + 1])) {
        return false;
      }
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
    // A bar after the fields sets the text off: "09/28/92 | C128 Game";
    // between fields ("12345 | 01/02/93 |") it only parts them.
    if (s == shape::separator && w[i] == "|" &&
        (m.size.found() || m.date.found()) && i + 1 < w.count) {
      const shape next = w.shape_at(i + 1);
      if (!is_size_word(next) && next != shape::date && next != shape::month &&
          next != shape::six_digits) {
        return i + 1;
      }
    }
    bool taken = false;
    if (is_date_with_blanks(w, i)) {
      taken = take_date_with_blanks(i, m);
    } else if ((is_size_word(s) &&
                !(s == shape::unit_size && m.size.found())) ||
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
           shapes::month_number(w[k]) != 0 || w[k] == "--";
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
  // Only numbers in columns after the fields ("13  35"): no text, but
  // columns of their own (the text is on the lines below).
  constexpr std::size_t kMostNumbers = 3;
  if (has_fields && m.text_begin < m.text_end &&
      m.text_end - m.text_begin <= kMostNumbers && m.text_end == w.count &&
      w.tokens[m.text_begin].begin - w.tokens[m.text_begin - 1].end >= 2) {
    bool numbers = true;
    for (std::size_t k = m.text_begin; k < m.text_end && numbers; ++k) {
      numbers = w.shape_at(k) == shape::number && w[k].size() <= 6 &&
                (k + 1 == m.text_end || w.gap_after(k) >= 2);
    }
    if (numbers) {
      m.numbers = {m.text_begin, m.text_end};
      m.text_begin = m.text_end;
      return;
    }
  }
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

}  // namespace

namespace {

// True when word I of W is a short tag in brackets that sets the text
// after it off by a TAB or two blanks: "[s]" for the files of a small
// edition, "(*)", "[NR]".
bool is_tag_before_text(const words& w, std::size_t i) {
  const std::string_view word = w[i];
  if (i + 1 >= w.count || word.size() < 3 || word.size() > 4) return false;
  const char open = word.front();
  const char close = word.back();
  if (!((open == '[' && close == ']') || (open == '(' && close == ')') ||
        (open == '<' && close == '>'))) {
    return false;
  }
  const std::string_view inside = word.substr(1, word.size() - 2);
  const bool letters = std::all_of(inside.begin(), inside.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*';
  });
  if (!letters) return false;
  return sets_off(w, i);
}

// Takes a size and a date that end the text of M, set off from it and
// from each other by two blanks or more, in either order: "FOO.ZIP  A fine
// game  12345  25/12/91".  False, M unchanged, where the text ends
// otherwise.
bool take_fields_after_text(const words& w, mapping& m) {
  if (m.text_end < m.text_begin + 3 || m.size.found() || m.date.found()) {
    return false;
  }
  const std::size_t last = m.text_end - 1;
  const std::size_t before = last - 1;
  const auto set_off = [&w](std::size_t i) { return w.gap_after(i) >= 2; };
  if (!set_off(before) || !set_off(before - 1)) return false;
  const shape a = w.shape_at(before);
  const shape b = w.shape_at(last);
  const auto sized = [](shape s) {
    return s == shape::bytes || s == shape::number || s == shape::unit_size;
  };
  if (sized(a) && b == shape::date) {
    m.size = {before, before + 1};
    m.date = {last, last + 1};
  } else if (a == shape::date && sized(b)) {
    m.date = {before, before + 1};
    m.size = {last, last + 1};
  } else {
    return false;
  }
  m.text_end = before;
  return true;
}

}  // namespace

bool map_group(const words& w, std::size_t i, mapping& m) {
  const std::size_t after_name = take_name(w, i, m);
  if (after_name == kNone) return false;
  m.name_column = static_cast<std::uint16_t>(w.tokens[i].begin);
  std::size_t j = take_fields(w, after_name, m);
  if (j == after_name && j < w.count && is_tag_before_text(w, j)) {
    m.tag = {j, j + 1};
    ++j;
  } else if (j == after_name && j + 1 < w.count && !m.number.found() &&
             is_posting_number(w[j])) {
    m.number = {j, j + 1};
    m.posting = true;
    ++j;
  }
  m.text_begin = j;
  m.text_end = w.count;
  if (m.text_begin < m.text_end) {
    m.text_column = static_cast<std::uint16_t>(w.tokens[m.text_begin].begin);
  }
  return true;
}

namespace {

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

// An archive's packing ratio: "55.7%", "100%".
bool is_ratio(std::string_view word) {
  if (word.size() < 2 || word.size() > 6 || word.back() != '%') return false;
  word.remove_suffix(1);
  return is_digit(byte_at(word, 0)) &&
         word.find_first_not_of("0123456789.") == std::string_view::npos;
}

// A name with its extension, or a path whose last part is one, as the
// last word of a line of fields: "Desert.h12", "docs\\intro.txt",
// "+Desert.dmt" (with an archiver's mark before it).
bool is_last_name(std::string_view word) {
  word = without_lead_marks(word);
  const std::size_t slash = word.find_last_of("/\\");
  if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
  return shapes::is_name_with_extension(word);
}

// A path to a file, as the last word of a line of fields: folders, then a
// file's name with or without its extension ("/ab20/fish/abstract").
bool is_path_to_name(std::string_view word) {
  const std::size_t slash = word.find_last_of("/\\");
  if (slash == std::string_view::npos || slash + 1 == word.size()) {
    return false;
  }
  const std::string_view name = word.substr(slash + 1);
  return std::all_of(name.begin(), name.end(), [](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '.' || c == '_' || c == '-';
  });
}

// A whole file's CRC as a checker writes it before the file's name: ten
// decimal digits at most, with a letter after them for the way the file
// was read ("2109513624b", "217475474t").
bool is_file_checksum(std::string_view word) {
  if (word.size() < 7 || word.size() > 11) return false;
  const char mode = word.back();
  if (mode != 'b' && mode != 't') return false;
  word.remove_suffix(1);
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return is_digit(c); });
}

// The name of an archive's member, or its path: name bytes, "!" and
// folders' "/" or "\\", a letter among them.
bool is_member_name(std::string_view word) {
  constexpr std::size_t kLongestName = 108;
  if (word.empty() || word.size() > kLongestName) return false;
  bool letter = false;
  for (const char c : word) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    letter = letter || alpha;
    if (!alpha && !is_digit(c) && c != '.' && c != '_' && c != '-' &&
        c != '!' && c != '/' && c != '\\' && c != '+' && c != '#') {
      return false;
    }
  }
  return letter;
}

// A file's name or its path, with or without an extension, as it follows
// a checksum alone: letters, digits, "." "_" "-" and folders' "/" or "\\".
bool is_plain_path(std::string_view word) {
  return !word.empty() && is_path_to_name("/" + std::string(word));
}

// A line of fields and its name last: an archiver's list of members
// ("   10664   10417  2.3% 03-Jun-98 19:02:36 +Desert.dmt"), a listing
// with attributes first ("-a---  1184 14.03.1995 10:02:11 docs\\intro.txt").
// Every word before the name is a field: sizes, a date, a time, a ratio, a
// CRC, attributes; a size and a date at least.
// A tag after a file's name on a line of fields first: the machine the
// file is for or its version ("I386", "(X86)", "(Alpha)", "2.00.1380.1060").
bool is_trailing_tag(std::string_view word) {
  if (word.size() >= 3 && word.front() == '(' && word.back() == ')') {
    return true;
  }
  const auto digit = [](char c) { return is_digit(c); };
  const auto upper_or_digit = [](char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z');
  };
  if (word.size() <= 6 &&
      std::all_of(word.begin(), word.end(), upper_or_digit) &&
      !std::all_of(word.begin(), word.end(), digit)) {
    return true;
  }
  return word.size() <= 20 && std::count(word.begin(), word.end(), '.') >= 2 &&
         std::all_of(word.begin(), word.end(),
                     [](char c) { return is_digit(c) || c == '.'; });
}

bool map_fields_first(const words& w, mapping& m) {
  if (w.count < 2 || w.count > 9) return false;
  // The name is the last word, or has up to two tags after it.
  std::size_t last = w.count - 1;
  while (last + 2 >= w.count && last > 2 && !is_last_name(w[last]) &&
         is_trailing_tag(w[last])) {
    --last;
  }
  // Tags follow a name: where none stands before them, the last word is
  // the name ("README").
  if (last + 1 < w.count && !is_last_name(w[last])) last = w.count - 1;
  mapping found;
  // Most lines start with their name or text: their first word ends the
  // look.
  for (std::size_t i = 0; i < last; ++i) {
    const shape s = w.shape_at(i);
    // "03:38 PM": the half of the day goes with the time before it.
    if (found.time.found() && found.time.end == i &&
        (equal_folded(w[i], "am") || equal_folded(w[i], "pm"))) {
      found.time.end = static_cast<std::uint8_t>(i + 1);
      continue;
    }
    span_of* field = nullptr;
    if (s == shape::number || s == shape::bytes || s == shape::unit_size) {
      field = found.size.found() ? &found.size2 : &found.size;
    } else if (s == shape::date) {
      field = &found.date;
    } else if (s == shape::time) {
      field = &found.time;
    } else if (s == shape::hex || is_file_checksum(w[i])) {
      field = &found.crc;
    } else if (is_ratio(w[i])) {
      field = &found.ratio;
    } else if (s == shape::permissions || is_attributes(w[i])) {
      field = &found.protection;
    }
    if (field == nullptr || field->found()) return false;
    *field = {i, i + 1};
  }
  // A size and a date before a name; or, on a line of a size and a path
  // alone, a size before the path (a listing of an archive site's files).
  const bool size_and_path =
      w.count == 2 && found.size.found() && is_path_to_name(w[last]);
  // Or a checker's list: a file's checksum, and its name or path.
  const bool checksum_and_name =
      w.count == 2 && is_file_checksum(w[0]) && is_plain_path(w[last]);
  // An archiver's member, its sizes, ratio, date and time before it, may
  // have no extension ("+iX-Guide", "S/Startup-sequence", "README").
  const bool member = found.size.found() && found.ratio.found() &&
                      found.date.found() && found.time.found() &&
                      is_member_name(without_lead_marks(w[last]));
  if (!checksum_and_name && !member &&
      (!found.size.found() || (!found.date.found() && !size_and_path) ||
       (!size_and_path && !is_last_name(w[last])))) {
    return false;
  }
  found.kind = family::fields_first;
  found.name = {last, last + 1};
  if (last + 1 < w.count) found.column = {last + 1, w.count};
  found.name_column = static_cast<std::uint16_t>(w.tokens[last].begin);
  found.text_begin = found.text_end = w.count;
  m = found;
  return true;
}

// A word of a tree's drawing before a name, as a listing of folders draws
// them: "├──", "│", "└──" in UTF-8 or the PC's box characters, "|--",
// "`--", "+--".  A word of dashes alone is no drawing: it sets text off.
bool is_tree_drawing(std::string_view word) {
  bool drawn = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '-') continue;
    if (c == '|' || c == '`' || c == '+' || c == '\\') {
      drawn = true;
    } else if (signed_code(c) < 0) {
      // UTF-8's box drawing is E2 94 xx or E2 95 xx; the PC's, one byte.
      if (byte_code(c) == 0xE2 && i + 2 < word.size() &&
          (byte_code(word[i + 1]) == 0x94 || byte_code(word[i + 1]) == 0x95)) {
        i += 2;
      } else if (byte_code(c) < 0xB3 || byte_code(c) > 0xDA) {
        return false;
      }
      drawn = true;
    } else {
      return false;
    }
  }
  return drawn;
}

// A disk's number as a catalogue heads its group: "#01:", "#12".
bool is_disk_number(std::string_view word) {
  if (word.size() < 2 || word.size() > 5 || word[0] != '#') return false;
  word.remove_prefix(1);
  if (word.back() == ':') word.remove_suffix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(),
                                      [](char c) { return is_digit(c); });
}

// The words before the name: entry numbers ("1.", "C01.01", "P001 09";
// a number of one or two digits counts entries too), a size, marks, a
// counter, a prompt written over.  Returns the word after them; LEAD_SIZE
// receives the size.
std::size_t take_lead(const words& w, mapping& m, span_of& lead_size) {
  std::size_t i = 0;
  // A tree's drawing, however deep: marks before the name.
  while (i + 1 < w.count && is_tree_drawing(w[i])) ++i;
  // A disk's number and a dash before the name: "#01: - ShowDevs:".
  if (i + 2 < w.count && is_disk_number(w[i])) {
    m.number = {i, i + 1};
    ++i;
  }
  if (i + 1 < w.count && w[i] == "-" && !is_size_word(w.shape_at(i + 1))) {
    m.bullet = true;
    ++i;
    return i;
  }
  // A check box before the name: "[x]", "[ ]".
  if (i + 1 < w.count && (w[i] == "[x]" || w[i] == "[X]" || w[i] == "[-]")) {
    m.tag = {i, i + 1};
    ++i;
  } else if (i + 2 < w.count && w[i] == "[" && w[i + 1] == "]") {
    m.tag = {i, i + 2};
    i += 2;
  }
  const std::size_t drawn = i;
  for (; i < w.count && i < drawn + 3; ++i) {
    // A pause prompt the next line was written over: "More (Y/n/=)?".
    if (const std::size_t prompt = prompt_length(w, i); prompt != 0) {
      i += prompt - 1;
      continue;
    }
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

}  // namespace

namespace {

// Four hexadecimal digits, as a CRC in a column of its own: "4475", "7F9C".
bool is_crc4(std::string_view word) {
  return word.size() == 4 && std::all_of(word.begin(), word.end(), [](char c) {
           return is_digit(c) || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

std::size_t second_group(const words& w, mapping& m) {
  if (m.text_begin >= m.text_end || !m.size.found()) return kNone;
  // The group may come after this one's CRC of four digits and the next
  // one's number: "24K  192  4475    19 ERRORX  .MAC  2K".
  std::size_t start = m.text_begin;
  std::size_t crc = kNone;
  if (!m.crc.found() && start + 2 < m.text_end && is_crc4(w[start]) &&
      w.shape_at(start + 1) == shape::number) {
    crc = start++;
  }
  if (start + 1 < m.text_end && w.shape_at(start) == shape::number &&
      w[start].size() <= 3 && w.shape_at(start + 1) != shape::number) {
    ++start;
  } else {
    start = m.text_begin;
    crc = kNone;
  }
  mapping next;
  // Most descriptions start with a word that is no name, or a weak one:
  // no group, whatever follows.
  const std::size_t after_name = take_any_name(w, start, next);
  if (after_name == kNone || next.weak_name) return kNone;
  // After a number skipped, only a name with its extension starts a group:
  // "386 VGA 286 utility" is text.
  const bool extension = w.shape_at(next.name.begin) == shape::name ||
                         next.name.end == next.name.begin + 2;
  next = mapping{};
  if (map_group(w, start, next) && !next.weak_name && next.size.found() &&
      next.size.begin <= next.name.end &&
      (start == m.text_begin || extension)) {
    if (crc != kNone) m.crc = {crc, crc + 1};
    return start;
  }
  return kNone;
}

void follow_group(const words& w, mapping& m) {
  m.kind = family::multi;
  m.next_group = second_group(w, m);
  if (m.next_group != kNone) {
    m.text_end = m.text_begin;
    return;
  }
  // The last group's CRC of digits only: "4K  27  4536".
  if (m.text_end == m.text_begin + 1 && !m.crc.found() &&
      is_crc4(w[m.text_begin])) {
    m.crc = {m.text_begin, m.text_end};
    m.text_begin = m.text_end;
  }
}

namespace {

// A version alone, as a change log heads its paragraphs: "v1.2", "V2.0.1".
bool is_version_alone(std::string_view word) {
  if (!word.empty() && (word[0] == 'v' || word[0] == 'V')) {
    word.remove_prefix(1);
  }
  return !word.empty() && is_digit(word[0]) &&
         word.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Decides the family of a line whose name and fields M holds, with no
// size before the name.
void classify(const words& w, mapping& m, bool extension) {
  const shape name_shape = w.shape_at(m.name.begin);
  // A name without an extension needs the column evidence of both a size
  // and a date (or a count) after it; a posting's number after the name in
  // a sources group's index is as good ("cbw/part05  v10i005: text").
  const bool columns =
      (m.size.found() && (m.date.found() || m.count.found())) || m.posting;
  if (!extension && (name_shape == shape::bare_name || m.weak_name) &&
      !columns) {
    // A FILES.BBS name without an extension: its text at the column.
    // Or a name after a dash, its text after two blanks (or a colon).
    const bool first = m.name.begin == 0 && w.tokens[0].begin == 0;
    std::size_t text = std::size_t{m.name.end} + (m.tag.found() ? 1u : 0u);
    if (m.bullet && text < w.count && w[text] == ":") ++text;
    if ((first || m.bullet) && !m.size.found() && !m.date.found() &&
        m.text_begin < m.text_end && m.text_begin == text &&
        sets_off(w, text - 1)) {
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
  if (m.posting) {
    m.kind = family::name_fields;
    return;
  }
  if (!extension && name_shape != shape::trailing_dot) return;
  if (take_fields_after_text(w, m)) {
    m.kind = family::name_fields;
    return;
  }
  if (m.text_begin < m.text_end) {
    m.kind = family::bare;
  } else if (!m.number.found() && !m.count.found() && !m.mark &&
             !is_version_alone(w[m.name.begin])) {
    m.kind = family::name_alone;
  }
}

// Where a gopher menu's item line keeps its selector: after the first TAB,
// a path that ends in the item's name, which its first word has behind a
// type character ("0ATRPAT.MEX  3055  12-29-84  text<TAB>ATRPAT.MEX");
// the word of W that starts it, or kNone for a line of no such item.
std::size_t gopher_selector(const words& w) {
  if (w.count < 2) return kNone;
  const std::string_view first = w[0];
  constexpr std::string_view kItemTypes = "0123456789gIh";
  if (first.size() < 2 || w.tokens[0].begin != 0 ||
      kItemTypes.find(first[0]) == std::string_view::npos) {
    return kNone;
  }
  const std::size_t tab = w.line.find('\t');
  if (tab == std::string_view::npos) return kNone;
  std::size_t k = 1;
  while (k < w.count && w.tokens[k].begin < tab) ++k;
  if (k == w.count) return kNone;
  const std::string_view selector = w[k];
  const std::string_view name = first.substr(1);
  if (selector.size() < name.size()) return kNone;
  const std::size_t at = selector.size() - name.size();
  if (at > 0 && selector[at - 1] != '/') return kNone;
  return equal_folded(selector.substr(at), name) ? k : kNone;
}

// A line of a size and a name of no extension in columns, the size first
// (" 161556  007Remix    Giz    Techno/Remix   02:07"): the size of three
// digits or more near the line's start, each set off by two blanks or more
// (or ending the line); the words after them are columns of no known
// kind.
bool map_size_word(const words& w, mapping& m) {
  constexpr std::size_t kSizeIndent = 8;
  constexpr std::size_t kLongestName = 32;
  if (w.count < 2 || w.tokens[0].begin > kSizeIndent || w[0].size() < 3 ||
      !sets_off(w, 0)) {
    return false;
  }
  const shape size = w.shape_at(0);
  if (size != shape::number && size != shape::bytes &&
      size != shape::six_digits) {
    return false;
  }
  const std::string_view name = w[1];
  if (name.size() > kLongestName || (w.count > 2 && !sets_off(w, 1)) ||
      !shapes::is_plain_name(name) || never_a_name(name) ||
      is_bytes_word(name) || is_unit_word(name) ||
      shapes::month_number(name) != 0) {
    return false;
  }
  // Names of programs and tunes have digits, inner capitals or joining
  // marks ("007Remix", "100YardDash", "Ice_Age"); a capitalised word alone
  // may be a person's.
  const bool named = std::any_of(name.begin() + 1, name.end(),
                                 [](char c) {
                                   return is_digit(c) ||
                                          (c >= 'A' && c <= 'Z') || c == '_' ||
                                          c == '-' || c == '.';
                                 }) ||
                     is_digit(name[0]);
  m = mapping{};
  m.kind = named ? family::size_word : family::size_plain;
  m.size = {0, 1};
  m.name = {1, 2};
  if (w.count > 2) m.column = {2, w.count};
  m.name_column = static_cast<std::uint16_t>(w.tokens[1].begin);
  m.text_begin = m.text_end = w.count;
  return true;
}

// A record's name on a labelled line of its own: "PACKAGE NAME:
// GConf-3.2.6-arm-1.tgz", "File Name: FOO.ZIP", "Product Name:  AGTOC".
// The value is a file's name or path, or any name where the label says it
// names a product or a package (a person's name is no file's).
bool map_labelled_name(const words& w, mapping& m) {
  // Most lines have no colon after one of their first three words.
  const bool colon =
      w.count >= 2 && (w[0].back() == ':' || w[1].back() == ':' ||
                       (w.count > 2 && w[2].back() == ':'));
  if (!colon || w.tokens[0].begin != 0 || !is_label_line(w)) return false;
  std::size_t label_end = 0;
  while (label_end < w.count && w[label_end].back() != ':') ++label_end;
  ++label_end;
  if (label_end >= w.count) return false;
  std::string_view last = w[label_end - 1];
  last.remove_suffix(1);
  if (!equal_folded(last, "name") && !equal_folded(last, "filename")) {
    return false;
  }
  const bool product = label_end >= 2 && (equal_folded(w[0], "product") ||
                                          equal_folded(w[0], "package") ||
                                          equal_folded(w[0], "program"));
  const std::string_view value = w[label_end];
  if (!product &&
      !(label_end + 1 == w.count &&
        (shapes::is_name_with_extension(value) || is_relative_path(value)))) {
    return false;
  }
  m = mapping{};
  m.kind = family::labelled;
  m.name = {label_end, w.count};
  m.text_begin = m.text_end = w.count;
  return true;
}

// A name with a colon, its text, and a tag in brackets far after it: "Fish:
// Umsetzung der Bob-Demo.        [fbs]" (the initials of who made it).  The
// tag set off by three blanks or more is what makes it a listing's line.
bool map_name_colon_text(const words& w, mapping& m) {
  constexpr std::size_t kTagWords = 3;
  constexpr std::size_t kTagGap = 3;
  constexpr std::size_t kLongestName = 32;
  if (w.count < 3 || w.tokens[0].begin != 0) return false;
  const std::string_view first = w[0];
  if (first.size() < 3 || first.size() > kLongestName + 1 ||
      first.back() != ':' || w[w.count - 1].back() != ']') {
    return false;
  }
  const std::string_view name = first.substr(0, first.size() - 1);
  // The words that start a remark in prose: "Note: ...   [1]".
  constexpr std::string_view kRemarks[] = {
      "note", "notes", "warning", "hint",   "tip",       "example",
      "see",  "ps",    "nb",      "remark", "important", "caution"};
  if (!(shapes::is_plain_name(name) || is_relative_path(name)) ||
      never_a_name(name) || w.shape_at(0) == shape::label ||
      std::any_of(
          std::begin(kRemarks), std::end(kRemarks),
          [name](std::string_view r) { return equal_folded(name, r); })) {
    return false;
  }
  std::size_t tag = w.count - 1;
  while (tag > 1 && tag + kTagWords > w.count && byte_at(w[tag], 0) != '[') {
    --tag;
  }
  if (byte_at(w[tag], 0) != '[' || tag < 2 ||
      w.tokens[tag].begin - w.tokens[tag - 1].end < kTagGap) {
    return false;
  }
  m = mapping{};
  m.kind = family::name_fields;
  m.name = {0, 1};
  m.colon = true;
  m.tag = {tag, w.count};
  m.text_begin = 1;
  m.text_end = tag;
  m.text_column = static_cast<std::uint16_t>(w.tokens[1].begin);
  return true;
}

// Maps the words W of a line, as map_words does, but for a size and a
// word in columns.
void map_words_of_families(const words& w, mapping& m) {
  m = mapping{};
  if (w.count == 0) return;
  if (map_labelled_name(w, m) || map_name_colon_text(w, m)) return;
  // A name alone with a colon after it, its text on the lines below.
  if (w.count == 1 && w.tokens[0].begin == 0 && w[0].size() > 2 &&
      w[0].back() == ':' &&
      shapes::is_name_with_extension(w[0].substr(0, w[0].size() - 1))) {
    m.kind = family::name_alone;
    m.name = {0, 1};
    m.colon = true;
    m.text_begin = m.text_end = 1;
    return;
  }
  // A path alone between tildes, as a tape's table of contents has it.
  if (w.count == 1 && w[0].size() > 4 && w[0].front() == '~' &&
      w[0].back() == '~' && is_relative_path(w[0].substr(1, w[0].size() - 2))) {
    m.kind = family::name_alone;
    m.name = {0, 1};
    m.tildes = true;
    m.name_column = static_cast<std::uint16_t>(w.tokens[0].begin);
    m.text_begin = m.text_end = 1;
    return;
  }
  if (w.shape_at(0) == shape::permissions && map_unix_ls(w, m)) return;
  if (map_fields_first(w, m)) return;
  if (w.shape_at(0) == shape::permissions) return;
  span_of lead_size;
  const std::size_t i = take_lead(w, m, lead_size);
  if (!map_group(w, i, m)) return;
  const bool extension = w.shape_at(m.name.begin) == shape::name ||
                         m.name.end == m.name.begin + 2 || m.quoted ||
                         is_relative_path(w[m.name.begin]);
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

// Maps the words W of a line, as map_line does for any line but a gopher
// menu's item.
void map_words(const words& w, mapping& m) {
  map_words_of_families(w, m);
  if (m.kind == family::none) map_size_word(w, m);
}

}  // namespace

void map_line(const words& w, mapping& m) {
  const std::size_t selector = gopher_selector(w);
  if (selector == kNone) {
    map_words(w, m);
    return;
  }
  // The item as a line of its own, up to its selector.
  map_words(words(w.line.substr(0, w.tokens[selector].begin)), m);
  if (m.kind != family::name_fields || m.name.begin != 0) {
    m = mapping{};
    return;
  }
  m.gopher = true;
  m.selector = {selector, selector + 1};  // the host and port after it go
}

bool is_statistics_line(const words& w) {
  // A date alone, or with its time: "01/17/2020 08:29:55".
  if (w.count <= 2 && w.shape_at(0) == shape::date &&
      (w.count == 1 || w.shape_at(1) == shape::time)) {
    return true;
  }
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

namespace {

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

}  // namespace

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

}  // namespace listprep::inferred
