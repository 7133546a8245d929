// Runs the real executable in a fresh directory and compares its exit
// status, standard output, standard error and the files it leaves byte for
// byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "layouts/layouts.h"
#include "output/formats.h"
#include "support/scratch_files.h"

namespace fs = std::filesystem;

namespace {

using listprep::testing::kTimeout;
using listprep::testing::read_file;
using listprep::testing::scratch_dir;
using listprep::testing::snapshot;
using listprep::testing::split_result;
using listprep::testing::write_file;

using files = std::map<std::string, std::string>;

// Runs listprep with ARGS (already quoted for the shell) in DIR.  With
// INPUT set, standard input is a pipe that carries it; otherwise it is
// empty.
split_result run_listprep(const fs::path& dir, const std::string& args,
                          const std::string* input = nullptr) {
  // The input is kept beside DIR, not in it: described and names list what DIR holds, and this
  // file would count as one the program left.
  const std::string stdin_file = dir.string() + ".in";
  write_file(stdin_file, input != nullptr ? *input : "");
  // The feed stands before the program, which gives "cat 'x.in' | PROGRAM ARGS" or "< 'x.in'
  // PROGRAM ARGS". ARGS comes last, so a redirection in it, such as "- <a", overrides this one. An
  // INPUT that is set but empty still makes a pipe; a null one makes a redirected empty file.
  const std::string feed = input != nullptr ? "cat '" + stdin_file + "' | "
                                            : "< '" + stdin_file + "' ";
  // The whole text goes to a shell, so ARGS may hold pipes and redirections of its own. With "big
  // | head -1" the program is then one part of a pipeline, and the status is that of the last
  // part.
  split_result result = listprep::testing::run_shell_split(
      "cd '" + dir.string() + "' && " + feed + kTimeout +
          "'" LISTPREP_EXE "' " + args,
      dir);
  fs::remove(stdin_file);
  return result;
}

// Files are named by their path; a name ending in "/" is a folder.  Some
// suffixes stand for what a file is beside its bytes: "NAME@link" a
// symbolic link NAME to the value, "NAME@mode" NAME's permission bits in
// octal, "NAME@owner" its owner and group as "UID:GID", "NAME@attr" one of
// its extended attributes as "KEY=VALUE", "NAME@acl" its access ACL as
// "TAG:ID:PERMS,..." (tags u, g, m, o; no id for the file's own user and
// group; the permission bits as one octal digit), "NAME@chardev" a
// character device NAME with the value's "MAJOR,MINOR".
constexpr std::string_view kLink = "@link";
// This suffix and the next three are applied by put_attributes once put_files has made every file.
// Links and devices are made by put_files itself, since there is no plain file behind them.
constexpr std::string_view kMode = "@mode";
constexpr std::string_view kOwner = "@owner";
constexpr std::string_view kAttr = "@attr";
constexpr std::string_view kAcl = "@acl";
constexpr std::string_view kCharDevice = "@chardev";

// The file a name with SUFFIX stands for.
std::string without(const std::string& name, std::string_view suffix) {
  // NAME must end in SUFFIX; the callers test that with ends_with first. "newlist.dat@mode" has 16
  // characters and "@mode" 5, which leaves the first 11, "newlist.dat".
  return name.substr(0, name.size() - suffix.size());
}

// An access ACL's text as the system keeps it in system.posix_acl_access.
std::string acl_bytes(const std::string& text) {
  // Writes the lowest byte first, whatever the byte order of the machine: 1234 in four bytes is d2
  // 04 00 00.
  auto put = [](std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i));
  };
  // After the four bytes of the version comes an entry of eight bytes for each item: tag in two,
  // permissions in two, id in four. "u::6,g::4,o::4" gives 4 + 3 * 8 = 28 bytes.
  std::string bytes;
  put(bytes, 2, 4);  // the format's version
  std::stringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    // In "u:1234:6" the colons are at 1 and 6, so the id is the four characters from 2 on. In
    // "u::6" they are at 1 and 2, and the id is empty. Both colons are expected to be there;
    // nothing checks for them.
    const std::size_t first = entry.find(':');
    const std::size_t second = entry.find(':', first + 1);
    const std::string id = entry.substr(first + 1, second - first - 1);
    const char tag = entry[0];
    // The tag's code depends on whether an id is given: "u::6" is the file's owner, 0x01, and
    // "u:1234:6" a named user, 0x02. A letter other than u, g or m counts as others. Entries are
    // written in the order of the text, and the kernel wants them as owner, named users, group,
    // named groups, mask, others, so a new case has to list them that way.
    const int code = tag == 'u'   ? (id.empty() ? 0x01 : 0x02)
                     : tag == 'g' ? (id.empty() ? 0x04 : 0x08)
                     : tag == 'm' ? 0x10
                                  : 0x20;
    put(bytes, static_cast<std::uint64_t>(code), 2);
    put(bytes, std::stoul(entry.substr(second + 1)), 2);
    // Entries without an id carry all ones in the id field, the value the format uses for an
    // undefined id.
    put(bytes, id.empty() ? 0xffffffffu : std::stoul(id), 4);
  }
  return bytes;
}

