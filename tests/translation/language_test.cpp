#include "translation/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sb {
namespace {

TEST(Language, ChosenByGnuOrderOfTheLocaleVariables) {
  const struct {
    LocaleSettings settings;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG, system
    const char* code;
  } cases[] = {
      {{"", "", "", "", ""}, "en"},
      {{"", "", "", "it_IT.UTF-8", ""}, "it"},
      {{"", "", "", "it", ""}, "it"},
      {{"", "", "it_CH@euro", "en_GB", ""}, "it"},
      {{"", "C", "it_IT", "it_IT", ""}, "en"},  // LC_ALL first
      {{"", "C.UTF-8", "", "it_IT", ""}, "en"},
      {{"it", "POSIX", "", "", ""}, "en"},        // the C locale ignores LANGUAGE
      {{"it", "", "", "", ""}, "en"},             // so does no locale at all
      {{"fr:it:en", "", "", "de_DE", ""}, "it"},  // LANGUAGE's first spoken
      {{"en:it", "", "", "it_IT", ""}, "en"},
      {{"fr", "", "", "it_IT", ""}, "en"},      // LANGUAGE set: the locale no more
      {{"", "", "", "fr_FR", ""}, "en"},        // a language not spoken
      {{"", "", "", "", "it_IT"}, "it"},        // Windows' interface language
      {{"", "", "", "en_US", "it_IT"}, "en"},   // the variables first
      {{"pseudo", "", "", "it_IT", ""}, "en"},  // only --lang chooses the tests'
  };
  for (const auto& c : cases) {
    const LocaleSettings& s = c.settings;
    EXPECT_EQ(chosen_language(s), c.code) << s.language << "|" << s.lc_all << "|" << s.lc_messages
                                          << "|" << s.lang << "|" << s.system;
  }
}

TEST(Language, CodesAreTheOnesNamedAndNoOther) {
  for (const std::string_view code : Language::codes()) {
    const std::optional<Language> l = Language::named(code);
    ASSERT_TRUE(l) << code;
    EXPECT_EQ(l->code(), code);
  }
  EXPECT_FALSE(Language::named("fr"));
  EXPECT_FALSE(Language::named(""));
  EXPECT_TRUE(Language::named("en")->is_english());
}

TEST(Language, PseudoAccentsEveryLetterButPlacesAndQuotedSource) {
  EXPECT_EQ(pseudo_text("Sign at {1} m"), "[Šîĝñ àţ {1} ɱ]");
  EXPECT_EQ(pseudo_text("write `segnale, 100` {2}"), "[ŵŕîţè `segnale, 100` {2}]");
  EXPECT_EQ(pseudo_text("{x}"), "[{ẋ}]");
  const Language pseudo = *Language::named("pseudo");
  EXPECT_EQ(pseudo.say(tr("cell {1}", 12)), "[çèļļ 12]");
}

// The committed catalogues, as the program builds them in.
std::string read_po_file(const std::string& name) {
  std::ifstream in(std::string(SCENARIO_BUILDER_PO_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int> sorted_places(const std::string& text) {
  std::vector<int> p = placeholders(text);
  std::sort(p.begin(), p.end());
  return p;
}

// Every message of the program (the template po/update.sh extracts, which CI
// holds to the code) has a reviewed Italian translation that keeps its places
// and its `quoted` source text.
TEST(Language, EveryMessageHasAnItalianTranslationWithItsPlaces) {
  const CatalogueFile pot = read_catalogue(read_po_file("scenario-builder.pot"));
  const CatalogueFile italian = read_catalogue(read_po_file("it.po"));
  ASSERT_FALSE(pot.error) << pot.error->line << ": " << pot.error->reason;
  ASSERT_FALSE(italian.error) << italian.error->line << ": " << italian.error->reason;
  ASSERT_GT(pot.entries.size(), 100U);
  for (const CatalogueEntry& e : pot.entries) {
    if (e.english.empty()) continue;
    const auto t = std::find_if(italian.entries.begin(), italian.entries.end(),
                                [&](const CatalogueEntry& i) { return i.english == e.english; });
    if (t == italian.entries.end() || t->translation.empty()) {
      ADD_FAILURE() << "po/it.po has no translation of \"" << e.english << "\"";
      continue;
    }
    EXPECT_FALSE(t->fuzzy) << "po/it.po: fuzzy at line " << t->line;
    EXPECT_EQ(sorted_places(t->translation), sorted_places(e.english))
        << "po/it.po line " << t->line << " changes the places of \"" << e.english << "\"";
  }
}

}  // namespace
}  // namespace sb
