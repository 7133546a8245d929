#include "output/formats.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "text/bytes.h"
#include "text/code_page_437.h"

namespace listprep {
namespace {

constexpr record_column kRecordColumns[] = {
    {"name", "the file name", false,
     [](const record_fields& f) { return record_value::of(f.name); }},
    {"size", "the size as captured, without padding", false,
     [](const record_fields& f) { return record_value::of(f.size); }},
    {"date", "the date as the listing shows it, at most 8 characters", false,
     [](const record_fields& f) { return record_value::of(f.date); }},
    {"description", "the description the listing shows, its lines joined",
     false,
     [](const record_fields& f) { return record_value::of(f.description); }},
    {"size_bytes",
     "the size in bytes, a whole number; empty (csv) or null (json) where "
     "the size is not a number of bytes",
     false,
     [](const record_fields& f) { return record_value::of(f.size_bytes); }},
    {"date_iso",
     "the date as YYYY-MM-DD, read from the whole date word (month first); "
     "empty or null where it is not a valid date",
     false,
     [](const record_fields& f) { return record_value::of(f.date_value); }},
    {"downloads",
     "the download count, a whole number; empty or null where "
     "there is none",
     true,
     [](const record_fields& f) { return record_value::of(f.downloads); }},
    {"flags", "the marks beside the name, size or date, such as new", true,
     [](const record_fields& f) { return record_value::of(f.flags); }},
    {"fields",
     "the other values found, such as number, cost, crc, volume, author, "
     "uploader, date2: in csv as key=value; key=value, in json an object",
     true, [](const record_fields& f) { return record_value::of(f.fields); }},
    {"source",
     "the capture the entry came from, as the command line names it; - for "
     "standard input",
     false, [](const record_fields& f) { return record_value::of(f.source); }},
    {"line", "the line of the capture the entry starts on, counting from 1",
     false,
     [](const record_fields& f) {
       return record_value::of(std::optional<std::uint64_t>(f.line));
     }},
};

// Appends NUMBER to OUT in decimal.
void append_number(std::uint64_t number, std::string& out) {
  char digits[20];
  char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// Appends TEXT to BUFFERS.record as one CSV field, quoted when it must be.
void append_csv_field(std::string_view text, record_buffers& buffers) {
  std::string& utf8 = buffers.utf8;
  std::string& record = buffers.record;
  utf8.clear();
  append_cp437_as_utf8(utf8, text);
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    record.append(utf8);
    return;
  }
  record.push_back('"');
  for (const char c : utf8) {
    if (c == '"') record.push_back('"');
    record.push_back(c);
  }
  record.push_back('"');
}

void csv_header(std::span<const record_column> columns, std::string& out) {
  for (const record_column& column : columns) {
    if (&column != columns.data()) out.push_back(',');
    out.append(column.key);
  }
  out.append("\r\n");
}

// Appends VALUE to BUFFERS.record as one CSV field: a missing number or
// date as an empty field, pairs as "key=value; key=value".
void append_csv_value(const record_value& value, record_buffers& buffers) {
  switch (value.what) {
    case record_value::type::text:
      append_csv_field(value.text, buffers);
      break;
    case record_value::type::number:
      if (value.number) append_number(*value.number, buffers.record);
      break;
    case record_value::type::date:
      if (value.date) {
        char iso[10];
        buffers.record.append(iso_date(*value.date, iso));
      }
      break;
    case record_value::type::pairs: {
      std::string& joined = buffers.joined;
      joined.clear();
      for (const record_pair& pair : value.pairs) {
        if (!joined.empty()) joined.append("; ");
        joined.append(pair.first);
        joined.push_back('=');
        joined.append(pair.second);
      }
      append_csv_field(joined, buffers);
      break;
    }
  }
}

void csv_record(const record_fields& fields,
                std::span<const record_column> columns,
                record_buffers& buffers) {
  for (const record_column& column : columns) {
    if (&column != columns.data()) buffers.record.push_back(',');
    append_csv_value(column.value(fields), buffers);
  }
  buffers.record.append("\r\n");
}

void files_bbs_record(const record_fields& fields,
                      std::span<const record_column> /*columns*/,
                      record_buffers& buffers) {
  std::string& record = buffers.record;
  record.append(fields.name);
  if (!fields.description.empty()) {
    // The description starts at the name's width, or one space after a
    // name that reaches it.
    const std::size_t used = fields.name.size();
    record.append(
        used < kFilesBbsNameWidth ? kFilesBbsNameWidth - used : std::size_t{1},
        ' ');
    record.append(fields.description);
  }
  record.append("\r\n");
}

void json_record_of(const record_fields& fields,
                    std::span<const record_column> columns,
                    record_buffers& buffers);

constexpr format_row kFormats[] = {
    {output_format::listing, false, "listing", "newlist.dat",
     "the fixed-column listing (the default)", nullptr, nullptr},
    {output_format::files_bbs, false, "files-bbs", "files.bbs",
     "name and description on one line", nullptr, files_bbs_record},
    {output_format::csv, true, "csv", "newlist.csv",
     "comma-separated values with a header, UTF-8", csv_header, csv_record},
    {output_format::json, true, "json", "newlist.jsonl",
     "JSON Lines, one object an entry, UTF-8", nullptr, json_record_of},
#ifdef LISTPREP_SQLITE
    // Its rows are written by the catalogue, not as records of bytes.
    {output_format::sqlite, true, kCatalogueFormat, "newlist.sqlite",
     "a SQLite catalogue with full-text search", nullptr, nullptr},
#endif
};

// True when TEXT, in the capture's bytes, holds a byte that a JSON string
// must escape: a control character, a double quote or a backslash.  Bytes
// of 128 to 255 become UTF-8 sequences of bytes above 127, which JSON
// strings hold as they are.
bool needs_escape(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return byte_code(c) < 0x20 || c == '"' || c == '\\';
  });
}

