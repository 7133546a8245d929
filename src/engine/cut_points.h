// Where a capture may be cut into parts that convert to the same listing
// alone, one after the other, as the whole capture does at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace listprep {

// The first safe cut in WINDOW at or after FROM, or npos when WINDOW holds
// none there.  A cut is safe at a line start L whose line begins with a
// byte above a space (as the screen shows it, when SCREEN says the capture
// is replayed) and whose preceding line (its line end and any CRs in it
// counted) is shorter than a continuation piece: the conversion then reads
// L as a new line whatever came before it.  Lines end with LF, or with CR
// alone when CR_ENDS_LINES; WINDOW_STARTS_LINE says that WINDOW's first
// byte starts a line, without which a preceding line must be seen whole.
// With SCREEN, a line must be seen whole too.
std::size_t find_cut(std::string_view window, std::size_t from,
                     bool cr_ends_lines, bool window_starts_line,
                     bool screen = false);

}  // namespace listprep
