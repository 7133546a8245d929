#include "recognition/listing_line.h"

#include <array>

#include "settings.h"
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
// Characters of separators, boxes, paths and lists, which no head holds.
constexpr std::string_view kSeparators = "=<>/,;";
// Status words that mark a line within its lead as a message.
constexpr std::string_view kStatusWords[] = {"MISSING", "DELETED",
                                             "DISCONNECT", "INVALID C",
                                             "Missing"};
// Whole lines of modem and mailer responses.
constexpr std::string_view kModemReplies[] = {"OK\n", "@D\n"};

// What a byte means to the test.
enum : unsigned char {
  kEndsWord = 1,      // a space or newline
  kForbidden = 2,     // lowercase, "*" or ":", which no file name holds
  kNotADigit = 4,     // a first word of digits only is a number
  kSeparator = 8,     // one of kSeparators
  kStartsStatus = 16, // the first letter of a status word
};

constexpr std::array<unsigned char, 256> kMeaning = [] {
  std::array<unsigned char, 256> meaning{};
  for (int c = 0; c < 256; ++c) {
    unsigned char m = 0;
    if (c == ' ' || c == '\n') m |= kEndsWord;
    if ((c >= 'a' && c <= 'z') || c == '*' || c == ':') m |= kForbidden;
    if (c < '0' || c > '9') m |= kNotADigit;
    meaning[static_cast<std::size_t>(c)] = m;
  }
  for (const char c : kSeparators) {
    meaning[static_cast<unsigned char>(c)] |= kSeparator;
  }
  for (const std::string_view word : kStatusWords) {
    meaning[static_cast<unsigned char>(word.front())] |= kStartsStatus;
  }
  return meaning;
}();

unsigned char meaning_of(char c) { return kMeaning[static_cast<unsigned char>(c)]; }

// The first COUNT characters of LINE, ending early at its newline.
std::string_view before_newline(std::string_view line, std::size_t count) {
  std::size_t end = 0;
  while (end < count && end < line.size() && line[end] != '\n') ++end;
  return line.substr(0, end);
}

// True when a status word lies within LEAD.
bool has_status_word(std::string_view lead) {
  for (std::size_t i = 0; i < lead.size(); ++i) {
    if ((meaning_of(lead[i]) & kStartsStatus) == 0) continue;
    for (const std::string_view word : kStatusWords) {
      if (lead.substr(i).starts_with(word)) return true;
    }
  }
  return false;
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

  const std::string_view head = before_newline(line, kHeadLength);
  for (const std::string_view rejected : kRejectedHeads) {
    if (head == rejected) return false;
  }
  for (const char c : head) {
    if ((meaning_of(c) & kSeparator) != 0) return false;
  }
  for (const std::string_view reply : kModemReplies) {
    if (line == reply) return false;
  }
  if (has_status_word(before_newline(line, kLeadLength))) return false;

  // Blank window: a short first word followed by a single blank and more
  // text is prose; a short word followed by a run of blanks is a name.
  const std::string_view window = line.substr(0, name_window);
  const std::size_t space = window.find(' ');
  if (space != std::string_view::npos && space + 1 < name_window) {
    if (space + 1 >= line.size()) return false;
    const char after = line[space + 1];
    if (after != ' ' && after != '\n') return false;
  }

  // The first word is a file name: no lowercase, "*" or ":", not a number.
  unsigned char seen = 0;
  for (const char c : line) {
    const unsigned char meaning = meaning_of(c);
    if ((meaning & kEndsWord) != 0) break;
    if ((meaning & kForbidden) != 0) return false;
    seen |= meaning;
  }
  return (seen & kNotADigit) != 0;
}

}  // namespace listprep
