#include "layouts/inferred/token_shapes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <utility>

#include "text/byte_words.h"
#include "text/bytes.h"
#include "values/vocabulary.h"

namespace listprep::shapes {
namespace {

constexpr auto kEscape = static_cast<unsigned char>(kEscapeByte);

constexpr std::array<byte_kind, 256> kKinds = [] {
  std::array<byte_kind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    byte_kind k = byte_kind::symbol;
    if (c <= ' ' || c == 0x7F || c == 0xFF || (c >= 0xB0 && c <= 0xDF)) {
      k = byte_kind::blank;
    } else if (c >= 'A' && c <= 'Z') {
      k = byte_kind::upper;
    } else if (c >= 'a' && c <= 'z') {
      k = byte_kind::lower;
    } else if (c >= '0' && c <= '9') {
      k = byte_kind::digit;
    } else if ((c >= 0x80 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEF)) {
      k = byte_kind::letter;
    } else if (c == '*' || c == '+' || c == 0xFB || c == 0xFE) {
      k = byte_kind::mark;
    }
    kinds[static_cast<std::size_t>(c)] = k;
  }
  return kinds;
}();

// Bytes a file name may hold besides letters and digits.
constexpr bool is_name_symbol(unsigned char c) {
  return c == '_' || c == '-' || c == '#' || c == '$' || c == '&' || c == '!' ||
         c == '%' || c == '\'' || c == '@' || c == '^' || c == '~' ||
         c == '{' || c == '}' || c == '`';
}

unsigned char at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

constexpr bool is_alnum(unsigned char c) {
  const byte_kind k = kKinds[c];
  return k == byte_kind::upper || k == byte_kind::lower ||
         k == byte_kind::digit || k == byte_kind::letter;
}

constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> name_bytes{};
  for (std::size_t c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    name_bytes[c] = is_alnum(b) || is_name_symbol(b);
  }
  return name_bytes;
}();

bool is_name_byte(unsigned char c) { return kNameBytes[c]; }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return is_digit(static_cast<unsigned char>(c));
  });
}

bool all_of_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

// The value of the digits of S, which are at most 9.
int small_number(std::string_view s) {
  int value = 0;
  for (const char c : s) value = value * 10 + (c - '0');
  return value;
}

// A two-digit year placed in 1970..2069; four digits as they are.
int full_year(std::string_view digits) {
  const int y = small_number(digits);
  if (digits.size() == 4) return y;
  return y < 70 ? 2000 + y : 1900 + y;
}

// The longest date word: "12-September-1993".
constexpr std::size_t kLongestDateWord = 17;

bool is_date_separator(unsigned char c) {
  return c == '-' || c == '/' || c == '.';
}

// A word without the brackets a date or size may stand in.
std::string_view unbracketed(std::string_view word) {
  if (word.size() >= 2 &&
      (word.front() == '(' || word.front() == '[' || word.front() == '{')) {
    const char close = word.front() == '('   ? ')'
                       : word.front() == '[' ? ']'
                                             : '}';
    if (word.back() == close) return word.substr(1, word.size() - 2);
  }
  return word;
}

// The words that label fields, from the table of words around entries.
constexpr auto kLabels = words_where<kFieldWords, &field_word::label>();

bool is_label(std::string_view word) {
  if (word.size() < 3 || word.back() != ':') return false;
  const std::string_view bare = word.substr(0, word.size() - 1);
  return std::any_of(
      kLabels.begin(), kLabels.end(),
      [bare](std::string_view label) { return equal_folded(bare, label); });
}

// Amiga protection bits: "----rwed", "-s--rwed", "hsparwed".
bool is_protection(std::string_view w) {
  constexpr std::string_view kBits = "hsparwed";
  if (w.size() != 8) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (w[i] != '-' && w[i] != kBits[i]) return false;
  }
  return true;
}

bool is_permissions(std::string_view w) {
  if (w.size() < 10 || w.size() > 11) return false;
  const char t = w[0];
  if (t != '-' && t != 'd' && t != 'l' && t != 'c' && t != 'b' && t != 'p' &&
      t != 's') {
    return false;
  }
  for (std::size_t i = 1; i < 10; ++i) {
    const char c = w[i];
    if (c != '-' && c != 'r' && c != 'w' && c != 'x' && c != 's' && c != 'S' &&
        c != 't' && c != 'T') {
      return false;
    }
  }
  return w.size() == 10 || w[10] == '+' || w[10] == '@' || w[10] == '.';
}

