#include "reference_conversion.h"

#include <algorithm>
#include <cstddef>

#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep::reference {
namespace {

constexpr std::size_t kRawLine = 999;
constexpr std::size_t kView = 80;
constexpr std::size_t kPiece = 199;
constexpr std::size_t kCapacity = 4999;
constexpr std::size_t kWidth = 78;
constexpr std::size_t kWindow = 8;

// The capture as the text-file conventions present it: no carriage
// returns, nothing from the first Ctrl-Z on.
std::string cleaned(std::string_view capture) {
  capture = capture.substr(0, capture.find('\x1a'));
  std::string text;
  for (char c : capture) {
    if (c != '\r') text += c;
  }
  return text;
}

// fgets over a string.
class stream {
 public:
  explicit stream(std::string text) : text_(std::move(text)) {}
  bool gets(std::string& line, std::size_t max) {
    if (at_ >= text_.size()) return false;
    std::size_t n = 0;
    while (n < max && at_ + n < text_.size()) {
      if (text_[at_ + n++] == '\n') break;
    }
    line.assign(text_, at_, n);
    at_ += n;
    return true;
  }
  int peek() const {
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

bool listing_line(const std::string& line) {
  std::string head = line;
  substring(head, 4, 1);
  std::string lead = line;
  substring(lead, 24, 1);
  if (head == "Down" || head == "MAIN") return false;
  for (const char* word :
       {"MISSING", "DELETED", "DISCONNECT", "INVALID C", "Missing"}) {
    if (lead.find(word) != std::string::npos) return false;
  }
  for (char c : head) {
    if (c == '=' || c == '<' || c == '>' || c == '/' || c == ',' || c == ';') {
      return false;
    }
  }
  const int first = line.empty() ? 0 : signed_code(line[0]);
  if (first < 48 || first > 94) return false;
  const int second = head.size() < 2 ? 0 : signed_code(head[1]);
  if (second < 43 || second > 95) return false;
  if (line == "OK\n" || line == "@D\n") return false;
  for (std::size_t p = 0; p < kWindow && p < line.size(); ++p) {
    if (line[p] != ' ') continue;
    if (p + 1 < kWindow) {
      if (p + 1 >= line.size()) return false;
      if (line[p + 1] != ' ' && line[p + 1] != '\n') return false;
    }
    break;
  }
  bool digits = true;
  for (std::size_t i = 0; i < line.size() && line[i] != ' ' && line[i] != '\n';
       ++i) {
    const char c = line[i];
    if ((c >= 'a' && c <= 'z') || c == '*' || c == ':') return false;
    if (c < '0' || c > '9') digits = false;
  }
  return !digits;
}

void join(std::string& description, const std::string& piece) {
  std::size_t end = description.size();
  while (end > 0 && !is_kept(description[end - 1])) --end;
  description.resize(end);
  if (end > 0 && end < kCapacity) description += ' ';
  if (piece.size() > 1 && description.size() < kCapacity) {
    description += piece.substr(0, kCapacity - description.size());
  }
}

void place(std::string& line, const std::string& field, std::size_t column) {
  std::size_t used = line.size();
  while (used > 0 && line[used - 1] == ' ') --used;
  if (used > column || (used == column && !field.empty() && field[0] != ' ')) {
    column = used + 1;
  }
  insert_at_column(line, field, column);
}

}  // namespace

result convert(std::string_view capture) {
  result out;
  stream in(cleaned(capture));
  std::string raw;
  const std::string prefix = std::string(30, ' ') + " | ";
  while (in.gets(raw, kRawLine)) {
    if (!listing_line(raw.substr(0, kView))) continue;

    std::string work = raw;
    std::string name, size, date;
    take_word(work, name);
    take_word(work, size);
    pad_left(size, 7 - static_cast<int>(std::min<std::size_t>(size.size(), 7)),
             ' ');
    take_word(work, date);
    substring(date, 8, 1);

    std::string description = work;
    for (std::string piece;;) {
      const int next = in.peek();
      if (next < 0 || next > 32 || next == 10 || next == 12) break;
      in.gets(piece, kPiece);
      trim_leading_spaces(piece);
      if (!piece.empty() && piece[0] == '|') {
        delete_chars(piece, 1, 1);
        trim_leading_spaces(piece);
        if (!piece.empty() && signed_code(piece[0]) < 0) break;
        if (!piece.empty() && piece[0] == '\n') continue;
      }
      squeeze_blanks(piece);
      join(description, piece);
      cut_at_marker(description, "Upload");
      cut_at_marker(description, "Upl:");
    }

    std::string line = name;
    place(line, size, 14);
    place(line, date, 23);
    place(line, description, 33);
    std::string rest;
    wrap_at_width(line, kWidth, rest);
    trim_trailing(line);
    out.listing += line + "\r\n";
    out.console += name + "\n";
    for (;;) {
      trim_leading_spaces(rest);
      if (rest.empty() || rest.compare(0, 3, "===") == 0) break;
      std::string next_line = prefix + rest;
      wrap_at_width(next_line, kWidth, rest);
      if (!rest.empty() && next_line.size() < prefix.size()) {
        // The only break is inside the prefix: break the word hard.
        std::string whole = next_line + " " + rest;
        rest = whole.substr(kWidth);
        whole.resize(kWidth);
        next_line = whole;
      }
      trim_trailing(next_line);
      out.listing += next_line + "\r\n";
    }
  }
  return out;
}

}  // namespace listprep::reference
