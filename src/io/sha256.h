// SHA-256 of a stream of bytes, and a source that hashes what it hands on:
// a catalogue knows a capture it has seen before by the hash of its bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/capture_reader.h"

namespace listprep {

class sha256 {
 public:
  sha256();
  void add(std::string_view bytes);
  // The hash of everything added, as 64 lowercase hex digits.  Ends the
  // hashing: nothing may be added after it.
  std::string hex_digest();

 private:
  void block(const unsigned char* bytes);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

// Hands on the bytes of SOURCE and hashes them, counting them too.
class hashing_source final : public byte_source {
 public:
  explicit hashing_source(byte_source& source) : source_(source) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override;
  // Reads what is left of the source, as the conversion may stop at a
  // Ctrl-Z: the hash is of every byte.  False when a read failed.
  bool read_to_end();
  std::uint64_t size() const { return size_; }
  std::string hex_digest() { return hash_.hex_digest(); }

 private:
  byte_source& source_;
  sha256 hash_;
  std::uint64_t size_ = 0;
};

}  // namespace listprep
