#include "recognition/listing_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "text/byte_words.h"
#include "text/bytes.h"

namespace listprep {
namespace {

// The first COUNT characters of LINE, ending early at its newline; for
// the few characters at the head of a line.
std::string_view view_before_newline(std::string_view line, std::size_t count) {
  std::size_t end = 0;
  while (end < count && end < line.size() && line[end] != '\n') ++end;
  return line.substr(0, end);
}

// What a byte means inside the first word of a line.
enum : unsigned char {
  kEndsWord = 1,   // a space or newline
  kForbidden = 2,  // lowercase, "*" or ":"
  kNotADigit = 4,
  kSeparator = 8,  // one of "=<>/,;", not allowed at the head of a line
};

constexpr std::array<unsigned char, 256> kWordBytes = [] {
  std::array<unsigned char, 256> bytes{};
  for (int c = 0; c < 256; ++c) {
    unsigned char meaning = 0;
    if (c == ' ' || c == '\n') meaning |= kEndsWord;
    if ((c >= 'a' && c <= 'z') || c == '*' || c == ':') meaning |= kForbidden;
    if (c < '0' || c > '9') meaning |= kNotADigit;
    if (c == '=' || c == '<' || c == '>' || c == '/' || c == ',' || c == ';') {
      meaning |= kSeparator;
    }
    bytes[static_cast<std::size_t>(c)] = meaning;
  }
  return bytes;
}();

// True when the status word that may start at K in LEAD is there.
bool rejected_word_at(std::string_view lead, std::size_t k) {
  const std::string_view from = lead.substr(k);
  switch (from.front()) {
    case 'M':
      return from.starts_with("MISSING") || from.starts_with("Missing");
    case 'D':
      return from.starts_with("DELETED") || from.starts_with("DISCONNECT");
    default:
      return from.starts_with("INVALID C");
  }
}

// The high bits of the bytes of WORD where a status word may start.
constexpr std::uint64_t status_word_starts(std::uint64_t word) {
  using byte_words::equal_bits;
  return equal_bits(word, 'M') | equal_bits(word, 'D') | equal_bits(word, 'I');
}

// True when a status word of LEAD starts at one of the bytes STARTS marks
// in the word at AT.
bool rejected_word_among(std::string_view lead, std::size_t at,
                         std::uint64_t starts) {
  for (; starts != 0; starts &= starts - 1) {
    const std::size_t k =
        at + static_cast<std::size_t>(std::countr_zero(starts) / 8);
    if (rejected_word_at(lead, k)) return true;
  }
  return false;
}

// True when one of the status words that mark a line as a message rather
// than an entry lies within LEAD before its first newline.  Eight bytes
// at a time, each word looked for only where its first letter stands.
bool has_rejected_word(std::string_view lead) {
  using namespace byte_words;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; lead.size() - i >= 8; i += 8) {
      const std::uint64_t word = load(lead.data() + i);
      std::uint64_t starts = status_word_starts(word);
      const std::uint64_t newline = equal_bits(word, '\n');
      // Only the bytes before a newline count.
      if (newline != 0) starts &= (newline & (~newline + 1)) - 1;
      if (rejected_word_among(lead, i, starts)) return true;
      if (newline != 0) return false;
    }
  }
  for (; i < lead.size(); ++i) {
    const char c = lead[i];
    if (c == '\n') return false;
    if ((c == 'M' || c == 'D' || c == 'I') && rejected_word_at(lead, i)) {
      return true;
    }
  }
  return false;
}

// The four characters of TEXT as one number, the way a word holds them.
constexpr std::uint32_t head_of(const char (&text)[5]) {
  std::uint32_t head = 0;
  for (int i = 3; i >= 0; --i) {
    head = head << 8 | static_cast<unsigned char>(text[i]);
  }
  return head;
}

