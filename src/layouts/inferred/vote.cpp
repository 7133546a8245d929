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
  // Ditto marks say the text above again: the line tells nothing more.
  if (s.kind != line_kind::candidate || s.ditto) return;
  ++v.told[static_cast<std::size_t>(row_of(s.fam).counts_as)];
  if (s.default_layout) ++v.default_layout;
  if (s.sized) ++v.sizes;
  if (s.size_of_six_digits) ++v.six_digit_sizes;
  if (text_at_column(s.fam)) {
    if (s.text_column < kVoteColumns) ++v.text_columns[s.text_column];
    if (s.name_column < kVoteColumns) {
      ++v.text_names[s.name_column];
      const std::size_t offset =
          std::size_t{s.text_column} - std::size_t{s.name_column};
      if (s.text_column >= s.name_column && offset < kVoteColumns) {
        ++v.text_offsets[offset];
      }
    }
  } else if (fields_below(s.fam)) {
    if (s.name_column < kVoteColumns) ++v.alone_columns[s.name_column];
  } else if (s.name_column < kVoteColumns) {
    ++v.name_columns[s.name_column];
  }
}

namespace {

// A share of a whole: PART is at least NUM / DEN of WHOLE.
struct share {
  std::size_t num;
  std::size_t den;
};
constexpr bool at_least(std::size_t part, std::size_t whole, share s) {
  return part * s.den >= whole * s.num;
}

// The thresholds of the verdict.  The default layout's lines must be
// kMinVotes and two thirds of the lines of strong families; a third of
// them leaves the area undecided.
constexpr share kDefaultLayoutShare{2, 3};
constexpr share kDefaultLayoutDoubt{1, 3};
// Another layout: its evidence (strong lines and names alone with their
// fields below) at least half as many as the lines of a name and text,
// and either many lines or not lost in prose: a few name-shaped lines in a
// long text are prose, not a listing.
constexpr share kEvidenceOverTexts{1, 2};
constexpr std::size_t kEvidenceOnItsOwn = 10;
constexpr share kEvidenceAmongLines{1, 33};
// FILES.BBS: enough lines of a name and its text, a tenth of the lines at
// least, whose texts start at one column (three fifths of them), or
// nearly every line such a line (eight tenths).
constexpr std::size_t kFewestTexts = 5;
constexpr share kTextsAmongLines{1, 10};
constexpr share kTextsAtOneColumn{3, 5};
constexpr share kNamesWithTextAmongLines{8, 10};
// Sizes and words in columns alone: many lines, half the area's lines at
// least, and four fifths of them with their names at one column.
constexpr std::size_t kFewestWeakFields = 10;
constexpr share kWeakFieldsAmongLines{1, 2};
constexpr share kWeakFieldsAtOneColumn{4, 5};
// A list of names alone: as many, at one column too.
constexpr std::size_t kFewestNamesAlone = 10;

}  // namespace

bool names_alone(const vote& v, std::size_t* column) {
  const std::size_t alone = v.counted(evidence::fields_below);
  std::size_t at_column = 0;
  const std::size_t c = mode_of(v.alone_columns, &at_column);
  if (column != nullptr) *column = c;
  return v.strong() == 0 && alone >= kFewestNamesAlone &&
         at_least(alone, v.lines, kWeakFieldsAmongLines) &&
         at_least(at_column, alone, kWeakFieldsAtOneColumn);
}

namespace {}  // namespace

layout_verdict decide(const vote& v, std::size_t name_alone_paired) {
  const std::size_t strong = v.strong();
  if (v.default_layout >= kMinVotes &&
      at_least(v.default_layout, strong, kDefaultLayoutShare)) {
    return layout_verdict::default_layout;
  }
  if (v.default_layout > 0 &&
      at_least(v.default_layout, strong, kDefaultLayoutDoubt)) {
    return layout_verdict::undecided;
  }
  const std::size_t evidence = strong + name_alone_paired;
  const std::size_t bare = v.counted(evidence::text);
  const std::size_t texts = bare + v.counted(evidence::weak_text);
  if (evidence >= kMinVotes && at_least(evidence, texts, kEvidenceOverTexts) &&
      (evidence >= kEvidenceOnItsOwn ||
       at_least(evidence, v.lines, kEvidenceAmongLines))) {
    return layout_verdict::other;
  }
  const std::size_t weak = v.counted(evidence::weak_fields);
  std::size_t at_name = 0;
  mode_of(v.name_columns, &at_name);
  if (strong == 0 && weak >= kFewestWeakFields &&
      at_least(weak, v.lines, kWeakFieldsAmongLines) &&
      at_least(at_name, weak, kWeakFieldsAtOneColumn)) {
    return layout_verdict::other;
  }
  if (names_alone(v, nullptr)) return layout_verdict::other;
  std::size_t at_mode = 0;
  mode_of(v.text_columns, &at_mode);
  std::size_t at_offset = 0;
  mode_of(v.text_offsets, &at_offset);
  at_mode = std::max(at_mode, at_offset);
  if (texts >= kFewestTexts && at_least(texts, v.lines, kTextsAmongLines) &&
      (at_least(at_mode, texts, kTextsAtOneColumn) ||
       at_least(bare, v.lines, kNamesWithTextAmongLines))) {
    return layout_verdict::other;
  }
  return layout_verdict::undecided;
}

}  // namespace listprep::inferred
