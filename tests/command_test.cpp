// Runs the real executable in a fresh directory and compares its exit
// status, standard output, standard error and the files it leaves byte for
// byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "conversion/formats.h"
#include "conversion/layouts.h"
#include "support/scratch_files.h"

namespace fs = std::filesystem;

namespace {

using listprep::testing::kTimeout;
using listprep::testing::read_file;
using listprep::testing::scratch_dir;
using listprep::testing::snapshot;
using listprep::testing::split_result;
using listprep::testing::write_file;

using files = std::map<std::string, std::string>;

// Runs listprep with ARGS (already quoted for the shell) in DIR.  With
// INPUT set, standard input is a pipe that carries it; otherwise it is
// empty.
split_result run_listprep(const fs::path& dir, const std::string& args,
                          const std::string* input = nullptr) {
  const std::string stdin_file = dir.string() + ".in";
  write_file(stdin_file, input != nullptr ? *input : "");
  const std::string feed = input != nullptr ? "cat '" + stdin_file + "' | "
                                            : "< '" + stdin_file + "' ";
  split_result result = listprep::testing::run_shell_split(
      "cd '" + dir.string() + "' && " + feed + kTimeout +
          "'" LISTPREP_EXE "' " + args,
      dir);
  fs::remove(stdin_file);
  return result;
}

void put_files(const fs::path& dir, const files& contents) {
  for (const auto& [name, bytes] : contents) {
    if (name.ends_with('/')) {
      fs::create_directories(dir / name);
    } else {
      fs::create_directories((dir / name).parent_path());
      write_file(dir / name, bytes);
    }
  }
}

const std::string kUsage =
    "LISTPREP makes captured dir listings compatible with Vantorel\n"
    "Syntax: C:>LISTPREP FILENAME\n";
const std::string kTry = "Try 'listprep --help' for more information.\n";

// Two small captures and their listings.  The second has a continuation
// line; the third ends in the middle of an entry line, with no newline.
const std::string kCaptureA = "Files\r\nA.ZIP  1  2  x\r\n";
const std::string kListingA = "A.ZIP               1  2         x\r\n";
const std::string kCaptureB = "B.ZIP  3  4  y\r\n   more\r\n";
const std::string kListingB = "B.ZIP               3  4         y more\r\n";
const std::string kOld = "OLD.ZIP             9  9         old\r\n";
// kCaptureA in colour, with a cursor move in place of spaces.
const std::string kColourA =
    "\x1b[1;33mFiles\x1b[0m\r\n\x1b[36mA.ZIP\x1b[2C1  2  x\x1b[0m\r\n";

// The hint for a capture NAME that holds terminal codes.
std::string hint(const std::string& name) {
  return "listprep: " + name +
         " holds terminal codes (escape sequences, backspaces or overprinted "
         "lines); --screen reads it as the screen showed it\n";
}

struct command_case {
  const char* label;
  std::string args;
  const std::string* input;  // piped to standard input, or none
  files before;
  int status;
  std::string out;
  std::string err;
  files after;
};

TEST(Command, Table) {
  const std::string captured_b = kCaptureB;
  const std::string colour_a = kColourA;
  const std::string empty;
  const command_case cases[] = {
      {"no argument at all: the usage lines",
       "",
       nullptr,
       {},
       1,
       kUsage,
       "",
       {}},
      {"one capture",
       "a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"an existing listing is replaced",
       "a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat", kOld}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"the listing itself as the capture",
       "newlist.dat",
       nullptr,
       {{"newlist.dat", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"newlist.dat", kListingA}}},
      {"several captures, in order",
       "b a",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "B.ZIP\nA.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"newlist.dat", kListingB + kListingA}}},
      // Read as one stream, the blank-led first line of the second capture
      // would continue the last entry of the first.
      {"an entry never gathers lines from the next capture",
       "a c",
       nullptr,
       {{"a", "A.ZIP  1  2  x"}, {"c", "   not a continuation\r\n"}},
       0,
       "A.ZIP\n",
       "listprep: no entries found in c\n",
       {{"a", "A.ZIP  1  2  x"},
        {"c", "   not a continuation\r\n"},
        {"newlist.dat", kListingA}}},
      {"Ctrl-Z ends one capture, the next is still read",
       "z b",
       nullptr,
       {{"z",
         "A.ZIP  1  2  x\r\n\x1a"
         "C.ZIP  5  6  z\r\n"},
        {"b", kCaptureB}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"z",
         "A.ZIP  1  2  x\r\n\x1a"
         "C.ZIP  5  6  z\r\n"},
        {"b", kCaptureB},
        {"newlist.dat", kListingA + kListingB}}},
      {"a capture without entries is named on standard error",
       "e",
       nullptr,
       {{"e", "Nothing here\r\n"}, {"newlist.dat", kOld}},
       0,
       "",
       "listprep: no entries found in e\n",
       {{"e", "Nothing here\r\n"}, {"newlist.dat", ""}}},
      {"-q",
       "-q a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"--quiet after the capture (options are permuted)",
       "a --quiet",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"long options may be shortened while unambiguous",
       "--qu --out=list.dat a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "",
       "",
       {{"a", kCaptureA}, {"list.dat", kListingA}}},
      {"-- ends the options",
       "-- -q",
       nullptr,
       {{"-q", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"-q", kCaptureA}, {"newlist.dat", kListingA}}},
      {"-s is accepted",
       "-s a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"- reads a pipe",
       "-",
       &captured_b,
       {},
       0,
       "B.ZIP\n",
       "",
       {{"newlist.dat", kListingB}}},
      {"- among captures, in its place",
       "a - a",
       &captured_b,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\nB.ZIP\nA.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA + kListingB + kListingA}}},
      {"empty standard input",
       "-",
       &empty,
       {},
       0,
       "",
       "listprep: no entries found in standard input\n",
       {{"newlist.dat", ""}}},
      {"-o - writes the listing, and only it, to standard output",
       "-o - a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       kListingA + kListingB,
       "",
       {{"a", kCaptureA}, {"b", kCaptureB}}},
      {"-o - from a pipe", "-o - -", &captured_b, {}, 0, kListingB, "", {}},
      {"-o into another directory",
       "-o sub/list.dat a",
       nullptr,
       {{"a", kCaptureA}, {"sub/", ""}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"sub/", ""}, {"sub/list.dat", kListingA}}},
      {"--output= over a capture",
       "--output=b a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", kCaptureA}, {"b", kListingA + kListingB}}},
      // Renamed over, the device itself would be replaced.
      {"-o onto a device writes into it",
       "-o /dev/null a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}}},
      {"-o over an existing file",
       "-oold a",
       nullptr,
       {{"a", kCaptureA}, {"old", kOld}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"old", kListingA}}},

      // Usage errors: nothing is created or replaced.
      {"unknown long option",
       "--bogus a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat", kOld}},
       1,
       "",
       "listprep: unrecognized option '--bogus'\n" + kTry,
       {{"a", kCaptureA}, {"newlist.dat", kOld}}},
      {"unknown short option",
       "a -x",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid option -- 'x'\n" + kTry,
       {{"a", kCaptureA}}},
      // getopt_long has not moved past "--quiet" when it refuses the x.
      {"unknown short option in a cluster after a long option",
       "--quiet -xq a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid option -- 'x'\n" + kTry,
       {{"a", kCaptureA}}},
      {"-o without its argument",
       "a -o",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option requires an argument -- 'o'\n" + kTry,
       {{"a", kCaptureA}}},
      {"--output without its argument",
       "a --output",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option '--output' requires an argument\n" + kTry,
       {{"a", kCaptureA}}},
      {"an argument to an option that takes none",
       "--quiet=yes a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option '--quiet' doesn't allow an argument\n" + kTry,
       {{"a", kCaptureA}}},
      {"options but no capture",
       "-q",
       nullptr,
       {},
       1,
       "",
       "listprep: missing capture\n" + kTry,
       {}},
      {"- twice",
       "- -",
       &captured_b,
       {},
       1,
       "",
       "listprep: standard input ('-') may be named only once\n" + kTry,
       {}},
      {"an empty listing name",
       "-o '' a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: the listing needs a name: '-o' with an empty FILE\n" + kTry,
       {{"a", kCaptureA}}},

      // Formats: each has its own default file; the header comes once.
      {"-f csv: newlist.csv, one header for several captures",
       "-f csv a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}, {"newlist.dat", kOld}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"newlist.dat", kOld},
        {"newlist.csv",
         "name,size,date,description,size_bytes,date_iso\r\n"
         "A.ZIP,1,2,x,1,\r\nB.ZIP,3,4,y more,3,\r\n"}}},
      {"--format=json to standard output",
       "--format=json -o - b",
       nullptr,
       {{"b", kCaptureB}},
       0,
       R"({"name":"B.ZIP","size":"3","date":"4","description":"y more",)"
       R"("size_bytes":3,"date_iso":null})"
       "\n",
       "",
       {{"b", kCaptureB}}},
      {"-f files-bbs: files.bbs; -o names another file",
       "-f files-bbs a -o list.bbs -f files-bbs b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"list.bbs", "A.ZIP        x\r\nB.ZIP        y more\r\n"}}},
      {"-f listing is the default",
       "-f listing a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"-f json: a failed run leaves newlist.jsonl as it was",
       "-f json a missing.txt",
       nullptr,
       {{"a", kCaptureA}, {"newlist.jsonl", "old\n"}},
       1,
       "File not found\n",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {{"a", kCaptureA}, {"newlist.jsonl", "old\n"}}},
      {"an unknown format",
       "-f xml a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid format 'xml' (choose listing, files-bbs, csv or "
       "json)\n" +
           kTry,
       {{"a", kCaptureA}}},
      {"an unknown layout",
       "-l xml a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid layout 'xml' (choose design or auto)\n" + kTry,
       {{"a", kCaptureA}}},
      {"--layout=auto is taken; for now it reads the listing as design does",
       "--layout=auto a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"--layout=auto -f csv: the records gain the inferred layout's columns",
       "--layout=auto -f csv -o - a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "name,size,date,description,size_bytes,date_iso,downloads,flags,"
       "fields\r\nA.ZIP,1,2,x,1,,,,\r\n",
       "",
       {{"a", kCaptureA}}},
      {"--list of something it cannot list",
       "--list=options",
       nullptr,
       {},
       1,
       "",
       "listprep: invalid list 'options' (choose formats or layouts)\n" + kTry,
       {}},
      {"-f without its argument",
       "a -f",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option requires an argument -- 'f'\n" + kTry,
       {{"a", kCaptureA}}},

      // Captures that cannot be opened: nothing is created or replaced.
      {"missing capture",
       "missing.txt",
       nullptr,
       {},
       1,
       "File not found\n",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {}},
      {"empty capture name",
       "''",
       nullptr,
       {},
       1,
       "File not found\n",
       "listprep: cannot open : No such file or directory\n",
       {}},
      {"a directory as the capture",
       "folder",
       nullptr,
       {{"folder/", ""}},
       1,
       "File not found\n",
       "listprep: cannot open folder: Is a directory\n",
       {{"folder/", ""}}},
      {"a missing capture among several",
       "a missing.txt b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}, {"newlist.dat", kOld}},
       1,
       "File not found\n",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {{"a", kCaptureA}, {"b", kCaptureB}, {"newlist.dat", kOld}}},
      {"every capture that cannot be opened is named",
       "x a y",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "File not found\nFile not found\n",
       "listprep: cannot open x: No such file or directory\n"
       "listprep: cannot open y: No such file or directory\n",
       {{"a", kCaptureA}}},
      {"with -o -, standard output holds nothing but the listing",
       "-o - missing.txt",
       nullptr,
       {},
       1,
       "",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {}},

      // A listing that cannot be created.
      {"the listing's place is a directory",
       "a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat/", ""}},
       1,
       "",
       "listprep: cannot create newlist.dat: Is a directory\n",
       {{"a", kCaptureA}, {"newlist.dat/", ""}}},
      {"the listing's directory is missing",
       "-o none/list.dat a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: cannot create none/list.dat: No such file or directory\n",
       {{"a", kCaptureA}}},
      // A colour capture read byte by byte finds nothing, and says why;
      // read as the screen showed it, it is the plain capture.
      {"a capture with terminal codes gets a hint",
       "k",
       nullptr,
       {{"k", kColourA}},
       0,
       "",
       "listprep: no entries found in k\n" + hint("k"),
       {{"k", kColourA}, {"newlist.dat", ""}}},
      {"--screen reads a colour capture as the screen showed it",
       "--screen k",
       nullptr,
       {{"k", kColourA}},
       0,
       "A.ZIP\n",
       "",
       {{"k", kColourA}, {"newlist.dat", kListingA}}},
      {"-s from a pipe",
       "-s -",
       &colour_a,
       {},
       0,
       "A.ZIP\n",
       "",
       {{"newlist.dat", kListingA}}},
      {"a backspace or a bare CR gets the hint too",
       "h r",
       nullptr,
       {{"h", "A.ZIP  1  2  x\b\r\n"}, {"r", "Wait\rA.ZIP  1  2  x\r\r\n"}},
       0,
       "A.ZIP\n",
       hint("h") + "listprep: no entries found in r\n" + hint("r"),
       {{"h", "A.ZIP  1  2  x\b\r\n"},
        {"r", "Wait\rA.ZIP  1  2  x\r\r\n"},
        {"newlist.dat", "A.ZIP               1  2         x\r\n"}}},
      {"CR CR LF line ends and CR-only captures get no hint",
       "a m",
       nullptr,
       {{"a", "Files\r\r\nA.ZIP  1  2  x\r\r\n"}, {"m", "B.ZIP  3  4  y\r"}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", "Files\r\r\nA.ZIP  1  2  x\r\r\n"},
        {"m", "B.ZIP  3  4  y\r"},
        {"newlist.dat", kListingA + "B.ZIP               3  4         y\r\n"}}},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.label);
    scratch_dir work;
    put_files(work.path(), c.before);
    const split_result result = run_listprep(work.path(), c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(snapshot(work.path()), c.after);
  }
}

