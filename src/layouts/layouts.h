// The layouts a capture's lines are read in: one table of them, with their
// names and help lines, that the command line, --help, the completion, the
// manual page and the README read.
#pragma once

#include <span>
#include <string_view>

#include "settings.h"

namespace listprep {

// One layout.
struct layout_row {
  layout_kind layout;
  std::string_view name;  // as -l names it
  std::string_view help;  // one line for --help and the manual
};

// The layouts, the default first.
std::span<const layout_row> layout_table();

// Sets LAYOUT to the layout called NAME and returns true; returns false
// and leaves LAYOUT unchanged when there is no such layout.
bool find_layout(std::string_view name, layout_kind& layout);

}  // namespace listprep
