// Reads a capture in large blocks with the DOS text conventions: every
// carriage return is dropped and a Ctrl-Z ends the input.  Lines are handed
// out as views into the reader's buffer, so memory stays bounded whatever
// the size of the capture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace listprep {

// Where the bytes of a capture come from.
class byte_source {
 public:
  virtual ~byte_source() = default;
  // Reads up to SIZE bytes into BUFFER.  Returns the count read, 0 at the
  // end of the input, or -1 on a read error.
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

// A capture held in memory.
class memory_source final : public byte_source {
 public:
  explicit memory_source(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
};

// A capture read from an open file; the file stays the caller's.
class file_source final : public byte_source {
 public:
  explicit file_source(std::FILE* file) : file_(file) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  // errno of the last failed read, 0 if none failed.
  int error() const { return error_; }

 private:
  std::FILE* file_;
  int error_ = 0;
};

class capture_reader {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // The longest piece a single read_line may ask for.
  static constexpr std::size_t kMaxPiece = 1024;

  explicit capture_reader(byte_source& source);

  // Reads the next piece of at most MAX_LENGTH characters (MAX_LENGTH up to
  // kMaxPiece), stopping after a newline, like fgets.  Returns false at the
  // end of the input.  The view in LINE is valid until the next read_line
  // or peek.
  bool read_line(std::string_view& line, std::size_t max_length) {
    for (;;) {
      // One byte more than the piece, to see a CR LF at its end whole.
      if (end_ - begin_ <= max_length) fill(max_length + 1);
      if (begin_ == end_) return false;
      char* const start = buffer_.data() + begin_;
      const std::size_t scan = std::min(end_ - begin_, max_length + 1);
      const void* const nl = std::memchr(start, '\n', scan);
      const std::size_t stop =
          nl != nullptr
              ? static_cast<std::size_t>(static_cast<const char*>(nl) - start)
              : scan;
      // Carriage returns are dropped as the bytes are read.  Where the line
      // holds one, it usually stands right before the newline, which then
      // takes its place; any other one is dropped by moving bytes.
      if (begin_ + stop > clean_end_) {
        if (const void* cr = std::memchr(start, '\r', stop)) {
          if (nl == nullptr || cr != start + stop - 1) {
            drop_carriage_returns();
            continue;
          }
          start[stop - 1] = '\n';
          line = std::string_view(start, stop);
          begin_ += stop + 1;
          return true;
        }
      }
      const std::size_t length = nl != nullptr && stop < max_length
                                     ? stop + 1
                                     : std::min(max_length, end_ - begin_);
      line = std::string_view(start, length);
      begin_ += length;
      return true;
    }
  }

  // The next character as a code 0 to 255, left in the input, or -1 at
  // the end of the input.
  int peek() {
    for (;;) {
      if (begin_ == end_) fill(1);
      if (begin_ == end_) return -1;
      const char c = buffer_[begin_];
      if (c != '\r') return static_cast<unsigned char>(c);
      ++begin_;  // a carriage return is dropped
    }
  }

  // True once the source has reported a read error; the input then ends.
  bool failed() const { return failed_; }

 private:
  // Makes at least WANT bytes available unless the input ends first.
  void fill(std::size_t want);
  // Removes every carriage return from the unread bytes, once for each
  // byte, so that the buffer holds none up to its end.
  void drop_carriage_returns();

  byte_source& source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;      // first unread byte
  std::size_t end_ = 0;        // one past the last byte read
  std::size_t clean_end_ = 0;  // no carriage return before this byte
  bool at_end_ = false;        // no more bytes will come into the buffer
  bool failed_ = false;
};

}  // namespace listprep
