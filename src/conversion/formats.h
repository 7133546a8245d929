// The output formats beside the fixed-column listing: their names, their
// default files, and the record each entry becomes in them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "settings.h"

namespace listprep {

// The name of each format as the command line gives it, listing first.
struct format_name {
  std::string_view name;
  output_format format;
};
inline constexpr format_name kFormatNames[] = {
    {"listing", output_format::listing},
    {"files-bbs", output_format::files_bbs},
    {"csv", output_format::csv},
    {"json", output_format::json},
};

// Sets FORMAT to the format called NAME and returns true; returns false
// and leaves FORMAT unchanged when there is no such format.
bool find_format(std::string_view name, output_format& format);

// The file the output goes to when none is named.
const char* default_output_name(output_format format);

// What the output starts with, before the first record: csv's header line;
// empty for the other formats.
std::string_view format_header(output_format format);

// The fields of one entry as the records show them.
struct record_fields {
  std::string_view name;
  std::string_view size;  // as captured, without padding
  std::string_view date;
  std::string_view description;  // the listing's lines joined into one
};

// Makes records of one format.  Holds the buffers a record is built in,
// so that records after the first cost no allocation.
class record_writer {
 public:
  explicit record_writer(output_format format);
  ~record_writer();
  record_writer(const record_writer&) = delete;
  record_writer& operator=(const record_writer&) = delete;

  // The record of FIELDS, its line end included; valid until the next
  // call.  A listing has no records: for it the result is empty.
  std::string_view record(const record_fields& fields);

 private:
  struct json_record;

  void files_bbs_record(const record_fields& fields);
  void csv_record(const record_fields& fields);
  void json_record_of(const record_fields& fields);
  // Appends TEXT to record_ as one CSV field, quoted when it must be.
  void append_csv_field(std::string_view text);

  output_format format_;
  std::string record_;
  std::string utf8_;  // one field as UTF-8
  std::unique_ptr<json_record> json_;
};

}  // namespace listprep
