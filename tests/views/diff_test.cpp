// What changed between two compiled scenarios, in an author's words.
#include "views/diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "compiler/cell_kinds.h"
#include "compiler/compiled_files.h"
#include "support/command_run.h"
#include "support/compiled_scenario_fixture.h"
#include "translation/language.h"

namespace sb {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::small_compiled_scenario;

// Keeps only the English wording of each difference, in the order compare_scenarios gave them, so
// a test can match whole lines with ElementsAre.
std::vector<std::string> texts(const std::vector<Difference>& d) {
  std::vector<std::string> v;
  for (const Difference& x : d) v.push_back(x.text);
  return v;
}

TEST(Diff, TheSameScenarioHasNoDifferenceAndSaysSo) {
  // Two separately built copies of the sample compare equal, so the comparison looks at content
  // alone and gives no line for identical scenarios.
  EXPECT_THAT(compare_scenarios(small_compiled_scenario(), small_compiled_scenario()), IsEmpty());
  EXPECT_EQ(differences_text({}), "the two scenarios are the same\n");
  // With no difference the JSON still carries both keys: "same" is true and "differences" is an
  // empty array.
  const json j = json::parse(differences_json({}));
  EXPECT_EQ(j.at("same"), true);
  EXPECT_TRUE(j.at("differences").empty());
}

// An edit of a compiled scenario and the one difference it must give.
struct EditCase {
  // Label printed when the expectation fails, naming the edit.
  const char* what;
  // Each case's captureless lambda converts to this plain function pointer; it changes a fresh
  // scenario in place.
  void (*edit)(CompiledScenario&);
  // The one line, in English, that compare_scenarios must return for this edit.
  const char* text;
};

void expect_each_edit_worded(const std::vector<EditCase>& cases) {
  for (const EditCase& k : cases) {
    // Each case edits its own fresh copy, so edits never pile up from one case to the next.
    CompiledScenario b = small_compiled_scenario();
    k.edit(b);
    const std::vector<std::string> d = texts(compare_scenarios(small_compiled_scenario(), b));
    // ElementsAre with a single text means exactly one difference: an edit giving a second line,
    // or none, fails here.
    EXPECT_THAT(d, ElementsAre(k.text)) << k.what;
  }
}

TEST(Diff, EachKindOfChangeInAnAuthorsWords) {
  expect_each_edit_worded({
      {"station moved",
       [](CompiledScenario& s) {
         // Shifting all three values by the same 200 m is told as one "moved" line; the
         // station-area case shows that changing valore_b alone is told as a field change.
         s.oggetti[1].valore_a += 200;
         s.oggetti[1].valore_b += 200;
         s.oggetti[1].valore_c += 200;
       },
       "station CASCINE ROSSE moved from 1+000 to 1+200"},
      {"station time", [](CompiledScenario& s) { s.oggetti[1].valore_d += 90; },
       "station CASCINE ROSSE time 07:35:00 \u2192 07:36:30"},
      {"station area", [](CompiledScenario& s) { s.oggetti[1].valore_b += 50; },
       "station CASCINE ROSSE: valore_b 1200 \u2192 1250"},
      {"station removed", [](CompiledScenario& s) { s.oggetti[1] = {}; },
       "station CASCINE ROSSE removed (was at 1+000)"},
      {"signal added",
       [](CompiledScenario& s) { s.percorso[150] = {kSignal, 22, 0, 0, 0, 0, 0, 0, 19, 100, 85}; },
       "signal added at 7+450 (sx 0, s1 2, s2 0, s3 0, rapp 0, dx 0, d1 2, d2 0, d3 0, tempo 0)"},
      {"signal removed", [](CompiledScenario& s) { s.percorso[61].genere = kFree; },
       "signal removed at 3+000"},
      {"signal changed", [](CompiledScenario& s) { s.percorso[61].dato1 = 32; },
       "signal at 3+000: s1 2 \u2192 3"},
      {"sign text", [](CompiledScenario& s) { s.oggetti[80].testo = "(Ponte)"; },
       "sign at 4+950: text \"(Galleria)\" \u2192 \"(Ponte)\""},
      // Texts in UTF-8 for the terminal, a control shown as an escape.
      {"sign text in Windows-1252",
       [](CompiledScenario& s) { s.oggetti[80].testo = "(Sant'Andr\xE8 \x1B[2J)"; },
       "sign at 4+950: text \"(Galleria)\" \u2192 \"(Sant'Andr\u00E8 \\x1B[2J)\""},
      {"gradient",
       [](CompiledScenario& s) {
         // At 50 m a cell, cells 10 to 19 run from 500 m to the start of cell 20 at 1000 m, hence
         // 0+500 to 1+000; pendenza 112 is told as 12 ‰ where the sample gives 0.
         for (std::size_t c = 10; c < 20; ++c) s.percorso[c].pendenza = 112;
       },
       "gradient 0 \u2192 12 \u2030 from 0+500 to 1+000"},
      {"line length", [](CompiledScenario& s) { s.oggetti[84].valore_b = 3100; },
       "line and train (item 84): valore_b 3000 \u2192 3100"},
      {"check codes",
       [](CompiledScenario& s) {
         // One check code in the route and one in the items both change, yet the expected result
         // is a single line.
         s.percorso[1].dato2 = 2545;
         s.oggetti[85].valore_d = 34538;
       },
       "check codes differ"},
      {"no track plan", [](CompiledScenario& s) { s.track_plan.reset(); }, "track plan removed"},
      {"a free cell's value", [](CompiledScenario& s) { s.percorso[1].dato1 = 0; },
       "cell 1 at 0+050 differs"},
  });
}

// The differences of every edit above, and a few more, in the pseudo-language
// and in Italian: every word but the scenario's names, the field and keyword
// names, the numbers and the units went through the catalogue; the JSON's text
// stays the English one.
TEST(Diff, InEveryLanguageTheLinesAreTranslatedAndTheJsonStaysEnglish) {
  const Language pseudo = *Language::named("pseudo");
  const Language italian = *Language::named("it");
  // Mostly the edits of the test above, with a speed change in place of the gradient one; each
  // must give at least one difference.
  const std::vector<void (*)(CompiledScenario&)> edits = {
      [](CompiledScenario& s) { s.oggetti[1].valore_c += 200; },
      [](CompiledScenario& s) { s.oggetti[1].valore_d += 90; },
      [](CompiledScenario& s) { s.oggetti[1] = {}; },
      [](CompiledScenario& s) { s.percorso[150] = {kSignal, 22, 0, 0, 0, 0, 0, 0, 19, 100, 85}; },
      [](CompiledScenario& s) { s.percorso[61].genere = kFree; },
      [](CompiledScenario& s) { s.oggetti[80].testo = "(Ponte)"; },
      [](CompiledScenario& s) {
        for (std::size_t c = 10; c < 20; ++c) s.percorso[c].velocita = 12;
      },
      [](CompiledScenario& s) { s.oggetti[84].valore_b = 3100; },
      [](CompiledScenario& s) { s.percorso[1].dato2 = 2545; },
      [](CompiledScenario& s) { s.track_plan.reset(); },
      [](CompiledScenario& s) { s.percorso[1].dato1 = 0; },
  };
  // Words allowed to stay unaccented in the pseudo output: station and sign texts, field and
  // keyword names, and the unit km.
  const std::vector<std::string> names = {"CASCINE",  "ROSSE",    "Galleria", "Ponte",
                                          "valore_b", "valore_c", "sx",       "dx",
                                          "rapp",     "tempo",    "km"};
  for (std::size_t i = 0; i < edits.size(); ++i) {
    CompiledScenario b = small_compiled_scenario();
    edits[i](b);
    const std::vector<Difference> d = compare_scenarios(small_compiled_scenario(), b);
    ASSERT_FALSE(d.empty()) << i;
    const std::string said = differences_text(d, pseudo);
    // Any word plain_words finds outside names means some text reached the output without the
    // catalogue.
    const std::vector<std::string> plain = testing::plain_words(said, names);
    // plain.front() is only evaluated when the expectation fails, that is when plain has an
    // element.
    EXPECT_TRUE(plain.empty()) << plain.front() << " in " << said;
    // differences_json takes no language, so the JSON of a fresh comparison must match: its texts
    // stay English whatever language the lines are said in.
    EXPECT_EQ(differences_json(d),
              differences_json(compare_scenarios(small_compiled_scenario(), b)));
    // Each difference keeps its message beside its English text, and that text must be exactly
    // what english() makes of the message.
    for (const Difference& x : d) EXPECT_EQ(x.text, english().say(x.said));
  }
  // Even the line for no difference goes through the catalogue.
  EXPECT_EQ(differences_text({}, italian), "i due scenari sono uguali\n");
  CompiledScenario moved = small_compiled_scenario();
  // A station move and a signal change together; the expected Italian output lists the station
  // before the signal.
  moved.oggetti[1].valore_a += 200;
  moved.oggetti[1].valore_b += 200;
  moved.oggetti[1].valore_c += 200;
  moved.percorso[61].dato1 = 32;
  EXPECT_EQ(differences_text(compare_scenarios(small_compiled_scenario(), moved), italian),
            "stazione CASCINE ROSSE spostata dal km 1+000 al km 1+200\n"
            "segnale al km 3+000: s1 2 \u2192 3\n");
}

TEST(Diff, TrackPlansThatDifferAreSaidWhereAndByHowMuch) {
  expect_each_edit_worded({
      {"track plan",
       [](CompiledScenario& s) {
         // A five-metre plan unlike the sample's; the expected line puts the first difference at
         // metre 4 and the widest gap at 1.5 m.
         TrackPlan t;
         t.allocate(5);
         t.set_integer(0, 0, 0);
         t.set_integer(1, 0, 1);
         t.add_straight(2, 3);
         t.add_curve(4, 5, 0.5);
         s.track_plan = serialize_track_plan(t);
       },
       "track plan differs from metre 4 on, up to 1.5 m apart"},
      {"a point of a damaged track plan far off, by all its digits",
       [](CompiledScenario& s) {
         TrackPlan t;
         t.allocate(5);
         t.set_integer(0, 0, 0);
         t.set_integer(1, 0, 1);
         t.add_straight(2, 3);
         // A point at 1e40 m: the gap is written in fixed notation with every digit of the double
         // nearest 1e40, never rounded or in exponent form.
         t.set_double(4, 1e40, 4);
         t.set_double(5, 0, 5);
         s.track_plan = serialize_track_plan(t);
       },
       "track plan differs from metre 4 on, up to 10000000000000000303786028427003666890752.0 m "
       "apart"},
  });
}

TEST(Diff, ARenamedStationIsOneRemovedAndOneAdded) {
  CompiledScenario renamed = small_compiled_scenario();
  // The expected lines show that a new name alone is told as the old station removed and a new one
  // added at the same place, the new name's non-UTF-8 byte shown as an escape.
  renamed.oggetti[1].testo = "PIEVE\xC8\x9D";
  EXPECT_THAT(texts(compare_scenarios(small_compiled_scenario(), renamed)),
              ElementsAre("station CASCINE ROSSE removed (was at 1+000)",
                          "station PIEVE\u00C8\\x9D added at 1+000"));
}

TEST(Diff, SpeedLimitOverAStretch) {
  CompiledScenario b = small_compiled_scenario();
  // Cells 46 to 79 span 2300 m to the start of cell 80 at 4000 m; 16 units read as 80 km/h, five
  // per unit, as the sample's 19 read as 95.
  for (std::size_t c = 46; c < 80; ++c) b.percorso[c].velocita = 16;
  EXPECT_THAT(texts(compare_scenarios(small_compiled_scenario(), b)),
              ElementsAre("speed limit 95 \u2192 80 km/h from 2+300 to 4+000"));
  // The JSON gives each difference a topic and the metre where it starts, as a number.
  const json j = json::parse(differences_json(compare_scenarios(small_compiled_scenario(), b)));
  EXPECT_EQ(j.at("same"), false);
  EXPECT_EQ(j.at("differences").at(0).at("topic"), "speed");
  EXPECT_EQ(j.at("differences").at(0).at("metre"), 2300.0);
}

TEST(Diff, ARouteOfAnotherLengthAndStationsAddedAreSaid) {
  CompiledScenario b = small_compiled_scenario();
  // resize copies the last cell into the 20 new ones, so only the route's length changes there;
  // the new station at 5000 m gives the other line, listed first.
  b.percorso.resize(220, b.percorso.back());
  // The fourth value, 5000, is the one the expected line shows as the station's place.
  b.oggetti[2] = {3, 0, 0, 5000, 0, "BORGO", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_THAT(texts(compare_scenarios(small_compiled_scenario(), b)),
              ElementsAre("station BORGO added at 5+000", "the route has 200 cells, then 220"));
}

}  // namespace
}  // namespace sb
