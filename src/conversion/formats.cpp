#include "conversion/formats.h"

#include <nlohmann/json.hpp>

#include "text/code_page_437.h"

namespace listprep {

bool find_format(std::string_view name, output_format& format) {
  for (const format_name& known : kFormatNames) {
    if (known.name == name) {
      format = known.format;
      return true;
    }
  }
  return false;
}

const char* default_output_name(output_format format) {
  switch (format) {
    case output_format::files_bbs:
      return "files.bbs";
    case output_format::csv:
      return "newlist.csv";
    case output_format::json:
      return "newlist.jsonl";
    case output_format::listing:
      break;
  }
  return "newlist.dat";
}

std::string_view format_header(output_format format) {
  return format == output_format::csv ? "name,size,date,description\r\n" : "";
}

// One JSON object, kept for the whole run with its four members in the
// order the records show them, and the serializer that writes it to the
// string OUT.  The library's dump() makes a new string and a new output
// adapter for every call; its serializer, made once, appends each record
// to the existing room of OUT instead.
struct record_writer::json_record {
  using json = nlohmann::ordered_json;

  explicit json_record(std::string& out)
      : serializer(nlohmann::detail::output_adapter<char, std::string>(out),
                   ' ') {}

  json object = {{"name", ""}, {"size", ""}, {"date", ""}, {"description", ""}};
  std::string& name = object["name"].get_ref<std::string&>();
  std::string& size = object["size"].get_ref<std::string&>();
  std::string& date = object["date"].get_ref<std::string&>();
  std::string& description = object["description"].get_ref<std::string&>();
  nlohmann::detail::serializer<json> serializer;
};

record_writer::record_writer(output_format format) : format_(format) {
  if (format_ == output_format::json) {
    json_ = std::make_unique<json_record>(record_);
  }
}

record_writer::~record_writer() = default;

std::string_view record_writer::record(const record_fields& fields) {
  record_.clear();
  switch (format_) {
    case output_format::files_bbs:
      files_bbs_record(fields);
      break;
    case output_format::csv:
      csv_record(fields);
      break;
    case output_format::json:
      json_record_of(fields);
      break;
    case output_format::listing:
      break;
  }
  return record_;
}

void record_writer::files_bbs_record(const record_fields& fields) {
  record_.append(fields.name);
  if (!fields.description.empty()) {
    // The description starts at the name's width, or one space after a
    // name that reaches it.
    const std::size_t used = fields.name.size();
    record_.append(
        used < kFilesBbsNameWidth ? kFilesBbsNameWidth - used : std::size_t{1},
        ' ');
    record_.append(fields.description);
  }
  record_.append("\r\n");
}

void record_writer::append_csv_field(std::string_view text) {
  utf8_.clear();
  append_cp437_as_utf8(utf8_, text);
  if (utf8_.find_first_of(",\"\r\n") == std::string::npos) {
    record_.append(utf8_);
    return;
  }
  record_.push_back('"');
  for (const char c : utf8_) {
    if (c == '"') record_.push_back('"');
    record_.push_back(c);
  }
  record_.push_back('"');
}

void record_writer::csv_record(const record_fields& fields) {
  append_csv_field(fields.name);
  record_.push_back(',');
  append_csv_field(fields.size);
  record_.push_back(',');
  append_csv_field(fields.date);
  record_.push_back(',');
  append_csv_field(fields.description);
  record_.append("\r\n");
}

void record_writer::json_record_of(const record_fields& fields) {
  json_record& json = *json_;
  const auto set = [](std::string& member, std::string_view text) {
    member.clear();
    append_cp437_as_utf8(member, text);
  };
  set(json.name, fields.name);
  set(json.size, fields.size);
  set(json.date, fields.date);
  set(json.description, fields.description);
  // Compact, with every character beyond ASCII as UTF-8 and control
  // characters escaped; the text is valid UTF-8 by construction.
  json.serializer.dump(json.object, false, false, 0);
  record_.push_back('\n');
}

}  // namespace listprep
