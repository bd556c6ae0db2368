// Completion: the headers of the source, and the keywords read where the
// cursor stands, each with a snippet of its fields.
#include "editor/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/command_run.h"

namespace sb {
namespace {

const CompletionItem* item(const std::vector<CompletionItem>& items, std::string_view label) {
  const auto it = std::find_if(items.begin(), items.end(),
                               [&](const CompletionItem& c) { return c.label == label; });
  return it == items.end() ? nullptr : &*it;
}

TEST(Completion, OffersTheKeywordsReadWhereTheCursorStands) {
  const std::string text = "[generale]\r\nlunghezza percorso, 40000\r\n[curve]\r\n\r\n";
  const std::vector<CompletionItem> generale = completions(text, Source::kLine, {1, 0});
  const std::vector<CompletionItem> curves = completions(text, Source::kLine, {3, 0});
  EXPECT_NE(item(generale, "lunghezza percorso"), nullptr);
  EXPECT_EQ(item(generale, "pendenza"), nullptr);
  EXPECT_EQ(item(curves, "lunghezza percorso"), nullptr);
  // Every header, wherever the cursor stands.
  const CompletionItem* header = item(generale, "[curve]");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->kind, CompletionItem::Kind::kSection);
  EXPECT_EQ(header->insert_text, "[curve]");
  EXPECT_EQ(item(completions(text, Source::kTrain, {1, 0}), "[curve]"), nullptr);

  const CompletionItem* gradient = item(curves, "pendenza");
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->kind, CompletionItem::Kind::kKeyword);
  EXPECT_EQ(gradient->detail, "position (m), gradient (per mille)");
  EXPECT_EQ(gradient->insert_text, "pendenza,  ${1:position (m)},  ${2:gradient (per mille)}");
  // Without snippets, the keyword and its comma: a field's name is not a value.
  EXPECT_EQ(gradient->plain_text, "pendenza, ");
  // A curve's keyword holds its class: the first place to type.
  const CompletionItem* curve = item(curves, "curva");
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(curve->insert_text.starts_with("curva${1:d2},  ${2:")) << curve->insert_text;
  EXPECT_EQ(curve->plain_text, "curvad2, ");
}

