// The SQLite catalogue, read back through the SQLite library: what a run
// writes, how a second run adds to it and replaces what it saw before, and
// that a run that fails, or is ended by a signal, leaves it as it was.
#ifdef LISTPREP_SQLITE

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_files.h"

namespace listprep {
namespace {

using testing::read_file;
using testing::scratch_dir;
using testing::shell_quoted;
using testing::split_result;
using testing::write_file;
namespace fs = std::filesystem;

const std::string kCaptureA = "Files\r\nA.ZIP  1  2  x\r\n";
const std::string kCaptureB = "B.ZIP  3  4  y\r\n   more words\r\n";
// The one full date of the three captures: it gives date_iso 1993-01-02, while the "2" and "4" in
// the date column of the others give NULL.
const std::string kCaptureC = "C.ZIP  5  01-02-93  zoo keeper\r\n";

// The cd comes first so that the default newlist.sqlite and the relative names in ARGS lead into
// DIR. ARGS is not quoted, so the shell splits it into words.
split_result run_listprep(const fs::path& dir, const std::string& args) {
  return testing::run_shell_split("cd " + shell_quoted(dir.string()) +
                                      " && " LISTPREP_EXE " " + args +
                                      " < /dev/null",
                                  dir.string() + ".run");
}

// The rows SQL gives from the database at PATH, each as its columns joined
// by "|", rows by newlines; "error: ..." when it cannot be read.
std::string query(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  // Without SQLITE_OPEN_CREATE a missing database is an error, not a new empty file. Writing is
  // allowed because one test sends the text index a command by INSERT. A failed open can still
  // give a handle, which holds the message and has to be closed.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    out = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  char* error = nullptr;
  // sqlite3_exec takes a plain function pointer, so the lambda captures nothing and reaches OUT
  // through the void pointer. Returning 0 asks for the next row; any other value would end the
  // query.
  const auto row = [](void* into, int n, char** values, char**) {
    std::string& text = *static_cast<std::string*>(into);
    for (int i = 0; i < n; ++i) {
      if (i > 0) text += '|';
      // A SQL NULL arrives as a null pointer, which must not be appended to a string.
      text += values[i] != nullptr ? values[i] : "NULL";
    }
    text += '\n';
    return 0;
  };
  // Statements separated by semicolons run in turn and their rows are added to one text, so two
  // counts of 1 read "1\n1\n". An error replaces the rows gathered before it.
  if (sqlite3_exec(db, sql.c_str(), row, &out, &error) != SQLITE_OK) {
    out = std::string("error: ") + error;
    sqlite3_free(error);
  }
  sqlite3_close(db);
  return out;
}

TEST(Catalogue, HoldsTheCapturesTheirEntriesAndAFullTextIndex) {
  scratch_dir work;
  write_file(work.path() / "a", kCaptureA);
  write_file(work.path() / "b", kCaptureB);
  const split_result run = run_listprep(work.path(), "-f sqlite a b");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A.ZIP\nB.ZIP\n");
  EXPECT_EQ(run.err, "");
  // The exact list also shows that no journal or temporary file stays behind.
  EXPECT_EQ(work.names(), "a b newlist.sqlite ");
  const fs::path db = work.path() / "newlist.sqlite";
  EXPECT_EQ(query(db, "PRAGMA integrity_check"), "ok\n");
  // This is the schema number that the "schema 2" case further down is refused for not having.
  EXPECT_EQ(query(db, "PRAGMA user_version"), "1\n");
  // The "Files" line is the one counted under lowercase in a; b has no dropped line, since its
  // second line continues an entry. The value of converted_at is compared by its length alone.
  EXPECT_EQ(
      query(db,
            "SELECT name, size, sha256, layout, entries, dropped, "
            "length(converted_at) FROM captures ORDER BY id"),
      "a|23|c7df4e76f33c441e984a11f7a6fd4eb576aae52fc93dd2885241d2e9155e97"
      "e8|design|1|{\"lowercase\":1}|20\n"
      "b|31|0a558dd0401eeee73b2b3c5c95eef290d5945fed0e0ee2706306f6b5d6e7"
      "36d9|design|1|{}|20\n");
  EXPECT_EQ(query(db,
                  "SELECT c.name, e.line, e.name, e.size, e.date, "
                  "e.description, e.size_bytes, e.date_iso, e.fields "
                  "FROM entries e JOIN captures c ON c.id = e.capture "
                  "ORDER BY e.id"),
            "a|2|A.ZIP|1|2|x|1|NULL|{}\n"
            "b|1|B.ZIP|3|4|y more words|3|NULL|{}\n");
  // A word of a description, and a name.
  EXPECT_EQ(query(db,
                  "SELECT name FROM entries_text WHERE entries_text MATCH "
                  "'words'"),
            "B.ZIP\n");
  // "name:A" limits the match to the name column. The join relies on the index using entries.id as
  // its rowid.
  EXPECT_EQ(query(db,
                  "SELECT e.line FROM entries_text t JOIN entries e "
                  "ON e.id = t.rowid WHERE entries_text MATCH 'name:A'"),
            "2\n");
}

TEST(Catalogue, ASecondRunReplacesTheCapturesItSawAndAddsTheOthers) {
  scratch_dir work;
  write_file(work.path() / "a", kCaptureA);
  write_file(work.path() / "b", kCaptureB);
  ASSERT_EQ(run_listprep(work.path(), "-q -f sqlite a b").status, 0);
  // b again, under another name and from standard input; c new.
  write_file(work.path() / "c", kCaptureC);
  // run_listprep cannot serve here: its "< /dev/null" comes last on the command line and would
  // override "< b".
  const split_result again =
      testing::run_shell_split("cd " + shell_quoted(work.path().string()) +
                                   " && " LISTPREP_EXE " -q -f sqlite c - < b",
                               work.path().string() + ".run");
  ASSERT_EQ(again.status, 0) << again.err;
  const fs::path db = work.path() / "newlist.sqlite";
  // The second run gets b's bytes under the name "-", and the row named b is gone: a capture is
  // recognised by its content, not its name. The new rows follow a in id order, c before "-".
  EXPECT_EQ(query(db, "SELECT name, entries FROM captures ORDER BY id"),
            "a|1\nc|1\n-|1\n");
  EXPECT_EQ(query(db,
                  "SELECT c.name, e.name, e.date_iso FROM entries e "
                  "JOIN captures c ON c.id = e.capture ORDER BY e.name"),
            "a|A.ZIP|NULL\n-|B.ZIP|NULL\nc|C.ZIP|1993-01-02\n");
  // Four would mean that the first B.ZIP outlived the capture it belonged to.
  EXPECT_EQ(query(db, "SELECT count(*) FROM entries"), "3\n");
  // The text index has lost the rows replaced, and has the new ones.
  EXPECT_EQ(query(db,
                  "SELECT count(*) FROM entries_text WHERE entries_text "
                  "MATCH 'words'"),
            "1\n");
  EXPECT_EQ(query(db,
                  "SELECT name FROM entries_text WHERE entries_text MATCH "
                  "'zoo'"),
            "C.ZIP\n");
  EXPECT_EQ(query(db,
                  "INSERT INTO entries_text(entries_text) "
                  "VALUES('integrity-check'); PRAGMA integrity_check"),
            "ok\n");
}

// A database made by SQL, as another program would make it.
void make_database(const fs::path& path, const std::string& sql) {
  // Unlike query, sqlite3_open creates the file. A failed ASSERT returns from this helper alone,
  // which is why it is void; the calling test goes on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST(Catalogue, ARunThatFailsLeavesTheFileAsItWas) {
  struct {
    const char* label;
    std::string args;
    std::string file;  // what newlist.sqlite holds before: see below
    std::string err;
  } cases[] = {
      {"a capture that cannot be opened", "-f sqlite a missing", "ours",
       "listprep: cannot open missing: No such file or directory\n"},
      {"no entries", "-f sqlite empty", "ours",
       "listprep: no entries found in empty; newlist.sqlite left as it was\n"},
      {"not a database", "-f sqlite a", "text",
       "listprep: newlist.sqlite: file is not a database\n"},
      {"another program's database", "-f sqlite a", "foreign",
       "listprep: newlist.sqlite: not a catalogue of listprep's\n"},
      {"a catalogue of another schema", "-f sqlite a", "schema 2",
       "listprep: newlist.sqlite: a catalogue of schema 2, not 1\n"},
      {"an empty file", "-f sqlite a", "empty",
       "listprep: newlist.sqlite: not a catalogue of listprep's\n"},
      {"a database another run holds", "-f sqlite a", "locked",
       "listprep: newlist.sqlite: database is locked\n"},
      {"standard output", "-f sqlite -o - a", "ours",
       "listprep: -o -: a catalogue cannot be written to standard output\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scratch_dir work;
    write_file(work.path() / "a", kCaptureA);
    // This capture named "empty" has text but no entries. The "empty" in the file column is
    // something else: a database file of no bytes.
    write_file(work.path() / "empty", "no entries here\r\n");
    const fs::path db = work.path() / "newlist.sqlite";
    // The catalogue is made from b, so a failed run that still added a would change the bytes
    // compared below.
    if (c.file == "ours" || c.file == "locked") {
      write_file(work.path() / "b", kCaptureB);
      ASSERT_EQ(run_listprep(work.path(), "-q -f sqlite b").status, 0);
    } else if (c.file == "text") {
      write_file(db, "name,size\r\nA.ZIP,1\r\n");
    } else if (c.file == "foreign") {
      make_database(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
    } else if (c.file == "schema 2") {
      // The application_id is set so that the run gets as far as the schema number. The foreign
      // database has none and gets the other message.
      make_database(db,
                    "PRAGMA application_id = 1280328532; "
                    "PRAGMA user_version = 2; CREATE TABLE captures (id);");
    } else {
      write_file(db, "");
    }
    // Read before the lock is taken and again after the holder is closed. POSIX locks belong to
    // the process, so closing any descriptor of the file in between would drop SQLite's lock.
    const std::string before = read_file(db);
    sqlite3* holder = nullptr;
    if (c.file == "locked") {
      ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
      // BEGIN IMMEDIATE takes the write lock at once without changing a row, so the file's bytes
      // stay the same.
      ASSERT_EQ(
          sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
          SQLITE_OK);
    }
    const std::string names = work.names();
    const split_result run = run_listprep(work.path(), c.args);
    // A null holder is a no-op here; for the locked case, closing rolls back the open transaction.
    sqlite3_close(holder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(read_file(db), before);
    EXPECT_EQ(work.names(), names);
  }
  // A new catalogue that fails is not left behind, nor its temporary file.
  scratch_dir work;
  write_file(work.path() / "a", kCaptureA);
  EXPECT_EQ(run_listprep(work.path(), "-f sqlite a missing").status, 1);
  EXPECT_EQ(work.names(), "a ");
}

TEST(Catalogue, ARunEndedBySigintLeavesTheCatalogueAsItWas) {
  scratch_dir work;
  write_file(work.path() / "a", kCaptureA);
  const fs::path db = work.path() / "newlist.sqlite";
  ASSERT_EQ(run_listprep(work.path(), "-q -f sqlite a").status, 0);
  const std::string rows =
      "SELECT count(*) FROM captures; "
      "SELECT count(*) FROM entries";
  ASSERT_EQ(query(db, rows), "1\n1\n");
  // A run that adds many entries from a pipe, ended while they are written:
  // once the transaction has changed the database (its journal is there).
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "a new catalogue" : "an existing catalogue");
    const fs::path target = fresh ? work.path() / "new.sqlite" : db;
    int feed[2];
    ASSERT_EQ(pipe(feed), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must close its copy of the write end, or it would never see the end of its own
    // input. It leaves by _exit so that it does not run the test program's exit handlers.
    if (child == 0) {
      dup2(feed[0], 0);
      close(feed[0]);
      close(feed[1]);
      if (chdir(work.path().c_str()) != 0) _exit(127);
      execl(LISTPREP_EXE, LISTPREP_EXE, "-q", "-f", "sqlite", "-o",
            target.filename().c_str(), "-", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(feed[0]);
    std::string lines;
    // One batch is about 609 KB, far more than a pipe usually holds, so a write returns only after
    // the child has read most of it.
    for (int i = 0; i < 20000; ++i) {
      lines += "F" + std::to_string(i) + ".ZIP  1  01-01-93  text\r\n";
    }
    // An existing catalogue's journal, or a new one's temporary file, once
    // rows have been written to it.
    const auto journal_seen = [&] {
      for (const auto& e : fs::directory_iterator(work.path())) {
        const std::string name = e.path().filename().string();
        if (name.ends_with("-journal") ||
            (name.starts_with("new.sqlite.") && e.file_size() > 0)) {
          return true;
        }
      }
      return false;
    };
    bool seen = false;
    // The same batch is sent up to 200 times, with a pause of 10 ms after each, until a file shows
    // that writing has begun.
    for (int round = 0; round < 200 && !seen; ++round) {
      ASSERT_EQ(write(feed[1], lines.data(), lines.size()),
                static_cast<ssize_t>(lines.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      seen = journal_seen();
    }
    EXPECT_TRUE(seen);
    // The signal goes out before the pipe is closed: at the end of its input the child could
    // finish and commit first.
    kill(child, SIGINT);
    close(feed[1]);
    int status = 0;
    waitpid(child, &status, 0);
    // The child has to die of the signal itself; an ordinary exit with some status does not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    if (fresh) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(query(db, "PRAGMA integrity_check"), "ok\n");
      EXPECT_EQ(query(db, rows), "1\n1\n");
    }
  }
  // A journal the ended run left is SQLite's to clear: the next run does.
  ASSERT_EQ(run_listprep(work.path(), "-q -f sqlite a").status, 0);
  EXPECT_EQ(query(db, rows), "1\n1\n");
  EXPECT_EQ(work.names(), "a newlist.sqlite ");
}

}  // namespace
}  // namespace listprep

#endif
