// The route notes from the author's text: every line ended by CR LF, in
// Windows-1252 whichever of the two encodings the text was saved in.
#include "documents/route_notes_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

// Every case must give a string. CR, LF and CR LF all become CR LF, and a last line without its
// end gets one. UTF-8, with or without its mark, becomes Windows-1252, while bytes that are not
// valid UTF-8 pass as written.
TEST(RouteNotesText, EachLineEndsInCrLfInWindows1252) {
  const struct {
    const char* what;
    std::string text;
    std::string document;
  } cases[] = {
      {"empty", "", ""},
      {"a last line without its end", "uno\r\ndue", "uno\r\ndue\r\n"},
      {"LF and CR line ends", "uno\ndue\rtre\n", "uno\r\ndue\r\ntre\r\n"},
      {"empty lines and blanks are kept", "\n  a  \n\n", "\r\n  a  \r\n\r\n"},
      {"UTF-8", "citt\xC3\xA0 \xE2\x82\xAC", "citt\xE0 \x80\r\n"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "citt\xC3\xA0",
       "citt\xE0\r\n"},
      {"Windows-1252, which is not UTF-8", "citt\xE0", "citt\xE0\r\n"},
  };
  for (const auto& t : cases) {
    const auto notes = route_notes_text(t.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(notes)) << t.what;
    EXPECT_EQ(std::get<std::string>(notes), t.document) << t.what;
  }
}

TEST(RouteNotesText, WhatWindows1252CannotHoldIsRefusedWithItsPlace) {
  // A text that is accepted yields {-1, -1, ""}, so the checks below fail instead of throwing.
  const auto problem = [](std::string_view text) {
    const auto notes = route_notes_text(text);
    return std::holds_alternative<NotesProblem>(notes) ? std::get<NotesProblem>(notes)
                                                       : NotesProblem{-1, -1, ""};
  };
  // Line and column count from 1, the column in characters: "è" and the blank come first, so the
  // arrow is column 3.
  const NotesProblem arrow = problem("citt\xC3\xA0\r\n\xC3\xA8 \xE2\x86\x92 x");
  EXPECT_EQ(arrow.line, 2);
  EXPECT_EQ(arrow.column, 3);
  EXPECT_NE(arrow.what.find("U+2192 (\xE2\x86\x92)"), std::string::npos) << arrow.what;
  // NULs between the letters are reported as UTF-16, and a run of NULs as NUL.
  EXPECT_NE(problem(std::string("a\0b\0", 4)).what.find("UTF-16"), std::string::npos);
  EXPECT_NE(problem(std::string("a\0\0\0b", 5)).what.find("NUL"), std::string::npos);
}

}  // namespace
}  // namespace sb
