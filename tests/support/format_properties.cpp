#include "support/format_properties.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "text/bytes.h"
#include "text/code_page_437.h"

namespace listprep::testing {
namespace {

// The start of a continuation line of the listing.
const std::string kPrefix = std::string(31, ' ') + "| ";

// The lines of TEXT, each ended by END (which they lose); the bytes after
// the last END are returned in TAIL.
std::vector<std::string> lines_of(const std::string& text, std::string_view end,
                                  std::string& tail) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos;
       at = text.find(end, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  tail = text.substr(start);
  return lines;
}

// The characters of TEXT that the listing's trims never remove ("!" to
// "z"): what the listing shows of a field of TEXT holds them all, in order.
std::string kept_only(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (is_kept(c)) kept += c;
  }
  return kept;
}

std::string utf8(std::string_view text) {
  std::string out;
  append_cp437_as_utf8(out, text);
  return out;
}

// The text of one entry of the listing: its first line and the text of
// its continuation lines, without their prefix.
using listing_entry = std::vector<std::string>;

// Splits TEXT before DESCRIPTION, if the entry's lines end with it: the
// description must be the end of one line (the first it touches) and the
// lines after it whole, joined with one space or with nothing.  BEFORE
// receives the entry's text in front of the description.
bool split_before(const listing_entry& entry, std::string_view description,
                  std::string& before) {
  std::size_t end = description.size();
  std::size_t line = entry.size();
  while (line > 0) {
    const std::string& text = entry[--line];
    const std::string_view left = description.substr(0, end);
    if (!left.ends_with(text)) {
      // The description starts inside this line.
      if (!std::string_view(text).ends_with(left)) return false;
      before = text.substr(0, text.size() - left.size());
      end = 0;
      break;
    }
    end -= text.size();
    if (end == 0) break;
    if (description[end - 1] == ' ') --end;
  }
  if (end != 0) return false;
  std::string lines_before;
  for (std::size_t i = 0; i < line; ++i) lines_before += entry[i];
  before.insert(0, lines_before);
  return true;
}

// Reads CSV records of TEXT into ROWS; returns what is wrong, if anything.
std::string read_csv(const std::string& text,
                     std::vector<std::vector<std::string>>& rows) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::vector<std::string> row;
    for (;;) {
      std::string field;
      if (text[at] == '"') {
        for (++at;; ++at) {
          if (at >= text.size()) return "csv: unterminated quoted field";
          if (text[at] == '"') {
            if (text.compare(at, 2, "\"\"") != 0) break;
            ++at;
          }
          field += text[at];
        }
        ++at;
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
          return "csv: a field quoted without need: " + field;
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r') {
          if (text[at] == '"' || text[at] == '\n') {
            return "csv: unquoted field holds a quote or LF";
          }
          field += text[at++];
        }
      }
      row.push_back(field);
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (text.compare(at, 2, "\r\n") != 0) return "csv: record not ended";
      at += 2;
      break;
    }
    rows.push_back(row);
  }
  return std::string();
}

// The digits of TEXT without leading zeros ("0" for zeros only); empty
// when it has none.
std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    if (digits == "0") digits.clear();  // a leading zero
    digits += c;
  }
  return digits;
}

// What is wrong with the byte count BYTES and the ISO date ISO of a record
// whose size and date are SIZE and DATE, if anything: a count must be the
// size's digits, and a size of plain digits (up to 19) must have it; a date
// must be YYYY-MM-DD, and where the date shows "NN-NN-NN" its month and day
// are those two numbers.
std::string values_fault(std::string_view size, std::string_view date,
                         std::string_view bytes, std::string_view iso) {
  const bool plain = !size.empty() && size.size() <= 19 &&
                     size.find_first_not_of("0123456789") == std::string::npos;
  if (!bytes.empty() && digits_of(size) != bytes) {
    return "size_bytes is not the size's digits";
  }
  if (plain && bytes.empty()) return "size_bytes missing for a plain size";
  if (iso.empty()) return std::string();
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-' ||
      digits_of(iso).size() < 7) {
    return "date_iso is not YYYY-MM-DD";
  }
  if (date.size() == 8 && date[2] == '-' && date[5] == '-' &&
      digits_of(date).size() >= 5) {
    const std::string_view a = date.substr(0, 2);
    const std::string_view b = date.substr(3, 2);
    const std::string_view month = iso.substr(5, 2);
    const std::string_view day = iso.substr(8, 2);
    if (!(month == a && day == b) && !(month == b && day == a) &&
        !(iso.substr(2, 2) == a && month == b)) {
      return "date_iso is not the date's";
    }
  }
  return std::string();
}

}  // namespace

