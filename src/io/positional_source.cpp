/*
 * Reads a capture by offset, and turns a stretch of it into an in-order stream. The moving
 * position lives in range_source, which passes it along with each read; the positional sources
 * keep none, so ranges can share one. A range is empty until aim sets its bounds.
 */
#include "io/positional_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace listprep {

file_positions::file_positions(std::FILE* file) : file_(file) {}

std::ptrdiff_t file_positions::read_at(char* buffer, std::size_t size,
                                       std::uint64_t offset, int& error) {
#ifdef _WIN32
  // ReadFile at an offset given in an OVERLAPPED reads there, whatever
  // another thread does with the file at the same time.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
  OVERLAPPED at{};
  // Offset 0x100000005 becomes low half 5 and high half 1.
  at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // The count is a DWORD, so one call asks for at most 1 GiB.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(handle, buffer, want, &got, &at)) {
    return static_cast<std::ptrdiff_t>(got);
  }
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  error = EIO;
  return -1;
#else
  for (;;) {
    const ssize_t n =
        pread(fileno(file_), buffer, size, static_cast<off_t>(offset));
    // An interrupted read took nothing, so the same offset is tried again.
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
#endif
}

std::ptrdiff_t memory_positions::read_at(char* buffer, std::size_t size,
                                         std::uint64_t offset, int& /*error*/) {
  // Checked first, or the subtraction below would wrap.
  if (offset >= bytes_.size()) return 0;
  const std::size_t n =
      std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes_.data() + offset, n);
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t range_source::read(char* buffer, std::size_t size) {
  if (next_ >= last_) return 0;
  // At 90 of a range ending at 100, a request for 64 becomes 10.
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, last_ - next_));
  const std::ptrdiff_t n = whole_.read_at(buffer, size, next_, error_);
  // A short read moves on only by what came; an end or error leaves the position.
  if (n > 0) next_ += static_cast<std::uint64_t>(n);
  return n;
}

}  // namespace listprep
