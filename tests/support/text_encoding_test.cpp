// The conversion of an editor's UTF-8 buffer to the sources' Windows-1252,
// which keeps every UTF-16 column, and back.
#include "support/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(TextEncoding, AnEditorBufferKeepsItsUtf16Columns) {
  struct Case {
    std::string utf8;
    std::string cp1252;
    std::vector<std::size_t> unmapped;
  };
  const std::vector<Case> cases = {
      {"plain", "plain", {}},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", {}},  // é and the euro sign
      {"a\xE2\x86\x92"
       "b",
       "a?b",
       {1}},  // an arrow: one unit
      {"a\xF0\x9F\x98\x80"
       "b",
       "a??b",
       {1}},  // beyond U+FFFF: two units
      {"a\xC3"
       "b\x80",
       "a?b?",
       {1, 3}},                  // malformed bytes
      {"\xC2\x81", "\x81", {}},  // a C1 control stays itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::vector<std::size_t> unmapped;
    EXPECT_EQ(cp1252_from_utf8(c.utf8, &unmapped), c.cp1252);
    EXPECT_EQ(unmapped, c.unmapped);
  }
  // Every Windows-1252 byte comes back through UTF-8.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::vector<std::size_t> unmapped;
  EXPECT_EQ(cp1252_from_utf8(utf8_from_cp1252(all), &unmapped), all);
  EXPECT_TRUE(unmapped.empty());
}

TEST(TextEncoding, Utf8IsToldFromWindows1252) {
  EXPECT_TRUE(is_utf8(""));
  EXPECT_TRUE(is_utf8("VALDORIA"));
  EXPECT_TRUE(is_utf8("VALD\xC3\x92RIA"));
  EXPECT_TRUE(is_utf8("\xF0\x9F\x9A\x82"));
  EXPECT_FALSE(is_utf8("VALD\xD2RIA"));
  EXPECT_FALSE(is_utf8("\xC3"));
  EXPECT_FALSE(is_utf8("\xC0\xAF"));
}

}  // namespace
}  // namespace sb
