// The reference conversion, written step by step from the rules of the
// listing format with its own byte tests and its own string editing.  It
// shares no code with the library: where the two disagree, one of them has
// a rule wrong.  Nothing here is meant to be fast.
#include "reference_conversion.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace listprep::reference {
namespace {

// Sizes and settings of the conversion.
constexpr std::size_t kLinePiece = 999;     // longest line read at once
constexpr std::size_t kView = 80;           // what the listing-line test sees
constexpr std::size_t kWindow = 8;          // the blank window of that test
constexpr std::size_t kContinuation = 199;  // longest continuation piece
constexpr std::size_t kDescription = 4999;  // longest description
constexpr std::size_t kWidth = 78;          // longest listing line
constexpr std::size_t kBarColumn = 32;      // 1-based column of the bar

// ---------------------------------------------------------------------
// Bytes.  Captures are 8-bit; the rules compare bytes as signed values, so
// codes 128 to 255 are negative here.

int code_of(char c) {
  const int unsigned_code = static_cast<unsigned char>(c);
  return unsigned_code >= 128 ? unsigned_code - 256 : unsigned_code;
}

// Survives a trailing trim: "!" to "z".
bool kept(char c) { return code_of(c) >= 33 && code_of(c) <= 122; }

bool lowercase(char c) { return c >= 'a' && c <= 'z'; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------
// The string routines, each on its own.

// The COUNT characters from 1-based START, ending early at a newline or at
// the end; a start of 0 counts the position before the first character.
std::string substring(const std::string& text, std::size_t count,
                      std::size_t start) {
  std::string result;
  std::size_t position = start;  // 1-based position of the next character
  for (std::size_t taken = 0; taken < count; ++taken, ++position) {
    if (position == 0) continue;
    if (position > text.size()) break;
    const char c = text[position - 1];
    if (c == '\n') break;
    result += c;
  }
  return result;
}

// Moves the first word of TEXT into the result: the characters up to a
// space, a newline or the end.  TEXT loses the word, the character that
// ended it, the spaces after that, and everything from its next newline on.
std::string take_word(std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
  const std::string word = text.substr(0, end);
  std::size_t next = end < text.size() ? end + 1 : end;
  while (next < text.size() && text[next] == ' ') ++next;
  text = text.substr(next);
  const std::size_t newline = text.find('\n');
  if (newline != std::string::npos) text.erase(newline);
  return word;
}

void trim_leading_spaces(std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  text.erase(0, first);
}

// Ends TEXT after its last kept character; leaves a text without any alone.
void trim_trailing(std::string& text) {
  for (std::size_t end = text.size(); end > 0; --end) {
    if (kept(text[end - 1])) {
      text.erase(end);
      return;
    }
  }
}

// Every character outside 33..127 (the end of the text counted as one)
// becomes a space, and a space after a space is dropped.
void squeeze_blanks(std::string& text) {
  std::string result;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const int code = i < text.size() ? code_of(text[i]) : 0;
    const char c = code >= 33 && code <= 127 ? text[i] : ' ';
    if (c == ' ' && !result.empty() && result.back() == ' ') continue;
    result += c;
  }
  text = result;
}

// Puts INSERTION at 0-based COLUMN; a shorter text is first padded with
// spaces to COLUMN + 2.
void insert_at_column(std::string& text, const std::string& insertion,
                      std::size_t column) {
  if (text.size() < column) text.resize(column + 2, ' ');
  text.insert(column, insertion);
}

// Breaks LINE at the last space at positions 1..WIDTH and returns what
// follows it.  A line of at most WIDTH characters stays whole; a line with
// no such space is broken hard after WIDTH characters.
std::string wrap_at_width(std::string& line, std::size_t width) {
  if (line.size() <= width) return std::string();
  for (std::size_t p = width; p >= 1; --p) {
    if (line[p] == ' ') {
      std::string rest = line.substr(p + 1);
      line.erase(p);
      return rest;
    }
  }
  std::string rest = line.substr(width);
  line.erase(width);
  return rest;
}

// Ends TEXT before the first MARKER in it, if there is one.
void cut_at_marker(std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  if (at != std::string::npos) text.erase(at);
}

// ---------------------------------------------------------------------
// The capture as a text file: a Ctrl-Z ends it, lines end with LF or
// CR LF (or with CR alone when the first 64 KiB hold a CR and no LF), and
// every other carriage return vanishes; or, on the screen, each line is
// replayed onto a row of cells.

// The lines of TEXT, each with whether a line end closed it.
std::vector<std::pair<std::string, bool>> split_lines(const std::string& text) {
  const std::string probe = text.substr(0, 64 * 1024);
  const bool cr_alone = probe.find('\r') != std::string::npos &&
                        probe.find('\n') == std::string::npos;
  std::vector<std::pair<std::string, bool>> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // CR LF ends a line as LF does, its CR going with it.
      if (!line.empty() && line.back() == '\r' && !cr_alone) line.pop_back();
      lines.emplace_back(line, true);
      line.clear();
    } else if (c == '\r' && cr_alone) {
      lines.emplace_back(line, true);
      line.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.emplace_back(line, false);
  return lines;
}

// LINE as the screen showed it: a row of at most 4096 cells.
std::string replay(const std::string& line) {
  const std::size_t width = 4096;
  std::string row;
  std::size_t cursor = 0;
  const auto put = [&](char c) {
    if (cursor >= width) return;
    if (row.size() <= cursor) row.resize(cursor + 1, ' ');
    row[cursor++] = c;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\r') {
      cursor = 0;
    } else if (c == '\b') {
      if (cursor > 0) --cursor;
    } else if (c == '\t') {
      const std::size_t stop = std::min((cursor / 8 + 1) * 8, width);
      if (row.size() < stop) row.resize(stop, ' ');
      cursor = stop;
    } else if (c == '\x1b') {
      if (i + 1 >= line.size()) break;
      if (line[++i] != '[') continue;
      // A control sequence: parameters, intermediates, a final byte.
      std::string parameters;
      std::size_t j = i + 1;
      while (j < line.size() && line[j] >= 0x30 && line[j] <= 0x3f) {
        parameters += line[j++];
      }
      while (j < line.size() && line[j] >= 0x20 && line[j] <= 0x2f) ++j;
      if (j >= line.size()) break;  // the line ends inside it
      const char final_byte = line[j];
      if (final_byte < 0x40 || final_byte > 0x7e) {
        i = j - 1;  // broken off: the byte counts as itself
        continue;
      }
      i = j;
      std::size_t digits = 0;
      while (digits < parameters.size() && parameters[digits] >= '0' &&
             parameters[digits] <= '9') {
        ++digits;
      }
      const bool given = digits > 0;
      const std::size_t n =
          given ? std::min<std::size_t>(
                      std::stoull(parameters.substr(
                          0, std::min<std::size_t>(digits, 12))),
                      1000000)
                : 0;
      const std::size_t count = std::max<std::size_t>(n, 1);
      if (final_byte == 'C') cursor = std::min(cursor + count, width);
      if (final_byte == 'D') cursor = cursor > count ? cursor - count : 0;
      if (final_byte == 'G') cursor = std::min(count - 1, width);
      if (final_byte == 'K' && n == 0 && row.size() > cursor)
        row.resize(cursor);
      if (final_byte == 'K' && n == 1) {
        for (std::size_t k = 0; k <= cursor && k < row.size(); ++k)
          row[k] = ' ';
      }
      if (final_byte == 'K' && n == 2) row.clear();
    } else {
      put(c);
    }
  }
  return row;
}

