#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {

std::size_t squeeze_blanks(std::string& text) {
  const std::size_t former = text.size();
  std::size_t out = 0;
  bool after_space = false;
  for (std::size_t in = 0; in < former; ++in) {
    const char c = text[in];
    if (signed_code(c) > 32) {
      text[out++] = c;
      after_space = false;
    } else if (!after_space) {
      text[out++] = ' ';
      after_space = true;
    }
  }
  text.resize(out);
  // The end of the text counts as one more blank.
  if (!after_space) text.push_back(' ');
  return former + 1;
}

}  // namespace listprep
