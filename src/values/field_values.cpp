#include "values/field_values.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "text/bytes.h"

namespace listprep {
namespace {

constexpr bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The months' names in English, by their first three letters and the rest.
constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr",
                                        "may", "jun", "jul", "aug",
                                        "sep", "oct", "nov", "dec"};
constexpr std::string_view kMonthTails[] = {
    "uary", "ruary", "ch",     "il",   "",      "e",
    "y",    "ust",   "tember", "ober", "ember", "ember"};

// Months of French, German, Dutch, Italian and Spanish listings that the
// English names above do not cover.
constexpr std::pair<std::string_view, int> kLocalMonths[] = {
    {"janv", 1},     {"janvier", 1}, {"gen", 1},  {"ene", 1},      {"fevr", 2},
    {"fevrier", 2},  {"mars", 3},    {"mrz", 3},  {"maart", 3},    {"avr", 4},
    {"avril", 4},    {"abr", 4},     {"mai", 5},  {"mei", 5},      {"mag", 5},
    {"juin", 6},     {"giu", 6},     {"juil", 7}, {"juillet", 7},  {"lug", 7},
    {"aout", 8},     {"ago", 8},     {"set", 9},  {"okt", 10},     {"ott", 10},
    {"octobre", 10}, {"dez", 12},    {"dic", 12}, {"decembre", 12}};

// Whether the first three bytes of a word, lowered, begin some month's
// name: most words do not, and are turned away on one look.
class month_prefixes {
 public:
  constexpr month_prefixes() {
    for (const std::string_view name : kMonths) add(name);
    for (const auto& month : kLocalMonths) add(month.first);
  }
  bool holds(unsigned char a, unsigned char b, unsigned char c) const {
    if (!is_lower(a) || !is_lower(b) || !is_lower(c)) return false;
    return seen_[index(a, b, c)];
  }

 private:
  static constexpr bool is_lower(unsigned char c) {
    return c >= 'a' && c <= 'z';
  }
  static constexpr std::size_t index(unsigned char a, unsigned char b,
                                     unsigned char c) {
    return static_cast<std::size_t>(a - 'a') * 26 * 26 +
           static_cast<std::size_t>(b - 'a') * 26 +
           static_cast<std::size_t>(c - 'a');
  }
  constexpr void add(std::string_view name) {
    seen_[index(static_cast<unsigned char>(name[0]),
                static_cast<unsigned char>(name[1]),
                static_cast<unsigned char>(name[2]))] = true;
  }
  std::array<bool, 26 * 26 * 26> seen_{};
};

constexpr month_prefixes kMonthPrefixes;

int localised_month(std::string_view word) {
  if (word.size() > 8) return 0;
  for (const auto& month : kLocalMonths) {
    if (lowered(static_cast<unsigned char>(word[1])) ==
            static_cast<unsigned char>(month.first[1]) &&
        equal_folded(word, month.first)) {
      return month.second;
    }
  }
  return 0;
}

// The month that WORD names, its first three bytes lowered being A, B and
// C, which begin some month's name.  Apart from month_number, so that the
// look that turns most words away stays short.
[[gnu::noinline]] int named_month(std::string_view word, unsigned char a,
                                  unsigned char b, unsigned char c) {
  for (std::size_t m = 0; m < 12; ++m) {
    const std::string_view name = kMonths[m];
    if (a != static_cast<unsigned char>(name[0]) ||
        b != static_cast<unsigned char>(name[1]) ||
        c != static_cast<unsigned char>(name[2])) {
      continue;
    }
    const std::string_view tail = word.substr(3);
    if (tail.empty() || (tail.size() == 1 && tail[0] == '.') ||
        equal_folded(tail, kMonthTails[m]) ||
        (m == 8 && equal_folded(tail, "t"))) {
      return static_cast<int>(m) + 1;
    }
    // "janv", "mars", "octobre": the longer names of other languages.
    break;
  }
  return localised_month(word);
}

// The units a size in another unit than bytes is written with.
constexpr std::string_view kSizeUnits[] = {"k",  "K",  "kb", "Kb", "KB",
                                           "kB", "M",  "Mb", "MB", "G",
                                           "Gb", "GB", "r",  "R"};

// WORD without the new-file marks glued to its end; a word of marks only
// is left as it is.
std::string_view without_marks(std::string_view word) {
  std::size_t end = word.size();
  while (end > 1 && is_new_file_mark(word[end - 1])) --end;
  return word.substr(0, end);
}

// The leading run of digits of TEXT, which is left holding what follows.
std::string_view take_digits(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && is_digit(text[end])) ++end;
  const std::string_view digits = text.substr(0, end);
  text.remove_prefix(end);
  return digits;
}

