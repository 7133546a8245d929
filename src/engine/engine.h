// The one place that decides how captures are read and written: in the
// layout the settings name (the default layout's rules or the inferred
// layout's), streamed as the bytes arrive or, where the build has threads
// and the capture can be read at any position, in chunks or windows on
// several threads; with the format's header once, before the first record
// of all the captures.  The command line, the web page and the in-memory
// conversion (convert, in engine/conversion.h) all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/conversion.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"
#include "io/positional_source.h"
#include "output/formats.h"
#include "settings.h"

namespace listprep {

// One capture for the engine.
struct capture_input {
  explicit capture_input(byte_source& bytes) : stream(bytes) {}

  byte_source& stream;  // its bytes, in order
  // As the command line names it ("-" for standard input), for the records
  // that say where each entry came from.
  std::string_view name = "-";
  // The same bytes at any position (a regular file), or none (a pipe).
  positional_source* positions = nullptr;
  std::uint64_t size = 0;  // the bytes POSITIONS holds
  // Where there are no positions: the capture's first bytes once it has
  // been read, for the another-layout hint; none gives no hint.
  std::function<std::string_view()> start;
  // Told what became of each line and of each entry, or none; watched
  // captures are read on this thread, as they arrive.
  line_observer* lines = nullptr;
  entry_observer* entries = nullptr;
};

// What the conversion of one capture came to.
struct capture_outcome {
  bool write_failed = false;
  bool read_failed = false;
  int read_error = 0;  // errno of a failed read where known, else 0
  std::size_t entries = 0;
  // Of them, those read by the inferred layout's rules, and those by the
  // family of their first line: its name and count, for each family that
  // found any.
  std::size_t found_entries = 0;
  std::vector<std::pair<std::string_view, std::size_t>> families;
  bool saw_screen_codes = false;
  bool undecided = false;     // the inferred layout could not be told
  bool other_layout = false;  // another layout would read it better
};

class engine {
 public:
  // Writes the captures' output to OUTPUT and the names of their entries
  // to ECHO, in CONFIG's format and layout, on up to THREADS threads (0:
  // this one only).  With LAYOUT_HINT, a capture read in the default
  // layout is looked at for signs of another.
  engine(const settings& config, byte_sink& output, byte_sink& echo,
         unsigned threads, bool layout_hint);
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // Converts CAPTURE after those converted before, never gathering lines
  // across them.
  capture_outcome convert(const capture_input& capture);

 private:
  capture_outcome convert_inferred(const capture_input& capture);
  capture_outcome convert_default(const capture_input& capture);
  // Whether the capture's start plainly holds another layout.
  bool other_layout(const capture_input& capture) const;

  const settings config_;
  header_first_sink output_;
  byte_sink& echo_;
  [[maybe_unused]] const unsigned threads_;  // unused where the build has none
  const bool layout_hint_;
};

}  // namespace listprep
