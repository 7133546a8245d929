// The listprep command: options, files, messages and the exit status.
#pragma once

#include <cstdio>
#include <system_error>

namespace listprep {

// Opens each of the standard descriptors 0, 1 and 2 that is closed on the
// null device, so that no file opened later is given one of them: a
// listing must never be written where names or messages go.  Call it
// first, before anything is opened.  Returns false, after saying why where
// standard error is open, when one could not be opened.
bool open_standard_streams();

// Creates NAME for binary writing only if no file of that name exists yet;
// returns nullptr with errno set (EEXIST when it exists) otherwise.
std::FILE* create_new_file(const char* name);

// Renames FROM over TO, replacing TO if it exists; returns the error, if
// any.
std::error_code rename_over(const char* from, const char* to);

// What the command reads, writes and calls on the system.  The defaults
// are the real ones; a test may put in streams of its own, or file
// operations that fail as an unprivileged user cannot make them fail.
struct command_system {
  std::FILE* in = stdin;    // the capture "-"
  std::FILE* out = stdout;  // echoed names, "File not found", usage, -o -
  std::FILE* err = stderr;  // every other message
  std::FILE* (*create_new)(const char* name) = create_new_file;
  std::error_code (*rename)(const char* from, const char* to) = rename_over;
};

// Runs the command with the given arguments and returns its exit status:
// 0 after a completed conversion (and after --help and --version), 1 on a
// usage error or a failure.  ARGV's elements may be reordered.
int run_command(int argc, char** argv,
                const command_system& system = command_system());

}  // namespace listprep
