// Hover: what a field is, in the words of the row tables and the pages, and
// what its row became in the check, its places worded in kilometres.
#include "editor/hover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/analysis.h"
#include "editor/source_view.h"
#include "support/command_run.h"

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

  std::optional<HoverInfo> at(Source source, int line, std::size_t character,
                              const Language& language = english()) const {
    const std::string& text = source == Source::kLine ? kLineText : kTrainText;
    return hover(text, source, {line, character}, findings_of(analysis_.report.reading, source),
                 language);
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

// In Italian the hover says its own words in Italian and quotes the Italian
// pages (docs/it/), found by the same headings and tables; the source's
// words stay as they are written.
TEST_F(HoverTest, SpeaksItalianAndQuotesTheItalianPages) {
  const Language italian = *Language::named("it");
  const struct {
    Source source;
    int line;
    std::size_t character;
    std::vector<std::string> says;
  } cases[] = {
      {Source::kTrain,
       2,
       16,
       {"**velocit\u00e0 (km/h)**: campo 2 di 2 di `velocita`",
        "93 km/h \u2192 memorizzato come 19 nelle celle da 16 a 239 (da km 0+800 a km 12+000), "
        "una velocit\u00e0 massima di 95 km/h"}},
      {Source::kTrain,
       1,
       2,
       {"**`velocita`**: una riga letta nella sorgente del treno, dopo [generale]; i suoi campi: "
        "posizione (m), velocit\u00e0 (km/h)"}},
      {Source::kTrain,
       4,
       10,
       {"un segnale nella cella 65 (km 3+200); codici di avviso nelle celle 63, 61, 59 e 57"}},
      // A field by its number in the Italian table of the page.
      {Source::kTrain, 4, 17, {"**s1**: campo 3 di 11", "`s1` \u00d7 10 + `d1`"}},
      {Source::kTrain, 5, 10, {"nella cella 3 (km 0+100); codici di avviso nella cella 1"}},
      // By the first word of the name in Italian ("pendenza"), the column
      // "significato" left unsaid as "meaning" is in English.
      {Source::kLine, 4, 16, {"**pendenza (per mille)**", "- per mille, con segno"}},
  };
  for (const auto& c : cases) {
    const std::optional<HoverInfo> h = at(c.source, c.line, c.character, italian);
    ASSERT_TRUE(h.has_value()) << c.line << ":" << c.character;
    for (const std::string& part : c.says) {
      EXPECT_NE(h->markdown.find(part), std::string::npos)
          << c.line << ":" << c.character << " lacks " << part << "\n"
          << h->markdown;
    }
  }
  const std::string extra = "[generale]\r\n[pendenze]\r\npendenza, 0, 0, 5\r\n";
  EXPECT_EQ(hover(extra, Source::kLine, {2, 16}, {}, italian)->markdown,
            "un campo oltre i 2 di `pendenza`: \u00e8 letto come la parola chiave della riga "
            "seguente");
}

// In the pseudo-language every word of every hover of both sources, the
// quoted pages' too, went through the catalogue: what stays plain is only
// the source's own (keywords in backquotes, values) and the unit km.
TEST_F(HoverTest, InThePseudoLanguageEveryWordGoesThroughTheCatalogue) {
  const Language pseudo = *Language::named("pseudo");
  const std::vector<std::string> allowed = {"km"};
  int hovers = 0;
  for (const Source source : {Source::kLine, Source::kTrain}) {
    const std::string& text = source == Source::kLine ? kLineText : kTrainText;
    const SourceView view = view_source(text, source);
    for (int line = 0; line < static_cast<int>(view.lines.size()); ++line) {
      for (std::size_t character = 0; character < 80; ++character) {
        const std::optional<HoverInfo> h = at(source, line, character, pseudo);
        if (!h) continue;
        ++hovers;
        const std::vector<std::string> plain = testing::plain_words(h->markdown, allowed);
        EXPECT_TRUE(plain.empty()) << plain.front() << " in\n" << h->markdown;
        // The same hover in English has words the check would find.
        EXPECT_FALSE(testing::plain_words(at(source, line, character)->markdown, allowed).empty());
      }
    }
  }
  EXPECT_GT(hovers, 100);
}

}  // namespace
}  // namespace sb
