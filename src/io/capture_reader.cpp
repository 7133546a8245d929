#include "io/capture_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "io/screen_replay.h"
#include "settings.h"
#include "text/byte_words.h"

namespace listprep {
namespace {

// True when the byte after a CR makes it a bare one: the cursor goes back
// to the start of the row, where a line end would follow.
bool ends_no_line(char after_cr) {
  return after_cr != '\r' && after_cr != '\n';
}

// Removes every carriage return from FIRST..LAST in place and returns the
// new end; sets BARE when one of them is followed by a byte other than CR
// or LF.
char* remove_carriage_returns(char* first, char* last, bool& bare) {
  const byte_words::removed kept = byte_words::remove(
      first, static_cast<std::size_t>(last - first), '\r', '\n');
  bare = bare || kept.stray;
  return first + kept.size;
}

}  // namespace

bool ends_lines_with_cr(std::string_view first_bytes) {
  first_bytes = first_bytes.substr(0, kLineEndProbe);
  return first_bytes.find('\r') != std::string_view::npos &&
         first_bytes.find('\n') == std::string_view::npos;
}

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

  read_ahead(byte_source& source, text_state& text)
      : source_(source), text_(text), slots_(kSlots * kSlotSize) {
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
      const block got = read_block(source_, data(slot), kBlockSize, text_);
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
  text_state& text_;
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

capture_reader::capture_reader(byte_source& source, reading how, bool screen)
    : screen_(screen ? std::make_unique<screen_source>(source) : nullptr),
      source_(screen_ ? *screen_ : source) {
  text_.screen = screen;
  if (how == reading::ahead) {
    try {
      ahead_ = std::make_unique<read_ahead>(source_, text_);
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
                                                 char* data, std::size_t want,
                                                 text_state& text) {
  block got;
  // Bytes read but not settled yet: the first block is read on until a
  // line feed, kLineEndProbe bytes or the end of the input, which tells
  // how the capture's lines end.
  std::size_t unsettled = 0;
  while (got.size + unsettled < want || (!text.decided && !got.last)) {
    char* const start = data + got.size + unsettled;
    const std::ptrdiff_t n =
        source.read(start, kBlockSize - got.size - unsettled);
    if (n <= 0) {
      got.last = true;
      got.failed = n < 0;
    } else {
      std::size_t size = static_cast<std::size_t>(n);
      // Ctrl-Z ends the input: nothing after it is read.
      if (const void* eof = std::memchr(start, '\x1a', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(eof) - start);
        got.last = true;
      }
      unsettled += size;
      if (!text.decided && !got.last && unsettled < kLineEndProbe &&
          std::memchr(start, '\n', size) == nullptr) {
        continue;
      }
    }
    if (!text.decided) {
      text.decided = true;
      text.cr_ends_lines =
          !text.screen && ends_lines_with_cr(std::string_view(
                              data, std::min(unsettled, kLineEndProbe)));
    }
    char* const first = data + got.size;
    got.size += static_cast<std::size_t>(
        settle_text(first, first + unsettled, text) - first);
    unsettled = 0;
    if (got.last) break;
  }
  return got;
}

char* capture_reader::settle_text(char* first, char* last, text_state& text) {
  if (text.screen || first == last) return last;
  const std::string_view bytes(first, static_cast<std::size_t>(last - first));
  if (!text.saw_screen_codes) {
    text.saw_screen_codes = (text.after_escape && bytes.front() == '[') ||
                            bytes.find('\b') != std::string_view::npos ||
                            bytes.find("\x1b[") != std::string_view::npos;
    text.after_escape = bytes.back() == '\x1b';
  }
  if (text.cr_ends_lines) {
    // Each CR ends a line, and so does the LF of a CR LF, once.
    char* out = first;
    for (const char* in = first; in != last; ++in) {
      if (*in == '\n' && text.after_cr) {
        text.after_cr = false;
        continue;
      }
      text.after_cr = *in == '\r';
      *out++ = text.after_cr ? '\n' : *in;
    }
    return out;
  }
  // A CR at the end of the bytes before is judged by the first byte here.
  bool& bare = text.saw_screen_codes;
  bare = bare || (text.after_cr && ends_no_line(bytes.front()));
  text.after_cr = bytes.back() == '\r';
  return remove_carriage_returns(first, last, bare);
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
      got = read_block(source_, data, want - tail, text_);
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
