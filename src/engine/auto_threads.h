// The conversion of a capture in the inferred layout (--layout=auto) with
// its windows read on several threads at once: the rules' reading of a
// window depends on its bytes alone, and the windows are written in the
// order of the capture, so the output is the one a single thread gives.
#pragma once

#include "engine/auto_conversion.h"

namespace listprep {

// Most workers worth having: the windows in flight, two more than the
// workers, hold the memory a conversion takes (at most four of them keep
// it under 64 MiB on the hardest captures tried).
inline constexpr unsigned kAutoWorkers = 2;

// Converts RUN's capture, reading its windows on up to WORKERS threads
// besides this one, which takes the windows from the capture, writes them,
// and reads one itself while the oldest is not read yet: WORKERS is best
// one less than the cores.  With WORKERS 0, or no thread to be had, as
// RUN.run() does.
void run_on_threads(auto_conversion& run, unsigned workers);

}  // namespace listprep
