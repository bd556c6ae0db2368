/*
 * Reads framed JSON-RPC messages, parses them and routes each by method to a handler that keeps
 * the open documents as Windows-1252 text with the offsets of characters that had no such form.
 * Edit notifications only record their paths in `pending_`; `publish_pending` then checks each
 * scenario those paths touch, pairing a line source with its train sources, and `check` runs one
 * analysis per pair and publishes diagnostics for each file. `publish_pending` runs before any
 * request after initialization, and in `serve_lsp` after each message or each batch of messages,
 * so a request always sees the checks of the edits before it. `serve_lsp` runs this loop either on
 * one thread or with a reader thread that fills a shared inbox.
 */
#include "lsp/server.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "editor/completion.h"
#include "editor/formatting.h"
#include "editor/outline.h"
#include "editor/quick_fixes.h"
#include "editor/semantic_tokens.h"
#include "editor/source_view.h"
#include "lsp/lsp_json.h"
#include "platform/file_system.h"
#include "sources/file_names.h"
#include "support/text_encoding.h"

namespace sb {

using nlohmann::json;

namespace {

// The prefix `path_from_uri` requires and `uri_from_path` writes, so the two functions invert each
// other on absolute paths.
constexpr std::string_view kFileScheme = "file://";

// -1 marks a character that is not a hex digit; callers test for it before using the value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Everything before the last slash: "d/a.txt" gives "d", and a bare "a.txt" gives an empty string,
// which `joined` turns back into a bare name.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

// The scenario identifier of a train source's name ID_NUM-.txt.
std::optional<std::string> scenario_of_train(const std::string& path) {
  // The suffix length is the length of the train-source name that `FileNames` builds for an empty
  // scenario and the same number; whatever comes before that suffix is the scenario.
  const std::optional<std::string> number = train_from_train_source(path);
  if (!number) return std::nullopt;
  const std::string name = name_of(path);
  const std::size_t suffix = FileNames{"", *number}.train_source().size();  // "_NUM-.txt"
  // A name no longer than the suffix has no scenario part.
  if (name.size() <= suffix) return std::nullopt;
  return name.substr(0, name.size() - suffix);
}

// The language of the client's `locale` ("it", "it-IT"): English for a
// locale the server does not speak, or none.
Language client_language(const json& params) {
  if (!params.is_object()) return Language();
  const auto it = params.find("locale");
  if (it == params.end() || !it->is_string()) return Language();
  const std::string locale = it->get<std::string>();
  // The locale is cut at its first '-', '_', '.' or '@': "it-IT" gives "it" and "pt_BR.UTF-8"
  // gives "pt", while a locale with none of these is used whole.
  return Language::named(locale.substr(0, locale.find_first_of("-_.@"))).value_or(Language());
}

}  // namespace

std::optional<std::string> path_from_uri(std::string_view uri) {
  if (uri.substr(0, kFileScheme.size()) != kFileScheme) return std::nullopt;
  uri.remove_prefix(kFileScheme.size());
  // file://host/path: only the local host.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // The test `i + 2 < uri.size()` ensures both digits exist, so "%20" becomes a space, while a
    // '%' without two hex digits after it is kept as it stands.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2])));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

std::string uri_from_path(std::string_view path) {
  std::string uri(kFileScheme);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : path) {
    // The cast to unsigned keeps `c >> 4` and `c & 15` within 0 to 15, so a byte such as 0xE9
    // indexes `kHex` as "E" and "9".
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri.push_back(ch);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

// `send_` is the server's only way of writing to the client; `preview_` and `cursor_` may be
// empty, and each is tested before it is called.
LspServer::LspServer(FileSystem& files, Send send, Preview preview, Cursor cursor)
    : files_(files),
      send_(std::move(send)),
      preview_(std::move(preview)),
      cursor_(std::move(cursor)) {}

void LspServer::receive(const IncomingMessage& m) {
  switch (m.kind) {
    case IncomingMessage::Kind::kMessage: {
      // Parsing with exceptions off yields a discarded value on bad JSON; the error then carries a
      // null id, since no id could be read.
      json message = json::parse(m.body, nullptr, false);
      if (message.is_discarded()) {
        send_(rpc_error_response(nullptr, rpc_error::kParseError, "the message is not JSON"));
        return;
      }
      handle(message);
      return;
    }
    case IncomingMessage::Kind::kBadFrame:
      send_(rpc_error_response(nullptr, rpc_error::kInvalidRequest,
                               "a message without a valid Content-Length header was passed over"));
      return;
    case IncomingMessage::Kind::kTooLarge:
      send_(rpc_error_response(
          nullptr, rpc_error::kInvalidRequest,
          "a message over " + std::to_string(kMaxMessageBytes) + " bytes was refused"));
      return;
    case IncomingMessage::Kind::kEnd:
      // The end of the stream stops both of `serve_lsp`'s loops, just as `exit` does.
      exited_ = true;
      return;
  }
}

void LspServer::handle(const json& message) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response from the client (to nothing we asked) or no message at all.
    if (message.is_object() && (message.contains("result") || message.contains("error"))) return;
    // The id is echoed when the object has one, even though the message has no usable method;
    // otherwise it is null.
    send_(rpc_error_response(message.is_object() && message.contains("id") ? message["id"] : json(),
                             rpc_error::kInvalidRequest, "not a JSON-RPC request"));
    return;
  }
  const std::string method = message["method"].get<std::string>();
  // Any `id` member, even a null one, makes the message a request that gets a response.
  const bool request = message.contains("id");
  const json id = request ? message["id"] : json();
  const json params = message.contains("params") ? message["params"] : json::object();
  // `exit` is honoured at every stage, before initialization and after shutdown alike.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before `initialize`, notifications are dropped without a word and requests get -32002.
  if (!initialized_ && method != "initialize") {
    if (request) {
      send_(rpc_error_response(id, rpc_error::kServerNotInitialized,
                               "the server has not been initialized"));
    }
    return;
  }
  // A request sees the edits before it: they are checked first.
  if (request && !pending_.empty()) publish_pending();
  // After `shutdown` only requests are refused: notifications still reach `dispatch`, so the
  // documents keep following the client's edits.
  if (shutdown_ && request) {
    send_(rpc_error_response(id, rpc_error::kInvalidRequest, "the server has shut down"));
    return;
  }
  try {
    // A notification's result is thrown away, so an unknown notification is ignored rather than
    // answered.
    json result = dispatch(method, params);
    if (!request) return;
    if (result.is_discarded()) {
      send_(rpc_error_response(id, rpc_error::kMethodNotFound, "no method " + method));
    } else {
      send_(rpc_result(id, std::move(result)));
    }
  } catch (const json::exception& e) {
    if (request) {
      send_(rpc_error_response(id, rpc_error::kInvalidParams,
                               std::string("invalid parameters: ") + e.what()));
    }
  } catch (const std::exception& e) {
    if (request) send_(rpc_error_response(id, rpc_error::kRequestFailed, e.what()));
  }
}

json LspServer::dispatch(const std::string& method, const json& params) {
  if (method == "initialize") {
    initialized_ = true;
    read_client_capabilities(params);
    language_ = client_language(params);
    return initialize_result();
  }
  // A JSON null, which `handle` sends back as the result of the requests among these.
  if (method == "initialized") return nullptr;
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  // The comma operator runs the handler and then returns null as the result.
  if (method == "textDocument/didOpen") return open(params), nullptr;
  if (method == "textDocument/didChange") return change(params), nullptr;
  if (method == "textDocument/didClose") return close(params), nullptr;
  // Saving changes nothing: the text the server checks already comes from `didChange`.
  if (method == "textDocument/didSave") return nullptr;
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/documentHighlight") return cursor(params);
  if (method == "textDocument/documentSymbol") return document_symbols(params);
  if (method == "textDocument/completion") return completion(params);
  if (method == "textDocument/formatting") return formatting(params, false);
  if (method == "textDocument/rangeFormatting") return formatting(params, true);
  if (method == "textDocument/codeAction") return code_actions(params);
  if (method == "textDocument/semanticTokens/full") return semantic_tokens_full(params);
  // The discarded value is the marker that `handle` turns into MethodNotFound.
  return json(json::value_t::discarded);
}

json LspServer::initialize_result() const {
  json tokens = lsp_token_types();
  // A `change` of 1 asks for whole-text sync, which is what `change` relies on when it reads only
  // the last change's text.
  json result = {{"capabilities",
                  {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                   {"hoverProvider", true},
                   {"documentSymbolProvider", true},
                   {"completionProvider", {{"triggerCharacters", json::array({"["})}}},
                   {"documentFormattingProvider", true},
                   {"documentRangeFormattingProvider", true},
                   {"codeActionProvider", true},
                   {"semanticTokensProvider",
                    {{"legend", {{"tokenTypes", tokens}, {"tokenModifiers", json::array()}}},
                     {"full", true}}}}},
                 {"serverInfo", {{"name", "scenario-builder"}}}};
  // The editor says where its cursor stands by asking for highlights: asked
  // for only when the preview marks it.
  if (cursor_) result["capabilities"]["documentHighlightProvider"] = true;
  return result;
}

void LspServer::read_client_capabilities(const json& params) {
  // capabilities.textDocument.completion.completionItem.snippetSupport; a
  // client that leaves it out, or sends it in another shape, gets plain text.
  snippets_ = false;
  const json* at = &params;
  for (const char* key :
       {"capabilities", "textDocument", "completion", "completionItem", "snippetSupport"}) {
    if (!at->is_object()) return;
    const auto it = at->find(key);
    if (it == at->end()) return;
    // The walk stops at the first level that is not an object or lacks the key, leaving
    // `snippets_` false.
    at = &*it;
  }
  snippets_ = at->is_boolean() && at->get<bool>();
}

void LspServer::open(const json& params) {
  const json& item = params.at("textDocument");
  const std::optional<std::string> path = path_from_uri(item.at("uri").get<std::string>());
  // A URI that is not a file URI is ignored without an answer.
  if (!path) return;
  Document d;
  // `unmapped` collects the offsets of characters with no Windows-1252 form; `unmapped_notes` and
  // `formatting_edits` read them later.
  d.text = cp1252_from_utf8(item.at("text").get<std::string>(), &d.unmapped);
  d.source = train_from_train_source(*path) ? Source::kTrain : Source::kLine;
  // Opening a path that is already open replaces its document.
  documents_[*path] = std::move(d);
  pending_.insert(*path);
}

void LspServer::change(const json& params) {
  const std::optional<std::string> path =
      path_from_uri(params.at("textDocument").at("uri").get<std::string>());
  if (!path) return;
  const auto it = documents_.find(*path);
  // Changes to a document that was never opened are ignored.
  if (it == documents_.end()) return;
  const json& changes = params.at("contentChanges");
  // Full text sync: the last change holds the whole text.
  if (!changes.is_array() || changes.empty()) return;
  Document& d = it->second;
  // Cleared before the new text is converted, so only offsets into the new text remain.
  d.unmapped.clear();
  d.text = cp1252_from_utf8(changes.back().at("text").get<std::string>(), &d.unmapped);
  pending_.insert(*path);
}

void LspServer::close(const json& params) {
  const std::optional<std::string> path =
      path_from_uri(params.at("textDocument").at("uri").get<std::string>());
  if (!path) return;
  documents_.erase(*path);
  findings_.erase(*path);
  // An empty list clears the client's diagnostics for the closed file.
  send_(rpc_notification("textDocument/publishDiagnostics",
                         {{"uri", uri_from_path(*path)}, {"diagnostics", json::array()}}));
  // Its diagnostics now come from the file on disk, if it is still there,
  // through the other file of its scenario.
  pending_.insert(*path);
}

// An open document's text wins over the file on disk; a file that is missing or unreadable gives
// nullptr. The disk copy lives in `*storage`, so the returned pointer is valid only while
// `storage` and `documents_` are left unchanged.
const std::string* LspServer::text_of(const std::string& path, std::string* storage) {
  const auto it = documents_.find(path);
  if (it != documents_.end()) return &it->second.text;
  try {
    if (!files_.exists(path)) return nullptr;
    *storage = files_.read(path);
    return storage;
  } catch (const FileError&) {
    return nullptr;
  }
}

LspServer::Opened LspServer::opened(const json& params) const {
  const std::optional<std::string> path =
      path_from_uri(params.at("textDocument").at("uri").get<std::string>());
  const auto it = path ? documents_.find(*path) : documents_.end();
  // A runtime_error, which `handle` answers with -32803; a URI that is not a file URI counts as
  // not open.
  if (it == documents_.end()) throw std::runtime_error("the document is not open");
  return {it->first, it->second};
}

std::vector<std::string> LspServer::trains_of(const std::string& line_path) {
  const std::optional<std::string> scenario = scenario_from_line_source(line_path);
  // A set, so a train source that is both open and on disk is counted once, and the result comes
  // out sorted.
  std::set<std::string> trains;
  if (!scenario) return {};
  const std::string directory = directory_of(line_path);
  const auto take = [&](const std::string& path) {
    if (directory_of(path) == directory && scenario_of_train(path) == scenario) {
      trains.insert(path);
    }
  };
  for (const auto& [path, d] : documents_) take(path);
  // Listed names are joined with the directory so that they compare equal to the paths of open
  // documents; a bare line path lists ".".
  for (const std::string& name : files_.list_files(directory.empty() ? "." : directory)) {
    take(joined(directory, name));
  }
  return {trains.begin(), trains.end()};
}

void LspServer::publish_pending() {
  // A set of pairs, so a pair is checked only once even when several files of the same scenario
  // are pending.
  std::set<std::pair<std::string, std::string>> checks;  // line, train
  for (const std::string& path : pending_) {
    if (const std::optional<std::string> scenario = scenario_of_train(path)) {
      // A train source is paired with the line source its scenario names in the same directory,
      // whether or not that file exists.
      checks.insert({joined(directory_of(path), FileNames{*scenario, ""}.line_source()), path});
    } else if (scenario_from_line_source(path)) {
      const std::vector<std::string> trains = trains_of(path);
      // A line source with no train sources is still checked, alone, with an empty train path.
      if (trains.empty()) checks.insert({path, std::string()});
      for (const std::string& t : trains) checks.insert({path, t});
    }
  }
  pending_.clear();
  for (const auto& [line, train] : checks) {
    const std::vector<std::string> trains = trains_of(line);
    // The line source is published only with its first train in sorted order, or when it has none,
    // while each train is published with its own pair. With trains a and b both pending, (line, a)
    // publishes the line and a, and (line, b) publishes only b.
    const bool first = trains.empty() || trains.front() == train;
    check(line, train, first, !train.empty());
  }
}

void LspServer::check(const std::string& line_path, const std::string& train_path,
                      bool publish_line, bool publish_train) {
  std::string line_storage, train_storage;
  const std::string* line_text = text_of(line_path, &line_storage);
  const std::string* train_text =
      train_path.empty() ? nullptr : text_of(train_path, &train_storage);
  const bool line_open = documents_.count(line_path) != 0;
  const bool train_open = documents_.count(train_path) != 0;
  // A file that is neither open nor on disk has nothing to show.
  publish_line = publish_line && (line_open || line_text != nullptr);
  publish_train = publish_train && (train_open || train_text != nullptr);
  if (!publish_line && !publish_train) return;

  ScenarioSources s;
  // The scenario comes from the line source's name, or else from the train source's.
  s.scenario = scenario_from_line_source(line_path).value_or(
      scenario_of_train(train_path).value_or(std::string()));
  s.treno = train_path.empty() ? std::string() : train_from_train_source(train_path).value_or("");
  s.line_file = line_path;
  s.train_file = train_path.empty() ? FileNames{s.scenario, "NUM"}.train_source() : train_path;
  s.line_text = line_text;
  s.train_text = train_text;
  // One analysis serves both files of the pair; `publish` picks each file's own diagnostics out of
  // it by path.
  const Analysis a = analyse(s, TrackPlanOutput::kWrite, WarningOptions{}, AnalysisDepth::kCheck);
  // The preview is fed only when both texts are there.
  if (preview_ && line_text != nullptr && train_text != nullptr) preview_(s, language_);

  const TextRange first_line = line_range(0, 0, 0);
  if (publish_line) {
    json notes = json::array();
    // With no train source, a note on the line source names the train-source name it looked for
    // and the directory it looked in.
    if (train_path.empty()) {
      // The paths are UTF-8 already: said as they are.
      const std::string note = language_.say(
          tr("no train source {1} in {2}: the line source is checked alone, and the train's rows "
             "are not",
             FileNames{s.scenario, "NUM"}.train_source(),
             directory_of(line_path).empty() ? "." : directory_of(line_path)));
      notes.push_back(lsp_note(first_line, lsp_severity::kInformation, note));
    }
    publish(line_path, Source::kLine, a, std::move(notes));
  }
  if (publish_train) {
    json notes = json::array();
    // The train source gets a note when its line source is neither open nor on disk.
    if (line_text == nullptr) {
      const std::string note = language_.say(
          tr("no line source {1} beside this train source: the train is checked without its line",
             name_of(line_path)));
      notes.push_back(lsp_note(first_line, lsp_severity::kInformation, note));
    }
    publish(train_path, Source::kTrain, a, std::move(notes));
  }
}

// Each publication replaces the client's whole list for the file: the analysis's diagnostics for
// this path, then the server's notes, then warnings on unmapped characters. The findings kept for
// hovers are replaced at the same time.
void LspServer::publish(const std::string& path, Source source, const Analysis& a, json notes) {
  json list = json::array();
  for (const Diagnostic& d : a.diagnostics) {
    if (d.file == path) list.push_back(lsp_diagnostic(d, language_));
  }
  for (json& n : notes) list.push_back(std::move(n));
  for (json& n : unmapped_notes(path)) list.push_back(std::move(n));
  findings_[path] = findings_of(a.report.reading, source);
  send_(rpc_notification("textDocument/publishDiagnostics",
                         {{"uri", uri_from_path(path)}, {"diagnostics", std::move(list)}}));
}

json LspServer::unmapped_notes(const std::string& path) const {
  json notes = json::array();
  const auto open = documents_.find(path);
  // Only an open document has unmapped offsets; a file read from disk gets no such notes.
  if (open == documents_.end() || open->second.unmapped.empty()) return notes;
  const Document& d = open->second;
  const SourceView view = view_source(d.text, d.source);
  for (const std::size_t offset : d.unmapped) {
    // The offsets point into the Windows-1252 text, and the source view turns each into a line and
    // column; each note then spans one column.
    const TextPosition at = view.position_of(offset);
    notes.push_back(lsp_note(line_range(at.line, at.character, at.character + 1),
                             lsp_severity::kWarning,
                             language_.say(tr("this character has no Windows-1252 form: it is "
                                              "checked, and would be saved, as `?`"))));
  }
  return notes;
}

json LspServer::hover(const json& params) const {
  const Opened o = opened(params);
  const TextPosition at = position_from_lsp(params.at("position"));
  // Before the file's first check, a hover is built from empty findings.
  const auto f = findings_.find(o.path);
  return lsp_hover(sb::hover(o.document.text, o.document.source, at,
                             f != findings_.end() ? f->second : CheckFindings{}, language_));
}

json LspServer::cursor(const json& params) const {
  const Opened o = opened(params);
  const TextPosition at = position_from_lsp(params.at("position"));
  if (cursor_) cursor_(o.document.source, at.line + 1);
  return nullptr;  // no highlights
}

json LspServer::document_symbols(const json& params) const {
  const Document& d = opened(params).document;
  return lsp_symbols(outline(d.text, d.source));
}

json LspServer::completion(const json& params) const {
  const Document& d = opened(params).document;
  const TextPosition at = position_from_lsp(params.at("position"));
  return lsp_completion(completions(d.text, d.source, at, language_), snippets_);
}

json LspServer::formatting(const json& params, bool by_range) const {
  const Document& d = opened(params).document;
  int first = 0, last = 1 << 30;
  if (by_range) {
    first = int_from_lsp(params.at("range").at("start"), "line");
    last = int_from_lsp(params.at("range").at("end"), "line");
  }
  return lsp_edits(formatting_edits(d.text, d.source, first, last, d.unmapped));
}

json LspServer::code_actions(const json& params) const {
  const Document& d = opened(params).document;
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  json actions = json::array();
  const json& diagnostics = params.at("context").at("diagnostics");
  if (!diagnostics.is_array()) return actions;
  // The diagnostics of a warning that has a fix, and where each stands.
  std::vector<const json*> asked;
  std::vector<WarningAt> warnings;
  for (const json& diagnostic : diagnostics) {
    // A diagnostic whose code is not a string, names no warning, or names a warning without a
    // quick fix is left out.
    if (!diagnostic.contains("code") || !diagnostic["code"].is_string()) continue;
    const std::optional<Warning> w = warning_by_name(diagnostic["code"].get<std::string>());
    if (!w || !has_quick_fix(*w)) continue;
    // Some clients send the diagnostic back without its range: the range of
    // the request is then where it stands.
    const json& start =
        (diagnostic.contains("range") ? diagnostic : params).at("range").at("start");
    asked.push_back(&diagnostic);
    warnings.push_back({*w, position_from_lsp(start)});
  }
  const std::vector<std::optional<QuickFix>> fixes = quick_fixes(d.text, d.source, warnings);
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    if (!fixes[i]) continue;
    const json edit = lsp_edits({fixes[i]->edit});
    const std::string title =
        language_.is_english() ? fixes[i]->title : language_.say(fixes[i]->text);
    // The edit is keyed by the URI exactly as the client sent it.
    actions.push_back({{"title", title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", json::array({*asked[i]})},
                       {"edit", {{"changes", {{uri, edit}}}}}});
  }
  return actions;
}

json LspServer::semantic_tokens_full(const json& params) const {
  const Document& d = opened(params).document;
  return lsp_semantic_tokens(semantic_tokens(d.text, d.source));
}

namespace {

// The messages read by the reader thread, waiting for the server.
struct Inbox {
  // Shared through a `shared_ptr`, so a detached reader thread still holds a live inbox.
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<IncomingMessage> messages;
  bool ended = false;
};

}  // namespace

int serve_lsp(std::istream& in, std::ostream& out, FileSystem& files, bool threaded,
              LspServer::Preview preview, LspServer::Cursor cursor) {
  LspServer server(
      files, [&out](const json& m) { write_message(out, m); }, std::move(preview),
      std::move(cursor));
  // On one thread each message is read, handled and followed by its own check, one at a time.
  if (!threaded) {
    while (!server.exited()) {
      server.receive(read_message(in));
      server.publish_pending();
    }
    return server.exit_status();
  }
  // The reading thread must never touch `out`: standard input is tied to
  // standard output, which each read would flush from that thread.
  in.tie(nullptr);
  const auto inbox = std::make_shared<Inbox>();
  std::thread reader([inbox, &in] {
    while (true) {
      IncomingMessage m = read_message(in);
      const bool end = m.kind == IncomingMessage::Kind::kEnd;
      {
        const std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->messages.push_back(std::move(m));
        // `ended` is set in the same locked step that queues the kEnd message.
        inbox->ended = end;
      }
      inbox->ready.notify_one();
      if (end) return;
    }
  });
  while (!server.exited()) {
    std::deque<IncomingMessage> batch;
    {
      std::unique_lock<std::mutex> lock(inbox->mutex);
      // The reader queues the kEnd message too, so this wait always wakes once input ends.
      inbox->ready.wait(lock, [&] { return !inbox->messages.empty(); });
      batch.swap(inbox->messages);
    }
    // Every message that has arrived is handled before the next check: of
    // several edits of a file only the last text is checked.
    for (const IncomingMessage& m : batch) {
      server.receive(m);
      // Messages after `exit` in the same batch are never handled.
      if (server.exited()) break;
    }
    if (!server.exited()) server.publish_pending();
  }
  bool ended = false;
  {
    const std::lock_guard<std::mutex> lock(inbox->mutex);
    // Read under the lock, since the reader thread writes it.
    ended = inbox->ended;
  }
  // After `exit` the client may keep its end open: the thread, blocked in a
  // read of the process's input, ends with the process.
  if (ended) {
    reader.join();
  } else {
    reader.detach();
  }
  return server.exit_status();
}

}  // namespace sb
