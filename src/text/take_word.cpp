#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

void take_word(std::string& text, std::string& word) {
  const std::string_view all = text;
  const std::size_t newline = all.find('\n');
  std::string_view rest = all.substr(0, newline);
  word = next_word(rest);
  if (newline != std::string_view::npos && word.size() == newline) {
    // The newline ended the word: the text goes on after it, up to the
    // next newline.
    rest = skip_spaces(all.substr(newline + 1));
    rest = rest.substr(0, rest.find('\n'));
  }
  text = std::string(rest);
}

}  // namespace listprep
