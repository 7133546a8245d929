// Building entries: the fields of an entry taken from a line's mapping,
// its description gathered and the uploader's credit cut.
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
#include "layouts/inferred/sketch.h"
#include "layouts/inferred/token_shapes.h"

namespace listprep::inferred {

// Building entries.

// Appends PIECE to OUT with its blanks and escapes squeezed to single
// spaces, one space before it when OUT is not empty.
void append_squeezed(std::string& out, std::string_view piece);

// The bytes of words [S.begin, S.end) of W, blanks and all.
std::string_view span_text(const words& w, span_of s);

// Fills E's fields from mapping M of W's line.
void fill_fields(auto_entry& e, const words& w, const mapping& m);

// Fills E's name from mapping M of W's line.
void fill_name(auto_entry& e, const words& w, const mapping& m);

// Cuts the uploader credit ("Uploaded by: NAME", "Upl: NAME") off E's
// description, keeping the name as a field.
void cut_credit(auto_entry& e);

// Appends the text of continuation line W to E's description: leading
// bars dropped.
void append_continuation(auto_entry& e, const words& w);

// Takes the catalogue line LINE apart into E: the name field; after it a
// date-shaped field is the date and the longest number the size; numbers
// before it count entries; the longest quoted text, or the unquoted texts
// joined, the description.
void read_csv_entry(std::string_view line, auto_entry& e);

}  // namespace listprep::inferred
