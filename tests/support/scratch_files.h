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

}  // namespace listprep::testing
