// The language server in process, end to end: the life cycle, the
// diagnostics (the same as `check`, each marking its field at the editor's
// UTF-16 columns, for both files of a scenario), and each request answered
// in the protocol's JSON.
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/scenario_generator.h"
#include "diagnostics/analysis.h"
#include "lsp/protocol.h"
#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"
#include "support/memory_file_system.h"
#include "support/text_encoding.h"

namespace sb {
namespace {

using nlohmann::json;
using testing::MemoryFileSystem;

// A body behind the Content-Length header of its byte count and the blank line that ends the
// headers.
std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server in process, its files in memory, and what it sent.
class Session {
 public:
  // The file system the server reads a scenario's other source from when that source is not open;
  // tests put files into its map.
  MemoryFileSystem files;
  std::vector<json> sent;
  // Declared after files and sent because it takes a reference to one and appends to the other,
  // and members are built in declaration order.
  LspServer server{files, [this](const json& m) { sent.push_back(m); }};

  // Clears sent, sends the request with the next id, and returns the reply bearing that id, or
  // null if none came. Notifications sent meanwhile stay in sent.
  json request(const std::string& method, json params = json::object()) {
    sent.clear();
    server.handle({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}});
    for (const json& m : sent) {
      if (m.contains("id") && m["id"] == id_) return m;
    }
    return nullptr;
  }
  // Without an id, no reply is expected.
  void notify(const std::string& method, json params) {
    server.handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  // Empty capabilities mean no snippets and no locale. Until this call, other requests are refused
  // as not initialized.
  void initialize() { request("initialize", {{"capabilities", json::object()}}); }
  // Opens a document (its text in Windows-1252, sent as UTF-8) and returns
  // the diagnostics published then, by URI.
  std::map<std::string, json> open(const std::string& path, const std::string& text) {
    sent.clear();
    notify("textDocument/didOpen", {{"textDocument",
                                     {{"uri", uri_from_path(path)},
                                      {"languageId", "scenario"},
                                      {"version", 1},
                                      {"text", utf8_from_cp1252(text)}}}});
    return published();
  }
  // Sends the whole text as one change with no range, already in UTF-8, at version 2.
  std::map<std::string, json> change(const std::string& path, const std::string& utf8) {
    sent.clear();
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri_from_path(path)}, {"version", 2}}},
            {"contentChanges", json::array({{{"text", utf8}}})}});
    return published();
  }
  std::map<std::string, json> published() {
    // Flushes the diagnostics the server holds pending before collecting them.
    server.publish_pending();
    std::map<std::string, json> by_uri;
    for (const json& m : sent) {
      // Keyed by URI, a later list for the same file replaces an earlier one, so each file keeps
      // only its last list.
      if (m.value("method", "") == "textDocument/publishDiagnostics") {
        by_uri[m["params"]["uri"].get<std::string>()] = m["params"]["diagnostics"];
      }
    }
    return by_uri;
  }
  // Parameters of a positional request; line and character are 0-based.
  static json at(const std::string& path, int line, int character) {
    return {{"textDocument", {{"uri", uri_from_path(path)}}},
            {"position", {{"line", line}, {"character", character}}}};
  }

 private:
  // Incremented before each request, so the first id is 1 and each reply can be matched to its
  // request.
  int id_ = 0;
};

// The line source and train 1 of scenario T, as GivesBothFilesTheDiagnosticsOfCheck names them.
constexpr char kLine[] = "/w/T_linea.txt";
constexpr char kTrain[] = "/w/T_1-.txt";
// The misspelt row `pendnza, 100, 2` keeps this line's diagnostics from being empty, even with
// kTrainText beside it.
const std::string kLineText =
    "[generale]\r\nlunghezza percorso, 40000\r\n[pendenze]\r\npendnza, 100, 2\r\n[fine]\r\n";
// One speed row and one signal at 3200 m, whose hover names cell 65.
const std::string kTrainText =
    "[generale]\r\nvelocita, 0, 80\r\nsegnale, 3200, 2, 2, 3, 1, 1, 2, 2, 1, 1, 0\r\n[fine]\r\n";

