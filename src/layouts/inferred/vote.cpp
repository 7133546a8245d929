#include "layouts/inferred/vote.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "layouts/default/listing_line.h"
#include "layouts/inferred/token_shapes.h"
#include "settings.h"
#include "text/byte_words.h"

namespace listprep::inferred {

std::size_t mode_of(const std::array<std::uint16_t, kVoteColumns>& columns,
                    std::size_t* votes) {
  std::size_t best = 0;
  for (std::size_t c = 1; c < kVoteColumns; ++c) {
    if (columns[c] > columns[best]) best = c;
  }
  if (votes != nullptr) *votes = columns[best];
  return best;
}

void count_line(vote& v, const sketch& s) {
  if (s.kind != line_kind::blank) ++v.lines;
  if (s.kind != line_kind::candidate) return;
  ++v.families[static_cast<std::size_t>(s.fam)];
  if (s.default_layout) ++v.default_layout;
  if (s.fam == family::bare || s.fam == family::bare_word) {
    if (s.text_column < kVoteColumns) ++v.text_columns[s.text_column];
  } else if (s.fam != family::name_alone && s.name_column < kVoteColumns) {
    ++v.name_columns[s.name_column];
  }
}

layout_verdict decide(const vote& v, std::size_t name_alone_paired) {
  const std::size_t strong = v.strong();
  if (v.default_layout >= kMinVotes && v.default_layout * 3 >= strong * 2) {
    return layout_verdict::default_layout;
  }
  if (v.default_layout * 3 >= strong && v.default_layout > 0)
    return layout_verdict::undecided;
  const std::size_t evidence = strong + name_alone_paired;
  const std::size_t bare = v.families[static_cast<std::size_t>(family::bare)];
  const std::size_t texts =
      bare + v.families[static_cast<std::size_t>(family::bare_word)];
  // A few name-shaped lines in a long text are prose, not a listing.
  if (evidence >= kMinVotes && evidence * 2 >= texts &&
      (evidence >= 10 || evidence * 33 >= v.lines)) {
    return layout_verdict::other;
  }
  std::size_t at_mode = 0;
  mode_of(v.text_columns, &at_mode);
  // FILES.BBS: the texts start at one column, or nearly every line is
  // a name with an extension and its text.
  if (texts >= 5 && texts * 10 >= v.lines &&
      (at_mode * 5 >= texts * 3 || bare * 10 >= v.lines * 8)) {
    return layout_verdict::other;
  }
  return layout_verdict::undecided;
}

}  // namespace listprep::inferred
