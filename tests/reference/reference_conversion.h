// A plain, line-at-a-time conversion with its own byte tests and string
// editing, kept as an oracle: the streaming conversion in the library must
// give exactly the same listing and console text for every capture.
#pragma once

#include <string>
#include <string_view>

namespace listprep::reference {

struct result {
  std::string listing;
  std::string console;
};

// Converts CAPTURE with the built-in settings, the slow and obvious way;
// with SCREEN, each line as the screen showed it.
result convert(std::string_view capture, bool screen = false);

}  // namespace listprep::reference
