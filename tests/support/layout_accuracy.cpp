/*
 * Scores automatic layout detection against hand-read samples. For each capture that has a sample
 * beside it, the text is cut into lines, split into areas, and read either through the inferred
 * layout's own entries or by the default rules, area by area. Both paths end in the same plain
 * string fields, where an empty string stands for a value that could not be read, so scoring is
 * mostly string comparison by entry name. The views and pointers used on the way refer to local
 * buffers, so results are copied into owned strings before those buffers go. The scores are then
 * summed by class and printed.
 */
#include "support/layout_accuracy.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/conversion.h"
#include "layouts/default/listing_line.h"
#include "layouts/inferred/token_shapes.h"
#include "settings.h"
#include "text/code_page_437.h"

namespace listprep::testing {
namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing date becomes an empty string, which equals an empty date field in the sample. Year
// 1995, month 3, day 7 gives "1995-03-07".
std::string iso_of(const std::optional<calendar_date>& date) {
  if (!date) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month,
                date->day);
  return text;
}

// TEXT with its runs of blanks squeezed to one space and no blank at
// either end.
std::string squeezed(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank is only remembered here and written when the next other character arrives, so
      // trailing blanks vanish; the test on out drops leading ones. " a \t b " becomes "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// The entries the default layout's rules take from LINES [FIRST, LAST).
void read_with_default_rules(const std::vector<std::string_view>& lines,
                             std::size_t first, std::size_t last,
                             std::vector<read_entry_fields>& out) {
  std::string text;
  // Offsets are kept instead of views because text may reallocate while it grows; views are taken
  // only once it is complete.
  std::vector<std::size_t> starts;
  for (std::size_t i = first; i < last; ++i) {
    starts.push_back(text.size());
    text.append(lines[i]);
    text.push_back('\n');
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // The view runs on to the end of the range, so read_entry can take following lines into the
    // description but never text from the next area.
    const std::string_view rest = std::string_view(text).substr(starts[i]);
    // Every line is tested by itself, including those an earlier entry may have taken as
    // description; the test sees at most kClassificationView bytes, while read_entry below gets
    // the whole rest.
    if (!is_listing_line(rest.substr(0, kClassificationView), 0)) continue;
    // As --layout=auto has those rules read an area: without the lines
    // that never start an entry, nor a field's label.
    if (never_an_entry(lines[first + i]) || labels_a_field(lines[first + i])) {
      continue;
    }
    const list_entry e = read_entry(rest);
    read_entry_fields f;
    f.name = e.name;
    const std::string size = squeezed(e.size);
    // A size that cannot be read leaves size_bytes empty and still keeps the entry.
    if (auto bytes = shapes::read_shape_bytes(size)) {
      f.size_bytes = std::to_string(*bytes);
    }
    f.date_iso = iso_of(shapes::read_shape_date(e.date));
    f.description = squeezed(e.description);
    f.first_line = std::string(lines[first + i]);
    out.push_back(std::move(f));
  }
}

constexpr std::string_view kFalseNames[] = {
    "name", "filename", "file",        "files", "total",   "totals",
    "size", "date",     "description", "ok",    "connect", "atz"};

}  // namespace

