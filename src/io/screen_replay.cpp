#include "io/screen_replay.h"

#include <algorithm>
#include <cstring>

#include "settings.h"
#include "text/byte_words.h"
#include "text/bytes.h"

namespace listprep {
namespace {

constexpr char kEscape = kEscapeByte;
// The bytes that make a line differ from its replay (a CR before the LF
// that ends a line aside).
constexpr std::string_view kScreenBytes = "\x1b\b\t\r";
// A sequence's number stops growing here: the row is narrower anyway.
constexpr std::size_t kLargestParameter = 1'000'000;

}  // namespace

screen_source::screen_source(byte_source& raw) : raw_(raw), in_(kLineEndProbe) {
  row_.reserve(kScreenWidth);
  staged_.reserve(kScreenWidth + 1);
}

void screen_source::restart() {
  in_begin_ = 0;
  in_end_ = 0;
  raw_done_ = false;
  raw_failed_ = false;
  ended_at_mark_ = false;
  plain_pending_ = false;
  staged_.clear();
  staged_at_ = 0;
  row_.clear();
  cursor_ = 0;
  line_open_ = false;
  after_cr_ = false;
  cr_after_escape_ = false;
  escape_ = escape::none;
  parameter_ = 0;
  parameter_given_ = false;
  parameter_closed_ = false;
  intermediates_ = false;
}

std::size_t screen_source::take(char* at, std::size_t room) {
  if (raw_done_ || room == 0) return 0;
  const std::ptrdiff_t n = raw_.read(at, room);
  if (n <= 0) {
    raw_done_ = true;
    raw_failed_ = n < 0;
    return 0;
  }
  std::size_t got = static_cast<std::size_t>(n);
  // Ctrl-Z ends the capture: nothing after it is read.
  if (const void* eof = std::memchr(at, '\x1a', got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(eof) - at);
    raw_done_ = true;
    ended_at_mark_ = true;
  }
  return got;
}

bool screen_source::refill() {
  in_begin_ = 0;
  in_end_ = 0;
  // The first read goes on until a line feed, kLineEndProbe bytes or the
  // end of the capture, which tells how its lines end.
  while (!raw_done_) {
    char* const start = in_.data() + in_end_;
    const std::size_t got = take(start, in_.size() - in_end_);
    in_end_ += got;
    if (decided_ || in_end_ == in_.size() ||
        std::memchr(start, '\n', got) != nullptr) {
      break;
    }
  }
  if (!decided_) {
    decided_ = true;
    cr_ends_lines_ = ends_lines_with_cr(std::string_view(in_.data(), in_end_));
  }
  return in_end_ > 0;
}

bool screen_source::extend() {
  if (raw_done_) return false;
  if (in_begin_ > 0) {
    std::memmove(in_.data(), in_.data() + in_begin_, in_end_ - in_begin_);
    in_end_ -= in_begin_;
    in_begin_ = 0;
  }
  if (in_end_ == in_.size()) {
    if (in_.size() >= kLongestPlainLine) return false;
    in_.resize(std::min(in_.size() * 2, kLongestPlainLine));
  }
  const std::size_t got = take(in_.data() + in_end_, in_.size() - in_end_);
  in_end_ += got;
  return got > 0;
}

std::ptrdiff_t screen_source::read(char* buffer, std::size_t size) {
  std::size_t n = 0;
  while (n < size) {
    if (staged_at_ < staged_.size()) {
      const std::size_t part = std::min(size - n, staged_.size() - staged_at_);
      std::memcpy(buffer + n, staged_.data() + staged_at_, part);
      staged_at_ += part;
      n += part;
      continue;
    }
    if (in_begin_ == in_end_) {
      // Hand out what is there before waiting for more.
      if (n > 0) break;
      if (!refill()) {
        if (line_open_) {
          end_line(false);
          continue;
        }
        return raw_failed_ ? -1 : 0;
      }
    }
    n += copy_plain_lines(buffer + n, size - n);
    if (n < size && in_begin_ < in_end_) replay();
  }
  return static_cast<std::ptrdiff_t>(n);
}

std::size_t screen_source::copy_pending(char* out, std::size_t room) {
  const std::size_t part = std::min(room, plain_end_ - in_begin_);
  std::memcpy(out, in_.data() + in_begin_, part);
  in_begin_ += part;
  if (in_begin_ < plain_end_ || part == room) return part;
  std::size_t copied = part;
  if (plain_ended_) out[copied++] = '\n';
  in_begin_ = plain_next_;
  after_cr_ = plain_after_cr_;
  plain_pending_ = false;
  return copied;
}

bool screen_source::find_plain_line() {
  // The line's end, found from one control character to the next: every
  // byte a replay treats apart is one.  A line that runs past the bytes at
  // hand is read on, however long, up to kLongestPlainLine bytes.
  for (std::size_t at = 0;; ++at) {
    const std::string_view rest(in_.data() + in_begin_, in_end_ - in_begin_);
    at += byte_words::find_below(rest.substr(at), ' ');
    // AT counts from the line's start, which extend() keeps.
    const bool cr_at_edge =
        at + 1 == rest.size() && rest[at] == '\r' && !cr_ends_lines_;
    if (at >= rest.size() || cr_at_edge) {
      if (extend()) {
        --at;
        continue;
      }
      // The capture's last line, with no line end: plain all the same.
      if (at >= rest.size() && raw_done_ && !raw_failed_) {
        plain_line(rest.size(), rest.size(), false, false);
        return true;
      }
      return false;  // too long to look through, or a lone CR: replayed
    }
    const char c = rest[at];
    if (c == '\n') {
      plain_line(at, at + 1, true, false);
      return true;
    }
    if (c == '\r') {
      if (cr_ends_lines_) {
        plain_line(at, at + 1, true, true);
        return true;
      }
      // Only the CR of a CR LF leaves the line as it is.
      if (rest[at + 1] != '\n') return false;
      plain_line(at, at + 2, true, false);
      return true;
    }
    if (kScreenBytes.find(c) != std::string_view::npos) return false;
  }
}

void screen_source::plain_line(std::size_t end, std::size_t next, bool ended,
                               bool cr_ended) {
  plain_pending_ = true;
  plain_end_ = in_begin_ + end;
  plain_next_ = in_begin_ + next;
  plain_ended_ = ended;
  plain_after_cr_ = cr_ended;
}

std::size_t screen_source::copy_plain_lines(char* out, std::size_t room) {
  std::size_t copied = 0;
  for (;;) {
    // The rest of a plain line that did not fit into the last read.
    if (plain_pending_) {
      copied += copy_pending(out + copied, room - copied);
      if (plain_pending_) return copied;
    }
    if (line_open_ || escape_ != escape::none || in_begin_ >= in_end_) {
      return copied;
    }
    // A LF that follows the CR that ended a line belongs to that line end.
    if (after_cr_) {
      if (in_[in_begin_] == '\n') ++in_begin_;
      after_cr_ = false;
      continue;
    }
    if (!find_plain_line()) return copied;
  }
}

void screen_source::replay() {
  while (in_begin_ < in_end_) {
    const char c = in_[in_begin_++];
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') {
        // CR LF: one line end, which has been seen already when CR alone
        // ends lines.
        if (cr_ends_lines_) continue;
        end_line(true);
        return;
      }
      // A CR on its own takes the cursor back to the start of the row,
      // unless it followed an ESC: the two are dropped.
      if (!cr_ends_lines_ && !cr_after_escape_) cursor_ = 0;
    }
    line_open_ = true;
    if (c == '\n') {
      end_line(true);
      return;
    }
    if (c == '\r') {
      // A CR breaks off a control sequence, and pairs with an ESC.
      after_cr_ = true;
      cr_after_escape_ = escape_ == escape::seen;
      escape_ = escape::none;
      if (cr_ends_lines_) {
        end_line(true);
        return;
      }
      continue;
    }
    if (escape_ != escape::none && take_escape_byte(c)) continue;
    draw(c);
  }
}