// "1.", "12.", "C01.01", "294.01", "P001", "#12".
bool is_entry_number(std::string_view w) {
  if (w.size() >= 2 && w.back() == '.' &&
      all_digits(w.substr(0, w.size() - 1))) {
    return w.size() <= 6;
  }
  if (w.size() >= 2 && w.front() == '#' && all_digits(w.substr(1))) return true;
  std::size_t i = 0;
  if (i < w.size() && at(w, i) >= 'A' && at(w, i) <= 'Z') ++i;
  const std::size_t digits_begin = i;
  while (i < w.size() && is_digit(at(w, i))) ++i;
  if (i == digits_begin) return false;
  if (i == w.size()) return digits_begin == 1 && i - digits_begin >= 2;
  if (w[i] != '.') return false;
  const std::string_view tail = w.substr(i + 1);
  // "294.01" and "C01.01": digits, a dot and two digits.
  return tail.size() == 2 && all_digits(tail) && i - digits_begin >= 2;
}

// "39.11", "1.1", "35.10": digits, a dot, digits.
bool is_version(std::string_view w) {
  const std::size_t dot = w.find('.');
  return dot != std::string_view::npos && dot > 0 && dot <= 3 &&
         w.size() - dot - 1 >= 1 && w.size() - dot - 1 <= 3 &&
         all_digits(w.substr(0, dot)) && all_digits(w.substr(dot + 1));
}

bool is_time(std::string_view w) {
  std::size_t i = 0;
  while (i < w.size() && is_digit(at(w, i))) ++i;
  if (i == 0 || i > 2 || i >= w.size() || w[i] != ':') return false;
  ++i;
  std::size_t j = i;
  while (j < w.size() && is_digit(at(w, j))) ++j;
  if (j - i != 2) return false;
  if (j < w.size() && w[j] == ':') {
    const std::size_t k = j + 1;
    j = k;
    while (j < w.size() && is_digit(at(w, j))) ++j;
    if (j - k != 2) return false;
  }
  const std::string_view rest = w.substr(j);
  return rest.empty() || equal_folded(rest, "a") || equal_folded(rest, "p") ||
         equal_folded(rest, "am") || equal_folded(rest, "pm");
}

// A size with a unit: digits, an optional decimal part, then a unit of
// is_size_unit.
bool is_unit_size(std::string_view w) {
  std::size_t i = 0;
  while (i < w.size() && is_digit(at(w, i))) ++i;
  if (i == 0 || i > 9) return false;
  if (i < w.size() && w[i] == '.') {
    const std::size_t k = ++i;
    while (i < w.size() && is_digit(at(w, i))) ++i;
    if (i == k) return false;
  }
  return is_size_unit(w.substr(i));
}

bool is_glued_extension(std::string_view w) {
  if (w.size() < 3 || w[0] != '.') return false;
  std::size_t i = 1;
  while (i < w.size() && i <= 3 && is_name_byte(at(w, i)) &&
         !is_digit(at(w, i))) {
    ++i;
  }
  if (i == 1 || i >= w.size()) return false;
  const std::string_view rest = w.substr(i);
  return read_shape_bytes(rest).has_value() || is_unit_size(rest);
}

}  // namespace

byte_kind kind_of(unsigned char c) { return kKinds[c]; }