TEST(LspServer, AnswersEveryMessageAsTheProtocolSays) {
  Session s;
  // Before initialize, a request is refused with server-not-initialized.
  EXPECT_EQ(s.request("textDocument/hover", Session::at(kLine, 0, 0))["error"]["code"],
            rpc_error::kServerNotInitialized);
  s.initialize();
  // A second initialize is still answered. Change kind 1 asks for the full text on every edit,
  // which is what Session::change sends.
  const json caps = s.request("initialize")["result"]["capabilities"];
  EXPECT_EQ(caps["textDocumentSync"]["change"], 1);
  EXPECT_TRUE(caps["hoverProvider"].get<bool>());
  EXPECT_EQ(s.request("no/such")["error"]["code"], rpc_error::kMethodNotFound);
  s.sent.clear();
  // An unknown notification gets no reply at all.
  s.notify("no/such/notification", json::object());
  EXPECT_TRUE(s.sent.empty());
  // Parameters of the wrong shape, a document that is not open.
  EXPECT_EQ(s.request("textDocument/hover", {{"position", 3}})["error"]["code"],
            rpc_error::kInvalidParams);
  // A well-formed position in a document that was never opened fails the request.
  EXPECT_EQ(
      s.request("textDocument/hover", Session::at("/w/none_linea.txt", 0, 0))["error"]["code"],
      rpc_error::kRequestFailed);
  s.sent.clear();
  // receive takes what the transport read. A body that is not JSON is answered with a parse error,
  // and an oversized frame with invalid request, though neither carries an id to answer.
  s.server.receive({IncomingMessage::Kind::kMessage, "{not json"});
  s.server.receive({IncomingMessage::Kind::kTooLarge, ""});
  ASSERT_EQ(s.sent.size(), 2u);
  EXPECT_EQ(s.sent[0]["error"]["code"], rpc_error::kParseError);
  EXPECT_EQ(s.sent[1]["error"]["code"], rpc_error::kInvalidRequest);
  // After shutdown, requests are refused with invalid request; exit then ends the server with
  // status 0.
  EXPECT_TRUE(s.request("shutdown")["result"].is_null());
  EXPECT_EQ(s.request("textDocument/hover", Session::at(kLine, 0, 0))["error"]["code"],
            rpc_error::kInvalidRequest);
  s.notify("exit", json::object());
  EXPECT_TRUE(s.server.exited());
  EXPECT_EQ(s.server.exit_status(), 0);
}

TEST(LspServer, HostileMessagesGetAnErrorOrNothing) {
  const std::vector<std::string> bodies = {
      "null",
      "[]",
      "42",
      R"({"method": 7})",
      R"({"id": {}, "method": "textDocument/hover"})",
      R"({"id": 1, "method": "textDocument/hover", "params": []})",
      R"({"id": 1, "method": "textDocument/hover", "params": {"textDocument": {"uri": 5}}})",
      R"({"id": 1, "method": "textDocument/hover", "params": {"textDocument": {"uri": "file:///w/T_linea.txt"}, "position": {"line": -1, "character": 0}}})",
      R"({"id": 1, "method": "textDocument/hover", "params": {"textDocument": {"uri": "file:///w/T_linea.txt"}, "position": {"line": 99999999999, "character": 0}}})",
      R"({"id": 1, "method": "textDocument/semanticTokens/full", "params": {"textDocument": {"uri": "http://x/T_linea.txt"}}})",
      R"({"method": "textDocument/didOpen", "params": {"textDocument": {"uri": "file:///w/T_linea.txt", "text": 3}}})",
      R"({"method": "textDocument/didChange", "params": {"textDocument": {"uri": "file:///w/T_linea.txt"}, "contentChanges": [{}]}})",
      R"({"id": 1, "method": "textDocument/codeAction", "params": {"textDocument": {"uri": "file:///w/T_linea.txt"}, "context": {"diagnostics": [{"code": "unknown-keyword", "range": {"start": {"line": 400, "character": 9}}}]}}})",
      R"({"id": 1, "method": "textDocument/rangeFormatting", "params": {"textDocument": {"uri": "file:///w/T_linea.txt"}, "range": {"start": {"line": 3}, "end": {"line": 1}}}})",
  };
  Session s;
  s.initialize();
  // A stray CR, an unclosed bracket, a lone quote, bare commas and `[x]-`, so each request meets
  // text the reader partly refuses.
  s.open(kLine, "\r[generale\n\"\n,,,\r\r\n[x]-\n");
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    s.sent.clear();
    // Neither handling nor publishing may throw, and any reply carrying an id must hold an error
    // or a result.
    EXPECT_NO_THROW(s.server.receive({IncomingMessage::Kind::kMessage, body}));
    EXPECT_NO_THROW(s.server.publish_pending());
    for (const json& m : s.sent) {
      if (m.contains("id")) {
        EXPECT_TRUE(m.contains("error") || m.contains("result"));
      }
    }
  }
  // The document is still served.
  EXPECT_TRUE(s.request("textDocument/semanticTokens/full",
                        {{"textDocument", {{"uri", uri_from_path(kLine)}}}})
                  .contains("result"));
}

