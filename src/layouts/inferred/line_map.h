// Taking a line apart: which words are its name, its fields and the start
// of its text, for each family of layouts, as a mapping of word spans.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "layouts/inferred/auto_layout.h"
#include "layouts/inferred/families.h"
#include "layouts/inferred/never_lines.h"
#include "layouts/inferred/token_shapes.h"

namespace listprep::inferred {

// A span of words [begin, end); begin is kAbsent when absent.  A word's
// index fits a byte: a line has at most kMaxTokens words.
struct span_of {
  static constexpr std::uint8_t kAbsent = 0xFF;
  std::uint8_t begin = kAbsent;
  std::uint8_t end = kAbsent;
  constexpr span_of() = default;
  constexpr span_of(std::size_t first, std::size_t last)
      : begin(static_cast<std::uint8_t>(first)),
        end(static_cast<std::uint8_t>(last)) {}
  bool found() const { return begin != kAbsent; }
};

static_assert(shapes::kMaxTokens < span_of::kAbsent);

// Where each field of one entry lies among the words of its line.  Small
// and plain, so that a line's mapping is kept as it is from the first look
// at the line to the second.
struct mapping {
  family kind = family::none;
  bool dos_dir = false;     // "NAME     EXT": joined with a dot
  bool quoted = false;      // "\"my file.txt\"": the name between quotes
  bool weak_name = false;   // a name only if a size and a date follow
  bool glued_size = false;  // ".LBR1488r": the size after the extension
  bool mark = false;
  bool gopher = false;   // a gopher menu's item: its type before the name
  bool posting = false;  // a sources group's posting after the name
  bool colon = false;    // "k10hald1.logdisk:": a name alone, a colon after
  bool tildes = false;   // "~applications/ched~": a path alone between tildes
  bool bullet = false;   // "     - ShowDevs:   text": a dash before the name
  span_of name;
  span_of size;
  span_of date;
  span_of date2;
  span_of count;
  span_of number;
  span_of number2;
  span_of cost;
  span_of crc;
  span_of time;
  span_of uploader;
  span_of version;
  span_of column;  // words of no known shape among the fields
  span_of protection;
  span_of size2;
  span_of ratio;     // an archive's packing ratio: "55.7%"
  span_of selector;  // a gopher item's selector, after a TAB
  span_of tag;       // a short tag in brackets between a name and its text
  span_of numbers;   // numbers in columns of their own after the fields
  // Offsets within the first kScanLength bytes of the line.
  std::uint16_t name_column = 0;
  std::uint16_t text_column = 0;
  std::size_t text_begin = kNone;  // the description's words
  std::size_t text_end = kNone;
  std::size_t next_group = kNone;  // a further "NAME SIZE" group
};

static_assert(std::is_trivially_copyable_v<mapping>);

static_assert(shapes::kScanLength <= 0xFFFF);

// Keeps M at the end of OUT's mappings.
void keep_mapping(const mapping& m, area_reading& out);

// The mapping that the first look at line N of OUT kept.
mapping kept_mapping(const area_reading& out, std::size_t n);

// Keeps M as the mapping of line N of OUT, in place of the first look's.
void replace_mapping(const mapping& m, area_reading& out, std::size_t n);

// WORD without the marks an archiver puts before a member's name
// ("+Desert.dmt").
std::string_view without_lead_marks(std::string_view word);

// A size of either shape: in bytes or with a unit.
bool is_size_word(shape s);

// "bytes", "Bytes", "b": a unit after a number in bytes.
bool is_bytes_word(std::string_view word);

// Reads one "NAME fields text" group starting at word I into M.
bool map_group(const words& w, std::size_t i, mapping& m);

// The word where a further "NAME SIZE" group starts after the fields of
// M ("ENSOFT  .COM  25r : DISKPLOT.LBR 146r"), or kNone; a CRC of M's
// that stands before it goes into M.
std::size_t second_group(const words& w, mapping& m);

// Makes M, read by map_group from a further group of its line, a group
// of a line of groups, with where the group after it starts.
void follow_group(const words& w, mapping& m);

// Works out which fields of W's line lie where and of which family it
// is; the family stays none for a line that starts no entry.
void map_line(const words& w, mapping& m);

// A line whose fields belong to the entry above it: "Dwnlds: 12
// Uploaded: 05/18/91", "1234 bytes : 12 Dls : ULed on 05/18/91".
bool is_statistics_line(const words& w);

// Reads the fields of a statistics line into M (spans of W).
void map_statistics(const words& w, mapping& m);

// The fields of a comma-separated line, without their quotes and blanks.
struct csv_row {
  static constexpr std::size_t kMaxFields = 16;
  std::array<std::string_view, kMaxFields> fields;
  std::array<bool, kMaxFields> quoted{};
  std::size_t count = 0;
  std::size_t name = kNone;  // the field that holds the file name
};

// True when ROW is a catalogue line: a file name in one of its first
// three fields and a size or a date in another.
bool map_csv(std::string_view line, csv_row& row);

}  // namespace listprep::inferred
