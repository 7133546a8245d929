#include "text/string_routines.h"

namespace listprep {

int cut_at_marker(std::string& text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return 1;
  text.resize(at);
  return 0;
}

}  // namespace listprep
