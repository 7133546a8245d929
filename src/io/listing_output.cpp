/*
 * Gathers listing lines in a buffer and passes it to a sink when the next piece does not fit; the
 * sink may swap in another buffer. Only a piece larger than the whole buffer goes to the sink
 * directly, after a flush that keeps the order. A failure sticks in writer and file sink alike.
 * The last lines need a final flush, as destruction writes nothing.
 */
#include "io/listing_output.h"

#include <cerrno>
#include <cstring>
#ifdef __linux__
#include <fcntl.h>
#endif

namespace listprep {

bool file_sink::write(std::string_view bytes) {
  if (error_ != 0) return false;
  // A failing fwrite need not set errno, so a stale value is cleared; EIO then replaces a zero,
  // which would read as no error.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) {
    written_ += bytes.size();
    if (early_writeback_ && written_ - writeback_from_ >= kWritebackStep) {
      start_writeback();
    }
    return true;
  }
  error_ = errno != 0 ? errno : EIO;
  return false;
}

void file_sink::start_writeback() {
#ifdef __linux__
  // Only a start: nothing waits for the disk, and a failure here shows
  // again, if it matters, when the bytes are written out.
  static_cast<void>(sync_file_range(
      fileno(file_), static_cast<off64_t>(writeback_from_),
      static_cast<off64_t>(written_ - writeback_from_), SYNC_FILE_RANGE_WRITE));
#endif
  writeback_from_ = written_;
}

listing_writer::listing_writer(byte_sink& sink)
    : sink_(sink), buffer_(kBlockSize) {}

void listing_writer::write_line(std::string_view line) {
  if (failed_) return;
  // With 44 bytes free, a line of 42 fits with its CR LF; one of 43 flushes first.
  if (buffer_.size() - used_ < line.size() + 2) {
    if (!flush()) return;
    if (line.size() + 2 > buffer_.size()) {
      failed_ = !sink_.write(line) || !sink_.write("\r\n");
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void listing_writer::write_bytes(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.size() - used_ < bytes.size()) {
    if (!flush()) return;
    if (bytes.size() > buffer_.size()) {
      failed_ = !sink_.write(bytes);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void listing_writer::make_room(std::size_t size) {
  flush();
  // Only a line longer than a whole block needs a larger buffer.
  if (buffer_.size() < size) buffer_.resize(size);
}

bool listing_writer::flush() {
  if (!failed_ && used_ > 0) failed_ = !sink_.write_block(buffer_, used_);
  // Reset after a failure too, so begin_line still has room to hand out.
  used_ = 0;
  return !failed_;
}

}  // namespace listprep