TEST(LspServer, GivesBothFilesTheDiagnosticsOfCheck) {
  // A scenario with a mistake in each source on many rows, the train on disk.
  const GeneratedSources g = with_scattered_errors(generate_sources(30000), 6);
  Session s;
  s.initialize();
  // Only the train is on disk. Opening the line publishes a list for each file, two in all.
  s.files.files[kTrain] = g.train;
  std::map<std::string, json> published = s.open(kLine, g.line);
  ASSERT_EQ(published.size(), 2u);

  const ScenarioSources sources{"T", "1", kLine, kTrain, &g.line, &g.train};
  // The reference: the same two texts checked by analyse at check depth.
  const Analysis a = analyse(sources, TrackPlanOutput::kWrite, {}, AnalysisDepth::kCheck);
  ASSERT_GE(a.diagnostics.size(), 6u);
  std::map<std::string, std::vector<std::string>> want, got;
  for (const Diagnostic& d : a.diagnostics) {
    // Lines and columns go from 1-based to 0-based, and the Windows-1252 message becomes UTF-8, as
    // the server sends them.
    want[uri_from_path(d.file)].push_back(
        std::to_string(d.line - 1) + ":" + std::to_string(d.column - 1) + "-" +
        std::to_string(d.end_column - 1) + " " + std::to_string(d.code) + " " +
        utf8_from_cp1252(d.message));
  }
  for (const auto& [uri, list] : published) {
    for (const json& d : list) {
      // A diagnostic whose data.code is null counts as code 0; otherwise its top-level code is
      // taken as the number.
      got[uri].push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                         std::to_string(d["range"]["start"]["character"].get<int>()) + "-" +
                         std::to_string(d["range"]["end"]["character"].get<int>()) + " " +
                         std::to_string(d["data"]["code"].is_null() ? 0 : d["code"].get<int>()) +
                         " " + d["message"].get<std::string>());
    }
  }
  EXPECT_EQ(got, want);

  // The mistakes mended in the editor: the line's diagnostics go, the
  // train's stay.
  const std::string mended = utf8_from_cp1252(generate_sources(30000).line);
  published = s.change(kLine, mended);
  // The line's list is published empty rather than left out, and the train's list, read from disk,
  // keeps its mistakes.
  EXPECT_TRUE(published.at(uri_from_path(kLine)).empty());
  EXPECT_FALSE(published.at(uri_from_path(kTrain)).empty());
}

