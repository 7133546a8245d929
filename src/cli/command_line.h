// The command line of listprep: options and captures, parsed the GNU way
// (permuted options, "--" ends them, "-" names standard input).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

namespace listprep {

inline constexpr const char* kProgramName = "listprep";
// The version --version shows; CMake stops with an error when it is not
// the project's version.
inline constexpr const char* kVersion = "1.1.0";
inline constexpr const char* kDefaultListing = "newlist.dat";
// The name that stands for standard input as a capture and for standard
// output as the listing.
inline constexpr const char* kStandardStream = "-";

// What the command was asked to do.
struct command_options {
  // "-": standard output.  Without -o, the default file of the format.
  std::string output = kDefaultListing;
  output_format format = output_format::listing;
  layout_kind layout = layout_kind::default_layout;
  // -l or --layout was given: the captures are not looked at for signs of
  // a layout other than the one named.
  bool layout_given = false;
  bool quiet = false;  // do not echo the names
  // Read the captures as the terminal showed them (replaying colour codes,
  // cursor moves, backspaces, tabs and overprinting).
  bool screen = false;
  // Say how each line was read, on standard output, instead of writing.
  bool explain = false;
  // Sum up each capture's reading on standard error.
  bool verbose = false;
  std::vector<std::string> captures;  // in the order given

  bool listing_to_stdout() const { return output == kStandardStream; }
};

struct parsed_command_line {
  enum class action {
    convert,      // convert the captures in options
    bare_usage,   // no argument at all: the two usage lines
    help,         // --help
    version,      // --version
    list,         // --list=KIND: list holds the kind
    usage_error,  // error holds the message, without the program name
  };
  action what = action::convert;
  command_options options;
  std::string error;
  std::string list;  // "formats" or "layouts"
};

// Parses ARGV.  ARGV's elements may be reordered, as getopt_long permutes
// them; nothing is printed.
parsed_command_line parse_command_line(int argc, char** argv);

// The text of --help and of --version, each ending in a newline.
std::string help_text();
std::string version_text();

// The text of --list=KIND, for the completion and other scripts: one line
// a format ("NAME TAB DEFAULT-FILE TAB HELP") for "formats", one line a
// layout ("NAME TAB HELP") for "layouts"; empty for any other KIND.
std::string list_text(std::string_view kind);

}  // namespace listprep
