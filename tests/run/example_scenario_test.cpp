// The example scenario of examples/ (the tutorial's Val Torba line), compiled
// with its crew documents by the command its README gives, in memory: it
// compiles with no error and no warning, its sources come back from the
// compiled files byte for byte, and every file it makes is pinned like the
// one-shot run's, in golden/example/: the SHA-256 of each in sha256.txt, the
// item table and the route cells that change as `dump` prints them, and each
// text document as UTF-8 (NAME.utf8.txt). SCENARIO_BUILDER_UPDATE_GOLDEN=1
// rewrites them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiled_files.h"
#include "compiler/route_model.h"
#include "sources/file_names.h"
#include "support/command_run.h"
#include "support/golden_files.h"
#include "support/record_words.h"
#include "support/text_encoding.h"
#include "views/dump.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::GoldenFolder;
using ::testing::HasSubstr;

const fs::path kExamples = SCENARIO_BUILDER_EXAMPLES_DIR;
const GoldenFolder kGolden("example");
constexpr char kItemDump[] = "item_table.txt";
constexpr char kRouteDump[] = "route_changes.txt";
// Where the example's files are put in the file system in memory.
constexpr char kFolder[] = "/example";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arguments of the compile command of examples/README.md, after the
// program's name (`compile` first), split at blanks: the command quotes
// nothing.
std::vector<std::string> readme_compile_arguments() {
  std::istringstream readme(read_file(kExamples / "README.md"));
  const std::string command = "$ scenario-builder compile ";
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind(command, 0) != 0) continue;
    if (line.find_first_of("\"'\\") != std::string::npos)
      throw std::runtime_error("examples/README.md: the compile command quotes: " + line);
    std::istringstream words(line.substr(2 + std::string("scenario-builder ").size()));
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
  }
  throw std::runtime_error("examples/README.md gives no `" + command + "...` line");
}

// The example compiled in memory, once per process: the command line of the
// README run in the folder /example, which holds the example's sources.
struct ExampleRun {
  CommandRun run;
  int status = -1;
  std::string output_folder;
  std::map<std::string, std::string> made;  // by name, in the output folder

  ExampleRun() {
    for (const fs::directory_entry& e : fs::directory_iterator(kExamples)) {
      const std::string name = e.path().filename().string();
      if (name != "README.md") run.files.files[in_folder(name)] = read_file(e.path());
    }
    std::vector<std::string> arguments = readme_compile_arguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const bool is_output = i > 0 && (arguments[i - 1] == "-o" || arguments[i - 1] == "--output");
      if (is_output) output_folder = arguments[i] = in_folder(arguments[i]);
      if (run.files.files.count(in_folder(arguments[i])) != 0)
        arguments[i] = in_folder(arguments[i]);
    }
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    status = run.run(argv);
    const std::string prefix = output_folder + "/";
    for (const auto& [path, bytes] : run.files.files) {
      if (path.rfind(prefix, 0) == 0) made.emplace(path.substr(prefix.size()), bytes);
    }
  }
  static std::string in_folder(const std::string& name) {
    return std::string(kFolder) + "/" + name;
  }
};

const ExampleRun& example() {
  static const ExampleRun run;
  return run;
}

const std::string& made_file(const std::string& name) {
  const auto it = example().made.find(name);
  if (it == example().made.end()) throw std::runtime_error("the compile made no " + name);
  return it->second;
}

// The example's names, from the names of its sources.
FileNames example_names() {
  FileNames names;
  for (const fs::directory_entry& e : fs::directory_iterator(kExamples)) {
    const std::string name = e.path().filename().string();
    if (const auto id = scenario_from_line_source(name)) names.scenario = *id;
    if (const auto number = train_from_train_source(name)) names.treno = *number;
  }
  if (names.scenario.empty() || names.treno.empty())
    throw std::runtime_error("examples/ holds no line source and train source");
  return names;
}

TEST(ExampleScenario, CompilesWithNoErrorAndNoWarning) {
  const ExampleRun& e = example();
  EXPECT_EQ(e.status, 0) << e.run.err.str();
  EXPECT_EQ(e.run.err.str(), "no error, no warning\n");
}

TEST(ExampleScenario, DecompilesToTheSameBytes) {
  CommandRun again;
  for (const auto& [name, bytes] : example().made) again.files.files["/out/" + name] = bytes;
  EXPECT_EQ(again.run({"decompile", "--check", "/out"}), 0) << again.err.str() << again.out.str();
  EXPECT_EQ(again.out.str(),
            "checked: the sources compile to the same three files byte for byte\n");
}

// The golden file that keeps a text document readable: NAME.utf8.txt.
std::string readable_name(const std::string& name) {
  return name.substr(0, name.size() - 4) + ".utf8.txt";
}

std::string where_to_look(const std::string& name) {
  const FileNames names = example_names();
  if (name == names.item_file()) return std::string("its table is pinned in ") + kItemDump;
  if (name == names.route_file()) return std::string("its cells are pinned in ") + kRouteDump;
  if (name == names.track_plan_file()) return "the track plan has no golden dump";
  return "its text is pinned as UTF-8 in " + readable_name(name);
}

TEST(ExampleScenario, EveryFileHasThePinnedSha256) {
  kGolden.check_hashes(example().made, where_to_look);
}

