// The kind table against the reader's rules and the authors' documentation.
#include "compiler/cell_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "compiler/error_codes.h"
#include "support/docs.h"
#include "translation/language.h"

namespace sb {
namespace {

using testing::read_doc;

TEST(KindTable, EveryKindIsDocumentedWithItsName) {
  const std::string doc = read_doc("compiled-files.md");
  for (const CellKindInfo& k : cell_kind_table()) {
    const std::string row = "| " + std::to_string(k.genere) + " | " + std::string(k.name);
    EXPECT_NE(doc.find(row), std::string::npos) << "docs/compiled-files.md has no row " << row;
  }
}

TEST(KindTable, NamesAndLanes) {
  EXPECT_EQ(kind_with_article(kSignal), "a signal");
  EXPECT_EQ(kind_with_article(kSpeedBoards), "speed indicator boards");
  EXPECT_EQ(kind_with_article(kMark), "an abbattimento mark");
  EXPECT_EQ(kind_with_article(7), "an element of kind 7");
  EXPECT_EQ(kind_title(kSlowdownStart), "Slowdown start");
  EXPECT_EQ(lane_name(cell_kind(kSign)->lane), "Signs");
  // Every drawn kind has a symbol, and every kind with a symbol is drawn.
  for (const CellKindInfo& k : cell_kind_table()) {
    EXPECT_EQ(k.lane == PlotLane::kNone, k.symbol == PlotSymbol::kNone) << int{k.genere};
  }
}

// The phrase a language translates says, in English, what kind_with_article
// says: for every kind, and for a byte that is none.
TEST(KindTable, ThePhraseOfEachKindForTheCatalogueIsItsEnglishPhrase) {
  for (int genere = 0; genere < 256; ++genere) {
    const auto g = static_cast<Byte>(genere);
    EXPECT_EQ(english().say(kind_with_article_text(g)), kind_with_article(g)) << genere;
  }
}

// The placements are the rules by which the reader places an element and the
// plot finds it again: each metre_of is the inverse of its cell_of on
// positions that are multiples of 50.
TEST(KindTable, PlacementsMatchTheReaderRules) {
  struct Case {
    Placement placement;
    Long p;
    std::int64_t cell;
    double metre;  // where the element of that cell stands
  } const cases[] = {
      {Placement::kPoint, 0, 1, 0},
      {Placement::kPoint, 3200, 65, 3200},
      {Placement::kPoint, 75, 2, 50},
      {Placement::kPoint, 125, 4, 150},
      {Placement::kCellStart, 27750, 555, 27750},
      {Placement::kStationEnd, 700, 13, 700},
      {Placement::kWarningPoint, 5000, 77, 3800},
      {Placement::kBeforeWarning, 5000, 76, 3800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell_of(c.placement, c.p), c.cell) << c.p;
    EXPECT_EQ(metre_of(c.placement, c.cell), c.metre) << c.p;
  }
}

}  // namespace
}  // namespace sb
