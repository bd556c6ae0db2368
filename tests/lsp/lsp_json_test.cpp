// The editor's structs in the protocol's JSON: a diagnostic's range made from
// the field the reader refused, the semantic tokens relative to each other,
// and the kinds the protocol numbers.
#include "lsp/lsp_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sb {
namespace {

using nlohmann::json;

TEST(LspJson, ADiagnosticMarksTheFieldTheReaderGaveIt) {
  const struct {
    int line, column, end_column;
    const char* range;
  } cases[] = {
      {4, 10, 14, R"({"start":{"line":3,"character":9},"end":{"line":3,"character":13}})"},
      // An empty field: the character where it stands (past a line's end
      // the editor takes the line's end).
      {4, 10, 10, R"({"start":{"line":3,"character":9},"end":{"line":3,"character":10}})"},
      // No line: the start of the file.
      {0, 0, 0, R"({"start":{"line":0,"character":0},"end":{"line":0,"character":0}})"},
  };
  for (const auto& c : cases) {
    Diagnostic d;
    d.line = c.line;
    d.column = c.column;
    d.end_column = c.end_column;
    // A Windows-1252 byte for é; the JSON must carry it as UTF-8, so lsp_diagnostic converts the
    // message.
    d.message = "caf\xE9";
    EXPECT_EQ(lsp_diagnostic(d)["range"], json::parse(c.range)) << c.line << ":" << c.column;
    EXPECT_EQ(lsp_diagnostic(d)["message"], "caf\u00e9");
  }
  // A warning is named by its string both in code and in data.warning, while data.code stays null;
  // its severity is the protocol's warning level.
  Diagnostic w;
  w.is_error = false;
  w.warning = Warning::kUnknownKeyword;
  const json j = lsp_diagnostic(w);
  EXPECT_EQ(j["code"], "unknown-keyword");
  EXPECT_EQ(j["severity"], lsp_severity::kWarning);
  EXPECT_EQ(j["data"], json::parse(R"({"code":null,"warning":"unknown-keyword"})"));
}

TEST(LspJson, SemanticTokensStandRelativeToTheOneBefore) {
  using T = TokenType;
  const std::vector<SemanticToken> tokens = {
      {0, 0, 10, T::kHeader}, {1, 0, 8, T::kKeyword}, {1, 10, 1, T::kNumber}, {3, 4, 2, T::kText}};
  EXPECT_EQ(lsp_semantic_tokens(tokens)["data"],
            json::parse("[0,0,10,4,0, 1,0,8,0,0, 0,10,1,1,0, 2,4,2,2,0]"));
  EXPECT_EQ(lsp_token_types(),
            json::parse(R"(["keyword","number","string","comment","namespace"])"));
}

TEST(LspJson, KindsAreTheProtocolsNumbers) {
  // A section, a station and a row give 2, 24 and 8. A row with an empty detail and no children
  // gets neither key, rather than empty ones.
  OutlineEntry station{"BORGO", "km 1+000", OutlineKind::kStation, {}, {}, {}};
  OutlineEntry row{"segnale km 3+200", "", OutlineKind::kRow, {}, {}, {}};
  const OutlineEntry section{"[stazioni]", "", OutlineKind::kSection, {}, {}, {station, row}};
  const json symbols = lsp_symbols({section});
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]["kind"], 2);
  EXPECT_EQ(symbols[0]["children"][0]["kind"], 24);
  EXPECT_EQ(symbols[0]["children"][0]["detail"], "km 1+000");
  EXPECT_EQ(symbols[0]["children"][1]["kind"], 8);
  EXPECT_FALSE(symbols[0]["children"][1].contains("detail"));
  EXPECT_FALSE(symbols[0]["children"][1].contains("children"));

  // Each item holds label, kind, detail, snippet text, plain text and filter text. An empty detail
  // or filter text is left out. The section item, whose two texts are the same, gets no
  // insertTextFormat in either mode.
  const std::vector<CompletionItem> items = {
      {"[curve]", CompletionItem::Kind::kSection, "", "[curve]", "[curve]", ""},
      {"pendenza", CompletionItem::Kind::kKeyword, "a, b", "pendenza,  ${1:a}", "pendenza, ", ""},
      {"halt", CompletionItem::Kind::kPattern, "d", "s, ${1:2000}", "s, 2000", "s halt"}};
  const json list = lsp_completion(items, true);
  EXPECT_EQ(list["items"][0],
            json::parse(R"({"label":"[curve]","kind":9,"insertText":"[curve]"})"));
  EXPECT_EQ(list["items"][1]["kind"], 14);
  EXPECT_EQ(list["items"][1]["insertTextFormat"], 2);
  EXPECT_EQ(list["items"][2],
            json::parse(R"({"label":"halt","kind":15,"detail":"d","filterText":"s halt",
                            "insertText":"s, ${1:2000}","insertTextFormat":2})"));
  EXPECT_EQ(list["isIncomplete"], false);
  // A client without snippets gets the plain text, marked as such.
  const json plain = lsp_completion(items, false);
  EXPECT_EQ(plain["items"][0], list["items"][0]);
  EXPECT_EQ(plain["items"][1]["insertText"], "pendenza, ");
  EXPECT_EQ(plain["items"][1]["insertTextFormat"], 1);
  EXPECT_EQ(plain["items"][2]["insertText"], "s, 2000");
  EXPECT_EQ(plain["items"][2]["insertTextFormat"], 1);
}

TEST(LspJson, PositionsOfRequestsAreRefusedWhenOutOfRange) {
  // Only non-negative integers that fit an int pass. A negative, missing or fractional field, or
  // 2147483648 (one past the largest int), throws json::exception.
  EXPECT_EQ(position_from_lsp(json::parse(R"({"line":3,"character":7})")), (TextPosition{3, 7}));
  for (const char* bad :
       {R"({"line":-1,"character":0})", R"({"line":1})", R"({"line":1.5,"character":0})",
        R"({"line":2147483648,"character":0})"}) {
    EXPECT_THROW(position_from_lsp(json::parse(bad)), json::exception) << bad;
  }
}

}  // namespace
}  // namespace sb
