// Every width, column, length and marker of the conversion, in one place.
// The fast paths that assume a size say so with a static_assert next to
// the code that assumes it.
#pragma once

#include <cstddef>
#include <string_view>

namespace listprep {

// Reading the capture.
// Longest piece of a capture line handled as one line.
inline constexpr std::size_t kRawLineLength = 999;
// How much of a line the listing-line test sees.
inline constexpr std::size_t kClassificationView = 80;
// Longest piece of a continuation line read at once.
inline constexpr std::size_t kContinuationPiece = 199;
// A capture whose first kLineEndProbe bytes hold a CR and no LF ends its
// lines with CR alone.
inline constexpr std::size_t kLineEndProbe = 64 * 1024;
// Cells in a row of the screen that --screen replays a line onto.
inline constexpr std::size_t kScreenWidth = 4096;
// Longest line that --screen looks through for terminal codes, and copies
// as it is when it holds none.
inline constexpr std::size_t kLongestPlainLine = 1 << 20;

// Recognising entry lines.
// The head (the first characters, matched against prompts and searched
// for separators) and the lead (searched for status words) of a line.
inline constexpr std::size_t kHeadLength = 4;
inline constexpr std::size_t kLeadLength = 24;
// Leading characters the blank-window rule examines.
inline constexpr std::size_t kNameWindow = 8;

// Taking an entry apart.
// Width the size is right-aligned to, and the length the date is cut to.
inline constexpr std::size_t kSizeWidth = 7;
inline constexpr std::size_t kDateLength = 8;
// Longest description kept for an entry.
inline constexpr std::size_t kDescriptionCapacity = 4999;
// The uploader credit starts at the first of these; it is cut once a
// continuation line has been joined.
inline constexpr std::string_view kCreditMarkers[] = {"Upload", "Upl:"};

// Writing the listing.
// Columns (from 0) of the size, date and description on an entry's first
// line.
inline constexpr std::size_t kSizeColumn = 14;
inline constexpr std::size_t kDateColumn = 23;
inline constexpr std::size_t kDescriptionColumn = 33;
// A description that reaches this run where a continuation line would
// start ends there.
inline constexpr std::string_view kSeparatorRun = "===";

// Records of the other output formats.
// Width a files-bbs line gives the name, the separating space included.
inline constexpr std::size_t kFilesBbsNameWidth = 13;

// What the conversion writes for each entry: the fixed-column listing or
// one record in another format.
// A catalogue (sqlite) is a database the records go into rather than a
// stream of bytes.
enum class output_format { listing, files_bbs, csv, json, sqlite };

// How the capture's lines are taken apart into entries: by the rules of the
// default layout, the one the program was made for ("design" on the
// command line), or by a layout inferred from the listing itself.
enum class layout_kind { default_layout, automatic };

// Built-in settings of the layout and the recognition.
struct settings {
  output_format format = output_format::listing;
  layout_kind layout = layout_kind::default_layout;
  // The default layout's rules as the inferred layout uses them on an
  // area of the default layout: header rows, totals and modem lines
  // (never_an_entry) start no entry.
  bool never_lines_dropped = false;
  std::size_t name_window = kNameWindow;  // characters the blank-window
                                          // rule examines
  std::size_t bar_column = 32;  // 1-based column of a continuation line's bar
  std::size_t wrap_width = 78;  // longest output line
  int bar_style = 1;            // 0: no bar, three spaces instead of " | "
  bool screen = false;          // read the capture as the screen showed it
};

}  // namespace listprep
