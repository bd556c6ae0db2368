// The source examples of the docs: snippets put into the page's frames, and
// the diagnostics of the pair as `expect=` names them.
#include "docs/source_examples.h"

#include <gtest/gtest.h>

#include <string>

namespace sb::testing {
namespace {

TEST(SourceExamples, RowsGoBeforeTheFramesFineAndWholeSourcesStandAlone) {
  Frames frames;
  frames[kLine] = Frame{"RICETTA_linea.txt",
                        {"[generale]", "lunghezza percorso, 40000", "[cartelli]", "[fine]"}};
  Example e;
  e.rows[kLine] = {"pendnza,  1100,   7", "pendenza,  2150, -200"};
  e.whole[kTrain] = {"[generale]", "velocita, 0, 80", "[fine]"};
  std::string fault;
  const std::optional<ComposedScenario> s = compose(e, frames, fault);
  ASSERT_TRUE(s) << fault;
  EXPECT_EQ(s->text[kLine],
            "[generale]\nlunghezza percorso, 40000\n[cartelli]\npendnza,  1100,   7\n"
            "pendenza,  2150, -200\n[fine]\n");
  // The train's name comes from the line frame's identity.
  EXPECT_EQ(s->file[kTrain], "RICETTA_1-.txt");
  EXPECT_EQ(listed(diagnostics_of(*s)), "warning:unknown-keyword,warning:value-truncated");
  // expected_diagnostics splits on commas and sorts, so the order written in expect= does not
  // matter and the lists compare equal.
  EXPECT_EQ(expected_diagnostics("warning:value-truncated,warning:unknown-keyword"),
            diagnostics_of(*s));
  EXPECT_TRUE(expected_diagnostics("clean").empty());
}

// compose stops at the first kind it cannot build, so the line rows fail first, before the train
// frame is looked at.
TEST(SourceExamples, AnExampleWithoutTheFrameItNeedsIsAFault) {
  Frames frames;
  frames[kTrain] = Frame{"RICETTA_3-.txt", {"[generale]", "velocita, 0, 80"}};
  Example e;
  e.rows[kLine] = {"pendenza,  1100,   7"};
  std::string fault;
  EXPECT_FALSE(compose(e, frames, fault));
  EXPECT_NE(fault.find("no `line-source frame file=NAME` block"), std::string::npos) << fault;
  // A whole line source needs no frame, so the fault now comes from the train frame, which has no
  // [fine] line for its rows.
  e.whole[kLine] = {"[generale]", "lunghezza percorso, 40000", "[fine]"};
  e.rows[kTrain] = {"velocita, 800, 95"};
  fault.clear();
  EXPECT_FALSE(compose(e, frames, fault));
  EXPECT_NE(fault.find("has no [fine] line"), std::string::npos) << fault;
  // With no line frame, the scenario part of the name is the train frame's file name up to its
  // last underscore.
  EXPECT_EQ(file_name_of(kLine, frames), "RICETTA_linea.txt");
}

}  // namespace
}  // namespace sb::testing