TEST(LspServer, MarksTheWholeFieldAtUtf16ColumnsAndNamesTheWarning) {
  Session s;
  s.initialize();
  s.files.files[kTrain] = kTrainText;
  // An arrow (one UTF-16 unit, no Windows-1252 form) and a character beyond
  // U+FFFF (two units) stand before the misspelt keyword on its line.
  const std::string line =
      "[generale]\nlunghezza percorso, 40000\n[indicazioni]\n"
      "cartello_indicatore, 1000, (\xE2\x86\x92\xF0\x9F\x98\x80), pendnza\n[fine]\n";
  const std::map<std::string, json> published = s.change(kLine, line);  // not open: ignored
  EXPECT_TRUE(published.empty());
  s.open(kLine, kLineText);
  // Once the document is open, a change is checked and its diagnostics are published.
  const json list = s.change(kLine, line).at(uri_from_path(kLine));
  const auto warning = std::find_if(list.begin(), list.end(), [](const json& d) {
    return d.contains("code") && d["code"] == "unknown-keyword";
  });
  ASSERT_NE(warning, list.end()) << list.dump(1);
  // "cartello_indicatore, 1000, (" is 28 units, the arrow 1, the face 2, ")" and ", " 3.
  EXPECT_EQ((*warning)["range"], json::parse(R"({"start":{"line":3,"character":34},
                                                 "end":{"line":3,"character":41}})"));
  EXPECT_EQ((*warning)["data"]["warning"], "unknown-keyword");
  // One message for each character with no Windows-1252 form: the arrow and the face.
  const auto unmapped = std::count_if(list.begin(), list.end(), [](const json& d) {
    return d["message"].get<std::string>().find("Windows-1252") != std::string::npos;
  });
  EXPECT_EQ(unmapped, 2);

  // The quick fix writes the keyword it meant.
  const json actions =
      s.request("textDocument/codeAction",
                {{"textDocument", {{"uri", uri_from_path(kLine)}}},
                 {"range", (*warning)["range"]},
                 {"context", {{"diagnostics", json::array({*warning})}}}})["result"];
  ASSERT_EQ(actions.size(), 1u);
  const json edit = actions[0]["edit"]["changes"][uri_from_path(kLine)][0];
  EXPECT_EQ(edit["newText"], "pendenza");
  // The edit replaces exactly the warning's range.
  EXPECT_EQ(edit["range"], (*warning)["range"]);
}

// The range is the field the reader refused, as it cut it: a number ends at a
// blank, and a row cut short by the end of the file is marked where the
// file ends, on the line after its last line end.
TEST(LspServer, MarksTheFieldTheReaderRefused) {
  Session s;
  s.initialize();
  s.open(kLine, kLineText);
  const std::string train = "[generale]\r\nvelocita, 0 5x  7, 80\r\nsegnale, 3200\r\n";
  // The line source is opened first so the train is checked beside it; only the train's list is
  // kept here.
  const json list = s.open(kTrain, train).at(uri_from_path(kTrain));
  std::vector<json> ranges;
  for (const json& d : list) ranges.push_back(d["range"]);
  // "5x", then the line after the last.
  const std::vector<json> want = {
      json::parse(R"({"start":{"line":1,"character":12},"end":{"line":1,"character":14}})"),
      json::parse(R"({"start":{"line":3,"character":0},"end":{"line":3,"character":1}})")};
  EXPECT_EQ(ranges, want) << list.dump(1);
}

TEST(LspServer, QuickFixesWriteTheKeywordMeant) {
  struct Case {
    const char* row;
    const char* warning;
    const char* fix;
  };
  // A capitalised keyword draws keyword-case, and its fix writes the keyword in lower case; a
  // misspelt one draws unknown-keyword, and its fix writes `sfondo uno`.
  const std::vector<Case> cases = {
      {"Progressiva chilometrica uno, 0, 0, 0", "keyword-case", "progressiva chilometrica uno"},
      {"sfondo uon, 1", "unknown-keyword", "sfondo uno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Session s;
    s.initialize();
    const std::string text =
        std::string("[generale]\r\nlunghezza percorso, 40000\r\n") + c.row + "\r\n[fine]\r\n";
    const json list = s.open(kLine, text).at(uri_from_path(kLine));
    const auto d = std::find_if(list.begin(), list.end(), [&](const json& x) {
      // value gives null for a diagnostic without a code, and null never equals the warning's
      // name.
      return x.value("code", json()) == c.warning;
    });
    ASSERT_NE(d, list.end()) << list.dump(1);
    const json actions = s.request("textDocument/codeAction",
                                   {{"textDocument", {{"uri", uri_from_path(kLine)}}},
                                    {"range", (*d)["range"]},
                                    {"context", {{"diagnostics", json::array({*d})}}}})["result"];
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["edit"]["changes"][uri_from_path(kLine)][0]["newText"], c.fix);
  }
}

