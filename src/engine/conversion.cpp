#include "engine/conversion.h"

#include "engine/auto_conversion.h"
#include "layouts/default/listing_line.h"
#include "layouts/inferred/auto_layout.h"

namespace listprep {
namespace {

std::string_view without_newline(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

}  // namespace

// Pieces are read as views into the reader's blocks, and the test sees a
// view of a piece.
static_assert(kRawLineLength <= capture_reader::kMaxPiece &&
              kContinuationPiece <= capture_reader::kMaxPiece);
static_assert(kClassificationView <= kRawLineLength);

void list_entry::clear() {
  name.clear();
  size.clear();
  date.clear();
  description.clear();
}

conversion::conversion(byte_source& capture, byte_sink& listing,
                       byte_sink& console, const settings& config)
    : config_(config),
      input_stream_(capture, config.screen),
      output_stream_(listing),
      console_(console),
      records_(config) {
  // Names reach the console before any wait for the capture.
  input_stream_.before_block([this] { flush_echo(); });
  const std::size_t lead = config_.bar_column >= 2 ? config_.bar_column - 2 : 0;
  prefix_.assign(lead, ' ');
  prefix_.append(config_.bar_style == 0 ? "   " : " | ");
  // Room for the fields in front of the description, a whole description
  // and a piece squeezed onto its end, which squeezing wants sixteen bytes
  // more of (and two spaces after the description, once gathered, less).
  gathered_.resize(kDescriptionColumn + kDescriptionCapacity +
                   kContinuationPiece + 16);
  line_copy_.resize(kRawLineLength);
  size_text_.resize(kRawLineLength + kSizeWidth);
  echo_.resize(kEchoRoom);
  if (config_.format != output_format::listing) {
    shown_.reserve(kDescriptionCapacity);
  }
  counts_for_records_ = format_of(config_.format).provenance;
  observe(nullptr, nullptr);
}

void conversion::run() {
  while (!output_stream_.failed() &&
         input_stream_.read_line(raw_line_, kRawLineLength)) {
    const std::string_view view = raw_line_.substr(0, kClassificationView);
    if (!is_listing_line(view, config_.name_window) ||
        (config_.never_lines_dropped &&
         (never_an_entry(without_newline(raw_line_)) ||
          labels_a_field(without_newline(raw_line_))))) {
      if (counting_) [[unlikely]] {
        // The reason is worked out only for a watcher: the records that
        // say where each entry came from count the lines alone.
        note_line(raw_line_, line_role::dropped,
                  lines_watch_ != nullptr
                      ? rejection_reason(view, config_.name_window)
                      : drop_reason::other);
      }
      continue;
    }
    if (counting_) [[unlikely]] {
      note_line(raw_line_, line_role::entry, drop_reason::none);
    }
    split_entry();
    write_entry();
  }
  input_stream_.stop();
  output_stream_.flush();
  flush_echo();
}

void conversion::restart() {
  input_stream_.restart();
  entries_ = 0;
  line_number_ = 0;
  line_started_ = true;
  piece_at_ = 0;
}

void conversion::note_line(std::string_view piece, line_role role,
                           drop_reason reason) {
  // Only a watcher wants the roles and the text; the line count is kept
  // without them.
  if (lines_watch_ != nullptr) {
    if (line_started_ || role == line_role::entry) {
      lines_watch_->line(line_number_, role, reason, entries_);
    }
    lines_watch_->text(line_number_, without_newline(piece));
  }
  if (role == line_role::entry) {
    entry_line_ = line_number_;
    entry_at_ = piece_at_;
  }
  line_started_ = !piece.empty() && piece.back() == '\n';
  if (line_started_) {
    ++line_number_;
    piece_at_ = 0;
  } else {
    piece_at_ += piece.size();
  }
}

void conversion::note_fields() {
  const std::string_view size = noted_size_;
  const std::string_view rest = noted_rest_;
  const char* const line = line_copy_.data();
  const auto place = [this, line](field_kind kind, std::string_view field) {
    const auto begin = static_cast<std::size_t>(field.data() - line);
    return field_place{kind, entry_at_ + begin,
                       entry_at_ + begin + field.size()};
  };
  field_place places[4];
  std::size_t count = 0;
  if (!current_.name.empty()) {
    places[count++] = place(field_kind::name, current_.name);
  }
  if (!size.empty()) places[count++] = place(field_kind::size, size);
  if (!current_.date.empty()) {
    places[count++] = place(field_kind::date, current_.date);
  }
  // The part of the description this line gave: its first bytes, as far
  // as the gathered description kept them.
  std::size_t lead = 0;
  while (lead < rest.size() && (rest[lead] == ' ' || rest[lead] == '\t')) {
    ++lead;
  }
  std::size_t end = std::min(rest.size(), current_.description.size());
  while (end > lead && (rest[end - 1] == ' ' || rest[end - 1] == '\t')) --end;
  if (end > lead) {
    places[count++] =
        place(field_kind::description, rest.substr(lead, end - lead));
  }
  if (count != 0) {
    lines_watch_->fields(entry_line_, std::span(places, count));
  }
}

void conversion::flush_echo() {
  if (echo_used_ == 0) return;
  console_.write(std::string_view(echo_.data(), echo_used_));
  echo_used_ = 0;
}

list_entry read_entry(std::string_view capture) {
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  conversion run(source, listing, console);
  if (run.input_stream_.read_line(run.raw_line_, kRawLineLength)) {
    run.split_entry();
  }
  const conversion::entry_fields& fields = run.current_;
  return {std::string(fields.name), std::string(fields.size),
          std::string(fields.date), std::string(fields.description)};
}

}  // namespace listprep
