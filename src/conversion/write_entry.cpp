#include <algorithm>
#include <cstring>

#include "conversion/conversion.h"
#include "text/string_routines.h"

namespace listprep {
namespace {

// Inserts FIELD into the SIZE characters at LINE at COLUMN, or one space
// after the text already there when that text reaches past COLUMN (or
// reaches it exactly and FIELD starts with a non-space), so that fields
// never run together; returns the new size.  LINE has room for the
// insertion as insert_at_column wants it.
std::size_t place_field(char* line, std::size_t size, std::string_view field,
                        std::size_t column) {
  std::size_t used = size;
  while (used > 0 && line[used - 1] == ' ') --used;
  if (used > column ||
      (used == column && !field.empty() && field.front() != ' ')) {
    column = used + 1;
  }
  return insert_at_column(line, size, field, column);
}

}  // namespace

void conversion::write_entry() {
  const std::size_t width = config_.wrap_width;
  list_entry& entry = current_entry_;

  // Lay the fields out in entry_text_: laying out adds at most the
  // description's column and three spaces a field.
  const std::size_t most = entry.name.size() + entry.size.size() +
                           entry.date.size() + entry.description.size() +
                           kDescriptionColumn + 9;
  if (entry_text_.size() < most) entry_text_.resize(most);
  char* const text = entry_text_.data();
  std::size_t size = 0;
  // Almost every entry has a name that ends before the size column and a
  // size as wide as its field: then the size and its two spaces end at
  // the date column, and the fields go straight to their columns.
  constexpr bool kSizeEndsAtDate = kSizeColumn + kSizeWidth + 2 == kDateColumn;
  if (kSizeEndsAtDate && entry.name.size() < kSizeColumn &&
      entry.size.size() == kSizeWidth) {
    std::memset(text, ' ', kDateColumn);
    std::memcpy(text, entry.name.data(), entry.name.size());
    std::memcpy(text + kSizeColumn, entry.size.data(), kSizeWidth);
    std::memcpy(text + kDateColumn, entry.date.data(), entry.date.size());
    size = kDateColumn + entry.date.size();
  } else {
    size = entry.name.size();
    std::memcpy(text, entry.name.data(), size);
    size = place_field(text, size, entry.size, kSizeColumn);
    size = place_field(text, size, entry.date, kDateColumn);
  }
  size = place_field(text, size, entry.description, kDescriptionColumn);

  // The first line: broken at the width and trimmed.
  const std::string_view all(text, size);
  const std::string_view window = all.substr(0, width + 1);
  const line_break cut = break_at_width(window, width);
  const std::size_t keep = kept_length(window.substr(0, cut.keep));
  std::memcpy(output_stream_.begin_line(keep), window.data(), keep);
  output_stream_.end_line(keep);
  echo_.append(entry.name);
  echo_.push_back('\n');
  if (echo_.size() >= kEchoBatch) flush_echo();

  write_continuation(all.substr(cut.rest));
  entry.clear();
  ++entries_;
}

void conversion::write_continuation(std::string_view rest) {
  const std::size_t width = config_.wrap_width;
  const std::size_t lead = prefix_.size();
  // The prefix ends with a space and holds no kept character, so a line
  // breaks where its text breaks at the room behind the prefix (a break
  // that only the prefix offers is a hard break of the text), and
  // trimming the line is trimming its text.
  const std::size_t room = width > lead ? width - lead : 0;
  for (;;) {
    rest = skip_spaces(rest);
    // A run of equals signs is a separator that was swept into the
    // description: nothing from it on belongs to the entry.
    if (rest.empty() || rest.starts_with(kSeparatorRun)) break;
    line_break cut = break_at_width(rest, room);
    // No room at all behind the prefix: one character a line.
    if (cut.keep == 0) cut = {1, 1};
    const std::size_t length = kept_length(rest.substr(0, cut.keep));
    char* const line = output_stream_.begin_line(lead + length);
    std::memcpy(line, prefix_.data(), lead);
    std::memcpy(line + lead, rest.data(), length);
    output_stream_.end_line(lead + length);
    rest.remove_prefix(cut.rest);
  }
}

}  // namespace listprep
