// Reads a capture in large blocks with the DOS text conventions: every
// carriage return is dropped and a Ctrl-Z ends the input.  Lines are handed
// out as views into the reader's blocks, so memory stays bounded whatever
// the size of the capture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "io/byte_block.h"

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

class screen_source;

// True when FIRST_BYTES, the start of a capture up to kLineEndProbe bytes,
// say that its lines end with CR alone: they hold a CR and no LF.
bool ends_lines_with_cr(std::string_view first_bytes);

// Whether BYTES, whole lines of a capture, hold what only a screen shows as
// meant: an escape sequence, a backspace, or (unless a CR ends a line) a CR
// followed by a byte other than CR or LF.  What the reader notes of the
// bytes it reads (saw_screen_codes), for bytes read otherwise.
bool holds_screen_codes(std::string_view bytes, bool cr_ends_lines);

// Reads a capture in blocks and hands it out in pieces of lines.  Line
// ends are LF or CR LF, or CR alone in a capture whose first kLineEndProbe
// bytes hold a CR and no LF; other carriage returns are dropped, unless
// the capture is read as the screen showed it (screen_source).
class capture_reader {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // The longest piece a single read_line may ask for.
  static constexpr std::size_t kMaxPiece = 1024;

  // Reads SOURCE as the caller needs its bytes, on the caller's thread;
  // with SCREEN, as the screen showed it (screen_source).
  explicit capture_reader(byte_source& source, bool screen = false);
  ~capture_reader();
  capture_reader(const capture_reader&) = delete;
  capture_reader& operator=(const capture_reader&) = delete;

  // Calls HOOK before each block of the capture is taken, that is before
  // any wait for the source.
  void before_block(std::function<void()> hook) {
    before_block_ = std::move(hook);
  }

  // Reads the next piece of at most MAX_LENGTH characters (MAX_LENGTH up to
  // kMaxPiece), stopping after a newline, like fgets.  Returns false at the
  // end of the input.  The view in LINE is valid until the next read_line
  // or peek.
  bool read_line(std::string_view& line, std::size_t max_length) {
    if (end_ - begin_ < max_length) fill(max_length);
    if (begin_ == end_) return false;
    const char* const start = base_ + begin_;
    const std::size_t scan = std::min(end_ - begin_, max_length);
    const void* const nl = std::memchr(start, '\n', scan);
    const std::size_t length =
        nl != nullptr
            ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1
            : scan;
    line = std::string_view(start, length);
    begin_ += length;
    return true;
  }

  // The next character as a code 0 to 255, left in the input, or -1 at
  // the end of the input.
  int peek() {
    if (begin_ == end_) fill(1);
    if (begin_ == end_) return -1;
    return static_cast<unsigned char>(base_[begin_]);
  }

  // True once the source has reported a read error; the input then ends.
  bool failed() const { return failed_; }

  // True when the input ended at a Ctrl-Z rather than at the source's end.
  // Call it once the reading has stopped.
  bool ended_at_mark() const;

  // Takes the line ends as those of a capture whose lines end with CR
  // alone when CR_ENDS_LINES, without looking at the bytes: for a source
  // that holds a later part of a capture whose start decided them.  Call
  // it before the first read_line.
  void assume_line_ends(bool cr_ends_lines);

  // Reads the source again from where it now stands, as a new reader would
  // that kept the line ends: for a source re-aimed at another part of the
  // capture.
  void restart();

  // True when the bytes read so far hold what only a screen shows as
  // meant: an escape sequence (ESC [), a backspace or a bare CR (one
  // followed by a byte other than CR or LF, in a capture whose lines end
  // with LF).  Always false when the capture is read as the screen showed
  // it.  Call it once the reading has stopped.
  bool saw_screen_codes() const { return text_.saw_screen_codes; }

  // Stops reading: the source is not read again, though what the reader
  // already holds can still be read.  Call it before the source goes away.
  void stop();

 private:
  // A block with room in front of its bytes for the unread tail of the
  // block before it, so that a piece never straddles two blocks.
  static constexpr std::size_t kHeadroom = kMaxPiece;
  static constexpr std::size_t kSlotSize = kHeadroom + kBlockSize;

  // What the reading has learnt about the text so far; only the reading
  // touches it.
  struct text_state {
    bool screen = false;   // the source hands out replayed lines
    bool decided = false;  // the line ends are known
    bool cr_ends_lines = false;
    bool after_cr = false;      // the last byte was a CR
    bool after_escape = false;  // ... an ESC
    bool saw_screen_codes = false;
    bool ended_at_mark = false;  // a Ctrl-Z ended the input
  };

  // What one block holds.
  struct block {
    std::size_t size = 0;  // bytes read into it
    bool last = false;     // the input ends after them
    bool failed = false;   // ... because of a read error
  };
  // Reads into DATA until at least WANT of kBlockSize bytes are there or
  // the input ends, with the line ends that TEXT knows of (the first
  // block tells which they are).  A Ctrl-Z ends the input: nothing after
  // it is read.
  static block read_block(byte_source& source, char* data, std::size_t want,
                          text_state& text);
  // Brings the bytes FIRST..LAST as read to their line ends and notes what
  // they hold; returns their new end.
  static char* settle_text(char* first, char* last, text_state& text);

  // Makes at least WANT bytes available unless the input ends first.
  void fill(std::size_t want);

  std::unique_ptr<screen_source> screen_;  // replays the capture with --screen
  byte_source& source_;                    // the capture, or its replay
  text_state text_;
  byte_block slots_;  // two blocks read on demand, taken in turn
  std::size_t next_slot_ = 0;
  std::function<void()> before_block_;
  char* base_ = nullptr;   // the block now read from, unread tail first
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;    // no more bytes will come into the buffer
  bool failed_ = false;
};

}  // namespace listprep
