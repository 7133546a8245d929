#include "io/capture_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/screen_replay.h"
#include "settings.h"
#include "text/byte_words.h"
#include "text/bytes.h"

namespace listprep {
namespace {

// True when the byte after a CR makes it a bare one: the cursor goes back
// to the start of the row, where a line end would follow.
bool ends_no_line(char after_cr) {
  return after_cr != '\r' && after_cr != '\n';
}

// Whether BYTES hold an escape sequence's start or a backspace.
bool holds_escape_or_backspace(std::string_view bytes) {
  return bytes.find('\b') != std::string_view::npos ||
         bytes.find("\x1b[") != std::string_view::npos;
}

// Removes every carriage return from FIRST..LAST in place and returns the
// new end; sets BARE when one of them is followed by a byte other than CR
// or LF.
char* remove_carriage_returns(char* first, char* last, bool& bare) {
  const byte_words::removed kept = byte_words::remove(
      first, static_cast<std::size_t>(last - first), '\r', '\n');
  bare = bare || kept.stray;
  return first + kept.size;
}

}  // namespace

bool ends_lines_with_cr(std::string_view first_bytes) {
  first_bytes = first_bytes.substr(0, kLineEndProbe);
  return first_bytes.find('\r') != std::string_view::npos &&
         first_bytes.find('\n') == std::string_view::npos;
}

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

capture_reader::capture_reader(byte_source& source, bool screen)
    : screen_(screen ? std::make_unique<screen_source>(source) : nullptr),
      source_(screen_ ? *screen_ : source),
      slots_(2 * kSlotSize) {
  text_.screen = screen;
}

capture_reader::~capture_reader() = default;

void capture_reader::stop() { at_end_ = true; }

bool capture_reader::ended_at_mark() const {
  return text_.ended_at_mark || (screen_ && screen_->ended_at_mark());
}

void capture_reader::assume_line_ends(bool cr_ends_lines) {
  text_.decided = true;
  text_.cr_ends_lines = !text_.screen && cr_ends_lines;
  if (screen_) screen_->assume_line_ends(cr_ends_lines);
}

void capture_reader::restart() {
  text_state fresh;
  fresh.screen = text_.screen;
  fresh.decided = text_.decided;
  fresh.cr_ends_lines = text_.cr_ends_lines;
  text_ = fresh;
  if (screen_) screen_->restart();
  next_slot_ = 0;
  base_ = nullptr;
  begin_ = 0;
  end_ = 0;
  at_end_ = false;
  failed_ = false;
}

capture_reader::block capture_reader::read_block(byte_source& source,
                                                 char* data, std::size_t want,
                                                 text_state& text) {
  block got;
  // Bytes read but not settled yet: the first block is read on until a
  // line feed, kLineEndProbe bytes or the end of the input, which tells
  // how the capture's lines end.
  std::size_t unsettled = 0;
  while (got.size + unsettled < want || (!text.decided && !got.last)) {
    char* const start = data + got.size + unsettled;
    const std::ptrdiff_t n =
        source.read(start, kBlockSize - got.size - unsettled);
    if (n <= 0) {
      got.last = true;
      got.failed = n < 0;
    } else {
      std::size_t size = static_cast<std::size_t>(n);
      // Ctrl-Z ends the input: nothing after it is read.
      if (const void* eof = std::memchr(start, '\x1a', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(eof) - start);
        got.last = true;
        text.ended_at_mark = true;
      }
      unsettled += size;
      if (!text.decided && !got.last && unsettled < kLineEndProbe &&
          std::memchr(start, '\n', size) == nullptr) {
        continue;
      }
    }
    if (!text.decided) {
      text.decided = true;
      text.cr_ends_lines =
          !text.screen && ends_lines_with_cr(std::string_view(
                              data, std::min(unsettled, kLineEndProbe)));
    }
    char* const first = data + got.size;
    got.size += static_cast<std::size_t>(
        settle_text(first, first + unsettled, text) - first);
    unsettled = 0;
    if (got.last) break;
  }
  return got;
}

bool holds_screen_codes(std::string_view bytes, bool cr_ends_lines) {
  if (holds_escape_or_backspace(bytes)) return true;
  if (cr_ends_lines) return false;
  for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
       at = bytes.find('\r', at + 1)) {
    if (at + 1 < bytes.size() && ends_no_line(bytes[at + 1])) return true;
  }
  return false;
}

char* capture_reader::settle_text(char* first, char* last, text_state& text) {
  if (text.screen || first == last) return last;
  const std::string_view bytes(first, static_cast<std::size_t>(last - first));
  if (!text.saw_screen_codes) {
    text.saw_screen_codes = (text.after_escape && bytes.front() == '[') ||
                            holds_escape_or_backspace(bytes);
    text.after_escape = bytes.back() == kEscapeByte;
  }
  if (text.cr_ends_lines) {
    // Each CR ends a line, and so does the LF of a CR LF, once.
    char* out = first;
    for (const char* in = first; in != last; ++in) {
      if (*in == '\n' && text.after_cr) {
        text.after_cr = false;
        continue;
      }
      text.after_cr = *in == '\r';
      *out++ = text.after_cr ? '\n' : *in;
    }
    return out;
  }
  // A CR at the end of the bytes before is judged by the first byte here.
  bool& bare = text.saw_screen_codes;
  bare = bare || (text.after_cr && ends_no_line(bytes.front()));
  text.after_cr = bytes.back() == '\r';
  return remove_carriage_returns(first, last, bare);
}

void capture_reader::fill(std::size_t want) {
  while (end_ - begin_ < want && !at_end_) {
    if (before_block_) before_block_();
    // The unread tail is shorter than WANT, which is at most kMaxPiece: it
    // fits in the room in front of the next block.
    const std::size_t tail = end_ - begin_;
    char* const data = slots_.data() + next_slot_ * kSlotSize + kHeadroom;
    next_slot_ ^= 1;
    const block got = read_block(source_, data, want - tail, text_);
    char* const start = data - tail;
    if (tail > 0) std::memcpy(start, base_ + begin_, tail);
    base_ = start;
    begin_ = 0;
    end_ = tail + got.size;
    if (got.last) {
      at_end_ = true;
      failed_ = got.failed;
    }
  }
}

}  // namespace listprep
