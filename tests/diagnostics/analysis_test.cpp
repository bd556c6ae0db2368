// The engine of diagnostics that check, compile and the editor share: every
// mistake of an author reported at its own row, in one run, with the right
// severity and name, and the same list by the rules as by the checking
// reading.
#include "diagnostics/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/error_codes.h"
#include "compiler/warnings.h"
#include "fuzz/invariants.h"
#include "sources/file_names.h"
#include "sources/line_source.h"
#include "sources/train_source.h"
#include "support/command_run.h"
#include "support/source_heads.h"

namespace sb {
namespace {

using testing::kCleanLineHead;
using testing::kCleanTrainHead;

constexpr char kLine[] = "T_linea.txt";
constexpr char kTrain[] = "T_1-.txt";

std::vector<Diagnostic> check(const std::string& line, const std::string& train,
                              const WarningOptions& w = {}) {
  const ScenarioSources s{"T", "1", kLine, kTrain, &line, &train};
  return analyse(s, TrackPlanOutput::kWrite, w, AnalysisDepth::kCheck).diagnostics;
}

std::string describe(const std::vector<Diagnostic>& ds) {
  std::string s;
  for (const Diagnostic& d : ds)
    s += d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + " " +
         (d.is_error ? "error " : "warning ") + std::to_string(d.code) + " " + d.message + "\n";
  return s;
}

// One mistake an author makes, where it is reported, and how.
struct Mistake {
  const char* what;
  std::string line_rows;  // after kCleanLineHead
  std::string
      train_rows;  // after kCleanTrainHead (or the whole train source when not starting with [)
  const char* file;
  int line, column;
  bool error;
  Long code;            // for an error
  const char* name;     // for a warning
  const char* excerpt;  // a piece of the message
};

const Mistake kMistakes[] = {
    {"misspelt line keyword", "pendnza, 1100, 7\r\n", "", kLine, 4, 1, false, 0, "unknown-keyword",
     "did you mean `pendenza`?"},
    {"misspelt train keyword", "", "velocta, 800, 95\r\n", kTrain, 3, 1, false, 0,
     "unknown-keyword", "did you mean `velocita`?"},
    {"natural plural", "", "stazioni, 1000, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 7,0,0, A\r\n", kTrain,
     3, 1, false, 0, "unknown-keyword", "did you mean `stazione`?"},
    {"capital letter", "", "", kLine, 0, 0, false, 0, "keyword-case", "lower case"},
    {"row in the wrong section", "lunghezza percorso, 9000\r\n", "", kLine, 4, 1, false, 0,
     "wrong-section", "[generale]"},
    {"line keyword in the train source", "", "pendenza, 100, 3\r\n", kTrain, 3, 1, false, 0,
     "wrong-section", "line source"},
    {"unknown section", "[segnaletica]\r\n", "", kLine, 4, 1, false, 0, "unknown-section",
     "[segnaletica]"},
    {"train source without [generale]", "", "[treno]\r\nvelocita, 0, 80\r\n", kTrain, 1, 1, true,
     kTrainNoGenerale, nullptr, "nothing of it can be read"},
    {"UTF-8 text", "cartello_indicatore, 5000, (CITT\xC3\x80)\r\n", "", kLine, 4, 28, false, 0,
     "not-windows-1252", "UTF-8"},
    {"element in the run-out", "cartello_indicatore, 41000, (A)\r\n", "", kLine, 4, 22, false, 0,
     "beyond-line-end", "in the run-out"},
    {"overlapping curves", "curvad2, 1000, 800\r\ncurvas3, 1500, 300\r\n", "", kLine, 5, 10, false,
     0, "overlapping-curves", "before the curve above it ends at 1800 m"},
    {"board against the speed limit", "indicatori_vmax, 900, 90, 95, 100, 0, 0, 0, 0, 0\r\n", "",
     kLine, 4, 18, false, 0, "board-speed", "speed limit of the train source there is 80"},
    {"times backwards", "",
     "stazione, 1000, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0, A\r\n"
     "stazione, 3000, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 8, 5,0, B\r\n",
     kTrain, 4, 50, false, 0, "time-backwards", "before A"},
    {"timetable faster than the speed limits", "",
     "stazione, 1000, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0, A\r\n"
     "stazione, 3000, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 8,11,0, B\r\n",
     kTrain, 4, 50, false, 0, "timetable-faster-than-limits",
     "gives 1 min 0 s from A (1+000, 08:10:00) to B (3+000, 08:11:00), but the speed limits need "
     "at least 1 min 30 s"},
    {"a number missing", "",
     "segnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1\r\nsegnale, 9000, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0\r\n",
     kTrain, 3, 1, true, 25, nullptr,
     "`segnale` needs 11 numbers; this row has 10, and the next line's `segnale` was "
     "read as the 11th"},
    {"a comma missing", "", "segnale 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\r\nvelocita, 9000, 60\r\n",
     kTrain, 3, 1, true, 25, nullptr, "a comma is missing after the keyword"},
    {"a keyword in a header", "", "velocita, 800, 70\r\n[velocita]\r\nvelocita, 900, 60\r\n",
     kTrain, 4, 1, true, 25, nullptr, "the header `[velocita]` holds a keyword"},
    {"a text left out", "cartello_indicatore, 5000\r\ncartello_indicatore, 6000, (B)\r\n", "",
     kLine, 4, 1, false, 0, "row-continues", "the next line's `cartello_indicatore`"},
    {"a signal on a station's end mark", "",
     "stazione, 6550, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 7,35,0, PIANO\r\n"
     "segnale, 6600, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\r\n",
     kTrain, 4, 10, true, 16, nullptr,
     "at 6600 m (cell 133): cell 133 holds a station end mark, put there by the row at line 3"},
    {"a slowdown's approach cells on a sign", "cartello_indicatore, 6600, (A)\r\n",
     "rallentamento, 7850, 60, 500, 0, 1, 0\r\n", kTrain, 3, 16, true, 20, nullptr,
     "cell 133 holds a sign, put there by the row at line 4 of the line source"},
    {"a gradient that wraps", "pendenza, 20000, -200\r\n", "", kLine, 4, 18, false, 0,
     "value-truncated", "the gradient -200 does not fit its byte and is stored as 56"},
    {"a signal value beyond 16 bits", "", "segnale, 3200, 2, 4000, 3, 1, 1, 2, 2, 1, 1, 0\r\n",
     kTrain, 3, 19, false, 0, "value-truncated",
     "s1 * 10 + d1 = 40002 does not fit its 16-bit field"},
    {"a sign text with a comma", "cartello_indicatore, 6600, (Galleria, MONTEFOSCO)\r\n", "", kLine,
     4, 28, false, 0, "text-with-comma", "double quotes, \"(Galleria, MONTEFOSCO)\""},
    {"a slowdown faster than the limit", "", "rallentamento, 20000, 130, 500, 0, 1, 0\r\n", kTrain,
     3, 23, false, 0, "slowdown-speed", "130 km/h, faster than the speed limit along it"},
    {"a slowdown 4 m long", "", "rallentamento, 20000, 60, 4, 0, 1, 0\r\n", kTrain, 3, 27, false, 0,
     "short-slowdown", "for 4 km write 4000"},
    {"a sign in the reserved cell", "cartello_indicatore, 0, (A)\r\n", "", kLine, 4, 22, true, 1250,
     nullptr, "a sign at 0 m falls into cell 1, which the compiler reserves"},
    // The verb agrees with the plural boards, the noun with one cell.
    {"boards in the reserved cell", "indicatori_vmax, 0, 80, 80, 80, 0, 0, 0, 0, 0\r\n", "", kLine,
     4, 18, true, 1250, nullptr, "speed indicator boards at 0 m fall into cell 1"},
    {"boards in the run-out", "indicatori_vmax, 41000, 80, 80, 80, 0, 0, 0, 0, 0\r\n", "", kLine, 4,
     18, false, 0, "beyond-line-end", "the speed boards at 41000 m stand after the end"},
    {"approach codes over one cell", "",
     "segnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\r\nsegnale, 3500, 2, 2, 3, 1, 1, 2, 2, 1, 1, "
     "0\r\n",
     kTrain, 4, 10, false, 0, "approach-overwritten", "overwrite those already in cell 63"},
};

TEST(Analysis, EachMistakeIsReportedAtItsRowInTheAuthorsWords) {
  for (const Mistake& m : kMistakes) {
    std::string line = kCleanLineHead + m.line_rows + "[fine]\r\n";
    if (std::string(m.what) == "capital letter")
      line = "[generale]\r\nlunghezza percorso, 40000\r\nSfondo uno, 1\r\n[cartelli]\r\n[fine]\r\n";
    const std::string train = !m.train_rows.empty() && m.train_rows[0] == '['
                                  ? m.train_rows + "[fine]\r\n"
                                  : kCleanTrainHead + m.train_rows + "[fine]\r\n";
    const std::vector<Diagnostic> ds = check(line, train);
    ASSERT_EQ(ds.size(), 1u) << m.what << "\n" << describe(ds);
    const Diagnostic& d = ds[0];
    EXPECT_EQ(d.file, m.file) << m.what;
    if (std::string(m.what) == "capital letter") {
      EXPECT_EQ(d.line, 3) << m.what;
    } else {
      EXPECT_EQ(d.line, m.line) << m.what;
      EXPECT_EQ(d.column, m.column) << m.what;
    }
    EXPECT_EQ(d.is_error, m.error) << m.what;
    if (m.error) {
      EXPECT_EQ(d.code, m.code) << m.what;
    }
    if (m.name != nullptr) {
      ASSERT_TRUE(d.warning) << m.what;
      EXPECT_EQ(warning_info(*d.warning).name, m.name) << m.what;
    }
    EXPECT_NE(d.message.find(m.excerpt), std::string::npos) << m.what << ": " << d.message;
  }
}

// Five independent mistakes in one source: all five, each at its own row, and
// no error that only follows from an earlier one.
TEST(Analysis, EveryErrorInOneRun) {
  const std::string line = kCleanLineHead +
                           "cartello_indicatore, 1000, (A)\r\n"
                           "cartello_indicatore, 1000, (B)\r\n"                    // 6: cell taken
                           "indicatori_vmax, 2000, x, 95, 100, 0, 0, 0, 0, 0\r\n"  // 25
                           "cartello_indicatore, 3000, (C)\r\n"
                           "pendenza, 99000, 3\r\n"  // 15
                           "cartello_indicatore, 5000, (D)\r\n[fine]\r\n";
  const std::string train = kCleanTrainHead +
                            "stazione, 1325, 12, 300, 0,0,0, 0,0,0, 0,0,0, 0, 7,0,0, A\r\n"  // 8
                            "segnale, 8000, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0\r\n"
                            "segnale, 8000, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0\r\n"  // 16
                            "[fine]\r\n";
  const std::vector<Diagnostic> ds = check(line, train);
  struct Expected {
    const char* file;
    int line;
    Long code;
  } const expected[] = {
      {kLine, 5, 6}, {kLine, 6, 25}, {kLine, 8, 15}, {kTrain, 3, 8}, {kTrain, 5, 16}};
  ASSERT_EQ(ds.size(), std::size(expected)) << describe(ds);
  for (std::size_t i = 0; i < ds.size(); ++i) {
    EXPECT_EQ(ds[i].file, expected[i].file) << i;
    EXPECT_EQ(ds[i].line, expected[i].line) << i;
    EXPECT_EQ(ds[i].code, expected[i].code) << i;
    EXPECT_TRUE(ds[i].is_error) << i;
  }
  // The rows after each refused one were read: the last sign is stored.
}

TEST(Analysis, TheBuiltInSourcesHaveNoErrorAndNoWarning) {
  const std::string line = document_text(dati_linea());
  const std::string train = document_text(dati_treno());
  const ScenarioSources s{kBuiltinScenario, kBuiltinTrain, "L", "T", &line, &train};
  EXPECT_EQ(describe(analyse(s, TrackPlanOutput::kWrite, {}, AnalysisDepth::kCheck).diagnostics),
            "");
  EXPECT_EQ(describe(analyse(s, TrackPlanOutput::kWrite, {}).diagnostics), "");
}

// compile gives the same list as check: by the rules the reading stops at the
// first code, and the engine reads again past every refused row.
TEST(Analysis, CompileReportsTheSameList) {
  const std::string line = kCleanLineHead +
                           "cartello_indicatore, 1000, (A)\r\ncartello_indicatore, 1000, (B)\r\n"
                           "pendnza, 3000, 3\r\n[fine]\r\n";
  const std::string train = kCleanTrainHead +
                            "segnale, 8000, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0\r\n"
                            "segnale, 8000, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0\r\n[fine]\r\n";
  const ScenarioSources s{"T", "1", kLine, kTrain, &line, &train};
  const Analysis rules = analyse(s, TrackPlanOutput::kWrite, {});
  const Analysis checked = analyse(s, TrackPlanOutput::kWrite, {}, AnalysisDepth::kCheck);
  EXPECT_EQ(describe(rules.diagnostics), describe(checked.diagnostics));
  EXPECT_EQ(rules.diagnostics.size(), 3u) << describe(rules.diagnostics);
  // The model of the rules stopped at the first code.
  EXPECT_EQ(rules.model->codice_errore, 6);
}

// An identity taken from a file name in UTF-8 is stored in Windows-1252, as
// every text of a scenario; one with a letter Windows-1252 lacks is kept as
// it is, and warned of.
TEST(Analysis, AnIdentityInUtf8IsStoredInWindows1252) {
  const std::string line = kCleanLineHead + "[fine]\r\n";
  const std::string train = kCleanTrainHead + "[fine]\r\n";
  const ScenarioSources valdoria{"VALD\xC3\x92RIA", "1", kLine, kTrain, &line, &train};
  const Analysis a = analyse(valdoria, TrackPlanOutput::kWrite, {});
  EXPECT_EQ(a.model->oggetti[85].testo, "VALD\xD2RIA");
  EXPECT_EQ(describe(a.diagnostics), "");
  // Already Windows-1252 (a name on Windows): kept.
  const ScenarioSources windows{"VALD\xD2RIA", "1", kLine, kTrain, &line, &train};
  EXPECT_EQ(analyse(windows, TrackPlanOutput::kWrite, {}).model->oggetti[85].testo, "VALD\xD2RIA");
  const ScenarioSources lodz{"\xC5\x81ODZ", "1", kLine, kTrain, &line, &train};
  const Analysis b = analyse(lodz, TrackPlanOutput::kWrite, {});
  EXPECT_EQ(b.model->oggetti[85].testo, "\xC5\x81ODZ");
  ASSERT_EQ(b.diagnostics.size(), 1u) << describe(b.diagnostics);
  EXPECT_EQ(b.diagnostics[0].warning, Warning::kNotWindows1252);
  EXPECT_EQ(b.diagnostics[0].file, kLine);
}

// In the pseudo-language every message of every input of the compile
// fuzzer's corpus went through the catalogue: no English word is left plain
// but the sources' own (quoted or not), those in double quotes, which quote
// a source, and the names of the section headers. The corpus reaches far more codes and warnings
// than the authoring mistakes do.
TEST(Analysis, EveryMessageOfTheFuzzCorpusGoesThroughTheCatalogue) {
  const Language pseudo = *Language::named("pseudo");
  static const std::regex kWord("[A-Za-z_]+");
  // Pieces that quote a source ("..."), and the section headers ([curve]).
  static const std::regex kQuoted("\"[^\"]*\"|\\[[a-z_]+\\]");
  const std::filesystem::path corpus = std::filesystem::path(SCENARIO_BUILDER_FUZZ_DIR) / "corpus";
  std::set<std::string> messages_seen;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const fuzz::FuzzInput input = fuzz::split_input(bytes);
    const ScenarioSources s{"T",    "1",         kLine,
                            kTrain, &input.line, input.train ? &*input.train : nullptr};
    std::vector<std::string> names;
    for (const std::string* text : {&input.line, input.train ? &*input.train : nullptr}) {
      if (text == nullptr) continue;
      for (auto it = std::sregex_iterator(text->begin(), text->end(), kWord);
           it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    }
    std::sort(names.begin(), names.end());
    const auto plan = input.j % 2 != 0 ? TrackPlanOutput::kWrite : TrackPlanOutput::kOmit;
    for (const Diagnostic& d : analyse(s, plan, {}).diagnostics) {
      const std::string said = std::regex_replace(translated_message(d, pseudo), kQuoted, " ");
      messages_seen.insert(d.warning ? std::string(warning_info(*d.warning).name)
                                     : std::to_string(d.code));
      for (const std::string& word : testing::plain_words(said, {})) {
        if (!std::binary_search(names.begin(), names.end(), word))
          ADD_FAILURE() << entry.path().filename() << ": " << word << " in " << said;
      }
    }
  }
  // The corpus reaches many kinds of message.
  EXPECT_GT(messages_seen.size(), 20u);
}

}  // namespace
}  // namespace sb
