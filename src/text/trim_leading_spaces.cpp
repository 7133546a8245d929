/*
 * Erases from the front as many bytes as skip_spaces drops.
 */
#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

void trim_leading_spaces(std::string& text) {
  text.erase(0, text.size() - skip_spaces(text).size());
}

}  // namespace listprep