namespace {

// What split does at a byte: go on with the word, or look again.
enum class split_stop : unsigned char { none, blank, escape, at_sign };

constexpr std::array<split_stop, 256> kSplitStops = [] {
  std::array<split_stop, 256> stops{};
  for (std::size_t c = 0; c < 256; ++c) {
    if (kKinds[c] == byte_kind::blank) stops[c] = split_stop::blank;
  }
  stops[kEscape] = split_stop::escape;
  stops['@'] = split_stop::at_sign;
  return stops;
}();

// Whether the bytes of LINE, N of them looked at, hold AmigaGuide markup
// at I: "@{".
bool markup_at(std::string_view line, std::size_t i, std::size_t n) {
  return i + 1 < n && line[i + 1] == '{';
}

#if defined(__SSE2__)
// The blanks split stops at, as the ranges of signed codes that the
// vector split tests sixteen bytes at a time; checked against kKinds.
constexpr int kBlankRanges[][2] = {
    {0, ' '}, {0x7F, 0x7F}, {0xB0 - 256, 0xDF - 256}, {-1, -1}};
static_assert([] {
  for (int c = 0; c < 256; ++c) {
    const int code = c < 128 ? c : c - 256;
    bool in_range = false;
    for (const auto& range : kBlankRanges) {
      in_range = in_range || (code >= range[0] && code <= range[1]);
    }
    if (in_range != (kKinds[static_cast<std::size_t>(c)] == byte_kind::blank)) {
      return false;
    }
  }
  return true;
}());

// One bit for each byte of the first kScanLength of a line, set for the
// bytes of its words.
using word_bits = std::array<std::uint64_t, kScanLength / 64>;
static_assert(kScanLength % 64 == 0);

// The bits of the bytes of words among the sixteen at BYTES, or -1 when
// an escape or markup among them calls for the byte-by-byte split.
[[gnu::always_inline]] inline int sixteen_word_bytes(const char* bytes) {
  return byte_words::outside_ranges16(bytes, kBlankRanges,
                                      static_cast<char>(kEscape), '@');
}

// Sets in BITS the bytes of words among the first N (at most kScanLength)
// of LINE, sixteen at a time, the last sixteen ending where they end;
// false when an escape or markup calls for the byte-by-byte split.
bool find_word_bytes(std::string_view line, std::size_t n, word_bits& bits) {
  bits.fill(0);
  if (n < 16) {
    // Zeros after the line: blanks.
    char padded[16] = {};
    std::copy_n(line.data(), n, padded);
    const int word_bytes = sixteen_word_bytes(padded);
    bits[0] = static_cast<std::uint64_t>(word_bytes);
    return word_bytes >= 0;
  }
  for (std::size_t i = 0;; i += 16) {
    // The last sixteen overlap the ones before them: their bits agree.
    const std::size_t at = std::min(i, n - 16);
    const int word_bytes = sixteen_word_bytes(line.data() + at);
    if (word_bytes < 0) return false;
    const auto sixteen = static_cast<std::uint64_t>(word_bytes);
    const std::size_t shift = at % 64;
    bits[at / 64] |= sixteen << shift;
    if (shift > 48) bits[at / 64 + 1] |= sixteen >> (64 - shift);
    if (at == n - 16) return true;
  }
}
#endif

}  // namespace

std::size_t split(std::string_view line, token* out) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, where no escape or markup needs a closer look:
  // a word starts at a word byte after a blank, and ends at a blank after
  // a word byte.
  const std::size_t n = line.size() < kScanLength ? line.size() : kScanLength;
  word_bits bits;
  if (find_word_bytes(line, n, bits)) {
    std::size_t begun = 0;
    std::size_t ended = 0;
    std::uint64_t before = 0;  // the last byte of the word before: a blank
    for (std::size_t w = 0; w * 64 < n && ended < kMaxTokens; ++w) {
      const std::uint64_t here = bits[w];
      const std::uint64_t after_word_byte = (here << 1) | before;
      before = here >> 63;
      std::uint64_t starts = here & ~after_word_byte;
      std::uint64_t ends = ~here & after_word_byte;
      for (; starts != 0 && begun < kMaxTokens; starts &= starts - 1) {
        out[begun++].begin = static_cast<std::uint32_t>(
            w * 64 + static_cast<std::size_t>(std::countr_zero(starts)));
      }
      for (; ends != 0 && ended < begun; ends &= ends - 1) {
        out[ended++].end = static_cast<std::uint32_t>(
            w * 64 + static_cast<std::size_t>(std::countr_zero(ends)));
      }
    }
    // A word that runs to a whole word of bits' end.
    if (ended < begun) out[ended++].end = static_cast<std::uint32_t>(n);
    return ended;
  }
#endif
  return split_bytewise(line, out);
}

