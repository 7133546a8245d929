#include "text/string_routines.h"

namespace listprep {

void insert_at_column(std::string& text, std::string_view insertion,
                      std::size_t column) {
  if (text.size() < column) text.resize(column + 2, ' ');
  text.insert(column, insertion);
}

}  // namespace listprep
