/*
 * Builds pseudo-random bulletin board listings of an exact byte count from a seed and passes them
 * to a callback in blocks of about a megabyte. Two kinds come straight from a session object that
 * appends one screen after another, the colour kind redraws such screens line by line, and the
 * others have a loop of their own. The loops share one pattern: fill a block up to kBlock, then
 * let emit_up_to cut it to the bytes still wanted and count them. The text depends on the order of
 * the random draws, so adding, dropping or moving a draw changes what follows it for the same
 * seed.
 */
#include "capture_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace listprep::bench {
namespace {

// SplitMix64: small, fast and the same on every platform, unlike the
// distributions of <random>.
class random_bits {
 public:
  // Any seed works, 0 included, because next() adds its odd constant before the first mixing step.
  explicit random_bits(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state is a plain counter: stepping by an odd constant modulo 2^64 visits every 64-bit
    // value before it repeats. The shifts and multiplications below shape only the result and are
    // not fed back.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // A number in 0..N-1; N must not be 0.
  std::size_t below(std::size_t n) {
    // The remainder favours low numbers slightly when N is not a power of two, which is negligible
    // for the small ranges used here. Each call uses up one draw, whatever N is.
    return static_cast<std::size_t>(next() % n);
  }
  // True in PERCENT of the calls.
  bool chance(std::size_t percent) { return below(100) < percent; }
  // N comes from the array's type, so the index cannot leave the table. A string listed more than
  // once is drawn that much more often.
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

using sv = std::string_view;

// No word holds a blank or a line end. long_line needs that to stay one line, and draw_in_colour
// to tell word gaps from column gaps. The count in the type must match the list: missing strings
// would become empty words that pick() still draws.
constexpr std::array<sv, 96> kWords = {
    "the",        "of",          "and",       "for",       "with",
    "a",          "to",          "in",        "new",       "version",
    "utility",    "archive",     "program",   "shareware", "freeware",
    "game",       "graphics",    "VGA",       "EGA",       "CGA",
    "SVGA",       "modem",       "terminal",  "BBS",       "door",
    "DOS",        "Windows",     "3.1",       "fast",      "fixes",
    "registered", "demo",        "full",      "source",    "code",
    "C",          "Pascal",      "assembler", "TSR",       "menu",
    "system",     "files",       "disk",      "hard",      "drive",
    "backup",     "compression", "viewer",    "editor",    "text",
    "font",       "printer",     "laser",     "support",   "many",
    "features",   "latest",      "release",   "update",    "patch",
    "bug",        "docs",        "included",  "requires",  "286",
    "386",        "memory",      "512K",      "640K",      "EMS",
    "XMS",        "mouse",       "joystick",  "sound",     "SoundBlaster",
    "AdLib",      "music",       "MOD",       "player",    "GIF",
    "PCX",        "JPEG",        "convert",   "between",   "formats",
    "easy",       "to",          "use",       "powerful",  "small",
    "popular",    "toolkit",     "everyone",  "(c)",       "1993",
    "-"};

// Words as captures show them from other code pages.
constexpr std::array<sv, 6> kHighWords = {"M\x81ller",
                                          "Gr\x94\xe1"
                                          "e",
                                          "\xae"
                                          "NEW\xaf",
                                          "K\x84se",
                                          "\xfe",
                                          "\xb0\xb1\xb2"};

// ZIP fills three of the twelve places, so a quarter of the extensions drawn are ZIP.
constexpr std::array<sv, 12> kExtensions = {"ZIP", "ZIP", "ZIP", "EXE",
                                            "ARJ", "LZH", "ZOO", "ARC",
                                            "TXT", "GIF", "COM", "PAK"};

constexpr std::array<sv, 10> kFirstNames = {"JOHN",  "MARY",  "BOB",   "SYSOP",
                                            "KEVIN", "LINDA", "PETER", "SUSAN",
                                            "MIKE",  "DAVE"};
constexpr std::array<sv, 8> kLastNames = {"SMITH", "JONES",  "M\x9aLLER",
                                          "BROWN", "TAYLOR", "WILSON",
                                          "CLARK", "WALKER"};

constexpr std::array<sv, 8> kAreas = {"Archivers and compression",
                                      "Games - arcade",
                                      "Communications",
                                      "Utilities",
                                      "Graphics and GIF viewers",
                                      "Programming",
                                      "Business and finance",
                                      "Windows 3.x"};

constexpr std::array<sv, 7> kColours = {
    "\x1b[0m",    "\x1b[1;33m", "\x1b[0;36m",   "\x1b[1;37m",
    "\x1b[0;32m", "\x1b[1;35m", "\x1b[1;31;44m"};

constexpr std::array<sv, 6> kStatusLines = {
    "[Time left: 42 min]  [Node 2]  [F1=Help]",
    "Free download bytes: 1,234,567",
    "Checking for new files since your last call...",
    "(Ctrl-S pauses, Ctrl-C aborts)",
    "You have 3 new messages waiting.",
    "* Scanning file area, please wait..."};

constexpr std::array<sv, 7> kNoise = {"NO CARRIER",      "OK",   "ATZ",
                                      "CONNECT 14400",   "RING", "@D",
                                      "Press any key..."};

constexpr std::size_t kBarColumn = 31;  // blanks in front of the bar
// Aimed-at line length. After a lead of kBarColumn + 2 = 33 columns it leaves 45 for continuation
// text. Credits and colour codes may run past it.
constexpr std::size_t kWidth = 78;

// Continuation layouts a board may use.
enum class continuation_style { bar, indent, tab };

// Holds what must persist between screens: the screen count that times the log-ons and area
// headers, and the layout area_header() draws, which the entries keep using until the next header.
class session {
 public:
  session(capture_kind kind, std::uint64_t seed) : kind_(kind), random_(seed) {}

  // Appends the next screen of the session to OUT.
  void screen(std::string& out) {
    // The count starts at 0, so the first screen gets both a log-on and an area header. As 12 is a
    // multiple of 4, each later log-on is also followed by a header, and no entries appear under a
    // menu without one.
    if (screens_ % 12 == 0) log_on(out);
    if (screens_ % 4 == 0) area_header(out);
    ++screens_;
    if (random_.chance(60)) column_header(out);
    // Gives 15 to 22 entries a screen.
    const std::size_t entries = 15 + random_.below(8);
    for (std::size_t i = 0; i < entries; ++i) {
      if (random_.chance(2)) {
        missing_entry(out);
      } else {
        entry(out);
      }
    }
    if (random_.chance(20)) line(out, random_.pick(kStatusLines));
    prompt(out);
    // Noise comes after the prompt, so it stands between two screens and not among the entries.
    if (random_.chance(3)) line(out, random_.pick(kNoise));
  }

 private:
  void line(std::string& out, sv text) {
    out.append(text);
    out.append("\r\n");
  }

  // Adds no reset, so the colour holds until another code follows. Callers that need a plain
  // screen afterwards must send the reset themselves.
  void colour(std::string& out) { out.append(random_.pick(kColours)); }

  // Clear screen, a box-drawn banner in colour and the main menu.
  void log_on(std::string& out) {
    out.append("\x1b[2J\x1b[H");
    colour(out);
    out.append("\xc9");
    // 58 is the visible width of the middle row: 34 characters up to the node number, 1 digit and
    // 23 after it. Changing that text means changing both borders.
    out.append(58, '\xcd');
    line(out, "\xbb");
    out.append("\xba");
    colour(out);
    out.append("       The Rusty Modem BBS - Node ");
    // Gives '1' to '8'; a second digit would push the right border out of line.
    out.push_back(static_cast<char>('1' + random_.below(8)));
    out.append("  (300-14400 baud)     ");
    colour(out);
    line(out, "\xba");
    out.append("\xc8");
    out.append(58, '\xcd');
    line(out, "\xbc\x1b[0m");
    line(out, "");
    line(out, "MAIN MENU");
    line(out, " [F]iles  [M]essages  [D]oors  [B]ulletins  [G]oodbye");
    if (random_.chance(50)) line(out, random_.pick(kStatusLines));
    out.append("\x1b[1;32mCommand:\x1b[0m ");
    line(out, "F");
    line(out, "");
  }

  void area_header(std::string& out) {
    // The form feed has no line end of its own, so it becomes the first byte of the heading line.
    out.append("\f");
    out.append("File area ");
    out.append(std::to_string(1 + random_.below(40)));
    out.append(": ");
    line(out, random_.pick(kAreas));
    // The cast relies on the order of the enumerators: 0 is bar, in 80 percent of the areas, and 1
    // + below(2) gives indent or tab, about 10 percent each.
    area_style_ = static_cast<continuation_style>(
        random_.chance(80) ? 0 : 1 + random_.below(2));
    wide_sizes_ = random_.chance(50);
    if (random_.chance(50)) {
      line(out, std::string(74, '='));
    } else {
      out.append("\x1b[0;34m");
      out.append(74, '\xc4');
      line(out, "\x1b[0m");
    }
  }

  void column_header(std::string& out) {
    line(out, "Filename      Size    Date      Description");
    line(out,
         "--------  --------  --------  ------------------------------------"
         "------");
  }

  void prompt(std::string& out) {
    line(out, "");
    switch (random_.below(3)) {
      case 0:
        out.append("\x1b[1;37mMore (Y/n)? \x1b[0m");
        line(out, "Y");
        break;
      case 1:
        line(out, "[Q]uit, [N]ext page, [P]revious page, [D]ownload: N");
        break;
      default:
        // The answer here is an empty Enter, so the line ends in an erase sequence instead of an
        // echoed key.
        out.append("Download which file (Enter=more)? ");
        line(out, "\x1b[K");
        break;
    }
  }

  void file_name(std::string& text) {
    const std::size_t length = 1 + random_.below(8);
    for (std::size_t i = 0; i < length; ++i) {
      // The first character is a letter. Later ones draw from 38 values: 0 to 25 are letters, 26
      // to 35 digits, 36 an underscore and 37 a hyphen, so 30 gives '4'.
      const std::size_t c = random_.below(i == 0 ? 26 : 38);
      text.push_back(c < 26   ? static_cast<char>('A' + c)
                     : c < 36 ? static_cast<char>('0' + (c - 26))
                              : (c == 36 ? '_' : '-'));
    }
    // The other 3 percent have neither dot nor extension.
    if (random_.chance(97)) {
      text.push_back('.');
      text.append(random_.pick(kExtensions));
    }
  }

  // Name, size and date in the columns of the board, up to column 33.
  void entry_fields(std::string& text) {
    file_name(text);
    // The longest name is 8 + 1 + 3 = 12 characters, so padding to 13 leaves at least one blank
    // and starts the size field at the same column each time. This counts from the start of TEXT,
    // which must be empty on entry.
    text.resize(std::max<std::size_t>(text.size() + 1, 13), ' ');
    // Drawing the number of bits first, 8 to 21, spreads the sizes over short and long numbers;
    // one draw over the whole range would give almost only six and seven digits.
    const std::size_t bits = 8 + random_.below(14);
    std::string size =
        std::to_string(1 + random_.below(std::size_t{1} << bits));
    // The largest size, 2^21 = 2097152, has seven digits and fills the narrow field completely.
    // The fields then take 13 + 7 + 12 = 32 characters, or 33 with wide sizes.
    const std::size_t size_width = wide_sizes_ ? 8 : 7;
    if (size.size() < size_width) text.append(size_width - size.size(), ' ');
    text.append(size);
    char date[16];
    // Days stop at 28 so that each date exists in every month, and years run from 85 to 94. The
    // result is 12 characters, which fits the buffer with its terminator.
    std::snprintf(date, sizeof date, "  %02u-%02u-%02u  ",
                  static_cast<unsigned>(1 + random_.below(12)),
                  static_cast<unsigned>(1 + random_.below(28)),
                  static_cast<unsigned>(85 + random_.below(10)));
    text.append(date);
  }

  // Appends words to TEXT until it is about WIDTH long.
  void words(std::string& text, std::size_t width) {
    const std::size_t start = text.size();
    for (;;) {
      sv word =
          random_.chance(2) ? random_.pick(kHighWords) : random_.pick(kWords);
      // The 1 stands for the blank in front of the word. With a width of 45 and 39 characters
      // written, a five-letter word still fits and a six-letter one ends the loop. The word that
      // does not fit is dropped, though its draws are spent.
      if (text.size() - start + word.size() + 1 > width) break;
      if (text.size() > start) text.push_back(' ');
      // The code is added after the width test, so it can carry the text up to 10 bytes past
      // WIDTH.
      if (random_.chance(1)) {
        colour(text);
      }
      text.append(word);
    }
  }

  void credit(std::string& text) {
    text.append(random_.pick(kFirstNames));
    text.push_back(' ');
    text.append(random_.pick(kLastNames));
  }

  // Bar and indent both start the text after 33 columns. With tab stops eight columns apart, four
  // tabs and two blanks reach 34.
  void continuation_lead(std::string& text, continuation_style style) {
    switch (style) {
      case continuation_style::bar:
        text.append(kBarColumn, ' ');
        text.append("| ");
        break;
      case continuation_style::indent:
        text.append(kBarColumn + 2, ' ');
        break;
      case continuation_style::tab:
        text.append("\t\t\t\t  ");
        break;
    }
  }

  std::size_t continuation_count() {
    // Long descriptions get 25 to 40 continuation lines. Otherwise a quarter of the entries have
    // none, and the rest have 1 to 4 with an occasional longer run of up to 20.
    if (kind_ == capture_kind::long_descriptions) return 25 + random_.below(16);
    if (random_.chance(25)) return 0;
    std::size_t n = 1 + random_.below(4);
    if (random_.chance(12)) n += random_.below(17);
    return std::min<std::size_t>(n, 20);
  }

  void entry(std::string& out) {
    text_.clear();
    entry_fields(text_);
    // The fields take at most 33 characters, so the subtraction cannot wrap and leaves 45 or 46
    // for the text.
    words(text_, kWidth - text_.size());
    const std::size_t more = continuation_count();
    const bool long_lines = kind_ == capture_kind::long_descriptions;
    // An uploader mark on the entry line itself appears only where no continuation line could
    // carry the credit.
    if (more == 0 && random_.chance(10)) text_.append("  Upl: SYSOP");
    line(out, text_);
    for (std::size_t i = 0; i < more; ++i) {
      text_.clear();
      const bool last = i + 1 == more;
      // This credit line uses the bar whatever the area's style is, so an indented or tabbed area
      // can still end in a bar line.
      if (last && random_.chance(40)) {
        continuation_lead(text_, continuation_style::bar);
        text_.append("Uploaded by: ");
        credit(text_);
      } else if (random_.chance(1)) {
        // A line drawn in the bar column ends the description.
        continuation_lead(text_, continuation_style::bar);
        text_.append(20, '\xc4');
      } else {
        continuation_lead(text_, area_style_);
        words(text_,
              long_lines ? 120 + random_.below(70) : kWidth - kBarColumn - 2);
        if (last && random_.chance(15)) {
          text_.append(" Upl: ");
          credit(text_);
        }
      }
      line(out, text_);
    }
  }

  // The note stands where size and date would be, and no continuation lines follow.
  void missing_entry(std::string& out) {
    text_.clear();
    file_name(text_);
    text_.resize(std::max<std::size_t>(text_.size() + 1, 13), ' ');
    text_.append(random_.chance(50) ? "   MISSING" : "   [DELETED by SYSOP]");
    line(out, text_);
  }

  // Tested only against long_descriptions; any other kind produces the realistic screens.
  capture_kind kind_;
  random_bits random_;
  std::size_t screens_ = 0;
  continuation_style area_style_ = continuation_style::bar;
  bool wide_sizes_ = false;
  // The line being built, kept as a member so its buffer can be reused. entry() and
  // missing_entry() clear it before each line.
  std::string text_;
};

// A block is filled until it reaches this size, so it usually ends somewhat above it. The callers
// reserve extra room for that.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// Hands BLOCK to EMIT, cut where SIZE bytes in all would be passed, counts
// what it handed out in DONE and empties BLOCK.
void emit_up_to(std::string& block, std::uint64_t size, std::uint64_t& done,
                const std::function<void(std::string_view)>& emit) {
  // DONE must not exceed SIZE, or the subtraction would wrap. With SIZE 1500000 and a first block
  // of 1048600 bytes, the second call hands out 451400 bytes, DONE equals SIZE and the caller's
  // loop ends.
  const std::size_t n = static_cast<std::size_t>(
      std::min<std::uint64_t>(block.size(), size - done));
  // The view points into BLOCK, which is cleared below, so EMIT must copy whatever it wants to
  // keep.
  emit(std::string_view(block).substr(0, n));
  done += n;
  block.clear();
}

void long_line(std::uint64_t size, std::uint64_t seed,
               const std::function<void(std::string_view)>& emit) {
  random_bits random(seed);
  std::string block = "HUGE.ZIP  1234567  01-01-93  ";
  // Holds back two bytes for the closing CR LF. The text loop is skipped for sizes below 3.
  const std::uint64_t text_size = size >= 2 ? size - 2 : 0;
  std::uint64_t done = 0;
  while (done < text_size) {
    while (block.size() < kBlock) {
      block.append(random.pick(kWords));
      block.push_back(' ');
    }
    emit_up_to(block, text_size, done, emit);
  }
  // DONE equals text_size here, so two bytes remain for any size of 2 or more. Size 1 gives a lone
  // CR, and size 0 still calls EMIT once, with an empty view.
  emit(std::string_view("\r\n").substr(0,
                                       static_cast<std::size_t>(size - done)));
}

// Entry lines and continuation lines of 200 to 300 bytes each: every line
// is longer than a continuation piece, so no line start is a safe cut.
void long_entries(std::uint64_t size, std::uint64_t seed,
                  const std::function<void(std::string_view)>& emit) {
  random_bits random(seed);
  std::string block;
  block.reserve(kBlock + 1024);
  std::uint64_t done = 0;
  std::uint64_t entry = 0;
  while (done < size) {
    while (block.size() < kBlock) {
      const std::size_t start = block.size();
      // Two entry lines are followed by one continuation line: numbers 0 and 1 are entries, 2
      // continues entry 1.
      if (entry % 3 == 2) {
        block.append("                               | ");
      } else {
        block.push_back('F');
        block.append(std::to_string(entry));
        block.append(".ZIP  ");
        block.append(std::to_string(random.below(9999999)));
        block.append("  01-01-93  ");
      }
      ++entry;
      // The target counts from the start of the line, fields included. Whole words are added until
      // it is reached, so the last one may overshoot it a little.
      const std::size_t length = 200 + random.below(100);
      while (block.size() - start < length) {
        block.append(random.pick(kWords));
        block.push_back(' ');
      }
      block.append("\r\n");
    }
    emit_up_to(block, size, done, emit);
  }
}

// Appends LINE (without its CR LF) to OUT as a colour session draws it:
// a colour code first and a reset last, the first run of blanks after the
// name as a cursor move, and now and then a pause prompt erased with a CR
// and an erase before the line is drawn over it.
void draw_in_colour(std::string_view line, random_bits& random,
                    std::string& out) {
  static constexpr std::array<sv, 4> kColourCodes = {"\x1b[1;33m", "\x1b[0;36m",
                                                     "\x1b[1;37m", "\x1b[35m"};
  // The prompt's bytes stay in the capture; only a reader that follows the CR and the erase sees
  // them vanish. This comes before the test for an empty line, so a blank line can have a prompt
  // too.
  if (random.chance(3)) out.append("\x1b[1mMore (Y/n)? \x1b[0m\r\x1b[K");
  if (line.empty()) return;
  out.append(random.pick(kColourCodes));
  const std::size_t blanks = line.find("  ");
  // Lines that start with a blank, such as continuations, keep their blanks. A 12-character name
  // and a seven-digit size are one blank apart, so there the first double blank is the one before
  // the date.
  if (blanks != sv::npos && blanks > 0 && line[0] != ' ') {
    // A run that reaches the end of the line has nothing to move to and is written as it stands.
    const std::size_t end = line.find_first_not_of(' ', blanks);
    if (end != sv::npos) {
      out.append(line.substr(0, blanks));
      // A name followed by eleven blanks becomes the name and a move of 11 columns right, so the
      // next field lands where it stood before.
      out.append("\x1b[" + std::to_string(end - blanks) + "C");
      line.remove_prefix(end);
    }
  }
  out.append(line);
  out.append("\x1b[0m");
}

// The realistic capture, drawn in colour line by line.
void colour(std::uint64_t size, std::uint64_t seed,
            const std::function<void(std::string_view)>& emit) {
  session screens(capture_kind::realistic, seed);
  // A generator of its own keeps the drawing from using up the session's draws, so the text under
  // the colours is the same as in the realistic capture of that seed.
  random_bits random(seed ^ 0x5eed);
  std::string plain;
  std::string block;
  block.reserve(kBlock + 256 * 1024);
  std::uint64_t done = 0;
  while (done < size) {
    plain.clear();
    while (plain.size() < kBlock) screens.screen(plain);
    // Splits at CR LF and puts it back after drawing. Stepping two past the end may go beyond the
    // text when the last line has no CR LF, which the loop condition allows for.
    for (std::size_t at = 0; at < plain.size();) {
      std::size_t end = plain.find("\r\n", at);
      if (end == std::string::npos) end = plain.size();
      draw_in_colour(std::string_view(plain).substr(at, end - at), random,
                     block);
      block.append("\r\n");
      at = end + 2;
    }
    emit_up_to(block, size, done, emit);
  }
}

// Areas of other boards' layouts, in turn: DD-Mon-YY dates with
// commas in the sizes, new-file marks and download counters; numbered
// entries with sizes in K; FILES.BBS names and descriptions.  Each area
// starts with a heading and a rule.
void other_layouts(std::uint64_t size, std::uint64_t seed,
                   const std::function<void(std::string_view)>& emit) {
  static constexpr std::array<sv, 12> kMonths = {"Jan", "Feb", "Mar", "Apr",
                                                 "May", "Jun", "Jul", "Aug",
                                                 "Sep", "Oct", "Nov", "Dec"};
  static constexpr std::array<sv, 6> kOtherExtensions = {
      ".ZIP", ".ARJ", ".LZH", ".EXE", ".TXT", ".GIF"};
  random_bits random(seed);
  std::string block;
  block.reserve(kBlock + 4096);
  std::uint64_t done = 0;
  std::uint64_t entry = 0;
  // Must hold the longest line, because snprintf would cut off the CR LF with the rest. The dated
  // layout needs the most: 39 characters of fields, up to 116 of text and the line end, 157 in
  // all.
  char line[256];
  while (done < size) {
    while (block.size() < kBlock) {
      // Drawn once per area, so all entries under a heading share a layout. The block size is
      // tested only between areas, so a block may run past kBlock by the rest of an area.
      const int kind = static_cast<int>(random.below(3));
      block.append("\r\nFile area ");
      block.append(std::to_string(random.below(99)));
      block.append("\r\n==========================================\r\n");
      const std::size_t count = 40 + random.below(200);
      for (std::size_t i = 0; i < count; ++i, ++entry) {
        // The remainder keeps the number to seven digits, so F, number and extension fit the
        // 12-character name column. The count runs on across areas, so names do not repeat until
        // it wraps.
        std::string name = "F" + std::to_string(entry % 9999999);
        name.append(random.pick(kOtherExtensions));
        std::string text;
        for (std::size_t w = 2 + random.below(8); w > 0; --w) {
          text.append(random.pick(kWords));
          text.push_back(' ');
        }
        // At least two words were added, so there is always a trailing blank to remove.
        text.pop_back();
        const std::uint64_t bytes = 1000 + random.below(900000);
        if (kind == 0) {
          // Sizes run from 1000 to 900999, so the part before the comma has one to three digits,
          // and 12045 prints as " 12,045". The month is copied into a temporary string for its
          // terminator, and that string lives until snprintf returns.
          std::snprintf(line, sizeof line,
                        "%-12s  %3u,%03u  %02u-%s-9%u%s [%02u] %s\r\n",
                        name.c_str(), static_cast<unsigned>(bytes / 1000),
                        static_cast<unsigned>(bytes % 1000),
                        static_cast<unsigned>(1 + random.below(28)),
                        std::string(random.pick(kMonths)).c_str(),
                        static_cast<unsigned>(random.below(10)),
                        random.chance(25) ? "*" : " ",
                        static_cast<unsigned>(random.below(99)), text.c_str());
        } else if (kind == 1) {
          // Numbering restarts at 1 in each area. Adding 1 after the division rounds sizes up, so
          // 12045 bytes show as 12k.
          std::snprintf(line, sizeof line, "%4u.  %-12s  %4uk  %s\r\n",
                        static_cast<unsigned>(i + 1), name.c_str(),
                        static_cast<unsigned>(bytes / 1024 + 1), text.c_str());
        } else {
          std::snprintf(line, sizeof line, "%-12s %s\r\n", name.c_str(),
                        text.c_str());
        }
        block.append(line);
      }
    }
    emit_up_to(block, size, done, emit);
  }
}

}  // namespace

// The whole name must match, in lower case. A new kind needs a branch here as well as its own
// handling in generate_capture().
bool parse_kind(std::string_view name, capture_kind& kind) {
  if (name == "realistic") {
    kind = capture_kind::realistic;
  } else if (name == "long-descriptions") {
    kind = capture_kind::long_descriptions;
  } else if (name == "long-line") {
    kind = capture_kind::long_line;
  } else if (name == "colour") {
    kind = capture_kind::colour;
  } else if (name == "long-entries") {
    kind = capture_kind::long_entries;
  } else if (name == "other-layouts") {
    kind = capture_kind::other_layouts;
  } else {
    return false;
  }
  return true;
}

// Kinds without a branch of their own fall through to the session loop, so a new enumerator not
// handled here would come out as realistic screens.
void generate_capture(capture_kind kind, std::uint64_t size, std::uint64_t seed,
                      const std::function<void(std::string_view)>& emit) {
  if (kind == capture_kind::long_line) {
    long_line(size, seed, emit);
    return;
  }
  if (kind == capture_kind::colour) {
    colour(size, seed, emit);
    return;
  }
  if (kind == capture_kind::long_entries) {
    long_entries(size, seed, emit);
    return;
  }
  if (kind == capture_kind::other_layouts) {
    other_layouts(size, seed, emit);
    return;
  }
  session screens(kind, seed);
  std::string block;
  block.reserve(kBlock + 256 * 1024);
  std::uint64_t done = 0;
  // For size 0 the loop does not run and EMIT is not called.
  while (done < size) {
    while (block.size() < kBlock) screens.screen(block);
    emit_up_to(block, size, done, emit);
  }
}

std::string generate_capture(capture_kind kind, std::uint64_t size,
                             std::uint64_t seed) {
  std::string capture;
  // Reserving the full size up front avoids regrowing the string as blocks arrive, and means the
  // whole capture is held in memory.
  capture.reserve(static_cast<std::size_t>(size));
  generate_capture(kind, size, seed, [&capture](std::string_view block) {
    capture.append(block);
  });
  return capture;
}

}  // namespace listprep::bench
