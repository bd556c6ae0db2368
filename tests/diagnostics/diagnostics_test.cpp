// A diagnostic as the terminal shows it: its message and source line in
// UTF-8, whatever bytes the source holds, and a caret under its field even
// on a line too long to show whole.
#include "diagnostics/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

Diagnostic warning_at(int line, int column, std::string message) {
  Diagnostic d;
  d.is_error = false;
  d.warning = Warning::kUnknownKeyword;
  d.file = "X_linea.txt";
  d.line = line;
  d.column = column;
  d.end_column = column + 1;
  d.message = std::move(message);
  return d;
}

// The lines of a formatted diagnostic: the heading, the source, the caret.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  return lines;
}

TEST(FormatDiagnostic, Windows1252TextIsShownInUtf8AndControlsAsQuestionMarks) {
  const std::string source = "[generale]\r\ncartello_indicatore, 900, SANT'ANDR\xC8\x01\x1B[2J\r\n";
  const auto lines =
      lines_of(format_diagnostic(warning_at(2, 27, "the text `SANT'ANDR\xC8`"), source));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "X_linea.txt:2:27: warning: the text `SANT'ANDR\xC3\x88` [-Wunknown-keyword]");
  EXPECT_EQ(lines[1], "cartello_indicatore, 900, SANT'ANDR\xC3\x88??[2J");
  EXPECT_EQ(lines[2], std::string(26, ' ') + "^");
}

TEST(FormatDiagnostic, ALongLineIsShownAroundItsFieldWithTheCaretUnderIt) {
  const std::string row = "pendenza, 100, " + std::string(70000, '7') + ", x";
  const int column = static_cast<int>(row.size());  // the "x"
  const auto lines = lines_of(format_diagnostic(warning_at(1, column, "m"), row));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_LE(lines[1].size(), 130u);
  EXPECT_EQ(lines[1].substr(0, 3), "...");
  EXPECT_EQ(lines[1].back(), 'x');
  EXPECT_EQ(lines[2].size(), lines[1].size()) << "the caret stands under the last character";
  EXPECT_EQ(lines[2].back(), '^');
  // A quoted piece of the message is cut too.
  const std::string junk(70000, 'J');
  const auto quoted =
      lines_of(format_diagnostic(warning_at(1, 1, "unknown `" + junk + "` here"), row));
  EXPECT_EQ(quoted[0], "X_linea.txt:1:1: warning: unknown `" + junk.substr(0, 57) +
                           "...` here [-Wunknown-keyword]");
  // A field near the start: cut at the end only.
  const auto start = lines_of(format_diagnostic(warning_at(1, 11, "m"), row));
  EXPECT_EQ(start[1].substr(0, 15), "pendenza, 100, ");
  EXPECT_EQ(start[1].substr(start[1].size() - 3), "...");
  EXPECT_EQ(start[2], std::string(10, ' ') + "^");
}

// In another language the message is the catalogue's, in UTF-8 as it is,
// and only the pieces of the sources are turned from Windows-1252 (controls
// shown as '?'); a long quoted piece is cut by characters, not bytes.
TEST(FormatDiagnostic, ATranslatedMessageTurnsOnlyTheSourcesPieces) {
  const Language italian = *Language::named("it");
  Diagnostic d = warning_at(2, 1, "");
  d.say(tr("unknown keyword `{1}`: this row is passed over", "SANT'ANDR\xC8\x01"));
  const std::string source = "[generale]\r\nSANT'ANDR\xC8\x01, 1\r\n";
  const auto lines = lines_of(format_diagnostic(d, source, italian));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "X_linea.txt:2:1: warning: parola chiave sconosciuta `SANT'ANDR\xC3\x88?`: questa riga "
            "\xC3\xA8 saltata [-Wunknown-keyword]");
  EXPECT_EQ(lines[1], "SANT'ANDR\xC3\x88?, 1");
  EXPECT_EQ(lines[2], "^");
  // The English, unchanged, and the same message as JSON and SARIF take it.
  EXPECT_EQ(lines_of(format_diagnostic(d, source))[0],
            "X_linea.txt:2:1: warning: unknown keyword `SANT'ANDR\xC3\x88?`: this row is passed "
            "over [-Wunknown-keyword]");
  EXPECT_EQ(translated_message(d, italian),
            "parola chiave sconosciuta `SANT'ANDR\xC3\x88\x01`: questa riga \xC3\xA8 saltata");

  const std::string junk = "\xC8" + std::string(70000, 'J');
  d.say(tr("unknown keyword `{1}`: this row is passed over", junk));
  EXPECT_EQ(lines_of(format_diagnostic(d, source, italian))[0],
            "X_linea.txt:2:1: warning: parola chiave sconosciuta `\xC3\x88" + std::string(56, 'J') +
                "...`: questa riga \xC3\xA8 saltata [-Wunknown-keyword]");
}

}  // namespace
}  // namespace sb
