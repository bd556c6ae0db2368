// The train card of any scenario: a long line in many cards, each joined to
// the next at a station; names cut to the card's cells.
#include "documents/scenario_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document_lines.h"
#include "support/reader_fixture.h"

namespace sb {
namespace {

constexpr char kRule[] =
    " |_____|_____|__________|_____|____________________________|________________|_____|";

constexpr char kEmptyRow[] =
    " |     |     |          |     |                            |                |     |";

// The rows in use of each card's table, and the form's (which has none).
std::vector<std::vector<std::string>> tables(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == kRule) {
      inside = !inside;
      if (inside) out.emplace_back();
    } else if (inside && line != kEmptyRow) {
      out.back().push_back(line);
    }
  }
  return out;
}

// The name cell of a table row, without its padding.
std::string name_in(const std::string& row) {
  const std::string cell = row.substr(32, 27);
  return cell.substr(0, cell.find_last_not_of(' ') + 1);
}

// A line of 999 km: a speed change at every kilometre with its board, and a
// station every 20 km: far more rows than the built-in's three cards.
testing::ReaderRun long_line() {
  std::string line = "[generale]\nlunghezza percorso, 999000\n[indicazioni]\n";
  std::string train = "[generale]\n[vel_limite]\nvelocita, 0, 80\n";
  for (int km = 1; km < 999; ++km) {
    const std::string v = km % 2 == 0 ? "80" : "100";
    const std::string at = std::to_string(km * 1000 + 500);
    line += "indicatori_vmax, " + at + ", " + v + ", " + v + ", " + v + ", 0, , , , 0\n";
    train += "velocita, " + at + ", " + v + "\n";
  }
  train += "[stazioni]\n";
  for (int i = 0; i < 50; ++i) {
    train += "stazione, " + std::to_string(i * 20000) + ", 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, " +
             std::to_string(6 + i / 60) + ", " + std::to_string(i % 60) + ", 0, STAZIONE " +
             std::to_string(i) + "\n";
  }
  return testing::read_sources(line + "[fine]\n", train + "[fine]\n", 0);
}

TEST(TrainCard, ALongLineTakesAsManyCardsAsItNeeds) {
  const testing::ReaderRun run = long_line();
  ASSERT_EQ(run.code(), 0);
  const std::vector<std::string> lines =
      testing::text_lines(train_card_text(*run.m, run.report, DocumentOptions{}));
  EXPECT_GT(lines.size(), 1001u) << "more lines than a Righe holds";
  const auto cards = tables(lines);
  ASSERT_GT(cards.size(), 30u);
  const std::string last =
      "SCHEDA " + std::to_string(cards.size()) + "/" + std::to_string(cards.size());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " |                   |" + std::string(20, ' ') + last +
                          std::string(25 - last.size(), ' ') + "|              |"),
            lines.end());
  std::size_t boards = 0, stations = 0;
  for (std::size_t c = 0; c + 1 < cards.size(); ++c) {
    for (const std::string& row : cards[c]) {
      EXPECT_EQ(row.size(), std::string(kRule).size()) << row;
      const std::string name = name_in(row);
      boards += name == "Cartello Indicatore";
      stations += name.rfind("STAZIONE ", 0) == 0;
    }
    // Each card ends at a station, which opens the next one.
    if (c + 2 < cards.size()) {
      EXPECT_EQ(name_in(cards[c].back()).substr(0, 9), "STAZIONE ") << c;
      EXPECT_EQ(name_in(cards[c].back()), name_in(cards[c + 1].front())) << c;
    }
  }
  EXPECT_EQ(boards, 998u);
  EXPECT_EQ(stations, 50 + (cards.size() - 2));  // every join shows its station twice
}

TEST(TrainCard, ANameIsCutToItsCell) {
  const std::string name = "SANTA MARIA DELLE GRAZIE AL MONTE";  // 33 characters
  const testing::ReaderRun run = testing::read_rows(
      "", "[stazioni]\nstazione, 1000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 7,0,0, " + name +
              "\nstazione, 9000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 7,9,0, B\n");
  ASSERT_EQ(run.code(), 0);
  const std::string card = train_card_text(*run.m, run.report, DocumentOptions{});
  EXPECT_NE(card.find("| " + name.substr(0, 27) + "|"), std::string::npos);
  EXPECT_NE(card.find("da: " + name.substr(0, 22) + "|"), std::string::npos);
  EXPECT_EQ(card.find(name.substr(0, 28)), std::string::npos);
}

}  // namespace
}  // namespace sb
