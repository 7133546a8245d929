// A catalogue of many captures in one SQLite database: a table of the
// captures, a table of their entries (with where each came from), indexes
// on name and date, and a full-text index over names and descriptions that
// the writer keeps in step.  A run writes in one transaction, so that a run
// that fails or is ended leaves the database as it was; a capture converted
// again (the same bytes, by their SHA-256) replaces its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "layouts/line_roles.h"

namespace listprep {

// The schema's version, kept in the database's user_version; a database
// of another version, or not made by this program, is never written.
inline constexpr int kCatalogueSchema = 1;

class catalogue {
 public:
  // Opens the database at PATH for a run: one just created (empty, FRESH)
  // is given the schema; an existing one must be a catalogue of this
  // schema.  Starts the run's transaction.  Returns nullptr and sets ERROR
  // to the reason when it cannot.
  static std::unique_ptr<catalogue> open(const std::string& path, bool fresh,
                                         std::string& error);
  // Rolls back whatever was not committed.
  ~catalogue();
  catalogue(const catalogue&) = delete;
  catalogue& operator=(const catalogue&) = delete;

  // Starts the rows of a capture called NAME, read in LAYOUT.
  bool begin_capture(std::string_view name, std::string_view layout);
  // The observers that give the capture begun its entries and the reasons
  // its lines were dropped.
  entry_observer& entries();
  line_observer& lines();
  // Ends the capture begun: SIZE bytes whose SHA-256 is SHA, ENTRIES
  // entries.  A capture of the same bytes converted before loses its rows
  // to this one.
  bool end_capture(std::uint64_t size, std::string_view sha,
                   std::size_t entries);
  // Makes the run's changes lasting.
  bool commit();
  // Why the last call that returned false failed.
  const std::string& error() const;

  class state;

 private:
  explicit catalogue(std::unique_ptr<state> rows);
  std::unique_ptr<state> state_;
};

}  // namespace listprep
