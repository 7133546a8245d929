#include "io/capture_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace listprep {
namespace {

// Removes every carriage return from FIRST..LAST in place and returns the
// new end.  Captures have one carriage return per line, so the text
// between two of them is found with memchr and moved as a whole.
char* remove_carriage_returns(char* first, char* last) {
  char* out = static_cast<char*>(
      std::memchr(first, '\r', static_cast<std::size_t>(last - first)));
  if (out == nullptr) return last;
  const char* in = out + 1;
  while (in != last) {
    const std::size_t left = static_cast<std::size_t>(last - in);
    const char* cr = static_cast<const char*>(std::memchr(in, '\r', left));
    const std::size_t run =
        cr == nullptr ? left : static_cast<std::size_t>(cr - in);
    std::memmove(out, in, run);
    out += run;
    if (cr == nullptr) break;
    in = cr + 1;
  }
  return out;
}

}  // namespace

std::ptrdiff_t memory_source::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t file_source::read(char* buffer, std::size_t size) {
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, size, file_);
    if (n > 0) return static_cast<std::ptrdiff_t>(n);
    if (!std::ferror(file_)) return 0;
    if (errno != EINTR) {
      error_ = errno;
      return -1;
    }
    std::clearerr(file_);
  }
}

// Reads the source on a thread of its own into a ring of blocks, which the
// reader takes in order and gives back, also in order, once it has moved
// on.  The reader holds at most two blocks at a time, so the thread can
// stay two blocks ahead.
class capture_reader::read_ahead {
 public:
  static constexpr std::size_t kSlots = 4;

  explicit read_ahead(byte_source& source)
      : source_(source), slots_(kSlots * kSlotSize) {
    worker_ = std::thread([this] { work(); });
  }
  ~read_ahead() { stop(); }
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  // Waits for the next block; returns where its bytes start and says in
  // GOT what it holds.
  char* take(block& got) {
    std::unique_lock lock(mutex_);
    if (taken_ == filled_) {
      reader_waits_ = true;
      changed_.wait(lock, [this] { return taken_ < filled_; });
      reader_waits_ = false;
    }
    const std::size_t slot = taken_ % kSlots;
    got = blocks_[slot];
    ++taken_;
    return data(slot);
  }

  // Gives back the oldest block taken.  The thread, once it has filled
  // every slot, is woken when half of them are free again: waking a thread
  // costs more than a few blocks of reading.
  void give_back() {
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      ++given_back_;
      wake = worker_waits_ && filled_ - given_back_ <= kSlots / 2;
    }
    if (wake) changed_.notify_one();
  }

  // Ends the thread; a read under way is finished first.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    if (worker_.joinable()) worker_.join();
  }

 private:
  char* data(std::size_t slot) {
    return slots_.data() + slot * kSlotSize + kHeadroom;
  }

  void work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      if (filled_ - given_back_ == kSlots && !stopping_) {
        worker_waits_ = true;
        changed_.wait(lock, [this] {
          return stopping_ || filled_ - given_back_ <= kSlots / 2;
        });
        worker_waits_ = false;
      }
      if (stopping_) return;
      const std::size_t slot = filled_ % kSlots;
      lock.unlock();
      const block got = read_block(source_, data(slot), kBlockSize);
      lock.lock();
      blocks_[slot] = got;
      ++filled_;
      const bool wake = reader_waits_;
      lock.unlock();
      if (wake) changed_.notify_one();
      if (got.last) return;
    }
  }

  byte_source& source_;
  std::vector<char> slots_;
  std::array<block, kSlots> blocks_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Counts of blocks since the start; a slot is free when the block in it
  // has been given back.
  std::size_t filled_ = 0;
  std::size_t taken_ = 0;
  std::size_t given_back_ = 0;
  bool stopping_ = false;
  bool reader_waits_ = false;  // the reader waits for a block
  bool worker_waits_ = false;  // the thread waits for a free slot
  std::thread worker_;         // last, so that it starts after everything else
};

capture_reader::capture_reader(byte_source& source, reading how)
    : source_(source) {
  if (how == reading::ahead) {
    try {
      ahead_ = std::make_unique<read_ahead>(source);
      return;
    } catch (const std::system_error&) {
      // No thread to be had: read on demand.
    }
  }
  slots_.resize(2 * kSlotSize);
}

capture_reader::~capture_reader() = default;

void capture_reader::stop() {
  if (ahead_) ahead_->stop();
  at_end_ = true;
}

capture_reader::block capture_reader::read_block(byte_source& source,
                                                 char* data, std::size_t want) {
  block got;
  while (got.size < want) {
    char* const start = data + got.size;
    const std::ptrdiff_t n = source.read(start, kBlockSize - got.size);
    if (n <= 0) {
      got.last = true;
      got.failed = n < 0;
      break;
    }
    char* end = start + n;
    // Ctrl-Z ends the input: nothing after it is read.
    if (void* eof = std::memchr(start, '\x1a', static_cast<std::size_t>(n))) {
      end = static_cast<char*>(eof);
      got.last = true;
    }
    got.size +=
        static_cast<std::size_t>(remove_carriage_returns(start, end) - start);
    if (got.last) break;
  }
  return got;
}

void capture_reader::fill(std::size_t want) {
  while (end_ - begin_ < want && !at_end_) {
    if (before_block_) before_block_();
    // The unread tail is shorter than WANT, which is at most kMaxPiece: it
    // fits in the room in front of the next block.
    const std::size_t tail = end_ - begin_;
    block got;
    char* data = nullptr;
    if (ahead_) {
      data = ahead_->take(got);
    } else {
      data = slots_.data() + next_slot_ * kSlotSize + kHeadroom;
      next_slot_ ^= 1;
      got = read_block(source_, data, want - tail);
    }
    char* const start = data - tail;
    if (tail > 0) std::memcpy(start, base_ + begin_, tail);
    if (ahead_ && base_ != nullptr) ahead_->give_back();
    base_ = start;
    begin_ = 0;
    end_ = tail + got.size;
    if (got.last) {
      at_end_ = true;
      failed_ = got.failed;
    }
  }
}

}  // namespace listprep
