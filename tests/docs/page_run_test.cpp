#include "docs/page_run.h"

#include <gtest/gtest.h>

namespace sb::testing {
namespace {

TEST(PageLanguage, IsTheFolderOfDocsThatNamesALanguage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"docs/it/tutorial.md", "it"}, {"docs/it/more/page.md", "it"},
      {"docs/tutorial.md", ""},      {"README.md", ""},
      {"docs/ita/page.md", ""},      {"docs/IT/page.md", ""},
      {"it/docs/page.md", ""},
  };
  for (const auto& [page, language] : cases) EXPECT_EQ(page_language(page), language) << page;
}

TEST(PageLanguage, IsGivenToTheCommandsOfThePage) {
  const std::vector<std::string> english = command_environment("/bin/x", "/tmp/h");
  const std::vector<std::string> italian = command_environment("/bin/x", "/tmp/h", "it");
  EXPECT_EQ(std::count(italian.begin(), italian.end(), "LANGUAGE=it"), 1);
  EXPECT_TRUE(std::none_of(english.begin(), english.end(),
                           [](const std::string& s) { return s.starts_with("LANGUAGE="); }));
}

}  // namespace
}  // namespace sb::testing
