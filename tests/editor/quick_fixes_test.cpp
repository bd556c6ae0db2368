// Quick fixes: the keyword meant, written over the field the warning marks,
// wherever on its line that field stands.
#include "editor/quick_fixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(QuickFixes, WriteTheKeywordMeantOverItsField) {
  const std::string text =
      "[generale]\r\nProgressiva chilometrica uno, 0, 0, 0\r\n[pendenze]\r\n"
      "pendnza, 100, 2\r\npendenza, 200, 3, pendnza\r\nzzzzzzzzzzzz, 1\r\n";
  const struct {
    Warning warning;
    TextPosition at;
    const char* fix;  // nullptr: none
    TextRange range;
  } cases[] = {
      {Warning::kKeywordCase, {1, 0}, "progressiva chilometrica uno", line_range(1, 0, 28)},
      {Warning::kUnknownKeyword, {3, 0}, "pendenza", line_range(3, 0, 7)},
      // After a row with a field too many.
      {Warning::kUnknownKeyword, {4, 18}, "pendenza", line_range(4, 18, 25)},
      {Warning::kUnknownKeyword, {5, 0}, nullptr, {}},   // nothing near
      {Warning::kUnknownKeyword, {40, 0}, nullptr, {}},  // no such line
      {Warning::kUnorderedRows, {3, 0}, nullptr, {}},    // no fix for it
  };
  std::vector<WarningAt> warnings;
  for (const auto& c : cases) warnings.push_back({c.warning, c.at});
  const std::vector<std::optional<QuickFix>> fixes = quick_fixes(text, Source::kLine, warnings);
  ASSERT_EQ(fixes.size(), std::size(cases));
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    SCOPED_TRACE(i);
    if (cases[i].fix == nullptr) {
      EXPECT_FALSE(fixes[i].has_value());
      continue;
    }
    ASSERT_TRUE(fixes[i].has_value());
    EXPECT_EQ(fixes[i]->title, std::string("Write `") + cases[i].fix + "`");
    EXPECT_EQ(fixes[i]->edit, (TextEdit{cases[i].range, cases[i].fix}));
  }
}

// A text cut at its comma is put in double quotes, to the end of its line;
// kilometres written for metres become metres.
TEST(QuickFixes, QuoteATextAndWriteMetres) {
  const std::string text =
      "[generale]\r\nlunghezza percorso, 32\r\n[cartelli]\r\n"
      "cartello_indicatore, 6600, (Galleria, MONTEFOSCO)  \r\n"
      "cartello_indicatore, 7600, (A, \"B\")\r\n";
  const std::vector<std::optional<QuickFix>> fixes =
      quick_fixes(text, Source::kLine,
                  {{Warning::kTextWithComma, {3, 27}},
                   {Warning::kLengthInKilometres, {1, 20}},
                   {Warning::kTextWithComma, {4, 27}}});
  ASSERT_EQ(fixes.size(), 3u);
  ASSERT_TRUE(fixes[0].has_value());
  EXPECT_EQ(fixes[0]->edit, (TextEdit{line_range(3, 27, 49), "\"(Galleria, MONTEFOSCO)\""}));
  ASSERT_TRUE(fixes[1].has_value());
  EXPECT_EQ(fixes[1]->title, "Write 32000 (metres)");
  EXPECT_EQ(fixes[1]->edit, (TextEdit{line_range(1, 20, 22), "32000"}));
  EXPECT_FALSE(fixes[2].has_value()) << "a text that holds a quote cannot simply be quoted";
}

}  // namespace
}  // namespace sb
