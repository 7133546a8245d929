// Runs the real executable in a fresh directory and compares its output
// files and console text byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A scratch directory, removed with everything in it.
class scratch_dir {
 public:
  scratch_dir() {
    std::string pattern =
        (fs::temp_directory_path() / "listprep-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~scratch_dir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add,
                    ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // Every name in the directory, sorted.
  std::string listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names) all += n + " ";
    return all;
  }

 private:
  fs::path path_;
};

struct run_result {
  int status;
  std::string console;
};

// Runs listprep with ARGS (already quoted for the shell) in DIR.
run_result run_listprep(const fs::path& dir, const std::string& args) {
  const fs::path console =
      dir.parent_path() / (dir.filename().string() + ".out");
  const std::string command = "cd '" + dir.string() +
                              "' && '" LISTPREP_EXE "' " + args + " > '" +
                              console.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(console)};
  fs::remove(console);
  return result;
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
    EXPECT_EQ(work.listing(), "capture newlist.dat ");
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
  EXPECT_EQ(work.listing(), "");
}

TEST(Command, MissingCaptureOrDirectoryIsNotFound) {
  scratch_dir work;
  fs::create_directory(work.path() / "folder");
  for (const char* name : {"missing.txt", "folder", "''"}) {
    SCOPED_TRACE(name);
    const run_result result = run_listprep(work.path(), name);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, "File not found\n");
    EXPECT_EQ(work.listing(), "folder ");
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
  EXPECT_EQ(work.listing(), "newlist.dat ");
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
  EXPECT_EQ(work.listing(), "capture newlist.dat ");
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
  EXPECT_EQ(work.listing(), "capture newlist.dat ");
}

}  // namespace
