#include <algorithm>
#include <cstring>

#include "engine/conversion.h"
#include "text/byte_words.h"
#include "text/string_routines.h"
#include "values/field_values.h"

namespace listprep {
namespace {

// The column at which FIELD goes into the SIZE characters at LINE when it
// is placed at COLUMN: COLUMN itself, or one space after the text already
// there when that text reaches past COLUMN (or reaches it exactly and
// FIELD starts with a non-space), so that fields never run together.
std::size_t field_column(const char* line, std::size_t size,
                         std::string_view field, std::size_t column) {
  std::size_t used = size;
  while (used > 0 && line[used - 1] == ' ') --used;
  if (used > column ||
      (used == column && !field.empty() && field.front() != ' ')) {
    column = used + 1;
  }
  return column;
}

// Inserts FIELD into the SIZE characters at LINE at its field_column and
// returns the new size.  LINE has room for the insertion as
// insert_at_column wants it.
std::size_t place_field(char* line, std::size_t size, std::string_view field,
                        std::size_t column) {
  return insert_at_column(line, size, field,
                          field_column(line, size, field, column));
}

// The first line of the entry text TEXT, broken at WIDTH, before it is
// trimmed; REST receives the text that follows it.
[[gnu::always_inline]] inline std::string_view first_line(
    std::string_view text, std::size_t width, std::string_view& rest) {
  const std::string_view window = text.substr(0, width + 1);
  const line_break cut = break_at_width(window, width);
  rest = text;
  rest.remove_prefix(cut.rest);
  return window.substr(0, cut.keep);
}

// The text of the next continuation line that the listing shows of REST,
// the entry's text not yet shown, broken at ROOM (the width behind the
// prefix) and before it is trimmed; REST loses it.  Empty when no line
// follows: the text has ended, or reached a separator run.
[[gnu::always_inline]] inline std::string_view next_continuation(
    std::string_view& rest, std::size_t room) {
  // A line broken at a space seldom leaves another in front of the rest.
  if (!rest.empty() && rest.front() == ' ') rest = skip_spaces(rest);
  // A run of equals signs is a separator that was swept into the
  // description: nothing from it on belongs to the entry.
  if (rest.empty() || rest.starts_with(kSeparatorRun)) return {};
  line_break cut = break_at_width(rest, room);
  // No room at all behind the prefix: one character a line.
  if (cut.keep == 0) cut = {1, 1};
  const std::string_view line = rest.substr(0, cut.keep);
  rest.remove_prefix(cut.rest);
  return line;
}

// The room behind the prefix of a continuation line.  The prefix ends with
// a space and holds no kept character, so a line breaks where its text
// breaks at that room (a break that only the prefix offers is a hard break
// of the text), and trimming the line is trimming its text.
std::size_t continuation_room(std::size_t width, std::size_t lead) {
  return width > lead ? width - lead : 0;
}

}  // namespace

std::string_view conversion::lay_out_entry(std::size_t& description_at) {
  const entry_fields& entry = current_;
  // Almost every entry has a name that ends before the size column and a
  // size as wide as its field: then the size and its two spaces end at
  // the date column, the fields go straight to their columns, and the
  // date ends before the description's column.
  constexpr bool kSizeEndsAtDate = kSizeColumn + kSizeWidth + 2 == kDateColumn;
  static_assert(kDateColumn + kDateLength < kDescriptionColumn);
  const bool in_columns = kSizeEndsAtDate && entry.name.size() < kSizeColumn &&
                          entry.size.size() == kSizeWidth;
  if (in_columns &&
      entry.description.data() == gathered_.data() + kDescriptionColumn) {
    // A gathered description has the room for the fields in front of it
    // and for the two spaces that follow it: the entry is laid out
    // around it where it is.
    char* const text = gathered_.data();
    std::memset(text, ' ', kDescriptionColumn);
    byte_words::copy(text, entry.name.data(), entry.name.size());
    std::memcpy(text + kSizeColumn, entry.size.data(), kSizeWidth);
    byte_words::copy(text + kDateColumn, entry.date.data(), entry.date.size());
    const std::size_t end = kDescriptionColumn + entry.description.size();
    std::memset(text + end, ' ', 2);
    description_at = kDescriptionColumn;
    return {text, end + 2};
  }
  // Laying out adds at most the description's column and three spaces a
  // field.
  const std::size_t most = entry.name.size() + entry.size.size() +
                           entry.date.size() + entry.description.size() +
                           kDescriptionColumn + 9;
  if (entry_text_.size() < most) entry_text_.resize(most);
  char* const text = entry_text_.data();
  std::size_t size = 0;
  if (in_columns) {
    std::memset(text, ' ', kDateColumn);
    byte_words::copy(text, entry.name.data(), entry.name.size());
    std::memcpy(text + kSizeColumn, entry.size.data(), kSizeWidth);
    byte_words::copy(text + kDateColumn, entry.date.data(), entry.date.size());
    size = kDateColumn + entry.date.size();
  } else {
    size = entry.name.size();
    std::memcpy(text, entry.name.data(), size);
    size = place_field(text, size, entry.size, kSizeColumn);
    size = place_field(text, size, entry.date, kDateColumn);
  }
  description_at =
      field_column(text, size, entry.description, kDescriptionColumn);
  size = insert_at_column(text, size, entry.description, description_at);
  return {text, size};
}

void conversion::write_entry() {
  const entry_fields& entry = current_;
  std::size_t description_at = 0;
  const std::string_view text = lay_out_entry(description_at);
  if (config_.format == output_format::listing) {
    // The first line, broken at the width and trimmed.
    std::string_view rest;
    const std::string_view line = first_line(text, config_.wrap_width, rest);
    const std::size_t keep = kept_length(line);
    byte_words::copy(output_stream_.begin_line(keep), line.data(), keep);
    output_stream_.end_line(keep);
    write_continuation(rest);
  } else {
    write_record(text, description_at);
  }
  if (entries_watch_ != nullptr) [[unlikely]] {
    if (config_.format == output_format::listing) {
      show_description(text, description_at);
    }
    entries_watch_->entry(entries_, current_record());
  }
  // The batch goes out once it is full: there is room for one more name
  // and its newline.
  byte_words::copy(echo_.data() + echo_used_, entry.name.data(),
                   entry.name.size());
  echo_used_ += entry.name.size();
  echo_[echo_used_++] = '\n';
  if (echo_used_ >= kEchoBatch) flush_echo();
  ++entries_;
}

void conversion::write_continuation(std::string_view rest) {
  const std::size_t lead = prefix_.size();
  const std::size_t room = continuation_room(config_.wrap_width, lead);
  for (;;) {
    const std::string_view text = next_continuation(rest, room);
    if (text.empty()) break;
    const std::size_t length = kept_length(text);
    char* const line = output_stream_.begin_line(lead + length);
    byte_words::copy(line, prefix_.data(), lead);
    byte_words::copy(line + lead, text.data(), length);
    output_stream_.end_line(lead + length);
  }
}

// Kept out of line: inlined into the conversion loop, it would change what
// else the compiler inlines there, and the listing would pay for it.
[[gnu::noinline]] void conversion::write_record(std::string_view text,
                                                std::size_t description_at) {
  show_description(text, description_at);
  output_stream_.write_bytes(records_.record(current_record()));
}

void conversion::show_description(std::string_view text,
                                  std::size_t description_at) {
  // The description is what the listing shows of it, its lines joined
  // again: with one space where a line broke at a space, with nothing
  // where it broke through a word.  Only the first line may show fields
  // before it, and only there may it start with spaces, which the listing
  // shows as part of the gap after the fields.
  const char* const description = text.data() + description_at;
  const char* broken_at = text.data();  // where the line before ended
  shown_.clear();
  const auto show = [&](std::string_view line) {
    const bool after_space = line.data() > broken_at;
    broken_at = line.data() + line.size();
    line = line.substr(0, kept_length(line));
    if (line.data() + line.size() <= description) return;
    if (line.data() < description) {
      line.remove_prefix(static_cast<std::size_t>(description - line.data()));
    }
    if (shown_.empty()) line = skip_spaces(line);
    if (line.empty()) return;
    if (!shown_.empty() && after_space) shown_.push_back(' ');
    shown_.append(line);
  };
  std::string_view rest;
  show(first_line(text, config_.wrap_width, rest));
  const std::size_t room =
      continuation_room(config_.wrap_width, prefix_.size());
  for (;;) {
    const std::string_view line = next_continuation(rest, room);
    if (line.empty()) break;
    show(line);
  }
}

record_fields conversion::current_record() const {
  const entry_fields& entry = current_;
  record_fields fields;
  fields.name = entry.name;
  fields.size = skip_spaces(entry.size);
  fields.date = entry.date;
  fields.description = shown_;
  fields.source = source_;
  fields.line =
      1 + (found_ != nullptr ? found_line_ : lines_before_ + entry_line_);
  if (found_ != nullptr) {
    // Found by another layout's rules, with the values they read.
    fields.size_bytes = found_->size_bytes;
    fields.date_value = found_->date_value;
    fields.downloads = found_->downloads;
    fields.flags = found_->flags;
    fields.fields = found_->fields;
    return fields;
  }
  fields.size_bytes = size_in_bytes(fields.size);
  fields.date_value = read_date(entry.date_word, date_order::month_first);
  return fields;
}

}  // namespace listprep
