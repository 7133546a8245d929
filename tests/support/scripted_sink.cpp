/*
 * Stands in for an output that accepts bytes until a cue and then refuses for good, with counters
 * that show what the writer did afterwards.
 */
#include "support/scripted_sink.h"

#include <utility>

namespace listprep::testing {

scripted_sink& scripted_sink::failing_at_write(std::size_t count) {
  fail_write_ = count;
  return *this;
}

scripted_sink& scripted_sink::failing_at_byte(std::size_t count) {
  fail_byte_ = count;
  return *this;
}

scripted_sink& scripted_sink::forgetting() {
  keep_ = false;
  return *this;
}

scripted_sink& scripted_sink::on_write(
    std::function<void(std::string_view)> hook) {
  hook_ = std::move(hook);
  return *this;
}

bool scripted_sink::write(std::string_view offered) {
  if (hook_) hook_(offered);
  ++writes;
  if (failed_) {
    ++writes_after_failure;
    return false;
  }
  // The refused write adds nothing to text or bytes: with 6 bytes taken and a limit of 10, an
  // offer of 4 fails whole.
  if (writes == fail_write_ || bytes + offered.size() >= fail_byte_) {
    failed_ = true;
    return false;
  }
  if (keep_) text.append(offered);
  bytes += offered.size();
  return true;
}

}  // namespace listprep::testing
