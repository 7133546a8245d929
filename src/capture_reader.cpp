#include "capture_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

capture_reader::capture_reader(byte_source& source)
    : source_(source), buffer_(kBlockSize + kMaxPiece) {}

void capture_reader::fill(std::size_t want) {
  if (end_ - begin_ >= want || at_end_) return;
  // Keep the unread tail and append behind it.
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  clean_end_ = clean_end_ > begin_ ? clean_end_ - begin_ : 0;
  begin_ = 0;
  while (end_ < want && !at_end_) {
    char* const start = buffer_.data() + end_;
    const std::ptrdiff_t got = source_.read(start, buffer_.size() - end_);
    if (got <= 0) {
      failed_ = got < 0;
      at_end_ = true;
      break;
    }
    const std::size_t n = static_cast<std::size_t>(got);
    // Ctrl-Z ends the input: nothing after it is read.
    std::size_t keep = n;
    if (const void* eof = std::memchr(start, '\x1a', n)) {
      keep = static_cast<std::size_t>(static_cast<const char*>(eof) - start);
      at_end_ = true;
    }
    end_ += keep;
  }
}

void capture_reader::drop_carriage_returns() {
  char* const first = buffer_.data() + std::max(begin_, clean_end_);
  char* const last = buffer_.data() + end_;
  end_ = static_cast<std::size_t>(remove_carriage_returns(first, last) -
                                  buffer_.data());
  clean_end_ = end_;
}

}  // namespace listprep
