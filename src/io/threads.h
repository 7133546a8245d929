// Threads for the native command: the one place that asks the system for
// one.  The web build has no threads and never includes this.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

namespace listprep {

// Starts WORK on THREAD.  Returns false, leaving THREAD empty, when the
// system has no thread to give: the caller then does the work itself or
// with the threads it has.
template <class Work>
bool start_thread(std::thread& thread, Work&& work) {
  try {
    thread = std::thread(std::forward<Work>(work));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace listprep
