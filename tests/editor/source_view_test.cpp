// The editor's view of a source: what each line is, the sections, the field
// under a column, and the place of an offset.
#include "editor/source_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(SourceView, KnowsEachLineAndTheSections) {
  const std::string text =
      "notes\r\n\r\n[GENERALE]\r\nlunghezza percorso, 40000\r\n[pendenze]\r\n-- a, note\r\n"
      "PENDENZA, 0, 0\r\npendnza, 1\r\n  \r\n\"open, 1\r\n[fine]";
  const SourceView v = view_source(text, Source::kLine);
  using K = LineKind;
  std::vector<K> kinds;
  for (const SourceLine& l : v.lines) kinds.push_back(l.kind);
  EXPECT_EQ(kinds,
            (std::vector<K>{K::kIgnored, K::kBlank, K::kHeader, K::kRow, K::kHeader, K::kComment,
                            K::kRow, K::kOther, K::kBlank, K::kOther, K::kHeader}));
  ASSERT_EQ(v.sections.size(), 3u);
  EXPECT_EQ(v.sections[0].name, "[GENERALE]");
  EXPECT_EQ(v.sections[1].header_line, 4);
  EXPECT_EQ(v.sections[1].last_line, 9);
  EXPECT_EQ(v.sections[2].last_line, 10);
  EXPECT_EQ(v.lines[6].syntax, row_syntax("pendenza"));  // in any letter case
  EXPECT_TRUE(v.lines[9].unclosed_quote);
  // A line before the first header belongs to no section.
  EXPECT_EQ(v.lines[1].section, -1);
  EXPECT_EQ(v.place(3), RowPlace::kGenerale);
  EXPECT_EQ(v.place(6), RowPlace::kLineElements);
  EXPECT_EQ(v.place(-1), RowPlace::kLineElements);
  EXPECT_EQ(view_source(text, Source::kTrain).place(3), RowPlace::kTrain);
}

TEST(SourceView, FindsFieldsAndPlaces) {
  const std::string text = "[generale]\r\nvelocita,  0,   80 \r\n\"a, b\" , x\n";
  const SourceView v = view_source(text, Source::kTrain);
  ASSERT_EQ(v.lines.size(), 3u);
  // A field owns the blanks before it and its comma.
  const struct {
    int line;
    std::size_t column;
    int field;
  } cases[] = {{1, 0, 0},  {1, 8, 0},   {1, 9, 1}, {1, 12, 1}, {1, 13, 2}, {1, 18, 2},
               {1, 19, 2}, {1, 20, -1}, {2, 3, 0}, {2, 8, 1},  {3, 0, -1}, {-1, 0, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(v.field_at(c.line, c.column), c.field) << c.line << ":" << c.column;
  }
  EXPECT_EQ(v.field_text(text, 1, 2), "80");
  EXPECT_EQ(v.field_text(text, 2, 0), "\"a, b\"");
  EXPECT_EQ(v.field_text(text, 1, 3), "");
  // Unlike field_at, the range covers only the value "80", without its blanks.
  EXPECT_EQ(v.field_range(1, 2), line_range(1, 16, 18));
  EXPECT_EQ(v.lines_range(0, 1), (TextRange{{0, 0}, {1, 19}}));
  EXPECT_EQ(v.position_of(0), (TextPosition{0, 0}));
  EXPECT_EQ(v.position_of(text.find("80")), (TextPosition{1, 16}));
  EXPECT_EQ(v.position_of(text.find('x')), (TextPosition{2, 9}));
}

// Even an empty text has a single blank line holding one field.
TEST(SourceView, AnEmptyTextHasOneEmptyLine) {
  const SourceView v = view_source("", Source::kLine);
  ASSERT_EQ(v.lines.size(), 1u);
  EXPECT_EQ(v.lines[0].kind, LineKind::kBlank);
  EXPECT_EQ(v.lines[0].fields.size(), 1u);
  EXPECT_TRUE(v.sections.empty());
}

}  // namespace
}  // namespace sb
