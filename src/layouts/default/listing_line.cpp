#include "layouts/default/listing_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "settings.h"
#include "text/byte_words.h"
#include "text/bytes.h"
#include "values/vocabulary.h"

namespace listprep {
namespace {

// The ranges the first two characters of an entry line lie in; codes 128
// to 255 count as below them.
constexpr int kFirstLow = '0';
constexpr int kFirstHigh = '^';
constexpr int kSecondLow = '+';
constexpr int kSecondHigh = '_';
// Heads of prompts and menu titles.
constexpr std::string_view kRejectedHeads[] = {"Down", "MAIN"};
static_assert(std::all_of(std::begin(kRejectedHeads), std::end(kRejectedHeads),
                          [](std::string_view head) {
                            return head.size() == kHeadLength;
                          }),
              "a rejected head is a whole head");
static_assert(kHeadLength <= kLeadLength && kNameWindow > 0);
// Characters of separators, boxes, paths and lists, which no head holds.
constexpr std::string_view kSeparators = "=<>/,;";
// Status words that mark a line within its lead as a message.
constexpr std::string_view kStatusWords[] = {"MISSING", "DELETED", "DISCONNECT",
                                             "INVALID C", "Missing"};
// The bytes besides lowercase letters that no file name holds.
constexpr std::string_view kForbiddenMarks = "*:";
// Whole lines of modem and mailer responses.
constexpr std::string_view kModemReplies[] = {"OK\n", "@D\n"};

// What a byte means to the test.
enum : unsigned char {
  kForbidden = 2,  // lowercase, "*" or ":", which no file name holds
  kNotADigit = 4,  // a first word of digits only is a number
  kSeparator = 8,  // one of kSeparators
};

// The first letters of the status words, each once.
struct letter_set {
  std::array<char, std::size(kStatusWords)> letters{};
  std::size_t count = 0;
};
constexpr letter_set kStatusLetterArray = [] {
  letter_set set;
  for (const std::string_view word : kStatusWords) {
    bool seen = false;
    for (std::size_t i = 0; i < set.count; ++i)
      seen = seen || set.letters[i] == word.front();
    if (!seen) set.letters[set.count++] = word.front();
  }
  return set;
}();
constexpr std::string_view kStatusLetters(kStatusLetterArray.letters.data(),
                                          kStatusLetterArray.count);

constexpr std::array<unsigned char, 256> kMeaning = [] {
  std::array<unsigned char, 256> meaning{};
  for (int c = 0; c < 256; ++c) {
    unsigned char m = 0;
    if ((c >= 'a' && c <= 'z') ||
        kForbiddenMarks.find(static_cast<char>(c)) != std::string_view::npos) {
      m |= kForbidden;
    }
    if (c < '0' || c > '9') m |= kNotADigit;
    meaning[static_cast<std::size_t>(c)] = m;
  }
  for (const char c : kSeparators) {
    meaning[static_cast<unsigned char>(c)] |= kSeparator;
  }
  return meaning;
}();

unsigned char meaning_of(char c) {
  return kMeaning[static_cast<unsigned char>(c)];
}

// True when TEXT starts with WORD, one of the words above: their sizes are
// constants where this is inlined, and so is the comparison.
bool starts_with(std::string_view text, std::string_view word) {
  return text.size() >= word.size() &&
         std::memcmp(text.data(), word.data(), word.size()) == 0;
}

// True when a status word starts at the front of TEXT, which is not empty.
bool status_word_at(std::string_view text) {
  return std::any_of(std::begin(kStatusWords), std::end(kStatusWords),
                     [text](std::string_view word) {
                       return text.front() == word.front() &&
                              starts_with(text, word);
                     });
}

}  // namespace

bool is_listing_line(std::string_view line, std::size_t name_window) {
  if (name_window == 0) name_window = kNameWindow;

  // Most lines that do not start an entry fail on their first two
  // characters; a newline or a missing character lies below both ranges.
  if (line.size() < 2) return false;
  const int first = signed_code(line[0]);
  const int second = signed_code(line[1]);
  if (first < kFirstLow || first > kFirstHigh || second < kSecondLow ||
      second > kSecondHigh) {
    return false;
  }

  // A prompt or menu title: its head is the whole word, no newline in it.
  for (const std::string_view rejected : kRejectedHeads) {
    if (starts_with(line, rejected)) return false;
  }
  // A modem or mailer response.
  for (const std::string_view reply : kModemReplies) {
    if (line.size() == reply.size() && starts_with(line, reply)) return false;
  }
  // The questions asked of the first bytes, one bit a byte.
  const byte_words::head_bits<> head(line);
  static_assert(kLeadLength <= byte_words::head_bits<>::kSize);

  // Separators in the head and status words in the lead, which both end
  // early at the newline.
  const std::uint32_t newlines = head.equal('\n');
  const std::size_t lead_length =
      std::min({kLeadLength, line.size(),
                static_cast<std::size_t>(std::countr_zero(newlines))});
  const std::string_view lead = line.substr(0, lead_length);
  if (lead.size() >= kHeadLength) {
    // The usual whole head, its bytes looked up at once.
    static_assert(kHeadLength == 4);
    const unsigned char meanings = meaning_of(lead[0]) | meaning_of(lead[1]) |
                                   meaning_of(lead[2]) | meaning_of(lead[3]);
    if ((meanings & kSeparator) != 0) return false;
  } else {
    for (const char c : lead) {
      if ((meaning_of(c) & kSeparator) != 0) return false;
    }
  }
  std::uint32_t letters = head.equal_any(kStatusLetters);
  letters &= (std::uint32_t{1} << lead_length) - 1;
  for (; letters != 0; letters &= letters - 1) {
    std::string_view rest = lead;
    rest.remove_prefix(static_cast<std::size_t>(std::countr_zero(letters)));
    if (status_word_at(rest)) return false;
  }

  // The first space, which most lines hold in the head.
  const std::uint32_t spaces = head.equal(' ');

  // Blank window: a short first word followed by a single blank and more
  // text is prose; a short word followed by a run of blanks is a name.
  const std::string_view window = line.substr(0, name_window);
  const std::size_t space =
      spaces != 0 ? static_cast<std::size_t>(std::countr_zero(spaces))
                  : byte_words::find(window, ' ');
  if (space < window.size() && space + 1 < name_window) {
    if (space + 1 >= line.size()) return false;
    const char after = line[space + 1];
    if (after != ' ' && after != '\n') return false;
  }

  // The first word is a file name: no lowercase, "*" or ":", not a number.
  // It ends at the first space or newline, which most lines hold in the
  // head.
  const std::uint32_t word_ends = spaces | newlines;
  if (word_ends != 0) {
    // The word's bytes, asked of the head all at once.
    const std::uint32_t word = (word_ends & (~word_ends + 1)) - 1;
    const std::uint32_t forbidden =
        head.in_range('a', 'z') | head.equal_any(kForbiddenMarks);
    if ((forbidden & word) != 0) return false;
    return (head.in_range('0', '9') & word) != word;
  }
  const std::size_t word_length = byte_words::find_any(line, " \n");
  unsigned char seen = 0;
  for (const char c : std::string_view(line.data(), word_length)) {
    const unsigned char meaning = meaning_of(c);
    if ((meaning & kForbidden) != 0) return false;
    seen |= meaning;
  }
  return (seen & kNotADigit) != 0;
}

}  // namespace listprep

