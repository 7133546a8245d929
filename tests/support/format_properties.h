// Properties that the records of every output format have against the
// listing of the same capture.
#pragma once

#include <string>

#include "engine/conversion.h"

namespace listprep::testing {

// Returns an empty string when FILES_BBS, CSV and JSON (the outputs of the
// formats of those names, csv with its header) hold the entries of LISTING
// (a well-formed listing and its console): one record per entry, in order;
// the same name, size and date in every format; each description the text
// of the entry's listing lines after its fields, joined with one space or
// with nothing; csv and json the same fields as UTF-8, csv quoted exactly
// where a field holds a comma, a double quote, CR or LF, and json one
// valid object a line with csv's values, typed; the columns those of the
// default layout's records, csv's header before the first record only,
// size_bytes the size's digits and date_iso a date that agrees with the
// date shown.  Otherwise returns what is wrong.
std::string format_fault(const convert_result& listing,
                         const std::string& files_bbs, const std::string& csv,
                         const std::string& json);

}  // namespace listprep::testing
