// How well --layout=auto reads real listings: each listing's entries as the
// program would take them (read_area's entries in areas of another layout,
// the default layout's entries elsewhere), compared with a hand-read sample
// of its entries.  Shared by the accuracy test and the tool that prints
// the table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/inferred/auto_layout.h"

namespace listprep::testing {

// The lines of a capture as read_area takes them: CR dropped, split at
// LF, nothing from a Ctrl-Z on.  The views point into CAPTURE.
std::vector<std::string_view> capture_lines(std::string_view capture);

// One entry as the program takes it under --layout=auto.
struct read_entry_fields {
  std::string name, size_bytes, date_iso, description;
  std::string first_line;  // the line the entry starts on
};

// The entries of CAPTURE as the program takes them, and the verdicts of
// its areas.
struct auto_result {
  std::vector<read_entry_fields> entries;
  std::vector<layout_verdict> verdicts;
};
auto_result read_with_auto(std::string_view capture);

// One hand-read entry of a ".expected" file.
struct expected_entry {
  std::string name, size_bytes, date_iso, description;
};
// A ".expected" file: "# class=CLASS entries=N", then TAB-separated
// "name size_bytes date_iso description" lines.
struct expected_listing {
  std::string listing_class;
  std::size_t entries = 0;
  std::vector<expected_entry> rows;
};
expected_listing parse_expected(std::string_view text);

// The score of one listing.
struct listing_score {
  std::string id;
  std::string listing_class;
  std::size_t fields_right = 0;  // of the hand-read entries' fields
  std::size_t fields_total = 0;
  std::size_t found = 0;          // entries read
  std::size_t expected = 0;       // entries the listing has
  std::size_t false_entries = 0;  // header, total, menu lines read as entries
  std::string verdicts;  // one letter an area: d(esign), o(ther), u(ndecided)
};
listing_score score_listing(std::string_view id, std::string_view capture,
                            const expected_listing& expected);

// True when an entry read from LINE under NAME is a line that is no file
// entry: a header row, a total, a modem line, a menu or a prompt.
bool is_false_entry(std::string_view name, std::string_view line);

// Scores every "<id>.txt" with its "<id>.expected" in DIR, in name order.
std::vector<listing_score> score_directory(const std::filesystem::path& dir);

// Prints one row a listing and one a class, and the totals.
void print_table(std::ostream& out, const std::vector<listing_score>& scores);

}  // namespace listprep::testing