namespace listprep {
namespace {

// True when TEXT holds WORD, ASCII letters compared without case.
bool holds_folded(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && lowered(text[at + i]) == word[i]) ++i;
    if (i == word.size()) return true;
  }
  return false;
}

constexpr bool is_letter_or_digit(char c) {
  const int u = byte_code(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
         (u >= 'a' && u <= 'z');
}

// Bytes that rules and frames are drawn with: ASCII dashes, equals signs
// and the like, and the PC's shades and box-drawing characters.
constexpr bool is_rule_byte(char c) {
  const int u = byte_code(c);
  return std::string_view("-=_*~+#.:|<>/\\").find(c) !=
             std::string_view::npos ||
         (u >= 0xb0 && u <= 0xdf);
}

// What the text of a rejected line (without its newline) plainly is, or
// none when it is nothing in particular.
drop_reason plain_kind(std::string_view text) {
  std::size_t rule_bytes = 0;
  bool letters = false;
  bool solid = false;
  bool digits = false;
  for (const char c : text) {
    if (is_rule_byte(c)) ++rule_bytes;
    if (is_letter_or_digit(c)) letters = true;
    if (c >= '0' && c <= '9') digits = true;
    if (c != ' ' && byte_code(c) > ' ') solid = true;
  }
  if (!solid) return drop_reason::blank;
  if (!letters && rule_bytes >= 3) return drop_reason::separator;

  const std::string_view trimmed = text.substr(text.find_first_not_of(' '));
  static constexpr auto kModemTexts =
      words_where<kModemWords, &modem_word::default_rule>();
  for (const std::string_view word : kModemTexts) {
    if (trimmed.starts_with(word) && trimmed.size() <= word.size() + 16) {
      return drop_reason::modem;
    }
  }

  if (digits && (holds_folded(text, "total") ||
                 (holds_folded(text, "file") && holds_folded(text, "bytes")))) {
    return drop_reason::total;
  }

  int columns = 0;
  for (const std::string_view word : {"name", "size", "date", "desc"}) {
    if (holds_folded(text, word)) ++columns;
  }
  if (columns >= 2 || holds_folded(text, "file area") ||
      holds_folded(text, "files area") || holds_folded(text, "file section")) {
    return drop_reason::header;
  }

  // A question, a hotkey in brackets, or a line that ends with a colon and
  // at most a short answer.
  const std::size_t colon = text.rfind(':');
  const bool hotkey = [text] {
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
      if (text[at] == '[' && text[at + 2] == ']') return true;
    }
    return false;
  }();
  if (text.find('?') != std::string_view::npos || hotkey ||
      (colon != std::string_view::npos && text.size() - colon <= 4)) {
    return drop_reason::prompt;
  }
  return drop_reason::none;
}

