#include "io/background_sink.h"

#include <cstring>

#include "io/threads.h"

namespace listprep {

background_sink::background_sink(byte_sink& target) : target_(target) {
  for (auto& block : blocks_) block.resize(listing_writer::kBlockSize);
  direct_ = !start_thread(worker_, [this] { work(); });
}

background_sink::~background_sink() { finish(); }

std::size_t background_sink::free_slot() {
  std::unique_lock lock(mutex_);
  if (queued_ - written_ == kSlots && !failed_) {
    caller_waits_ = true;
    changed_.wait(lock,
                  [this] { return queued_ - written_ < kSlots || failed_; });
    caller_waits_ = false;
  }
  return failed_ ? kSlots : queued_ % kSlots;
}

void background_sink::queue(std::size_t slot, std::size_t size) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    sizes_[slot] = size;
    ++queued_;
    // The thread, once it has written everything, is woken when half of
    // the slots are queued: waking a thread costs more than a few blocks
    // of writing.
    wake = worker_waits_ && queued_ - written_ >= kSlots / 2;
  }
  if (wake) changed_.notify_one();
}

bool background_sink::write(std::string_view bytes) {
  if (direct_) return write_now(bytes);
  const std::size_t slot = free_slot();
  if (slot == kSlots) return false;
  byte_block& block = blocks_[slot];
  if (block.size() < bytes.size()) block.resize(bytes.size());
  std::memcpy(block.data(), bytes.data(), bytes.size());
  queue(slot, bytes.size());
  return true;
}

bool background_sink::write_block(byte_block& block, std::size_t size) {
  if (direct_) return write_now(std::string_view(block.data(), size));
  const std::size_t slot = free_slot();
  if (slot == kSlots) return false;
  blocks_[slot].swap(block);
  // A block grown for a long line comes back in its place; give the
  // writer one of its usual size instead.
  if (block.size() < listing_writer::kBlockSize) {
    block.resize(listing_writer::kBlockSize);
  }
  queue(slot, size);
  return true;
}

bool background_sink::write_now(std::string_view bytes) {
  if (!failed_ && !target_.write(bytes)) failed_ = true;
  return !failed_;
}

bool background_sink::finish() {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_one();  // whether or not the thread waits
  if (worker_.joinable()) worker_.join();
  return !failed_;
}

void background_sink::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (written_ == queued_ && !finishing_) {
      worker_waits_ = true;
      changed_.wait(lock, [this] {
        return queued_ - written_ >= kSlots / 2 || finishing_;
      });
      worker_waits_ = false;
    }
    if (written_ == queued_) return;
    const std::size_t slot = written_ % kSlots;
    const bool drop = failed_;
    lock.unlock();
    const bool ok = drop || target_.write(std::string_view(blocks_[slot].data(),
                                                           sizes_[slot]));
    lock.lock();
    if (!ok) failed_ = true;
    ++written_;
    if (caller_waits_) changed_.notify_one();
  }
}

}  // namespace listprep