// The value of DIGITS, all of them digits, added to VALUE scaled by their
// count.  Gives nothing when the result does not fit in 64 bits.
std::optional<std::uint64_t> append_digits(std::uint64_t value,
                                           std::string_view digits) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // VALUE * 10 + D would pass kMax; said without a division a digit.
    if (value > kMax / 10 || (value == kMax / 10 && d > kMax % 10)) {
      return std::nullopt;
    }
    value = value * 10 + d;
  }
  return value;
}

// A whole number of bytes: plain digits, or groups of three after a first
// group of one to three, all separated by the same "," or ".".  Gives
// nothing for anything else, and for a value past 64 bits.
std::optional<std::uint64_t> read_byte_count(std::string_view text) {
  std::string_view rest = text;
  const std::string_view first = take_digits(rest);
  if (first.empty()) return std::nullopt;
  std::optional<std::uint64_t> value = append_digits(0, first);
  if (rest.empty()) return value;
  const char separator = rest[0];
  if ((separator != ',' && separator != '.') || first.size() > 3) {
    return std::nullopt;
  }
  while (value && !rest.empty()) {
    if (rest[0] != separator) return std::nullopt;
    rest.remove_prefix(1);
    const std::string_view group = take_digits(rest);
    if (group.size() != 3) return std::nullopt;
    value = append_digits(*value, group);
  }
  return value;
}

// TEXT without a trailing " bytes" or " byte" (any case, one or more
// blanks before it); nothing when it has no such ending.
std::optional<std::string_view> without_bytes_unit(std::string_view text) {
  // Most texts end otherwise.
  if (text.empty() ||
      (lowered(text.back()) != 's' && lowered(text.back()) != 'e')) {
    return std::nullopt;
  }
  for (const std::string_view unit : {"bytes", "byte"}) {
    if (text.size() <= unit.size()) continue;
    const std::size_t at = text.size() - unit.size();
    if (!equal_folded(text.substr(at), unit)) continue;
    std::size_t end = at;
    while (end > 0 && text[end - 1] == ' ') --end;
    if (end == at || end == 0) return std::nullopt;
    return text.substr(0, end);
  }
  return std::nullopt;
}

// True when TEXT is a number, possibly with a fraction or groups ("81.6",
// "1,234"), followed by a unit of kSizeUnits, possibly after one blank.
bool is_size_with_unit(std::string_view text) {
  std::string_view rest = text;
  if (take_digits(rest).empty()) return false;
  while (rest.size() > 1 && (rest[0] == '.' || rest[0] == ',') &&
         is_digit(rest[1])) {
    rest.remove_prefix(1);
    take_digits(rest);
  }
  if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  return is_size_unit(rest);
}

// The date of YEAR (as written: two or four digits), MONTH and DAY when it
// is one; nothing for a year of one or three digits, and as valid_date.
std::optional<calendar_date> make_date(std::string_view year, int month,
                                       int day) {
  int y = 0;
  for (const char c : year) y = y * 10 + (c - '0');
  if (year.size() == 2) {
    y += y >= 70 ? 1900 : 2000;
  } else if (year.size() != 4) {
    return std::nullopt;
  }
  return valid_date(y, month, day);
}

// The value of one or two DIGITS; -1 for none or more than two.
int small_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return -1;
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The leading run of letters of TEXT, which is left holding what follows.
std::string_view take_letters(std::string_view& text) {
  std::size_t end = 0;
  // Bytes above 127 too: a month's name may have an umlaut ("M\xE4r").
  while (end < text.size() &&
         (is_letter(text[end]) || byte_code(text[end]) >= 0x80)) {
    ++end;
  }
  const std::string_view letters = text.substr(0, end);
  text.remove_prefix(end);
  return letters;
}

// Drops the leading blanks of TEXT; true when there was at least one.
bool skip_blanks(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] == ' ') ++end;
  text.remove_prefix(end);
  return end > 0;
}

}  // namespace

