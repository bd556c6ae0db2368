// The decompiler: compiled files back to the sources, laid out as the
// built-in ones are; the choices among equivalent sources, a scenario
// without a track plan, and what it says of records that no row gives back.
#include "decompile/decompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compiled_files.h"
#include "decompile/round_trip_fixture.h"
#include "sources/line_source.h"
#include "sources/train_source.h"
#include "support/compiled_scenario_fixture.h"
#include "support/document_lines.h"
#include "translation/language.h"

namespace sb {
namespace {

using testing::builtin;
using testing::checked;
using testing::compile;
using testing::CompiledFiles;
using testing::report;

// The built-in sources come back as they are written, but for what the
// compiled files cannot hold: a position within a cell, a field that the
// first station has cleared, a time of a signal whose sx is not 2.
TEST(Decompile, BuiltinSourcesComeBackAsWrittenButForWhatIsNotStored) {
  const RoundTrip t = checked(builtin());
  const std::vector<std::string> line = testing::text_lines(t.sources.line.text());
  const std::vector<std::string> train = testing::text_lines(t.sources.train.text());
  std::vector<std::string> want_line = testing::text_lines(document_text(dati_linea()));
  std::vector<std::string> want_train = testing::text_lines(document_text(dati_treno()));
  ASSERT_EQ(want_line[154], "indicatori_vmax,  5175,  90,  95,  100,  0,  ,  ,  ,  0");
  want_line[154] = "indicatori_vmax,  5150,  90,  95,  100,  0,  ,  ,  ,  0";
  ASSERT_EQ(want_train[12], "velocita,    5175,    95");
  want_train[12] = "velocita,    5200,    95";
  ASSERT_EQ(want_train[28].substr(0, 34), "stazione,       0,  7,  700,  0, 1");
  want_train[28][33] = '0';
  ASSERT_EQ(want_train[95], "segnale,   57700,   1, 3, 1,  0, 0,    0,  0,0,0, 255");
  want_train[95] = "segnale,   57700,   1, 3, 1,  0, 0,    0,  0,0,0, 0";
  EXPECT_EQ(line, want_line);
  EXPECT_EQ(train, want_train);
}

// The built-in sources as an author may write them: other spacing, comments
// between the rows, keywords in capitals where the reader ignores case. They
// compile to the same bytes as the built-in ones, and so decompile to the
// same sources.
TEST(Decompile, SourcesOfOddShapeComeBackInTheBuiltInShape) {
  const auto reshaped = [](const std::string& text, Source source) {
    std::string out;
    int i = 0;
    for (std::string line : testing::text_lines(text)) {
      ++i;
      for (std::size_t p; (p = line.find(",    ")) != std::string::npos;)
        line.replace(p, 5, " ,\t");
      for (std::size_t p; (p = line.find(",  ")) != std::string::npos;) line.replace(p, 3, ",");
      const bool header = !line.empty() && line[0] == '[';
      // The [generale] rows of the line source keep their letter case.
      const bool any_case = source == Source::kTrain || i > 9;
      if (!header && any_case) {
        const std::size_t end = line.find(',');
        for (std::size_t k = 0; k < end && k < line.size(); ++k)
          if (line[k] >= 'a' && line[k] <= 'z' && k % 2 == 0)
            line[k] = static_cast<char>(line[k] - 32);
      }
      if (!header && i % 7 == 0) out += "  -- checked on " + std::to_string(i) + " May\r\n";
      out += line + "\r\n";
    }
    return out;
  };
  const std::string line = reshaped(document_text(dati_linea()), Source::kLine);
  const std::string train = reshaped(document_text(dati_treno()), Source::kTrain);
  ASSERT_NE(line, document_text(dati_linea()));
  const CompiledFiles odd = compile(line, train);
  ASSERT_EQ(odd.code, 0);
  EXPECT_EQ(odd.route, builtin().route);
  const RoundTrip t = checked(odd);
  EXPECT_TRUE(t.same()) << report(t);
  const RoundTrip plain = checked(builtin());
  EXPECT_EQ(t.sources.line.text(), plain.sources.line.text());
  EXPECT_EQ(t.sources.train.text(), plain.sources.train.text());
}

// A small scenario: a 20 km line with the given element rows, and a train
// with the given rows.
CompiledFiles small(const std::string& line_rows, const std::string& train_rows,
                    bool track_plan = true) {
  const std::string line =
      "[generale]\r\nlunghezza percorso,    20000\r\n[elementi]\r\npendenza,   0,    0\r\n" +
      line_rows + "[fine]\r\n";
  const std::string train =
      "[generale]\r\nvelocita,   0,    60\r\naderenza,   0,    80\r\n" + train_rows + "[fine]\r\n";
  return compile(line, train, "PROVA", "12", track_plan);
}

bool has_line(const DecompiledSource& s, const std::string& line) {
  const std::vector<std::string> lines = testing::text_lines(s.text());
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where several sources give the same bytes, one is chosen; where a value
// may be written or derived, the one that compiles back is kept. Each case
// round-trips, and comes back as the row given.
TEST(Decompile, ChoosesAmongEquivalentSources) {
  struct Case {
    const char* what;
    std::string line_rows;
    std::string train_rows;
    std::string expected_row;  // in the line source when it starts with a line keyword
    bool in_line;
  };
  const Case cases[] = {
      {"a speed stored as a fifth comes back as the multiple of 5", "",
       "velocita,  5000,  12\r\nvelocita,  6000,  13\r\n", "velocita,    5000,    10", false},
      {"the other one", "", "velocita,  5000,  12\r\nvelocita,  6000,  13\r\n",
       "velocita,    6000,    15", false},
      {"a position within a cell comes back at the cell's start", "",
       "segnale,  5010,  1, 3,1,0, 0,0, 0,0,0, 0\r\n",
       "segnale,    5000,   1, 3, 1,  0, 0,    0,  0,0,0, 0", false},
      {"a signal time from 1 to 100 is stored as 101", "",
       "segnale,  5000,  2, 3,1,0, 0,0, 0,0,0, 50\r\n",
       "segnale,    5000,   2, 3, 1,  0, 0,    0,  0,0,0, 101", false},
      {"a side of 10 and more, told by the approach codes", "",
       "segnale,  5000,  3, 3,1,0, 1,2, 0,0,0, 0\r\n",
       "segnale,    5000,   3, 3, 1,  0, 1,    2,  0,0,0, 0", false},
      {"an abbattimento point of 180 away from slowdowns is a row", "",
       "abbattimento,  9000,  180\r\n", "abbattimento,   9000,   180", false},
      {"a span 150 m after the one before is of kind 3",
       "montagna,  4000,  5000,  1\r\nmontagna,  5150,  6000,  1\r\n", "",
       "montagna,   5150,  6000,  3", true},
      {"a span 160 m after keeps its kind: its start moves within its cell",
       "montagna,  4000,  5000,  1\r\nmontagna,  5160,  6000,  1\r\n", "",
       "montagna,   5174,  6000,  1", true},
      {"a span right after another keeps its kind through an empty span",
       "montagna,  4000,  5000,  1\r\nmontagna,  5000,  0,  0\r\nmontagna,  5000,  6000,  2\r\n",
       "", "montagna,   5000,  4000,  0", true},
      {"a sign whose cell a station end took keeps its item",
       "cartello_indicatore,  10100,  (PRIMO)\r\ncartello_indicatore,  3000,  (SECONDO)\r\n",
       "stazione,  10000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 8,0,0, LAGO\r\n",
       "cartello_indicatore,  10100,   (PRIMO)", true},
      {"a slowdown starting in cell 31 after 1500 m keeps its warning point", "",
       "rallentamento,  1510,  60,  500,  0,  1,  0\r\n",
       "rallentamento,   1510,  60,  500,  0,  1,  0", false},
      // 25 m before an even cell's start the warning point rounds up and the
      // first of the four cells before it rounds down: one cell lies between.
      {"a slowdown 25 m before its cell keeps the four cells before its warning point", "",
       "rallentamento,  7725,  70,  2200,  0,  1,  0\r\n",
       "rallentamento,   7725,  70,  2200,  0,  1,  0", false},
      {"the same with d_v, and an end that a length from the cell's start misses", "",
       "rallentamento,  18025,  40,  1150,  0,  1,  21\r\n"
       "rallentamento,  7725,  70,  2260,  2,  5,  65536\r\n",
       "rallentamento,   18025,  40,  1100,  0,  1,  21", false},
      {"the other one", "",
       "rallentamento,  18025,  40,  1150,  0,  1,  21\r\n"
       "rallentamento,  7725,  70,  2260,  2,  5,  65536\r\n",
       "rallentamento,   7725,  70,  2275,  2,  1,  65536", false},
      {"a sign text with a comma is quoted", "cartello_indicatore,  3000,  \"(A, B)\"\r\n", "",
       "cartello_indicatore,  3000,   \"(A, B)\"", true},
  };
  for (const Case& c : cases) {
    const CompiledFiles compiled = small(c.line_rows, c.train_rows);
    const RoundTrip t = checked(compiled);
    EXPECT_TRUE(t.same()) << c.what << "\n" << report(t);
    const DecompiledSource& s = c.in_line ? t.sources.line : t.sources.train;
    EXPECT_TRUE(has_line(s, c.expected_row)) << c.what << "\n" << s.text();
  }
}

// Without a track plan the sources have no curves, and compile, without a
// track plan, to the same two files.
TEST(Decompile, ScenarioWithoutTrackPlanRoundTripsWithoutCurves) {
  const CompiledFiles c = compile(document_text(dati_linea()), document_text(dati_treno()),
                                  kBuiltinScenario, kBuiltinTrain, false);
  const RoundTrip t = checked(c);
  EXPECT_TRUE(t.same()) << report(t);
  EXPECT_FALSE(t.sources.track_plan);
  EXPECT_EQ(t.sources.line.text().find("curva"), std::string::npos);
}

// Stations whose end mark no row can put where the item file says: past the
// route's last cell, and at the start of the line. Their approach codes
// would fall outside the route, where nothing may be read.
TEST(Decompile, StationsEndingOutsideTheRouteAreNamedNotRead) {
  CompiledFiles c = builtin();
  std::array<oggetto, kItemCount> oggetti{};
  FormatError e;
  ASSERT_TRUE(decode_items(c.items, &oggetti, &e));
  oggetti[3].valore_b = 83886085;
  oggetti[5].valore_b = 0;
  c.items = serialize_items(oggetti);
  const RoundTrip t = checked(c);
  EXPECT_FALSE(t.same());
  std::string train;
  const Language pseudo = *Language::named("pseudo");
  for (const DecompiledRow& r : t.sources.train.rows) {
    train += english().say(r.doubt) + "\n";
    // Said to a person, each doubt is a whole sentence of the catalogue.
    if (!r.doubt.empty()) {
      EXPECT_EQ(pseudo.say(r.doubt).front(), '[') << pseudo.say(r.doubt);
    }
  }
  EXPECT_NE(train.find("station item 3 ends at km 83886+085 (83886085 m, cell 1677721), past the "
                       "route's last cell 3380 (km 169+000)"),
            std::string::npos)
      << train;
  EXPECT_NE(train.find("station item 5 ends at km 0+000 (0 m, cell -1), at the start of the line"),
            std::string::npos)
      << train;
}

}  // namespace
}  // namespace sb
