// Reading a listing whose layout is not known beforehand (--layout=auto):
// the layout is inferred from the listing itself, from the shapes of the
// words on many lines and from votes over the lines of an area, where the
// columns of one role line up.  An area in the default layout that the
// default layout's rules read ("NAME  SIZE  MM-DD-YY  description") is left to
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

#include "layouts/inferred/token_shapes.h"
#include "layouts/line_roles.h"
#include "values/field_values.h"

namespace listprep {

// What the lines of an area were found to be.
enum class layout_verdict {
  default_layout,  // "NAME  SIZE  MM-DD-YY  text": read with its own rules
  other,           // another layout: its entries are read here
  undecided,  // too short or too odd to tell: read with the default layout's
              // rules
};

// The other fields of an entry, in the order found, as a vector holds
// them, except that emptying the list keeps the values' buffers, which the
// next fields reuse.
class field_list {
 public:
  using value_type = std::pair<std::string_view, std::string>;
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const value_type* begin() const { return pool_.data(); }
  const value_type* end() const { return pool_.data() + count_; }
  const value_type* data() const { return pool_.data(); }

  // An empty value under KEY at the end.
  std::string& add(std::string_view key) {
    if (count_ == pool_.size()) {
      pool_.emplace_back(key, std::string());
    } else {
      pool_[count_].first = key;
      pool_[count_].second.clear();
    }
    return pool_[count_++].second;
  }
  void clear() { count_ = 0; }

 private:
  std::vector<value_type> pool_;  // the fields, and spare ones after them
  std::size_t count_ = 0;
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
  field_list fields;
  // The family of its first line (an inferred::family), for the summary.
  std::uint8_t family = 0;

  // Empties every member, keeping the strings' buffers.
  void clear();
};

// Entries in order, as a vector holds them, except that emptying the list
// keeps the entries themselves, whose buffers the next ones reuse.
class entry_list {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  auto_entry& operator[](std::size_t i) { return pool_[i]; }
  const auto_entry& operator[](std::size_t i) const { return pool_[i]; }
  auto_entry* begin() { return pool_.data(); }
  auto_entry* end() { return pool_.data() + count_; }
  const auto_entry* begin() const { return pool_.data(); }
  const auto_entry* end() const { return pool_.data() + count_; }
  auto_entry& back() { return pool_[count_ - 1]; }

  // A cleared entry at the end.
  auto_entry& add() {
    if (count_ == pool_.size()) {
      pool_.emplace_back().description.reserve(kDescriptionRoom);
    } else {
      pool_[count_].clear();
    }
    return pool_[count_++];
  }
  void clear() { count_ = 0; }

 private:
  // Room for most descriptions from the start, so that a reused entry
  // seldom has to grow its description's buffer.
  static constexpr std::size_t kDescriptionRoom = 64;

  std::vector<auto_entry> pool_;  // the entries, and spare ones after them
  std::size_t count_ = 0;
};

// What read_area found in a run of lines.  Reused between calls: clear()
// keeps the buffers.
struct area_reading {
  entry_list entries;                // in the order of their first lines
  std::vector<line_role> roles;      // one per line given
  std::vector<drop_reason> reasons;  // one per line given
  struct area {
    std::size_t first_line;
    layout_verdict verdict;
  };
  // Each area found, in order.  The lines of a default-layout or undecided area
  // are for the default layout's rules to read: their roles here are only the
  // drops never_an_entry decides, every other line "dropped" with reason
  // other.  The entries all lie in areas whose verdict is other.
  std::vector<area> areas;

  // Empties the reading, keeping the entries' buffers for the next call.
  void clear();
  // A cleared entry at the end of entries, reusing a spare one's buffers.
  auto_entry& add_entry() { return entries.add(); }

  // What the stages of the reading keep of each line between their looks
  // at it, for read_area and its stages alone; kept between calls so that
  // its buffers are reused.
  struct stage_data {
    std::vector<std::uint64_t> sketches;  // each line's sketch, packed
    // The words of every line and the shapes seen of them: the words of
    // line N are tokens[word_starts[N]] up to tokens[word_starts[N + 1]].
    std::vector<shapes::token> tokens;
    std::vector<unsigned char> token_shapes;
    std::vector<std::size_t> word_starts;
    // What the first look made of each line's words, in bytes of a fixed
    // size a line: kept for the second look at an entry's line.
    std::vector<unsigned char> mappings;
  } stages;
};

// Reads LINES (consecutive lines of one capture: CR and LF removed,
// nothing after a Ctrl-Z; a line may hold TABs, control bytes and high
// bytes) and fills OUT, after clearing it.  Areas start at area headings
// and separators; each votes on its layout.  Lines are looked at only in
// their first few hundred bytes.  Empty LINES gives an empty reading.
void read_area(std::span<const std::string_view> lines, area_reading& out);

// Where the fields that line N of LINES gave its entry stand in it, as
// read_area, which read LINES into READING, took them: appended to
// PLACES.  For a line whose role in READING is entry (each group of a line
// of several) or fields; nothing for another line, nor for a catalogue
// line, whose fields are not words.
void place_fields(std::span<const std::string_view> lines, std::size_t n,
                  const area_reading& reading,
                  std::vector<field_place>& places);

// True for a line that never starts an entry whatever the layout: a
// header row naming the columns ("NAME  SIZE  DATE  DESCRIPTION"), a
// total ("Total of 8 NEW files", "12 files, 1,234 bytes") or a modem line
// ("ATZ", "CONNECT 14400", "OK", "NO CARRIER").  REASON, where given,
// receives header, total or modem.
bool never_an_entry(std::string_view line, drop_reason* reason = nullptr);

// A field's label on a line of its own, as blocks of records have them
// ("PACKAGE NAME:  GConf-3.2.6.tgz", "DESCRIPTION:"): no file entry, though
// the default layout's rules take its first word for a name.  The inferred
// layout asks it of the areas it leaves to those rules, where its own look
// at such lines (as a record's fields) does not apply.
bool labels_a_field(std::string_view line);

}  // namespace listprep
