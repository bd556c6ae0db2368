// The corpus of authoring mistakes (tests/data/mistakes): each folder holds
// a line source and a train source with one mistake an author makes, said in
// a comment, and `expected.txt`, the diagnostics it must give, one a line:
//
//   VALLE_2207-.txt:14:15: error 25
//   VALLE_linea.txt:5:1: warning unknown-keyword
//
// Each case is run through `check`, `compile` and the language server, and
// all three must report exactly that list: a diagnostic lost, added, or moved
// to another row or column fails, and so does any disagreement between them.
// `compile` must write nothing when the list holds an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/source_text.h"
#include "lsp/server.h"
#include "support/command_run.h"
#include "support/text_encoding.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kCorpus = fs::path(SCENARIO_BUILDER_TEST_DATA_DIR) / "mistakes";
constexpr char kFolder[] = "/case";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One case: its two sources by name and the diagnostics it must give.
struct Case {
  std::string name;
  std::string line_name, train_name;
  std::string line_text, train_text;
  std::vector<std::string> expected;
};

Case read_case(const fs::path& folder) {
  Case c;
  c.name = folder.filename().string();
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 10 && name.ends_with("_linea.txt")) {
      c.line_name = name;
      c.line_text = read_file(e.path());
    } else if (name.ends_with("-.txt")) {
      c.train_name = name;
      c.train_text = read_file(e.path());
    }
  }
  std::istringstream lines(read_file(folder / "expected.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() != '#') c.expected.push_back(line);
  }
  std::sort(c.expected.begin(), c.expected.end());
  return c;
}

std::vector<Case> corpus() {
  std::vector<Case> cases;
  for (const fs::directory_entry& e : fs::directory_iterator(kCorpus))
    if (e.is_directory()) cases.push_back(read_case(e.path()));
  std::sort(cases.begin(), cases.end(),
            [](const Case& a, const Case& b) { return a.name < b.name; });
  return cases;
}

std::string base_name(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// "FILE:LINE:COLUMN: error CODE" or "... warning NAME"; a diagnostic of no
// place stands at 1:1, where an editor shows it.
std::string entry(const std::string& file, int line, int column, const json& code, bool error) {
  std::string s = base_name(file) + ":" + std::to_string(std::max(line, 1)) + ":" +
                  std::to_string(std::max(column, 1)) + ": ";
  if (code.is_number()) return s + "error " + std::to_string(code.get<long>());
  return s + (error ? "error " : "warning ") + code.get<std::string>();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The diagnostics of a `check` or `compile` JSON report.
std::vector<std::string> from_report(const std::string& out) {
  std::vector<std::string> list;
  const json report = json::parse(out);
  for (const json& d : report.at("diagnostics")) {
    const json code = d.at("code").is_null() ? d.at("name") : d.at("code");
    list.push_back(entry(d.at("file").get<std::string>(), d.at("line").get<int>(),
                         d.at("column").get<int>(), code, d.at("severity") == "error"));
  }
  return sorted(list);
}

struct CaseFiles {
  testing::CommandRun run;
  std::string line_path, train_path;

  explicit CaseFiles(const Case& c)
      : line_path(std::string(kFolder) + "/" + c.line_name),
        train_path(std::string(kFolder) + "/" + c.train_name) {
    run.files.files[line_path] = c.line_text;
    run.files.files[train_path] = c.train_text;
  }
};

std::vector<std::string> by_check(const Case& c) {
  CaseFiles f(c);
  f.run.run({"check", f.line_path.c_str(), f.train_path.c_str(), "--json"});
  return from_report(f.run.out.str());
}

std::vector<std::string> by_compile(const Case& c, bool* wrote) {
  CaseFiles f(c);
  f.run.run({"compile", f.line_path.c_str(), f.train_path.c_str(), "-o", "/out", "--json"});
  *wrote = !json::parse(f.run.out.str()).at("files").empty();
  return from_report(f.run.out.str());
}

// The language server, with both sources on its disk: each source that is
// Windows-1252 text is opened as an editor would (an editor decodes a
// UTF-16 file itself, so that one is left for the server to read).
std::vector<std::string> by_language_server(const Case& c) {
  CaseFiles f(c);
  std::vector<json> sent;
  LspServer server(f.run.files, [&](const json& m) { sent.push_back(m); });
  server.handle({{"jsonrpc", "2.0"},
                 {"id", 1},
                 {"method", "initialize"},
                 {"params", {{"capabilities", json::object()}}}});
  for (const auto& [path, text] :
       {std::pair{f.line_path, c.line_text}, {f.train_path, c.train_text}}) {
    if (text_form(text) != TextForm::kPlain) continue;
    server.handle({{"jsonrpc", "2.0"},
                   {"method", "textDocument/didOpen"},
                   {"params",
                    {{"textDocument",
                      {{"uri", uri_from_path(path)},
                       {"languageId", "scenario"},
                       {"version", 1},
                       {"text", utf8_from_cp1252(text)}}}}}});
  }
  sent.clear();
  server.publish_pending();
  std::map<std::string, json> by_uri;  // the last list published for each file
  for (const json& m : sent)
    if (m.value("method", "") == "textDocument/publishDiagnostics")
      by_uri[m["params"]["uri"].get<std::string>()] = m["params"]["diagnostics"];
  std::vector<std::string> list;
  for (const std::string& path : {f.line_path, f.train_path}) {
    for (const json& d : by_uri[uri_from_path(path)]) {
      if (!d.contains("code")) continue;  // a note, such as a missing partner file
      const json& start = d["range"]["start"];
      list.push_back(entry(path, start["line"].get<int>() + 1, start["character"].get<int>() + 1,
                           d["code"], d["severity"] == 1));
    }
  }
  return sorted(list);
}

std::string listed(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& e : v) s += "\n  " + e;
  return s.empty() ? "\n  (nothing)" : s;
}

TEST(AuthoringMistakes, CheckCompileAndTheLanguageServerGiveEachCaseItsDiagnostics) {
  const std::vector<Case> cases = corpus();
  ASSERT_FALSE(cases.empty()) << kCorpus;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.line_name.empty() || c.train_name.empty()) << "a case needs both sources";
    bool wrote = false;
    EXPECT_EQ(by_check(c), c.expected) << "check gave:" << listed(by_check(c));
    const std::vector<std::string> compiled = by_compile(c, &wrote);
    EXPECT_EQ(compiled, c.expected) << "compile gave:" << listed(compiled);
    const bool errors = std::any_of(c.expected.begin(), c.expected.end(), [](const std::string& e) {
      return e.find(": error") != std::string::npos;
    });
    EXPECT_EQ(wrote, !errors) << "compile writes the files exactly when there is no error";
    const std::vector<std::string> served = by_language_server(c);
    EXPECT_EQ(served, c.expected) << "the language server gave:" << listed(served);
  }
}

}  // namespace
}  // namespace sb
