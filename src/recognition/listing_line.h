// Decides whether a captured line starts a file entry of a directory
// listing, as opposed to a menu, prompt, header, separator or prose.
#pragma once

#include <cstddef>
#include <string_view>

namespace listprep {

// Returns true when LINE (the captured line cut to its first 80
// characters, newline included when it lies within them) starts a file
// entry.  NAME_WINDOW is how many leading characters the blank-window rule
// examines; 0 means 8.  LINE is not changed.
bool is_listing_line(std::string_view line, std::size_t name_window);

}  // namespace listprep
