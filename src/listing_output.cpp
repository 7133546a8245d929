/*
 * Lines gather in a buffer that goes to the sink when the next one does not fit, so the caller
 * must flush after the last line.
 */
#include "listing_output.h"

#include <cerrno>
#include <cstring>

namespace listprep {

bool file_sink::write(std::string_view bytes) {
  // Cleared so that a stale errno is not reported; EIO stands in when fwrite sets none.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) {
    return true;
  }
  error_ = errno != 0 ? errno : EIO;
  return false;
}

listing_writer::listing_writer(byte_sink& sink)
    : sink_(sink), buffer_(kBlockSize) {}

void listing_writer::write_line(std::string_view line) {
  if (failed_) return;
  if (buffer_.size() - used_ < line.size() + 2) {
    if (!flush()) return;
    // Too long even for the empty buffer; the flush above keeps the lines in order.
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

void listing_writer::make_room(std::size_t size) {
  flush();
  // Only a line longer than a whole block needs a larger buffer.
  if (buffer_.size() < size) buffer_.resize(size);
}

bool listing_writer::flush() {
  if (!failed_ && used_ > 0) {
    failed_ = !sink_.write(std::string_view(buffer_.data(), used_));
  }
  // Reset after a failure too, so begin_line still finds room.
  used_ = 0;
  return !failed_;
}

}  // namespace listprep