std::vector<std::string_view> capture_lines(std::string_view capture) {
  const std::size_t stop = capture.find('\x1a');
  if (stop != std::string_view::npos) capture = capture.substr(0, stop);
  std::vector<std::string_view> lines;
  while (!capture.empty()) {
    std::size_t end = capture.find('\n');
    // Without a final LF, end is npos and substr takes all that is left. "a\n\nb" gives three
    // lines, the middle one empty, while "a\n" gives just one, as nothing remains after the LF.
    std::string_view line = capture.substr(0, end);
    capture.remove_prefix(end == std::string_view::npos ? capture.size()
                                                        : end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

auto_result read_with_auto(std::string_view capture) {
  // Carriage returns inside a line are dropped as the reader drops them.
  std::string text;
  text.reserve(capture.size());
  for (const char c : capture) {
    if (c != '\r') text.push_back(c);
  }
  // The lines are views into text, which therefore must stay unchanged until the end of this
  // function.
  const std::vector<std::string_view> lines = capture_lines(text);
  area_reading reading;
  read_area(lines, reading);
  auto_result result;
  // This cursor is shared by all areas and moves only in those of another layout. It relies on
  // reading.entries being in line order and holding entries of such areas only.
  std::size_t next_entry = 0;
  for (std::size_t a = 0; a < reading.areas.size(); ++a) {
    const auto& area = reading.areas[a];
    // An area ends where the next one starts, and the last one at the end of the capture.
    const std::size_t end = a + 1 < reading.areas.size()
                                ? reading.areas[a + 1].first_line
                                : lines.size();
    result.verdicts.push_back(area.verdict);
    // Undecided areas take this path too, not just those judged to have the default layout.
    if (area.verdict != layout_verdict::other) {
      read_with_default_rules(lines, area.first_line, end, result.entries);
      continue;
    }
    for (; next_entry < reading.entries.size() &&
           reading.entries[next_entry].first_line < end;
         ++next_entry) {
      const auto_entry& e = reading.entries[next_entry];
      read_entry_fields f;
      f.name = e.name;
      if (e.size_bytes) f.size_bytes = std::to_string(*e.size_bytes);
      f.date_iso = iso_of(e.date_value);
      f.description = e.description;
      f.first_line = std::string(lines[e.first_line]);
      result.entries.push_back(std::move(f));
    }
  }
  return result;
}

expected_listing parse_expected(std::string_view text) {
  expected_listing out;
  bool first = true;
  for (std::string_view line : capture_lines(text)) {
    if (first) {
      first = false;
      const std::size_t c = line.find("class=");
      if (c != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", c);
        // In "# class=dos entries=12", c is 2 and end is 11, so 3 characters are taken from
        // position 8. When no blank follows, end is npos and the huge count is clamped by substr
        // to the rest of the line.
        out.listing_class = std::string(line.substr(c + 6, end - c - 6));
      }
      const std::size_t n = line.find("entries=");
      if (n != std::string_view::npos) {
        out.entries =
            std::strtoul(std::string(line.substr(n + 8)).c_str(), nullptr, 10);
      }
      continue;
    }
    // The first line has already been consumed as the header, whatever it held; later lines
    // starting with "#" are skipped.
    if (line.empty() || line[0] == '#') continue;
    expected_entry e;
    std::string* fields[] = {&e.name, &e.size_bytes, &e.date_iso,
                             &e.description};
    for (std::size_t f = 0; f < 4; ++f) {
      // The fourth field takes the rest of the line, tabs included. A row with too few tabs leaves
      // its remaining fields empty, because line is then already used up.
      const std::size_t tab = f < 3 ? line.find('\t') : std::string_view::npos;
      fields[f]->assign(line.substr(0, tab));
      line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    out.rows.push_back(std::move(e));
  }
  return out;
}

bool is_false_entry(std::string_view name, std::string_view line) {
  if (never_an_entry(line)) return true;
  std::string lower;
  for (const char c : name) {
    // Lowers ASCII letters only. Trailing dots go next, so "Total..." matches "total", and a name
    // of nothing but dots ends up empty and counts as false.
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  while (!lower.empty() && lower.back() == '.') lower.pop_back();
  for (const std::string_view n : kFalseNames) {
    if (lower == n) return true;
  }
  // Prompts: "More (Y/n)?", "Command: F".
  const std::size_t end = line.find_last_not_of(" \t");
  // A question mark at the end of the line is not enough by itself: a plain name with a dot in it
  // may have a description that ends in a question.
  return lower.empty() || lower.back() == '?' || lower.back() == ':' ||
         (end != std::string_view::npos && line[end] == '?' &&
          (name.find('.') == std::string_view::npos ||
           !shapes::is_plain_name(name))) ||
         line.find("(Y/n)") != std::string_view::npos;
}

listing_score score_listing(std::string_view id, std::string_view capture,
                            const expected_listing& expected) {
  listing_score score;
  score.id = std::string(id);
  score.listing_class = expected.listing_class;
  score.expected = expected.entries;
  const auto_result result = read_with_auto(capture);
  score.found = result.entries.size();
  for (const layout_verdict v : result.verdicts) {
    score.verdicts.push_back(v == layout_verdict::default_layout ? 'd'
                             : v == layout_verdict::other        ? 'o'
                                                                 : 'u');
  }
  // The samples write bytes above 127 as the PC's characters in UTF-8, as
  // csv and json give them; a sample written with the bytes themselves
  // matches too.
  std::map<std::string, const read_entry_fields*> by_name;
  for (const auto& e : result.entries) {
    // emplace keeps the first entry under a name, so when a name repeats, each sample row with it
    // is compared with the first one read. The pointers stay valid because result is not changed
    // afterwards.
    by_name.emplace(e.name, &e);
    std::string shown;
    append_cp437_as_utf8(shown, e.name);
    by_name.emplace(shown, &e);
    if (is_false_entry(e.name, e.first_line)) ++score.false_entries;
  }
  const auto same_text = [](const std::string& got, const std::string& want) {
    if (squeezed(got) == squeezed(want)) return true;
    std::string shown;
    append_cp437_as_utf8(shown, got);
    return squeezed(shown) == squeezed(want);
  };
  for (const auto& row : expected.rows) {
    // The total counts sample rows, not entries read, so a name that was not found loses all four
    // fields. A row with only name and size right adds 2 of 4; surplus entries show up in found
    // and false_entries instead.
    score.fields_total += 4;
    const auto found = by_name.find(row.name);
    if (found == by_name.end()) continue;
    const read_entry_fields& e = *found->second;
    score.fields_right += 1;
    score.fields_right += e.size_bytes == row.size_bytes;
    score.fields_right += e.date_iso == row.date_iso;
    score.fields_right += same_text(e.description, row.description);
  }
  return score;
}

std::vector<listing_score> score_directory(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> captures;
  // A directory that cannot be opened gives an empty iterator instead of an exception, and so no
  // scores.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".txt") captures.push_back(entry.path());
  }
  // Directory iteration has no set order; sorting keeps the table the same from run to run.
  std::sort(captures.begin(), captures.end());
  std::vector<listing_score> scores;
  for (const auto& capture : captures) {
    std::filesystem::path expected = capture;
    expected.replace_extension(".expected");
    if (!std::filesystem::exists(expected)) continue;
    scores.push_back(score_listing(capture.stem().string(), slurp(capture),
                                   parse_expected(slurp(expected))));
  }
  return scores;
}

void print_table(std::ostream& out, const std::vector<listing_score>& scores) {
  struct totals {
    std::size_t listings = 0, right = 0, total = 0, found = 0, expected = 0,
                false_entries = 0, over = 0;
  };
  std::map<std::string, totals> classes;
  totals all;
  char row[256];
  // "over": entries read beyond those a person counts, each an entry made
  // up (or a group split) at least.
  out << "listing                          class              fields   "
         "found/expected  false   over  areas\n";
  for (const auto& s : scores) {
    // The sizes are unsigned, so the comparison keeps 8 found of 10 expected at 0 instead of
    // wrapping round; 12 of 10 gives 2.
    const std::size_t over = s.found > s.expected ? s.found - s.expected : 0;
    std::snprintf(row, sizeof row,
                  "%-32s %-18s %3zu/%-3zu %6zu/%-8zu %5zu %6zu  %s\n",
                  s.id.c_str(), s.listing_class.c_str(), s.fields_right,
                  s.fields_total, s.found, s.expected, s.false_entries, over,
                  s.verdicts.substr(0, 20).c_str());
    out << row;
    // Indexing the map creates a class's zeroed totals on first use. Surplus is summed listing by
    // listing, so 12 of 10 and 8 of 10 still total 2 over.
    for (totals* t : {&classes[s.listing_class], &all}) {
      ++t->listings;
      t->right += s.fields_right;
      t->total += s.fields_total;
      t->found += s.found;
      t->expected += s.expected;
      t->false_entries += s.false_entries;
      t->over += s.found > s.expected ? s.found - s.expected : 0;
    }
  }
  out << "\nclass              listings  fields right      found/expected  "
         "false   over\n";
  // Added only after the loop, so that all is complete when copied. The map sorts by name, which
  // decides where this row is printed among the classes.
  classes.emplace("ALL", all);
  for (const auto& [name, t] : classes) {
    // A class without sample rows has a total of 0 and prints 0.0% instead of dividing by zero; 9
    // of 12 prints 75.0%.
    std::snprintf(row, sizeof row,
                  "%-18s %8zu  %5zu/%-5zu %5.1f%%  %6zu/%-7zu %5zu %6zu\n",
                  name.c_str(), t.listings, t.right, t.total,
                  t.total == 0 ? 0.0
                               : 100.0 * static_cast<double>(t.right) /
                                     static_cast<double>(t.total),
                  t.found, t.expected, t.false_entries, t.over);
    out << row;
  }
}

}  // namespace listprep::testing
