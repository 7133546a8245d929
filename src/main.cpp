#include "cli/command.h"

#ifdef __MINGW32__
// The Windows shells leave "*" and "?" in capture names to the program:
// the C runtime expands them before main, as Windows programs do.
extern "C" {
int _dowildcard = -1;
}
#endif

int main(int argc, char** argv) {
  if (!listprep::open_standard_streams()) return 1;
  return listprep::run_command(argc, argv);
}
