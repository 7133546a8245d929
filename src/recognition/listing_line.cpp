#include "recognition/listing_line.h"

#include <array>

#include "text/bytes.h"

namespace listprep {
namespace {

// The first COUNT characters of LINE, ending early at its newline.
std::string_view view_before_newline(std::string_view line, std::size_t count) {
  line = line.substr(0, count);
  return line.substr(0, line.find('\n'));
}

bool is_lowercase(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::array<std::string_view, 5> kRejectedWords = {
    "MISSING", "DELETED", "DISCONNECT", "INVALID C", "Missing"};

}  // namespace

bool is_listing_line(std::string_view line, std::size_t name_window) {
  if (name_window == 0) name_window = 8;
  const std::string_view head = view_before_newline(line, 4);
  const std::string_view lead = view_before_newline(line, 24);

  // Prompts and menu titles.
  if (head == "Down" || head == "MAIN") return false;
  // Status words near the start of the line.
  for (std::string_view word : kRejectedWords) {
    if (lead.find(word) != std::string_view::npos) return false;
  }
  // Separators, boxes, paths and lists.
  if (head.find_first_of("=<>/,;") != std::string_view::npos) return false;

  // The first character must lie in "0".."^", the second in "+".."_";
  // bytes above 127 count as below either range.
  const int first = line.empty() ? 0 : signed_code(line[0]);
  if (first < '0' || first > '^') return false;
  const int second = head.size() < 2 ? 0 : signed_code(head[1]);
  if (second < '+' || second > '_') return false;

  // Modem and mailer responses.
  if (line == "OK\n" || line == "@D\n") return false;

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
  const std::string_view word = line.substr(0, line.find_first_of(" \n"));
  bool digits_only = true;
  for (char c : word) {
    if (is_lowercase(c) || c == '*' || c == ':') return false;
    if (!is_digit(c)) digits_only = false;
  }
  return !digits_only;
}

}  // namespace listprep
