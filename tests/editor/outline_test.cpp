// The outline: sections with their rows, stations by name, other rows by
// keyword and kilometre.
#include "editor/outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(Outline, NamesSectionsStationsAndRowsWithTheirKilometre) {
  const std::string text =
      "[generale]\r\nvelocita, 0, 80\r\nsegnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\r\n"
      "segnale, x1, 2\r\n-- a note\r\n[stazioni]\r\n"
      "stazione, 162350, 1, 200, 0, 1, 0, 1,1,0, 4,1,1, 1, 7,35, 0, CAF\xC9\r\n[fine]";
  const std::vector<OutlineEntry> sections = outline(text, Source::kTrain);
  ASSERT_EQ(sections.size(), 3u);
  const OutlineEntry& generale = sections[0];
  EXPECT_EQ(generale.name, "[generale]");
  EXPECT_EQ(generale.kind, OutlineKind::kSection);
  EXPECT_EQ(generale.range, (TextRange{{0, 0}, {4, 9}}));
  EXPECT_EQ(generale.selection, line_range(0, 0, 10));
  std::vector<std::string> names;
  for (const OutlineEntry& e : generale.children) names.push_back(e.name);
  // The text as written when the position is no plain number.
  EXPECT_EQ(names,
            (std::vector<std::string>{"velocita km 0+000", "segnale km 3+200", "segnale x1"}));
  EXPECT_EQ(generale.children[1].range, line_range(2, 0, 43));
  ASSERT_EQ(sections[1].children.size(), 1u);
  const OutlineEntry& station = sections[1].children[0];
  EXPECT_EQ(station.name, "CAF\u00c9");  // UTF-8
  EXPECT_EQ(station.kind, OutlineKind::kStation);
  EXPECT_EQ(station.detail, "km 162+350");
  EXPECT_TRUE(sections[2].children.empty());
  EXPECT_TRUE(outline("no header", Source::kLine).empty());
}

}  // namespace
}  // namespace sb
