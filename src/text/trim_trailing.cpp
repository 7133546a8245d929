/*
 * Cuts a text in place to the length kept_length gives.
 */
#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {

void trim_trailing(std::string& text) { text.resize(kept_length(text)); }

}  // namespace listprep
