#include <algorithm>

#include "conversion/conversion.h"
#include "text/string_routines.h"

namespace listprep {

void conversion::split_entry() {
  // The fields are taken from a view of the line.  The line holds a
  // newline only at its end, and nothing is taken from there on.
  std::string_view rest = raw_line_;
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  list_entry& entry = current_entry_;
  entry.name.assign(next_word(rest));
  const std::string_view size = next_word(rest);
  // Right-aligned: spaces in front of a short size.
  entry.size.assign(kSizeWidth - std::min(size.size(), kSizeWidth), ' ');
  entry.size.append(size);
  entry.date.assign(next_word(rest).substr(0, kDateLength));
  gather_continuation(rest);
}

}  // namespace listprep
