#include "engine/chunked_conversion.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/cut_points.h"
#include "io/line_ends.h"
#include "io/threads.h"
#include "output/formats.h"

namespace listprep {
namespace {

// How far before a chunk's nominal end its cut is looked for, so that the
// line before a cut there is seen whole, and how much is read at a time.
constexpr std::size_t kLookBack = kContinuationPiece;
constexpr std::size_t kCutWindow = 8 * 1024;
static_assert(kLookBack < kCutWindow);

// Output a chunk that is not at the head of the order may hold before its
// worker waits, and the head chunk's output at which the writing thread is
// woken to write it: the chunks in flight bound the memory, not their size.
constexpr std::size_t kHeldBytes = 2 << 20;
// Output the head chunk may hold before its worker waits too, for a
// writing thread that falls behind.
constexpr std::size_t kHeadHeldBytes = 2 * kHeldBytes;

// One piece of a chunk's output, waiting to be written.
struct output_piece {
  bool echo = false;  // echoed names, not listing
  byte_block bytes;
  std::size_t size = 0;
};

// Reads up to SIZE bytes at OFFSET into BUFFER, going on after short
// reads; returns the count, or -1 on a read error.
std::ptrdiff_t read_fully(positional_source& source, char* buffer,
                          std::size_t size, std::uint64_t offset, int& error) {
  std::size_t got = 0;
  while (got < size) {
    const std::ptrdiff_t n =
        source.read_at(buffer + got, size - got, offset + got, error);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(got);
}

// The errno a read that FAILED reports: ERROR, or EIO where the source
// gave none; 0 when it did not fail.
int error_of(bool failed, int error) {
  if (!failed) return 0;
  return error != 0 ? error : EIO;
}

}  // namespace

unsigned usable_cores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  }
#endif
  return std::max(std::thread::hardware_concurrency(), 1u);
}

// Chunks in flight, the workers that convert them and the writing of
// their output in order.  The thread that runs it dispatches the chunks
// and writes; a worker takes the next chunk, converts it into pieces held
// in the chunk's slot, and waits while its chunk holds kHeldBytes, or
// kHeadHeldBytes at the head of the order.
class chunked_conversion::schedule {
 public:
  schedule(chunked_conversion& owner, unsigned workers, bool cr_ends_lines)
      : owner_(owner), cr_ends_lines_(cr_ends_lines), slots_(workers + 2) {
    for (unsigned i = 0; i < workers; ++i) {
      std::thread worker;
      // As many as can be had.
      if (!start_thread(worker, [this] { work(); })) break;
      threads_.push_back(std::move(worker));
    }
  }
  ~schedule() { stop(); }
  schedule(const schedule&) = delete;
  schedule& operator=(const schedule&) = delete;

  // False when no thread could be had.
  bool staffed() const { return !threads_.empty(); }

  void run();

 private:
  // A chunk in flight, in the slot of its number modulo the slots.
  struct slot {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::vector<output_piece> waiting;
    std::size_t held = 0;  // bytes in waiting
    bool done = false;
    // What the conversion of the chunk found.
    int read_error = 0;  // errno of a failed read, 0 if none failed
    bool ended_at_mark = false;
    std::size_t entries = 0;
    bool saw_screen_codes = false;
    // For records that say which line each entry starts on: the line ends
    // in the chunk once counted, and the lines of the capture before it
    // once the chunks before it are counted.
    bool counted = false;
    std::size_t lines = 0;
    std::size_t lines_before = 0;
  };

  // A worker's listing or console: holds what it is given in the slot of
  // the chunk being converted.
  class chunk_sink final : public byte_sink {
   public:
    chunk_sink(schedule& owner, bool echo) : owner_(owner), echo_(echo) {}
    void aim(std::size_t chunk) { chunk_ = chunk; }
    bool write(std::string_view bytes) override {
      output_piece piece{echo_, byte_block(bytes.begin(), bytes.end()),
                         bytes.size()};
      return owner_.hold(chunk_, piece);
    }
    bool write_block(byte_block& block, std::size_t size) override {
      output_piece piece{echo_, {}, size};
      piece.bytes.swap(block);
      const bool held = owner_.hold(chunk_, piece, &block);
      if (!held) piece.bytes.swap(block);
      return held;
    }

