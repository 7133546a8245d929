#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

std::string_view skip_spaces(std::string_view text) {
  return text.substr(byte_words::skip(text, ' '));
}

void trim_leading_spaces(std::string& text) {
  text.erase(0, text.size() - skip_spaces(text).size());
}

}  // namespace listprep