std::size_t split_bytewise(std::string_view line, token* out) {
  const std::size_t n = line.size() < kScanLength ? line.size() : kScanLength;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < n && count < kMaxTokens) {
    const split_stop stop = kSplitStops[at(line, i)];
    if (stop == split_stop::blank) {
      ++i;
      continue;
    }
    if (stop == split_stop::at_sign && markup_at(line, i, n)) {
      // AmigaGuide markup: "@{b}", "@{ub}", "@{" link "}".
      const std::size_t close = line.find('}', i + 2);
      if (close != std::string_view::npos && close < n && close - i <= 40) {
        i = close + 1;
        continue;
      }
    }
    if (stop == split_stop::escape) {
      i = after_escape(line.substr(0, n), i);
      continue;
    }
    const std::size_t begin = i;
    // The word runs to a blank, or to markup: "@" is the only byte of a
    // word that needs a second look.
    for (++i; i < n; ++i) {
      const split_stop next = kSplitStops[at(line, i)];
      if (next == split_stop::none) continue;
      if (next != split_stop::at_sign || markup_at(line, i, n)) break;
    }
    out[count++] =
        token{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i)};
  }
  return count;
}

bool is_plain_name(std::string_view word) {
  if (word.empty() || word.size() > 64) return false;
  bool letter = false;
  for (const char ch : word) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != '.' && !is_name_byte(c)) return false;
    letter = letter || (is_alnum(c) && !is_digit(c));
  }
  return letter;
}