// is_listing_line for a line whose first two characters have passed, that
// has no newline in its first 24 characters, with the blank window of 8;
// W0, W1 and W2 hold those 24 characters.  Whole words are tested at once.
bool listing_line_words(std::string_view line, std::uint64_t w0,
                        std::uint64_t w1, std::uint64_t w2) {
  using namespace byte_words;
  // Prompts and menu titles, then separators at the head.
  const auto head = static_cast<std::uint32_t>(w0);
  if (head == head_of("Down") || head == head_of("MAIN")) return false;
  if (((kWordBytes[static_cast<unsigned char>(line[0])] |
        kWordBytes[static_cast<unsigned char>(line[1])] |
        kWordBytes[static_cast<unsigned char>(line[2])] |
        kWordBytes[static_cast<unsigned char>(line[3])]) &
       kSeparator) != 0) {
    return false;
  }
  // Status words in the lead of 24 characters.
  const std::uint64_t words[3] = {w0, w1, w2};
  const std::string_view lead = line.substr(0, 24);
  for (std::size_t i = 0; i < 3; ++i) {
    if (rejected_word_among(lead, 8 * i, status_word_starts(words[i]))) {
      return false;
    }
  }
  // Blank window: a space in the first seven characters must be followed
  // by another.
  const std::uint64_t spaces0 = equal_bits(w0, ' ');
  if (spaces0 != 0) {
    const int space = std::countr_zero(spaces0) / 8;
    if (space < 7 && ((spaces0 >> (8 * (space + 1))) & 0x80) == 0) {
      return false;
    }
  }
  // The first word: no lowercase, "*" or ":", not a number.
  std::uint64_t forbidden = 0;
  std::uint64_t not_digits = 0;
  for (const std::uint64_t word : words) {
    const std::uint64_t spaces = equal_bits(word, ' ');
    const std::uint64_t lanes = spaces == 0
                                    ? kHighs
                                    : lanes_below(static_cast<std::size_t>(
                                          std::countr_zero(spaces) / 8));
    forbidden |= (in_range(word, 'a', 'z') | equal_bits(word, '*') |
                  equal_bits(word, ':')) &
                 lanes;
    not_digits |= ~in_range(word, '0', '9') & lanes;
    if (spaces != 0) return forbidden == 0 && not_digits != 0;
  }
  // A first word of more than 24 characters goes on byte by byte.
  unsigned char seen = not_digits != 0 ? kNotADigit : 0;
  if (forbidden != 0) return false;
  for (char c : line.substr(24)) {
    const unsigned char meaning = kWordBytes[static_cast<unsigned char>(c)];
    if ((meaning & kEndsWord) != 0) break;
    if ((meaning & kForbidden) != 0) return false;
    seen |= meaning;
  }
  return (seen & kNotADigit) != 0;
}

}  // namespace

bool is_listing_line(std::string_view line, std::size_t name_window) {
  if (name_window == 0) name_window = 8;

  // The first character must lie in "0".."^", the second in "+".."_";
  // bytes above 127 count as below either range, and so does a newline,
  // so both lie before the end of the line.  Most lines that do not start
  // an entry fail here.
  if (line.size() < 2) return false;
  const int first = signed_code(line[0]);
  if (first < '0' || first > '^') return false;
  const int second = signed_code(line[1]);
  if (second < '+' || second > '_') return false;

  if constexpr (std::endian::native == std::endian::little) {
    if (line.size() >= 24 && name_window == 8) {
      using byte_words::load;
      const std::uint64_t w0 = load(line.data());
      const std::uint64_t w1 = load(line.data() + 8);
      const std::uint64_t w2 = load(line.data() + 16);
      if ((byte_words::equal_bits(w0, '\n') | byte_words::equal_bits(w1, '\n') |
           byte_words::equal_bits(w2, '\n')) == 0) {
        return listing_line_words(line, w0, w1, w2);
      }
    }
  }

  const std::string_view head = view_before_newline(line, 4);
  // Prompts and menu titles.
  if (head == "Down" || head == "MAIN") return false;
  // Separators, boxes, paths and lists.
  for (char c : head) {
    if ((kWordBytes[static_cast<unsigned char>(c)] & kSeparator) != 0) {
      return false;
    }
  }
  // Modem and mailer responses.
  if (line == "OK\n" || line == "@D\n") return false;
  // Status words near the start of the line.
  if (has_rejected_word(line.substr(0, 24))) return false;

  // Blank window: a short first word followed by a single blank and more
  // text is prose; a short word followed by a run of blanks is a name.
  const std::string_view window = line.substr(0, name_window);
  std::size_t space = 0;
  while (space < window.size() && window[space] != ' ') ++space;
  if (space < window.size() && space + 1 < name_window) {
    if (space + 1 >= line.size()) return false;
    const char after = line[space + 1];
    if (after != ' ' && after != '\n') return false;
  }

  // The first word is a file name: no lowercase, "*" or ":", not a number.
  unsigned char seen = 0;
  for (char c : line) {
    const unsigned char meaning = kWordBytes[static_cast<unsigned char>(c)];
    if ((meaning & kEndsWord) != 0) break;
    if ((meaning & kForbidden) != 0) return false;
    seen |= meaning;
  }
  return (seen & kNotADigit) != 0;
}

}  // namespace listprep