// The patterns of a source are offered where its element rows are read, in
// the first field of a row with nothing after the cursor, and nowhere else.
TEST(Completion, OffersPatternsAtTheStartOfARowWhereTheirRowsAreRead) {
  const std::string line =
      "-- note\r\n[generale]\r\nlunghezza percorso, 10000\r\n[pendenze]\r\n"
      "pendenza, 0, 0\r\n  mon\r\n\r\n";
  const std::string train = "-- note\r\n[generale]\r\nvelocita, 0, 100\r\n\r\n";
  struct Case {
    std::string text;
    Source source;
    TextPosition at;
    const char* offered;  // a pattern offered there, or nullptr for none
  };
  const Case cases[] = {
      {line, Source::kLine, {6, 0}, "tunnel with its sign"},
      {line, Source::kLine, {5, 5}, "mountain stretch"},      // "  mon", a keyword being typed
      {line, Source::kLine, {9, 0}, "tunnel with its sign"},  // past the last line
      {line, Source::kLine, {5, 2}, nullptr},                 // "mon" after the cursor
      {line, Source::kLine, {4, 14}, nullptr},                // after a row's fields
      {line, Source::kLine, {2, 0}, nullptr},                 // [generale]: no element rows
      {line, Source::kLine, {0, 0}, nullptr},                 // before [generale]: never read
      {line, Source::kLine, {3, 10}, nullptr},                // a header
      {train, Source::kTrain, {3, 0}, "halt"},
      {train, Source::kTrain, {3, 99}, "halt"},  // a column past the line's end
      {train, Source::kTrain, {2, 9}, nullptr},
      {train, Source::kTrain, {0, 7}, nullptr},
      {"[generale]\r\nlunghezza percorso, 10000\r\n", Source::kLine, {5, 0}, nullptr},
      {"", Source::kTrain, {0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<CompletionItem> items = completions(c.text, c.source, c.at);
    const auto patterns = std::count_if(items.begin(), items.end(), [](const CompletionItem& i) {
      return i.kind == CompletionItem::Kind::kPattern;
    });
    const std::string where = std::to_string(c.at.line) + ":" + std::to_string(c.at.character);
    if (!c.offered) {
      EXPECT_EQ(patterns, 0) << where;
      continue;
    }
    const CompletionItem* pattern = item(items, c.offered);
    ASSERT_NE(pattern, nullptr) << where;
    EXPECT_EQ(pattern->kind, CompletionItem::Kind::kPattern);
    // Only the patterns of the source: a line source is offered no station.
    EXPECT_EQ(item(items, c.source == Source::kLine ? "halt" : "tunnel with its sign"), nullptr);
  }
}

TEST(Completion, APatternIsItsSnippetWithThePlainTextOfItsDefaults) {
  const std::vector<CompletionItem> items =
      completions("[generale]\r\nvelocita, 0, 100\r\n", Source::kTrain, {2, 0});
  const CompletionItem* halt = item(items, "halt");
  ASSERT_NE(halt, nullptr);
  EXPECT_TRUE(halt->insert_text.starts_with("stazione,    ${1:2000},  4,  300,"));
  EXPECT_EQ(halt->plain_text,
            "stazione,    2000,  4,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   7,37,30, SAN MARCO AL "
            "PONTE");
  // Typing the row's keyword finds it.
  EXPECT_EQ(halt->filter_text, "stazione halt");
  EXPECT_NE(halt->detail.find("SAN MARCO AL PONTE"), std::string::npos);
}

// What completion shows is said in the editor's language: the fields'
// names, the patterns' labels and details. What it writes is the same in
// every language, and the pseudo-language proves that every word shown went
// through the catalogue.
TEST(Completion, ShowsItsWordsInTheLanguageAndWritesTheSameRows) {
  const std::string line = "[generale]\r\nlunghezza percorso, 10000\r\n[pendenze]\r\n\r\n";
  const std::string train = "[generale]\r\nvelocita, 0, 100\r\n\r\n";
  const struct {
    const char* language;
    const char* gradient_detail;
    const char* gradient_snippet;
    const char* halt_label;
    const char* halt_filter;
  } cases[] = {
      {"en", "position (m), gradient (per mille)",
       "pendenza,  ${1:position (m)},  ${2:gradient (per mille)}", "halt", "stazione halt"},
      {"it", "posizione (m), pendenza (per mille)",
       "pendenza,  ${1:posizione (m)},  ${2:pendenza (per mille)}", "fermata", "stazione fermata"},
  };
  const std::vector<CompletionItem> english_items = [&] {
    std::vector<CompletionItem> all = completions(line, Source::kLine, {3, 0});
    for (CompletionItem& i : completions(train, Source::kTrain, {2, 0})) all.push_back(i);
    return all;
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const Language language = *Language::named(c.language);
    const std::vector<CompletionItem> items = completions(line, Source::kLine, {3, 0}, language);
    const CompletionItem* gradient = item(items, "pendenza");
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->detail, c.gradient_detail);
    EXPECT_EQ(gradient->insert_text, c.gradient_snippet);
    const std::vector<CompletionItem> train_items =
        completions(train, Source::kTrain, {2, 0}, language);
    const CompletionItem* halt = item(train_items, c.halt_label);
    ASSERT_NE(halt, nullptr);
    EXPECT_EQ(halt->filter_text, c.halt_filter);
  }
  const Language pseudo = *Language::named("pseudo");
  std::vector<CompletionItem> items = completions(line, Source::kLine, {3, 0}, pseudo);
  for (CompletionItem& i : completions(train, Source::kTrain, {2, 0}, pseudo)) items.push_back(i);
  ASSERT_EQ(items.size(), english_items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    const CompletionItem& i = items[k];
    const CompletionItem& e = english_items[k];
    EXPECT_EQ(i.plain_text, e.plain_text) << e.label;
    EXPECT_EQ(i.kind, e.kind) << e.label;
    if (i.kind == CompletionItem::Kind::kPattern) {
      EXPECT_EQ(i.insert_text, e.insert_text) << e.label;
      EXPECT_TRUE(testing::plain_words(i.label, {}).empty()) << i.label;
    } else {
      EXPECT_EQ(i.label, e.label);  // a keyword or a header, as written
    }
    const std::vector<std::string> plain = testing::plain_words(i.detail, {});
    EXPECT_TRUE(plain.empty()) << plain.front() << " in " << i.detail;
  }
}

}  // namespace
}  // namespace sb