TEST(Command, HelpListsEveryOptionOnStandardOutput) {
  scratch_dir work;
  const split_result help = run_listprep(work.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: listprep [OPTION]... CAPTURE...\n"))
      << help.out;
  for (const char* option :
       {"-f, --format=FORMAT", "-l, --layout=LAYOUT", "-o, --output=FILE",
        "-q, --quiet", "-s, --screen", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // A line for each format and layout, with its name, file and help.
  const auto has_line_with = [&help](std::string_view a, std::string_view b,
                                     std::string_view c) {
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t at_a = line.find(a);
      const std::size_t at_b = line.find(b, at_a);
      if (at_a != std::string::npos && at_b != std::string::npos &&
          line.find(c, at_b) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  for (const listprep::format_row& row : listprep::format_table()) {
    EXPECT_TRUE(has_line_with(" " + std::string(row.name) + " ",
                              row.default_file, row.help))
        << row.name;
  }
  for (const listprep::layout_row& row : listprep::layout_table()) {
    EXPECT_TRUE(has_line_with(" " + std::string(row.name) + " ", "", row.help))
        << row.name;
  }
  // It fits a terminal of 80 columns.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79U) << line;
  }
  // -h, and --help among other arguments, give the same text.
  EXPECT_EQ(run_listprep(work.path(), "-h").out, help.out);
  EXPECT_EQ(run_listprep(work.path(), "missing.txt --help").out, help.out);
  EXPECT_EQ(work.names(), "");
}

// The completion asks the listprep it completes for the names: what it
// offers after -f and -l, in each way of writing them, is the table's.
TEST(Command, ListAndCompletionGiveTheTablesNames) {
  scratch_dir work;
  std::string formats;
  std::string format_lines;
  for (const listprep::format_row& row : listprep::format_table()) {
    formats += std::string(row.name) + " ";
    format_lines += std::string(row.name) + "\t" +
                    std::string(row.default_file) + "\t" +
                    std::string(row.help) + "\n";
  }
  std::string layouts;
  std::string layout_lines;
  for (const listprep::layout_row& row : listprep::layout_table()) {
    layouts += std::string(row.name) + " ";
    layout_lines += std::string(row.name) + "\t" + std::string(row.help) + "\n";
  }
  const split_result list = run_listprep(work.path(), "--list=formats");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, format_lines);
  EXPECT_EQ(run_listprep(work.path(), "--list layouts").out, layout_lines);

  struct {
    std::string words;  // the command line so far, the last word completed
    std::string offered;
  } cases[] = {
      {"-f ''", formats},         {"--format ''", formats},
      {"--format = ''", formats}, {"--format=", formats},
      {"a.txt -q -f c", "csv "},  {"--format=j", "json "},
      {"-l ''", layouts},         {"--layout = au", "auto "},
      {"--layout=", layouts},     {"-f x", ""},
      {"--la", "--layout= "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const std::string script =
        "source '" LISTPREP_COMPLETION "' && COMP_WORDS=('" LISTPREP_EXE "' " +
        c.words +
        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _listprep && "
        "printf '%s ' \"${COMPREPLY[@]}\"";
    const split_result offered = listprep::testing::run_shell_split(
        "bash -c " + listprep::testing::shell_quoted(script), work.path());
    EXPECT_EQ(offered.out, c.offered == "" ? " " : c.offered);
    EXPECT_EQ(offered.err, "");
  }
  // A command that cannot be run offers nothing, and says nothing.
  const split_result missing = listprep::testing::run_shell_split(
      "bash -c " + listprep::testing::shell_quoted(
                       "source '" LISTPREP_COMPLETION
                       "' && COMP_WORDS=(/nonexistent/listprep -f '') && "
                       "COMP_CWORD=2 && _listprep && echo ${#COMPREPLY[@]}"),
      work.path());
  EXPECT_EQ(missing.out, "0\n");
  EXPECT_EQ(missing.err, "");
}

TEST(Command, VersionNamesProgramVersionAndLicence) {
  scratch_dir work;
  const split_result version = run_listprep(work.path(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  const std::string first = version.out.substr(0, version.out.find('\n'));
  EXPECT_TRUE(first.starts_with("listprep ")) << first;
  EXPECT_EQ(std::count(first.begin(), first.end(), '.'), 2) << first;
  EXPECT_NE(version.out.find("MIT"), std::string::npos);
  EXPECT_EQ(work.names(), "");
}

TEST(Command, NewListingHasOrdinaryPermissions) {
  scratch_dir work;
  write_file(work.path() / "capture", kCaptureA);
  fs::create_directory(work.path() / "sub");
  const mode_t mask = umask(0);
  umask(mask);
  for (const char* output : {"newlist.dat", "sub/list.dat"}) {
    SCOPED_TRACE(output);
    const split_result result =
        run_listprep(work.path(), std::string("-o ") + output + " capture");
    ASSERT_EQ(result.status, 0);
    const auto perms = fs::status(work.path() / output).permissions();
    EXPECT_EQ(static_cast<unsigned>(perms) & 0777u,
              0666u & ~static_cast<unsigned>(mask));
  }
}

TEST(Command, UnreadableCaptureOrDirectoryIsNamedWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read and write anything";
  scratch_dir work;
  write_file(work.path() / "capture", kCaptureA);
  write_file(work.path() / "secret", kCaptureB);
  write_file(work.path() / "newlist.dat", kOld);
  fs::permissions(work.path() / "secret", fs::perms::none);
  split_result result = run_listprep(work.path(), "capture secret");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File not found\n");
  EXPECT_EQ(result.err, "listprep: cannot open secret: Permission denied\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"), kOld);

  fs::permissions(work.path(), fs::perms::owner_write,
                  fs::perm_options::remove);
  result = run_listprep(work.path(), "capture");
  fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "listprep: cannot create newlist.dat: Permission denied\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"), kOld);
  EXPECT_EQ(work.names(), "capture newlist.dat secret ");
}

}  // namespace
