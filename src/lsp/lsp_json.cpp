/*
 * Turns the editor's results into the JSON of the Language Server Protocol and reads positions
 * back from it. Diagnostics, hovers, outlines, completions, edits and semantic tokens each go
 * through one function here. That function maps the program's own kinds to LSP's numbers and its
 * ranges to {line, character} objects. A semantic token's type number is its type's position in
 * one list of types, and lsp_token_types gives the names in that same order. The legend a client
 * receives therefore matches the numbers in every token.
 */
#include "lsp/lsp_json.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "compiler/warnings.h"
#include "support/text_encoding.h"

namespace sb {

using nlohmann::json;

namespace {

// LSP's SymbolKind, CompletionItemKind and InsertTextFormat.
constexpr int kSymbolModule = 2, kSymbolField = 8, kSymbolEvent = 24;
constexpr int kCompletionModule = 9, kCompletionKeyword = 14, kCompletionSnippet = 15;
constexpr int kPlainTextFormat = 1, kSnippetFormat = 2;

// The token types of the legend, in the order of their numbers.
constexpr std::array<TokenType, 5> kTokenTypes = {TokenType::kKeyword, TokenType::kNumber,
                                                  TokenType::kText, TokenType::kComment,
                                                  TokenType::kHeader};

// Uses standard LSP token type names: a header is shown as a namespace and a text as a string.
const char* token_type_name(TokenType t) {
  switch (t) {
    case TokenType::kKeyword:
      return "keyword";
    case TokenType::kNumber:
      return "number";
    case TokenType::kText:
      return "string";
    case TokenType::kComment:
      return "comment";
    case TokenType::kHeader:
      return "namespace";
  }
  return "";
}

int token_type_number(TokenType t) {
  // Gives the type's index in kTokenTypes, the same order in which lsp_token_types lists the
  // names.
  return static_cast<int>(std::find(kTokenTypes.begin(), kTokenTypes.end(), t) -
                          kTokenTypes.begin());
}

int completion_kind(CompletionItem::Kind k) {
  switch (k) {
    case CompletionItem::Kind::kSection:
      return kCompletionModule;
    case CompletionItem::Kind::kKeyword:
      return kCompletionKeyword;
    case CompletionItem::Kind::kPattern:
      return kCompletionSnippet;
  }
  // Reached only for a value outside the enumerators.
  return kCompletionKeyword;
}

int symbol_kind(OutlineKind k) {
  switch (k) {
    case OutlineKind::kSection:
      return kSymbolModule;
    case OutlineKind::kStation:
      return kSymbolEvent;
    case OutlineKind::kRow:
      return kSymbolField;
  }
  return kSymbolField;
}

// The range of the field a diagnostic marks; an empty field gets the
// character where it stands, so that the editor has something to underline.
// A diagnostic without a line stands at the start of the file.
TextRange diagnostic_range(const Diagnostic& d) {
  // A diagnostic counts lines and columns from 1 and LSP from 0; a column below 1 counts as 1.
  // Column 5 with end column 5 becomes characters 4 to 5 on line d.line - 1.
  if (d.line <= 0) return {};
  const std::size_t from = static_cast<std::size_t>(std::max(d.column, 1) - 1);
  std::size_t to = static_cast<std::size_t>(std::max(d.end_column, 1) - 1);
  if (to <= from) to = from + 1;
  return line_range(d.line - 1, from, to);
}

}  // namespace

json lsp_position(const TextPosition& p) {
  return {{"line", p.line}, {"character", p.character}};
}

json lsp_range(const TextRange& r) {
  return {{"start", lsp_position(r.start)}, {"end", lsp_position(r.end)}};
}

int int_from_lsp(const json& j, const char* key) {
  const json& v = j.at(key);
  // Accepts only an integer from 0 to 2^30, so the cast to int cannot overflow; anything else
  // throws the library's type_error or out_of_range, and a missing key throws from at().
  if (!v.is_number_integer()) throw json::type_error::create(302, "not an integer", &v);
  const auto n = v.get<std::int64_t>();
  if (n < 0 || n > (1 << 30)) throw json::out_of_range::create(401, "out of range", &v);
  return static_cast<int>(n);
}

TextPosition position_from_lsp(const json& j) {
  return {int_from_lsp(j, "line"), static_cast<std::size_t>(int_from_lsp(j, "character"))};
}

json lsp_diagnostic(const Diagnostic& d, const Language& language) {
  // An English message is converted from its Windows-1252 bytes to UTF-8; any other language takes
  // translated_message.
  json j = {{"range", lsp_range(diagnostic_range(d))},
            {"severity", d.is_error ? lsp_severity::kError : lsp_severity::kWarning},
            {"source", "scenario-builder"},
            {"message", language.is_english() ? utf8_from_cp1252(d.message)
                                              : translated_message(d, language)}};
  // data always carries both keys, null when the diagnostic has no number or no warning, so a
  // client reading it back finds the same shape each time.
  json data = {{"code", nullptr}, {"warning", nullptr}};
  if (d.code != 0) {
    j["code"] = d.code;
    data["code"] = d.code;
  }
  if (d.warning) {
    const std::string name(warning_info(*d.warning).name);
    // A numbered diagnostic keeps its number as the code; only one without a number shows the
    // warning's name there.
    if (d.code == 0) j["code"] = name;
    data["warning"] = name;
  }
  j["data"] = data;
  return j;
}

json lsp_note(const TextRange& range, int severity, const std::string& message) {
  return {{"range", lsp_range(range)},
          {"severity", severity},
          {"source", "scenario-builder"},
          {"message", message}};
}

json lsp_hover(const std::optional<HoverInfo>& h) {
  if (!h) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", h->markdown}}},
          {"range", lsp_range(h->range)}};
}