std::optional<calendar_date> date_of_parts(std::string_view first,
                                           std::string_view middle,
                                           std::string_view last,
                                           char separator, date_order order) {
  if (!middle.empty() && !is_digit(middle[0])) {
    const int month = month_number(middle);
    if (month == 0) return std::nullopt;
    return make_date(last, month, small_number(first));
  }
  const int one = small_number(first);
  const int two = small_number(middle);
  if (first.size() == 4 || one > 31) {
    return make_date(first, two, small_number(last));
  }
  if (one > 12 || separator == '.') return make_date(last, two, one);
  if (two > 12) return make_date(last, one, two);
  switch (order) {
    case date_order::month_first:
      return make_date(last, one, two);
    case date_order::day_first:
      return make_date(last, two, one);
    case date_order::year_first:
      return make_date(first, two, small_number(last));
  }
  return std::nullopt;
}

namespace {

// A date with a month name: "DD-Mon-YY", "DD-Mon-YYYY" (also with "/" or
// blanks for "-"), "Mon DD, YYYY" and "Mon DD YYYY".
std::optional<calendar_date> read_named_month(std::string_view text) {
  std::string_view rest = text;
  if (is_letter(rest[0])) {
    const int month = month_number(take_letters(rest));
    if (month == 0 || !skip_blanks(rest)) return std::nullopt;
    const int day = small_number(take_digits(rest));
    if (!rest.empty() && rest[0] == ',') rest.remove_prefix(1);
    if (!skip_blanks(rest)) return std::nullopt;
    const std::string_view year = take_digits(rest);
    if (!rest.empty()) return std::nullopt;
    return make_date(year, month, day);
  }
  const std::string_view day = take_digits(rest);
  if (rest.empty()) return std::nullopt;
  const char separator = rest[0];
  if (separator != '-' && separator != '/' && separator != '.' &&
      separator != ' ') {
    return std::nullopt;
  }
  rest.remove_prefix(1);
  const std::string_view month = take_letters(rest);
  if (rest.empty() || rest[0] != separator) return std::nullopt;
  rest.remove_prefix(1);
  const std::string_view year = take_digits(rest);
  if (!rest.empty()) return std::nullopt;
  return date_of_parts(day, month, year, separator, date_order::month_first);
}

// A date of three numbers between the same "-", "/" or ".", in the order
// the numbers and ORDER give (see read_date).
std::optional<calendar_date> read_numeric(std::string_view text,
                                          date_order order) {
  std::string_view rest = text;
  std::string_view parts[3];
  char separator = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (rest.empty()) return std::nullopt;
      if (i == 1) separator = rest[0];
      if (rest[0] != separator) return std::nullopt;
      rest.remove_prefix(1);
    }
    parts[i] = take_digits(rest);
    if (parts[i].empty() || parts[i].size() > 4) return std::nullopt;
  }
  if (!rest.empty() ||
      (separator != '-' && separator != '/' && separator != '.')) {
    return std::nullopt;
  }
  return date_of_parts(parts[0], parts[1], parts[2], separator, order);
}

// Six digits as "MMDDYY", "DDMMYY" or "YYMMDD" by ORDER, or "YYMMDD" when
// the first two are above 31.
std::optional<calendar_date> read_six_digits(std::string_view text,
                                             date_order order) {
  const std::string_view a = text.substr(0, 2);
  const std::string_view b = text.substr(2, 2);
  const std::string_view c = text.substr(4, 2);
  if (small_number(a) > 31) order = date_order::year_first;
  switch (order) {
    case date_order::month_first:
      return make_date(c, small_number(a), small_number(b));
    case date_order::day_first:
      return make_date(c, small_number(b), small_number(a));
    case date_order::year_first:
      return make_date(a, small_number(b), small_number(c));
  }
  return std::nullopt;
}

}  // namespace

namespace {

// "Mär" or "März" with its umlaut in Latin-1, in the PC's code page or in
// UTF-8 ("M\xE4r", "M\x84rz", "M\xC3\xA4r"): March, the one German month
// whose short name is not ASCII.
[[gnu::noinline]] int march_with_umlaut(std::string_view word) {
  std::string_view rest = word.substr(1);
  if (rest.starts_with("\xE4") || rest.starts_with("\x84")) {
    rest.remove_prefix(1);
  } else if (rest.starts_with("\xC3\xA4")) {
    rest.remove_prefix(2);
  } else {
    return 0;
  }
  return equal_folded(rest, "r") || equal_folded(rest, "rz") ? 3 : 0;
}

}  // namespace

