// The editor's hover quotes the authors' pages: every row must be found in
// them, so that a page rewritten without a row's heading or table row fails
// here rather than leaving the hover silent.
#include "editor/source_docs.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

// In each language with pages of its own: English and Italian.
TEST(SourceDocs, EveryRowIsDescribedByThePages) {
  for (const char* code : {"en", "it"}) {
    const Language language = *Language::named(code);
    for (const RowSyntax& r : row_syntax_table()) {
      EXPECT_FALSE(row_description(r, language).empty()) << code << " " << r.keyword;
    }
  }
}

TEST(SourceDocs, FieldsAreFoundByNumberNameOrMention) {
  const struct {
    const char* keyword;
    std::size_t field;
    const char* says;     // empty: the pages say nothing of this field alone
    const char* says_it;  // the same in the Italian pages, whose tables say it in Italian
  } cases[] = {
      {"stazione", 1, "`valore_c`", "`valore_c`"},                       // "1 position P (m)"
      {"stazione", 15, "(hours × 60", "(ore × 60"},                      // "14, 15, 16 hours, ..."
      {"stazione", 17, "quote it", "mettilo tra virgolette"},            // the name
      {"pendenza", 2, "per mille, signed", "per mille, con segno"},      // by the name's first word
      {"curva", 1, "where the curve begins", "dove comincia la curva"},  // the same, in "part"
      {"montagna", 3, "11 or 12", "11 o 12"},                  // a numbered table with names
      {"indicatori_vmax", 7, "three speeds", "tre velocità"},  // "6, 7, 8"
      {"segnale", 2, "`sx` × 3", "`sx` × 3"},  // no field table: the rows that name `sx`
      {"velocita", 2, "", ""},                 // prose only: the row's paragraph serves
      {"stazione", 18, "", ""},                // beyond the row
  };
  for (const auto& c : cases) {
    const RowSyntax* r = row_syntax(c.keyword);
    ASSERT_NE(r, nullptr) << c.keyword;
    for (const char* code : {"en", "it"}) {
      const std::string text = field_description(*r, c.field, *Language::named(code));
      const std::string says = *code == 'e' ? c.says : c.says_it;
      if (says.empty()) {
        EXPECT_EQ(text, "") << code << " " << c.keyword << " " << c.field;
      } else {
        EXPECT_NE(text.find(says), std::string::npos)
            << code << " " << c.keyword << " " << c.field << ": " << text;
      }
    }
  }
  // The column that only says "meaning" is left unsaid in either language.
  const RowSyntax* gradient = row_syntax("pendenza");
  EXPECT_EQ(field_description(*gradient, 2, *Language::named("it")),
            "- per mille, con segno: positiva in salita, `-7` in discesa");
}

// The Italian pages describe every field the English pages describe: a
// field left without its words in Italian is a fault of the page.
TEST(SourceDocs, TheItalianPagesDescribeEveryFieldTheEnglishDo) {
  const Language italian = *Language::named("it");
  for (const RowSyntax& r : row_syntax_table()) {
    for (std::size_t field = 1; field <= r.fields.size(); ++field) {
      if (field_description(r, field).empty()) continue;
      EXPECT_FALSE(field_description(r, field, italian).empty())
          << r.keyword << " " << field << ": " << field_description(r, field);
    }
  }
}

}  // namespace
}  // namespace sb
