// Captures that can be read at any position, such as regular files, and
// the part of one that a byte_source hands out in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "io/capture_reader.h"

namespace listprep {

// Where the bytes of a capture can be read from any position, by several
// threads at once.
class positional_source {
 public:
  virtual ~positional_source() = default;
  // Reads up to SIZE bytes at OFFSET into BUFFER.  Returns the count read,
  // 0 at or past the end, or -1 on a read error, with its errno in ERROR.
  virtual std::ptrdiff_t read_at(char* buffer, std::size_t size,
                                 std::uint64_t offset, int& error) = 0;
};

// An open file read by position; the file stays the caller's, and its
// stream position is neither used nor moved.
class file_positions final : public positional_source {
 public:
  explicit file_positions(std::FILE* file);
  std::ptrdiff_t read_at(char* buffer, std::size_t size, std::uint64_t offset,
                         int& error) override;

 private:
  std::FILE* file_;
};

// A capture held in memory.
class memory_positions final : public positional_source {
 public:
  explicit memory_positions(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t read_at(char* buffer, std::size_t size, std::uint64_t offset,
                         int& error) override;

 private:
  std::string_view bytes_;
};

// The bytes FIRST to LAST (not included) of a positional source, read in
// order.
class range_source final : public byte_source {
 public:
  explicit range_source(positional_source& whole) : whole_(whole) {}
  // Starts the range over at FIRST, ending it before LAST.
  void aim(std::uint64_t first, std::uint64_t last) {
    next_ = first;
    last_ = last;
    error_ = 0;
  }
  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  // errno of the last failed read, 0 if none failed since aim.
  int error() const { return error_; }

 private:
  positional_source& whole_;
  std::uint64_t next_ = 0;
  std::uint64_t last_ = 0;
  int error_ = 0;
};

}  // namespace listprep