// Why the first two characters of LINE (TEXT without its newline) reject
// it, or none.
drop_reason start_reason(std::string_view line, std::string_view text) {
  const int first = line.empty() ? -1 : signed_code(line[0]);
  const int second = line.size() < 2 ? -1 : signed_code(line[1]);
  if (line.size() >= 2 && first >= kFirstLow && first <= kFirstHigh &&
      second >= kSecondLow && second <= kSecondHigh) {
    return drop_reason::none;
  }
  if (first >= 0 && first <= ' ') return drop_reason::indented;
  const bool lower =
      (first >= 'a' && first <= 'z') || (second >= 'a' && second <= 'z');
  if (!lower) return drop_reason::other;
  return text.find(' ') != std::string_view::npos ? drop_reason::prose
                                                  : drop_reason::lowercase;
}

// Why the first word WORD rejects its line, or none.
drop_reason first_word_reason(std::string_view word) {
  bool all_digits = true;
  for (const char c : word) {
    if ((c >= 'a' && c <= 'z') || c == '*' || c == ':') {
      return drop_reason::lowercase;
    }
    all_digits = all_digits && c >= '0' && c <= '9';
  }
  return all_digits ? drop_reason::number : drop_reason::none;
}

}  // namespace

drop_reason rejection_reason(std::string_view line, std::size_t name_window) {
  if (name_window == 0) name_window = kNameWindow;
  const std::string_view text = line.substr(0, line.find('\n'));
  // Rules that say what a line is, when it is nothing they name, defer to
  // what it plainly is.
  const auto unless_plain = [text](drop_reason rule) {
    const drop_reason kind = plain_kind(text);
    return kind != drop_reason::none ? kind : rule;
  };

  const drop_reason start = start_reason(line, text);
  if (start != drop_reason::none) return unless_plain(start);

  for (const std::string_view rejected : kRejectedHeads) {
    if (line.starts_with(rejected)) return drop_reason::prompt;
  }
  for (const std::string_view reply : kModemReplies) {
    if (line == reply) return drop_reason::modem;
  }

  const std::string_view lead = text.substr(0, kLeadLength);
  for (const char c : lead.substr(0, kHeadLength)) {
    if (kSeparators.find(c) != std::string_view::npos) {
      return drop_reason::separator;
    }
  }
  for (std::size_t at = 0; at < lead.size(); ++at) {
    for (const std::string_view word : kStatusWords) {
      if (lead.substr(at).starts_with(word)) return drop_reason::status;
    }
  }

  const std::size_t space = line.find(' ');
  if (space < std::min(line.size(), name_window) && space + 1 < name_window) {
    if (space + 1 >= line.size() ||
        (line[space + 1] != ' ' && line[space + 1] != '\n')) {
      return unless_plain(drop_reason::prose);
    }
  }

  const drop_reason word = first_word_reason(text.substr(0, text.find(' ')));
  return word != drop_reason::none ? unless_plain(word) : drop_reason::none;
}

}  // namespace listprep