// The client's locale chooses the language of the messages, of the quick
// fixes' titles, of the hovers and of what completion shows; the codes, the
// names and the edits stay as they are, and a locale the server does not
// speak, or none, is English.
TEST(LspServer, SpeaksTheLanguageOfTheClientsLocale) {
  struct Case {
    json locale;
    const char* message;  // the start of the warning's message
    const char* title;
    const char* hover;   // the start of the hover of `lunghezza percorso`
    const char* detail;  // its completion's detail
  };
  // The language part alone decides the language: `it-IT` and bare `it` give the same Italian
  // title and detail.
  const std::vector<Case> cases = {
      {"it-IT", "parola chiave sconosciuta `sfondo uon`: questa riga è saltata; intendevi",
       "Scrivi `sfondo uno`",
       "**`lunghezza percorso`**: una riga letta nella sezione [generale] della sorgente di linea",
       "lunghezza (m)"},
      {"it", "parola chiave sconosciuta", "Scrivi `sfondo uno`", "**`lunghezza percorso`**: una",
       "lunghezza (m)"},
      {"fr-FR", "unknown keyword `sfondo uon`: this row is passed over; did you mean",
       "Write `sfondo uno`", "**`lunghezza percorso`**: a row read in the [generale] section",
       "length (m)"},
      {nullptr, "unknown keyword", "Write `sfondo uno`", "**`lunghezza percorso`**: a row",
       "length (m)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.dump());
    Session s;
    json params = {{"capabilities", json::object()}};
    // A null locale leaves the key out of the parameters.
    if (!c.locale.is_null()) params["locale"] = c.locale;
    s.request("initialize", params);
    const std::string text =
        "[generale]\r\nlunghezza percorso, 40000\r\nsfondo uon, 1\r\n[fine]\r\n";
    const json list = s.open(kLine, text).at(uri_from_path(kLine));
    const auto d = std::find_if(list.begin(), list.end(), [](const json& x) {
      return x.value("code", json()) == "unknown-keyword";
    });
    ASSERT_NE(d, list.end()) << list.dump(1);
    // rfind at position 0 tests whether the message begins with the case's text.
    EXPECT_EQ((*d)["message"].get<std::string>().rfind(c.message, 0), 0u) << (*d)["message"];
    // The warning's name in data, like the fix's new text, stays the same in every locale.
    EXPECT_EQ((*d)["data"]["warning"], "unknown-keyword");
    const json actions = s.request("textDocument/codeAction",
                                   {{"textDocument", {{"uri", uri_from_path(kLine)}}},
                                    {"range", (*d)["range"]},
                                    {"context", {{"diagnostics", json::array({*d})}}}})["result"];
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["title"], c.title);
    EXPECT_EQ(actions[0]["edit"]["changes"][uri_from_path(kLine)][0]["newText"], "sfondo uno");
    const json hover = s.request("textDocument/hover", Session::at(kLine, 1, 3))["result"];
    EXPECT_EQ(hover["contents"]["value"].get<std::string>().rfind(c.hover, 0), 0u) << hover;
    const json items =
        s.request("textDocument/completion", Session::at(kLine, 1, 0))["result"]["items"];
    const auto keyword = std::find_if(items.begin(), items.end(), [](const json& i) {
      return i.value("label", "") == "lunghezza percorso";
    });
    ASSERT_NE(keyword, items.end());
    EXPECT_EQ((*keyword)["detail"], c.detail);
  }
}

TEST(LspServer, SaysWhatIsMissingAndPairsSeveralTrainsWithTheirLine) {
  {
    Session s;
    s.initialize();
    // A line source alone: its last diagnostic says no train source was found, naming the pattern
    // it looked for.
    const json line = s.open(kLine, kLineText).at(uri_from_path(kLine));
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.back()["message"].get<std::string>().find("no train source T_NUM-.txt"),
              std::string::npos);
  }
  {
    Session s;
    s.initialize();
    // A train source alone: its last diagnostic names the line source it lacks.
    const json train = s.open(kTrain, kTrainText).at(uri_from_path(kTrain));
    ASSERT_FALSE(train.empty());
    EXPECT_NE(train.back()["message"].get<std::string>().find("no line source T_linea.txt"),
              std::string::npos);
  }
  {
    // Two trains of one line, one open and one on disk, and a train of
    // another scenario: each train of T gets its list, the line one list.
    Session s;
    s.initialize();
    s.files.files["/w/T_2-.txt"] = kTrainText;
    s.files.files["/w/U_1-.txt"] = kTrainText;
    s.open(kTrain, kTrainText);
    // Three lists: the line, train 1 (open) and train 2 (from disk). U_1 belongs to scenario U and
    // gets none.
    const std::map<std::string, json> published = s.open(kLine, kLineText);
    EXPECT_EQ(published.size(), 3u);
    EXPECT_EQ(published.count(uri_from_path("/w/T_2-.txt")), 1u);
    EXPECT_EQ(published.count(uri_from_path("/w/U_1-.txt")), 0u);
  }
}

