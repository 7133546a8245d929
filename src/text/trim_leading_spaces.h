// Leading spaces: the view the conversion's loops take, and the edit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/byte_words.h"

namespace listprep {

// TEXT without its leading spaces (code 32); tabs and other bytes stay.
inline std::string_view skip_spaces(std::string_view text) {
  return text.substr(byte_words::skip(text, ' '));
}
// Removes every space at the start of TEXT.
void trim_leading_spaces(std::string& text);

}  // namespace listprep
