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
#include <optional>
#include <regex>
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
using testing::plain_words;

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

// What `check` prints on the error stream in a language, and its status.
struct Printed {
  int status = 0;
  std::string out, err;
};

Printed printed(const Case& c, const char* language, const char* format = "text") {
  CaseFiles f(c);
  Printed p;
  p.status = f.run.run(
      {"--lang", language, "check", f.line_path.c_str(), f.train_path.c_str(), "--format", format});
  p.out = f.run.out.str();
  p.err = f.run.err.str();
  return p;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of a source outside its comment lines: the names and the
// keywords of its rows, which a message quotes as they are.
void add_source_words(const std::string& text, std::vector<std::string>* words) {
  static const std::regex kWord("[A-Za-z_]+");
  for (const std::string& line : lines_of(text)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 2, "--") == 0) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kWord);
         it != std::sregex_iterator(); ++it)
      words->push_back(it->str());
  }
}

// A diagnostic's first line: its place and kind, which stay as they are in
// every language, its message, and its warning's name.
struct Heading {
  std::string place, kind, message, name;
};

std::optional<Heading> heading_of(const std::string& line) {
  static const std::regex kHeading(
      "^(/case/[^:]+(?::[0-9]+(?::[0-9]+)?)?): (error [0-9]+|error|warning): (.*?)"
      "( \\[-W(?:error=)?[a-z0-9-]+\\])?$");
  std::smatch m;
  if (!std::regex_match(line, m, kHeading)) return std::nullopt;
  return Heading{m[1], m[2], m[3], m[4]};
}

// In the pseudo-language every word of `check`'s report went through the
// catalogue but the sources' own (quoted text, names, keywords) and numbers;
// the places, codes and names are the English ones, and every source line
// and caret stands where it stands in English.
TEST(AuthoringMistakes, InThePseudoLanguageEveryMessageOfCheckGoesThroughTheCatalogue) {
  for (const Case& c : corpus()) {
    SCOPED_TRACE(c.name);
    const Printed english = printed(c, "en");
    const Printed pseudo = printed(c, "pseudo");
    EXPECT_EQ(pseudo.status, english.status);
    const std::vector<std::string> en = lines_of(english.err);
    const std::vector<std::string> ps = lines_of(pseudo.err);
    ASSERT_EQ(ps.size(), en.size()) << pseudo.err;
    ASSERT_FALSE(ps.empty());
    std::vector<std::string> names;
    add_source_words(c.line_text, &names);
    add_source_words(c.train_text, &names);
    static const std::regex kDoubleQuoted("\"[^\"]*\"");
    for (std::size_t i = 0; i + 1 < ps.size(); ++i) {
      const std::optional<Heading> h = heading_of(ps[i]);
      if (!h) {
        EXPECT_EQ(ps[i], en[i]) << "a source line or its caret moved";
        continue;
      }
      const std::optional<Heading> e = heading_of(en[i]);
      ASSERT_TRUE(e) << en[i];
      EXPECT_EQ(h->place + h->kind + h->name, e->place + e->kind + e->name);
      const std::vector<std::string> plain =
          plain_words(std::regex_replace(h->message, kDoubleQuoted, " "), names);
      EXPECT_TRUE(plain.empty()) << plain.front() << " in\n" << ps[i];
    }
    const std::vector<std::string> plain = plain_words(ps.back(), {});
    EXPECT_TRUE(plain.empty()) << plain.front() << " in the summary " << ps.back();
  }
  // And the check would find a bypass: the English has plain words.
  const Case first = corpus().front();
  EXPECT_FALSE(plain_words(printed(first, "en").err, {}).empty());
}

