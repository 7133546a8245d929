// Runs the real executable in a fresh directory and compares its output
// files and console text byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scratch_files.h"

namespace fs = std::filesystem;

namespace {

using listprep::testing::read_file;
using listprep::testing::run_result;
using listprep::testing::scratch_dir;
using listprep::testing::write_file;

// Runs listprep with ARGS (already quoted for the shell) in DIR.
run_result run_listprep(const fs::path& dir, const std::string& args) {
  return listprep::testing::run_shell(
      "cd '" + dir.string() + "' && '" LISTPREP_EXE "' " + args,
      dir.string() + ".out");
}

TEST(Golden, CapturesConvertByteForByte) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(LISTPREP_GOLDEN_DIR)) {
    const fs::path dir = entry.path();
    if (!fs::exists(dir / "capture")) continue;
    SCOPED_TRACE(dir.filename().string());
    ++cases;
    scratch_dir work;
    fs::copy_file(dir / "capture", work.path() / "capture");
    const run_result result = run_listprep(work.path(), "capture");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console, read_file(dir / "console"));
    EXPECT_EQ(read_file(work.path() / "newlist.dat"),
              read_file(dir / "newlist.dat"));
    EXPECT_EQ(work.names(), "capture newlist.dat ");
  }
  EXPECT_GT(cases, 0);
}

TEST(Command, NoArgumentPrintsUsage) {
  scratch_dir work;
  const run_result result = run_listprep(work.path(), "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console,
            "LISTPREP makes captured dir listings compatible with Vantorel\n"
            "Syntax: C:>LISTPREP FILENAME\n");
  EXPECT_EQ(work.names(), "");
}

TEST(Command, MissingCaptureOrDirectoryIsNotFound) {
  scratch_dir work;
  fs::create_directory(work.path() / "folder");
  for (const char* name : {"missing.txt", "folder", "''"}) {
    SCOPED_TRACE(name);
    const run_result result = run_listprep(work.path(), name);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, "File not found\n");
    EXPECT_EQ(work.names(), "folder ");
  }
}

TEST(Command, ExtraArgumentsAreIgnored) {
  scratch_dir work;
  write_file(work.path() / "capture", "A.ZIP  1  2  x\n");
  const run_result result = run_listprep(work.path(), "capture more args");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, "A.ZIP\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"),
            "A.ZIP               1  2         x\r\n");
}

TEST(Command, EmptyCaptureGivesEmptyListing) {
  scratch_dir work;
  write_file(work.path() / "capture", "Nothing here\r\n");
  write_file(work.path() / "newlist.dat", "old listing\r\n");
  const run_result result = run_listprep(work.path(), "capture");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, "");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"), "");
}

TEST(Command, ListingAsCaptureIsConvertedNotLost) {
  scratch_dir work;
  write_file(work.path() / "newlist.dat",
             "A.ZIP  1  2  x\r\nB.ZIP  3  4  y\r\n");
  const run_result result = run_listprep(work.path(), "newlist.dat");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, "A.ZIP\nB.ZIP\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"),
            "A.ZIP               1  2         x\r\n"
            "B.ZIP               3  4         y\r\n");
  EXPECT_EQ(work.names(), "newlist.dat ");
}

TEST(Command, NewListingHasOrdinaryPermissions) {
  scratch_dir work;
  write_file(work.path() / "capture", "A.ZIP  1  2  x\n");
  const run_result result = run_listprep(work.path(), "capture");
  ASSERT_EQ(result.status, 0);
  const mode_t mask = umask(0);
  umask(mask);
  const auto perms = fs::status(work.path() / "newlist.dat").permissions();
  EXPECT_EQ(static_cast<unsigned>(perms) & 0777u,
            0666u & ~static_cast<unsigned>(mask));
}

TEST(Command, OutputThatCannotBeCreatedKeepsEverything) {
  scratch_dir work;
  write_file(work.path() / "capture", "A.ZIP  1  2  x\n");
  // A directory in the way of the listing stops even root.
  fs::create_directory(work.path() / "newlist.dat");
  const run_result result = run_listprep(work.path(), "capture");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, "Cannot create newlist.dat: Is a directory\n");
  EXPECT_EQ(work.names(), "capture newlist.dat ");
  EXPECT_TRUE(fs::is_directory(work.path() / "newlist.dat"));
}

TEST(Command, UnwritableDirectoryIsReportedBeforeReading) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write into a read-only directory";
  scratch_dir work;
  write_file(work.path() / "capture", "A.ZIP  1  2  x\n");
  write_file(work.path() / "newlist.dat", "old\r\n");
  fs::permissions(work.path(), fs::perms::owner_write,
                  fs::perm_options::remove);
  const run_result result = run_listprep(work.path(), "capture");
  fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, "Cannot create newlist.dat: Permission denied\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"), "old\r\n");
  EXPECT_EQ(work.names(), "capture newlist.dat ");
}

}  // namespace
