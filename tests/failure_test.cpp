// Failures of the command: whatever goes wrong, an existing listing stays
// as it was and no temporary file is left beside it.  Most run the real
// executable; those that an unprivileged user cannot provoke for real run
// the command in this process with file operations that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "engine/conversion.h"
#include "io/capture_reader.h"
#include "support/scratch_files.h"
#include "support/scripted_source.h"

namespace fs = std::filesystem;

namespace {

const std::string kOldListing = "OLD.ZIP             1  01-01-93  kept\r\n";

using listprep::testing::kTimeout;
using listprep::testing::read_file;
using listprep::testing::scratch_dir;
using listprep::testing::split_result;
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
// $WORK the directory; returns its exit status and what it printed on each
// stream.
split_result run_script(const failure_dir& dir, const std::string& script) {
  write_file(dir.script(), script);
  return listprep::testing::run_shell_split(
      "cd '" + dir.path().string() + "' && LISTPREP='" LISTPREP_EXE "' WORK='" +
          dir.path().string() + "' " + kTimeout + "sh '" +
          dir.script().string() + "'",
      dir.path());
}

// Whether this process may make private mounts (root, and a sandbox that
// allows mount namespaces).
bool can_mount(const failure_dir& dir) {
  return run_script(dir, "unshare -m sh -c 'mount --bind \"$WORK\" \"$WORK\"'")
             .status == 0;
}

// Waits up to 30 seconds for CHILD to end, then kills it; returns its
// wait status.
int wait_or_kill(pid_t child) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// Runs the command in this process on ARGS (the program name first), with
// standard output and error caught in temporary files and the given file
// operations.
split_result run_in_process(std::vector<std::string> args,
                            listprep::command_system system) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  system.out = out;
  system.err = err;
  split_result result{};
  result.status =
      listprep::run_command(static_cast<int>(args.size()), argv.data(), system);
  for (auto [file, text] : {std::pair{out, &result.out}, {err, &result.err}}) {
    std::fflush(file);
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      text->push_back(static_cast<char>(c));
    }
    std::fclose(file);
  }
  return result;
}

TEST(Failure, RenameThatFailsKeepsTheOldListing) {
  failure_dir dir;
  const std::string listing = (dir.path() / "newlist.dat").string();
  listprep::command_system system;
  system.rename = [](const char*, const char*) {
    return std::make_error_code(std::errc::cross_device_link);
  };
  const split_result result = run_in_process(
      {"listprep", "-o", listing, (dir.path() / "capture").string()}, system);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "FILE0.ZIP\nFILE1.ZIP\nFILE2.ZIP\n");
  EXPECT_EQ(result.err,
            "listprep: cannot replace " + listing + ": " +
                std::make_error_code(std::errc::cross_device_link).message() +
                "\n");
  dir.expect_untouched();
}

TEST(Failure, UnwritableDirectoryIsReportedBeforeReading) {
  failure_dir dir;
  const std::string listing = (dir.path() / "newlist.dat").string();
  listprep::command_system system;
  system.create_new = [](const char*) -> std::FILE* {
    errno = EACCES;
    return nullptr;
  };
  const split_result result = run_in_process(
      {"listprep", (dir.path() / "capture").string(), "-o", listing}, system);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");  // no name echoed: nothing was read
  EXPECT_EQ(result.err, "listprep: cannot create a temporary file in " +
                            dir.path().string() + " for " + listing +
                            ": Permission denied\n");
  dir.expect_untouched();
}