TEST(LspServer, HoverTellsTheFieldAndWhereItsElementWent) {
  Session s;
  s.initialize();
  s.open(kLine, kLineText);
  s.open(kTrain, kTrainText);
  // The position of the signal at 3200 m.
  const json hover = s.request("textDocument/hover", Session::at(kTrain, 2, 10))["result"];
  const std::string text = hover["contents"]["value"].get<std::string>();
  EXPECT_NE(text.find("posizione (m)"), std::string::npos) << text;
  // The row has eleven fields after its keyword, and 3200 is the first of them.
  EXPECT_NE(text.find("field 1 of 11"), std::string::npos) << text;
  EXPECT_NE(text.find("signal in cell 65 (km 3+200)"), std::string::npos) << text;
  // The cursor stands at character 10, but the hover's range starts at 9, where `3200` begins
  // after `segnale, `.
  EXPECT_EQ(hover["range"]["start"]["character"], 9);
  // The keyword, a field past the row, a comment line.
  EXPECT_NE(
      s.request("textDocument/hover", Session::at(kTrain, 1, 2))["result"]["contents"]["value"]
          .get<std::string>()
          .find("the train source"),
      std::string::npos);
  EXPECT_TRUE(s.request("textDocument/hover", Session::at(kTrain, 0, 2))["result"].is_null());
}

TEST(LspServer, OutlinesSectionsAndStationsAndCompletesBySection) {
  Session s;
  s.initialize();
  // The train text from dati_treno, opened under a file name of scenario BORGOLUCE.
  s.open("/w/BORGOLUCE_5127-.txt", document_text(dati_treno()));
  const json symbols =
      s.request("textDocument/documentSymbol",
                {{"textDocument", {{"uri", uri_from_path("/w/BORGOLUCE_5127-.txt")}}}})["result"];
  std::vector<std::string> sections, stations;
  for (const json& section : symbols) {
    sections.push_back(section["name"]);
    for (const json& child : section["children"]) {
      // Kind 24 marks a station among a section's children.
      if (child["kind"] == 24) stations.push_back(child["name"]);
    }
  }
  EXPECT_EQ(sections.front(), "[generale]");
  EXPECT_NE(std::find(sections.begin(), sections.end(), "[stazioni]"), sections.end());
  ASSERT_GE(stations.size(), 3u);
  EXPECT_EQ(stations[0], "BORGOLUCE");
  EXPECT_EQ(stations[1], "SAN MARCO AL PONTE");

  s.open(kLine, kLineText);
  const auto labels = [&](int line) {
    std::vector<std::string> out;
    const json result = s.request("textDocument/completion", Session::at(kLine, line, 0));
    for (const json& item : result["result"]["items"]) out.push_back(item["label"]);
    return out;
  };
  const std::vector<std::string> generale = labels(1), elements = labels(3);
  const auto has = [](const std::vector<std::string>& v, const char* w) {
    return std::find(v.begin(), v.end(), w) != v.end();
  };
  EXPECT_TRUE(has(generale, "lunghezza percorso"));
  EXPECT_FALSE(has(generale, "pendenza"));
  EXPECT_TRUE(has(elements, "pendenza"));
  EXPECT_TRUE(has(elements, "[curve]"));
  EXPECT_FALSE(has(elements, "stazione"));
}

