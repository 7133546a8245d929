#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "layouts/layouts.h"
#include "output/formats.h"

namespace listprep {
namespace {

// Values getopt_long returns for options that have no short form.
enum : int { kHelpOption = 256, kVersionOption, kListOption, kExplainOption };

constexpr char kShortOptions[] = "f:hl:o:qsv";

// The long options; the last entry, all zero, ends the table.
constexpr struct option kLongOptions[] = {
    {"format", required_argument, nullptr, 'f'},
    {"layout", required_argument, nullptr, 'l'},
    {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"screen", no_argument, nullptr, 's'},
    {"explain", no_argument, nullptr, kExplainOption},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    // Not in --help: for the completion and other scripts.
    {"list", required_argument, nullptr, kListOption},
    {nullptr, 0, nullptr, 0},
};

std::string quoted(std::string_view text) {
  std::string result(1, '\'');
  result.append(text);
  result += '\'';
  return result;
}

// "--" and NAME.
std::string long_form(std::string_view name) {
  std::string result("--");
  result.append(name);
  return result;
}

// The long option that ARG (an argument starting with "--") names in full
// or by a unique abbreviation, or nullptr; AMBIGUOUS tells whether it
// abbreviates several.
const struct option* find_long(std::string_view arg, bool& ambiguous) {
  const std::string_view name = arg.substr(2, arg.find('=') - 2);
  const struct option* match = nullptr;
  int matches = 0;
  for (const struct option* o = kLongOptions; o->name != nullptr; ++o) {
    const std::string_view candidate = o->name;
    if (candidate == name) {
      ambiguous = false;
      return o;
    }
    if (!name.empty() && candidate.starts_with(name)) {
      match = o;
      ++matches;
    }
  }
  ambiguous = matches > 1;
  return ambiguous ? nullptr : match;
}

// Whether getopt_long refused the long option ARG, the last argument it
// took, rather than a short option.  A short option refused inside a
// cluster such as "-xq" leaves the argument before it last taken, so a
// long option counts only if it names the option refused (OPTOPT; 0 for
// one that is unknown).
bool long_option_refused(const char* arg, int optopt_value) {
  if (std::strncmp(arg, "--", 2) != 0 || arg[2] == '\0') return false;
  if (optopt_value == 0) return true;
  bool ambiguous = false;
  const struct option* match = find_long(arg, ambiguous);
  return match != nullptr && match->val == optopt_value;
}

// The message for the long option ARG that getopt_long refused.  The
// reason is worked out here rather than taken from getopt_long, whose
// reports differ between C libraries.
std::string long_option_error(std::string_view arg) {
  bool ambiguous = false;
  const struct option* match = find_long(arg, ambiguous);
  const std::size_t equals = arg.find('=');
  const std::string shown = long_form(arg.substr(2, equals - 2));
  if (ambiguous) return "option " + quoted(shown) + " is ambiguous";
  if (match == nullptr) return "unrecognized option " + quoted(shown);
  const std::string full = long_form(match->name);
  if (match->has_arg == no_argument && equals != std::string_view::npos) {
    return "option " + quoted(full) + " doesn't allow an argument";
  }
  return "option " + quoted(full) + " requires an argument";
}

// The message for the short option CHARACTER that getopt_long refused.
std::string short_option_error(int character) {
  const char* const known =
      character > 0 ? std::strchr(kShortOptions, character) : nullptr;
  const std::string shown =
      quoted(std::string(1, static_cast<char>(character)));
  if (known != nullptr && known[1] == ':') {
    return "option requires an argument -- " + shown;
  }
  return "invalid option -- " + shown;
}

// The names of the rows of TABLE as a choice: "a, b or c".
template <typename Row>
std::string choice(std::span<const Row> table) {
  std::string known;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i > 0) known += i + 1 < table.size() ? ", " : " or ";
    known.append(table[i].name);
  }
  return known;
}

// The message for a WHAT called NAME that is none of the rows of TABLE.
template <typename Row>
std::string choice_error(std::string_view what, std::string_view name,
                         std::span<const Row> table) {
  std::string message("invalid ");
  message.append(what);
  return message + " " + quoted(name) + " (choose " + choice(table) + ")";
}

// The text of --list=formats: a line a format, its fields separated by
// tabs.
std::string format_list() {
  std::string text;
  for (const format_row& row : format_table()) {
    text.append(row.name);
    text += '\t';
    text.append(row.default_file);
    text += '\t';
    text.append(row.help);
    text += '\n';
  }
  return text;
}

// The text of --list=layouts, as format_list's.
std::string layout_list() {
  std::string text;
  for (const layout_row& row : layout_table()) {
    text.append(row.name);
    text += '\t';
    text.append(row.help);
    text += '\n';
  }
  return text;
}

// The kinds --list shows.
struct list_kind {
  std::string_view name;
  std::string (*text)();
};
constexpr list_kind kListKinds[] = {{"formats", format_list},
                                    {"layouts", layout_list}};

// TEXT padded with spaces to WIDTH.
std::string padded(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

// The lines of --help that list the formats, in aligned columns: name,
// default file, help.
std::string format_lines() {
  std::size_t name_width = 0;
  std::size_t file_width = 0;
  for (const format_row& row : format_table()) {
    name_width = std::max(name_width, row.name.size());
    file_width = std::max(file_width, row.default_file.size());
  }
  std::string lines;
  for (const format_row& row : format_table()) {
    lines += "      " + padded(row.name, name_width + 2) +
             padded(row.default_file, file_width + 2);
    lines.append(row.help);
    lines += '\n';
  }
  return lines;
}

// The lines of --help that list the layouts: name, help.
std::string layout_lines() {
  std::size_t name_width = 0;
  for (const layout_row& row : layout_table()) {
    name_width = std::max(name_width, row.name.size());
  }
  std::string lines;
  for (const layout_row& row : layout_table()) {
    lines += "      " + padded(row.name, name_width + 2);
    lines.append(row.help);
    lines += '\n';
  }
  return lines;
}

}  // namespace

