#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/conversion.h"
#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

void conversion::split_entry() {
  // The fields are taken from a copy of the line, which stays while the
  // continuation lines are read.  The line holds a newline only at its
  // end, and nothing is taken from there on.
  std::string_view line = raw_line_;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::memcpy(line_copy_.data(), line.data(), line.size());
  std::string_view rest(line_copy_.data(), line.size());
  current_.name = next_word(rest);
  // Right-aligned: spaces in front of a short size.
  const std::string_view size = next_word(rest);
  const std::size_t pad = kSizeWidth - std::min(size.size(), kSizeWidth);
  std::memset(size_text_.data(), ' ', kSizeWidth);
  byte_words::copy(size_text_.data() + pad, size.data(), size.size());
  current_.size = std::string_view(size_text_.data(), pad + size.size());
  current_.date_word = next_word(rest);
  current_.date = current_.date_word.substr(0, kDateLength);
  // A watcher is told where the fields stand once the description is
  // gathered; the views are kept in members, so that none has to live
  // through the gathering.
  if (lines_watch_ != nullptr) [[unlikely]] {
    noted_size_ = size;
    noted_rest_ = rest;
  }
  gather_continuation(rest);
  if (lines_watch_ != nullptr) [[unlikely]]
    note_fields();
}

void conversion::write_found(const auto_entry& entry, std::size_t line) {
  found_ = &entry;
  found_line_ = line;
  current_.name = std::string_view(entry.name).substr(0, kRawLineLength);
  char digits[24];
  std::string_view size =
      std::string_view(entry.size).substr(0, kRawLineLength);
  if (entry.size_bytes) {
    const auto end =
        std::to_chars(digits, digits + sizeof digits, *entry.size_bytes);
    size = std::string_view(digits, static_cast<std::size_t>(end.ptr - digits));
  }
  const std::size_t pad = kSizeWidth - std::min(size.size(), kSizeWidth);
  std::memset(size_text_.data(), ' ', kSizeWidth);
  std::memcpy(size_text_.data() + pad, size.data(), size.size());
  current_.size = std::string_view(size_text_.data(), pad + size.size());
  if (entry.date_value) {
    const calendar_date& d = *entry.date_value;
    // MM-DD-YY: each part the last two digits of its number.
    const int parts[] = {d.month, d.day, d.year};
    for (std::size_t i = 0; i < 3; ++i) {
      const int two = (parts[i] % 100 + 100) % 100;
      date_text_[i * 3] = static_cast<char>('0' + two / 10);
      date_text_[i * 3 + 1] = static_cast<char>('0' + two % 10);
      if (i < 2) date_text_[i * 3 + 2] = '-';
    }
    current_.date = std::string_view(date_text_, kDateLength);
  } else {
    current_.date = std::string_view(entry.date).substr(0, kDateLength);
  }
  current_.date_word = entry.date;
  current_.description =
      std::string_view(entry.description).substr(0, kDescriptionCapacity);
  write_entry();
  found_ = nullptr;
}

}  // namespace listprep