// The patterns come as snippets to a client that says it takes them, and as
// plain text, their default rows, to any other.
TEST(LspServer, CompletesPatternsAsSnippetsOnlyForAClientThatTakesThem) {
  // A fresh session with the given capabilities, completing on the blank third line of a train
  // source. It returns the `halt` item, or null if none is offered.
  const auto halt = [](const json& capabilities) {
    Session s;
    s.request("initialize", {{"capabilities", capabilities}});
    s.open(kTrain, "[generale]\r\nvelocita, 0, 80\r\n\r\n[fine]\r\n");
    const json result = s.request("textDocument/completion", Session::at(kTrain, 2, 0));
    for (const json& item : result["result"]["items"]) {
      if (item["label"] == "halt") return item;
    }
    return json();
  };
  const json snippet = halt(
      json::parse(R"({"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}})"));
  EXPECT_EQ(snippet["kind"], 15);
  EXPECT_EQ(snippet["insertTextFormat"], 2);
  // A snippet with a placeholder for the position, whose default is 2000.
  EXPECT_TRUE(snippet["insertText"].get<std::string>().starts_with("stazione,    ${1:2000},"));
  // None of these grant snippets: empty capabilities, snippetSupport false, the string "yes", a
  // completion field that is an array, and capabilities that are themselves an array.
  for (const char* capabilities :
       {R"({})", R"({"textDocument":{"completion":{"completionItem":{"snippetSupport":false}}}})",
        R"({"textDocument":{"completion":{"completionItem":{"snippetSupport":"yes"}}}})",
        R"({"textDocument":{"completion":[]}})", R"([])"}) {
    const json plain = halt(json::parse(capabilities));
    EXPECT_EQ(plain["insertTextFormat"], 1) << capabilities;
    // Plain text writes the default row, with 2000 in place of the placeholder.
    EXPECT_TRUE(plain["insertText"].get<std::string>().starts_with("stazione,    2000,  4,  300,"))
        << capabilities;
  }
}

TEST(LspServer, FormattingEditsOnlyTheLinesThatChange) {
  Session s;
  s.initialize();
  const std::string text =
      "[generale]\nvelocita, 0,80\nvelocita, 12000,  120\n\xE2\x86\x92\n[fine]\n";
  // Opened as kTrainText and then changed, so formatting works on the buffer as edited, not on the
  // first text.
  s.open(kTrain, kTrainText);
  s.change(kTrain, text);
  const json edits = s.request("textDocument/formatting",
                               {{"textDocument", {{"uri", uri_from_path(kTrain)}}},
                                {"options", {{"tabSize", 2}, {"insertSpaces", true}}}})["result"];
  // Each edit's range ends at its line's end, 14 and 21 characters. The header, the arrow line and
  // [fine] get no edit.
  EXPECT_EQ(edits, json::parse(R"([
    {"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":14}},
     "newText":"velocita,      0,   80"},
    {"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":21}},
     "newText":"velocita,  12000,  120"}])"));
}