parsed_command_line parse_command_line(int argc, char** argv) {
  parsed_command_line parsed;
  if (argc < 2) {
    parsed.what = parsed_command_line::action::bare_usage;
    return parsed;
  }
  command_options& options = parsed.options;
  bool help = false;
  bool version = false;
  bool output_named = false;
  opterr = 0;  // the messages are made here
  optind = 0;  // start afresh, also when called more than once
  for (;;) {
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'f':
        if (!find_format(optarg, options.format)) {
          parsed.what = parsed_command_line::action::usage_error;
          parsed.error = choice_error("format", optarg, format_table());
          if (!kCatalogueBuilt &&
              std::string_view(optarg) == kCatalogueFormat) {
            parsed.error += "; this build of listprep has no SQLite";
          }
          return parsed;
        }
        break;
      case 'l':
        if (!find_layout(optarg, options.layout)) {
          parsed.what = parsed_command_line::action::usage_error;
          parsed.error = choice_error("layout", optarg, layout_table());
          return parsed;
        }
        options.layout_given = true;
        break;
      case kListOption:
        if (list_text(optarg).empty()) {
          parsed.what = parsed_command_line::action::usage_error;
          parsed.error = choice_error("list", optarg,
                                      std::span<const list_kind>(kListKinds));
          return parsed;
        }
        parsed.list = optarg;
        break;
      case 'o':
        options.output = optarg;
        output_named = true;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 's':
        options.screen = true;
        break;
      case 'v':
        options.verbose = true;
        break;
      case kExplainOption:
        options.explain = true;
        break;
      case 'h':
      case kHelpOption:
        help = true;
        break;
      case kVersionOption:
        version = true;
        break;
      default: {
        const char* const arg = argv[optind - 1];
        parsed.what = parsed_command_line::action::usage_error;
        parsed.error = long_option_refused(arg, optopt)
                           ? long_option_error(arg)
                           : short_option_error(optopt);
        return parsed;
      }
    }
  }
  if (help) {
    parsed.what = parsed_command_line::action::help;
    return parsed;
  }
  if (version) {
    parsed.what = parsed_command_line::action::version;
    return parsed;
  }
  if (!parsed.list.empty()) {
    parsed.what = parsed_command_line::action::list;
    return parsed;
  }
  if (!output_named) options.output = default_output_name(options.format);
  options.captures.assign(argv + optind, argv + argc);
  parsed.what = parsed_command_line::action::usage_error;
  if (options.captures.empty()) {
    parsed.error = "missing capture";
  } else if (options.output.empty()) {
    parsed.error = "the listing needs a name: '-o' with an empty FILE";
  } else {
    int stdin_count = 0;
    for (const std::string& capture : options.captures) {
      stdin_count += capture == kStandardStream ? 1 : 0;
    }
    if (stdin_count > 1) {
      parsed.error = "standard input ('-') may be named only once";
    } else {
      parsed.what = parsed_command_line::action::convert;
    }
  }
  return parsed;
}

std::string help_text() {
  return "Usage: listprep [OPTION]... CAPTURE...\n"
         "Convert captured BBS file-area listings into one fixed-column "
         "listing,\n"
         "newlist.dat in the current directory, and echo the name of every "
         "entry\n"
         "written.  Several captures are converted in order into the one "
         "listing.\n"
         "With CAPTURE -, read standard input.\n"
         "\n"
         "  -f, --format=FORMAT  write FORMAT, into its own file unless -o "
         "names one:\n" +
         format_lines() +
         "  -l, --layout=LAYOUT  read the captures in LAYOUT:\n" +
         layout_lines() +
         "  -o, --output=FILE  write the listing to FILE instead of the "
         "format's file;\n"
         "                       with FILE -, to standard output (the names "
         "are\n"
         "                       then not echoed)\n"
         "  -q, --quiet        do not echo the names of the entries\n"
         "  -s, --screen       read the capture as the terminal showed it: "
         "colour\n"
         "                       codes, cursor moves, backspaces, tabs and\n"
         "                       overprinting are replayed\n"
         "      --explain      say how each line of the captures was read, "
         "on\n"
         "                       standard output, instead of writing "
         "anything:\n"
         "                       CAPTURE:LINE: ROLE[: REASON][: NAME]\n"
         "  -v, --verbose      sum up each capture on standard error: the "
         "layout,\n"
         "                       the entries, the lines dropped and why\n"
         "  -h, --help         display this help and exit\n"
         "      --version      output version information and exit\n"
         "\n"
         "The listing is written to a temporary file beside FILE and put in "
         "its\n"
         "place only when every capture has been converted: a failed run "
         "leaves\n"
         "an existing listing as it was.\n"
         "\n"
         "Exit status is 0 after a completed conversion, 1 otherwise.\n"
         "Full documentation: man listprep\n";
}

std::string version_text() {
  return std::string(kProgramName) + " " + kVersion +
         "\n"
         "Copyright (c) 2026 the listprep authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string list_text(std::string_view kind) {
  for (const list_kind& known : kListKinds) {
    if (known.name == kind) return known.text();
  }
  return {};
}

}  // namespace listprep
