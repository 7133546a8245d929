// How each line of a capture was read, a line of text for each:
// "CAPTURE:LINE: ROLE[: REASON][: NAME]", such as
// "area4.txt:21: dropped: prompt" or "area4.txt:22: entry: ZOO210.EXE".
// Made from what the conversion tells its observers, the same report the
// web page shows.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "engine/conversion.h"
#include "io/listing_output.h"
#include "layouts/line_roles.h"

namespace listprep {

class explanation final : public line_observer, public entry_observer {
 public:
  // Writes to OUT the lines of the capture called NAME.
  explanation(byte_sink& out, std::string_view name) : out_(out), name_(name) {}

  void line(std::size_t line, line_role role, drop_reason reason,
            std::size_t entry) override;
  void entry(std::size_t entry, const record_fields& fields) override;
  // Writes the lines still waiting for their entry's name: after the
  // capture's last line.  False when OUT could not be written.
  bool finish();

 private:
  struct report {
    std::size_t line;
    line_role role;
    drop_reason reason;
    std::size_t entry;
  };
  // The name of ENTRY, if it has been written; nullptr if not.
  const std::string* name_of(std::size_t entry) const;
  void write(const report& r, const std::string* name);
  // Writes the waiting lines that can be written now.
  void drain();

  byte_sink& out_;
  std::string name_;
  // Lines are reported in order; an entry's name may come before its lines
  // (an area read by the inferred rules) or after them (the default
  // layout's rules, which report a line as they read it).
  std::deque<report> waiting_;
  std::deque<std::pair<std::size_t, std::string>> names_;
  std::string text_;
  bool failed_ = false;
};

}  // namespace listprep