TEST(LspServer, TheThreadedLoopChecksTheLastEditAndEndsWithItsInput) {
  // Frames each message as the transport expects, so serve_lsp reads them as a client would send
  // them.
  const auto message = [](const json& m) { return framed(m.dump()); };
  std::string stream = message(
      {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
  stream += message(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", {{"textDocument", {{"uri", uri_from_path(kLine)}, {"text", kLineText}}}}}});
  // Five changes in a row: four keep the `pendnza` row, and the last drops the [pendenze] section,
  // leaving nothing to report.
  for (int i = 0; i < 5; ++i) {
    const std::string text =
        i < 4 ? kLineText : "[generale]\r\nlunghezza percorso, 40000\r\n[fine]\r\n";
    stream += message({{"jsonrpc", "2.0"},
                       {"method", "textDocument/didChange"},
                       {"params",
                        {{"textDocument", {{"uri", uri_from_path(kLine)}}},
                         {"contentChanges", json::array({{{"text", text}}})}}}});
  }
  // A request sees the last text; then the client goes in the middle of a
  // message.
  stream += message({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  // Five bytes are promised and two given, so the input ends inside a frame, after shutdown and
  // without exit.
  stream += "Content-Length: 5\r\n\r\n{]";
  std::istringstream in(stream);
  std::ostringstream out;
  MemoryFileSystem files;
  files.files[kTrain] = kTrainText;
  // The loop ends when its input does and returns 0.
  EXPECT_EQ(serve_lsp(in, out, files, true), 0);
  std::istringstream replies(out.str());
  json last_line_diagnostics;
  // Reads the reply frames until read_message gives anything other than a message.
  for (IncomingMessage m = read_message(replies); m.kind == IncomingMessage::Kind::kMessage;
       m = read_message(replies)) {
    const json j = json::parse(m.body);
    if (j.value("method", "") == "textDocument/publishDiagnostics" &&
        j["params"]["uri"] == uri_from_path(kLine))
      last_line_diagnostics = j["params"]["diagnostics"];
  }
  // At least one list for the line was published, and the last one is empty, so the last edit was
  // the one checked.
  ASSERT_TRUE(last_line_diagnostics.is_array());
  EXPECT_TRUE(last_line_diagnostics.empty()) << last_line_diagnostics.dump(1);
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// `lsp --preview`: each scenario checked is handed to the preview as the
// buffers hold it, unsaved edits included, with the other file from disk,
// and with the language of the client's locale, which the preview speaks.
TEST(LspServer, TheBuffersAsTheyAreGoToThePreview) {
  MemoryFileSystem files;
  std::vector<std::string> seen;
  // Records scenario, train number, both texts and the language code for each scenario handed to
  // the preview.
  const auto preview = [&seen](const ScenarioSources& s, const Language& language) {
    seen.push_back(s.scenario + " " + s.treno + "|" + *s.line_text + "|" + *s.train_text + "|" +
                   language.code());
  };
  LspServer server(
      files, [](const json&) {}, preview);
  const auto send = [&server](const std::string& method, const json& params) {
    server.handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    server.publish_pending();
  };
  server.handle(
      {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"locale", "it-IT"}}}});
  // The train is put on disk after initialize and is never opened, so its text reaches the preview
  // from disk.
  files.files[kTrain] = kTrainText;
  json document = {{"uri", uri_from_path(kLine)}, {"languageId", "scenario"}, {"version", 1}};
  document["text"] = kLineText;
  send("textDocument/didOpen", {{"textDocument", document}});
  json change = {{"textDocument", {{"uri", uri_from_path(kLine)}, {"version", 2}}}};
  change["contentChanges"] = json::array({{{"text", "typed, not saved"}}});
  send("textDocument/didChange", change);
  // One hand-over per publish: first for the open, then for the change with its unsaved text.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "T 1|" + kLineText + "|" + kTrainText + "|it");
  EXPECT_EQ(seen[1], "T 1|typed, not saved|" + kTrainText + "|it");
}

// With the preview, the server asks for highlights and hands on the row of
// each, where the cursor stands.
TEST(LspServer, TheCursorsRowGoesToThePreview) {
  MemoryFileSystem files;
  std::vector<std::pair<Source, int>> rows;
  std::vector<json> sent;
  // No preview is given; the fourth argument receives the source and row of each highlight
  // request.
  LspServer server(
      files, [&sent](const json& m) { sent.push_back(m); }, nullptr,
      [&rows](Source s, int line) { rows.emplace_back(s, line); });
  server.handle(
      {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
  ASSERT_FALSE(sent.empty());
  // With a row callback, the server advertises document highlights.
  EXPECT_EQ(sent.back()["result"]["capabilities"]["documentHighlightProvider"], true);
  json document = {{"uri", uri_from_path(kTrain)}, {"languageId", "scenario"}, {"version", 1}};
  document["text"] = kTrainText;
  server.handle({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params", {{"textDocument", document}}}});
  json at = {{"textDocument", {{"uri", uri_from_path(kTrain)}}}};
  at["position"] = {{"line", 2}, {"character", 3}};
  sent.clear();
  server.handle({{"jsonrpc", "2.0"},
                 {"id", 2},
                 {"method", "textDocument/documentHighlight"},
                 {"params", at}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, Source::kTrain);
  EXPECT_EQ(rows[0].second, 3);
  ASSERT_FALSE(sent.empty());
  // The highlight request itself is answered with a null result.
  EXPECT_TRUE(sent.back()["result"].is_null());
}

}  // namespace
}  // namespace sb
