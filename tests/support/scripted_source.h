// A byte source that plays a script: its bytes in pieces of chosen sizes,
// then the end, a read error or the same bytes again, with a hook called
// on every read.  The tests, the fuzz target and the benchmarks use it in
// place of a file.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "io/capture_reader.h"

namespace listprep::testing {

class scripted_source final : public byte_source {
 public:
  explicit scripted_source(std::string bytes) : bytes_(std::move(bytes)) {}
  scripted_source(const scripted_source&) = delete;
  scripted_source& operator=(const scripted_source&) = delete;

  // Each read hands out at most the next of SIZES, cycling through them.
  scripted_source& in_pieces(std::vector<std::size_t> sizes);
  // Half of the reads, chosen by a generator seeded with SEED, hand out 1
  // to 7 bytes; the others fill the reader's buffer.
  scripted_source& in_random_pieces(unsigned seed);
  // Each read ends at the end of a line.
  scripted_source& line_by_line();
  // Once COUNT bytes have been handed out, reads fail (return -1) instead
  // of reaching the end.
  scripted_source& failing_after(std::size_t count);
  // Starts again from the first byte instead of ending, so reads never
  // run dry.  The bytes must not be empty.
  scripted_source& repeating();
  // Ends once COUNT bytes have been handed out.
  scripted_source& ending_after(std::size_t count);
  // HOOK runs at the start of every read, before anything is handed out.
  scripted_source& on_read(std::function<void()> hook);

  std::ptrdiff_t read(char* buffer, std::size_t size) override;

  // Watched by tests, possibly from another thread than the reader's.
  std::atomic<std::size_t> reads{0};
  std::atomic<std::size_t> handed_out{0};
  // Reads made after the end or a failure was reported, or after a Ctrl-Z
  // was handed out: a reader that obeys the text conventions makes none.
  std::atomic<std::size_t> late_reads{0};

 private:
  enum class piece_rule { any, fixed, random, line };

  std::size_t next_piece(std::size_t size);

  std::string bytes_;
  std::size_t at_ = 0;
  piece_rule rule_ = piece_rule::any;
  std::vector<std::size_t> sizes_;
  std::size_t next_size_ = 0;
  std::mt19937 random_;
  std::size_t fail_after_ = static_cast<std::size_t>(-1);
  std::size_t end_after_ = static_cast<std::size_t>(-1);
  bool repeat_ = false;
  bool finished_ = false;
  std::function<void()> hook_;
};

}  // namespace listprep::testing
