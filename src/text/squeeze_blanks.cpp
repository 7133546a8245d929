#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {

std::size_t squeeze_blanks(std::string& text) {
  const std::size_t former = text.size();
  char* const data = text.data();
  std::size_t out = 0;
  bool after_space = false;
  // Branch-free: every byte is written, and the write position moves on
  // unless the byte is a blank that follows another blank.
  for (std::size_t in = 0; in < former; ++in) {
    const char c = data[in];
    const bool blank = signed_code(c) <= 32;
    data[out] = blank ? ' ' : c;
    out += static_cast<std::size_t>(!(blank && after_space));
    after_space = blank;
  }
  text.resize(out);
  // The end of the text counts as one more blank.
  if (!after_space) text.push_back(' ');
  return former + 1;
}

}  // namespace listprep