TEST(ExampleScenario, ItemTable) {
  std::array<oggetto, kItemCount> oggetti{};
  FormatError err;
  const std::string name = example_names().item_file();
  ASSERT_TRUE(decode_items(made_file(name), &oggetti, &err))
      << refusal_message(name, CompiledFileKind::kItems, err);
  kGolden.check_text(kItemDump, "the item table of the example's " + name, item_table(oggetti));
}

TEST(ExampleScenario, RouteChanges) {
  std::vector<cella> percorso;
  FormatError err;
  const std::string name = example_names().route_file();
  ASSERT_TRUE(decode_route(made_file(name), &percorso, &err))
      << refusal_message(name, CompiledFileKind::kRoute, err);
  kGolden.check_text(kRouteDump, "the route cells that change in the example's " + name,
                     route_changes_table(percorso));
}

// The crew documents (Windows-1252, CR LF) kept readable: UTF-8, LF.
TEST(ExampleScenario, CrewDocuments) {
  for (const auto& [name, bytes] : example().made) {
    if (!name.ends_with(".txt")) continue;
    std::string text = utf8_from_cp1252(bytes);
    std::erase(text, '\r');
    kGolden.check_text(readable_name(name), "the example's " + name + " as UTF-8", text);
  }
}

// What dump, diff and plot print of the example in a language: the status
// and standard output of each run on the compiled files in memory.
struct ViewRun {
  int status;
  std::string out;
};
ViewRun view_run(const char* language, std::vector<const char*> arguments) {
  CommandRun r;
  for (const auto& [name, bytes] : example().made) r.files.files["/out/" + name] = bytes;
  arguments.insert(arguments.begin(), {"--lang", language});
  const int status = r.run(arguments);
  return {status, r.out.str()};
}

// The words of the example that stay as they are in every language: those of
// its sources outside their comments (keywords, names, sign texts), the
// records' and values' field names, and the units.
std::vector<std::string> example_words() {
  std::vector<std::string> kept = testing::record_words();
  kept.insert(kept.end(), {"px", "cella"});
  for (const fs::directory_entry& e : fs::directory_iterator(kExamples)) {
    if (e.path().filename() == "README.md") continue;
    std::istringstream lines(read_file(e.path()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("--", line.find_first_not_of(" \t")) == line.find_first_not_of(" \t"))
        continue;
      const std::vector<std::string> w = testing::plain_words(line, {});
      kept.insert(kept.end(), w.begin(), w.end());
    }
  }
  return kept;
}

// In the pseudo-language every word that dump, diff and plot print of the
// example went through the catalogue, the status is the English one, and
// the tables keep their rows; the JSON forms are the English ones.
TEST(ExampleScenario, DumpDiffAndPlotSayEveryWordInTheRunsLanguage) {
  const FileNames names = example_names();
  const std::string route = "/out/" + names.route_file();
  const std::string items = "/out/" + names.item_file();
  std::vector<std::string> kept = example_words();
  kept.push_back(names.scenario);                    // the identifier, from the sources' names
  kept.insert(kept.end(), {"apos", "amp", "quot"});  // the escapes of XML
  static const std::regex kSvgText(">([^<]+)<");
  const std::vector<std::vector<const char*>> runs = {
      {"dump", route.c_str(), "--changes"}, {"dump", items.c_str()},
      {"dump", route.c_str(), "--raw"},     {"diff", "/out", "/out"},
      {"plot", "/out", "-o", "-"},
  };
  for (const auto& arguments : runs) {
    SCOPED_TRACE(std::string(arguments[0]) + " " + arguments[1]);
    const ViewRun english = view_run("en", arguments);
    const ViewRun pseudo = view_run("pseudo", arguments);
    EXPECT_EQ(pseudo.status, english.status);
    ASSERT_EQ(english.status, 0);
    EXPECT_EQ(std::count(pseudo.out.begin(), pseudo.out.end(), '\n'),
              std::count(english.out.begin(), english.out.end(), '\n'));
    std::string words = pseudo.out;
    if (std::string(arguments[0]) == "plot") {
      words.clear();
      for (auto it = std::sregex_iterator(pseudo.out.begin(), pseudo.out.end(), kSvgText);
           it != std::sregex_iterator(); ++it)
        words += (*it)[1].str() + "\n";
    }
    const std::vector<std::string> plain = testing::plain_words(words, kept);
    EXPECT_TRUE(plain.empty()) << plain.front() << " in\n" << words.substr(0, 3000);
  }
  for (const auto& arguments : {std::vector<const char*>{"dump", route.c_str(), "--json"},
                                std::vector<const char*>{"dump", items.c_str(), "--json"},
                                std::vector<const char*>{"diff", "/out", "/out", "--json"}}) {
    EXPECT_EQ(view_run("pseudo", arguments).out, view_run("en", arguments).out) << arguments[0];
  }
  EXPECT_EQ(view_run("it", {"diff", "/out", "/out"}).out, "i due scenari sono uguali\n");
  const std::string italian = view_run("it", {"dump", items.c_str()}).out;
  const std::string station = italian.substr(italian.find("\n      1  "), 200);
  EXPECT_THAT(station, HasSubstr("  stazione (riga stazione n. 1)  "));
  EXPECT_THAT(station, HasSubstr("  nome \"FONDOTORBA\", tipo 7, progressiva 0+000, inizio area "
                                 "-0+600, fine area 0+600, orario 08:10:00, parametro1 1"));
}

}  // namespace
}  // namespace sb
