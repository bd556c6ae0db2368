// Where each card of a train card ends: at a station named as a break, at
// its last station when its table is full, and at its last row when no
// station is there to end at.
#include "documents/card_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

// Rows from a pattern: S a station, B a board.
std::vector<CardRow> rows_of(const std::string& pattern) {
  std::vector<CardRow> rows;
  for (const char c : pattern)
    rows.push_back({c == 'S' ? CardRow::Kind::kStation : CardRow::Kind::kBoard,
                    static_cast<Long>(rows.size()) * 100, 0, "", 0, 0});
  return rows;
}

// The first and last row of each card, and whether it ends in a join.
struct Span {
  std::size_t first, last;
  bool ends_join;
  bool operator==(const Span&) const = default;
};

std::vector<Span> spans(const std::vector<CardRow>& rows, const std::vector<bool>& breaks) {
  std::vector<Span> out;
  for (const CardPlan& p : plan_cards(rows, breaks))
    out.push_back({p.rows.front(), p.rows.back(), p.ends_join});
  return out;
}

TEST(PlanCards, ACardEndsWhereItMustAndTheNextGoesOn) {
  const std::string b10(10, 'B'), b25(25, 'B'), b40(40, 'B');
  const struct {
    const char* what;
    std::string pattern;
    std::vector<std::size_t> breaks;
    std::vector<Span> cards;
  } cases[] = {
      {"one card holds what fits", "S" + b10 + "S", {}, {{0, 11, false}}},
      {"a break: both cards show the station",
       "S" + b10 + "S" + b10 + "S",
       {11},
       {{0, 11, true}, {11, 22, false}}},
      {"a break at the last row breaks nothing", "S" + b10 + "S", {11}, {{0, 11, false}}},
      {"a full table ends at its last station, which opens the next card",
       "S" + b10 + "S" + b25 + "S",
       {},
       {{0, 11, true}, {11, 37, false}}},
      {"a full table without a station after its first row ends at its last row",
       "S" + b40 + "S",
       {},
       {{0, 30, false}, {31, 41, false}}},
      // Card 2 holds 30 rows, the others 31.
      {"card 2 is a row shorter",
       "S" + b10 + "S" + b40,
       {11},
       {{0, 11, true}, {11, 40, false}, {41, 51, false}}},
  };
  for (const auto& t : cases) {
    const std::vector<CardRow> rows = rows_of(t.pattern);
    std::vector<bool> breaks(rows.size());
    for (const std::size_t b : t.breaks) breaks[b] = true;
    EXPECT_EQ(spans(rows, breaks), t.cards) << t.what;
  }
}

TEST(PlanCards, NoRowsMakeOneEmptyCard) {
  const std::vector<CardPlan> cards = plan_cards({}, {});
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_TRUE(cards[0].rows.empty());
}

}  // namespace
}  // namespace sb
