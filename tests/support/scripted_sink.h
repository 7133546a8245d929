// A byte sink that keeps what it is given and fails on cue: at a chosen
// write, or once a chosen number of bytes has been written, and every
// write after that.  A hook sees each write before it is answered.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "io/listing_output.h"

namespace listprep::testing {

class scripted_sink final : public byte_sink {
 public:
  // The write numbered COUNT (from 1) fails, and so does every later one.
  scripted_sink& failing_at_write(std::size_t count);
  // The write that would take the bytes written to COUNT or more fails,
  // and so does every later one.
  scripted_sink& failing_at_byte(std::size_t count);
  // Counts what it is given without keeping it.
  scripted_sink& forgetting();
  // HOOK runs for every write, with the bytes offered.
  scripted_sink& on_write(std::function<void(std::string_view)> hook);

  bool write(std::string_view bytes) override;

  std::string text;        // what was accepted, unless forgetting
  std::size_t writes = 0;  // every call, failed ones included
  std::size_t bytes = 0;   // bytes accepted
  std::size_t writes_after_failure = 0;

 private:
  std::size_t fail_write_ = 0;  // 0: none
  std::size_t fail_byte_ = static_cast<std::size_t>(-1);
  bool keep_ = true;
  bool failed_ = false;
  std::function<void(std::string_view)> hook_;
};

}  // namespace listprep::testing
