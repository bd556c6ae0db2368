// The texts of a compiled scenario for people: for a terminal (every byte
// shown, no control let through) and for a page (trimmed, controls as
// U+FFFD).
#include "readback/route_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

TEST(TerminalText, Windows1252BecomesUtf8AndControlsBecomeEscapes) {
  const struct {
    std::string cp1252;
    std::string shown;
  } cases[] = {
      {"SANT'ANDR\xC8", "SANT'ANDR\xC3\x88"},
      {"(P.L.      )", "(P.L.      )"},  // padding kept: it tells texts apart
      {"5\x96"
       "6 \x80",
       "5\xE2\x80\x93"
       "6 \xE2\x82\xAC"},
      {"\x1B[2J", "\\x1B[2J"},            // no escape sequence reaches the terminal
      {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},  // nor a line end or a tab
      {std::string("\0", 1), "\\x00"},
      {"\x7F\x81\x9D", "\\x7F\\x81\\x9D"},  // DEL and the unassigned bytes
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_text(c.cp1252), c.shown) << c.shown;
}

TEST(ReadableText, TrimmedWithControlsAsReplacementCharacters) {
  EXPECT_EQ(readable_text("  CITT\xC0 \x1B ALTA  "), "CITT\xC3\x80 \xEF\xBF\xBD ALTA");
  EXPECT_EQ(readable_text("   "), "");
}

}  // namespace
}  // namespace sb
