// Failures of the real executable: whatever goes wrong, an existing listing
// stays as it was and no temporary file is left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "conversion/conversion.h"
#include "io/capture_reader.h"
#include "scratch_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kOldListing = "OLD.ZIP             1  01-01-93  kept\r\n";

using listprep::testing::read_file;
using listprep::testing::run_result;
using listprep::testing::scratch_dir;
using listprep::testing::write_file;

// A capture of COUNT entries, each with a description long enough to fill
// several listing lines.
std::string capture_of(int count) {
  std::string capture;
  for (int i = 0; i < count; ++i) {
    capture += "FILE" + std::to_string(i) + ".ZIP  1234  01-01-93  ";
    for (int w = 0; w < 60; ++w) capture += "word" + std::to_string(w) + " ";
    capture += "\r\n";
  }
  return capture;
}

// A scratch directory holding a capture and an old listing, removed with
// everything in it.
class failure_dir {
 public:
  failure_dir() {
    write_file(path() / "capture", capture_of(3));
    write_file(path() / "newlist.dat", kOldListing);
  }
  ~failure_dir() {
    std::error_code ignored;
    fs::remove(script(), ignored);
  }
  const fs::path& path() const { return dir_.path(); }
  fs::path script() const { return path().string() + ".sh"; }
  std::string names() const { return dir_.names(); }

  // The old listing is untouched and nothing was added beside it.
  void expect_untouched() const {
    EXPECT_EQ(names(), "capture newlist.dat ");
    EXPECT_EQ(read_file(path() / "newlist.dat"), kOldListing);
  }

 private:
  scratch_dir dir_;
};

// Runs the shell SCRIPT in DIR with $LISTPREP naming the executable and
// $WORK the directory; returns its exit status and everything it printed.
run_result run_script(const failure_dir& dir, const std::string& script) {
  write_file(dir.script(), script);
  return listprep::testing::run_shell(
      "cd '" + dir.path().string() + "' && LISTPREP='" LISTPREP_EXE "' WORK='" +
          dir.path().string() + "' sh '" + dir.script().string() + "'",
      dir.path().string() + ".out");
}

// Whether this process may make private mounts (root, and a sandbox that
// allows mount namespaces).
bool can_mount(const failure_dir& dir) {
  return run_script(dir, "unshare -m sh -c 'mount --bind \"$WORK\" \"$WORK\"'")
             .status == 0;
}

TEST(Failure, OutputInReadOnlyDirectoryIsNotCreated) {
  failure_dir dir;
  if (!can_mount(dir)) GTEST_SKIP() << "no private mounts here";
  // A read-only mount stops root too; the command runs inside it.
  const run_result result =
      run_script(dir,
                 "unshare -m sh -c 'mount --bind \"$WORK\" \"$WORK\" &&"
                 " mount -o remount,bind,ro \"$WORK\" && cd \"$WORK\" &&"
                 " exec \"$LISTPREP\" capture'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console,
            "Cannot create newlist.dat: Read-only file system\n");
  dir.expect_untouched();
}

TEST(Failure, ListingThatCannotBeReplacedIsKept) {
  failure_dir dir;
  if (!can_mount(dir)) GTEST_SKIP() << "no private mounts here";
  // A mount point cannot be renamed over, not even by root.
  const run_result result =
      run_script(dir,
                 "unshare -m sh -c 'mount --bind newlist.dat newlist.dat &&"
                 " exec \"$LISTPREP\" capture'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console,
            "FILE0.ZIP\nFILE1.ZIP\nFILE2.ZIP\n"
            "Cannot replace newlist.dat: Device or resource busy\n");
  dir.expect_untouched();
}

TEST(Failure, WriteThatFailsPartwayKeepsTheOldListing) {
  failure_dir dir;
  write_file(dir.path() / "capture", capture_of(200));
  // A file size limit of 32 KiB makes writes fail with EFBIG, even for
  // root, once the new listing reaches it.
  const run_result result =
      run_script(dir, "trap '' XFSZ; ulimit -f 64; exec \"$LISTPREP\" capture");
  EXPECT_EQ(result.status, 1);
  const std::string message = "Cannot write newlist.dat: File too large\n";
  ASSERT_GE(result.console.size(), message.size());
  EXPECT_EQ(result.console.substr(result.console.size() - message.size()),
            message);
  dir.expect_untouched();
}

TEST(Failure, CaptureThatIsADirectoryIsNotFound) {
  failure_dir dir;
  fs::remove(dir.path() / "capture");
  fs::create_directory(dir.path() / "capture");
  const run_result result = run_script(dir, "exec \"$LISTPREP\" capture");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, "File not found\n");
  dir.expect_untouched();
}

TEST(Failure, UnreadableCaptureIsReported) {
  failure_dir dir;
  // Reading a process's own memory from its start fails with EIO.
  int probe = open("/proc/self/mem", O_RDONLY);
  char byte;
  const bool fails = probe >= 0 && read(probe, &byte, 1) < 0 && errno == EIO;
  if (probe >= 0) close(probe);
  if (!fails) GTEST_SKIP() << "/proc/self/mem does not fail to read here";
  const run_result result =
      run_script(dir, "exec \"$LISTPREP\" /proc/self/mem");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, "Cannot read /proc/self/mem: Input/output error\n");
  dir.expect_untouched();
}

TEST(Failure, ReadErrorPartwayEndsTheConversion) {
  // Hands out a good capture in small reads, then fails.
  class failing_source final : public listprep::byte_source {
   public:
    explicit failing_source(std::string bytes) : bytes_(std::move(bytes)) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      if (offset_ >= bytes_.size()) return -1;
      const std::size_t n =
          std::min({size, bytes_.size() - offset_, std::size_t{100}});
      bytes_.copy(buffer, n, offset_);
      offset_ += n;
      return static_cast<std::ptrdiff_t>(n);
    }

   private:
    std::string bytes_;
    std::size_t offset_ = 0;
  };
  failing_source source(capture_of(2) + "LAST.ZIP  1  2  cut off");
  listprep::string_sink listing, console;
  listprep::conversion run(source, listing, console);
  run.run();
  EXPECT_TRUE(run.read_failed());
  EXPECT_FALSE(run.write_failed());
  EXPECT_EQ(console.text.substr(0, 20), "FILE0.ZIP\nFILE1.ZIP\n");
}

TEST(Failure, SignalDuringRunLeavesNoTemporaryFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    failure_dir dir;
    const fs::path fifo = dir.path() / "capture";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      if (chdir(dir.path().c_str()) == 0) {
        execl(LISTPREP_EXE, LISTPREP_EXE, "capture",
              static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    // The run opens the capture, creates its temporary file, reads a first
    // entry and then waits for more input.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int writer = -1;
    while (writer < 0 && std::chrono::steady_clock::now() < deadline) {
      writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (writer < 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      FAIL() << "the run never opened its capture";
    }
    const std::string first = "A.ZIP  1  01-01-93  first\r\n";
    EXPECT_EQ(write(writer, first.data(), first.size()),
              static_cast<ssize_t>(first.size()));
    while (dir.names() == "capture newlist.dat " &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(dir.names(), "capture newlist.dat ") << "no temporary file seen";
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    dir.expect_untouched();
  }
}

}  // namespace