// Appends TEXT, in the capture's bytes, to BUFFERS.record as a JSON string
// in UTF-8.  The library escapes the few strings that need it, with its
// public dump(): compact, every character beyond ASCII as UTF-8, control
// characters escaped; the text is valid UTF-8 by construction.  The others
// are copied between quotes, as it would write them.
void append_json_string(std::string_view text, record_buffers& buffers) {
  std::string& record = buffers.record;
  if (needs_escape(text)) {
    buffers.utf8.clear();
    append_cp437_as_utf8(buffers.utf8, text);
    record.append(nlohmann::json(buffers.utf8).dump());
    return;
  }
  record.push_back('"');
  append_cp437_as_utf8(record, text);
  record.push_back('"');
}

// Appends VALUE to BUFFERS.record as a JSON value: a missing number or
// date as null, pairs as an object of strings.
void append_json_value(const record_value& value, record_buffers& buffers) {
  std::string& record = buffers.record;
  switch (value.what) {
    case record_value::type::text:
      append_json_string(value.text, buffers);
      break;
    case record_value::type::number:
      if (value.number) {
        append_number(*value.number, record);
      } else {
        record.append("null");
      }
      break;
    case record_value::type::date:
      if (value.date) {
        char iso[10];
        record.push_back('"');
        record.append(iso_date(*value.date, iso));
        record.push_back('"');
      } else {
        record.append("null");
      }
      break;
    case record_value::type::pairs:
      record.push_back('{');
      for (const record_pair& pair : value.pairs) {
        if (&pair != value.pairs.data()) record.push_back(',');
        append_json_string(pair.first, buffers);
        record.push_back(':');
        append_json_string(pair.second, buffers);
      }
      record.push_back('}');
      break;
  }
}

// The record is one JSON object, compact, with a member for each column
// in the order of the columns, and a line feed.
void json_record_of(const record_fields& fields,
                    std::span<const record_column> columns,
                    record_buffers& buffers) {
  std::string& record = buffers.record;
  record.push_back('{');
  for (const record_column& column : columns) {
    if (&column != columns.data()) record.push_back(',');
    append_json_string(column.key, buffers);
    record.push_back(':');
    append_json_value(column.value(fields), buffers);
  }
  record.append("}\n");
}

}  // namespace

std::span<const record_column> record_columns() { return kRecordColumns; }

std::vector<record_column> record_columns(layout_kind layout) {
  std::vector<record_column> columns;
  for (const record_column& column : kRecordColumns) {
    if (column_in_layout(column, layout)) columns.push_back(column);
  }
  return columns;
}

std::span<const format_row> format_table() { return kFormats; }

const format_row& format_of(output_format format) {
  for (const format_row& row : kFormats) {
    if (row.format == format) return row;
  }
  return kFormats[0];
}

bool find_format(std::string_view name, output_format& format) {
  for (const format_row& row : kFormats) {
    if (row.name == name) {
      format = row.format;
      return true;
    }
  }
  return false;
}

const char* default_output_name(output_format format) {
  // The table's names are literals, so each view ends with a NUL.
  return format_of(format).default_file.data();
}

std::string format_header(const settings& config) {
  std::string header;
  const format_row& row = format_of(config.format);
  if (row.header != nullptr) row.header(record_columns(config.layout), header);
  return header;
}

record_writer::record_writer(const settings& config)
    : format_(format_of(config.format)),
      columns_(record_columns(config.layout)) {}

record_writer::~record_writer() = default;

std::string_view record_writer::record(const record_fields& fields) {
  buffers_.record.clear();
  if (format_.record != nullptr) format_.record(fields, columns_, buffers_);
  return buffers_.record;
}

}  // namespace listprep