// A few reports in Italian, as an author reads them: the code's message with
// its place and hint, the detail of a taken cell, a field by its name, a
// source's piece in UTF-8 beside the catalogue's own accents, a warning.
TEST(AuthoringMistakes, ReadInItalian) {
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"signal-on-a-station-end-mark",
       "/case/VALLE_2207-.txt:16:10: error 16: segnale su una cella già occupata, a 6600 m "
       "(cella 133): la riga 13 ha già messo una marca di fine stazione nella cella 133; sposta "
       "il segnale in una cella sua"},
      {"length-in-kilometres",
       "/case/VALLE_linea.txt:7:11: error 15: posizione oltre l'estensione descritta della "
       "linea, a 12000 m: l'ultima cella è la 141, così le righe possono stare fino a 6950 m (le "
       "stazioni fino a 6250 m); correggi la posizione, o allunga la linea"},
      {"speed-that-cannot-be-stored",
       "/case/VALLE_2207-.txt:8:18: error 25: il 2º campo di `velocita`, velocità (km/h): una "
       "velocità di 1300 km/h non ci sta"},
      {"station-name-in-utf8",
       "/case/VALLE_2207-.txt:13:59: warning: il testo `CITTÃ€` non è Windows-1252 (sembra "
       "UTF-8): il simulatore mostra ogni byte come un carattere a sé; salva la sorgente in "
       "Windows-1252 [-Wnot-windows-1252]"},
      {"train-source-utf16",
       "/case/VALLE_2207-.txt:1:1: error 210: la sorgente del treno è salvata in UTF-16 "
       "(little-endian), e non se ne può leggere nulla: salvala come testo Windows-1252 (ANSI)"},
      {"unknown-keyword-in-both-sources",
       "/case/VALLE_linea.txt:8:1: warning: parola chiave sconosciuta `pendnza`: questa riga è "
       "saltata; intendevi `pendenza`? [-Wunknown-keyword]"},
      {"unknown-keyword-in-both-sources", "nessun errore, 2 avvertimenti"},
  };
  const std::vector<Case> all = corpus();
  for (const auto& c : cases) {
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const Case& k) { return k.name == c.name; });
    ASSERT_NE(it, all.end()) << c.name;
    const std::vector<std::string> lines = lines_of(printed(*it, "it").err);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.name << ": no line\n"
                                                                          << c.line << "\nin\n"
                                                                          << printed(*it, "it").err;
  }
}

// The JSON report without `message_translated`, and the SARIF log without
// the translation's properties and the rules' translation.
json without_translation(json report) {
  if (report.contains("diagnostics")) {
    for (json& d : report["diagnostics"]) {
      EXPECT_TRUE(d.contains("message_translated"));
      d.erase("message_translated");
    }
  }
  if (report.contains("runs")) {
    json& run = report["runs"][0];
    EXPECT_EQ(run["properties"].value("translation_language", ""), "it");
    run.erase("properties");
    EXPECT_EQ(run["translations"].size(), 1u);
    run.erase("translations");
    for (json& r : run["results"]) {
      EXPECT_TRUE(r["properties"].contains("message_translated"));
      r["properties"].erase("message_translated");
      if (r["properties"].empty()) r.erase("properties");
    }
  }
  return report;
}

// What scripts read is the same in every language: the exit status, and
// the JSON and SARIF reports but for the translation they add (the English
// `message`, the keys, codes, names and rule ids).
TEST(AuthoringMistakes, ScriptsReadTheSameReportsInEveryLanguage) {
  for (const Case& c : corpus()) {
    SCOPED_TRACE(c.name);
    for (const char* format : {"json", "sarif"}) {
      const Printed english = printed(c, "en", format);
      const Printed italian = printed(c, "it", format);
      EXPECT_EQ(italian.status, english.status) << format;
      EXPECT_EQ(without_translation(json::parse(italian.out)), json::parse(english.out)) << format;
      EXPECT_EQ(english.out.find("translat"), std::string::npos) << format;
    }
    EXPECT_EQ(printed(c, "pseudo").status, printed(c, "en").status);
  }
}

}  // namespace
}  // namespace sb