   private:
    schedule& owner_;
    const bool echo_;
    std::size_t chunk_ = 0;
  };

  slot& at(std::size_t chunk) { return slots_[chunk % slots_.size()]; }
  // Where the chunk that starts at FIRST ends: the first safe cut a chunk
  // size or more after it, or the end of the capture.
  std::uint64_t next_cut(std::uint64_t first);
  // Adds PIECE to CHUNK's slot, waiting for room as needed; REFILL, if
  // given, receives an empty block of the writer's size.  False once the
  // work stops.
  bool hold(std::size_t chunk, output_piece& piece,
            byte_block* refill = nullptr);
  // Writes the pieces of BATCH in order; false once the listing fails.
  bool write_out(std::vector<output_piece>& batch);
  // The line ends of the bytes FIRST to LAST of the capture.
  std::size_t count_lines(std::uint64_t first, std::uint64_t last,
                          byte_block& buffer);
  // The lines of the capture before CHUNK, once every chunk before it has
  // been counted; waits for them.
  std::size_t lines_before(std::size_t chunk, std::size_t lines);
  void work();
  void stop();

  chunked_conversion& owner_;
  const bool cr_ends_lines_;
  std::vector<slot> slots_;
  byte_block window_ = byte_block(kCutWindow);  // cut search
  std::vector<byte_block> spare_;  // empty blocks of the writer's size
  std::mutex mutex_;
  std::condition_variable work_ready_;    // a chunk to take, or the end
  std::condition_variable room_;          // the head moved on, or the end
  std::condition_variable output_ready_;  // the head chunk has output
  // Counts of chunks since the start.  Only the writing thread changes
  // dispatched_ and head_.
  std::size_t dispatched_ = 0;
  std::size_t taken_ = 0;
  std::size_t head_ = 0;
  // The first chunk whose lines before it are not known yet, and how many
  // lines come before it.
  std::size_t placed_ = 0;
  std::size_t placed_lines_ = 0;
  std::condition_variable lines_placed_;
  bool no_more_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last, so that they start after the rest
};

std::uint64_t chunked_conversion::schedule::next_cut(std::uint64_t first) {
  const std::uint64_t size = owner_.size_;
  const std::uint64_t aim = first + owner_.how_.chunk_size;
  if (aim >= size) return size;
  byte_block& window = window_;
  std::uint64_t from = aim;  // look for a cut from here on
  for (;;) {
    const std::uint64_t start = std::max(first, from - kLookBack);
    int error = 0;
    const std::ptrdiff_t n =
        read_fully(owner_.capture_, window.data(), window.size(), start, error);
    // A read that fails here leaves the rest to one chunk, whose own
    // reading meets the failure, if it lasts, in its place in the order.
    if (n <= 0) return size;
    const std::string_view bytes(window.data(), static_cast<std::size_t>(n));
    const std::size_t cut =
        find_cut(bytes, static_cast<std::size_t>(from - start), cr_ends_lines_,
                 start == first, owner_.config_.screen);
    if (cut != std::string_view::npos) return start + cut;
    if (bytes.size() < window.size()) return size;
    from = start + bytes.size();
  }
}

bool chunked_conversion::schedule::hold(std::size_t chunk, output_piece& piece,
                                        byte_block* refill) {
  std::unique_lock lock(mutex_);
  slot& place = at(chunk);
  room_.wait(lock, [&] {
    return stopping_ ||
           place.held < (chunk == head_ ? kHeadHeldBytes : kHeldBytes);
  });
  if (stopping_) return false;
  place.held += piece.bytes.size();
  place.waiting.push_back(std::move(piece));
  if (refill != nullptr) {
    if (spare_.empty()) {
      refill->resize(listing_writer::kBlockSize);
    } else {
      refill->swap(spare_.back());
      spare_.pop_back();
    }
  }
  // The writing thread is woken only when the head chunk is done, or holds
  // enough to be worth writing out before it is: each wake costs more than
  // converting a few kilobytes.
  if (chunk == head_ && place.held >= kHeldBytes) output_ready_.notify_one();
  return true;
}

