// `scenario-builder lsp`: a language server for the two sources of a
// scenario. The only code that knows the protocol: it keeps the open
// documents, pairs them into scenarios, checks them with the engine of
// `check` (diagnostics/analysis.h), answers each request with a feature of
// editor/ and turns what the feature gives into the protocol's JSON
// (lsp/lsp_json.h); the transport is lsp/protocol.h.
//
// A line source ID_linea.txt and the train sources ID_NUM-.txt of the same
// folder make scenarios. A file open in the editor is read from its buffer,
// any other from disk. Each train source is checked with its line; a line
// source with several trains gets the diagnostics of its checking with the
// first of them in name order, so that it shows one list, not one a train.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "compiler/source_reader.h"
#include "diagnostics/analysis.h"
#include "editor/hover.h"
#include "lsp/protocol.h"
#include "translation/language.h"

namespace sb {

class FileSystem;

// The path of a file: URI, and back. Only file: URIs name files.
std::optional<std::string> path_from_uri(std::string_view uri);
std::string uri_from_path(std::string_view path);

class LspServer {
 public:
  using Send = std::function<void(const nlohmann::json&)>;
  // Told of the sources of each scenario checked, as the buffers hold them,
  // for the live preview of what is typed but not yet saved (`lsp
  // --preview`), with the language of the client (its `locale`, the
  // preview's own language); the texts are valid during the call only.
  using Preview = std::function<void(const ScenarioSources&, const Language&)>;
  // Told of the row where the cursor stands (document highlight requests,
  // which the server then asks for): the file's source and its 1-based line.
  using Cursor = std::function<void(Source source, int line)>;
  LspServer(FileSystem& files, Send send, Preview preview = nullptr, Cursor cursor = nullptr);

  // One message from the client: its body, or what was wrong with its frame.
  void receive(const IncomingMessage& m);
  void handle(const nlohmann::json& message);

  // Checks every scenario that an edit has touched since the last call, and
  // publishes the diagnostics of its two files. The loop calls it once the
  // messages waiting have been handled, so that of several edits in a row
  // only the last is checked.
  void publish_pending();

  bool exited() const { return exited_; }
  // 0 after shutdown then exit, 1 for an exit without shutdown.
  int exit_status() const { return shutdown_ ? 0 : 1; }

 private:
  struct Document {
    std::string text;                   // Windows-1252, one byte per UTF-16 unit of the buffer
    std::vector<std::size_t> unmapped;  // offsets of characters Windows-1252 lacks
    Source source = Source::kLine;
  };
  // The open document that a request names, and its path.
  struct Opened {
    const std::string& path;
    const Document& document;
  };

  nlohmann::json dispatch(const std::string& method, const nlohmann::json& params);
  nlohmann::json initialize_result() const;
  // What the client says it can take, and its language, from the
  // parameters of initialize.
  void read_client_capabilities(const nlohmann::json& params);
  void open(const nlohmann::json& params);
  void change(const nlohmann::json& params);
  void close(const nlohmann::json& params);

  nlohmann::json hover(const nlohmann::json& params) const;
  nlohmann::json cursor(const nlohmann::json& params) const;
  nlohmann::json document_symbols(const nlohmann::json& params) const;
  nlohmann::json completion(const nlohmann::json& params) const;
  nlohmann::json formatting(const nlohmann::json& params, bool range) const;
  nlohmann::json code_actions(const nlohmann::json& params) const;
  nlohmann::json semantic_tokens_full(const nlohmann::json& params) const;

  // The text of a file: the editor's buffer when open, else from disk;
  // nullptr when neither has it. `storage` keeps a text read from disk.
  const std::string* text_of(const std::string& path, std::string* storage);
  // The open document of a request's textDocument; throws when it is not open.
  Opened opened(const nlohmann::json& params) const;
  // The train sources of a line source: those open and those on disk.
  std::vector<std::string> trains_of(const std::string& line_path);
  void check(const std::string& line_path, const std::string& train_path, bool publish_line,
             bool publish_train);
  // Publishes the diagnostics of one file of a checked scenario, after
  // `notes` of the server's own, and keeps its findings for the hover.
  void publish(const std::string& path, Source source, const Analysis& a, nlohmann::json notes);
  // A warning on each character of an open document that Windows-1252 lacks.
  nlohmann::json unmapped_notes(const std::string& path) const;

  FileSystem& files_;
  Send send_;
  Preview preview_;
  Cursor cursor_;
  bool initialized_ = false;
  bool snippets_ = false;  // the client's completion takes snippets
  // The language of the client's locale, for the diagnostics and the titles
  // of quick fixes; English when it names none the server speaks.
  Language language_;
  bool shutdown_ = false;
  bool exited_ = false;
  std::map<std::string, Document> documents_;      // by path
  std::map<std::string, CheckFindings> findings_;  // by path
  std::set<std::string> pending_;                  // paths edited since the last check
};

// Serves one client: reads messages from `in`, answers on `out` until exit or
// the end of `in`; returns the exit status. With `threaded`, a thread reads
// the messages while the server works, so that edits that arrive during a
// check are taken together and only the newest text is checked; without, the
// messages are handled one at a time (for the fuzzer). After `exit` the
// threaded server leaves its reader thread blocked on `in`, which must
// outlive it (the process's standard input); at the end of `in` it joins it.
int serve_lsp(std::istream& in, std::ostream& out, FileSystem& files, bool threaded = true,
              LspServer::Preview preview = nullptr, LspServer::Cursor cursor = nullptr);

}  // namespace sb