std::string format_fault(const convert_result& listing,
                         const std::string& files_bbs, const std::string& csv,
                         const std::string& json) {
  std::string tail;
  std::vector<listing_entry> entries;
  for (std::string& line : lines_of(listing.listing, "\r\n", tail)) {
    if (line.starts_with(kPrefix)) {
      if (entries.empty()) return "listing starts with a continuation line";
      entries.back().push_back(line.substr(kPrefix.size()));
    } else {
      entries.push_back({line});
    }
  }
  const std::vector<std::string> names = lines_of(listing.console, "\n", tail);
  const std::vector<std::string> bbs = lines_of(files_bbs, "\r\n", tail);
  if (!tail.empty()) return "files-bbs: last line has no CR LF";
  std::vector<std::vector<std::string>> rows;
  const std::string csv_fault = read_csv(csv, rows);
  if (!csv_fault.empty()) return csv_fault;
  const std::vector<std::string> objects = lines_of(json, "\n", tail);
  if (!tail.empty()) return "json: last line has no LF";
  const std::vector<record_column> columns =
      record_columns(layout_kind::default_layout);
  std::vector<std::string> header;
  for (const record_column& column : columns) {
    header.emplace_back(column.key);
  }
  // The header comes before a first record only, and not at all without
  // one.
  const bool headed = !rows.empty();
  if (headed == entries.empty() ||
      (headed &&
       (rows.front() != header || !header.front().starts_with("name") ||
        header.size() < 6 || header[1] != "size" || header[2] != "date" ||
        header[3] != "description" || header[4] != "size_bytes" ||
        header[5] != "date_iso"))) {
    return "csv: a header without records, no header, or not the columns'";
  }
  if (headed) rows.erase(rows.begin());
  if (names.size() != entries.size() || bbs.size() != entries.size() ||
      rows.size() != entries.size() || objects.size() != entries.size()) {
    return "listing has " + std::to_string(entries.size()) +
           " entries, files-bbs " + std::to_string(bbs.size()) + ", csv " +
           std::to_string(rows.size()) + ", json " +
           std::to_string(objects.size());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string at = " (entry " + std::to_string(i + 1) + ")";
    const std::string& name = names[i];
    if (!bbs[i].starts_with(name)) return "files-bbs: not the name" + at;
    std::string_view description(bbs[i]);
    description.remove_prefix(name.size());
    const std::size_t gap = description.find_first_not_of(' ');
    const std::size_t width = std::max<std::size_t>(13, name.size() + 1);
    if (gap != std::string_view::npos && name.size() + gap != width) {
      return "files-bbs: description not at its column" + at;
    }
    description.remove_prefix(std::min(gap, description.size()));
    std::string before;
    if (!split_before(entries[i], description, before)) {
      return "description is not the listing's lines joined" + at;
    }
    const std::vector<std::string>& row = rows[i];
    if (row.size() != header.size()) return "csv: not a field a column" + at;
    if (row[0] != utf8(name) || row[3] != utf8(description)) {
      return "csv: name or description differs" + at;
    }
    // What the listing shows in front of the description is the fields,
    // all of them where it shows any description, less what its trims
    // took from the ends of lines.
    const std::string fields = kept_only(row[0] + row[1] + row[2]);
    const std::string shown = kept_only(before);
    if (description.empty() ? !fields.starts_with(shown) : fields != shown) {
      return "csv: size or date is not the listing's" + at;
    }
    const std::string value_fault =
        values_fault(row[1], row[2], row[4], row[5]);
    if (!value_fault.empty()) return value_fault + at;
    nlohmann::ordered_json object;
    try {
      object = nlohmann::ordered_json::parse(objects[i]);
    } catch (const nlohmann::json::exception& error) {
      return std::string("json: ") + error.what() + at;
    }
    // The same values as csv: text as strings, numbers and dates typed,
    // null where csv is empty.
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    for (std::size_t c = 0; c < columns.size(); ++c) {
      nlohmann::ordered_json& member = expected[header[c]];
      switch (columns[c].value(record_fields()).what) {
        case record_value::type::text:
          member = row[c];
          break;
        case record_value::type::number:
          if (!row[c].empty()) member = std::stoull(row[c]);
          break;
        case record_value::type::date:
          if (!row[c].empty()) member = row[c];
          break;
        case record_value::type::pairs:
          member = nlohmann::ordered_json::object();
          break;
      }
    }
    if (object != expected) return "json: fields differ from csv" + at;
  }
  return std::string();
}

}  // namespace listprep::testing
