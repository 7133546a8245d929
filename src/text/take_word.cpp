#include "text/string_routines.h"

namespace listprep {

void take_word(std::string& text, std::string& word) {
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
  word.assign(text, 0, end);
  std::size_t next = end < text.size() ? end + 1 : end;
  while (next < text.size() && text[next] == ' ') ++next;
  text.erase(0, next);
  substring(text, text.size(), 1);
}

}  // namespace listprep
