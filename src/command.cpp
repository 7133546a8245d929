#include "command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "command_line.h"
#include "conversion/chunked_conversion.h"
#include "conversion/conversion.h"
#include "conversion/formats.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"
#include "io/positional_source.h"

namespace listprep {
namespace {

// The temporary listing, removed again if a signal ends the run before it
// has been put in place.
char temp_name[4096];
volatile std::sig_atomic_t temp_exists = 0;

extern "C" void on_terminate(int signal_number) {
  if (temp_exists != 0) std::remove(temp_name);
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
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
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

void install_signal_handlers() {
  std::signal(SIGINT, on_terminate);
  std::signal(SIGTERM, on_terminate);
#ifdef SIGHUP
  std::signal(SIGHUP, on_terminate);  // the terminal went away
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
      // it, unless that carries the listing.
      if (!options.listing_to_stdout()) say(sys.out, "File not found");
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

// What the conversion of one capture came to.
struct conversion_outcome {
  bool write_failed = false;
  int read_error = 0;  // errno of a failed read, 0 if none failed
  std::size_t entries = 0;
  bool saw_screen_codes = false;
};

// Converts CAPTURE into LISTING, echoing names to ECHO: a regular file in
// chunks on several threads, anything else as it is read.
conversion_outcome convert_one(open_capture& capture, const settings& config,
                               byte_sink& listing, byte_sink& echo) {
  if (capture.steady) {
    file_positions positions(capture.file);
    chunked_conversion run(positions, capture.size, listing, echo, config);
    run.run();
    return {run.write_failed(), run.read_error(), run.entries(),
            run.saw_screen_codes()};
  }
  file_source source(capture.file);
  conversion run(source, listing, echo, config);
  run.run();
  const int error =
      run.read_failed() ? (source.error() != 0 ? source.error() : EIO) : 0;
  return {run.write_failed(), error, run.entries(), run.saw_screen_codes()};
}

// Converts CAPTURES in order into LISTING, in the format CONFIG names,
// echoing names to ECHO.  Each capture runs through a conversion of its
// own, so that an entry never gathers lines from the next capture; the
// format's header comes once, before the first.  Returns false, after reporting
// a read error, when a capture could not be read; stops early, returning true,
// when the listing could not be written.
bool convert_all(std::vector<open_capture>& captures, const settings& config,
                 byte_sink& listing, byte_sink& echo, std::FILE* err,
                 bool& write_failed) {
  write_failed = false;
  const std::string header = format_header(config);
  if (!header.empty() && !listing.write(header)) {
    write_failed = true;
    return true;
  }
  for (open_capture& capture : captures) {
    const conversion_outcome run = convert_one(capture, config, listing, echo);
    if (run.write_failed) {
      write_failed = true;
      return true;
    }
    if (run.read_error != 0) {
      report(err, "cannot read " + shown(capture.name), run.read_error);
      return false;
    }
    if (run.entries == 0) {
      say(err, std::string(kProgramName) + ": no entries found in " +
                   shown(capture.name));
    }
    if (run.saw_screen_codes) {
      say(err, std::string(kProgramName) + ": " + shown(capture.name) +
                   " holds terminal codes (escape sequences, backspaces or "
                   "overprinted lines); --screen reads it as the screen "
                   "showed it");
    }
  }
  return true;
}

// The names must have reached standard output too.
int check_echo(const command_system& sys) {
  errno = 0;
  if (std::fflush(sys.out) != 0 || std::ferror(sys.out) != 0) {
    report(sys.err, "cannot write standard output", errno != 0 ? errno : EIO);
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
  bool write_failed = false;
  const bool read = convert_all(captures, output_settings(options),
                                listing_behind, no_echo, sys.err, write_failed);
  write_failed = !listing_behind.finish() || write_failed;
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
  return read ? 0 : 1;
}

// Creates a new temporary file beside OUTPUT, named OUTPUT.XXXXXX, readable
// and writable as any newly created file; returns nullptr with errno set on
// failure.
std::FILE* create_temp(const std::string& output, const command_system& sys) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  if (output.size() + 8 > sizeof temp_name) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  std::random_device seed;
  std::minstd_rand pick(seed());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = output + ".";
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
  temp_exists = 0;
}

// Writes the listing to a temporary file beside OPTIONS.output and renames
// it over that only when every capture has been converted.  A device, pipe
// or socket in the listing's place (such as /dev/null) is written to
// directly instead: renaming over it would replace the device itself.
int convert_to_file(const command_options& options,
                    std::vector<open_capture>& captures,
                    const command_system& sys) {
  namespace fs = std::filesystem;
  const std::string& name = options.output;
  std::error_code ignored;
  const fs::file_type kind = fs::status(name, ignored).type();
  const bool direct =
      kind == fs::file_type::block || kind == fs::file_type::character ||
      kind == fs::file_type::fifo || kind == fs::file_type::socket;
  // A directory in the listing's place could never be replaced: say so
  // before anything is read.
  std::FILE* output = nullptr;
  if (kind == fs::file_type::directory) {
    errno = EISDIR;
  } else if (direct) {
    errno = 0;
    output = std::fopen(name.c_str(), "wb");
  } else {
    install_signal_handlers();
    output = create_temp(name, sys);
  }
  if (output == nullptr) {
    report(sys.err, "cannot create " + name, errno);
    close_captures(captures);
    return 1;
  }
  std::setvbuf(output, nullptr, _IONBF, 0);

  file_sink listing(output);
  // A listing that replaces another is written out at the rename on many
  // file systems: have that under way as the listing grows.
  if (kind == fs::file_type::regular) {
    listing.start_writeback_early();
  }
  background_sink listing_behind(listing);
  file_sink echo_out(sys.out);
  null_sink no_echo;
  byte_sink& echo = options.quiet ? static_cast<byte_sink&>(no_echo)
                                  : static_cast<byte_sink&>(echo_out);
  bool write_failed = false;
  const bool read = convert_all(captures, output_settings(options),
                                listing_behind, echo, sys.err, write_failed);
  write_failed = !listing_behind.finish() || write_failed;
  const int write_error = listing.error();
  close_captures(captures);
  errno = 0;
  const bool close_failed = std::fclose(output) != 0;
  const int close_error = errno;

  if (!read) {
    if (!direct) discard_temp();
    return 1;
  }
  if (write_failed || close_failed) {
    if (!direct) discard_temp();
    report(sys.err, "cannot write " + name,
           write_failed ? write_error : close_error);
    return 1;
  }
  if (direct) return 0;
  const std::error_code error = sys.rename(temp_name, name.c_str());
  if (error) {
    discard_temp();
    report(sys.err, "cannot replace " + name, error.message());
    return 1;
  }
  temp_exists = 0;
  return 0;
}

}  // namespace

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
  if (options.listing_to_stdout()) {
    return convert_to_stdout(options, captures, system);
  }
  const int status = convert_to_file(options, captures, system);
  return check_echo(system) != 0 ? 1 : status;
}

}  // namespace listprep
