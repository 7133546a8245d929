/*
 * Plays a capture to a reader: read asks next_piece how much the size rule allows, then cuts that
 * to the failure and end limits. The setters store the script and return the object, so they chain
 * before the first read.
 */
#include "support/scripted_source.h"

#include <algorithm>
#include <utility>

namespace listprep::testing {

scripted_source& scripted_source::in_pieces(std::vector<std::size_t> sizes) {
  rule_ = piece_rule::fixed;
  sizes_ = std::move(sizes);
  return *this;
}

scripted_source& scripted_source::in_random_pieces(unsigned seed) {
  rule_ = piece_rule::random;
  random_.seed(seed);
  return *this;
}

scripted_source& scripted_source::line_by_line() {
  rule_ = piece_rule::line;
  return *this;
}

scripted_source& scripted_source::failing_after(std::size_t count) {
  fail_after_ = count;
  return *this;
}

scripted_source& scripted_source::repeating() {
  repeat_ = true;
  return *this;
}

scripted_source& scripted_source::ending_after(std::size_t count) {
  end_after_ = count;
  return *this;
}

scripted_source& scripted_source::on_read(std::function<void()> hook) {
  hook_ = std::move(hook);
  return *this;
}

std::size_t scripted_source::next_piece(std::size_t size) {
  switch (rule_) {
    case piece_rule::fixed:
      // SIZES needs at least one element; 3 and 5 give reads of at most 3, 5, 3 and so on.
      return std::min(size, sizes_[next_size_++ % sizes_.size()]);
    case piece_rule::random:
      return random_() % 2 == 0 ? std::min<std::size_t>(size, 1 + random_() % 7)
                                : size;
    case piece_rule::line: {
      const std::size_t end = bytes_.find('\n', at_);
      return end == std::string::npos ? size : std::min(size, end + 1 - at_);
    }
    case piece_rule::any:
      break;
  }
  return size;
}

std::ptrdiff_t scripted_source::read(char* buffer, std::size_t size) {
  if (hook_) hook_();
  ++reads;
  if (finished_) ++late_reads;
  const std::size_t given = handed_out;
  // Tested before the end, so a failure limit equal to the number of bytes gives -1, not 0.
  if (given >= fail_after_) {
    finished_ = true;
    return -1;
  }
  const std::size_t want = std::min({next_piece(size), fail_after_ - given,
                                     end_after_ - std::min(given, end_after_)});
  std::size_t n = 0;
  // The extra 1 lets a repeating script enter the loop at its end and wrap to 0, so one read can
  // span several rounds.
  while (n < want && at_ < bytes_.size() + (repeat_ ? 1 : 0)) {
    if (at_ == bytes_.size()) at_ = 0;
    const std::size_t step = std::min(want - n, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, step, buffer + n);
    at_ += step;
    n += step;
  }
  if (n == 0) {
    finished_ = true;
    return 0;
  }
  // A Ctrl-Z does not stop the script: bytes after it are still handed out, but any further read
  // counts as late.
  if (std::find(buffer, buffer + n, '\x1a') != buffer + n) finished_ = true;
  handed_out += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace listprep::testing
