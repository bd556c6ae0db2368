// Completion: the headers of the source, and the keywords read where the
// cursor stands, each with a snippet of its fields.
#include "editor/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sb {
namespace {

const CompletionItem* item(const std::vector<CompletionItem>& items, std::string_view label) {
  const auto it = std::find_if(items.begin(), items.end(),
                               [&](const CompletionItem& c) { return c.label == label; });
  return it == items.end() ? nullptr : &*it;
}

TEST(Completion, OffersTheKeywordsReadWhereTheCursorStands) {
  const std::string text = "[generale]\r\nlunghezza percorso, 40000\r\n[curve]\r\n\r\n";
  const std::vector<CompletionItem> generale = completions(text, Source::kLine, 1);
  const std::vector<CompletionItem> curves = completions(text, Source::kLine, 3);
  EXPECT_NE(item(generale, "lunghezza percorso"), nullptr);
  EXPECT_EQ(item(generale, "pendenza"), nullptr);
  EXPECT_EQ(item(curves, "lunghezza percorso"), nullptr);
  // Every header, wherever the cursor stands.
  const CompletionItem* header = item(generale, "[curve]");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->kind, CompletionItem::Kind::kSection);
  EXPECT_EQ(header->insert_text, "[curve]");
  EXPECT_EQ(item(completions(text, Source::kTrain, 1), "[curve]"), nullptr);

  const CompletionItem* gradient = item(curves, "pendenza");
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->kind, CompletionItem::Kind::kKeyword);
  EXPECT_EQ(gradient->detail, "position (m), gradient (per mille)");
  EXPECT_EQ(gradient->insert_text, "pendenza,  ${1:position (m)},  ${2:gradient (per mille)}");
  // A curve's keyword holds its class: the first place to type.
  const CompletionItem* curve = item(curves, "curva");
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(curve->insert_text.starts_with("curva${1:d2},  ${2:")) << curve->insert_text;
}

}  // namespace
}  // namespace sb
