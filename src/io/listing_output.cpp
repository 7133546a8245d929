#include "io/listing_output.h"

#include <cerrno>
#include <cstring>
#ifdef __linux__
#include <fcntl.h>
#endif
#include <system_error>

namespace listprep {

bool file_sink::write(std::string_view bytes) {
  if (error_ != 0) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) {
    written_ += bytes.size();
    if (early_writeback_ && written_ - writeback_from_ >= kWritebackStep) {
      start_writeback();
    }
    return true;
  }
  error_ = errno != 0 ? errno : EIO;
  return false;
}

void file_sink::start_writeback() {
#ifdef __linux__
  // Only a start: nothing waits for the disk, and a failure here shows
  // again, if it matters, when the bytes are written out.
  static_cast<void>(sync_file_range(
      fileno(file_), static_cast<off64_t>(writeback_from_),
      static_cast<off64_t>(written_ - writeback_from_), SYNC_FILE_RANGE_WRITE));
#endif
  writeback_from_ = written_;
}

background_sink::background_sink(byte_sink& target) : target_(target) {
  for (auto& block : blocks_) block.resize(listing_writer::kBlockSize);
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    direct_ = true;
  }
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

listing_writer::listing_writer(byte_sink& sink)
    : sink_(sink), buffer_(kBlockSize) {}

void listing_writer::write_line(std::string_view line) {
  if (failed_) return;
  if (buffer_.size() - used_ < line.size() + 2) {
    if (!flush()) return;
    if (line.size() + 2 > buffer_.size()) {
      failed_ = !sink_.write(line) || !sink_.write("\r\n");
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void listing_writer::write_bytes(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.size() - used_ < bytes.size()) {
    if (!flush()) return;
    if (bytes.size() > buffer_.size()) {
      failed_ = !sink_.write(bytes);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void listing_writer::make_room(std::size_t size) {
  flush();
  // Only a line longer than a whole block needs a larger buffer.
  if (buffer_.size() < size) buffer_.resize(size);
}

bool listing_writer::flush() {
  if (!failed_ && used_ > 0) failed_ = !sink_.write_block(buffer_, used_);
  used_ = 0;
  return !failed_;
}

}  // namespace listprep
