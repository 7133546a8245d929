// Writes the parts of the manual page and the README that list the
// formats, the layouts and the record columns, and the page's choices of
// format and its downloads, from the program's own tables, between the
// markers that enclose each part:
//
//   .\" BEGIN formats ... .\" END formats          (manual page)
//   <!-- BEGIN formats --> ... <!-- END formats -->  (README, Markdown;
//                                                    the page, HTML)
//
// Usage: listprep_docs --check FILE...   exit 1 when a part differs
//        listprep_docs --update FILE...  rewrite the parts that differ
//
// The build runs --check as a test, and the target update-docs runs
// --update on README.md and man/listprep.1.
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "layouts/layouts.h"
#include "output/formats.h"
#include "values/date_forms.h"

namespace listprep {
namespace {

// TEXT for roff, as a line's text: hyphens as minus signs where they are
// part of a name, backslashes escaped.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// TEXT as prose for roff: only backslashes escaped, and a line that would
// start with a control character protected.
std::string roff_prose(std::string_view text) {
  std::string out = text.starts_with('.') || text.starts_with('\'')
                        ? std::string("\\&")
                        : std::string();
  for (const char c : text) {
    out += c == '\\' ? std::string("\\e") : std::string(1, c);
  }
  return out;
}

// The layouts a column of the record appears in, for the documentation.
std::string column_layouts(const record_column& column) {
  std::string names;
  for (const layout_row& layout : layout_table()) {
    if (!column_in_layout(column, layout.layout)) continue;
    if (!names.empty()) names += ", ";
    names.append(layout.name);
  }
  return names;
}

std::string man_formats() {
  std::string out = ".RS\n";
  for (const format_row& row : format_table()) {
    out += ".TP\n.B " + roff(row.name) + "\n" + roff_prose(row.help) +
           ", into\n.BR " + roff(row.default_file) + " .\n";
  }
  return out + ".RE\n";
}

std::string man_layouts() {
  std::string out = ".RS\n";
  for (const layout_row& row : layout_table()) {
    out += ".TP\n.B " + roff(row.name) + "\n" + roff_prose(row.help) + ".\n";
  }
  return out + ".RE\n";
}

std::string man_columns() {
  std::string out;
  for (const record_column& column : record_columns()) {
    out += ".TP\n.B " + std::string(column.key) + "\n" +
           roff_prose(column.help) + " (layouts: " + column_layouts(column) +
           ").\n";
  }
  return out;
}

// The csv header of LAYOUT's records, without its line end.
std::string header_of(layout_kind layout) {
  settings config;
  config.format = output_format::csv;
  config.layout = layout;
  std::string header = format_header(config);
  while (!header.empty() && (header.back() == '\n' || header.back() == '\r')) {
    header.pop_back();
  }
  return header;
}

std::string man_headers() {
  std::string out;
  for (const layout_row& layout : layout_table()) {
    // \% keeps the header from being hyphenated.
    out += ".TP\n.B \"\\-l " + roff(layout.name) + "\"\n.B \\%" +
           header_of(layout.layout) + "\n";
  }
  return out;
}

std::string markdown_headers() {
  std::string out = "| Layout | csv header |\n|---|---|\n";
  for (const layout_row& layout : layout_table()) {
    out += "| `" + std::string(layout.name) + "` | `" +
           header_of(layout.layout) + "` |\n";
  }
  return out;
}

std::string man_files() {
  std::string out;
  for (const format_row& row : format_table()) {
    if (row.format == output_format::listing) continue;
    out += ".TP\n.B " + roff(row.default_file) +
           "\nThe output of\n.BR \"\\-f " + roff(row.name) +
           "\" ,\nwritten in the same way.\n";
  }
  return out;
}

std::string markdown_formats() {
  std::string out = "| Format | Default file | Record |\n|---|---|---|\n";
  for (const format_row& row : format_table()) {
    out += "| `" + std::string(row.name) + "` | `" +
           std::string(row.default_file) + "` | " + std::string(row.help) +
           " |\n";
  }
  return out;
}

std::string markdown_layouts() {
  std::string out = "| Layout | Reads |\n|---|---|\n";
  for (const layout_row& row : layout_table()) {
    out +=
        "| `" + std::string(row.name) + "` | " + std::string(row.help) + " |\n";
  }
  return out;
}

std::string markdown_columns() {
  std::string out = "| Column | Value | Layouts |\n|---|---|---|\n";
  for (const record_column& column : record_columns()) {
    out += "| `" + std::string(column.key) + "` | " + std::string(column.help) +
           " | " + column_layouts(column) + " |\n";
  }
  return out;
}

// The examples of FORM, as "WORD -> YYYY-MM-DD" in Markdown or roff.
std::string date_examples(const date_form& form, bool man) {
  std::string out;
  for (const date_example& e : form.examples) {
    if (!out.empty()) out += ", ";
    out += man ? "\\fB" + roff(e.word) + "\\fR \\(-> " + roff(e.iso)
               : "`" + std::string(e.word) + "` → " + std::string(e.iso);
  }
  return out;
}

// RULE in roff: the Markdown code spans in bold.
std::string roff_rule(std::string_view rule) {
  std::string out;
  bool code = false;
  for (const char c : rule) {
    if (c == '`') {
      out += code ? "\\fR" : "\\fB";
      code = !code;
    } else if (code) {
      out += roff(std::string_view(&c, 1));
    } else {
      out += c == '\\' ? std::string("\\e") : std::string(1, c);
    }
  }
  return out.starts_with('.') || out.starts_with('\'') ? "\\&" + out : out;
}

std::string markdown_dates() {
  std::string out = "| Form | Examples | Read as |\n|---|---|---|\n";
  for (const date_form& form : kDateForms) {
    out += "| " + std::string(form.form) + " | " + date_examples(form, false) +
           " | " + std::string(form.rule) + " |\n";
  }
  return out;
}

std::string man_dates() {
  std::string out = ".RS\n";
  for (const date_form& form : kDateForms) {
    out += ".TP\n" + roff_rule(form.form) + "\n" + date_examples(form, true) +
           ";\n" + roff_rule(form.rule) + ".\n";
  }
  return out + ".RE\n";
}

// The page's choice of format: an option for each, its file named.
std::string page_format_options() {
  std::string out;
  for (const format_row& row : format_table()) {
    if (row.format == output_format::sqlite) continue;  // the page has none
    out += "          <option value=\"" + std::string(row.name) + "\">" +
           std::string(row.name) + " (" + std::string(row.default_file) +
           ")</option>\n";
  }
  return out;
}

// The page's downloads: a button for each format.
std::string page_downloads() {
  std::string out;
  for (const format_row& row : format_table()) {
    if (row.format == output_format::sqlite) continue;
    out += "    <button type=\"button\" data-format=\"" +
           std::string(row.name) + "\">Download " +
           std::string(row.default_file) + "</button>\n";
  }
  return out;
}

// The kinds of document the parts are written into.
enum class document { man, markdown, html };

document kind_of(std::string_view file) {
  if (file.ends_with(".md")) return document::markdown;
  if (file.ends_with(".html")) return document::html;
  return document::man;
}

// A part of a document: its name and the text between its markers, for
// each kind of document that holds it.
struct part {
  std::string_view name;
  std::string (*man)();
  std::string (*markdown)();
  std::string (*html)();
};

constexpr part kParts[] = {
    {"formats", man_formats, markdown_formats, nullptr},
    {"layouts", man_layouts, markdown_layouts, nullptr},
    {"columns", man_columns, markdown_columns, nullptr},
    {"headers", man_headers, markdown_headers, nullptr},
    {"files", man_files, nullptr, nullptr},
    {"dates", man_dates, markdown_dates, nullptr},
    {"format-options", nullptr, nullptr, page_format_options},
    {"downloads", nullptr, nullptr, page_downloads},
};

// The markers of the part NAME in a document of KIND, each a line of its
// own (in the page too, where they stand at the start of their line).
std::string begin_marker(std::string_view name, document kind) {
  return kind == document::man ? ".\\\" BEGIN " + std::string(name) + "\n"
                               : "<!-- BEGIN " + std::string(name) + " -->\n";
}
std::string end_marker(std::string_view name, document kind) {
  return kind == document::man ? ".\\\" END " + std::string(name) + "\n"
                               : "<!-- END " + std::string(name) + " -->\n";
}

// TEXT with every part it marks written afresh; the names of the parts
// that changed are added to CHANGED, and those of parts it lacks or whose
// markers have no end to BROKEN.
std::string with_parts(std::string text, document kind, std::string& changed,
                       std::string& broken) {
  for (const part& p : kParts) {
    std::string (*const make)() = kind == document::man        ? p.man
                                  : kind == document::markdown ? p.markdown
                                                               : p.html;
    if (make == nullptr) continue;
    const std::string begin = begin_marker(p.name, kind);
    const std::string end = end_marker(p.name, kind);
    std::size_t at = text.find(begin);
    if (at == std::string::npos) broken += " " + std::string(p.name);
    while (at != std::string::npos) {
      const std::size_t from = at + begin.size();
      const std::size_t to = text.find(end, from);
      if (to == std::string::npos) {
        broken += " " + std::string(p.name);
        break;
      }
      const std::string fresh = make();
      if (text.compare(from, to - from, fresh) != 0) {
        changed += " " + std::string(p.name);
        text.replace(from, to - from, fresh);
      }
      at = text.find(begin, from + fresh.size() + end.size());
    }
  }
  return text;
}

int run(std::span<char*> args) {
  if (args.size() < 2 || (std::string_view(args[0]) != "--check" &&
                          std::string_view(args[0]) != "--update")) {
    std::cerr << "usage: listprep_docs --check|--update FILE...\n";
    return 2;
  }
  const bool update = std::string_view(args[0]) == "--update";
  int status = 0;
  for (const char* file : args.subspan(1)) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "listprep_docs: cannot read " << file << "\n";
      return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    const document kind = kind_of(file);
    std::string changed;
    std::string broken;
    const std::string fresh = with_parts(text, kind, changed, broken);
    if (!broken.empty()) {
      std::cerr << file << ": no part, or no END marker, for" << broken << "\n";
      status = 1;
    }
    if (changed.empty()) continue;
    if (update) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << fresh;
      std::cout << file << ": rewrote" << changed << "\n";
    } else {
      std::cerr << file << ": the tables have changed" << changed
                << "; cmake --build BUILD --target update-docs rewrites "
                   "them\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace
}  // namespace listprep

int main(int argc, char** argv) {
  return listprep::run(std::span<char*>(argv + 1, argv + argc));
}
