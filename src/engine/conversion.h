// The conversion of a capture into a fixed-column listing: the single pass
// over the capture, and for each line: classify; split; gather; write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/capture_reader.h"
#include "io/listing_output.h"
#include "layouts/inferred/auto_layout.h"
#include "layouts/line_roles.h"
#include "output/formats.h"
#include "settings.h"

namespace listprep {

// One file entry being assembled.
struct list_entry {
  std::string name;
  std::string size;
  std::string date;
  std::string description;

  void clear();
};

// Joins PIECE (a squeezed continuation line) onto the SIZE characters of
// the description at DESCRIPTION and returns the description's new size:
// trims the description back to its last kept character, adds one
// separating space if anything remains, and appends the piece unless it is
// a lone space.  The description never grows past kDescriptionCapacity
// characters, which DESCRIPTION must have room for; a piece that would
// carry it further is cut.
std::size_t append_with_space(char* description, std::size_t size,
                              std::string_view piece);
void append_with_space(std::string& description, std::string_view piece);

// Receives each entry as its record shows it, as the conversion writes it.
class entry_observer {
 public:
  virtual ~entry_observer() = default;
  // ENTRY counts the entries from 0; FIELDS are valid during the call only.
  virtual void entry(std::size_t entry, const record_fields& fields) = 0;
};

// The state of one run over one capture.
class conversion {
 public:
  conversion(byte_source& capture, byte_sink& listing, byte_sink& console,
             const settings& config = settings());
  conversion(const conversion&) = delete;
  conversion& operator=(const conversion&) = delete;

  // Converts the whole capture, then stops reading it.  Stops early only
  // when the listing can no longer be written; check read_failed() and
  // write_failed() afterwards.
  void run();

  // True once the capture could not be read; the conversion then ended
  // as at the end of the capture.
  bool read_failed() const { return input_stream_.failed(); }
  // True once the listing could not be written.
  bool write_failed() const { return output_stream_.failed(); }
  // The number of entries written so far.
  std::size_t entries() const { return entries_; }
  // True when the capture, read without the screen's replay, held what
  // only the screen shows as meant (capture_reader::saw_screen_codes).
  bool saw_screen_codes() const { return input_stream_.saw_screen_codes(); }
  // True when the capture ended at a Ctrl-Z.
  bool ended_at_mark() const { return input_stream_.ended_at_mark(); }

  // Takes the capture's line ends as known (capture_reader::assume_line_ends):
  // for a source that holds a part of a capture after its start.
  void assume_line_ends(bool cr_ends_lines) {
    input_stream_.assume_line_ends(cr_ends_lines);
  }
  // Writes ENTRY, found by another layout's rules, as an entry taken apart
  // here is written: the size in bytes without commas where it is known,
  // else as shown; the date as MM-DD-YY where it is known, else as shown,
  // cut to 8 characters; the description as it is, up to its capacity.
  // LINE is the line of the whole capture, from 0, that ENTRY starts on.
  void write_found(const auto_entry& entry, std::size_t line);
  // Hands everything written so far, names included, to the sinks.
  void flush() {
    output_stream_.flush();
    flush_echo();
  }
  // Makes the conversion start over on its source as it now stands, as a
  // new one with the same sinks and line ends would, counting entries
  // from 0 again.
  void restart();

  // Reports the role of every line of the capture to LINES and every
  // entry to ENTRIES as the conversion goes; either may be nullptr, as both
  // are until this is called.  Call it before run().
  void observe(line_observer* lines, entry_observer* entries) {
    lines_watch_ = lines;
    counting_ = lines != nullptr || counts_for_records_;
    entries_watch_ = entries;
  }
  // Names the capture as its records show it (csv's source column).
  void name_source(std::string_view name) { source_ = name; }
  // The lines of the capture before the source's first line: records count
  // their lines over the whole capture.
  void start_at_line(std::size_t lines_before) { lines_before_ = lines_before; }

 private:
  friend list_entry read_entry(std::string_view capture);

  // Size at which a batch of echoed names goes to the console: a block of
  // stdio's own size.
  static constexpr std::size_t kEchoBatch = 4096;
  // Room for the echoed names: a batch not yet full and one more name (at
  // most kRawLineLength long) with its newline.
  static constexpr std::size_t kEchoRoom = kEchoBatch + kRawLineLength + 1;

