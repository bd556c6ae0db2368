// Hover: what a field is, in the words of the row tables and the pages, and
// what its row became in the check, its places worded in kilometres.
#include "editor/hover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/analysis.h"

namespace sb {
namespace {

const std::string kLineText =
    "[generale]\r\nlunghezza percorso, 40000\r\n[pendenze]\r\npendenza, 0, 0\r\n"
    "pendenza, 1100, 7\r\npendenza, 2150, 11\r\n[fine]\r\n";
const std::string kTrainText =
    "[generale]\r\nvelocita, 0, 30\r\nvelocita, 800, 93\r\nvelocita, 12000, 120\r\n"
    "segnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\r\nsegnale, 100, 1, 3, 1, 0, 0, 0, 0, 0, 0, "
    "0\r\n-- a comment\r\n[fine]\r\n";

// The two sources checked as the language server checks them.
class HoverTest : public ::testing::Test {
 protected:
  HoverTest()
      : analysis_(analyse({"T", "1", "T_linea.txt", "T_1-.txt", &kLineText, &kTrainText},
                          TrackPlanOutput::kWrite, {}, AnalysisDepth::kCheck)) {}

  std::optional<HoverInfo> at(Source source, int line, std::size_t character) const {
    const std::string& text = source == Source::kLine ? kLineText : kTrainText;
    return hover(text, source, {line, character}, findings_of(analysis_.report.reading, source));
  }

 private:
  Analysis analysis_;
};

TEST_F(HoverTest, QuotesThePagesAndTellsWhatTheRowCompilesTo) {
  const struct {
    Source source;
    int line;
    std::size_t character;
    std::vector<std::string> says;
  } cases[] = {
      // A running value: its cells run up to the next row's.
      {Source::kTrain,
       2,
       16,
       {"93 km/h \u2192 stored as 19 in cells 16 to 239 (km 0+800 to km 12+000)",
        ", a limit of 95 km/h", "field 2 of 2"}},
      {Source::kLine,
       4,
       2,
       {"7 \u2030 \u2192 stored as 107 in cells 22 to 42 (km 1+100 to km 2+150)"}},
      // The last row runs to the end of the cells it fills.
      {Source::kLine, 5, 11, {"11 \u2030 \u2192 stored as 111 in cells 43 to "}},
      // The keyword: where the row is read, its fields, the first paragraph
      // of the row's section.
      {Source::kTrain,
       1,
       2,
       {"**`velocita`**: a row read in the train source, after [generale]; its fields: ",
        "stored in each cell's `velocita` byte"}},
      // A signal and its approach cells; one field in the words of the page.
      {Source::kTrain,
       4,
       10,
       {"a signal in cell 65 (km 3+200); approach codes in cells 63, 61, 59 and 57"}},
      {Source::kTrain, 4, 17, {"**s1**", "`dato1`", "`s1` \u00d7 10 + `d1`"}},
      // Near the start of the line some approach cells do not exist.
      {Source::kTrain, 5, 10, {"a signal in cell 3 (km 0+100); approach codes in cell 1"}},
  };
  for (const auto& c : cases) {
    const std::optional<HoverInfo> h = at(c.source, c.line, c.character);
    ASSERT_TRUE(h.has_value()) << c.line << ":" << c.character;
    for (const std::string& part : c.says) {
      EXPECT_NE(h->markdown.find(part), std::string::npos)
          << c.line << ":" << c.character << " lacks " << part << "\n"
          << h->markdown;
    }
  }
}

TEST_F(HoverTest, CoversTheFieldUnderThePositionAndNothingElse) {
  // "segnale, 3200, ...": the position field is columns 9 to 13, and owns
  // the blank before it.
  const std::optional<HoverInfo> position = at(Source::kTrain, 4, 8);
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(position->range, line_range(4, 9, 13));
  EXPECT_TRUE(position->markdown.starts_with("**posizione (m)**: field 1 of 11 of `segnale`"))
      << position->markdown;
  // A field past the row's last, in a text that was never checked.
  const std::string extra = "[generale]\r\n[pendenze]\r\npendenza, 0, 0, 5\r\n";
  const std::optional<HoverInfo> beyond = hover(extra, Source::kLine, {2, 16}, {});
  ASSERT_TRUE(beyond.has_value());
  EXPECT_EQ(beyond->markdown,
            "a field beyond the 2 of `pendenza`: it is read as the next row's keyword");
  EXPECT_EQ(beyond->range, line_range(2, 16, 17));
  // The [generale] header, a comment, a line past the last.
  for (const TextPosition p : {TextPosition{0, 2}, TextPosition{6, 3}, TextPosition{99, 0}}) {
    EXPECT_FALSE(at(Source::kTrain, p.line, p.character).has_value()) << p.line;
  }
}

}  // namespace
}  // namespace sb