bool has_lower(std::string_view word) {
  return std::any_of(word.begin(), word.end(),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

bool has_glued_mark(std::string_view word) {
  return word.size() > 1 &&
         kKinds[at(word, word.size() - 1)] == byte_kind::mark &&
         kKinds[at(word, 0)] != byte_kind::mark;
}

std::string_view without_marks(std::string_view word) {
  while (word.size() > 1 &&
         kKinds[at(word, word.size() - 1)] == byte_kind::mark) {
    word.remove_suffix(1);
  }
  return word;
}

bool is_name_with_extension(std::string_view w) {
  if (w.size() < 3 || w.size() > 60 || !is_name_byte(at(w, 0))) return false;
  std::size_t dot = w.size() - 1;
  while (dot > 0 && w[dot] != '.') --dot;
  if (dot == 0 || dot + 1 >= w.size() || w.size() - dot - 1 > 8 ||
      w[dot - 1] == '.') {
    return false;
  }
  // The extension: letters and digits; a longer one is a word of letters,
  // not all capitals: "library", "ReadMe", "guide".
  const std::string_view extension = w.substr(dot + 1);
  bool ext_digit = false;
  bool ext_lower = false;
  for (const char ch : extension) {
    const byte_kind k = kKinds[static_cast<unsigned char>(ch)];
    if (k != byte_kind::upper && k != byte_kind::lower &&
        k != byte_kind::digit && k != byte_kind::letter) {
      return false;
    }
    ext_digit = ext_digit || (k != byte_kind::upper && k != byte_kind::lower);
    ext_lower = ext_lower || k == byte_kind::lower;
  }
  if (extension.size() > 4 && (ext_digit || !ext_lower)) return false;
  // The name before it: name bytes, with inner dots ("foo.tar.gz",
  // "v1.2.lha") but not two in a row; the first byte is a name byte.
  bool letter = false;
  for (std::size_t i = 1; i < dot; ++i) {
    const unsigned char c = at(w, i);
    if (c == '.') {
      if (w[i - 1] == '.') return false;
      continue;
    }
    if (!is_name_byte(c)) return false;
    letter = letter || !is_digit(c);
  }
  letter = letter || !is_digit(at(w, 0));
  // "3.1", "1.2" and "12.50" are numbers, not names.
  return letter || !all_digits(extension);
}

std::optional<std::uint64_t> read_shape_bytes(std::string_view word) {
  word = without_marks(unbracketed(word));
  if (!word.empty() && word.front() == '(') word.remove_prefix(1);
  if (word.empty() || word.size() > 16 || !is_digit(at(word, 0))) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  std::size_t group = 0;  // digits since the last separator
  bool grouped = false;
  char separator = 0;
  for (const char c : word) {
    if (c == ',' || c == '.') {
      if (group == 0 || (grouped && group != 3) || group > 3 ||
          (separator != 0 && c != separator)) {
        return std::nullopt;
      }
      separator = c;
      grouped = true;
      group = 0;
      continue;
    }
    if (!is_digit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    ++group;
  }
  if (grouped && group != 3) return std::nullopt;
  return value;
}

std::optional<calendar_date> read_shape_date(std::string_view word) {
  word = without_marks(unbracketed(word));
  if (word.size() < 6 || word.size() > kLongestDateWord) return std::nullopt;
  // Three parts between two separators of the same kind, read as the
  // records read them.
  std::size_t first_end = 0;
  while (first_end < word.size() && !is_date_separator(at(word, first_end))) {
    ++first_end;
  }
  if (first_end == 0 || first_end >= word.size()) return std::nullopt;
  const char sep = word[first_end];
  const std::size_t second_end = word.find(sep, first_end + 1);
  if (second_end == std::string_view::npos) return std::nullopt;
  const std::string_view a = word.substr(0, first_end);
  const std::string_view b =
      word.substr(first_end + 1, second_end - first_end - 1);
  const std::string_view c = word.substr(second_end + 1);
  if (!all_digits(a) || !all_digits(c) || b.empty()) return std::nullopt;
  return date_of_parts(a, b, c, sep, date_order::month_first);
}

std::optional<calendar_date> read_six_digits(std::string_view word) {
  word = without_marks(word);
  if (word.size() == 8 && all_digits(word)) {
    // YYYYMMDD
    return valid_date(small_number(word.substr(0, 4)),
                      small_number(word.substr(4, 2)),
                      small_number(word.substr(6, 2)));
  }
  if (word.size() != 6 || !all_digits(word)) return std::nullopt;
  const int p = small_number(word.substr(0, 2));
  const int q = small_number(word.substr(2, 2));
  const int r = small_number(word.substr(4, 2));
  if (auto d = valid_date(full_year(word.substr(4, 2)), p, q)) return d;
  (void)r;
  return valid_date(full_year(word.substr(0, 2)), q, r);
}

std::optional<calendar_date> read_month_date(std::string_view month,
                                             std::string_view day,
                                             std::string_view year) {
  const int m = month_number(month);
  if (m == 0) return std::nullopt;
  if (!day.empty() && day.back() == ',') day.remove_suffix(1);
  if (day.empty() || day.size() > 2 || !all_digits(day)) return std::nullopt;
  year = without_marks(year);
  if (year.size() != 4 || !all_digits(year)) return std::nullopt;
  return valid_date(small_number(year), m, small_number(day));
}

std::optional<std::uint64_t> read_count(std::string_view word) {
  word = without_marks(word);
  if (!word.empty() && (word.front() == '[' || word.front() == '(')) {
    word.remove_prefix(1);
  }
  if (!word.empty() && (word.back() == ']' || word.back() == ')')) {
    word.remove_suffix(1);
  }
  if (word.empty() || word.size() > 12 || !all_digits(word)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : word)
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

namespace {

// The shape of an upper-case word of name characters, a name without its
// extension ("AGENT#1", "OTHERSYS."), or a plain word.
shape shape_of_bare_word(std::string_view word) {
  const bool dot_last = word.back() == '.' && word.size() >= 2;
  const std::string_view base =
      dot_last ? word.substr(0, word.size() - 1) : word;
  if (base.size() > 8 || base.empty()) return shape::word;
  bool upper = false;
  for (const char ch : base) {
    const auto c = static_cast<unsigned char>(ch);
    if (!is_name_byte(c) || kKinds[c] == byte_kind::lower) return shape::word;
    upper = upper || kKinds[c] == byte_kind::upper;
  }
  if (!upper) return shape::word;
  return dot_last ? shape::trailing_dot : shape::bare_name;
}

// The shape of WORD, which starts with a digit.
shape shape_of_number(std::string_view word) {
  const std::string_view bare = without_marks(word);
  const unsigned char last = at(word, word.size() - 1);
  if (all_digits(bare)) {
    return (bare.size() == 6 || bare.size() == 8) && read_six_digits(bare)
               ? shape::six_digits
               : shape::number;
  }
  if (read_shape_bytes(bare)) return shape::bytes;
  if (is_unit_size(bare)) return shape::unit_size;
  if (read_shape_date(bare)) return shape::date;
  if (is_time(word)) return shape::time;
  if (is_entry_number(word)) return shape::entry_number;
  if (is_version(word)) return shape::version;
  if ((last == ']' || last == ')') && read_count(word)) {
    return shape::close_counter;
  }
  if (word.size() == 8 && all_of_hex(word)) return shape::hex;
  if (is_name_with_extension(word)) return shape::name;
  return shape_of_bare_word(word);
}

// The shape of WORD, which starts with "[", "(" or "{".
shape shape_of_bracketed(std::string_view word) {
  const unsigned char first = at(word, 0);
  const unsigned char last = at(word, word.size() - 1);
  if (read_shape_date(word)) return shape::date;
  if (first == '{') return read_shape_bytes(word) ? shape::bytes : shape::word;
  if ((last == ']' || last == ')') && read_count(word)) return shape::counter;
  if (first == '(' && read_shape_bytes(word)) return shape::bytes;
  return shape::word;
}

// The shape of WORD, which starts with a dot.
shape shape_of_extension(std::string_view word) {
  if (is_glued_extension(word)) return shape::glued_ext;
  if (word.size() < 2 || word.size() > 4) return shape::word;
  const bool name_bytes = std::all_of(word.begin() + 1, word.end(), [](char c) {
    return is_name_byte(static_cast<unsigned char>(c));
  });
  return name_bytes ? shape::extension : shape::word;
}

// The shape of a word of one or two characters that stands for itself.
std::optional<shape> shape_of_sign(std::string_view word) {
  const unsigned char first = at(word, 0);
  if (word.size() > 4) {
    if (first == '$' && is_digit(at(word, 1))) return shape::cost;
    return std::nullopt;
  }
  if (word.size() == 1) {
    if (kKinds[first] == byte_kind::mark) return shape::mark;
    if (first == ':' || first == '|' || first == '-' || first == '.') {
      return shape::separator;
    }
    if (first == '[' || first == '(') return shape::open_counter;
  }
  if (word == "--" || word == "||") return shape::separator;
  if (word == "NEW" || word == "New" || word == "new" || word == "NEW!") {
    return shape::mark;
  }
  if (word == "Free" || word == "FREE" || word == "free") return shape::cost;
  if (first == '$' && word.size() > 1 && is_digit(at(word, 1))) {
    return shape::cost;
  }
  return std::nullopt;
}

// True when WORD holds only the letters "A" to "Z" and "a" to "z".
bool is_letters(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) {
    const byte_kind k = kKinds[static_cast<unsigned char>(c)];
    return k == byte_kind::upper || k == byte_kind::lower;
  });
}

// True for eight hexadecimal digits with a digit and a letter among them.
bool is_crc(std::string_view word) {
  return word.size() == 8 && all_of_hex(word) && !all_digits(word) &&
         std::any_of(word.begin(), word.end(), [](char c) {
           return is_digit(static_cast<unsigned char>(c));
         });
}

}  // namespace

shape shape_of(std::string_view word) {
  if (word.empty()) return shape::word;
  if (const auto sign = shape_of_sign(word)) return *sign;
  const unsigned char first = at(word, 0);
  if (is_digit(first)) return shape_of_number(word);
  if (first == '[' || first == '(' || first == '{') {
    return shape_of_bracketed(word);
  }
  if (first == '.') return shape_of_extension(word);
  // A word of letters, as most are, is no label, entry number, CRC or
  // name with an extension: those tests are left out for it.
  const bool letters = is_letters(word);
  if (is_permissions(word) || is_protection(word)) return shape::permissions;
  if (!letters && is_label(word)) return shape::label;
  if (month_number(word) != 0) return shape::month;
  if (!letters) {
    if (is_entry_number(word)) return shape::entry_number;
    if (is_crc(word)) return shape::hex;
    if (is_name_with_extension(word)) return shape::name;
  }
  return shape_of_bare_word(word);
}

}  // namespace listprep::shapes
