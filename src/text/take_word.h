// Words of a line: the view the splitting takes, and the edit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/byte_words.h"
#include "text/trim_leading_spaces.h"

namespace listprep {

// The leading word of TEXT, a line without its newline: the bytes up to
// the first space or the end (tabs belong to the word).  TEXT is left
// holding what follows the space that ended the word and the spaces after
// it; a text that begins with a space gives an empty word.
inline std::string_view next_word(std::string_view& text) {
  const std::size_t end = byte_words::find(text, ' ');
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end < text.size() ? end + 1 : end);
  // Fields are most often two spaces apart: one more to skip.
  if (text.size() >= 2 && text[0] == ' ' && text[1] != ' ') {
    text.remove_prefix(1);
  } else {
    text = skip_spaces(text);
  }
  return word;
}
// Moves the leading word of TEXT (up to a space, newline or the end) into
// WORD, then drops from TEXT the word, the one character that ended it,
// the spaces after it, and everything from the next newline on.
void take_word(std::string& text, std::string& word);

}  // namespace listprep