date_order_hint order_hint(std::string_view word) {
  using tells = date_order_hint::tells;
  date_order_hint hint;
  std::string_view rest = word;
  const std::string_view first = take_digits(rest);
  if (first.size() == 6 && rest.empty()) {
    hint.six_digits = true;
    const bool mdy = small_number(first.substr(0, 2)) <= 12 &&
                     read_six_digits(first, date_order::month_first);
    const bool ymd = read_six_digits(first, date_order::year_first).has_value();
    hint.order = mdy == ymd ? tells::either
                 : mdy      ? tells::month_first
                            : tells::year_first;
    return hint;
  }
  if (first.empty() || first.size() > 2 || rest.empty() ||
      (rest[0] != '/' && rest[0] != '-')) {
    return hint;
  }
  const char separator = rest[0];
  rest.remove_prefix(1);
  const std::string_view second = take_digits(rest);
  if (second.empty() || second.size() > 2 || rest.empty() ||
      rest[0] != separator) {
    return hint;
  }
  const int one = small_number(first);
  const int two = small_number(second);
  if (one > 12 && two <= 12) {
    hint.order = tells::day_first;
  } else if (two > 12 && one <= 12) {
    hint.order = tells::month_first;
  } else if (one > 0 && two > 0 && one <= 12 && two <= 12) {
    hint.order = tells::either;
  }
  return hint;
}

int month_number(std::string_view word) {
  if (word.size() < 3 || word.size() > 9) return 0;
  const unsigned char a = lowered(static_cast<unsigned char>(word[0]));
  const unsigned char b = lowered(static_cast<unsigned char>(word[1]));
  const unsigned char c = lowered(static_cast<unsigned char>(word[2]));
  if (!kMonthPrefixes.holds(a, b, c)) {
    return a == 'm' && b >= 0x80 ? march_with_umlaut(word) : 0;
  }
  return named_month(word, a, b, c);
}

bool is_size_unit(std::string_view unit) {
  return std::find(std::begin(kSizeUnits), std::end(kSizeUnits), unit) !=
         std::end(kSizeUnits);
}

bool is_new_file_mark(char c) {
  // 0xFB and 0xFE are the check mark and the small square of the PC
  // character set.
  return c == '*' || c == '+' || byte_code(c) == 0xFB || byte_code(c) == 0xFE;
}

std::optional<std::uint64_t> size_in_bytes(std::string_view word) {
  std::string_view text = without_marks(word);
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
    return read_byte_count(text.substr(1, text.size() - 2));
  }
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
    const std::optional<std::string_view> count = without_bytes_unit(text);
    if (!count) return std::nullopt;  // "(12)" counts downloads
    return read_byte_count(*count);
  }
  if (const std::optional<std::string_view> count = without_bytes_unit(text)) {
    return read_byte_count(*count);
  }
  return read_byte_count(text);
}

bool looks_like_size(std::string_view word) {
  return size_in_bytes(word).has_value() ||
         is_size_with_unit(without_marks(word));
}

std::optional<calendar_date> read_date(std::string_view word,
                                       date_order order) {
  const std::string_view text = without_marks(word);
  if (text.empty()) return std::nullopt;
  std::string_view rest = text;
  if (take_digits(rest).size() == 6 && rest.empty()) {
    return read_six_digits(text, order);
  }
  if (is_digit(text[0])) {
    if (const std::optional<calendar_date> date = read_numeric(text, order)) {
      return date;
    }
  }
  return read_named_month(text);
}

std::string_view iso_date(const calendar_date& date, char (&out)[10]) {
  const auto put = [&out](std::size_t at, int value, std::size_t digits) {
    for (std::size_t i = digits; i > 0; --i) {
      out[at + i - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put(0, date.year, 4);
  out[4] = '-';
  put(5, date.month, 2);
  out[7] = '-';
  put(8, date.day, 2);
  return {out, sizeof out};
}

}  // namespace listprep
