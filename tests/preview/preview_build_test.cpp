/*
 * Tests build_preview on the built-in BORGOLUCE line and train 5127 sources, changing one field of
 * them per case. Sources that compile give a scenario, no problem and "[]" as diagnostics. A sign
 * row written twice gives no scenario, a problem naming the line file, and one error diagnostic in
 * JSON with its position, kilometre and row. A missing, empty or half-written source leaves no
 * scenario with a problem. The problem and each message also come translated by language tag, with
 * English only in the main fields.
 */
#include "preview/preview_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"

namespace sb {
namespace {

// The file names are those the problem names; the texts come from the built-in documents through
// document_text, and a test can reset either text to make it missing.
PreviewSources builtin_sources() {
  PreviewSources s;
  s.scenario = "BORGOLUCE";
  s.treno = "5127";
  s.line_file = "BORGOLUCE_linea.txt";
  s.train_file = "BORGOLUCE_5127-.txt";
  s.line_text = document_text(dati_linea());
  s.train_text = document_text(dati_treno());
  return s;
}

// The first sign row written twice: error 6 at its kilometre.
std::string with_sign_twice(const std::string& line) {
  const std::size_t at = line.find("cartello_indicatore,");
  const std::size_t end = line.find('\n', at) + 1;
  // `end` lies just past the first sign row's newline, so the result is everything through that
  // row, the row again, then the rest.
  return line.substr(0, end) + line.substr(at, end - at) + line.substr(end);
}

TEST(PreviewBuild, SourcesThatCompileGiveTheScenarioAsTheCompiledFilesHoldIt) {
  const PreviewSources s = builtin_sources();
  const PreviewBuild b = build_preview(s);
  ASSERT_NE(b.scenario, nullptr);
  EXPECT_EQ(b.problem, "");
  EXPECT_EQ(b.diagnostics_json, "[]");
  EXPECT_EQ(b.scenario->percorso.size(), 3381u);  // 162 km and the run-out, in cells of 50 m
  EXPECT_TRUE(b.scenario->plan_x.has_value());
  EXPECT_GT(b.compile_ms, 0);
  // The row of the third station, CAMPOSERENO at 6700 m.
  const std::size_t at = s.train_text->find("stazione,    6700");
  // Turns the byte offset of the row into a 1-based line number by counting the newlines before
  // it, the key row_metres uses.
  const int line =
      1 + static_cast<int>(std::count(s.train_text->begin(), s.train_text->begin() + at, '\n'));
  EXPECT_EQ(b.row_metres[1].at(line), 6700);
}

TEST(PreviewBuild, AnErrorKeepsNoScenarioAndIsPlacedAtItsKilometreWithItsRow) {
  PreviewSources s = builtin_sources();
  s.line_text = with_sign_twice(*s.line_text);
  const PreviewBuild b = build_preview(s);
  EXPECT_EQ(b.scenario, nullptr);
  EXPECT_NE(b.problem.find("BORGOLUCE_linea.txt:"), std::string::npos) << b.problem;
  EXPECT_NE(b.problem.find("1 error"), std::string::npos) << b.problem;
  const nlohmann::json all = nlohmann::json::parse(b.diagnostics_json);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["severity"], "error");
  // The duplicated sign stands at 27750 m, which the kilometre field writes as 27+750.
  EXPECT_EQ(all[0]["position"], 27750);
  EXPECT_EQ(all[0]["kilometre"], "27+750");
  EXPECT_EQ(all[0]["row"].get<std::string>().rfind("cartello_indicatore,", 0), 0u);
}

TEST(PreviewBuild, AMissingOrEmptySourceSaysWhichAndGivesNoScenario) {
  PreviewSources missing = builtin_sources();
  missing.train_text.reset();
  const PreviewBuild m = build_preview(missing);
  EXPECT_EQ(m.scenario, nullptr);
  EXPECT_EQ(m.problem, "BORGOLUCE_5127-.txt is missing");

  // A save caught half-written: the line source cut in its middle.
  PreviewSources half = builtin_sources();
  // Half the text may or may not still compile, so the test only asks that a missing scenario and
  // a reported problem go together.
  half.line_text = half.line_text->substr(0, half.line_text->size() / 2);
  const PreviewBuild h = build_preview(half);
  EXPECT_EQ(h.scenario == nullptr, !h.problem.empty());

  PreviewSources empty = builtin_sources();
  empty.line_text = std::string();
  const PreviewBuild e = build_preview(empty);
  EXPECT_EQ(e.scenario, nullptr);
  EXPECT_NE(e.problem, "");
}

// A page may speak another language than the server: the build carries the
// problem and each diagnostic's message in every language the program
// speaks, by the page's language tag, the English staying for scripts.
TEST(PreviewBuild, TheProblemAndTheMessagesComeInEveryLanguageAPageMaySpeak) {
  PreviewSources s = builtin_sources();
  s.line_text = with_sign_twice(*s.line_text);
  const PreviewBuild b = build_preview(s);
  EXPECT_EQ(b.problem.rfind("the sources do not compile (1 error, no warning): ", 0), 0u)
      << b.problem;
  // English stays in `problem` itself, so the translations map holds no "en" entry.
  EXPECT_EQ(b.problem_translations.count("en"), 0u);
  const std::string italian = b.problem_translations.at("it");
  EXPECT_EQ(italian.rfind("le sorgenti non si compilano (1 errore, nessun avvertimento): "
                          "BORGOLUCE_linea.txt:",
                          0),
            0u)
      << italian;
  // "en-XA" is the pseudo-language, whose texts begin with "[".
  EXPECT_EQ(b.problem_translations.at("en-XA").rfind("[", 0), 0u);
  const nlohmann::json d = nlohmann::json::parse(b.diagnostics_json).at(0);
  EXPECT_EQ(d["message"].get<std::string>().rfind("sign on a cell that is already taken", 0), 0u);
  EXPECT_EQ(d["translations"]["it"].get<std::string>().rfind("cartello indicatore su una cella", 0),
            0u)
      << d["translations"];
  // The Italian problem includes the diagnostic's own Italian message.
  EXPECT_NE(italian.find(d["translations"]["it"].get<std::string>()), std::string::npos);

  PreviewSources missing = builtin_sources();
  missing.line_text.reset();
  EXPECT_EQ(build_preview(missing).problem_translations.at("it"), "manca BORGOLUCE_linea.txt");
  // A build with no problem has nothing to translate, so the map stays empty.
  EXPECT_TRUE(build_preview(builtin_sources()).problem_translations.empty());
}

}  // namespace
}  // namespace sb