  // Takes raw_line_ apart into current_entry_, then gathers the entry's
  // continuation lines from the capture.
  void split_entry();
  // Extends the description START with the continuation lines that follow
  // in the capture, cuts the uploader credit and stores the result in
  // current_entry_.  START may be a view into the reader's buffer: it is
  // copied before anything more is read.
  void gather_continuation(std::string_view start);
  // Writes current_entry_ to the listing (as one record in the other
  // formats), echoes its name on the console and empties it.  Names reach the
  // console in batches: when a batch is full, before each block of the capture
  // is taken (which may mean waiting for it) and when run() ends.
  void write_entry();
  // Writes the continuation lines of the text REST of an entry.
  void write_continuation(std::string_view rest);
  // Lays current_entry_'s fields out in columns in entry_text_ and
  // returns the text; DESCRIPTION_AT receives where the description starts.
  std::string_view lay_out_entry(std::size_t& description_at);
  // Writes the entry whose text TEXT lay_out_entry gave as a record of the
  // output format.
  void write_record(std::string_view text, std::size_t description_at);
  // Hands the names echoed so far to the console.
  void flush_echo();
  // Puts into shown_ the description of the entry whose text TEXT
  // lay_out_entry gave: the listing's lines of it joined again.
  void show_description(std::string_view text, std::size_t description_at);
  // The fields of the entry being written, as its record shows them, once
  // show_description has been called.
  record_fields current_record() const;
  // Counts PIECE, just read, which plays ROLE, among the capture's lines,
  // and tells lines_watch_, if any.  A capture line is reported at its
  // first piece, and again when a later piece of it starts an entry.
  // Only a conversion that counts lines calls it: kept out of the loop's
  // way.
  [[gnu::cold]] void note_line(std::string_view piece, line_role role,
                               drop_reason reason);
  // Tells the watcher where the fields of the entry just taken apart
  // stand in its line: noted_size_ is the size's word and noted_rest_
  // what followed the date, the description's start, both in the copy of
  // the line.
  [[gnu::cold]] void note_fields();

  const settings config_;
  capture_reader input_stream_;
  listing_writer output_stream_;
  byte_sink& console_;
  // The piece last read, a view into the reader: a newline, if any, is its
  // last character.
  std::string_view raw_line_;
  // The entry being assembled: views into the copy of its line, the size
  // buffer and the description being gathered, valid until the next
  // entry line is split.
  struct entry_fields {
    std::string_view name;
    std::string_view size;  // right-aligned
    std::string_view date;
    std::string_view description;
    std::string_view date_word;  // the date before it was cut to its length
  } current_;
  std::string line_copy_;  // the entry line, kept while more lines are read
  std::string size_text_;  // the size, spaces in front
  char date_text_[kDateLength + 1] = {};  // a found entry's date
  const auto_entry* found_ = nullptr;     // the found entry being written
  std::size_t entries_ = 0;

  std::string prefix_;  // spaces and bar in front of continuation lines
  // The description being gathered, from kDescriptionColumn on: the
  // entry is laid out around it.
  std::string gathered_;
  std::string entry_text_;  // the entry's whole text, laid out in columns
  // Names not yet handed to the console: the first echo_used_ bytes of
  // echo_, which holds kEchoRoom.
  std::string echo_;
  std::size_t echo_used_ = 0;
  std::string shown_;  // a record's description, as the listing shows it
  record_writer records_;

  line_observer* lines_watch_ = nullptr;
  // The lines are counted: for a watcher, or for records that say where
  // each entry came from.
  bool counting_ = false;
  bool counts_for_records_ = false;
  entry_observer* entries_watch_ = nullptr;
  std::size_t line_number_ = 0;  // of the line the next piece belongs to
  bool line_started_ = true;     // the next piece starts a line
  std::size_t piece_at_ = 0;     // where the next piece starts in its line
  // The line of the entry noted last, and where in it the piece that
  // starts the entry starts.
  std::size_t entry_line_ = 0;
  std::size_t entry_at_ = 0;
  // For a watcher: the size's word and what followed the date, in the copy
  // of the entry's line.
  std::string_view noted_size_;
  std::string_view noted_rest_;
  std::string_view source_ = "-";  // the capture's name, for the records
  std::size_t lines_before_ = 0;   // lines of the capture before the source's
  std::size_t found_line_ = 0;     // where the found entry being written starts
};

// Outcome of an in-memory conversion.
struct convert_result {
  std::string listing;
  std::string console;
  std::size_t entries = 0;
  bool saw_screen_codes = false;  // conversion::saw_screen_codes
};

// Converts CAPTURE in memory with the built-in settings, or with CONFIG
// (in the layout it names), through the engine on this thread; the output
// has the format's header before its first record.
convert_result convert(std::string_view capture);
convert_result convert(std::string_view capture, const settings& config);

// The entry that the first line of CAPTURE starts, taken apart and with
// the continuation lines that follow it gathered, as the conversion has it
// just before writing it; the line is not tested first.
list_entry read_entry(std::string_view capture);

}  // namespace listprep
