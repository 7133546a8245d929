/*
 * Writes converted captures into a SQLite database, everything inside one transaction. Opening
 * checks or creates the schema and prepares two insert statements; then each capture is begun, fed
 * through the observers, and ended, and a single commit closes the run. The observers and the
 * catalogue share one state object, which holds the connection, the current capture's id, the drop
 * counts and the first error. That error is kept: once it is set, entries are skipped and both
 * ending a capture and committing fail, so the destructor rolls the run back.
 */
#include "output/catalogue.h"

#include <sqlite3.h>

#include <array>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "output/formats.h"
#include "text/code_page_437.h"

namespace listprep {
namespace {

// "LPCT": what the database's application_id says it was made by.
constexpr int kApplicationId = 0x4c504354;

// The indexes a catalogue keeps beside its tables: made after the rows of a
// new catalogue, which is quicker than keeping them up to date row by row.
constexpr const char* kIndexes = R"sql(
CREATE INDEX entries_by_name ON entries(name);
CREATE INDEX entries_by_date ON entries(date_iso);
)sql";

// A capture's sha256 may be NULL, and UNIQUE lets several NULLs stand together, so a capture can
// have its row before its hash is known. entries_text is an external-content index: it reads its
// texts from entries by id, and SQLite does not keep the two in step, so each insert or delete in
// entries needs its counterpart there.
constexpr const char* kSchema = R"sql(
CREATE TABLE captures (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  size INTEGER NOT NULL,
  sha256 TEXT UNIQUE,
  layout TEXT NOT NULL,
  entries INTEGER NOT NULL,
  dropped TEXT NOT NULL,
  converted_at TEXT NOT NULL
);
CREATE TABLE entries (
  id INTEGER PRIMARY KEY,
  capture INTEGER NOT NULL REFERENCES captures(id),
  line INTEGER NOT NULL,
  name TEXT NOT NULL,
  size TEXT NOT NULL,
  date TEXT NOT NULL,
  description TEXT NOT NULL,
  size_bytes INTEGER,
  date_iso TEXT,
  downloads INTEGER,
  flags TEXT NOT NULL,
  fields TEXT NOT NULL
);
CREATE INDEX entries_by_capture ON entries(capture, line);
CREATE VIRTUAL TABLE entries_text USING fts5(
  name, description, content='entries', content_rowid='id');
)sql";

// Closes a statement when it goes.
struct statement_closer {
  void operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
  }
};
using statement = std::unique_ptr<sqlite3_stmt, statement_closer>;

// TEXT, in the capture's bytes, as UTF-8 in BUFFER.
const std::string& utf8_of(std::string_view text, std::string& buffer) {
  // The result is BUFFER itself, so it holds only until the buffer's next use; texts needed at the
  // same time need buffers of their own.
  buffer.clear();
  append_cp437_as_utf8(buffer, text);
  return buffer;
}

std::string now_utc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of gmtime_r.
  gmtime_s(&parts, &now);
#else
  gmtime_r(&now, &parts);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

// Both observers in one object: entries become rows as they arrive, while dropped lines are only
// counted until the capture ends.
class catalogue::state final : public entry_observer, public line_observer {
 public:
  sqlite3* db = nullptr;
  bool in_transaction = false;
  bool fresh = false;  // a new catalogue, its indexes not made yet
  std::string error;
  statement add_entry;
  statement add_text;
  std::int64_t capture = 0;  // the id of the capture begun
  // One counter for each drop_reason, indexed by its value; begin_capture sets them back to zero.
  std::array<std::size_t, std::size(kReasonWords)> dropped{};
  // Members, not locals, because the bindings point into them without copying; one for each
  // column, since all are bound at once.
  std::string name_utf8, size_utf8, date_utf8, text_utf8, flags_utf8;
  std::string fields_json;

