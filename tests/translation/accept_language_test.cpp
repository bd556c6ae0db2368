#include "translation/accept_language.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

TEST(AcceptLanguage, TheHeaviestLanguageSpokenOrNone) {
  const std::string many_unknown = [] {
    std::string h;
    for (int i = 0; i < 40; ++i) h += "fr,";
    return h + "it";  // the 41st range: beyond the ranges read
  }();
  const struct {
    std::string header;
    std::optional<std::string> code;
  } cases[] = {
      {"", std::nullopt},
      {"it", "it"},
      {"it-IT", "it"},
      {"IT-it", "it"},
      {"it-IT,it;q=0.9,en-US;q=0.8,en;q=0.7", "it"},
      {"en-US,en;q=0.9,it;q=0.8", "en"},
      {"fr-FR,fr;q=0.9,it;q=0.5,en;q=0.4", "it"},  // the first spoken by weight
      {"en;q=0.5, it;q=0.8", "it"},
      {"it;q=0.5, en;q=0.5", "it"},  // equals: the first written
      {" \tit ; q=0.7 ,\t", "it"},   // spaces, tabs, an empty element
      {"it;Q=1.000", "it"},
      {"it;level=1;q=0.3", "it"},     // a parameter other than q passed over
      {"fr,de", std::nullopt},        // none spoken: the server's
      {"*", std::nullopt},            // any: the server's
      {"*, it;q=0.5", std::nullopt},  // any, preferred to Italian
      {"it, *;q=0.1", "it"},
      {"it;q=0", std::nullopt},  // refused
      {"it;q=0, en;q=0.1", "en"},
      {"pseudo", std::nullopt},  // the tests' language, never a browser's
      {"it;q=2", std::nullopt},  // malformed weights count for nothing
      {"it;q=1.5, en;q=0.1", "en"},
      {"it;q=0.12345", std::nullopt},
      {"it;q=-1", std::nullopt},
      {"it;q=", std::nullopt},
      {"it;q=0.5x", std::nullopt},
      {"i t", std::nullopt},  // malformed ranges too
      {"it_IT", std::nullopt},
      {"it-", std::nullopt},
      {"it--IT", std::nullopt},
      {"abcdefghi", std::nullopt},
      {"it-abcdefghi", std::nullopt},
      {"\xC3\xA8t, it", "it"},
      {std::string("it\0", 3) + ",en", "en"},
      {",,,,;;;;===", std::nullopt},
      {many_unknown, std::nullopt},
      {std::string(kMaxAcceptLanguageBytes - 3, ' ') + ",it", "it"},
      {std::string(kMaxAcceptLanguageBytes, ' ') + ",it", std::nullopt},  // too long: unread
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepted_language(c.header), c.code) << "\"" << c.header << "\"";
  }
}

}  // namespace
}  // namespace sb