// The text acl_bytes takes, of BYTES.
std::string acl_text(const std::string& bytes) {
  // The reverse of put in acl_bytes: it goes from the last byte down, moving the value up by eight
  // bits each time, so d2 04 00 00 gives 1234. The cast to unsigned char keeps a byte such as d2
  // from being extended with its sign.
  auto get = [&](std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = value << 8 | static_cast<unsigned char>(
                               bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  std::string text;
  // Starts after the version and stops when fewer than eight bytes remain. The six characters
  // "(none)" that attribute returns for a missing ACL therefore give an empty text, which differs
  // from any ACL a case expects.
  for (std::size_t at = 4; at + 8 <= bytes.size(); at += 8) {
    const std::uint64_t code = get(at, 2);
    // The codes for owner and named user are 1 and 2, those for group and named group 4 and 8, so
    // two comparisons cover both pairs. The id, not the letter, tells the two of a pair apart.
    const char tag = code <= 0x02   ? 'u'
                     : code <= 0x08 ? 'g'
                     : code == 0x10 ? 'm'
                                    : 'o';
    // The id is printed for named users and groups alone. For the others it holds the undefined
    // value, which would show as 4294967295 and not compare equal to the text in the table.
    const bool named = code == 0x02 || code == 0x08;
    if (!text.empty()) text += ',';
    text += std::string(1, tag) + ":" +
            (named ? std::to_string(get(at + 4, 4)) : "") + ":" +
            std::to_string(get(at + 2, 2));
  }
  return text;
}

// Whether files in DIR can carry user attributes and ACLs.
bool keeps_attributes(const fs::path& dir) {
  // Support is found by trying, as it depends on the file system the scratch directory is on. The
  // probe is removed whatever the result, so it does not show among the files a case leaves.
  const fs::path probe = dir / ".probe";
  write_file(probe, "");
  const std::string acl = acl_bytes("u::6,g::4,o::4");
  // Both kinds have to work. The ACL tried says no more than mode 644 does, so it needs no user or
  // group to exist.
  const bool kept = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0 &&
                    setxattr(probe.c_str(), "system.posix_acl_access",
                             acl.data(), acl.size(), 0) == 0;
  fs::remove(probe);
  return kept;
}

// Makes the character device MAJOR,MINOR at PATH, if this process may make
// devices and open them for writing; returns whether it could.
bool make_device(const fs::path& path, const std::string& numbers) {
  // "1,3" is cut at the comma into major 1 and minor 3. A text without a comma is not expected:
  // npos + 1 is 0, and the whole text would be read for both.
  const std::size_t comma = numbers.find(',');
  const dev_t device =
      makedev(static_cast<unsigned>(std::stoul(numbers.substr(0, comma))),
              static_cast<unsigned>(std::stoul(numbers.substr(comma + 1))));
  // Making a device takes a privilege that an ordinary user lacks. That is a reason to skip the
  // case and not to fail it, so the error goes back as false.
  if (mknod(path.c_str(), S_IFCHR | 0666, device) != 0) return false;
  // A node can be made and still be of no use: on a file system mounted without devices the open
  // fails. Opening it once for writing shows that the program will be able to do the same.
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Makes the files CONTENTS names in DIR; returns false when one of them
// is of a kind this process cannot make here.
bool put_files(const fs::path& dir, const files& contents) {
  // The map is walked in the order of the names, but no case depends on that: each branch makes
  // the folders it needs, and making one that exists is no error.
  for (const auto& [name, bytes] : contents) {
    if (name.ends_with(kLink)) {
      const fs::path link = dir / without(name, kLink);
      fs::create_directories(link.parent_path());
      // The value is stored as the link's text and is not looked up, so a link may lead to nothing
      // yet, to another link, or round in a loop, as some cases want. A relative text counts from
      // the link's own folder: "keep/step@link" with "list.dat" leads to keep/list.dat.
      fs::create_symlink(bytes, link);
    } else if (name.ends_with(kCharDevice)) {
      // Files made before this one stay where they are; the caller gives up the case and its
      // scratch directory with it.
      if (!make_device(dir / without(name, kCharDevice), bytes)) return false;
    } else if (name.ends_with(kMode) || name.ends_with(kOwner) ||
               name.ends_with(kAttr) || name.ends_with(kAcl)) {
      continue;  // once the files are there
    } else if (name.ends_with('/')) {
      fs::create_directories(dir / name);
    } else {
      fs::create_directories((dir / name).parent_path());
      write_file(dir / name, bytes);
    }
  }
  return true;
}

// Sets the modes, owners, attributes and ACLs that CONTENTS names for
// files put_files made.
void put_attributes(const fs::path& dir, const files& contents) {
  // The suffixes of one file come in the order of the map: @acl, @attr, @mode, @owner. The chown
  // is thus the last step, and chown may clear the set-user-ID and set-group-ID bits. No case
  // gives a file both such a bit and an owner; one that did would find the bit gone before the
  // program ran.
  for (const auto& [name, value] : contents) {
    if (name.ends_with(kMode)) {
      const fs::path file = dir / without(name, kMode);
      // Base 8 makes "2775" the mode 02775. A failed ASSERT leaves this function but not the test,
      // so the case still runs and may report further differences that follow from the first.
      ASSERT_EQ(chmod(file.c_str(),
                      static_cast<mode_t>(std::stoul(value, nullptr, 8))),
                0);
    } else if (name.ends_with(kOwner)) {
      // "1234:2345" is cut at the colon into user 1234 and group 2345. The numbers need no account
      // on the machine, but giving a file away takes root, so the table skips cases with an owner
      // for anyone else.
      const fs::path file = dir / without(name, kOwner);
      const std::size_t colon = value.find(':');
      ASSERT_EQ(chown(file.c_str(),
                      static_cast<uid_t>(std::stoul(value.substr(0, colon))),
                      static_cast<gid_t>(std::stoul(value.substr(colon + 1)))),
                0);
    } else if (name.ends_with(kAttr)) {
      const fs::path file = dir / without(name, kAttr);
      // Cut at the first "=", so the value may hold blanks or further "=" signs: "user.origin=area
      // 4" sets user.origin to the six bytes "area 4".
      const std::size_t equals = value.find('=');
      const std::string data = value.substr(equals + 1);
      ASSERT_EQ(setxattr(file.c_str(), value.substr(0, equals).c_str(),
                         data.data(), data.size(), 0),
                0)
          << std::strerror(errno);
    } else if (name.ends_with(kAcl)) {
      const fs::path file = dir / without(name, kAcl);
      const std::string data = acl_bytes(value);
      ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", data.data(),
                         data.size(), 0),
                0)
          << std::strerror(errno);
    }
  }
}

// The value of the extended attribute KEY of PATH, or "(none)".
std::string attribute(const fs::path& path, const std::string& key) {
  // The buffer bounds what can be read: a value of more than 4096 bytes makes getxattr fail and
  // reads as "(none)", the same as an attribute that is missing. The values in the table are far
  // shorter.
  std::string value(4096, '\0');
  const ssize_t size =
      getxattr(path.c_str(), key.c_str(), value.data(), value.size());
  if (size < 0) return "(none)";
  // The length comes from getxattr and not from a terminating zero, since an ACL is binary and has
  // zero bytes in the middle.
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// The files in DIR as put_files takes them: links as links, never followed,
// devices as devices, and the modes, owners, attributes and ACLs of the
// files that EXPECTED asks about.
files described(const fs::path& dir, const files& expected) {
  files found;
  // By default the iterator does not enter folders through links, so a link shows as one item.
  for (auto e = fs::recursive_directory_iterator(dir);
       e != fs::recursive_directory_iterator(); ++e) {
    const std::string name = e->path().lexically_relative(dir).generic_string();
    // Links are tested for first, because is_directory and is_character_file look at what a link
    // leads to. Later in the chain, a link to a folder would be described as the folder, and
    // "link" replaced by a plain file could not be told from a link kept.
    if (e->is_symlink()) {
      found[name + std::string(kLink)] = fs::read_symlink(e->path()).string();
    } else if (e->is_directory()) {
      found[name + "/"] = "";
    } else if (e->is_character_file()) {
      // lstat describes the node itself, and st_rdev holds the device it stands for, so
      // "null@chardev" comes back as "1,3" while it is still the null device. A listing renamed
      // over it would show as a plain file "null" instead.
      struct stat st {};
      lstat(e->path().c_str(), &st);
      found[name + std::string(kCharDevice)] =
          std::to_string(major(st.st_rdev)) + "," +
          std::to_string(minor(st.st_rdev));
    } else {
      found[name] = read_file(e->path());
    }
  }
  // Modes, owners, attributes and ACLs are looked up just where EXPECTED names them. Those of
  // other files depend on the umask and on who runs the tests, and are left out of the comparison.
  for (const auto& [name, value] : expected) {
    if (name.ends_with(kAttr)) {
      // The key comes from the expected text and the value from the file. If the program lost the
      // attribute, the result is "user.origin=(none)", which the comparison prints beside the
      // value wanted.
      const std::string key = value.substr(0, value.find('='));
      found[name] = key + "=" + attribute(dir / without(name, kAttr), key);
      continue;
    }
    if (name.ends_with(kAcl)) {
      found[name] = acl_text(
          attribute(dir / without(name, kAcl), "system.posix_acl_access"));
      continue;
    }
    const bool mode = name.ends_with(kMode);
    if (!mode && !name.ends_with(kOwner)) continue;
    const std::string file = without(name, mode ? kMode : kOwner);
    struct stat st {};
    // A file that is gone gets no "@mode" or "@owner" item, so the comparison shows the item as
    // missing.
    if (lstat((dir / file).c_str(), &st) != 0) continue;
    char text[32];
    if (mode) {
      // The mask 07777 drops the file type and keeps the set-ID and sticky bits next to the
      // permissions, so 2775 and 4750 can be compared in full. "%o" prints without a leading zero,
      // as the table writes them.
      std::snprintf(text, sizeof text, "%o", st.st_mode & 07777u);
    } else {
      std::snprintf(text, sizeof text, "%u:%u", st.st_uid, st.st_gid);
    }
    found[name] = text;
  }
  return found;
}

// Goes to standard output, with status 1, when there is no argument at all. Options without a
// capture are a usage error instead and end in kTry on standard error.
const std::string kUsage =
    "LISTPREP makes captured dir listings compatible with Vantorel\n"
    "Syntax: C:>LISTPREP FILENAME\n";
// Closes the message of each usage error in the table. Errors met later, such as a capture that
// cannot be opened, come without it.
const std::string kTry = "Try 'listprep --help' for more information.\n";

// Two small captures and their listings.  The second has a continuation
// line; the third ends in the middle of an entry line, with no newline.
const std::string kCaptureA = "Files\r\nA.ZIP  1  2  x\r\n";
// The columns are fixed: the size ends in column 21, the date fills 24 to 31 and the description
// starts in 34. "A.ZIP" is therefore followed by 15 blanks, and the date "2" by 9: seven to fill
// its field and two between the columns.
const std::string kListingA = "A.ZIP               1  2         x\r\n";
const std::string kCaptureB = "B.ZIP  3  4  y\r\n   more\r\n";
const std::string kListingB = "B.ZIP               3  4         y more\r\n";
// An entry no capture here contains, so a listing that was left alone can be told from one that
// was written again.
const std::string kOld = "OLD.ZIP             9  9         old\r\n";
// kCaptureA in colour, with a cursor move in place of spaces.
const std::string kColourA =
    "\x1b[1;33mFiles\x1b[0m\r\n\x1b[36mA.ZIP\x1b[2C1  2  x\x1b[0m\r\n";

// A capture in another board's layout: download counters and DD-Mon-YY
// dates, with a new-file mark glued on.
std::string other_layout() {
  // The names here and in other_listing have to stay in the same order, since the two functions
  // pair them by index alone. The twelve entries matter too: in the one-entry capture of another
  // case --layout=auto cannot tell the layout.
  std::string capture = "Files in area 3: Utilities\r\n\r\n";
  const char* const names[] = {"ADDICTIO.ZIP", "ARJ241A.EXE",  "BNU170.ZIP",
                               "CSHOW899.ZIP", "DSZ0920.ZIP",  "FD220.ZIP",
                               "GIFLITE.ZIP",  "HS_LINK.ZIP",  "LHA213.EXE",
                               "PKZ204G.EXE",  "QMODEM45.ZIP", "TELIX322.ZIP"};
  int i = 0;
  for (const char* name : names) {
    char line[128];
    // The first line made is "ADDICTIO.ZIP  4,298  10-May-92", the mark, then " [02] Utility
    // number 0". Every third entry has the mark directly after the date and the others a blank, so
    // that the rules have to cope with both.
    std::snprintf(line, sizeof line,
                  "%-12s  %d,%03d  %02d-May-92%s [%02d] Utility number %d\r\n",
                  name, 4 + i, 298 + i, 10 + i, i % 3 == 0 ? "\xfb" : " ",
                  i + 2, i);
    capture += line;
    ++i;
  }
  return capture;
}
const std::string kOtherLayout = other_layout();
// Its listing: sizes in bytes without commas, dates as MM-DD-YY, no marks
// and no counters in the descriptions.
std::string other_listing() {
  std::string listing;
  for (int i = 0; i < 12; ++i) {
    static const char* const names[] = {
        "ADDICTIO.ZIP", "ARJ241A.EXE", "BNU170.ZIP",   "CSHOW899.ZIP",
        "DSZ0920.ZIP",  "FD220.ZIP",   "GIFLITE.ZIP",  "HS_LINK.ZIP",
        "LHA213.EXE",   "PKZ204G.EXE", "QMODEM45.ZIP", "TELIX322.ZIP"};
    char line[128];
    // The size is computed without the comma: thousands and remainder both grow by one with each
    // entry, which is 1001 in all. Entry 0 has 4,298, so 4298; entry 11 has 15,309, and 4298 +
    // 11011 is 15309. The day is 10 + i in both functions.
    std::snprintf(line, sizeof line,
                  "%-14s%7d  05-%02d-92  Utility number %d\r\n", names[i],
                  4298 + 1001 * i, 10 + i, i);
    listing += line;
  }
  return listing;
}
const std::string kOtherListing = other_listing();
// The hint for a capture NAME that holds terminal codes.
std::string hint(const std::string& name) {
  // NAME is the capture as given on the command line. The hint goes to standard error and does not
  // change the status: a capture can get it and still give its entries.
  return "listprep: " + name +
         " holds terminal codes (escape sequences, backspaces or overprinted "
         "lines); --screen reads it as the screen showed it\n";
}

// One run of the program, with everything that can be seen of it. The files before and after use
// the suffixes explained at kLink; the output texts are compared byte for byte.
struct command_case {
  const char* label;
  std::string args;
  // Points at a string that has to outlive the table. Null and a pointer to an empty string
  // differ: the first gives a redirected empty file, the second a pipe with nothing in it.
  const std::string* input;  // piped to standard input, or none
  files before;
  int status;
  std::string out;
  std::string err;
  // This is the full content of the directory, captures and folders included. A temporary file
  // left behind is one item too many and fails the case.
  files after;
};

// A capture of several megabytes: far more names than a pipe holds.
std::string big_capture() {
  // The echo of the names is 100,000 times 13 bytes, 1.3 MB, against the 64 KB or so that a pipe
  // usually holds. The program is thus still writing names when head has gone after its first
  // line.
  std::string capture;
  char line[64];
  for (int i = 0; i < 100'000; ++i) {
    // The longest line, for 99999, has 44 characters and fits the buffer. Five digits are enough
    // for each number, so the names all have the same length.
    std::snprintf(line, sizeof line, "BIG%05d.ZIP  %d  01-02-93  File %d\r\n",
                  i, 1000 + i, i);
    capture += line;
  }
  return capture;
}

TEST(Command, Table) {
  // Whoever started the tests may have had a closed pipe ignored, and the
  // programs run here would inherit that.
  std::signal(SIGPIPE, SIG_DFL);
  const std::string big = big_capture();
  // The expected listing is made by the conversion itself, called in this process. The case with
  // this capture therefore tests what the command does with the listing, not how entries are read.
  const std::string big_listing = listprep::convert(big).listing;
  // The cases point at these strings for their standard input, so they are declared before the
  // table and live as long as it does.
  const std::string captured_b = kCaptureB;
  const std::string colour_a = kColourA;
  const std::string empty;
  // The arguments are shell text, and several cases use that: "a >> stdout.txt" adds to a file
  // from before, "3>> fd3.txt" opens a descriptor for the program, and "3<&-" or ">&-" makes sure
  // that one is closed. A usage error or a capture that cannot be opened is tested with an older
  // listing in place where it matters that the listing survives. Each case gets a fresh directory,
  // so their order does not matter.
  const command_case cases[] = {
      {"no argument at all: the usage lines",
       "",
       nullptr,
       {},
       1,
       kUsage,
       "",
       {}},
      {"one capture",
       "a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"an existing listing is replaced",
       "a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat", kOld}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"the listing itself as the capture",
       "newlist.dat",
       nullptr,
       {{"newlist.dat", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"newlist.dat", kListingA}}},
      {"several captures, in order",
       "b a",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "B.ZIP\nA.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"newlist.dat", kListingB + kListingA}}},
      // Read as one stream, the blank-led first line of the second capture
      // would continue the last entry of the first.
      {"an entry never gathers lines from the next capture",
       "a c",
       nullptr,
       {{"a", "A.ZIP  1  2  x"}, {"c", "   not a continuation\r\n"}},
       0,
       "A.ZIP\n",
       "listprep: no entries found in c\n",
       {{"a", "A.ZIP  1  2  x"},
        {"c", "   not a continuation\r\n"},
        {"newlist.dat", kListingA}}},
      {"Ctrl-Z ends one capture, the next is still read",
       "z b",
       nullptr,
       {{"z",
         "A.ZIP  1  2  x\r\n\x1a"
         "C.ZIP  5  6  z\r\n"},
        {"b", kCaptureB}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"z",
         "A.ZIP  1  2  x\r\n\x1a"
         "C.ZIP  5  6  z\r\n"},
        {"b", kCaptureB},
        {"newlist.dat", kListingA + kListingB}}},
      // Nothing found, nothing replaced: as with grep, a run that selects
      // nothing ends with status 1.
      {"no entries: the listing is left as it was",
       "e",
       nullptr,
       {{"e", "Nothing here\r\n"}, {"newlist.dat", kOld}},
       1,
       "",
       "listprep: no entries found in e; newlist.dat left as it was\n",
       {{"e", "Nothing here\r\n"}, {"newlist.dat", kOld}}},
      {"no entries in any of two captures: no listing is made",
       "-f csv e -",
       &empty,
       {{"e", "Nothing here\r\n"}},
       1,
       "",
       "listprep: no entries found in e and standard input; newlist.csv not "
       "written\n",
       {{"e", "Nothing here\r\n"}}},
      {"no entries with -o -: nothing is written, not even a header",
       "-f csv -o - e",
       nullptr,
       {{"e", "Nothing here\r\n"}},
       1,
       "",
       "listprep: no entries found in e; nothing written\n",
       {{"e", "Nothing here\r\n"}}},
      {"one of two captures without entries: the listing is written",
       "e a",
       nullptr,
       {{"a", kCaptureA}, {"e", "Nothing here\r\n"}, {"newlist.dat", kOld}},
       0,
       "A.ZIP\n",
       "listprep: no entries found in e\n",
       {{"a", kCaptureA},
        {"e", "Nothing here\r\n"},
        {"newlist.dat", kListingA}}},
      {"-q",
       "-q a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"--quiet after the capture (options are permuted)",
       "a --quiet",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"long options may be shortened while unambiguous",
       "--qu --out=list.dat a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "",
       "",
       {{"a", kCaptureA}, {"list.dat", kListingA}}},
      {"-- ends the options",
       "-- -q",
       nullptr,
       {{"-q", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"-q", kCaptureA}, {"newlist.dat", kListingA}}},
      {"-s is accepted",
       "-s a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"- reads a pipe",
       "-",
       &captured_b,
       {},
       0,
       "B.ZIP\n",
       "",
       {{"newlist.dat", kListingB}}},
      {"- among captures, in its place",
       "a - a",
       &captured_b,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\nB.ZIP\nA.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA + kListingB + kListingA}}},
      {"empty standard input",
       "-",
       &empty,
       {},
       1,
       "",
       "listprep: no entries found in standard input; newlist.dat not "
       "written\n",
       {}},
      {"-o - writes the listing, and only it, to standard output",
       "-o - a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       kListingA + kListingB,
       "",
       {{"a", kCaptureA}, {"b", kCaptureB}}},
      {"-o - from a pipe", "-o - -", &captured_b, {}, 0, kListingB, "", {}},
      {"-o into another directory",
       "-o sub/list.dat a",
       nullptr,
       {{"a", kCaptureA}, {"sub/", ""}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"sub/", ""}, {"sub/list.dat", kListingA}}},
      {"--output= over a capture",
       "--output=b a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", kCaptureA}, {"b", kListingA + kListingB}}},
      // Renamed over, the device itself would be replaced.  The device is
      // the test's own null device (made only where devices may be made):
      // a faulty build must not be able to replace the machine's.
      {"-o onto a device writes into it and leaves it a device",
       "-o null a",
       nullptr,
       {{"a", kCaptureA}, {"null@chardev", "1,3"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"null@chardev", "1,3"}}},
      // Links are followed to the file they lead to, which is replaced
      // beside itself; the link stays a link.
      {"-o through a symbolic link replaces the file it points to",
       "-o link a",
       nullptr,
       {{"a", kCaptureA},
        {"real/list.dat", kOld},
        {"link@link", "real/list.dat"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"real/", ""},
        {"real/list.dat", kListingA},
        {"link@link", "real/list.dat"}}},
      {"newlist.dat as a link, through a link",
       "a",
       nullptr,
       {{"a", kCaptureA},
        {"keep/list.dat", kOld},
        {"keep/step@link", "list.dat"},
        {"newlist.dat@link", "keep/step"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"keep/", ""},
        {"keep/list.dat", kListingA},
        {"keep/step@link", "list.dat"},
        {"newlist.dat@link", "keep/step"}}},
      {"a link that leads nowhere yet: the file is made",
       "-o link a",
       nullptr,
       {{"a", kCaptureA}, {"link@link", "made.dat"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"link@link", "made.dat"}, {"made.dat", kListingA}}},
      {"links that go round in a loop",
       "-o one a",
       nullptr,
       {{"a", kCaptureA}, {"one@link", "two"}, {"two@link", "one"}},
       1,
       "",
       "listprep: cannot create one: Too many levels of symbolic links\n",
       {{"a", kCaptureA}, {"one@link", "two"}, {"two@link", "one"}}},
      // Whatever it points to, a stream of the process's own is written
      // into, never renamed over; standard output itself carries the
      // listing alone, as with -o -.  The link is the test's own: a faulty
      // build must not be able to replace the machine's /dev/stdout.
      {"-o through a link to /proc/self/fd/1",
       "-o out a >> stdout.txt",
       nullptr,
       {{"a", kCaptureA},
        {"out@link", "/proc/self/fd/1"},
        {"stdout.txt", "kept\n"}},
       0,
       "",
       "",
       {{"a", kCaptureA},
        {"out@link", "/proc/self/fd/1"},
        {"stdout.txt", "kept\n" + kListingA}}},
      {"-o /dev/fd/3 into a file the shell opened",
       "-o /dev/fd/3 a 3>> fd3.txt",
       nullptr,
       {{"a", kCaptureA}, {"fd3.txt", "kept\n"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"fd3.txt", "kept\n" + kListingA}}},
      // As sed -i does.
      {"a private listing stays private",
       "a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat", kOld}, {"newlist.dat@mode", "600"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"newlist.dat", kListingA},
        {"newlist.dat@mode", "600"}}},
      {"a listing owned by another user keeps its owner (as root)",
       "a",
       nullptr,
       {{"a", kCaptureA},
        {"newlist.dat", kOld},
        {"newlist.dat@mode", "640"},
        {"newlist.dat@owner", "1234:2345"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"newlist.dat", kListingA},
        {"newlist.dat@mode", "640"},
        {"newlist.dat@owner", "1234:2345"}}},
      {"the set-group-ID bit is kept",
       "a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat", kOld}, {"newlist.dat@mode", "2775"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"newlist.dat", kListingA},
        {"newlist.dat@mode", "2775"}}},
      {"the set-user-ID bit is kept",
       "-o s a",
       nullptr,
       {{"a", kCaptureA}, {"s", kOld}, {"s@mode", "4750"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"s", kListingA}, {"s@mode", "4750"}}},
      {"the ACL and user attributes go with the listing",
       "a",
       nullptr,
       {{"a", kCaptureA},
        {"newlist.dat", kOld},
        {"newlist.dat@attr", "user.origin=area 4"},
        {"newlist.dat@acl", "u::6,u:1234:6,g::4,m::6,o::0"}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"newlist.dat", kListingA},
        {"newlist.dat@attr", "user.origin=area 4"},
        {"newlist.dat@acl", "u::6,u:1234:6,g::4,m::6,o::0"}}},
      {"a name as long as a folder allows",
       "-o " + std::string(255, 'n') + " a",
       nullptr,
       {{"a", kCaptureA}, {std::string(255, 'n'), kOld}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {std::string(255, 'n'), kListingA}}},

      // Closed standard streams lead to the null device: the listing never
      // takes their place, and what would have gone there is lost.
      {"standard output closed: the names are not in the listing",
       "- <a >&-",
       nullptr,
       {{"a", kCaptureA + kCaptureB}},
       0,
       "",
       "",
       {{"a", kCaptureA + kCaptureB}, {"newlist.dat", kListingA + kListingB}}},
      {"standard error closed: no message in the listing",
       "- <h 2>&-",
       nullptr,
       {{"h", "A.ZIP  1  2  x\b\r\n"}},
       0,
       "A.ZIP\n",
       "",
       {{"h", "A.ZIP  1  2  x\b\r\n"},
        {"newlist.dat", "A.ZIP               1  2         x\r\n"}}},
      // A descriptor path leads to the caller's descriptors only: one that
      // was not open is not taken for the capture opened in its place.
      {"-o /dev/fd/3 with 3 not open: the capture is left alone",
       "-o /dev/fd/3 a 3<&-",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: /dev/fd/3: Bad file descriptor\n",
       {{"a", kCaptureA}}},
      {"-o /proc/self/fd/4 with 4 not open: the second capture too",
       "-o /proc/self/fd/4 a b 3<&- 4<&-",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       1,
       "",
       "listprep: /proc/self/fd/4: Bad file descriptor\n",
       {{"a", kCaptureA}, {"b", kCaptureB}}},
      {"-o /dev/stdout with standard output closed",
       "-o /dev/stdout a >&-",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: /dev/stdout: Bad file descriptor\n",
       {{"a", kCaptureA}}},
      {"-o /dev/fd/9 with 9 not open",
       "-o /dev/fd/9 a 9<&-",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: cannot create /dev/fd/9: No such file or directory\n",
       {{"a", kCaptureA}}},

      // A reader that stops early stops only the echo: the listing is
      // finished and put in place, and no temporary file is left.
      {"a closed pipe on the echo",
       "big | head -1",
       nullptr,
       {{"big", big}, {"newlist.dat", kOld}},
       0,
       "BIG00000.ZIP\n",
       "",
       {{"big", big}, {"newlist.dat", big_listing}}},
      {"-o over an existing file",
       "-oold a",
       nullptr,
       {{"a", kCaptureA}, {"old", kOld}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"old", kListingA}}},

      // Usage errors: nothing is created or replaced.
      {"unknown long option",
       "--bogus a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat", kOld}},
       1,
       "",
       "listprep: unrecognized option '--bogus'\n" + kTry,
       {{"a", kCaptureA}, {"newlist.dat", kOld}}},
      {"unknown short option",
       "a -x",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid option -- 'x'\n" + kTry,
       {{"a", kCaptureA}}},
      // getopt_long has not moved past "--quiet" when it refuses the x.
      {"unknown short option in a cluster after a long option",
       "--quiet -xq a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid option -- 'x'\n" + kTry,
       {{"a", kCaptureA}}},
      {"-o without its argument",
       "a -o",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option requires an argument -- 'o'\n" + kTry,
       {{"a", kCaptureA}}},
      {"--output without its argument",
       "a --output",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option '--output' requires an argument\n" + kTry,
       {{"a", kCaptureA}}},
      {"an argument to an option that takes none",
       "--quiet=yes a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option '--quiet' doesn't allow an argument\n" + kTry,
       {{"a", kCaptureA}}},
      {"options but no capture",
       "-q",
       nullptr,
       {},
       1,
       "",
       "listprep: missing capture\n" + kTry,
       {}},
      {"- twice",
       "- -",
       &captured_b,
       {},
       1,
       "",
       "listprep: standard input ('-') may be named only once\n" + kTry,
       {}},
      {"an empty listing name",
       "-o '' a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: the listing needs a name: '-o' with an empty FILE\n" + kTry,
       {{"a", kCaptureA}}},

      // Formats: each has its own default file; the header comes once.
      {"-f csv: newlist.csv, one header for several captures",
       "-f csv a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}, {"newlist.dat", kOld}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"newlist.dat", kOld},
        {"newlist.csv",
         "name,size,date,description,size_bytes,date_iso,source,line\r\n"
         "A.ZIP,1,2,x,1,,a,2\r\nB.ZIP,3,4,y more,3,,b,1\r\n"}}},
      {"--format=json to standard output",
       "--format=json -o - b",
       nullptr,
       {{"b", kCaptureB}},
       0,
       R"({"name":"B.ZIP","size":"3","date":"4","description":"y more",)"
       R"("size_bytes":3,"date_iso":null,"source":"b","line":1})"
       "\n",
       "",
       {{"b", kCaptureB}}},
      {"-f files-bbs: files.bbs; -o names another file",
       "-f files-bbs a -o list.bbs -f files-bbs b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"list.bbs", "A.ZIP        x\r\nB.ZIP        y more\r\n"}}},
      {"-f listing is the default",
       "-f listing a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"-f json: a failed run leaves newlist.jsonl as it was",
       "-f json a missing.txt",
       nullptr,
       {{"a", kCaptureA}, {"newlist.jsonl", "old\n"}},
       1,
       "File not found\n",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {{"a", kCaptureA}, {"newlist.jsonl", "old\n"}}},
      {"an unknown format",
       "-f xml a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       std::string("listprep: invalid format 'xml' (choose listing, "
                   "files-bbs, ") +
           (listprep::kCatalogueBuilt ? "csv, json or sqlite)\n"
                                      : "csv or json)\n") +
           kTry,
       {{"a", kCaptureA}}},
      {"an unknown layout",
       "-l xml a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: invalid layout 'xml' (choose design or auto)\n" + kTry,
       {{"a", kCaptureA}}},
      // Too short to tell: said, and read as without --layout.
      {"--layout=auto on a capture too short to tell its layout",
       "--layout=auto a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "A.ZIP\n",
       "listprep: a: the layout could not be told; read in the default "
       "layout\n",
       {{"a", kCaptureA}, {"newlist.dat", kListingA}}},
      {"-l auto reads another board's layout",
       "-l auto -o - o",
       nullptr,
       {{"o", kOtherLayout}},
       0,
       kOtherListing,
       "",
       {{"o", kOtherLayout}}},
      {"without --layout, a capture in another layout gets a hint",
       "-q -o - o >/dev/null",
       nullptr,
       {{"o", kOtherLayout}},
       0,
       "",
       "listprep: o looks like another board's layout; --layout=auto reads "
       "it\n",
       {{"o", kOtherLayout}}},
      {"--layout=design names the layout: no hint",
       "-q --layout=design -o - o >/dev/null",
       nullptr,
       {{"o", kOtherLayout}},
       0,
       "",
       "",
       {{"o", kOtherLayout}}},
      {"--layout=auto -f csv: the records gain the inferred layout's columns",
       "--layout=auto -f csv -o - a",
       nullptr,
       {{"a", kCaptureA}},
       0,
       "name,size,date,description,size_bytes,date_iso,downloads,flags,"
       "fields,source,line\r\nA.ZIP,1,2,x,1,,,,,a,2\r\n",
       "listprep: a: the layout could not be told; read in the default "
       "layout\n",
       {{"a", kCaptureA}}},
      {"--list of something it cannot list",
       "--list=options",
       nullptr,
       {},
       1,
       "",
       "listprep: invalid list 'options' (choose formats or layouts)\n" + kTry,
       {}},
      {"-f without its argument",
       "a -f",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: option requires an argument -- 'f'\n" + kTry,
       {{"a", kCaptureA}}},

      // Captures that cannot be opened: nothing is created or replaced.
      {"missing capture",
       "missing.txt",
       nullptr,
       {},
       1,
       "File not found\n",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {}},
      {"empty capture name",
       "''",
       nullptr,
       {},
       1,
       "File not found\n",
       "listprep: cannot open : No such file or directory\n",
       {}},
      {"a directory as the capture",
       "folder",
       nullptr,
       {{"folder/", ""}},
       1,
       "File not found\n",
       "listprep: cannot open folder: Is a directory\n",
       {{"folder/", ""}}},
      {"a missing capture among several",
       "a missing.txt b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}, {"newlist.dat", kOld}},
       1,
       "File not found\n",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {{"a", kCaptureA}, {"b", kCaptureB}, {"newlist.dat", kOld}}},
      {"every capture that cannot be opened is named",
       "x a y",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "File not found\nFile not found\n",
       "listprep: cannot open x: No such file or directory\n"
       "listprep: cannot open y: No such file or directory\n",
       {{"a", kCaptureA}}},
      {"with -o -, standard output holds nothing but the listing",
       "-o - missing.txt",
       nullptr,
       {},
       1,
       "",
       "listprep: cannot open missing.txt: No such file or directory\n",
       {}},

      // A listing that cannot be created.
      {"the listing's place is a directory",
       "a",
       nullptr,
       {{"a", kCaptureA}, {"newlist.dat/", ""}},
       1,
       "",
       "listprep: cannot create newlist.dat: Is a directory\n",
       {{"a", kCaptureA}, {"newlist.dat/", ""}}},
      {"the listing's directory is missing",
       "-o none/list.dat a",
       nullptr,
       {{"a", kCaptureA}},
       1,
       "",
       "listprep: cannot create a temporary file in none for none/list.dat: "
       "No such file or directory\n",
       {{"a", kCaptureA}}},
      // A colour capture read byte by byte finds nothing, and says why;
      // read as the screen showed it, it is the plain capture.
      {"a capture with terminal codes gets a hint",
       "k",
       nullptr,
       {{"k", kColourA}},
       1,
       "",
       hint("k") + "listprep: no entries found in k; newlist.dat not written\n",
       {{"k", kColourA}}},
      {"--screen reads a colour capture as the screen showed it",
       "--screen k",
       nullptr,
       {{"k", kColourA}},
       0,
       "A.ZIP\n",
       "",
       {{"k", kColourA}, {"newlist.dat", kListingA}}},
      {"-s from a pipe",
       "-s -",
       &colour_a,
       {},
       0,
       "A.ZIP\n",
       "",
       {{"newlist.dat", kListingA}}},
      {"a backspace or a bare CR gets the hint too",
       "h r",
       nullptr,
       {{"h", "A.ZIP  1  2  x\b\r\n"}, {"r", "Wait\rA.ZIP  1  2  x\r\r\n"}},
       0,
       "A.ZIP\n",
       hint("h") + hint("r") + "listprep: no entries found in r\n",
       {{"h", "A.ZIP  1  2  x\b\r\n"},
        {"r", "Wait\rA.ZIP  1  2  x\r\r\n"},
        {"newlist.dat", "A.ZIP               1  2         x\r\n"}}},
      {"CR CR LF line ends and CR-only captures get no hint",
       "a m",
       nullptr,
       {{"a", "Files\r\r\nA.ZIP  1  2  x\r\r\n"}, {"m", "B.ZIP  3  4  y\r"}},
       0,
       "A.ZIP\nB.ZIP\n",
       "",
       {{"a", "Files\r\r\nA.ZIP  1  2  x\r\r\n"},
        {"m", "B.ZIP  3  4  y\r"},
        {"newlist.dat", kListingA + "B.ZIP               3  4         y\r\n"}}},
      {"--explain: a line a capture line, with the reason or the entry's "
       "name; nothing is written",
       "--explain a -q b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "a:1: dropped: lowercase\na:2: entry: A.ZIP\n"
       "b:1: entry: B.ZIP\nb:2: continued: B.ZIP\n",
       "",
       {{"a", kCaptureA}, {"b", kCaptureB}}},
      {"--explain with --layout=auto, --screen and standard input",
       "--explain -l auto --screen - c",
       &kCaptureB,
       {{"c", "\x1b[1mC.ZIP\x1b[0m  5  6  z\r\n"}},
       0,
       "-:1: entry: B.ZIP\n-:2: continued: B.ZIP\nc:1: entry: C.ZIP\n",
       "listprep: standard input: the layout could not be told; read in the "
       "default layout\n"
       "listprep: c: the layout could not be told; read in the default "
       "layout\n",
       {{"c", "\x1b[1mC.ZIP\x1b[0m  5  6  z\r\n"}}},
      {"--explain of a capture that cannot be opened: no old message on "
       "standard output",
       "--explain missing",
       nullptr,
       {},
       1,
       "",
       "listprep: cannot open missing: No such file or directory\n",
       {}},
      {"-v: each capture summed up on standard error",
       "-v -q a b",
       nullptr,
       {{"a", kCaptureA}, {"b", kCaptureB}},
       0,
       "",
       "listprep: a: read in the default layout; 1 entry; 1 line dropped "
       "(lowercase 1)\n"
       "listprep: b: read in the default layout; 1 entry; 0 lines dropped\n",
       {{"a", kCaptureA},
        {"b", kCaptureB},
        {"newlist.dat", kListingA + kListingB}}},
      {"-v with --layout=auto: the entries by the family that read them",
       "-v -q -l auto -o - o",
       nullptr,
       {{"o", kOtherLayout}},
       0,
       kOtherListing,
       "listprep: o: read with --layout=auto; 12 entries (12 by the inferred "
       "layout's rules: name-fields 12; 0 by the default layout's); 2 lines "
       "dropped (blank 1, header 1)\n",
       {{"o", kOtherLayout}}},
      {"-f json from standard input: the records' source is -",
       "-f json -o - -",
       &kCaptureA,
       {},
       0,
       R"({"name":"A.ZIP","size":"1","date":"2","description":"x",)"
       R"("size_bytes":1,"date_iso":null,"source":"-","line":2})"
       "\n",
       "",
       {}},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.label);
    // Tested before the scratch directory is made, since chown to another user would fail in
    // put_attributes and look like a fault of the program.
    if (geteuid() != 0 &&
        std::any_of(c.before.begin(), c.before.end(), [](const auto& file) {
          return file.first.ends_with(kOwner);
        })) {
      continue;  // only root may give a file away
    }
    scratch_dir work;
    // The probe runs just for cases that name an attribute or an ACL, and before the files are
    // put, so that it works in an empty directory.
    if (std::any_of(c.before.begin(), c.before.end(),
                    [](const auto& file) {
                      return file.first.ends_with(kAttr) ||
                             file.first.ends_with(kAcl);
                    }) &&
        !keeps_attributes(work.path())) {
      // A line of output and a continue, not GTEST_SKIP, which would return from the test and
      // leave the cases after this one unrun.
      std::printf("skipped \"%s\": the file system keeps no ACLs\n", c.label);
      continue;
    }
    // The order is fixed: the files first, then what put_attributes sets on them, then the run. A
    // mode such as 600 set earlier would have nothing to act on.
    if (!put_files(work.path(), c.before)) {
      std::printf("skipped \"%s\": no devices may be made here\n", c.label);
      continue;
    }
    put_attributes(work.path(), c.before);
    const split_result result = run_listprep(work.path(), c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // Described after the run, and with the expected files as a guide to which modes, owners,
    // attributes and ACLs to read back.
    const files after = described(work.path(), c.after);
    // Cases with the large capture are known by its file name, "big"; another case with files of
    // that size should use the same name to get the short report.
    if (c.before.count("big") != 0) {
      // Megabytes of difference would take gtest's diff too long to show.
      std::string names;
      // The names alone still tell a missing listing or a leftover temporary file from wrong
      // content.
      for (const auto& file : after) names += file.first + " ";
      EXPECT_TRUE(after == c.after) << "the files differ: " << names;
    } else {
      EXPECT_EQ(after, c.after);
    }
  }
}

