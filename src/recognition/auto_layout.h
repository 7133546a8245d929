// Reading a listing whose layout is not known beforehand (--layout=auto):
// the layout is inferred from the listing itself, from the shapes of the
// words on many lines and from votes over the lines of an area, where the
// columns of one role line up.  An area in the fixed layout that the
// existing rules read ("NAME  SIZE  MM-DD-YY  description") is left to
// those rules; any other area is taken apart here into entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recognition/field_values.h"
#include "recognition/line_roles.h"
#include "recognition/token_shapes.h"

namespace listprep {

// What the lines of an area were found to be.
enum class layout_verdict {
  design,     // "NAME  SIZE  MM-DD-YY  text": read with the existing rules
  other,      // another layout: its entries are read here
  undecided,  // too short or too odd to tell: read with the existing rules
};

// One file entry of an area in another layout.
struct auto_entry {
  std::size_t first_line = 0;  // indices into the lines given
  std::size_t last_line = 0;
  std::string name;  // as typed; a padded "AGENT#1 .ZIP" is "AGENT#1.ZIP"
  std::string size;  // as shown: "12k", "327r", "1,234"; empty when none
  std::string date;  // as shown; empty when none
  std::string description;  // continuation lines joined with one space,
                            // the uploader credit cut off
  std::optional<std::uint64_t> size_bytes;  // where the size is in bytes
  std::optional<calendar_date> date_value;
  std::optional<std::uint64_t> downloads;
  std::string flags;  // marks, e.g. "new", several joined by ' '
  // Other fields: "number", "cost", "crc", "time", "uploader", "date2", ...
  std::vector<std::pair<std::string_view, std::string>> fields;

  // Empties every member, keeping the strings' buffers.
  void clear();
};

// What read_area found in a run of lines.  Reused between calls: clear()
// keeps the buffers.
struct area_reading {
  std::vector<auto_entry> entries;   // in the order of their first lines
  std::vector<line_role> roles;      // one per line given
  std::vector<drop_reason> reasons;  // one per line given
  struct area {
    std::size_t first_line;
    layout_verdict verdict;
  };
  // Each area found, in order.  The lines of a design or undecided area
  // are for the existing rules to read: their roles here are only the
  // drops never_an_entry decides, every other line "dropped" with reason
  // other.  The entries all lie in areas whose verdict is other.
  std::vector<area> areas;

  // Empties the reading, keeping the entries' buffers for the next call.
  void clear();
  // A cleared entry at the end of entries, reusing a spare one's buffers.
  auto_entry& add_entry();

  // Scratch space of read_area, kept between calls.
  std::vector<auto_entry> spare;
  std::vector<std::uint64_t> sketches;
  // The words of every line and the shapes seen of them: the words of
  // line N are tokens[word_starts[N]] up to tokens[word_starts[N + 1]].
  std::vector<shapes::token> tokens;
  std::vector<unsigned char> token_shapes;
  std::vector<std::size_t> word_starts;
  // What the first look made of each line's words, packed in bytes of a
  // fixed size a line: kept for the second look at an entry's line.
  std::vector<unsigned char> mappings;
};

// Reads LINES (consecutive lines of one capture: CR and LF removed,
// nothing after a Ctrl-Z; a line may hold TABs, control bytes and high
// bytes) and fills OUT, after clearing it.  Areas start at area headings
// and separators; each votes on its layout.  Lines are looked at only in
// their first few hundred bytes.  Empty LINES gives an empty reading.
void read_area(std::span<const std::string_view> lines, area_reading& out);

// True for a line that never starts an entry whatever the layout: a
// header row naming the columns ("NAME  SIZE  DATE  DESCRIPTION"), a
// total ("Total of 8 NEW files", "12 files, 1,234 bytes") or a modem line
// ("ATZ", "CONNECT 14400", "OK", "NO CARRIER").  REASON, where given,
// receives header, total or modem.
bool never_an_entry(std::string_view line, drop_reason* reason = nullptr);

}  // namespace listprep
