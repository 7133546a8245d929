// Output side of the conversion: where bytes go, and a buffered writer of
// listing lines that ends every line with CR LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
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
    // After a failure the lines still queue, up to the next flush, which
    // drops them.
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
