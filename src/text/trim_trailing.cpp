#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {

void trim_trailing(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && !is_kept(text[end - 1])) --end;
  if (end > 0) text.resize(end);
}

}  // namespace listprep
