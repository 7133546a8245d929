// What became of each line of a capture: the part it played in the
// conversion and, for a line that was dropped, why.  Reported to whoever
// asks how a capture was read (a page that shows it, --explain); the
// conversion itself never needs it.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

namespace listprep {

enum class line_role : unsigned char {
  entry,         // starts a file entry
  continuation,  // joined onto the entry before it
  fields,        // holds fields of the entry before it (a statistics line)
  dropped,       // no part of any entry
};

// Why a line was dropped.  none for a line that was not.
enum class drop_reason : unsigned char {
  none,
  blank,      // empty, or blanks only
  separator,  // a rule, a frame, "=" "<" ">" "/" "," ";" at its start
  header,     // a header row naming the columns, an area heading
  total,      // "Total of 8 NEW files", "12 files, 1,234 bytes"
  prompt,     // a menu line or a prompt ("Down", "MAIN", "More (Y/n)?")
  modem,      // "ATZ", "CONNECT 14400", "OK", "@D"
  status,     // a status word ("MISSING", "DELETED", "DISCONNECT")
  prose,      // a short word followed by text, as sentences start
  lowercase,  // the first word holds a lowercase letter, "*" or ":"
  number,     // the first word is a number only
  indented,   // starts with a blank or a control byte, with no entry before
  other,      // nothing the rules could read as an entry
};

// The field of an entry that a part of a line was taken as.
enum class field_kind : unsigned char {
  name,
  size,
  date,
  description,
  other,  // a field the listing shows apart: a count, a CRC, a time, ...
};

// Where a field stands in a line: its bytes [begin, end) in the line's
// text as line_observer::text gave it.
struct field_place {
  field_kind kind;
  std::size_t begin;
  std::size_t end;
};
// The words --explain, the catalogue and the run's summary name each role
// and reason by, in the order of the enumerations.
inline constexpr std::string_view kRoleWords[] = {"entry", "continued",
                                                  "fields", "dropped"};
inline constexpr std::string_view kReasonWords[] = {
    "",       "blank", "separator", "header", "total",    "prompt", "modem",
    "status", "prose", "lowercase", "number", "indented", "other",
};
static_assert(std::size(kReasonWords) ==
              static_cast<std::size_t>(drop_reason::other) + 1);
static_assert(std::size(kRoleWords) ==
              static_cast<std::size_t>(line_role::dropped) + 1);

constexpr std::string_view role_word(line_role role) {
  return kRoleWords[static_cast<std::size_t>(role)];
}
constexpr std::string_view reason_word(drop_reason reason) {
  return kReasonWords[static_cast<std::size_t>(reason)];
}

// Receives the role of each line as the conversion decides it.  LINE
// counts the capture's lines from 0; ENTRY counts the entries from 0 and is
// the entry the line starts or belongs to (meaningless for a dropped line).
class line_observer {
 public:
  virtual ~line_observer() = default;
  virtual void line(std::size_t line, line_role role, drop_reason reason,
                    std::size_t entry) = 0;
  // The bytes of LINE as the conversion read it: its CRs and line end
  // removed, nothing after a Ctrl-Z, and with --screen the row the screen
  // showed.  A long line comes in several pieces, in order, each after
  // the line() of the piece; a line's pieces join into its text.
  virtual void text(std::size_t /*line*/, std::string_view /*piece*/) {}
  // Where the fields that LINE gave its entry stand in its text, once the
  // line has been taken apart (after its text): the name, size, date,
  // the start of the description and other fields, each where the
  // conversion took it from.  Not called for a line that gave none.
  virtual void fields(std::size_t /*line*/,
                      std::span<const field_place> /*places*/) {}
};

}  // namespace listprep
