// The editor's structs (editor/) in the JSON of the language server
// protocol, and the positions of requests back: lines and columns pass as
// they are, since the editor's columns are the UTF-16 units that LSP counts
// (editor/text_range.h).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "editor/completion.h"
#include "editor/hover.h"
#include "editor/outline.h"
#include "editor/semantic_tokens.h"
#include "editor/text_range.h"

namespace sb {

// LSP's DiagnosticSeverity.
namespace lsp_severity {
inline constexpr int kError = 1;
inline constexpr int kWarning = 2;
inline constexpr int kInformation = 3;
}  // namespace lsp_severity

nlohmann::json lsp_position(const TextPosition& p);
nlohmann::json lsp_range(const TextRange& r);
// A Position of a request. Throws json::exception (answered as invalid
// parameters) when a member is missing, not an integer, negative or beyond
// 2^30.
TextPosition position_from_lsp(const nlohmann::json& j);
// A member of a request that holds a line or a column, read as above.
int int_from_lsp(const nlohmann::json& j, const char* key);

// A diagnostic of the engine, marking its field: its code (the warning's
// name for a warning) in `code`, and both in `data`.
// The diagnostic's message in `language`; its code and data the same in
// every language.
nlohmann::json lsp_diagnostic(const Diagnostic& d, const Language& language = english());
// A diagnostic of the server's own, such as a note on a missing file.
nlohmann::json lsp_note(const TextRange& range, int severity, const std::string& message);

// A Hover, or null.
nlohmann::json lsp_hover(const std::optional<HoverInfo>& h);
// DocumentSymbol[].
nlohmann::json lsp_symbols(const std::vector<OutlineEntry>& entries);
// A CompletionList: snippets for a client that takes them (its
// `snippetSupport`), plain text for any other.
nlohmann::json lsp_completion(const std::vector<CompletionItem>& items, bool snippets);
// TextEdit[].
nlohmann::json lsp_edits(const std::vector<TextEdit>& edits);
// SemanticTokens: five numbers a token, each place relative to the last.
nlohmann::json lsp_semantic_tokens(const std::vector<SemanticToken>& tokens);
// The legend of the token types, in the order of their numbers.
nlohmann::json lsp_token_types();

}  // namespace sb
