// A sink that writes on a thread of its own.  Kept apart from the
// listing writer so that a build without threads (the web page's) leaves
// it out: which builds have threads is decided when they are configured.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>

#include "io/byte_block.h"
#include "io/listing_output.h"

namespace listprep {

// Hands what is written to TARGET on a thread of its own, so that the
// caller goes on while earlier blocks are written.  Up to kSlots blocks
// wait at a time; write waits while that many do.  After the first failed
// write everything more is dropped, and write and finish return false.
// Without a thread to be had, it writes to TARGET at once.
class background_sink final : public byte_sink {
 public:
  static constexpr std::size_t kSlots = 4;

  explicit background_sink(byte_sink& target);
  ~background_sink() override;
  background_sink(const background_sink&) = delete;
  background_sink& operator=(const background_sink&) = delete;

  bool write(std::string_view bytes) override;
  // Takes BLOCK itself and gives back an empty buffer of the writer's size.
  bool write_block(byte_block& block, std::size_t size) override;
  // Waits until everything queued is written and ends the thread; returns
  // false if any write failed.  Nothing may be written after it.
  bool finish();

 private:
  // Waits for a free slot; returns its index, or kSlots after a failure.
  std::size_t free_slot();
  // Writes BYTES to the target on the caller's thread, for want of another.
  bool write_now(std::string_view bytes);
  // Queues the slot free_slot returned, holding SIZE bytes.
  void queue(std::size_t slot, std::size_t size);
  void work();

  byte_sink& target_;
  std::array<byte_block, kSlots> blocks_;
  std::array<std::size_t, kSlots> sizes_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Counts of blocks since the start.
  std::size_t queued_ = 0;
  std::size_t written_ = 0;
  bool finishing_ = false;
  bool failed_ = false;
  bool direct_ = false;        // no thread: write to the target at once
  bool caller_waits_ = false;  // the caller waits for a free slot
  bool worker_waits_ = false;  // the thread waits for blocks
  std::thread worker_;         // last, so that it starts after everything else
};

}  // namespace listprep