bool screen_source::take_escape_byte(char c) {
  if (escape_ == escape::seen) {
    // ESC and the byte after it, unless that opens a control sequence.
    escape_ = c == '[' ? escape::sequence : escape::none;
    parameter_ = 0;
    parameter_given_ = false;
    parameter_closed_ = false;
    intermediates_ = false;
    return true;
  }
  const auto code = static_cast<unsigned char>(c);
  // Parameter bytes, then intermediate bytes, then the final byte.
  if (code >= 0x30 && code <= 0x3f && !intermediates_) {
    if (code <= '9' && !parameter_closed_) {
      parameter_ = std::min(parameter_ * 10 + (code - '0'), kLargestParameter);
      parameter_given_ = true;
    } else {
      parameter_closed_ = true;
    }
    return true;
  }
  if (code >= 0x20 && code <= 0x2f) {
    parameter_closed_ = true;
    intermediates_ = true;
    return true;
  }
  escape_ = escape::none;
  if (ends_control_sequence(code)) {
    control_sequence(c);
    return true;
  }
  // Any other byte breaks the sequence off and counts as itself.
  return false;
}

void screen_source::draw(char c) {
  switch (c) {
    case kEscape:
      escape_ = escape::seen;
      break;
    case '\b':
      if (cursor_ > 0) --cursor_;
      break;
    case '\t': {
      const std::size_t stop = std::min((cursor_ / 8 + 1) * 8, kScreenWidth);
      if (row_.size() < stop) row_.resize(stop, ' ');
      cursor_ = stop;
      break;
    }
    default:
      write_cell(c);
  }
}

void screen_source::write_cell(char c) {
  if (cursor_ >= kScreenWidth) return;
  if (cursor_ < row_.size()) {
    row_[cursor_] = c;
  } else {
    row_.resize(cursor_, ' ');
    row_.push_back(c);
  }
  ++cursor_;
}

void screen_source::control_sequence(char final_byte) {
  // Moves take a missing or zero count as one.
  const std::size_t count = std::max<std::size_t>(parameter_, 1);
  switch (final_byte) {
    case 'C':
      cursor_ = std::min(cursor_ + count, kScreenWidth);
      break;
    case 'D':
      cursor_ -= std::min(cursor_, count);
      break;
    case 'G':
      cursor_ = std::min(count - 1, kScreenWidth);
      break;
    case 'K':
      if (!parameter_given_ || parameter_ == 0) {
        if (row_.size() > cursor_) row_.resize(cursor_);
      } else if (parameter_ == 1) {
        std::fill_n(row_.begin(), std::min(cursor_ + 1, row_.size()), ' ');
      } else if (parameter_ == 2) {
        row_.clear();
      }
      break;
    default:
      // Colours, modes and moves to other rows leave the row as it is.
      break;
  }
}

void screen_source::end_line(bool ended) {
  staged_.assign(row_);
  if (ended) staged_.push_back('\n');
  staged_at_ = 0;
  row_.clear();
  cursor_ = 0;
  line_open_ = false;
  escape_ = escape::none;
}

}  // namespace listprep