class capture_file {
 public:
  capture_file(std::string_view bytes, bool screen) {
    const std::string text(bytes.substr(0, bytes.find('\x1a')));
    for (const auto& [line, ended] : split_lines(text)) {
      if (screen) {
        text_ += replay(line);
      } else {
        for (const char c : line) {
          if (c != '\r') text_ += c;
        }
      }
      if (ended) text_ += '\n';
    }
  }

  // Reads a line of at most MAX characters, its newline included when it
  // fits; false at the end of the file.
  bool read_line(std::string& line, std::size_t max) {
    if (at_ == text_.size()) return false;
    line.clear();
    while (line.size() < max && at_ < text_.size()) {
      line += text_[at_++];
      if (line.back() == '\n') break;
    }
    return true;
  }

  // The next character's code without taking it (codes 128 to 255 as
  // they are), or -1 at the end.
  int peek() const {
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// ---------------------------------------------------------------------
// The listing-line test, one rule at a time.

bool head_contains_any_of(const std::string& head, const std::string& set) {
  return head.find_first_of(set) != std::string::npos;
}

bool is_listing_line(const std::string& line) {
  const std::string head = substring(line, 4, 1);
  const std::string lead = substring(line, 24, 1);

  // 1 and 3: menus.
  if (head == "Down" || head == "MAIN") return false;
  // 2: status words near the start.
  for (const char* word :
       {"MISSING", "DELETED", "DISCONNECT", "INVALID C", "Missing"}) {
    if (lead.find(word) != std::string::npos) return false;
  }
  // 4: separator and prompt characters.
  if (head_contains_any_of(head, "=<>/,;")) return false;
  // 5: the first character, "0" to "^".
  const int first = line.empty() ? 0 : code_of(line[0]);
  if (first < 48 || first > 94) return false;
  // 6: the second character, "+" to "_".
  const int second = head.size() < 2 ? 0 : code_of(head[1]);
  if (second < 43 || second > 95) return false;
  // 7: acknowledgements.
  if (line == "OK\n" || line == "@D\n") return false;
  // 8: a short first word followed by one blank and more text is prose.
  const std::size_t space = line.substr(0, kWindow).find(' ');
  if (space != std::string::npos && space + 1 < kWindow) {
    if (space + 1 == line.size()) return false;
    const char after = line[space + 1];
    if (after != ' ' && after != '\n') return false;
  }
  // 9 and 10: what the first word is made of.
  std::string first_word;
  for (const char c : line) {
    if (c == ' ' || c == '\n') break;
    first_word += c;
  }
  bool all_digits = true;
  for (const char c : first_word) {
    if (lowercase(c) || c == '*' || c == ':') return false;
    if (!digit(c)) all_digits = false;
  }
  return !all_digits;
}

// ---------------------------------------------------------------------
// The entry: split, gathered, written.

struct entry {
  std::string name, size, date, description;
};

entry split_entry(const std::string& line) {
  entry e;
  std::string work = line;
  e.name = take_word(work);
  e.size = take_word(work);
  if (e.size.size() < 7) e.size.insert(0, 7 - e.size.size(), ' ');
  e.date = substring(take_word(work), 8, 1);
  e.description = work;
  return e;
}

// Joins a cleaned continuation PIECE onto DESCRIPTION with one space, after
// trimming what is not kept from the description's end.  A piece of one
// character (a blank line) adds only the space.  The description never
// grows past its capacity.
void append_with_space(std::string& description, const std::string& piece) {
  std::size_t end = description.size();
  while (end > 0 && !kept(description[end - 1])) --end;
  description.erase(end);
  if (!description.empty() && description.size() < kDescription) {
    description += ' ';
  }
  if (piece.size() > 1 && description.size() < kDescription) {
    description += piece.substr(0, kDescription - description.size());
  }
}

// Reads the continuation lines that follow an entry line and joins them
// onto its description, cutting the uploader credit.
void gather_continuation(capture_file& capture, std::string& description) {
  std::string piece;
  for (;;) {
    const int next = capture.peek();
    if (next < 0 || next > 32 || next == '\n' || next == '\f') return;
    capture.read_line(piece, kContinuation);
    trim_leading_spaces(piece);
    if (!piece.empty() && piece[0] == '|') {
      piece.erase(0, 1);
      trim_leading_spaces(piece);
      if (!piece.empty() && code_of(piece[0]) < 0) return;
      if (!piece.empty() && piece[0] == '\n') continue;
    }
    squeeze_blanks(piece);
    append_with_space(description, piece);
    cut_at_marker(description, "Upload");
    cut_at_marker(description, "Upl:");
  }
}

// Puts FIELD at COLUMN of the first line.  A field that would run into the
// text before it (a long name or size) goes one space after that text.
void place(std::string& line, const std::string& field, std::size_t column) {
  std::size_t used = line.size();
  while (used > 0 && line[used - 1] == ' ') --used;
  const bool touches = used == column && !field.empty() && field[0] != ' ';
  if (used > column || touches) column = used + 1;
  insert_at_column(line, field, column);
}

void write_entry(const entry& e, std::string& listing, std::string& console) {
  const std::string prefix = std::string(kBarColumn - 2, ' ') + " | ";

  std::string line = e.name;
  place(line, e.size, 14);
  place(line, e.date, 23);
  place(line, e.description, 33);
  std::string rest = wrap_at_width(line, kWidth);
  trim_trailing(line);
  listing += line + "\r\n";
  console += e.name + "\n";

  for (;;) {
    trim_leading_spaces(rest);
    // A separator ends the entry; what came before it stays.
    if (rest.empty() || rest.compare(0, 3, "===") == 0) return;
    std::string continuation = prefix + rest;
    rest = wrap_at_width(continuation, kWidth);
    if (!rest.empty() && continuation.size() < prefix.size()) {
      // The only blank was the prefix's own: break the word at the width.
      continuation = prefix + rest.substr(0, kWidth - prefix.size());
      rest.erase(0, kWidth - prefix.size());
    }
    trim_trailing(continuation);
    listing += continuation + "\r\n";
  }
}

}  // namespace

result convert(std::string_view capture, bool screen) {
  result out;
  capture_file file(capture, screen);
  std::string line;
  while (file.read_line(line, kLinePiece)) {
    if (!is_listing_line(line.substr(0, kView))) continue;
    entry e = split_entry(line);
    gather_continuation(file, e.description);
    write_entry(e, out.listing, out.console);
  }
  return out;
}

}  // namespace listprep::reference
