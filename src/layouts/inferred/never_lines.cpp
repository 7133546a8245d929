#include "layouts/inferred/never_lines.h"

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
#include "values/vocabulary.h"

namespace listprep::inferred {

namespace {

// ---------------------------------------------------------------------
// Lines that are never entries.

// The words that head columns, from the table of words around entries,
// and their first letters in either case.
constexpr auto kHeadings = words_where<kFieldWords, &field_word::heading>();
constexpr folded_words kHeadingWords(kHeadings);

// The column words by their length, so that a word is compared with a
// few of them only.
// (with room for the colon or dash after one).
constexpr std::size_t kLongestColumnWord = 12;
static_assert(kLongestColumnWord >= kLongestFieldWord + 1);

constexpr std::size_t kColumnWordsOfALength = 12;
struct column_words_of_length {
  std::array<std::string_view, kColumnWordsOfALength> words{};
  std::size_t count = 0;
};

constexpr auto kColumnWordsByLength = [] {
  std::array<column_words_of_length, kLongestColumnWord + 1> by_length{};
  for (const std::string_view word : kHeadings) {
    column_words_of_length& bucket = by_length[word.size()];
    bucket.words[bucket.count++] = word;
  }
  return by_length;
}();

}  // namespace

bool is_column_word(std::string_view word) {
  if (word.empty() || word.size() > kLongestColumnWord ||
      !kHeadingWords.may_hold(word)) {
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

namespace {

// The modem's replies these rules know.
constexpr auto kModemReplies =
    words_where<kModemWords, &modem_word::inferred_rule>();

// The first bytes of the modem's words, and of its commands ("AT").
constexpr std::array<bool, 256> kModemInitials = [] {
  std::array<bool, 256> initials{};
  for (const std::string_view word : kModemReplies) {
    initials[static_cast<unsigned char>(word[0])] = true;
  }
  initials['A'] = true;
  return initials;
}();

}  // namespace

bool is_modem_line(const words& w) {
  if (w.count == 0) return false;
  const std::string_view first = w[0];
  if (!kModemInitials[byte_at(first, 0)]) return false;
  const std::string_view rest = w.line.substr(
      w.tokens[0].begin, w.tokens[w.count - 1].end - w.tokens[0].begin);
  for (const std::string_view word : kModemReplies) {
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
  // "1,234 bytes in 12 files": a count first, not a name that starts
  // with a digit ("4DOS55.ZIP 123456 01-01-93 File manager").
  if (!is_digit(byte_at(first, 0)) ||
      first.find_first_not_of("0123456789,.") != std::string_view::npos ||
      first.back() == '.') {
    return false;
  }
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

bool is_label_line(const words& w) {
  for (std::size_t i = 0; i < w.count && i < 3; ++i) {
    std::string_view word = w[i];
    const bool last = word.back() == ':';
    if (last) word.remove_suffix(1);
    // "(compressed)" qualifies the label.
    if (i > 0 && word.size() > 2 && word.front() == '(' && word.back() == ')') {
      word = word.substr(1, word.size() - 2);
    }
    if (word.size() < 2 || !std::all_of(word.begin(), word.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        })) {
      return false;
    }
    if (last) return true;
  }
  return false;
}

}  // namespace listprep::inferred
