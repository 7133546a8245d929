#include <algorithm>
#include <cstring>

#include "conversion/conversion.h"
#include "text/string_routines.h"

namespace listprep {

void conversion::split_entry() {
  // The fields are taken from a copy of the line, which stays while the
  // continuation lines are read.  The line holds a newline only at its
  // end, and nothing is taken from there on.
  std::string_view line = raw_line_;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::memcpy(line_copy_.data(), line.data(), line.size());
  std::string_view rest(line_copy_.data(), line.size());
  current_.name = next_word(rest);
  // Right-aligned: spaces in front of a short size.
  const std::string_view size = next_word(rest);
  const std::size_t pad = kSizeWidth - std::min(size.size(), kSizeWidth);
  std::memset(size_text_.data(), ' ', kSizeWidth);
  std::memcpy(size_text_.data() + pad, size.data(), size.size());
  current_.size = std::string_view(size_text_.data(), pad + size.size());
  current_.date_word = next_word(rest);
  current_.date = current_.date_word.substr(0, kDateLength);
  gather_continuation(rest);
}

}  // namespace listprep
