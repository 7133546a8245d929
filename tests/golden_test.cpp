// The golden captures: each directory under tests/golden holds a capture,
// the newlist.dat and console text expected from it, in "status" the
// expected exit status as a decimal number and a newline, and optionally
// in "options" the command-line options to convert it with and in
// "errors" what is expected on standard error.  The real executable
// converts each capture in a fresh directory, and once more from a pipe
// with the listing on standard output.  Each directory also holds the
// capture in every other format of the format table, under the format's
// default file name (files.bbs, newlist.csv, newlist.jsonl).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/formats.h"
#include "support/scratch_files.h"

namespace listprep {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::scratch_dir;
using testing::split_result;

// The file's text without its last newline; empty when there is none.
std::string first_line(const fs::path& path) {
  std::string text = read_file(path);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(Golden, CapturesConvertWithTheirExitStatus) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(LISTPREP_GOLDEN_DIR)) {
    const fs::path dir = entry.path();
    if (!fs::exists(dir / "capture")) continue;
    SCOPED_TRACE(dir.filename().string());
    ++cases;
    const std::string status = read_file(dir / "status");
    ASSERT_FALSE(status.empty()) << "no status file";
    ASSERT_EQ(status.back(), '\n');
    const std::string options = first_line(dir / "options");
    scratch_dir work;
    fs::copy_file(dir / "capture", work.path() / "capture");
    const std::string in_work = "cd " + testing::shell_quoted(work.path()) +
                                " && " LISTPREP_EXE " " + options;
    const split_result result =
        testing::run_shell_split(in_work + " capture", work.path() / "run");
    EXPECT_EQ(result.status, std::stoi(status));
    EXPECT_EQ(result.out, read_file(dir / "console"));
    EXPECT_EQ(result.err, read_file(dir / "errors"));
    EXPECT_EQ(read_file(work.path() / "newlist.dat"),
              read_file(dir / "newlist.dat"));
    EXPECT_EQ(work.names(), "capture newlist.dat ");
    // The same capture through a pipe, the listing on standard output.
    const split_result piped = testing::run_shell_split(
        in_work + " -o - - < capture", work.path() / "run");
    EXPECT_EQ(piped.status, std::stoi(status));
    EXPECT_EQ(piped.out, read_file(dir / "newlist.dat"));
  }
  EXPECT_GT(cases, 0);
}

// RECORDS, the output of a capture named "capture", as the same capture
// read from standard input gives them: every record names "-" as its source.
std::string from_standard_input(std::string records) {
  for (const std::string_view named : {",capture,", "\"source\":\"capture\""}) {
    std::string piped(named);
    piped.replace(piped.find("capture"), 7, "-");
    for (std::size_t at = records.find(named); at != std::string::npos;
         at = records.find(named, at + piped.size())) {
      records.replace(at, named.size(), piped);
    }
  }
  return records;
}

TEST(Golden, CapturesConvertToEveryFormat) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(LISTPREP_GOLDEN_DIR)) {
    const fs::path dir = entry.path();
    for (const format_row& row : format_table()) {
      // A catalogue is a database, which says when it was written: its
      // own tests read it back.
      if (row.format == output_format::sqlite) continue;
      const std::string format(row.name);
      const std::string file(row.default_file);
      if (!fs::exists(dir / "capture")) continue;
      SCOPED_TRACE(dir.filename().string() + " " + format);
      // Every format of the table has its expected output.
      ASSERT_TRUE(fs::exists(dir / file));
      ++cases;
      scratch_dir work;
      fs::copy_file(dir / "capture", work.path() / "capture");
      const std::string in_work =
          "cd " + testing::shell_quoted(work.path()) + " && " LISTPREP_EXE " " +
          first_line(dir / "options") + " --format=" + format;
      // The format's own default file, the same names on the console.
      const split_result result =
          testing::run_shell_split(in_work + " capture", work.path() / "run");
      EXPECT_EQ(result.status, std::stoi(read_file(dir / "status")));
      EXPECT_EQ(result.out, read_file(dir / "console"));
      EXPECT_EQ(result.err, read_file(dir / "errors"));
      EXPECT_EQ(read_file(work.path() / file), read_file(dir / file));
      EXPECT_EQ(work.names(), "capture " + file + " ");
      const split_result piped = testing::run_shell_split(
          in_work + " -o - - < capture", work.path() / "run");
      EXPECT_EQ(piped.out, from_standard_input(read_file(dir / file)));
    }
  }
  EXPECT_GT(cases, 4);
}

}  // namespace
}  // namespace listprep
