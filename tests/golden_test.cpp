// The golden captures: each directory under tests/golden holds a capture,
// the newlist.dat and console text expected from it, and in "status" the
// expected exit status as a decimal number and a newline.  The real
// executable converts each capture in a fresh directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_files.h"

namespace listprep {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_result;
using testing::scratch_dir;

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
    scratch_dir work;
    fs::copy_file(dir / "capture", work.path() / "capture");
    const run_result result = testing::run_shell(
        "cd '" + work.path().string() + "' && '" LISTPREP_EXE "' capture",
        work.path().string() + ".out");
    EXPECT_EQ(result.status, std::stoi(status));
    EXPECT_EQ(result.console, read_file(dir / "console"));
    EXPECT_EQ(read_file(work.path() / "newlist.dat"),
              read_file(dir / "newlist.dat"));
    EXPECT_EQ(work.names(), "capture newlist.dat ");
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace listprep
