// Reads a capture as the terminal showed it: each line is replayed onto a
// row of cells, with carriage returns, backspaces, tabs and the usual
// cursor and erase sequences acting as they did on the screen, and colour
// and other sequences dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/capture_reader.h"

namespace listprep {

// A byte_source that hands out the replayed lines of the capture RAW
// reads, each ended by a newline (the last one only if the capture ended
// it).  The capture ends at its first Ctrl-Z.  Lines end with LF or CR LF;
// when the first 64 KiB of the capture hold a CR and no LF, a CR ends a
// line too.  A row holds at most kScreenWidth cells: what is written past
// them is dropped.  Lines with no ESC, BS, TAB or CR in them (but for the
// CR of CR LF) are their own replay and are copied as they are, whatever
// their length up to kLongestPlainLine bytes; a longer one is replayed.
class screen_source final : public byte_source {
 public:
  explicit screen_source(byte_source& raw);
  std::ptrdiff_t read(char* buffer, std::size_t size) override;

  // True when the capture ended at a Ctrl-Z.
  bool ended_at_mark() const { return ended_at_mark_; }
  // Takes the line ends as those of a capture whose lines end with CR
  // alone when CR_ENDS_LINES, without looking at the bytes.
  void assume_line_ends(bool cr_ends_lines) {
    decided_ = true;
    cr_ends_lines_ = cr_ends_lines;
  }
  // Replays RAW again from where it now stands, keeping the line ends.
  void restart();

 private:
  // Reads up to ROOM bytes of the capture to AT, stopping at a Ctrl-Z;
  // returns the count, 0 at its end.
  std::size_t take(char* at, std::size_t room);
  // Reads the next bytes of the capture into in_; false at its end.
  bool refill();
  // Moves the bytes of in_ not handed out yet to its front and reads more
  // behind them, growing in_ up to kLongestPlainLine; false when nothing
  // more could be read.
  bool extend();
  // Copies up to ROOM bytes of the plain line being handed out to OUT, its
  // newline too once its text is out; returns the count copied.
  std::size_t copy_pending(char* out, std::size_t room);
  // Looks for the end of the line at in_begin_ and, when the line needs no
  // replay, notes it as a plain line to hand out; false when it needs one.
  bool find_plain_line();
  // Notes the plain line at in_begin_: its text ends END bytes on, the next
  // line starts NEXT bytes on; ENDED and CR_ENDED as the members say.
  void plain_line(std::size_t end, std::size_t next, bool ended, bool cr_ended);
  // Copies whole plain lines from in_ to OUT, at most ROOM bytes in all;
  // returns the count copied.
  std::size_t copy_plain_lines(char* out, std::size_t room);
  // Replays bytes of in_ until a line ends (its row is then in staged_)
  // or in_ runs out.
  void replay();
  // Takes C as part of an escape or a control sequence; false when C
  // breaks a sequence off and is drawn itself.
  bool take_escape_byte(char c);
  // Draws C at the cursor, or moves the cursor as it says.
  void draw(char c);
  void write_cell(char c);
  void control_sequence(char final_byte);
  // Stages the row, followed by a newline when ENDED, and starts a line.
  void end_line(bool ended);

  byte_source& raw_;
  std::vector<char> in_;  // bytes of the capture not replayed yet
  std::size_t in_begin_ = 0;
  std::size_t in_end_ = 0;
  bool raw_done_ = false;       // the capture has no more bytes
  bool raw_failed_ = false;     // ... because it could not be read
  bool ended_at_mark_ = false;  // ... because of a Ctrl-Z
  bool decided_ = false;        // the line ends are known
  bool cr_ends_lines_ = false;

  // A plain line being handed out, when PLAIN_PENDING: its text ends at
  // plain_end_, the next line starts at plain_next_; PLAIN_ENDED: a newline
  // follows it, PLAIN_AFTER_CR: it ended with a CR that a LF may follow.
  bool plain_pending_ = false;
  std::size_t plain_end_ = 0;
  std::size_t plain_next_ = 0;
  bool plain_ended_ = false;
  bool plain_after_cr_ = false;

  std::string staged_;  // a replayed line waiting to be handed out
  std::size_t staged_at_ = 0;

  // The line being replayed.
  std::string row_;
  std::size_t cursor_ = 0;
  bool line_open_ = false;        // some byte of the line has been replayed
  bool after_cr_ = false;         // the last byte was a CR: a LF ends the line
  bool cr_after_escape_ = false;  // ... and it followed an ESC
  enum class escape { none, seen, sequence } escape_ = escape::none;
  std::size_t parameter_ = 0;      // the sequence's first number so far
  bool parameter_given_ = false;   // ... has a digit
  bool parameter_closed_ = false;  // ... has ended
  bool intermediates_ = false;     // intermediate bytes have come
};

}  // namespace listprep
