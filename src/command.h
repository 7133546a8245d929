// The listprep command: argument check, files, and the exit status.
#pragma once

namespace listprep {

// Runs the command with the given arguments and returns its exit status:
// 0 after a completed conversion, 1 on a usage error or a failure.  All
// console text goes to standard output.
int run_command(int argc, char** argv);

}  // namespace listprep
