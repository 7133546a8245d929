// Decides whether a captured line starts a file entry of a directory
// listing, as opposed to a menu, prompt, header, separator or prose.
#pragma once

#include <cstddef>
#include <string_view>

#include "layouts/line_roles.h"

namespace listprep {

// Returns true when LINE (the captured line cut to its first 80
// characters, newline included when it lies within them) starts a file
// entry.  NAME_WINDOW is how many leading characters the blank-window rule
// examines; 0 means 8.  LINE is not changed.
bool is_listing_line(std::string_view line, std::size_t name_window);

// Says which rule rejects LINE (as is_listing_line takes it): none exactly
// when is_listing_line accepts it.  A line that fails on its first
// characters or on its first word is given what it plainly is when that
// can be seen (blank, a rule or frame, a prompt, a column header, a total,
// a modem message); otherwise the rule that failed names the reason.
drop_reason rejection_reason(std::string_view line, std::size_t name_window);

}  // namespace listprep
