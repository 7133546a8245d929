// The output formats: one table of them, with their names, default files,
// help lines, headers and record writers, and one table of the columns a
// record of csv or json holds.  The command line, --help, the completion,
// the manual page, the README and the tests all read these tables, so that
// a format or a record column is added in one row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/listing_output.h"
#include "settings.h"
#include "values/field_values.h"

namespace listprep {

// A value found on an entry's lines beside its name, size, date and
// description, such as ("cost", "Free") or ("uploader", "JOHN SMITH").
using record_pair = std::pair<std::string_view, std::string>;

// The fields of one entry as the records show them.
struct record_fields {
  std::string_view name;
  std::string_view size;         // as captured, without padding
  std::string_view date;         // as the listing shows it, cut to 8 characters
  std::string_view description;  // the listing's lines joined into one
  std::optional<std::uint64_t> size_bytes;  // none: not a size in bytes
  std::optional<calendar_date> date_value;  // none: not a valid date
  // Found only where the layout was inferred.
  std::optional<std::uint64_t> downloads;
  std::string_view flags;  // the marks, such as "new", blank-separated
  std::span<const record_pair> fields;  // distinct keys, in the order found
  // Where the entry came from: the capture as the command line names it
  // ("-" for standard input) and the line it starts on, from 1.
  std::string_view source;
  std::uint64_t line = 0;
};

// The value of one column of a record, as the column's row takes it from
// the entry's fields: text in the capture's bytes, a whole number, a date
// or a set of key and value pairs, the last three possibly missing.
struct record_value {
  enum class type : unsigned char { text, number, date, pairs };
  type what = type::text;
  std::string_view text;
  std::optional<std::uint64_t> number;
  std::optional<calendar_date> date;
  std::span<const record_pair> pairs;

  static record_value of(std::string_view text) {
    record_value value;
    value.text = text;
    return value;
  }
  static record_value of(std::optional<std::uint64_t> number) {
    record_value value;
    value.what = type::number;
    value.number = number;
    return value;
  }
  static record_value of(std::optional<calendar_date> date) {
    record_value value;
    value.what = type::date;
    value.date = date;
    return value;
  }
  static record_value of(std::span<const record_pair> pairs) {
    record_value value;
    value.what = type::pairs;
    value.pairs = pairs;
    return value;
  }
};

// One column of the csv and json records: its csv header and json key, a
// line that says what it holds, whether only the inferred layout's records
// hold it, and how it is taken from an entry.  Records hold the columns in
// the order of the table; no column is ever moved or removed, so that the
// records' readers keep working.
struct record_column {
  std::string_view key;
  std::string_view help;
  bool auto_only;
  record_value (*value)(const record_fields& fields);
};

// Every column, in record order.
std::span<const record_column> record_columns();

// True when the records of LAYOUT hold COLUMN.
constexpr bool column_in_layout(const record_column& column,
                                layout_kind layout) {
  return !column.auto_only || layout == layout_kind::automatic;
}

// The columns that the records of LAYOUT hold, in record order.
std::vector<record_column> record_columns(layout_kind layout);

// Buffers a record is built in, kept from one record to the next so that
// records after the first cost no allocation.
struct record_buffers {
  std::string record;  // the record being built
  std::string utf8;    // one field as UTF-8
  std::string joined;  // key and value pairs joined into one field
};

// One output format.  The listing has no record writer: the conversion
// lays its entries out in columns itself.
struct format_row {
  output_format format;
  // The records hold the columns of record_columns, which end with where
  // each entry came from: the conversion counts the capture's lines.
  bool provenance;
  std::string_view name;          // as -f names it
  std::string_view default_file;  // where the output goes without -o
  std::string_view help;          // one line for --help and the manual
  // Appends to OUT what the output starts with, before the first record,
  // for records of COLUMNS (csv's header line); nullptr for no header.
  void (*header)(std::span<const record_column> columns, std::string& out);
  // Appends to BUFFERS.record the record of FIELDS in COLUMNS, its line
  // end included; nullptr for the listing.
  void (*record)(const record_fields& fields,
                 std::span<const record_column> columns,
                 record_buffers& buffers);
};

// The catalogue's format, a SQLite database, which a build without SQLite
// leaves out of the table.
inline constexpr std::string_view kCatalogueFormat = "sqlite";
#ifdef LISTPREP_SQLITE
inline constexpr bool kCatalogueBuilt = true;
#else
inline constexpr bool kCatalogueBuilt = false;
#endif

// The formats, the listing first.
std::span<const format_row> format_table();

// The row of FORMAT.
const format_row& format_of(output_format format);

// Sets FORMAT to the format called NAME and returns true; returns false
// and leaves FORMAT unchanged when there is no such format.
bool find_format(std::string_view name, output_format& format);

// The file the output goes to when none is named.
const char* default_output_name(output_format format);

// What the output in CONFIG's format starts with, before the first record:
// csv's header line; empty for the other formats.
std::string format_header(const settings& config);

// Passes writes on to a sink, with the header of CONFIG's format written
// once before the first of them: the header comes only before a first
// record, and not at all without one.
class header_first_sink final : public byte_sink {
 public:
  header_first_sink(byte_sink& target, const settings& config)
      : target_(target), header_(format_header(config)) {}
  bool write(std::string_view bytes) override {
    return header() && target_.write(bytes);
  }
  bool write_block(byte_block& block, std::size_t size) override {
    return header() && target_.write_block(block, size);
  }

 private:
  bool header() {
    if (written_) return true;
    written_ = true;
    return header_.empty() || target_.write(header_);
  }

  byte_sink& target_;
  std::string header_;
  bool written_ = false;
};

// Makes records of one format.  Holds the buffers a record is built in,
// so that records after the first cost no allocation.
class record_writer {
 public:
  explicit record_writer(const settings& config);
  ~record_writer();
  record_writer(const record_writer&) = delete;
  record_writer& operator=(const record_writer&) = delete;

  // The record of FIELDS, its line end included; valid until the next
  // call.  A listing has no records: for it the result is empty.
  std::string_view record(const record_fields& fields);

 private:
  const format_row& format_;
  std::vector<record_column> columns_;
  record_buffers buffers_;
};

}  // namespace listprep
