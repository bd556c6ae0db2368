// Formatting: the rows of a section in columns, no compiled byte changed, the
// same text twice; and the edits that make the formatted text.
#include "editor/formatting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/scenario_generator.h"
#include "compiler/compiled_files.h"
#include "diagnostics/analysis.h"
#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"

namespace sb {
namespace {

// The three compiled files of two sources, as one string.
std::string compiled(const std::string& line, const std::string& train) {
  const ScenarioSources s{"T", "1", "T_linea.txt", "T_1-.txt", &line, &train};
  const Analysis a = analyse(s, TrackPlanOutput::kWrite, WarningOptions{}, AnalysisDepth::kRules);
  return serialize_items(a.model->oggetti) + serialize_route(a.model->percorso) +
         serialize_track_plan(a.model->tracciato);
}

std::string format_all(const std::string& text, Source s) {
  return format_source(text, s, 0, 1 << 30);
}

TEST(Formatting, KeepsTheCompiledBytesAndIsIdempotent) {
  struct Case {
    const char* name;
    std::string line, train;
  };
  const GeneratedSources generated = generate_sources(60000);
  const std::vector<Case> cases = {
      {"built-in", document_text(dati_linea()), document_text(dati_treno())},
      {"generated", generated.line, generated.train},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = format_all(c.line, Source::kLine);
    const std::string train = format_all(c.train, Source::kTrain);
    EXPECT_NE(line, c.line);  // the formatter did something
    EXPECT_EQ(format_all(line, Source::kLine), line);
    EXPECT_EQ(format_all(train, Source::kTrain), train);
    EXPECT_EQ(compiled(line, train), compiled(c.line, c.train));
  }
}

// The keywords of a section share a column; the fields of each keyword have
// columns of their own.
TEST(Formatting, AlignsTheColumnsOfASectionAndLeavesOtherLines) {
  const std::string text =
      "before\r\n[generale]\r\nlunghezza percorso,40000\r\n[pendenze]\r\n"
      "pendenza, 0,0\r\n-- a comment,  kept\r\npendenza,\t12000,  -12\r\n"
      "pendnza,  3,4\r\ncartello_indicatore,5,  \"(A, B)\"\r\n[fine]\r\n";
  const std::string want =
      "before\r\n[generale]\r\nlunghezza percorso,  40000\r\n[pendenze]\r\n"
      "pendenza,                 0,    0\r\n-- a comment,  kept\r\n"
      "pendenza,             12000,  -12\r\npendnza,  3,4\r\n"
      "cartello_indicatore,  5,  \"(A, B)\"\r\n[fine]\r\n";
  EXPECT_EQ(format_all(text, Source::kLine), want);
  // Only the section of the range: [generale] is left as it was.
  const std::string pendenze_only = format_source(text, Source::kLine, 4, 4);
  EXPECT_NE(pendenze_only.find("lunghezza percorso,40000"), std::string::npos);
  EXPECT_NE(pendenze_only.find("pendenza,             12000"), std::string::npos);
}

// One edit a changed line, the whole line; a line with a character that
// Windows-1252 lacks keeps the editor's text.
TEST(Formatting, EditsReplaceTheLinesThatChangeAndSpareUnmappedOnes) {
  const std::string text =
      "[generale]\nvelocita, 0,80\nvelocita, 12000,  120\nvelocita, 13000,1 ?\n[fine]\n";
  const std::size_t question_mark = text.find('?');
  EXPECT_EQ(formatting_edits(text, Source::kTrain, 0, 1 << 30, {question_mark}),
            (std::vector<TextEdit>{{line_range(1, 0, 14), "velocita,      0,   80"},
                                   {line_range(2, 0, 21), "velocita,  12000,  120"}}));
  // Without it the last row is aligned too; a formatted text gives no edit.
  const std::vector<TextEdit> all = formatting_edits(text, Source::kTrain, 0, 1 << 30, {});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].range, line_range(3, 0, 19));
  const std::string formatted = format_source(text, Source::kTrain, 0, 1 << 30);
  EXPECT_TRUE(formatting_edits(formatted, Source::kTrain, 0, 1 << 30, {}).empty());
}

}  // namespace
}  // namespace sb