json lsp_symbols(const std::vector<OutlineEntry>& entries) {
  json symbols = json::array();
  for (const OutlineEntry& e : entries) {
    json symbol = {{"name", e.name},
                   {"kind", symbol_kind(e.kind)},
                   {"range", lsp_range(e.range)},
                   {"selectionRange", lsp_range(e.selection)}};
    if (!e.detail.empty()) symbol["detail"] = e.detail;
    // Only sections carry children; the children of other entries are not sent.
    if (e.kind == OutlineKind::kSection) symbol["children"] = lsp_symbols(e.children);
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

json lsp_completion(const std::vector<CompletionItem>& items, bool snippets) {
  json list = json::array();
  for (const CompletionItem& c : items) {
    json item = {{"label", c.label}, {"kind", completion_kind(c.kind)}};
    if (!c.detail.empty()) item["detail"] = c.detail;
    if (!c.filter_text.empty()) item["filterText"] = c.filter_text;
    // A section is inserted as its insert_text with no insertTextFormat. Any other item is a
    // snippet only when the client takes snippets and the snippet differs from the plain text;
    // otherwise it is the plain text.
    if (c.kind == CompletionItem::Kind::kSection) {
      item["insertText"] = c.insert_text;
    } else {
      const bool snippet = snippets && c.insert_text != c.plain_text;
      item["insertText"] = snippet ? c.insert_text : c.plain_text;
      item["insertTextFormat"] = snippet ? kSnippetFormat : kPlainTextFormat;
    }
    list.push_back(std::move(item));
  }
  return {{"isIncomplete", false}, {"items", std::move(list)}};
}

json lsp_edits(const std::vector<TextEdit>& edits) {
  json list = json::array();
  for (const TextEdit& e : edits) {
    list.push_back({{"range", lsp_range(e.range)}, {"newText", e.new_text}});
  }
  return list;
}

json lsp_semantic_tokens(const std::vector<SemanticToken>& tokens) {
  std::vector<std::int64_t> data;
  data.reserve(tokens.size() * 5);
  // Each token is given relative to the one before: the line delta, then the start relative to the
  // previous start on the same line or to column 0 on a new line. Tokens at 2:4, 2:10 and 3:1 give
  // 2,4 then 0,6 then 1,1. Tokens must come sorted by line and then start, since the start is
  // unsigned.
  int last_line = 0;
  std::size_t last_start = 0;
  for (const SemanticToken& t : tokens) {
    data.push_back(t.line - last_line);
    data.push_back(static_cast<std::int64_t>(t.line == last_line ? t.start - last_start : t.start));
    data.push_back(static_cast<std::int64_t>(t.length));
    data.push_back(token_type_number(t.type));
    data.push_back(0);  // no modifiers
    last_line = t.line;
    last_start = t.start;
  }
  return {{"data", std::move(data)}};
}

json lsp_token_types() {
  json names = json::array();
  // Names follow kTokenTypes order, so a token's type number is the index of its name here.
  for (const TokenType t : kTokenTypes) names.push_back(token_type_name(t));
  return names;
}

}  // namespace sb
