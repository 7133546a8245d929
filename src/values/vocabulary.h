// The words listings use around their entries, in one table each: the
// words that head columns or label fields ("Size:", "D/L:"), and a
// modem's replies and commands.  The rules of both layouts read these
// tables; each row says which rules take the word.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "text/bytes.h"

namespace listprep {

// The field a label names, where a label's value is kept as a field.
enum class labelled : unsigned char { none, size, date, count, cost, crc };

struct field_word {
  std::string_view word;  // lower case; compared case-folded
  bool heading;           // heads a column in a header row
  bool label;             // names a field when followed by a colon
  labelled names;         // the field its label's value goes to
};

inline constexpr field_word kFieldWords[] = {
    {"name", true, true, labelled::none},
    {"filename", true, true, labelled::none},
    {"file", true, true, labelled::none},
    {"files", true, false, labelled::none},
    {"size", true, true, labelled::size},
    {"bytes", true, true, labelled::size},
    {"date", true, true, labelled::date},
    {"desc", true, true, labelled::none},
    {"description", true, true, labelled::none},
    {"dl", true, true, labelled::count},
    {"dls", true, true, labelled::count},
    {"d/l", true, true, labelled::count},
    {"downloads", true, true, labelled::count},
    {"dnlds", true, true, labelled::count},
    {"dwnlds", true, true, labelled::count},
    {"cost", true, true, labelled::cost},
    {"ext", true, false, labelled::none},
    {"time", true, true, labelled::none},
    {"uploaded", true, true, labelled::date},
    {"uploader", true, true, labelled::none},
    {"#", true, false, labelled::none},
    {"no.", true, false, labelled::none},
    {"num", true, false, labelled::none},
    {"type", true, true, labelled::none},
    {"length", true, false, labelled::none},
    {"len", true, false, labelled::none},
    {"title", true, false, labelled::none},
    {"comments", true, false, labelled::none},
    {"area", true, true, labelled::none},
    {"crc", true, true, labelled::crc},
    {"author", true, true, labelled::none},
    {"filesize", true, false, labelled::none},
    {"volume", true, true, labelled::none},
    {"disk", true, true, labelled::none},
    {"program", true, false, labelled::none},
    {"downloaded", true, true, labelled::count},
    {"size/date", true, false, labelled::none},
    {"ul", true, true, labelled::none},
    {"by", true, true, labelled::none},
    {"added", true, true, labelled::date},
    {"uled", true, true, labelled::date},
    {"pts", true, true, labelled::none},
    {"points", true, true, labelled::none},
    {"&", true, false, labelled::none},
    {"dl's", false, true, labelled::count},
    {"from", false, true, labelled::none},
    {"updated", false, true, labelled::none},
    {"times", false, true, labelled::count},
    {"hits", false, true, labelled::count},
    {"count", false, true, labelled::count},
    {"accesses", false, true, labelled::count},
};

inline constexpr std::size_t kLongestFieldWord = [] {
  std::size_t longest = 0;
  for (const field_word& row : kFieldWords) {
    longest = std::max(longest, row.word.size());
  }
  return longest;
}();

// Words that boards and catalogues write where a file's name could stand
// but that name no file: status words, the headings of areas and pages.
// Lower case; compared case-folded, as whole words without an extension.
inline constexpr std::string_view kNeverNames[] = {
    "missing", "deleted", "offline",    "invalid", "directory",
    "area",    "volume",  "page",       "total",   "totals",
    "listing", "section", "conference",
};

// The words a board's pause and command prompts start with: "More
// (Y/n/=)?", "Press [Enter]", "Continue?".  Programs bear such names too
// ("More", "Next"), so a prompt word is no name only as a prompt: before
// a choice of keys, or with a question mark or colon after it.
inline constexpr std::string_view kPromptWords[] = {
    "more",  "continue", "press", "abort",  "next",   "quit",   "stop",
    "pause", "hit",      "enter", "return", "select", "choice", "command",
};

struct modem_word {
  std::string_view word;
  bool default_rule;   // the default layout's rules drop a line starting so
  bool inferred_rule;  // the inferred layout's rules drop a line of it
};

// A modem's replies and the commands sent to it, as a capture shows them.
inline constexpr modem_word kModemWords[] = {
    {"OK", true, true},          {"CONNECT", true, true},
    {"RING", true, true},        {"RINGING", false, true},
    {"BUSY", true, true},        {"ERROR", true, true},
    {"NO CARRIER", true, true},  {"CARRIER", false, true},
    {"NO DIALTONE", true, true}, {"NO DIAL TONE", true, true},
    {"NO ANSWER", true, true},   {"@D", true, true},
    {"ATZ", true, false},        {"ATDT", true, false},
    {"ATH", true, false},        {"AT&", true, false},
    {"+++", true, false},
};

// The words of the rows of TABLE whose flag TAKEN is set, as an array of
// their own for a rule to loop over: words_where<kModemWords,
// &modem_word::inferred_rule>(), words_where<kFieldWords,
// &field_word::label>().
template <const auto& table, auto taken>
constexpr auto words_where() {
  constexpr std::size_t kCount = [] {
    std::size_t n = 0;
    for (const auto& row : table) n += row.*taken ? 1 : 0;
    return n;
  }();
  std::array<std::string_view, kCount> words{};
  std::size_t n = 0;
  for (const auto& row : table) {
    if (row.*taken) words[n++] = row.word;
  }
  return words;
}

// A list of lower-case words, looked up in any case; most words turn
// away at their first byte.
class folded_words {
 public:
  constexpr explicit folded_words(std::span<const std::string_view> list)
      : list_(list) {
    for (const std::string_view word : list) {
      const auto first = static_cast<unsigned char>(word[0]);
      initials_[first] = true;
      if (first >= 'a' && first <= 'z') initials_[first - 'a' + 'A'] = true;
    }
  }

  // False where WORD is surely none of the words.
  constexpr bool may_hold(std::string_view word) const {
    return !word.empty() && initials_[static_cast<unsigned char>(word[0])];
  }
  bool holds(std::string_view word) const {
    return may_hold(word) &&
           std::any_of(list_.begin(), list_.end(), [word](std::string_view w) {
             return equal_folded(word, w);
           });
  }

 private:
  std::span<const std::string_view> list_;
  std::array<bool, 256> initials_{};
};

}  // namespace listprep
