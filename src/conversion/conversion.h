// The conversion of a capture into a fixed-column listing: the single pass
// over the capture, the splitting of entry lines, the gathering of their
// continuation lines and the writing of each entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/capture_reader.h"
#include "io/listing_output.h"

namespace listprep {

// Longest piece of a capture line handled as one line.
inline constexpr std::size_t kRawLineLength = 999;
// How much of a line the listing-line test sees.
inline constexpr std::size_t kClassificationView = 80;
// Longest piece of a continuation line read at once.
inline constexpr std::size_t kContinuationPiece = 199;
// Longest description kept for an entry.
inline constexpr std::size_t kDescriptionCapacity = 4999;
// Columns (from 0) of the size, date and description on an entry's first line.
inline constexpr std::size_t kSizeColumn = 14;
inline constexpr std::size_t kDateColumn = 23;
inline constexpr std::size_t kDescriptionColumn = 33;
// Width the size is right-aligned to, and the length the date is cut to.
inline constexpr int kSizeWidth = 7;
inline constexpr std::size_t kDateLength = 8;

// Built-in settings of the layout and the recognition.
struct settings {
  std::size_t name_window = 8;  // characters the blank-window rule examines
  std::size_t bar_column = 32;  // 1-based column of a continuation line's bar
  std::size_t wrap_width = 78;  // longest output line
  int bar_style = 1;            // 0: no bar, three spaces instead of " | "
};

// One file entry being assembled.
struct list_entry {
  std::string name;
  std::string size;
  std::string date;
  std::string description;

  void clear();
};

// Joins PIECE (a squeezed continuation line) onto DESCRIPTION: trims the
// description back to its last kept character, adds one separating space
// if anything remains, and appends the piece unless it is a lone space.
// The description never grows past kDescriptionCapacity characters; a
// piece that would carry it further is cut.
void append_with_space(std::string& description, std::string_view piece);

// The state of one run over one capture.
struct conversion {
  conversion(byte_source& capture, byte_sink& listing, byte_sink& console,
             const settings& config = settings(),
             capture_reader::reading how = capture_reader::reading::on_demand);
  conversion(const conversion&) = delete;
  conversion& operator=(const conversion&) = delete;

  // Converts the whole capture, then stops reading it.  Stops early only
  // when the listing can no longer be written; check read_failed() and
  // write_failed() afterwards.
  void run();

  // True once the capture could not be read; the conversion then ended
  // as at the end of the capture.
  bool read_failed() const { return input_stream.failed(); }
  // True once the listing could not be written.
  bool write_failed() const { return output_stream.failed(); }
  // The number of entries written so far.
  std::size_t entries() const { return entries_; }

  // Takes raw_line apart into current_entry, then gathers the entry's
  // continuation lines from the capture.
  void split_entry();
  // Extends the description START with the continuation lines that follow
  // in the capture, cuts the uploader credit and stores the result in
  // current_entry.  START may be a view into the reader's buffer: it is
  // copied before anything more is read.
  void gather_continuation(std::string_view start);
  // Writes current_entry to the listing, echoes its name on the console
  // and empties it.  Names reach the console in batches: when a batch is
  // full, before each block of the capture is taken (which may mean
  // waiting for it) and when run() ends.
  void write_entry();

  const settings config;
  capture_reader input_stream;
  listing_writer output_stream;
  byte_sink& console;
  // The piece last read, a view into the reader: a newline, if any, is its
  // last character.
  std::string_view raw_line;
  list_entry current_entry;

 private:
  // Hands the names echoed so far to the console.
  void flush_echo();

  std::string prefix_;  // spaces and bar in front of continuation lines,
                        // and spare spaces for copies of fixed size
  std::size_t prefix_size_ = 0;
  // Working buffers of fixed size; the length of what they hold is kept
  // apart.
  std::string gathered_;    // the description being gathered
  std::string entry_text_;  // the entry's whole text, laid out in columns
  std::string echo_;        // names not yet handed to the console
  std::size_t entries_ = 0;
};

// Outcome of an in-memory conversion.
struct convert_result {
  std::string listing;
  std::string console;
};

// Converts CAPTURE in memory with the built-in settings.
convert_result convert(std::string_view capture);

// The entry that the first line of CAPTURE starts, taken apart and with
// the continuation lines that follow it gathered, as the conversion has it
// just before writing it; the line is not tested first.
list_entry read_entry(std::string_view capture);

}  // namespace listprep
