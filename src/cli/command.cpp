#include "cli/command.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "cli/command_line.h"
#include "engine/chunked_conversion.h"
#include "engine/engine.h"
#include "io/background_sink.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"
#include "io/positional_source.h"
#include "io/sha256.h"
#include "layouts/layouts.h"
#include "output/explain.h"
#include "output/formats.h"
#ifdef LISTPREP_SQLITE
#include "output/catalogue.h"
#endif

namespace listprep {
namespace {

#ifndef _WIN32
// The standard descriptors (bit N for descriptor N) that were closed when
// the program started and now lead to the null device.
unsigned reopened_standard = 0;
#endif

// The temporary listing, removed again if a signal ends the run before it
// has been put in place.
char temp_name[4096];
volatile std::sig_atomic_t temp_exists = 0;
// A new catalogue's journal beside it (temp_name and "-journal"), which
// goes with it; empty for a listing.
char temp_journal[4096 + 8];

// The signals that end the program and that it can see: each removes the
// temporary listing first.  SIGKILL cannot be seen.
constexpr int kEndingSignals[] = {
    SIGINT,  SIGTERM, SIGABRT,
#ifndef _WIN32
    SIGHUP,  SIGQUIT, SIGXCPU,   SIGXFSZ, SIGALRM,
    SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
#endif
};

// Removes the temporary listing and ends the program as SIGNAL_NUMBER would
// have; only calls that are safe in a signal handler.
extern "C" void on_terminate(int signal_number) {
  if (temp_exists != 0) {
#ifdef _WIN32
    _unlink(temp_name);
    if (temp_journal[0] != '\0') _unlink(temp_journal);
#else
    unlink(temp_name);
    if (temp_journal[0] != '\0') unlink(temp_journal);
#endif
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Holds back the signals that remove the temporary file while it lives;
// they are delivered when it goes.  Windows has no such mask.
class signals_held {
 public:
  signals_held() {
#ifndef _WIN32
    sigset_t held;
    sigemptyset(&held);
    for (const int s : kEndingSignals) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &before_);
#endif
  }
  ~signals_held() {
#ifndef _WIN32
    sigprocmask(SIG_SETMASK, &before_, nullptr);
#endif
  }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;

 private:
#ifndef _WIN32
  sigset_t before_{};
#endif
};

// Has every ending signal remove the temporary listing.  A closed pipe on
// standard output only stops the echo: the names are a courtesy, and the
// listing is finished and put in place all the same.
void install_signal_handlers() {
  for (const int s : kEndingSignals) {
#ifndef _WIN32
    // One that was ignored when the program started stays ignored.
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
      continue;
    }
#endif
    std::signal(s, on_terminate);
  }
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

// Switches STREAM to binary mode where the C runtime would otherwise turn
// line ends around; elsewhere streams are binary already.
void make_binary([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#endif
}

// Drops the names when they are not to be echoed.
class null_sink final : public byte_sink {
 public:
  bool write(std::string_view /*bytes*/) override { return true; }
};

void say(std::FILE* stream, const std::string& line) {
  std::fputs(line.c_str(), stream);
  std::fputc('\n', stream);
}

// Prints "listprep: WHAT: REASON" on ERR.
void report(std::FILE* err, const std::string& what,
            const std::string& reason) {
  say(err, std::string(kProgramName) + ": " + what + ": " + reason);
}

void report(std::FILE* err, const std::string& what, int error) {
  report(err, what, std::string(std::strerror(error)));
}

// A capture's name as messages show it.
std::string shown(const std::string& name) {
  return name == kStandardStream ? std::string("standard input") : name;
}

struct open_capture {
  std::string name;
  std::FILE* file = nullptr;
  bool owned = false;  // opened here, so closed here
  // A regular file, whose reads never wait long and can be made at any
  // position: it is converted in chunks on several threads.  A pipe is
  // read as the conversion needs it; so is a file that claims to be empty,
  // as files the system makes up on the fly do.
  bool steady = false;
  std::uintmax_t size = 0;  // of a steady capture
};

void close_captures(std::vector<open_capture>& captures) {
  for (open_capture& capture : captures) {
    if (capture.owned) std::fclose(capture.file);
  }
  captures.clear();
}

// Opens every capture named in OPTIONS into CAPTURES.  Returns false, after
// reporting each one that cannot be opened, when any cannot.
bool open_captures(const command_options& options, const command_system& sys,
                   std::vector<open_capture>& captures) {
  bool all = true;
  for (const std::string& name : options.captures) {
    open_capture capture{name};
    std::error_code ignored;
    if (name == kStandardStream) {
      make_binary(sys.in);
      capture.file = sys.in;
    } else if (std::filesystem::is_directory(name, ignored)) {
      errno = EISDIR;
    } else {
      errno = 0;
      capture.file = std::fopen(name.c_str(), "rb");
      capture.owned = true;
      if (std::filesystem::is_regular_file(name, ignored)) {
        capture.size = std::filesystem::file_size(name, ignored);
        capture.steady = !ignored && capture.size > 0;
      }
    }
    if (capture.file == nullptr) {
      const int error = errno != 0 ? errno : ENOENT;
      // The old message stays on standard output, where callers look for
      // it, unless that carries the listing or the explanation.
      if (!options.listing_to_stdout() && !options.explain) {
        say(sys.out, "File not found");
      }
      report(sys.err, "cannot open " + name, error);
      all = false;
      continue;
    }
    captures.push_back(capture);
  }
  if (!all) close_captures(captures);
  return all;
}

// The conversion's settings for OPTIONS.
settings output_settings(const command_options& options) {
  settings config;
  config.format = options.format;
  config.layout = options.layout;
  config.screen = options.screen;
  return config;
}

// What a run over every capture came to.
struct run_outcome {
  bool read = true;           // every capture could be read
  bool write_failed = false;  // the listing could not be written
  std::size_t entries = 0;
  std::vector<std::string> empty;  // captures without entries, as shown
};

// Watches each capture's conversion, line by line and entry by entry, for
// what asks to know more than the output: how each line was read
// (--explain), the summary (-v) and the catalogue's rows (-f sqlite).
class run_watch final : public line_observer, public entry_observer {
 public:
  run_watch(const command_options& options, std::FILE* err)
      : options_(options), err_(err) {}

  // Where --explain writes.
  void explain_to(byte_sink* out) { explain_out_ = out; }
#ifdef LISTPREP_SQLITE
  void write_into(catalogue* rows) { catalogue_ = rows; }
#endif
  // Whether the captures must be read through a hash of their bytes.
  bool hashes() const {
#ifdef LISTPREP_SQLITE
    return catalogue_ != nullptr;
#else
    return false;
#endif
  }

  // Before the capture called NAME is converted.  False once the catalogue
  // has failed.
  bool begin(const std::string& name) {
    dropped_ = {};
    if (explain_out_ != nullptr) explanation_.emplace(*explain_out_, name);
#ifdef LISTPREP_SQLITE
    if (catalogue_ != nullptr) {
      const std::string_view layout =
          layout_table()[options_.layout == layout_kind::automatic ? 1 : 0]
              .name;
      return catalogue_->begin_capture(name, layout);
    }
#endif
    return true;
  }

  // After the capture called NAME was converted, to RUN; HASHED is what it
  // was read through, when hashes().  False once the explanation or the
  // catalogue could not be written.
  bool end(const std::string& name, const capture_outcome& run,
           hashing_source* hashed) {
    bool ok = true;
    if (explanation_) {
      ok = explanation_->finish();
      explanation_.reset();
    }
    if (options_.verbose) summarize(name, run);
#ifdef LISTPREP_SQLITE
    if (catalogue_ != nullptr && hashed != nullptr) {
      ok = ok && catalogue_->end_capture(hashed->size(), hashed->hex_digest(),
                                         run.entries);
    }
#else
    (void)hashed;
#endif
    return ok;
  }

  void line(std::size_t line, line_role role, drop_reason reason,
            std::size_t entry) override {
    if (role == line_role::dropped) {
      ++dropped_[static_cast<std::size_t>(reason)];
    }
    if (explanation_) explanation_->line(line, role, reason, entry);
#ifdef LISTPREP_SQLITE
    if (catalogue_ != nullptr)
      catalogue_->lines().line(line, role, reason, entry);
#endif
  }
  void entry(std::size_t entry, const record_fields& fields) override {
    if (explanation_) explanation_->entry(entry, fields);
#ifdef LISTPREP_SQLITE
    if (catalogue_ != nullptr) catalogue_->entries().entry(entry, fields);
#endif
  }

 private:
  // "listprep: NAME: read in LAYOUT; N entries; M lines dropped (REASON
  // COUNT, ...)" on standard error.
  void summarize(const std::string& name, const capture_outcome& run) {
    std::string text = std::string(kProgramName) + ": " + shown(name) + ": ";
    if (options_.layout == layout_kind::automatic) {
      text += "read with --layout=auto; " + counted(run.entries, "entry") +
              " (" + std::to_string(run.found_entries) +
              " by the inferred layout's rules";
      for (std::size_t f = 0; f < run.families.size(); ++f) {
        text += f == 0 ? ": " : ", ";
        text += std::string(run.families[f].first) + " " +
                std::to_string(run.families[f].second);
      }
      text += "; " + std::to_string(run.entries - run.found_entries) +
              " by the default layout's)";
    } else {
      text += "read in the default layout; " + counted(run.entries, "entry");
    }
    std::size_t all = 0;
    std::string reasons;
    for (std::size_t r = 0; r < dropped_.size(); ++r) {
      if (dropped_[r] == 0) continue;
      all += dropped_[r];
      if (!reasons.empty()) reasons += ", ";
      reasons +=
          std::string(kReasonWords[r]) + " " + std::to_string(dropped_[r]);
    }
    text += "; " + counted(all, "line") + " dropped";
    if (!reasons.empty()) text += " (" + reasons + ")";
    say(err_, text);
  }

  // "1 entry", "2 entries", "1 line", "0 lines".
  static std::string counted(std::size_t count, std::string_view noun) {
    std::string text = std::to_string(count) + " ";
    if (count == 1) return text.append(noun);
    if (noun.ends_with('y')) {
      return text.append(noun.substr(0, noun.size() - 1)).append("ies");
    }
    return text.append(noun).append("s");
  }

  const command_options& options_;
  std::FILE* err_;
  byte_sink* explain_out_ = nullptr;
  std::optional<explanation> explanation_;
#ifdef LISTPREP_SQLITE
  catalogue* catalogue_ = nullptr;
#endif
  std::array<std::size_t, std::size(kReasonWords)> dropped_{};
};

// Converts CAPTURES in order into LISTING, in the format and layout that
// OPTIONS name, echoing names to ECHO, and tells WATCH, if any, of each.
// Each capture runs through a conversion of its own, so that an entry
// never gathers lines from the next capture; the format's header comes
// once, before the first record, and not at all without one.  Stops after
// reporting a read error, or when the listing could not be written.
run_outcome convert_all(std::vector<open_capture>& captures,
                        const command_options& options, byte_sink& listing,
                        byte_sink& echo, std::FILE* err,
                        run_watch* watch = nullptr) {
  run_outcome outcome;
  engine conversions(output_settings(options), listing, echo, usable_cores(),
                     !options.layout_given);
  for (open_capture& capture : captures) {
    file_source stream(capture.file);
    file_positions positions(capture.file);
    hashing_source hashed(stream);
    const bool hashing = watch != nullptr && watch->hashes();
    capture_input input(hashing ? static_cast<byte_source&>(hashed)
                                : static_cast<byte_source&>(stream));
    input.name = capture.name;
    // A regular file, whose reads never wait long and can be made at any
    // position, is read so; a pipe as the conversion needs it.
    if (capture.steady) {
      input.positions = &positions;
      input.size = capture.size;
    }
    if (watch != nullptr) {
      input.lines = watch;
      input.entries = watch;
      if (!watch->begin(capture.name)) {
        outcome.write_failed = true;
        return outcome;
      }
    }
    capture_outcome run = conversions.convert(input);
    // The hash is of every byte, also those after a Ctrl-Z.
    if (hashing && !run.read_failed && !run.write_failed &&
        !hashed.read_to_end()) {
      run.read_failed = true;
    }
    outcome.entries += run.entries;
    if (!run.write_failed && !run.read_failed && watch != nullptr &&
        !watch->end(capture.name, run, hashing ? &hashed : nullptr)) {
      run.write_failed = true;
    }
    if (run.write_failed) {
      outcome.write_failed = true;
      return outcome;
    }
    if (run.read_failed) {
      const int error = run.read_error != 0   ? run.read_error
                        : stream.error() != 0 ? stream.error()
                                              : EIO;
      report(err, "cannot read " + shown(capture.name), error);
      outcome.read = false;
      return outcome;
    }
    if (run.entries == 0) outcome.empty.push_back(shown(capture.name));
    if (run.undecided) {
      say(err, std::string(kProgramName) + ": " + shown(capture.name) +
                   ": the layout could not be told; read in the default "
                   "layout");
    }
    if (run.other_layout) {
      say(err, std::string(kProgramName) + ": " + shown(capture.name) +
                   " looks like another board's layout; --layout=auto "
                   "reads it");
    }
    if (run.saw_screen_codes) {
      say(err, std::string(kProgramName) + ": " + shown(capture.name) +
                   " holds terminal codes (escape sequences, backspaces or "
                   "overprinted lines); --screen reads it as the screen "
                   "showed it");
    }
  }
  return outcome;
}

// Names the captures of RUN that held no entries.  When none held any, the
// listing was not written, and what became of OUTPUT is said too: that
// makes the run a failure.  Returns whether it is one.
bool report_empty(const run_outcome& run, std::FILE* err,
                  const std::string& output_fate) {
  const std::string lead = std::string(kProgramName) + ": no entries found in ";
  if (run.entries > 0) {
    for (const std::string& name : run.empty) say(err, lead + name);
    return false;
  }
  std::string names;
  for (std::size_t i = 0; i < run.empty.size(); ++i) {
    if (i > 0) names += i + 1 < run.empty.size() ? ", " : " and ";
    names += run.empty[i];
  }
  say(err, lead + names + "; " + output_fate);
  return true;
}

// The names must have reached standard output too, unless the reader of a
// pipe went away: the names are then not wanted any more.
int check_echo(const command_system& sys, int echo_error = 0) {
  errno = 0;
  if (std::fflush(sys.out) != 0 || std::ferror(sys.out) != 0) {
    const int error = echo_error != 0 ? echo_error : errno;
    if (error == EPIPE) return 0;
    report(sys.err, "cannot write standard output", error != 0 ? error : EIO);
    return 1;
  }
  return 0;
}

// Writes the listing to standard output.
int convert_to_stdout(const command_options& options,
                      std::vector<open_capture>& captures,
                      const command_system& sys) {
  std::fflush(sys.out);
  make_binary(sys.out);
  file_sink listing(sys.out);
  background_sink listing_behind(listing);
  null_sink no_echo;
  run_watch summary(options, sys.err);
  const run_outcome run =
      convert_all(captures, options, listing_behind, no_echo, sys.err,
                  options.verbose ? &summary : nullptr);
  bool write_failed = !listing_behind.finish() || run.write_failed;
  int write_error = listing.error();
  errno = 0;
  if (std::fflush(sys.out) != 0 && !write_failed) {
    write_failed = true;
    write_error = errno;
  }
  close_captures(captures);
  if (write_failed) {
    report(sys.err, "cannot write standard output",
           write_error != 0 ? write_error : EIO);
    return 1;
  }
  if (!run.read) return 1;
  return report_empty(run, sys.err, "nothing written") ? 1 : 0;
}

// Where a listing named NAME goes.
struct output_target {
  std::string path;  // the file replaced: NAME with its links followed
  bool exists = false;
  // Written in place rather than replaced: not a regular file, or one of
  // the process's own streams (/dev/stdout, /dev/fd/N, /proc/self/fd/N),
  // which must never be renamed over whatever they point to.
  bool direct = false;
  bool process_stream = false;  // one of the process's own streams
  bool directory = false;
  bool is_stdout = false;  // the very file standard output writes to
  // NAME leads to a descriptor that the caller did not hand over: one the
  // program opened itself (a capture), or a standard one that was closed.
  bool not_handed_over = false;
};

// What a path into the process's own descriptors stands for.
constexpr int kNoStream = -1;       // none: an ordinary path
constexpr int kUnknownStream = -2;  // a stream whose descriptor is not known

#ifndef _WIN32
// The digits of TEXT as a number, or -1 when TEXT is not all digits.
long digits_value(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The descriptor of this process that PATH names through /proc or /dev/fd,
// or as /dev/stdin, /dev/stdout or /dev/stderr, once the folders on its
// way are resolved (/proc/self becomes /proc/PID); kUnknownStream for
// another path into /proc, kNoStream for any other path.
int process_stream_descriptor(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const fs::path real_folder = fs::weakly_canonical(folder, ignored);
  const std::string full = (real_folder / path.filename()).generic_string();
  if (full == "/dev/stdin") return 0;
  if (full == "/dev/stdout") return 1;
  if (full == "/dev/stderr") return 2;
  const std::string_view view = full;
  const std::string_view dev_fd = "/dev/fd/";
  if (view.starts_with(dev_fd)) {
    const long fd = digits_value(view.substr(dev_fd.size()));
    return fd >= 0 ? static_cast<int>(fd) : kUnknownStream;
  }
  if (!view.starts_with("/proc/")) return kNoStream;
  // /proc/PID/fd/N or /proc/PID/task/TID/fd/N, PID this process.
  const std::string own = "/proc/" + std::to_string(getpid()) + "/";
  const std::size_t fd_folder = view.rfind("/fd/");
  if (!view.starts_with(own) || fd_folder == std::string_view::npos) {
    return kUnknownStream;
  }
  const std::string_view between =
      view.substr(own.size() - 1, fd_folder - (own.size() - 1));
  if (!between.empty() && !between.starts_with("/task/")) return kUnknownStream;
  const long fd = digits_value(view.substr(fd_folder + 4));
  return fd >= 0 ? static_cast<int>(fd) : kUnknownStream;
}
#endif

// Follows NAME's symbolic links to the file they lead to.  Returns false
// with errno set when they go round in a loop or cannot be read, or when
// one of them names a descriptor in OWN or a standard one that was closed
// when the program started (target.not_handed_over is then set).
bool find_target(const std::string& name,
                 [[maybe_unused]] const std::vector<int>& own,
                 output_target& target) {
  namespace fs = std::filesystem;
  fs::path path = name;
  for (int hops = 0;; ++hops) {
#ifndef _WIN32
    const int fd = process_stream_descriptor(path);
    if (fd != kNoStream) target.direct = target.process_stream = true;
    if ((fd >= 0 && fd <= 2 && (reopened_standard & (1u << fd)) != 0) ||
        std::find(own.begin(), own.end(), fd) != own.end()) {
      target.not_handed_over = true;
      errno = EBADF;
      return false;
    }
#endif
    std::error_code error;
    const fs::file_status link = fs::symlink_status(path, error);
    if (!fs::is_symlink(link)) break;
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    const fs::path next = fs::read_symlink(path, error);
    if (error) {
      errno = error.value();
      return false;
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  target.path = path.string();
  std::error_code ignored;
  const fs::file_type kind = fs::status(path, ignored).type();
  target.exists =
      kind != fs::file_type::not_found && kind != fs::file_type::none;
  target.directory = kind == fs::file_type::directory;
  if (target.exists && kind != fs::file_type::regular) target.direct = true;
#ifndef _WIN32
  struct stat out {};
  struct stat file {};
  target.is_stdout = target.direct && fstat(STDOUT_FILENO, &out) == 0 &&
                     stat(name.c_str(), &file) == 0 &&
                     out.st_dev == file.st_dev && out.st_ino == file.st_ino;
#endif
  return true;
}

// The folder a temporary file beside PATH is made in, as messages show it.
std::string folder_of(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

// A temporary name is its target's with a dot and six letters after it.
constexpr std::size_t kTempSuffix = 7;

// What the temporary names beside TARGET start with: TARGET itself, or
// TARGET with its file name cut short enough that a suffix still fits the
// folder's limit on the length of a name.
std::string temp_stem(const std::string& target) {
  namespace fs = std::filesystem;
  std::size_t limit = 255;
#ifndef _WIN32
  const long folder_limit = pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
  if (folder_limit > static_cast<long>(kTempSuffix)) {
    limit = static_cast<std::size_t>(folder_limit);
  }
#endif
  const fs::path path = target;
  const std::string file = path.filename().string();
  if (file.size() + kTempSuffix <= limit) return target;
  return (path.parent_path() / file.substr(0, limit - kTempSuffix)).string();
}

// Creates a new temporary file beside TARGET, named TARGET.XXXXXX (TARGET's
// file name cut short where the folder's names cannot be that long),
// readable and writable as any newly created file; returns nullptr with
// errno set on failure.
std::FILE* create_temp(const std::string& target, const command_system& sys) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string stem = temp_stem(target);
  if (stem.size() + kTempSuffix + 1 > sizeof temp_name) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  std::random_device seed;
  std::minstd_rand pick(seed());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[letter(pick)];
    std::snprintf(temp_name, sizeof temp_name, "%s", name.c_str());
    errno = 0;
    // A signal between the creation and the note that the file exists
    // would leave the file behind: it waits until the note is made.
    const signals_held held;
    if (std::FILE* file = sys.create_new(temp_name)) {
      temp_exists = 1;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

void discard_temp() {
  std::remove(temp_name);
  if (temp_journal[0] != '\0') std::remove(temp_journal);
  temp_exists = 0;
}

#ifdef __linux__
// The names of the extended attributes of the file at PATH, each ended by
// a NUL; empty when it has none or the file system keeps none.
std::vector<char> attribute_names(const char* path) {
  std::vector<char> names;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = listxattr(path, nullptr, 0);
    if (size <= 0) break;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = listxattr(path, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) break;  // ERANGE: one was added meanwhile
  }
  return {};
}

// Gives the file FD the access ACL and the user attributes of the file at
// TARGET.  Others are the system's to set (a security label is the new
// file's own), and what cannot be copied is left out, as the owner is.
void take_over_attributes(int fd, const char* target) {
  const std::vector<char> names = attribute_names(target);
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const std::string_view shown(name, strnlen(name, names.size() - at));
    at += shown.size() + 1;
    if (shown != "system.posix_acl_access" && !shown.starts_with("user.")) {
      continue;
    }
    const ssize_t size = getxattr(target, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = getxattr(target, name, value.data(), value.size());
    if (got < 0) continue;
    static_cast<void>(
        fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0));
  }
}
#endif

// Gives the temporary listing FILE the permission bits of the listing at
// TARGET that it is to replace, its access ACL and user attributes and,
// where the process may (as root), its owner and group, as sed -i does.
// A new listing keeps the bits it was created with.
void take_over_mode([[maybe_unused]] std::FILE* file,
                    [[maybe_unused]] const std::string& target) {
#ifndef _WIN32
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) return;
  const int fd = fileno(file);
  // Changing the owner may clear the set-user-ID bit: owner first.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    static_cast<void>(fchown(fd, static_cast<uid_t>(-1), old.st_gid));
  }
  static_cast<void>(fchmod(fd, old.st_mode & 07777));
#endif
#ifdef __linux__
  // After the mode: an ACL sets the group bits again, to its mask.
  take_over_attributes(fileno(file), target.c_str());
#endif
}

// Writes the listing to a temporary file beside OPTIONS.output (beside the
// file its links lead to) and renames it over that only when every capture
// has been converted and some entry found.  A device, pipe, socket or
// stream of the process's own in the listing's place (such as /dev/null or
// /dev/stdout) is written to directly instead: renaming over it would
// replace the device itself.
int convert_to_file(const command_options& options,
                    std::vector<open_capture>& captures,
                    const command_system& sys) {
  const std::string& name = options.output;
  // Descriptors the program opened itself: a path that leads to one of
  // them is no place for the listing.
  std::vector<int> own;
#ifndef _WIN32
  for (const open_capture& capture : captures) {
    if (capture.owned) own.push_back(fileno(capture.file));
  }
#endif
  output_target target;
  std::FILE* output = nullptr;
  std::string failure = "cannot create " + name;
  if (!find_target(name, own, target)) {
    // errno says why
    if (target.not_handed_over) failure = name;
  } else if (target.directory) {
    errno = EISDIR;
  } else if (target.is_stdout) {
    // The listing goes where standard output goes: as with -o -.
    return convert_to_stdout(options, captures, sys);
  } else if (target.direct) {
    errno = 0;
    // A stream of the process's own is written where it stands, as the
    // shell opened it (">>" appends); a device from its start.
    output = std::fopen(name.c_str(), target.process_stream ? "ab" : "wb");
  } else {
    install_signal_handlers();
    output = create_temp(target.path, sys);
    failure = "cannot create a temporary file in " + folder_of(target.path) +
              " for " + name;
  }
  if (output == nullptr) {
    report(sys.err, failure, errno != 0 ? errno : EIO);
    close_captures(captures);
    return 1;
  }
  std::setvbuf(output, nullptr, _IONBF, 0);
  if (!target.direct && target.exists) take_over_mode(output, target.path);

  file_sink listing(output);
  // A listing that replaces another is written out at the rename on many
  // file systems: have that under way as the listing grows.
  if (!target.direct && target.exists) listing.start_writeback_early();
  background_sink listing_behind(listing);
  file_sink echo_out(sys.out);
  null_sink no_echo;
  byte_sink& echo = options.quiet ? static_cast<byte_sink&>(no_echo)
                                  : static_cast<byte_sink&>(echo_out);
  run_watch summary(options, sys.err);
  const run_outcome run =
      convert_all(captures, options, listing_behind, echo, sys.err,
                  options.verbose ? &summary : nullptr);
  const bool write_failed = !listing_behind.finish() || run.write_failed;
  const int write_error = listing.error();
  close_captures(captures);
  errno = 0;
  const bool close_failed = std::fclose(output) != 0;
  const int close_error = errno;
  const int echo_status = check_echo(sys, echo_out.error());

  if (!run.read) {
    if (!target.direct) discard_temp();
    return 1;
  }
  if (write_failed || close_failed) {
    if (!target.direct) discard_temp();
    report(sys.err, "cannot write " + name,
           write_failed ? write_error : close_error);
    return 1;
  }
  if (run.entries == 0) {
    if (!target.direct) discard_temp();
    report_empty(run, sys.err,
                 name + (target.exists ? " left as it was" : " not written"));
    return 1;
  }
  report_empty(run, sys.err, "");
  if (target.direct) return echo_status;
  const std::error_code error = sys.rename(temp_name, target.path.c_str());
  if (error) {
    discard_temp();
    report(sys.err, "cannot replace " + name, error.message());
    return 1;
  }
  temp_exists = 0;
  return echo_status;
}

// Says how each line of the captures was read, on standard output, and
// writes nothing else.
int explain_all(const command_options& options,
                std::vector<open_capture>& captures,
                const command_system& sys) {
  std::fflush(sys.out);
  make_binary(sys.out);
  file_sink out(sys.out);
  null_sink nothing;
  run_watch watch(options, sys.err);
  watch.explain_to(&out);
  const run_outcome run =
      convert_all(captures, options, nothing, nothing, sys.err, &watch);
  close_captures(captures);
  if (run.write_failed) {
    if (out.error() == EPIPE) return 0;
    report(sys.err, "cannot write standard output",
           out.error() != 0 ? out.error() : EIO);
    return 1;
  }
  const int status = check_echo(sys, out.error());
  return run.read ? status : 1;
}

#ifdef LISTPREP_SQLITE
// Writes the captures' entries into the catalogue OPTIONS.output, in one
// transaction: a new database is made in a temporary file beside it and
// put in its place at the end, an existing one (a catalogue of this
// program's, or it is not touched) is changed only when every capture has
// been converted and some entry found.
int convert_to_catalogue(const command_options& options,
                         std::vector<open_capture>& captures,
                         const command_system& sys) {
  const std::string& name = options.output;
  const auto fail = [&](const std::string& what, const std::string& reason) {
    report(sys.err, what, reason);
    close_captures(captures);
    return 1;
  };
  if (options.listing_to_stdout()) {
    return fail("-o -", "a catalogue cannot be written to standard output");
  }
  std::vector<int> own;
#ifndef _WIN32
  for (const open_capture& capture : captures) {
    if (capture.owned) own.push_back(fileno(capture.file));
  }
#endif
  output_target target;
  if (!find_target(name, own, target)) {
    const int error = errno != 0 ? errno : EIO;
    return fail(target.not_handed_over ? name : "cannot create " + name,
                std::strerror(error));
  }
  if (target.directory) return fail(name, std::strerror(EISDIR));
  if (target.direct || target.is_stdout) {
    return fail(name, "a catalogue must be a regular file");
  }
  const bool fresh = !target.exists;
  std::string path = target.path;
  if (fresh) {
    install_signal_handlers();
    std::FILE* made = create_temp(target.path, sys);
    if (made == nullptr) {
      return fail("cannot create a temporary file in " +
                      folder_of(target.path) + " for " + name,
                  std::strerror(errno != 0 ? errno : EIO));
    }
    std::fclose(made);
    path = temp_name;
    {
      const signals_held held;
      std::snprintf(temp_journal, sizeof temp_journal, "%s-journal", temp_name);
    }
  }
  std::string error;
  std::unique_ptr<catalogue> rows = catalogue::open(path, fresh, error);
  if (!rows) {
    if (fresh) discard_temp();
    return fail(name, error);
  }
  run_watch watch(options, sys.err);
  watch.write_into(rows.get());
  null_sink nothing;
  file_sink echo_out(sys.out);
  byte_sink& echo = options.quiet ? static_cast<byte_sink&>(nothing)
                                  : static_cast<byte_sink&>(echo_out);
  const run_outcome run =
      convert_all(captures, options, nothing, echo, sys.err, &watch);
  close_captures(captures);
  const int echo_status = check_echo(sys, echo_out.error());
  // Whatever goes wrong, the database is left as it was: the transaction
  // is rolled back as the catalogue closes, a new one is removed.
  const auto give_up = [&]() {
    rows.reset();
    if (fresh) discard_temp();
    return 1;
  };
  if (!run.read) return give_up();
  if (run.write_failed) {
    report(sys.err, "cannot write " + name, rows->error());
    return give_up();
  }
  if (run.entries == 0) {
    give_up();
    report_empty(run, sys.err,
                 name + (fresh ? " not written" : " left as it was"));
    return 1;
  }
  report_empty(run, sys.err, "");
  if (!rows->commit()) {
    report(sys.err, "cannot write " + name, rows->error());
    return give_up();
  }
  rows.reset();
  if (!fresh) return echo_status;
  const std::error_code renamed = sys.rename(temp_name, target.path.c_str());
  if (renamed) {
    discard_temp();
    report(sys.err, "cannot replace " + name, renamed.message());
    return 1;
  }
  temp_exists = 0;
  return echo_status;
}
#endif

}  // namespace

bool open_standard_streams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one just found closed.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      const int error = opened < 0 ? errno : EBADF;
      if (opened >= 0) close(opened);
      // Standard error may be closed too: the message is then lost, and
      // nothing else is hurt, as no file is open yet.
      report(stderr, "cannot open /dev/null", error);
      return false;
    }
    reopened_standard |= 1u << fd;
  }
#endif
  return true;
}

std::FILE* create_new_file(const char* name) {
#ifdef _WIN32
  // The Windows C runtime ignores fopen's "x" and would truncate an
  // existing file, so ask for exclusive creation below the stream.
  const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
#else
  return std::fopen(name, "wbx");
#endif
}

std::error_code rename_over(const char* from, const char* to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

int run_command(int argc, char** argv, const command_system& system) {
  const parsed_command_line parsed = parse_command_line(argc, argv);
  using action = parsed_command_line::action;
  switch (parsed.what) {
    case action::bare_usage:
      say(system.out,
          "LISTPREP makes captured dir listings compatible with Vantorel");
      say(system.out, "Syntax: C:>LISTPREP FILENAME");
      std::fflush(system.out);
      return 1;
    case action::help:
      std::fputs(help_text().c_str(), system.out);
      return check_echo(system);
    case action::version:
      std::fputs(version_text().c_str(), system.out);
      return check_echo(system);
    case action::list:
      std::fputs(list_text(parsed.list).c_str(), system.out);
      return check_echo(system);
    case action::usage_error:
      say(system.err, std::string(kProgramName) + ": " + parsed.error);
      say(system.err, "Try 'listprep --help' for more information.");
      return 1;
    case action::convert:
      break;
  }
  const command_options& options = parsed.options;
  std::vector<open_capture> captures;
  if (!open_captures(options, system, captures)) {
    std::fflush(system.out);
    return 1;
  }
  if (options.explain) return explain_all(options, captures, system);
#ifdef LISTPREP_SQLITE
  if (options.format == output_format::sqlite) {
    return convert_to_catalogue(options, captures, system);
  }
#endif
  if (options.listing_to_stdout()) {
    return convert_to_stdout(options, captures, system);
  }
  return convert_to_file(options, captures, system);
}

}  // namespace listprep