  ~state() override {
    // The statements go before the connection: sqlite3_close refuses to close while any is
    // unfinalized, and the members' own destructors would run only after this body.
    add_entry.reset();
    add_text.reset();
    if (db != nullptr) {
      if (in_transaction)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
  }

  // False, with error set to the database's reason, unless CODE is OK
  // (or DONE, a statement's end).
  bool check(int code) {
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) {
      return true;
    }
    // Only the first failure is recorded, so later ones that follow from it do not hide the cause.
    if (error.empty()) {
      error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
    return false;
  }
  bool run(const char* sql) {
    return check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
  }
  bool prepare(const char* sql, statement& into) {
    sqlite3_stmt* made = nullptr;
    const bool ok = check(sqlite3_prepare_v2(db, sql, -1, &made, nullptr));
    into.reset(made);
    return ok;
  }
  // The single whole number SQL gives, or -1.
  std::int64_t number(const char* sql) {
    // A stored -1 and a failure look alike here; the caller tells them apart by looking at error.
    statement query;
    if (!prepare(sql, query)) return -1;
    const int code = sqlite3_step(query.get());
    if (!check(code) || code != SQLITE_ROW) return -1;
    return sqlite3_column_int64(query.get(), 0);
  }
  bool bind_text(sqlite3_stmt* s, int at, const std::string& text) {
    // SQLITE_STATIC makes no copy, so TEXT must stay alive and unchanged until step() clears the
    // bindings. An empty string is bound as empty text, not NULL, because data() is never null;
    // the NOT NULL columns depend on that.
    return check(sqlite3_bind_text(
        s, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
  }
  bool step(sqlite3_stmt* s) {
    // The result is checked before the reset, while the connection still holds this step's
    // message. Clearing the bindings drops the pointers to the caller's strings and puts every
    // parameter back to NULL for the next row.
    const bool ok = check(sqlite3_step(s));
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
  }

  void entry(std::size_t /*entry*/, const record_fields& fields) override {
    // An observer cannot return a failure, so after one the remaining entries are passed over and
    // end_capture reports it.
    if (!error.empty()) return;
    sqlite3_stmt* s = add_entry.get();
    sqlite3_bind_int64(s, 1, capture);
    sqlite3_bind_int64(s, 2, static_cast<std::int64_t>(fields.line));
    bind_text(s, 3, utf8_of(fields.name, name_utf8));
    bind_text(s, 4, utf8_of(fields.size, size_utf8));
    bind_text(s, 5, utf8_of(fields.date, date_utf8));
    bind_text(s, 6, utf8_of(fields.description, text_utf8));
    // An absent size, date value or download count is simply not bound: the parameter is still
    // NULL from the last step(), so the column becomes NULL rather than repeating the previous
    // entry's value.
    if (fields.size_bytes) {
      sqlite3_bind_int64(s, 7, static_cast<std::int64_t>(*fields.size_bytes));
    }
    char iso[10];
    if (fields.date_value) {
      // The length is given as 10, the whole of the array, so no terminating NUL is needed.
      sqlite3_bind_text(s, 8, iso_date(*fields.date_value, iso).data(), 10,
                        SQLITE_TRANSIENT);
    }
    if (fields.downloads) {
      sqlite3_bind_int64(s, 9, static_cast<std::int64_t>(*fields.downloads));
    }
    bind_text(s, 10, utf8_of(fields.flags, flags_utf8));
    fields_json = "{}";
    if (!fields.fields.empty()) {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      std::string key;
      std::string value;
      for (const record_pair& pair : fields.fields) {
        // Key and value have separate buffers because both references are in use within the one
        // assignment. A key that comes twice keeps its first position and takes the last value.
        object[utf8_of(pair.first, key)] = utf8_of(pair.second, value);
      }
      fields_json = object.dump();
    }
    bind_text(s, 11, fields_json);
    if (!step(s)) return;
    sqlite3_stmt* t = add_text.get();
    // The id just given to the entry becomes the rowid of its text, which ties the index to the
    // row; no other insert may come between the two. The name and description are the very strings
    // stored in entries, as a later removal from the index requires.
    sqlite3_bind_int64(t, 1, sqlite3_last_insert_rowid(db));
    bind_text(t, 2, name_utf8);
    bind_text(t, 3, text_utf8);
    step(t);
  }

  void line(std::size_t /*line*/, line_role role, drop_reason reason,
            std::size_t /*entry*/) override {
    if (role == line_role::dropped) ++dropped[static_cast<std::size_t>(reason)];
  }
};

catalogue::catalogue(std::unique_ptr<state> rows) : state_(std::move(rows)) {}
// Defined here, where state is a complete type, as the unique_ptr needs to delete it.
catalogue::~catalogue() = default;

std::unique_ptr<catalogue> catalogue::open(const std::string& path, bool fresh,
                                           std::string& error) {
  auto s = std::make_unique<state>();
  // Never creates a file: a fresh one was made already.
  const int opened =
      sqlite3_open_v2(path.c_str(), &s->db, SQLITE_OPEN_READWRITE, nullptr);
  // Each early return from here on destroys the state, which closes the connection and rolls back
  // a transaction if one was begun.
  if (!s->check(opened)) {
    error = s->error;
    return nullptr;
  }
  // Lets a statement wait up to 1000 ms for another connection's lock before it fails as busy.
  sqlite3_busy_timeout(s->db, 1000);
  // A cache that holds the indexes' pages as a large run adds to them
  // (24 MiB, in the program's memory bound).  A new catalogue is a
  // temporary file, removed if the run fails: it needs no journal to be
  // rolled back, and is written out as a new listing is, without waiting
  // for the disk; an existing one waits, so that a commit is lasting.
  s->run("PRAGMA cache_size = -24576");
  // Set before BEGIN, since SQLite does not change these two settings inside a transaction.
  if (fresh) s->run("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
  s->fresh = fresh;
  // SQLite may open a write-protected file read-only although read and write were asked for, so a
  // successful open does not show that the file can be written.
  if (sqlite3_db_readonly(s->db, "main") == 1) {
    error = "the file is read-only";
    return nullptr;
  }
  // IMMEDIATE takes the write lock now, so no other writer can change the database between the
  // checks below and the run's own rows.
  bool ok = s->run("BEGIN IMMEDIATE");
  s->in_transaction = ok;
  if (ok && fresh) {
    ok = s->run(kSchema) &&
         s->run(("PRAGMA application_id = " + std::to_string(kApplicationId) +
                 "; PRAGMA user_version = " + std::to_string(kCatalogueSchema))
                    .c_str());
  } else if (ok) {
    const std::int64_t id = s->number("PRAGMA application_id");
    const std::int64_t version = s->number("PRAGMA user_version");
    // Looked at first, because a failed query also gives -1 and would otherwise be reported as a
    // wrong id. An ordinary SQLite database has application_id 0 and is turned away by the next
    // test.
    if (!s->error.empty()) {
      ok = false;
    } else if (id != kApplicationId) {
      s->error = "not a catalogue of listprep's";
      ok = false;
    } else if (version != kCatalogueSchema) {
      s->error = "a catalogue of schema " + std::to_string(version) + ", not " +
                 std::to_string(kCatalogueSchema);
      ok = false;
    }
  }
  ok = ok &&
       s->prepare(
           "INSERT INTO entries (capture, line, name, size, date, "
           "description, size_bytes, date_iso, downloads, flags, "
           "fields) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           s->add_entry) &&
       s->prepare(
           "INSERT INTO entries_text (rowid, name, description) "
           "VALUES (?, ?, ?)",
           s->add_text);
  if (!ok) {
    error = s->error;
    return nullptr;
  }
  // make_unique cannot reach the private constructor, hence the plain new.
  return std::unique_ptr<catalogue>(new catalogue(std::move(s)));
}

bool catalogue::begin_capture(std::string_view name, std::string_view layout) {
  state& s = *state_;
  s.dropped = {};
  // The row is made first, with size 0, no entries and '{}' for the drops, because the entries
  // need its id; end_capture fills in the real values. sha256 is left NULL until then.
  statement add;
  if (!s.prepare("INSERT INTO captures (name, size, layout, entries, dropped, "
                 "converted_at) VALUES (?, 0, ?, 0, '{}', ?)",
                 add)) {
    return false;
  }
  std::string utf8;
  const std::string layout_text(layout);
  const std::string when = now_utc();
  s.bind_text(add.get(), 1, utf8_of(name, utf8));
  s.bind_text(add.get(), 2, layout_text);
  s.bind_text(add.get(), 3, when);
  if (!s.step(add.get())) return false;
  s.capture = sqlite3_last_insert_rowid(s.db);
  return true;
}

entry_observer& catalogue::entries() { return *state_; }
line_observer& catalogue::lines() { return *state_; }

bool catalogue::end_capture(std::uint64_t size, std::string_view sha,
                            std::size_t entries) {
  state& s = *state_;
  if (!s.error.empty()) return false;
  // The rows of the same bytes converted before go, their text index with
  // them.
  const std::string sha_text(sha);
  // The capture being ended is not found here, as its own sha256 is still NULL. The column is
  // UNIQUE, so at most one older row matches, possibly one from earlier in this same run.
  statement old;
  if (!s.prepare("SELECT id FROM captures WHERE sha256 = ?", old)) return false;
  s.bind_text(old.get(), 1, sha_text);
  std::vector<std::int64_t> replaced;
  for (int code = sqlite3_step(old.get()); code == SQLITE_ROW;
       code = sqlite3_step(old.get())) {
    replaced.push_back(sqlite3_column_int64(old.get(), 0));
  }
  for (const std::int64_t id : replaced) {
    statement forget_text;
    statement forget_entries;
    statement forget_capture;
    if (!s.prepare("INSERT INTO entries_text (entries_text, rowid, name, "
                   "description) SELECT 'delete', id, name, description "
                   "FROM entries WHERE capture = ?",
                   forget_text) ||
        !s.prepare("DELETE FROM entries WHERE capture = ?", forget_entries) ||
        !s.prepare("DELETE FROM captures WHERE id = ?", forget_capture)) {
      return false;
    }
    // The order matters: the index's 'delete' rows are built from the names and descriptions in
    // entries, so they must be written before those entries go. The capture's row goes last, after
    // the entries that refer to it.
    for (sqlite3_stmt* step :
         {forget_text.get(), forget_entries.get(), forget_capture.get()}) {
      sqlite3_bind_int64(step, 1, id);
      if (!s.step(step)) return false;
    }
  }
  nlohmann::ordered_json dropped = nlohmann::ordered_json::object();
  // Starts at 1 because reason 0 is none, whose word is empty. Three blank lines and one header
  // give {"blank":3,"header":1}; reasons with no lines are left out.
  for (std::size_t r = 1; r < s.dropped.size(); ++r) {
    if (s.dropped[r] > 0) dropped[std::string(kReasonWords[r])] = s.dropped[r];
  }
  const std::string dropped_text = dropped.dump();
  statement done;
  // Comes after the removal above: setting the hash while an older row still held it would break
  // the UNIQUE rule.
  if (!s.prepare("UPDATE captures SET size = ?, sha256 = ?, entries = ?, "
                 "dropped = ? WHERE id = ?",
                 done)) {
    return false;
  }
  sqlite3_bind_int64(done.get(), 1, static_cast<std::int64_t>(size));
  s.bind_text(done.get(), 2, sha_text);
  sqlite3_bind_int64(done.get(), 3, static_cast<std::int64_t>(entries));
  s.bind_text(done.get(), 4, dropped_text);
  sqlite3_bind_int64(done.get(), 5, s.capture);
  return s.step(done.get());
}

bool catalogue::commit() {
  state& s = *state_;
  if (!s.error.empty()) return false;
  // The insert statements end here, so no entries can be added after a commit.
  s.add_entry.reset();
  s.add_text.reset();
  // The name and date indexes are built inside the transaction, over all the run's rows at once;
  // an existing catalogue already has them.
  if (s.fresh && !s.run(kIndexes)) return false;
  if (!s.run("COMMIT")) return false;
  // Cleared only once COMMIT has succeeded; after a failure the destructor still rolls back.
  s.in_transaction = false;
  return true;
}

const std::string& catalogue::error() const { return state_->error; }

}  // namespace listprep
