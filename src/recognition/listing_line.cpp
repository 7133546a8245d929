#include "recognition/listing_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "settings.h"
#include "text/byte_words.h"
#include "text/bytes.h"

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
static_assert(
    [] {
      for (const std::string_view head : kRejectedHeads) {
        if (head.size() != kHeadLength) return false;
      }
      return true;
    }(),
    "a rejected head is a whole head");
static_assert(kHeadLength <= kLeadLength && kNameWindow > 0);
// Characters of separators, boxes, paths and lists, which no head holds.
constexpr std::string_view kSeparators = "=<>/,;";
// Status words that mark a line within its lead as a message.
constexpr std::string_view kStatusWords[] = {"MISSING", "DELETED", "DISCONNECT",
                                             "INVALID C", "Missing"};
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
    if ((c >= 'a' && c <= 'z') || c == '*' || c == ':') m |= kForbidden;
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
  for (const char c : lead.substr(0, kHeadLength)) {
    if ((meaning_of(c) & kSeparator) != 0) return false;
  }
  std::uint32_t letters = 0;
  for (const char c : kStatusLetters) letters |= head.equal(c);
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
  const std::size_t word_length =
      word_ends != 0 ? static_cast<std::size_t>(std::countr_zero(word_ends))
                     : byte_words::find_any(line, " \n");
  unsigned char seen = 0;
  for (const char c : std::string_view(line.data(), word_length)) {
    const unsigned char meaning = meaning_of(c);
    if ((meaning & kForbidden) != 0) return false;
    seen |= meaning;
  }
  return (seen & kNotADigit) != 0;
}

}  // namespace listprep