bool chunked_conversion::schedule::write_out(std::vector<output_piece>& batch) {
  bool ok = true;
  for (output_piece& piece : batch) {
    if (piece.echo) {
      owner_.console_.write(std::string_view(piece.bytes.data(), piece.size));
    } else if (ok) {
      ok = owner_.listing_.write_block(piece.bytes, piece.size);
    }
  }
  const std::lock_guard lock(mutex_);
  for (output_piece& piece : batch) {
    if (piece.bytes.size() >= listing_writer::kBlockSize) {
      spare_.push_back(std::move(piece.bytes));
    }
  }
  batch.clear();
  return ok;
}

void chunked_conversion::schedule::run() {
  const std::uint64_t size = owner_.size_;
  std::uint64_t next = 0;  // where the next chunk starts
  std::vector<output_piece> batch;
  for (;;) {
    while (next < size && dispatched_ - head_ < slots_.size()) {
      const std::uint64_t last = next_cut(next);
      {
        const std::lock_guard lock(mutex_);
        slot& place = at(dispatched_);
        place = slot();
        place.first = next;
        place.last = last;
        ++dispatched_;
        no_more_ = last >= size;
      }
      work_ready_.notify_one();
      next = last;
    }
    if (head_ == dispatched_) break;
    bool done = false;
    bool full = false;  // the head's worker may wait for room
    {
      std::unique_lock lock(mutex_);
      slot& place = at(head_);
      output_ready_.wait(
          lock, [&] { return place.held >= kHeldBytes || place.done; });
      batch.swap(place.waiting);
      full = place.held >= kHeadHeldBytes;
      place.held = 0;
      done = place.done;
    }
    if (full) room_.notify_all();
    if (!write_out(batch)) {
      owner_.write_failed_ = true;
      break;
    }
    if (!done) continue;
    const slot& finished = at(head_);
    owner_.entries_ += finished.entries;
    owner_.saw_screen_codes_ =
        owner_.saw_screen_codes_ || finished.saw_screen_codes;
    if (finished.read_error != 0) {
      owner_.read_error_ = finished.read_error;
      break;
    }
    if (finished.ended_at_mark) break;
    {
      const std::lock_guard lock(mutex_);
      ++head_;
    }
    room_.notify_all();
  }
  stop();
}

std::size_t chunked_conversion::schedule::count_lines(std::uint64_t first,
                                                      std::uint64_t last,
                                                      byte_block& buffer) {
  const line_ends ends(cr_ends_lines_);
  std::size_t lines = 0;
  bool after_cr = false;
  while (first < last) {
    int error = 0;
    const std::ptrdiff_t n =
        read_fully(owner_.capture_, buffer.data(),
                   static_cast<std::size_t>(
                       std::min<std::uint64_t>(buffer.size(), last - first)),
                   first, error);
    // The conversion meets a failed read itself, in its place in the order.
    if (n <= 0) break;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
    lines += ends.count_ends(bytes, after_cr);
    after_cr = bytes.back() == '\r';
    first += static_cast<std::uint64_t>(n);
  }
  return lines;
}

std::size_t chunked_conversion::schedule::lines_before(std::size_t chunk,
                                                       std::size_t lines) {
  std::unique_lock lock(mutex_);
  slot& place = at(chunk);
  place.lines = lines;
  place.counted = true;
  // Chunks are taken in order, and a chunk's slot is not given to another
  // before it is written, which waits for its lines before it.
  bool placed = false;
  while (placed_ < dispatched_ && at(placed_).counted) {
    at(placed_).lines_before = placed_lines_;
    placed_lines_ += at(placed_).lines;
    ++placed_;
    placed = true;
  }
  if (placed) lines_placed_.notify_all();
  lines_placed_.wait(lock, [&] { return stopping_ || placed_ > chunk; });
  return place.lines_before;
}

