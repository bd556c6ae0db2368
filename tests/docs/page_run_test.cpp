/*
 * Tests how a page's path picks its language, and that the environment built for the page's
 * commands leads the program to that same language. settings_of reads the NAME=value strings from
 * command_environment back into LocaleSettings, which chosen_language then judges as it would the
 * program's real environment.
 */
#include "docs/page_run.h"

#include <gtest/gtest.h>

#include "translation/language.h"

namespace sb::testing {
namespace {

TEST(PageLanguage, IsTheFolderOfDocsThatNamesALanguage) {
  // Only a two-letter, lowercase folder directly under a leading docs/ names a language. Three
  // letters, capitals, or docs/ anywhere but at the start give none.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"docs/it/tutorial.md", "it"}, {"docs/it/more/page.md", "it"},
      {"docs/tutorial.md", ""},      {"README.md", ""},
      {"docs/ita/page.md", ""},      {"docs/IT/page.md", ""},
      {"it/docs/page.md", ""},
  };
  for (const auto& [page, language] : cases) EXPECT_EQ(page_language(page), language) << page;
}

// The locale variables of a command environment, as the program reads them.
LocaleSettings settings_of(const std::vector<std::string>& env) {
  LocaleSettings s;
  for (const std::string& e : env) {
    const std::string value = e.substr(e.find('=') + 1);
    if (e.starts_with("LANGUAGE=")) s.language = value;
    if (e.starts_with("LC_ALL=")) s.lc_all = value;
    if (e.starts_with("LC_MESSAGES=")) s.lc_messages = value;
    if (e.starts_with("LANG=")) s.lang = value;
  }
  return s;
}

TEST(PageLanguage, IsTheLanguageTheProgramSpeaksToThePagesCommands) {
  // The program path only lends its folder to PATH, so "/bin/x" need not exist.
  const std::vector<std::string> english = command_environment("/bin/x", "/tmp/h");
  const std::vector<std::string> italian = command_environment("/bin/x", "/tmp/h", "it");
  // English gets LC_ALL=C and no LANG, which must still choose "en".
  EXPECT_EQ(chosen_language(settings_of(english)), "en");
  EXPECT_EQ(chosen_language(settings_of(italian)), "it");
  // Set as an Italian system sets it, not forced over the locale.
  EXPECT_EQ(settings_of(italian).lang, "it_IT.UTF-8");
  EXPECT_EQ(settings_of(italian).lc_all, "");
  EXPECT_EQ(settings_of(italian).language, "");
}

}  // namespace
}  // namespace sb::testing
