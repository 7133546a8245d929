// Small routines over captured text.  A text is any run of bytes, NUL
// included.  Each rule has one implementation: a form that looks, which
// takes a std::string_view and returns a length or a view and is what the
// conversion runs, and, where the rule edits a text in place, a thin
// std::string& form over it.  The forms the conversion's inner loops call
// are defined in their routine's own header, so that they are inlined
// there.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "text/take_word.h"
#include "text/trim_leading_spaces.h"
#include "text/trim_trailing.h"
#include "text/wrap_at_width.h"

namespace listprep {

// Writes PIECE to OUT with every byte outside 33..127 turned into a space,
// runs of spaces collapsed and exactly one space at the end (an empty
// piece gives " "); returns the length written.  OUT must have room for
// piece.size() + 16 bytes and must not overlap PIECE.
std::size_t squeeze_blanks_to(char* out, std::string_view piece);
// squeeze_blanks_to that also says in SEEN whether PIECE holds WATCH.
std::size_t squeeze_blanks_to(char* out, std::string_view piece, char watch,
                              bool& seen);
// squeeze_blanks_to in place; returns the former length plus one.
std::size_t squeeze_blanks(std::string& text);

// Puts COUNT copies of FILL in front of TEXT; a count of zero or less
// changes nothing.
void pad_left(std::string& text, int count, char fill);

// Inserts INSERTION into the SIZE bytes at TEXT at 0-based COLUMN and
// returns the new size.  A text shorter than COLUMN is first padded with
// spaces to COLUMN + 2, so the insertion is followed by two spaces; a
// longer text is split at COLUMN.  TEXT must have room for
// max(SIZE, COLUMN + 2) + insertion.size() bytes.
std::size_t insert_at_column(char* text, std::size_t size,
                             std::string_view insertion, std::size_t column);
void insert_at_column(std::string& text, std::string_view insertion,
                      std::size_t column);

// Removes up to COUNT characters from 1-based POSITION onward.  Returns -1
// and leaves TEXT unchanged when POSITION lies outside 1..size(), else 0.
int delete_chars(std::string& text, std::ptrdiff_t position, std::size_t count);

// Keeps the COUNT characters that begin at 1-based START, ending early at a
// newline or the end of TEXT.  A start of 0 counts the position before the
// first character, so it keeps only COUNT - 1 characters.
void substring(std::string& text, std::size_t count, std::size_t start);

// The index of the first occurrence of MARKER (exact, case sensitive) in
// TEXT that starts at or after FROM, or npos when there is none; an empty
// marker is found at FROM.
std::size_t find_marker(std::string_view text, std::string_view marker,
                        std::size_t from = 0);
// The same for the first place where any of MARKERS starts.
std::size_t find_marker(std::string_view text,
                        std::span<const std::string_view> markers,
                        std::size_t from = 0);
// Ends TEXT just before the first occurrence of MARKER and returns 0;
// returns 1 and leaves TEXT unchanged when there is none.
int cut_at_marker(std::string& text, std::string_view marker);

}  // namespace listprep
