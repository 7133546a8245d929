#include "text/byte_words.h"
#include "text/string_routines.h"

namespace listprep {

std::string_view next_word(std::string_view& text) {
  const std::size_t end = byte_words::find(text, ' ');
  const std::string_view word = text.substr(0, end);
  text = skip_spaces(text.substr(end < text.size() ? end + 1 : end));
  return word;
}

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
