#include "command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "conversion/conversion.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"

namespace listprep {
namespace {

constexpr const char* kOutputName = "newlist.dat";

// The temporary output, removed again if a signal ends the run before it
// has been put in place.
char temp_name[64];
volatile std::sig_atomic_t temp_exists = 0;

extern "C" void on_terminate(int signal_number) {
  if (temp_exists != 0) std::remove(temp_name);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

std::string reason(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// Opens NAME for binary writing only if no file of that name exists yet;
// returns nullptr with errno set (EEXIST when it exists) otherwise.
std::FILE* open_new(const char* name) {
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

// Creates a new temporary file beside the output, readable and writable as
// any newly created file; returns nullptr with errno set on failure.
std::FILE* create_temp() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand pick(seed());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(kOutputName) + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[letter(pick)];
    std::snprintf(temp_name, sizeof temp_name, "%s", name.c_str());
    errno = 0;
    if (std::FILE* file = open_new(temp_name)) {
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

}  // namespace

int run_command(int argc, char** argv) {
  if (argc < 2) {
    say("LISTPREP makes captured dir listings compatible with Vantorel");
    say("Syntax: C:>LISTPREP FILENAME");
    return 1;
  }
  const char* const capture_name = argv[1];
  std::error_code ignored;
  std::FILE* capture = std::fopen(capture_name, "rb");
  if (capture == nullptr ||
      std::filesystem::is_directory(capture_name, ignored)) {
    if (capture != nullptr) std::fclose(capture);
    say("File not found");
    return 1;
  }

  std::signal(SIGINT, on_terminate);
  std::signal(SIGTERM, on_terminate);
#ifdef SIGHUP
  std::signal(SIGHUP, on_terminate);  // the terminal went away
#endif
  // A directory in the listing's place could never be replaced: say so
  // before anything is read.
  std::FILE* output = nullptr;
  if (std::filesystem::is_directory(kOutputName, ignored)) {
    errno = EISDIR;
  } else {
    output = create_temp();
  }
  if (output == nullptr) {
    say(std::string("Cannot create ") + kOutputName + reason(errno));
    std::fclose(capture);
    return 1;
  }
  std::setvbuf(output, nullptr, _IONBF, 0);

  // A regular file is read ahead on a thread of its own: its reads never
  // wait long, so the reading can always be stopped.  Anything else, such
  // as a pipe, is read as the conversion needs it; so is a file that
  // claims to be empty, as files the system makes up on the fly do.
  const bool steady = std::filesystem::is_regular_file(capture_name, ignored) &&
                      std::filesystem::file_size(capture_name, ignored) > 0;
  file_source source(capture);
  file_sink listing(output);
  // A listing that replaces another is written out at the rename on many
  // file systems: have that under way as the listing grows.
  if (std::filesystem::is_regular_file(kOutputName, ignored)) {
    listing.start_writeback_early();
  }
  background_sink listing_behind(listing);
  file_sink echo(stdout);
  conversion run(source, listing_behind, echo, settings(),
                 steady ? capture_reader::reading::ahead
                        : capture_reader::reading::on_demand);
  run.run();
  const bool behind_failed = !listing_behind.finish();
  std::fflush(stdout);

  const bool read_failed = run.read_failed();
  const bool write_failed = run.write_failed() || behind_failed;
  const int write_error = listing.error();
  std::fclose(capture);
  errno = 0;
  const bool close_failed = std::fclose(output) != 0;
  const int close_error = errno;

  if (read_failed) {
    discard_temp();
    say(std::string("Cannot read ") + capture_name + reason(source.error()));
    return 1;
  }
  if (write_failed || close_failed) {
    discard_temp();
    say(std::string("Cannot write ") + kOutputName +
        reason(write_failed ? write_error : close_error));
    return 1;
  }
  std::error_code error;
  std::filesystem::rename(temp_name, kOutputName, error);
  if (error) {
    discard_temp();
    say(std::string("Cannot replace ") + kOutputName + ": " + error.message());
    return 1;
  }
  temp_exists = 0;
  return 0;
}

}  // namespace listprep
