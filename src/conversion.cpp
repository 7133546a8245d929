#include "conversion.h"

#include <algorithm>

#include "recognition/listing_line.h"
#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {
namespace {

// Inserts FIELD into LINE at COLUMN, or one space after the text already
// in LINE when that text reaches past COLUMN (or reaches it exactly and
// FIELD starts with a non-space), so that fields never run together.
void place_field(std::string& line, std::string_view field,
                 std::size_t column) {
  const std::size_t last = line.find_last_not_of(' ');
  const std::size_t used = last == std::string::npos ? 0 : last + 1;
  if (used > column ||
      (used == column && !field.empty() && field.front() != ' ')) {
    column = used + 1;
  }
  insert_at_column(line, field, column);
}

std::string_view skip_spaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view()
                                         : text.substr(first);
}

}  // namespace

void list_entry::clear() {
  name.clear();
  size.clear();
  date.clear();
  description.clear();
}

void append_with_space(std::string& description, std::string_view piece) {
  std::size_t end = description.size();
  while (end > 0 && !is_kept(description[end - 1])) --end;
  description.resize(end);
  if (end > 0 && end < kDescriptionCapacity) description.push_back(' ');
  if (description.size() < kDescriptionCapacity + 1 && piece.size() > 1) {
    description.append(
        piece.substr(0, kDescriptionCapacity - description.size()));
  }
}

conversion::conversion(byte_source& capture, byte_sink& listing,
                       byte_sink& console_sink, const settings& settings)
    : config(settings),
      input_stream(capture),
      output_stream(listing),
      console(console_sink) {
  work_line.reserve(kRawLineLength + 1);
  current_entry.description.reserve(kDescriptionCapacity + 1);
  piece_.reserve(kContinuationPiece + 2);
  entry_text_.reserve(kRawLineLength + kDescriptionCapacity + 64);
  out_line_.reserve(2 * config.wrap_width + 2);
  wrap_rest_.reserve(2 * config.wrap_width + 2);
  const std::size_t lead = config.bar_column >= 2 ? config.bar_column - 2 : 0;
  prefix_.assign(lead, ' ');
  prefix_.append(config.bar_style == 0 ? "   " : " | ");
}

void conversion::run() {
  while (!output_stream.failed() &&
         input_stream.read_line(raw_line, kRawLineLength)) {
    if (!is_listing_line(raw_line.substr(0, kClassificationView),
                         config.name_window)) {
      continue;
    }
    split_entry();
    write_entry();
  }
  output_stream.flush();
}

void conversion::split_entry() {
  work_line.assign(raw_line);
  take_word(work_line, current_entry.name);
  take_word(work_line, current_entry.size);
  pad_left(current_entry.size,
           kSizeWidth - static_cast<int>(std::min<std::size_t>(
                            current_entry.size.size(), kSizeWidth)),
           ' ');
  take_word(work_line, current_entry.date);
  substring(current_entry.date, kDateLength, 1);
  gather_continuation(work_line);
}

void conversion::gather_continuation(std::string_view start) {
  std::string& description = current_entry.description;
  description.assign(start.substr(0, kDescriptionCapacity));
  for (;;) {
    const int next = input_stream.peek();
    // Only a line led by a blank or a control character continues the
    // description; an empty line or a form feed ends it.
    if (next < 0 || next > ' ' || next == '\n' || next == '\f') break;
    std::string_view line;
    input_stream.read_line(line, kContinuationPiece);
    piece_.assign(line);
    trim_leading_spaces(piece_);
    if (!piece_.empty() && piece_.front() == '|') {
      delete_chars(piece_, 1, 1);
      trim_leading_spaces(piece_);
      if (!piece_.empty() && signed_code(piece_.front()) < 0) break;
      if (!piece_.empty() && piece_.front() == '\n') continue;
    }
    squeeze_blanks(piece_);
    append_with_space(description, piece_);
    cut_at_marker(description, "Upload");
    cut_at_marker(description, "Upl:");
  }
}

void conversion::write_entry() {
  const std::size_t width = config.wrap_width;
  list_entry& entry = current_entry;

  entry_text_.assign(entry.name);
  place_field(entry_text_, entry.size, kSizeColumn);
  place_field(entry_text_, entry.date, kDateColumn);
  place_field(entry_text_, entry.description, kDescriptionColumn);

  // Wrapping looks at no more than width + 1 characters, so each output
  // line is cut from a window of the text rather than from all of it.
  std::string_view rest = entry_text_;
  out_line_.assign(rest.substr(0, width + 1));
  const std::size_t window = out_line_.size();
  wrap_at_width(out_line_, width, wrap_rest_);
  rest.remove_prefix(window - wrap_rest_.size());
  trim_trailing(out_line_);
  output_stream.write_line(out_line_);
  console.write(entry.name);
  console.write("\n");

  for (;;) {
    rest = skip_spaces(rest);
    // A run of equals signs is a separator that was swept into the
    // description: nothing from it on belongs to the entry.
    if (rest.empty() || rest.substr(0, 3) == "===") break;
    const std::size_t room = width + 1 - std::min(width, prefix_.size());
    out_line_.assign(prefix_);
    out_line_.append(rest.substr(0, room));
    const std::size_t taken = out_line_.size() - prefix_.size();
    wrap_at_width(out_line_, width, wrap_rest_);
    if (!wrap_rest_.empty() && out_line_.size() < prefix_.size()) {
      // The only break lies inside the prefix: break the word hard.
      out_line_.assign(prefix_);
      out_line_.append(rest.substr(0, width - prefix_.size()));
      rest.remove_prefix(width - prefix_.size());
    } else {
      rest.remove_prefix(taken - wrap_rest_.size());
    }
    trim_trailing(out_line_);
    output_stream.write_line(out_line_);
  }
  entry.clear();
}

convert_result convert(std::string_view capture) {
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  conversion run(source, listing, console);
  run.run();
  return {std::move(listing.text), std::move(console.text)};
}

}  // namespace listprep
