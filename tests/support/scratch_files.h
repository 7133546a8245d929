// Files, scratch directories and shell runs for the tests that drive the
// real executable.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace listprep::testing {

namespace fs = std::filesystem;

// The whole file as bytes; empty when it cannot be read.
inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A fresh directory under the system's temporary directory, removed with
// everything in it (even after its write permission was taken away).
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
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const fs::path& path() const { return path_; }

  // Every name in the directory, sorted, each followed by a space.
  std::string names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(path_)) {
      all.push_back(e.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    std::string joined;
    for (const auto& n : all) joined += n + " ";
    return joined;
  }

 private:
  fs::path path_;
};

struct run_result {
  int status;  // exit status, or -1 when the command did not exit normally
  std::string console;
};

// Put in front of every program a test starts, so that a run that hangs
// fails instead of holding up the suite.
inline constexpr const char* kTimeout = "timeout 30 ";

struct split_result {
  int status;       // exit status, or -1 when the command did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Every regular file under DIR, by its path relative to DIR, with its
// bytes; a directory appears with a "/" after its name and no bytes.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).generic_string();
    if (e.is_directory()) {
      files[name + "/"] = "";
    } else {
      files[name] = read_file(e.path());
    }
  }
  return files;
}

// The number of seconds a shell run may take before it and every program
// it started are stopped; the run then ends with status 124.
inline constexpr int kShellTimeout = 30;

// TEXT quoted for the shell, as one word.
inline std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the shell COMMAND under `timeout`, with its standard output and
// error collected in CONSOLE_FILE, which is removed again.  A command that
// hangs is stopped, with everything it started, after kShellTimeout
// seconds.
inline run_result run_shell(const std::string& command,
                            const fs::path& console_file) {
  const std::string timed = "timeout -k 5 " + std::to_string(kShellTimeout) +
                            " sh -c " + shell_quoted(command);
  const int raw = std::system(
      (timed + " > " + shell_quoted(console_file.string()) + " 2>&1").c_str());
  run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                    read_file(console_file)};
  std::error_code ignored;
  fs::remove(console_file, ignored);
  return result;
}

// Runs the shell COMMAND with its standard output and error collected
// apart in files beside STEM, which are removed again; under `timeout`
// as run_shell.
inline split_result run_shell_split(const std::string& command,
                                    const fs::path& stem) {
  const std::string out = stem.string() + ".out";
  const std::string err = stem.string() + ".err";
  const std::string timed = "timeout -k 5 " + std::to_string(kShellTimeout) +
                            " sh -c " + shell_quoted(command);
  const int raw = std::system(
      (timed + " > " + shell_quoted(out) + " 2> " + shell_quoted(err)).c_str());
  split_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out),
                      read_file(err)};
  std::error_code ignored;
  fs::remove(out, ignored);
  fs::remove(err, ignored);
  return result;
}

}  // namespace listprep::testing