// The program's own status, not the pipeline's (head's): a reader that
// goes away ends the echo, not the run.
TEST(Command, ClosedPipeOnTheEchoExitsZero) {
  // Set here as well as in the table, because either test can be run without the other. A signal
  // that is ignored stays ignored across exec, and head leaving would then show as a write error
  // and not as a signal.
  std::signal(SIGPIPE, SIG_DFL);
  scratch_dir work;
  const std::string big = big_capture();
  write_file(work.path() / "big", big);
  // The shell reports the status of head for the pipeline, so the program's own is written to a
  // file from inside the braces, before the pipe ends. The file is named relative to the scratch
  // directory, which the cd has entered.
  const split_result result = listprep::testing::run_shell_split(
      "cd '" + work.path().string() + "' && { " + kTimeout +
          "'" LISTPREP_EXE "' big; echo $? > status; } | head -1",
      work.path());
  EXPECT_EQ(result.out, "BIG00000.ZIP\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(work.path() / "status"), "0\n");
  // EXPECT_TRUE, not EXPECT_EQ: on a difference gtest would try to show a diff of two texts of
  // several megabytes.
  EXPECT_TRUE(read_file(work.path() / "newlist.dat") ==
              listprep::convert(big).listing);
}

TEST(Command, HelpListsEveryOptionOnStandardOutput) {
  scratch_dir work;
  const split_result help = run_listprep(work.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: listprep [OPTION]... CAPTURE...\n"))
      << help.out;
  // Each option is looked for in the exact form the help prints, short and long name together, so
  // a changed argument name such as FORMAT fails here too.
  for (const char* option :
       {"-f, --format=FORMAT", "-l, --layout=LAYOUT", "-o, --output=FILE",
        "-q, --quiet", "-s, --screen", "--explain", "-v, --verbose", "--help",
        "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // A line for each format and layout, with its name, file and help.
  const auto has_line_with = [&help](std::string_view a, std::string_view b,
                                     std::string_view c) {
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      // The three texts have to stand on one line and in this order: B is looked for from A on,
      // and C from B on. If A is missing, the search for B starts at npos and finds nothing, even
      // when B is empty. An empty B is otherwise found right at A, which is how the layouts,
      // having no file, use the same test.
      const std::size_t at_a = line.find(a);
      const std::size_t at_b = line.find(b, at_a);
      if (at_a != std::string::npos && at_b != std::string::npos &&
          line.find(c, at_b) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  for (const listprep::format_row& row : listprep::format_table()) {
    // The blanks around the name keep it from being found inside another word: "csv" is also part
    // of "newlist.csv". The rows come from the table the program is built with, so a new format is
    // covered without a change here.
    EXPECT_TRUE(has_line_with(" " + std::string(row.name) + " ",
                              row.default_file, row.help))
        << row.name;
  }
  for (const listprep::layout_row& row : listprep::layout_table()) {
    EXPECT_TRUE(has_line_with(" " + std::string(row.name) + " ", "", row.help))
        << row.name;
  }
  // It fits a terminal of 80 columns.
  std::istringstream lines(help.out);
  // Counted in bytes, which equals columns as long as the help is plain ASCII. The limit is 79 and
  // not 80, one column less than the terminal has.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79U) << line;
  }
  // -h, and --help among other arguments, give the same text.
  EXPECT_EQ(run_listprep(work.path(), "-h").out, help.out);
  // The capture does not exist, yet there is no complaint: --help is answered before any capture
  // is opened, wherever it stands among the arguments.
  EXPECT_EQ(run_listprep(work.path(), "missing.txt --help").out, help.out);
  // After three runs with help the directory is still empty, so none of them made a listing.
  EXPECT_EQ(work.names(), "");
}

// The completion asks the listprep it completes for the names: what it
// offers after -f and -l, in each way of writing them, is the table's.
TEST(Command, ListAndCompletionGiveTheTablesNames) {
  scratch_dir work;
  std::string formats;
  std::string format_lines;
  for (const listprep::format_row& row : listprep::format_table()) {
    // A blank follows each name, the last one too, because the script below prints the offers with
    // "%s " and so ends in a blank as well.
    formats += std::string(row.name) + " ";
    // One format a line, with name, default file and help separated by tabs. The layouts have no
    // file and so one field less.
    format_lines += std::string(row.name) + "\t" +
                    std::string(row.default_file) + "\t" +
                    std::string(row.help) + "\n";
  }
  std::string layouts;
  std::string layout_lines;
  for (const listprep::layout_row& row : listprep::layout_table()) {
    layouts += std::string(row.name) + " ";
    layout_lines += std::string(row.name) + "\t" + std::string(row.help) + "\n";
  }
  const split_result list = run_listprep(work.path(), "--list=formats");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, format_lines);
  // The name of the list may also come as a word of its own, here without the "=".
  EXPECT_EQ(run_listprep(work.path(), "--list layouts").out, layout_lines);

  // Bash can break a word at "=", so "--format=j" may reach the completion as one word or as
  // three; the table has both forms. A last word of '' stands for a blank just typed, where all
  // names are offered. "c" leaves csv, and "x" fits no format and offers nothing.
  struct {
    std::string words;  // the command line so far, the last word completed
    std::string offered;
  } cases[] = {
      {"-f ''", formats},         {"--format ''", formats},
      {"--format = ''", formats}, {"--format=", formats},
      {"a.txt -q -f c", "csv "},  {"--format=j", "json "},
      {"-l ''", layouts},         {"--layout = au", "auto "},
      {"--layout=", layouts},     {"-f x", ""},
      {"--la", "--layout= "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    // This does by hand what bash does when Tab is pressed: it fills COMP_WORDS, sets COMP_CWORD
    // to the last word, calls the function and prints COMPREPLY. For "a.txt -q -f c" the array has
    // five words with the program, so COMP_CWORD is 4 and the word completed is "c". The program
    // is given by its full path, so the completion asks this build for the names.
    const std::string script =
        "source '" LISTPREP_COMPLETION "' && COMP_WORDS=('" LISTPREP_EXE "' " +
        c.words +
        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _listprep && "
        "printf '%s ' \"${COMPREPLY[@]}\"";
    // Run by bash by name, since the arrays and "source" are bash's and the shell that starts it
    // may be another.
    const split_result offered = listprep::testing::run_shell_split(
        "bash -c " + listprep::testing::shell_quoted(script), work.path());
    // With an empty COMPREPLY, printf still uses its format once and prints a single blank.
    // Nothing offered therefore reads as " " and not as an empty text.
    EXPECT_EQ(offered.out, c.offered == "" ? " " : c.offered);
    EXPECT_EQ(offered.err, "");
  }
  // A command that cannot be run offers nothing, and says nothing.
  const split_result missing = listprep::testing::run_shell_split(
      "bash -c " + listprep::testing::shell_quoted(
                       "source '" LISTPREP_COMPLETION
                       "' && COMP_WORDS=(/nonexistent/listprep -f '') && "
                       "COMP_CWORD=2 && _listprep && echo ${#COMPREPLY[@]}"),
      work.path());
  // The number of offers is printed here, which avoids that lone blank and shows that the array is
  // really empty.
  EXPECT_EQ(missing.out, "0\n");
  EXPECT_EQ(missing.err, "");
}

TEST(Command, VersionNamesProgramVersionAndLicence) {
  scratch_dir work;
  const split_result version = run_listprep(work.path(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // If there were no newline, find would give npos and the whole output would count as the first
  // line.
  const std::string first = version.out.substr(0, version.out.find('\n'));
  EXPECT_TRUE(first.starts_with("listprep ")) << first;
  // Two dots stand for a version of three parts, such as 1.2.3, without tying the test to one
  // release.
  EXPECT_EQ(std::count(first.begin(), first.end(), '.'), 2) << first;
  EXPECT_NE(version.out.find("MIT"), std::string::npos);
  EXPECT_EQ(work.names(), "");
}

TEST(Command, NewListingHasOrdinaryPermissions) {
  scratch_dir work;
  write_file(work.path() / "capture", kCaptureA);
  fs::create_directory(work.path() / "sub");
  // umask has no way to ask without setting, so it is set to 0 to learn the old value and put back
  // at once. Left at 0, it would be inherited by the program and change the result.
  const mode_t mask = umask(0);
  umask(mask);
  // Both places matter, since the temporary file is made in the folder of the listing. The names
  // are relative to the scratch directory.
  for (const char* output : {"newlist.dat", "sub/list.dat"}) {
    SCOPED_TRACE(output);
    const split_result result =
        run_listprep(work.path(), std::string("-o ") + output + " capture");
    ASSERT_EQ(result.status, 0);
    const auto perms = fs::status(work.path() / output).permissions();
    // An ordinary new file has mode 0666 less the umask: with 022 that is 0644. A temporary file
    // made with mkstemp starts at 0600, so a listing renamed from one without a chmod would fail
    // here.
    EXPECT_EQ(static_cast<unsigned>(perms) & 0777u,
              0666u & ~static_cast<unsigned>(mask));
  }
}

TEST(Command, UnreadableCaptureOrDirectoryIsNamedWithTheReason) {
  // Permission bits do not hold root back, so neither of the two errors would come.
  if (geteuid() == 0) GTEST_SKIP() << "root may read and write anything";
  scratch_dir work;
  write_file(work.path() / "capture", kCaptureA);
  write_file(work.path() / "secret", kCaptureB);
  write_file(work.path() / "newlist.dat", kOld);
  fs::permissions(work.path() / "secret", fs::perms::none);
  // The readable capture comes first, yet its entry is not echoed and the old listing stays: one
  // capture that cannot be opened stops the run before any is converted.
  split_result result = run_listprep(work.path(), "capture secret");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File not found\n");
  EXPECT_EQ(result.err, "listprep: cannot open secret: Permission denied\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"), kOld);

  // Without write permission on the folder no file can be made in it or renamed into it. The old
  // listing may still be writable itself; the run has to fail and leave it alone rather than write
  // into it.
  fs::permissions(work.path(), fs::perms::owner_write,
                  fs::perm_options::remove);
  result = run_listprep(work.path(), "capture");
  // Given back before the checks, so that the scratch directory can be emptied at the end whatever
  // they find.
  fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "listprep: cannot create newlist.dat: Permission denied\n");
  EXPECT_EQ(read_file(work.path() / "newlist.dat"), kOld);
  // The same three files as at the start, so neither failed run left a temporary file.
  EXPECT_EQ(work.names(), "capture newlist.dat secret ");
}

// The example capture, explained: what became of every one of its lines.
TEST(Command, ExplainsTheExampleCaptureLineForLine) {
  scratch_dir work;
  // The copy gives the capture a short name of its own, which the output repeats at the start of
  // each line; the path of the example depends on where the sources are.
  fs::copy_file(LISTPREP_EXAMPLE, work.path() / "capture.txt");
  const split_result result =
      run_listprep(work.path(), "--explain capture.txt");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::string expected;
  for (const char* line : {
           "1: dropped: prose\n",          "2: dropped: blank\n",
           "3: dropped: prompt\n",         "4: dropped: prompt\n",
           "5: dropped: prompt\n",         "6: dropped: blank\n",
           "7: dropped: header\n",         "8: dropped: separator\n",
           "9: dropped: header\n",         "10: dropped: separator\n",
           "11: entry: UTILS12.EXE\n",     "12: continued: UTILS12.EXE\n",
           "13: continued: UTILS12.EXE\n", "14: continued: UTILS12.EXE\n",
           "15: entry: ARJ241.EXE\n",      "16: continued: ARJ241.EXE\n",
           "17: entry: LHA213.EXE\n",      "18: entry: GAME.ZIP\n",
           "19: entry: QM.ZIP\n",          "20: dropped: blank\n",
           "21: dropped: prompt\n",        "22: entry: ZOO210.EXE\n",
           "23: continued: ZOO210.EXE\n",  "24: dropped: status\n",
           "25: dropped: blank\n",         "26: dropped: prompt\n",
           "27: dropped: prose\n",         "28: dropped: modem\n",
       }) {
    expected += std::string("capture.txt:") + line;
  }
  EXPECT_EQ(result.out, expected);
  // With --explain no listing is made: the copied capture is still the one file there.
  EXPECT_EQ(work.names(), "capture.txt ");
}

}  // namespace
