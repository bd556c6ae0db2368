/*
 * Tests the reading of gettext catalogue text into entries and the choice of the translations that
 * are used. A sound sample is read and its escapes, flags, contexts, plurals and lines are
 * checked; `usable_translations` is then applied to that result. Malformed inputs must be refused
 * with the line of the fault, and every prefix and every text over the size or entry limits must
 * be read or refused without fault.
 */
#include "translation/catalogue.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

// Seven entries: the header, a note, a fuzzy one, a multi-line one, one with a context, a plural
// and an untranslated one; the `#~` lines after them are not counted as entries.
constexpr std::string_view kSample =
    "# A comment\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: it\\n\"\n"
    "\n"
    "#. TRANSLATORS: a note\n"
    "msgid \"line length above {1} m\"\n"
    "msgstr \"lunghezza della linea oltre {1} m\"\n"
    "\n"
    "#, fuzzy\n"
    "msgid \"no error\"\n"
    "msgstr \"nessun errore\"\n"
    "\n"
    "msgid \"\"\n"
    "\"two \\\"quoted\\\"\\n\"\n"
    "\"lines\\t\\\\\"\n"
    "msgstr \"due\\nrighe\"\n"
    "\n"
    "msgctxt \"menu\"\n"
    "msgid \"Open\"\n"
    "msgstr \"Apri\"\n"
    "\n"
    "msgid \"{1} error\"\n"
    "msgid_plural \"{1} errors\"\n"
    "msgstr[0] \"{1} errore\"\n"
    "msgstr[1] \"{1} errori\"\n"
    "\n"
    "msgid \"untranslated\"\n"
    "msgstr \"\"\n"
    "#~ msgid \"obsolete\"\n"
    "#~ msgstr \"obsoleto\"\n";

TEST(Catalogue, ReadsEntriesWithTheirEscapesFlagsContextsAndPlurals) {
  const CatalogueFile file = read_catalogue(kSample);
  ASSERT_FALSE(file.error) << file.error->line << ": " << file.error->reason;
  ASSERT_EQ(file.entries.size(), 7U);
  EXPECT_EQ(file.entries[0].english, "");
  EXPECT_EQ(file.entries[0].translation, "Language: it\n");
  EXPECT_EQ(file.entries[1].line, 7);
  EXPECT_TRUE(file.entries[2].fuzzy);
  EXPECT_FALSE(file.entries[3].fuzzy);
  // The empty `msgid` is followed by two quoted continuations that are joined, with `\"`, `\n`,
  // `\t` and `\\` each decoded to one character.
  EXPECT_EQ(file.entries[3].english, "two \"quoted\"\nlines\t\\");
  EXPECT_EQ(file.entries[4].context, "menu");
  // A plural entry's translation is its `msgstr[0]`.
  EXPECT_EQ(file.entries[5].translation, "{1} errore");

  // Only reviewed, non-empty translations without a context are used.
  const Translations t = usable_translations(file);
  // The three kept are "line length above {1} m", the two-line entry and the plural; the header,
  // the fuzzy, the `menu` and the untranslated entries are left out.
  EXPECT_EQ(t.size(), 3U);
  EXPECT_EQ(t.at("line length above {1} m"), "lunghezza della linea oltre {1} m");
  EXPECT_FALSE(t.contains("no error"));
  EXPECT_FALSE(t.contains("Open"));
  EXPECT_FALSE(t.contains("untranslated"));
  EXPECT_FALSE(t.contains(""));
}

TEST(Catalogue, RefusesWhatItCannotReadWithItsLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", 3},
      {"msgstr \"b\"\n", 1},
      {"\"orphan\"\n", 1},
      {"msgid \"a\nmsgstr \"b\"\n", 1},
      {"msgid \"a\\q\"\nmsgstr \"\"\n", 1},
      {"msgid \"a\\\"\nmsgstr \"\"\n", 1},
      {"msgid \"a\" \"b\"\nmsgstr \"\"\n", 1},
      {"msgid \"a\"\nmsgid \"b\"\n", 2},
      {"msgid \"a\"\n", 1},
      {"hello\n", 1},
      {"msgidx \"a\"\n", 1},
      {"msgstr[ \"a\"\n", 1},
  };
  for (const auto& c : cases) {
    const CatalogueFile file = read_catalogue(c.text);
    ASSERT_TRUE(file.error) << c.text;
    EXPECT_EQ(file.error->line, c.line) << c.text << ": " << file.error->reason;
  }
}

TEST(Catalogue, AnyCutOrOversizedTextIsReadOrRefusedWithoutFault) {
  // Every prefix of a sound catalogue: an entry cut short is refused, never
  // read past (the sanitizer run watches the bounds).
  for (std::size_t n = 0; n <= kSample.size(); ++n) (void)read_catalogue(kSample.substr(0, n));
  // One byte over the limit is enough to be refused, whatever the bytes hold.
  const std::string huge(kMaxCatalogueBytes + 1, '#');
  EXPECT_TRUE(read_catalogue(huge).error);
  std::string many;
  // The loop runs from 0 to the limit inclusive, so this is one entry more than
  // `kMaxCatalogueEntries`.
  for (std::size_t i = 0; i <= kMaxCatalogueEntries; ++i) many += "msgid \"a\"\nmsgstr \"b\"\n";
  EXPECT_TRUE(read_catalogue(many).error);
}

}  // namespace
}  // namespace sb
