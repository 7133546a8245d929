#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/conversion.h"
#include "text/byte_words.h"
#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {
namespace {

// True when a line that starts with the byte NEXT (or -1 at the end of
// the capture) continues a description: a blank or a control character,
// but not an empty line or a form feed.
constexpr std::uint64_t kContinuingBytes = [] {
  std::uint64_t bits = 0;
  for (int c = 0; c <= ' '; ++c) {
    if (c != '\n' && c != '\f') bits |= std::uint64_t{1} << c;
  }
  return bits;
}();
bool continues_description(int next) {
  // One bit for each such byte: a single test where the line starts.
  return static_cast<unsigned>(next) <= ' ' &&
         ((kContinuingBytes >> next) & 1) != 0;
}

// The byte every credit marker starts with: a piece without it brings no
// marker.
constexpr char kCreditLead = kCreditMarkers[0].front();
static_assert(std::all_of(std::begin(kCreditMarkers), std::end(kCreditMarkers),
                          [](std::string_view marker) {
                            return marker.starts_with(kCreditLead);
                          }),
              "credit markers share their first byte");

// Where TEXT ends once it is cut before the first credit marker that
// starts at or after FROM.
std::size_t credit_start(std::string_view text, std::size_t from) {
  return std::min(text.size(), find_marker(text, kCreditMarkers, from));
}

}  // namespace

namespace {

// Where a piece is joined onto the SIZE characters of the description at
// DESCRIPTION: the description is trimmed back to its last kept character
// and, if anything remains and there is room, gets one separating space.
std::size_t join_point(char* description, std::size_t size) {
  size = kept_end(std::string_view(description, size));
  if (size > 0 && size < kDescriptionCapacity) description[size++] = ' ';
  return size;
}

// The description's size once a piece of LENGTH characters has been put
// at the join point AT: a lone space, what squeezing leaves of a blank
// piece, is not appended, and the description ends at its capacity.
std::size_t joined_size(std::size_t at, std::size_t length) {
  return length > 1 ? at + std::min(length, kDescriptionCapacity - at) : at;
}

}  // namespace

std::size_t append_with_space(char* description, std::size_t size,
                              std::string_view piece) {
  const std::size_t at = join_point(description, size);
  const std::size_t length = joined_size(at, piece.size()) - at;
  std::memcpy(description + at, piece.data(), length);
  return at + length;
}

void append_with_space(std::string& description, std::string_view piece) {
  const std::size_t size = description.size();
  description.resize(std::max(size, kDescriptionCapacity));
  description.resize(append_with_space(description.data(), size, piece));
}

void conversion::gather_continuation(std::string_view start) {
  // The description is built in gathered_; START may point into the
  // reader's buffer (or the copy of the line, never into gathered_), so
  // it is copied before reading on.  The fields go in front of it when
  // the entry is laid out.
  char* const text = gathered_.data() + kDescriptionColumn;
  std::size_t size = std::min(start.size(), kDescriptionCapacity);
  byte_words::copy(text, start.data(), size);
  // Credit markers are cut only once a continuation line has been joined.
  // From then on the description before the newest piece holds none, and
  // as markers hold no space, none spans the space that joins a piece.
  bool joined = false;
  while (continues_description(input_stream_.peek())) {
    std::string_view line;
    input_stream_.read_line(line, kContinuationPiece);
    const std::string_view piece = line;
    line = skip_spaces(line);
    bool bar_only = false;  // a bar and nothing after it
    if (!line.empty() && line.front() == '|') {
      line.remove_prefix(1);
      // Most often a single space follows the bar.
      if (line.size() >= 2 && line[0] == ' ' && line[1] != ' ') {
        line.remove_prefix(1);
      } else {
        line = skip_spaces(line);
      }
      // A bar before a frame's line: the frame, and the description, end.
      if (!line.empty() && signed_code(line.front()) < 0) {
        if (counting_) [[unlikely]] {
          note_line(piece, line_role::dropped, drop_reason::separator);
        }
        break;
      }
      bar_only = !line.empty() && line.front() == '\n';
    }
    if (counting_) [[unlikely]] {
      note_line(piece, line_role::continuation, drop_reason::none);
    }
    if (bar_only) continue;
    // The newline squeezes to the space that squeezing ends with anyway.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    // append_with_space, with the piece squeezed straight onto the end of
    // the description, for which gathered_ has the room.
    const std::size_t at = join_point(text, size);
    bool may_hold_credit = false;
    size = joined_size(
        at, squeeze_blanks_to(text + at, line, kCreditLead, may_hold_credit));
    if (!joined || may_hold_credit) {
      size = credit_start(std::string_view(text, size), joined ? at : 0);
    }
    joined = true;
  }
  current_.description = std::string_view(text, size);
}

}  // namespace listprep