TEST(Failure, FullStandardOutputIsAnError) {
  failure_dir dir;
  // The listing on standard output: the old listing is not touched.
  split_result result =
      run_script(dir, "exec \"$LISTPREP\" -o - capture > /dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "listprep: cannot write standard output: No space left on device\n");
  dir.expect_untouched();
  // Only the names lost: the listing is complete and put in place.
  result = run_script(dir, "exec \"$LISTPREP\" capture > /dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "listprep: cannot write standard output: No space left on device\n");
  EXPECT_EQ(dir.names(), "capture newlist.dat ");
  EXPECT_EQ(read_file(dir.path() / "newlist.dat"),
            listprep::convert(capture_of(3)).listing);
}

TEST(Failure, OutputInReadOnlyDirectoryIsNotCreated) {
  failure_dir dir;
  if (!can_mount(dir)) GTEST_SKIP() << "no private mounts here";
  // A read-only mount stops root too; the command runs inside it.
  const split_result result =
      run_script(dir,
                 "unshare -m sh -c 'mount --bind \"$WORK\" \"$WORK\" &&"
                 " mount -o remount,bind,ro \"$WORK\" && cd \"$WORK\" &&"
                 " exec \"$LISTPREP\" capture'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "listprep: cannot create a temporary file in . for newlist.dat: "
            "Read-only file system\n");
  dir.expect_untouched();
}

TEST(Failure, ListingThatCannotBeReplacedIsKept) {
  failure_dir dir;
  if (!can_mount(dir)) GTEST_SKIP() << "no private mounts here";
  // A mount point cannot be renamed over, not even by root.
  const split_result result =
      run_script(dir,
                 "unshare -m sh -c 'mount --bind newlist.dat newlist.dat &&"
                 " exec \"$LISTPREP\" capture'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "FILE0.ZIP\nFILE1.ZIP\nFILE2.ZIP\n");
  EXPECT_EQ(result.err,
            "listprep: cannot replace newlist.dat: Device or resource busy\n");
  dir.expect_untouched();
}

TEST(Failure, WriteThatFailsPartwayKeepsTheOldListing) {
  failure_dir dir;
  write_file(dir.path() / "capture", capture_of(200));
  // A file size limit of 32 KiB makes writes fail with EFBIG, even for
  // root, once the new listing reaches it.
  const split_result result =
      run_script(dir, "trap '' XFSZ; ulimit -f 64; exec \"$LISTPREP\" capture");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "listprep: cannot write newlist.dat: File too large\n");
  dir.expect_untouched();
}

TEST(Failure, CaptureThatIsADirectoryIsNotFound) {
  failure_dir dir;
  fs::remove(dir.path() / "capture");
  fs::create_directory(dir.path() / "capture");
  const split_result result = run_script(dir, "exec \"$LISTPREP\" capture");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File not found\n");
  EXPECT_EQ(result.err, "listprep: cannot open capture: Is a directory\n");
  dir.expect_untouched();
}

TEST(Failure, UnreadableCaptureIsReported) {
  failure_dir dir;
  // A directory opens as standard input but cannot be read.
  split_result result = run_script(dir, "exec \"$LISTPREP\" - < .");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "listprep: cannot read standard input: Is a directory\n");
  dir.expect_untouched();
  // A named file that fails to read, where the system has one: reading a
  // process's own memory from its start fails with EIO on Linux.
  int probe = open("/proc/self/mem", O_RDONLY);
  char byte;
  const bool fails = probe >= 0 && read(probe, &byte, 1) < 0 && errno == EIO;
  if (probe >= 0) close(probe);
  if (!fails) return;
  result = run_script(dir, "exec \"$LISTPREP\" /proc/self/mem");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "listprep: cannot read /proc/self/mem: Input/output error\n");
  dir.expect_untouched();
}

TEST(Failure, ReadErrorPartwayEndsTheConversion) {
  // Hands out a good capture in small reads, then fails.
  const std::string capture = capture_of(2) + "LAST.ZIP  1  2  cut off";
  listprep::testing::scripted_source source(capture);
  source.in_pieces({100}).failing_after(capture.size());
  listprep::string_sink listing, console;
  listprep::conversion run(source, listing, console);
  run.run();
  EXPECT_TRUE(run.read_failed());
  EXPECT_FALSE(run.write_failed());
  EXPECT_EQ(console.text.substr(0, 20), "FILE0.ZIP\nFILE1.ZIP\n");
}

TEST(Failure, SignalDuringRunLeavesNoTemporaryFile) {
  for (const int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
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
      const rlimit no_core{0, 0};  // SIGQUIT would leave one behind
      setrlimit(RLIMIT_CORE, &no_core);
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
    const int status = wait_or_kill(child);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    dir.expect_untouched();
  }
}

}  // namespace
