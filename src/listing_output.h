// Output side of the conversion: where bytes go, and a buffered writer of
// listing lines that ends every line with CR LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace listprep {

// Where written bytes go.
class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // Writes all of BYTES; returns false when they could not be written.
  virtual bool write(std::string_view bytes) = 0;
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

// Writes to an open stdio stream; the stream stays the caller's.
class file_sink final : public byte_sink {
 public:
  explicit file_sink(std::FILE* file) : file_(file) {}
  bool write(std::string_view bytes) override;
  // errno of the last failed write, 0 if none failed.
  int error() const { return error_; }

 private:
  std::FILE* file_;
  int error_ = 0;
};

// Buffers listing lines and hands them to a sink in large blocks.  After
// the first failed write it drops everything and reports failed().
class listing_writer {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;

  explicit listing_writer(byte_sink& sink);

  // Queues LINE followed by CR LF.
  void write_line(std::string_view line);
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
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
  }
  // Hands everything queued to the sink; returns false if any write failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  // Flushes, and grows the buffer if it is smaller than SIZE.
  void make_room(std::size_t size);

  byte_sink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace listprep
