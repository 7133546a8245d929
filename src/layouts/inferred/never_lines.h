// Lines that are never entries, whatever the layout: column headings,
// totals and the modem's words.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "layouts/inferred/auto_layout.h"
#include "layouts/inferred/token_shapes.h"
#include "layouts/inferred/words.h"

namespace listprep::inferred {

// A modem's reply or command: "OK", "CONNECT 14400", "NO CARRIER", "ATZ".
bool is_modem_line(const words& w);

// A total: a count of files or bytes, "123 files  4,567,890 bytes".
bool is_total_line(const words& w);

// A word that heads a column ("Name", "Size:", "D/L"), in any case.
bool is_column_word(std::string_view word);

// A row of column headings: "Filename  Size  Date  Description".
bool is_header_row(const words& w);

// A field's label first, of one to three words of letters ending in ":"
// ("PACKAGE NAME:  GConf", "PACKAGE SIZE (compressed):  132 K",
// "DESCRIPTION:"): a line of a record block.
bool is_label_line(const words& w);

}  // namespace listprep::inferred