void chunked_conversion::schedule::work() {
  range_source source(owner_.capture_);
  chunk_sink listing(*this, false);
  chunk_sink echo(*this, true);
  conversion converter(source, listing, echo, owner_.config_);
  converter.assume_line_ends(cr_ends_lines_);
  converter.name_source(owner_.source_);
  const bool numbered = format_of(owner_.config_.format).provenance;
  byte_block count_buffer(numbered ? std::size_t{64} << 10 : 0);
  for (;;) {
    std::size_t chunk = 0;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] {
        return stopping_ || taken_ < dispatched_ || no_more_;
      });
      if (stopping_ || taken_ == dispatched_) return;
      chunk = taken_++;
      source.aim(at(chunk).first, at(chunk).last);
    }
    listing.aim(chunk);
    echo.aim(chunk);
    converter.restart();
    if (numbered) {
      std::uint64_t first = 0;
      std::uint64_t last = 0;
      {
        const std::lock_guard lock(mutex_);
        first = at(chunk).first;
        last = at(chunk).last;
      }
      converter.start_at_line(
          lines_before(chunk, count_lines(first, last, count_buffer)));
    }
    converter.run();
    {
      const std::lock_guard lock(mutex_);
      slot& place = at(chunk);
      place.done = true;
      place.read_error = error_of(converter.read_failed(), source.error());
      place.ended_at_mark = converter.ended_at_mark();
      place.entries = converter.entries();
      place.saw_screen_codes = converter.saw_screen_codes();
      if (chunk == head_) output_ready_.notify_one();
    }
  }
}

void chunked_conversion::schedule::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  room_.notify_all();
  lines_placed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

chunked_conversion::chunked_conversion(positional_source& capture,
                                       std::uint64_t size, byte_sink& listing,
                                       byte_sink& console,
                                       const settings& config,
                                       const chunking& how)
    : capture_(capture),
      size_(size),
      listing_(listing),
      console_(console),
      config_(config),
      how_(how) {}

void chunked_conversion::run() {
  // The line ends are decided by the capture's start, up to its first
  // Ctrl-Z, as the reader decides them.
  std::string start(
      static_cast<std::size_t>(std::min<std::uint64_t>(size_, kLineEndProbe)),
      '\0');
  int error = 0;
  const std::ptrdiff_t n =
      read_fully(capture_, start.data(), start.size(), 0, error);
  if (n < 0) {
    read_error_ = error_of(true, error);
    return;
  }
  start.resize(static_cast<std::size_t>(n));
  start.resize(std::min(start.size(), start.find('\x1a')));
  const bool cr_ends_lines = ends_lines_with_cr(start);

  const std::size_t chunks = static_cast<std::size_t>(
      size_ / std::max<std::size_t>(how_.chunk_size, 1) + 1);
  const unsigned workers = static_cast<unsigned>(
      std::min<std::size_t>({how_.workers != 0 ? how_.workers : usable_cores(),
                             chunking::kMaxWorkers, chunks}));
  {
    schedule work(*this, workers, cr_ends_lines);
    if (work.staffed()) {
      work.run();
      return;
    }
  }
  // No thread to be had: the whole capture in one conversion, here.
  range_source whole(capture_);
  whole.aim(0, size_);
  conversion converter(whole, listing_, console_, config_);
  converter.name_source(source_);
  converter.run();
  write_failed_ = converter.write_failed();
  read_error_ = error_of(converter.read_failed(), whole.error());
  entries_ = converter.entries();
  saw_screen_codes_ = converter.saw_screen_codes();
}

convert_result convert_in_chunks(std::string_view capture,
                                 const settings& config, const chunking& how) {
  memory_positions positions(capture);
  string_sink listing;
  string_sink console;
  header_first_sink output(listing, config);
  chunked_conversion run(positions, capture.size(), output, console, config,
                         how);
  run.run();
  return {std::move(listing.text), std::move(console.text), run.entries(),
          run.saw_screen_codes()};
}

}  // namespace listprep
