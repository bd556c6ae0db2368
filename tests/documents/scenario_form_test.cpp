// The slowdown form of any scenario: one row for each slowdown, in order of
// position, the table growing past its 21 rows when it must.
#include "documents/scenario_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/slowdown_form.h"
#include "support/document_lines.h"
#include "support/reader_fixture.h"

namespace sb {
namespace {

constexpr char kRule[] =
    " |___|____________________________|____________|__________|_________|____________|";

std::vector<std::string> table_of(const std::string& form) {
  std::vector<std::string> rows;
  bool inside = false;
  for (const std::string& line : testing::text_lines(form)) {
    if (line == kRule) {
      inside = !inside;
    } else if (inside) {
      rows.push_back(line);
    }
  }
  return rows;
}

const std::string kStations =
    "[stazioni]\n"
    "stazione, 1000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 7,0,0, ALFA\n"
    "stazione, 60000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 8,0,0, OMEGA\n";

// Without slowdowns the form is the built-in's, but for its train and line.
TEST(SlowdownForm, WithoutSlowdownsItIsTheBuiltInForm) {
  testing::ReaderRun run = testing::read_rows("", kStations);
  run.m->treno = "42";
  std::string expected = document_text(dati_rallentamenti());
  const auto replace = [&](const std::string& from, const std::string& to) {
    expected.replace(expected.find(from), from.size(), to);
  };
  replace("BORGOLUCE - CASTELROSSINO", "ALFA - OMEGA");
  replace("treno 5127", "treno 42");
  EXPECT_EQ(slowdown_form_text(*run.m, run.report), expected);
}

// 25 slowdowns, written out of order: 25 rows in order of position, the
// table grown to hold them.
TEST(SlowdownForm, EverySlowdownHasItsRowInOrder) {
  std::string rows = "[rallentamenti]\n";
  for (int i = 24; i >= 0; --i)
    rows += "rallentamento, " + std::to_string(3000 + i * 2000) + ", " + std::to_string(30 + i) +
            ", 200, 0, 0, 0\n";
  const testing::ReaderRun run = testing::read_rows("", kStations + rows);
  const std::vector<std::string> table = table_of(slowdown_form_text(*run.m, run.report));
  ASSERT_EQ(table.size(), 25u);
  EXPECT_EQ(table.front(),
            " |  1| ALFA - OMEGA               | 3+000      |       30 |     200 |            |");
  EXPECT_EQ(table.back(),
            " | 25| ALFA - OMEGA               | 51+000     |       54 |     200 |            |");
}

}  // namespace
}  // namespace sb
