// Output side of the conversion: where bytes go, and a buffered writer of
// listing lines that ends every line with CR LF.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/byte_block.h"

namespace listprep {

// Where written bytes go.
class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // Writes all of BYTES; returns false when they could not be written.
  virtual bool write(std::string_view bytes) = 0;
  // Writes the first SIZE bytes of BLOCK like write.  A sink may keep
  // BLOCK and put in its place another buffer, of at least
  // listing_writer::kBlockSize bytes, with nothing in it that counts.
  virtual bool write_block(byte_block& block, std::size_t size) {
    return write(std::string_view(block.data(), size));
  }
};

// Collects everything written, for tests and in-memory conversion.
class string_sink final : public byte_sink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// Writes to an open stdio stream; the stream stays the caller's.  After a
// failed write it writes nothing more.
class file_sink final : public byte_sink {
 public:
  // Bytes written between two starts of writeback.
  static constexpr std::size_t kWritebackStep = 8 << 20;

  explicit file_sink(std::FILE* file) : file_(file) {}
  bool write(std::string_view bytes) override;
  // errno of the last failed write, 0 if none failed.
  int error() const { return error_; }
  // Asks the system, where it can be asked, to start writing to disk every
  // kWritebackStep bytes written to an unbuffered stream.  A file renamed
  // over another is written out at the rename on many file systems; with
  // this, most of it is already on its way.
  void start_writeback_early() { early_writeback_ = true; }

 private:
  void start_writeback();

  std::FILE* file_;
  int error_ = 0;
  bool early_writeback_ = false;
  std::size_t written_ = 0;         // bytes written so far
  std::size_t writeback_from_ = 0;  // first byte whose writeback is not
                                    // started yet
};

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

// Buffers listing lines and hands them to a sink in large blocks.  After
// the first failed write it drops everything and reports failed().
class listing_writer {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;

  explicit listing_writer(byte_sink& sink);

  // Queues LINE followed by CR LF.
  void write_line(std::string_view line);
  // Queues BYTES as they are, line ends included.
  void write_bytes(std::string_view bytes);
  // Room for a line of up to MAX_SIZE characters, to be filled in place and
  // queued by end_line; valid until the next call on the writer.  After a
  // failure the room is still there, but what is put in it is dropped.
  char* begin_line(std::size_t max_size) {
    if (buffer_.size() - used_ < max_size + 2) make_room(max_size + 2);
    return buffer_.data() + used_;
  }
  // Queues the first SIZE characters put at begin_line, followed by CR LF.
  void end_line(std::size_t size) {
    if (failed_) return;
    used_ += size;
    std::memcpy(buffer_.data() + used_, "\r\n", 2);
    used_ += 2;
  }
  // Hands everything queued to the sink; returns false if any write failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  // Flushes, and grows the buffer if it is smaller than SIZE.
  void make_room(std::size_t size);

  byte_sink& sink_;
  byte_block buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace listprep
