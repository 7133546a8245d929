#include "engine/auto_threads.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "io/threads.h"

namespace listprep {
namespace {

// The windows in flight, each in the slot of its number modulo the slots:
// this thread takes a window into a free slot, a worker (or this thread,
// while it waits for the oldest) reads it, and this thread writes the
// slots in order and frees them.
class window_schedule {
 public:
  window_schedule(auto_conversion& run, unsigned workers)
      : run_(run), slots_(workers + 2) {
    for (unsigned i = 0; i < workers; ++i) {
      std::thread worker;
      // As many as can be had.
      if (!start_thread(worker, [this] { work(); })) break;
      threads_.push_back(std::move(worker));
    }
  }
  ~window_schedule() { stop(); }
  window_schedule(const window_schedule&) = delete;
  window_schedule& operator=(const window_schedule&) = delete;

  bool staffed() const { return !threads_.empty(); }

  void run() {
    bool more = true;
    for (;;) {
      // A window whose line goes on is written before the next is taken:
      // the rest of its line is read from the capture as it is written.
      while (more && !run_.line_goes_on() &&
             taken_ - written_ < slots_.size() &&
             (taken_ == written_ || held_ < kHeldBytes)) {
        slot& free = slots_[taken_ % slots_.size()];
        if (!run_.next_window(free.window)) {
          more = false;
          break;
        }
        held_ += free.window.length;
        const std::lock_guard<std::mutex> hold(lock_);
        free.read = false;
        cr_ends_lines_ = run_.cr_ends_lines();
        ++taken_;
        work_.notify_one();
      }
      if (written_ == taken_) break;
      slot& head = slots_[written_ % slots_.size()];
      // Until the oldest window is read, this thread reads one that no
      // worker has taken yet: one thread a core, none idle.
      slot* unread = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock_);
        if (!head.read && handed_ < taken_) {
          unread = &slots_[handed_ % slots_.size()];
          ++handed_;
        } else {
          read_.wait(hold, [&head] { return head.read; });
        }
      }
      if (unread != nullptr) {
        read_window(unread->window, cr_ends_lines_, run_.screen());
        const std::lock_guard<std::mutex> hold(lock_);
        unread->read = true;
        continue;
      }
      run_.write_window(head.window);
      held_ -= head.window.length;
      // A window that grew where no cut was safe gives its memory back, so
      // that the slots do not each keep the most they ever held.
      if (head.window.length > 2 * auto_conversion::kWindow) {
        head.window = window_reading();
      }
      ++written_;
      if (run_.write_failed()) more = false;
    }
    run_.finish();
  }

 private:
  struct slot {
    window_reading window;
    bool read = false;
  };

  void work() {
    const bool screen = run_.screen();
    for (;;) {
      slot* next = nullptr;
      bool cr_ends_lines = false;
      {
        std::unique_lock<std::mutex> hold(lock_);
        work_.wait(hold, [this] { return stopping_ || handed_ < taken_; });
        if (handed_ == taken_) return;  // stopping, and nothing left
        next = &slots_[handed_ % slots_.size()];
        ++handed_;
        cr_ends_lines = cr_ends_lines_;
      }
      read_window(next->window, cr_ends_lines, screen);
      const std::lock_guard<std::mutex> hold(lock_);
      next->read = true;
      read_.notify_all();
    }
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  // Bytes of the windows in flight beyond which no further one is taken:
  // windows grown where no cut was safe hold several times their bytes
  // in memory once read, so two of them are in flight at most.
  static constexpr std::size_t kHeldBytes = 6 << 20;

  auto_conversion& run_;
  std::vector<slot> slots_;
  std::size_t held_ = 0;  // bytes of the windows taken and not written
  std::mutex lock_;
  std::condition_variable work_;  // a window was taken, or the end came
  std::condition_variable read_;  // a window was read
  // Counts of windows since the start: taken from the capture, handed to
  // a worker, written.  Only this thread changes taken_ and written_;
  // taken_ and handed_ change under lock_.
  std::uint64_t taken_ = 0;
  std::uint64_t handed_ = 0;
  std::uint64_t written_ = 0;
  bool cr_ends_lines_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last, so that they start after the rest
};

}  // namespace

void run_on_threads(auto_conversion& run, unsigned workers) {
  if (workers > 0) {
    window_schedule schedule(run, workers);
    if (schedule.staffed()) {
      schedule.run();
      return;
    }
  }
  run.run();
}

}  // namespace listprep
