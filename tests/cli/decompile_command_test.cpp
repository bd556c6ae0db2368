// `decompile`: sources written from compiled files, the author's sources
// left alone, what differs and what is damaged said, and a damaged scenario
// that decodes answered by every tool that reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/exit_status.h"
#include "support/command_run.h"
#include "support/compiled_scenario_fixture.h"
#include "support/memory_file_system.h"

namespace sb {
namespace {

using testing::builtin;
using testing::compile;
using testing::CompiledFiles;

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

CommandRun run(testing::MemoryFileSystem& files, std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "scenario-builder");
  std::ostringstream out, err;
  Environment env{files, out, err};
  const int status = run_tool(static_cast<int>(arguments.size()), arguments.data(), env);
  return {status, out.str(), err.str()};
}

void put(testing::MemoryFileSystem& files, const std::string& dir, const CompiledFiles& c) {
  files.files[dir + "/BORGOLUCE_5127.dat"] = c.route;
  files.files[dir + "/BORGOLUCE_5127.sim"] = c.items;
  if (c.track_plan) files.files[dir + "/BORGOLUCE_linea.dat"] = *c.track_plan;
}

TEST(DecompileCommand, WritesSourcesThatCompileToTheSameBytes) {
  testing::MemoryFileSystem files;
  put(files, "in", builtin());
  const CommandRun r = run(files, {"decompile", "in", "-o", "src"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("byte for byte"), std::string::npos);
  ASSERT_TRUE(files.files.count("src/BORGOLUCE_linea.txt"));
  const CompiledFiles again =
      compile(files.files["src/BORGOLUCE_linea.txt"], files.files["src/BORGOLUCE_5127-.txt"]);
  EXPECT_EQ(again.route, builtin().route);
  EXPECT_EQ(again.items, builtin().items);
  EXPECT_EQ(again.track_plan, builtin().track_plan);

  // The author's sources are left alone without --force; --check writes
  // nothing.
  files.files["src/BORGOLUCE_linea.txt"] = "mine";
  const CommandRun kept = run(files, {"decompile", "in/BORGOLUCE_5127.dat", "-o", "src"});
  EXPECT_EQ(kept.status, exit_status::kUsage);
  EXPECT_EQ(files.files["src/BORGOLUCE_linea.txt"], "mine");
  const CommandRun checked_only = run(files, {"decompile", "in", "-o", "src", "--check"});
  EXPECT_EQ(checked_only.status, 0);
  EXPECT_EQ(files.files["src/BORGOLUCE_linea.txt"], "mine");
  EXPECT_EQ(run(files, {"decompile", "in", "-o", "src", "--force"}).status, 0);
  EXPECT_NE(files.files["src/BORGOLUCE_linea.txt"], "mine");
}

TEST(DecompileCommand, SaysWhatDiffersAndWhatIsDamaged) {
  testing::MemoryFileSystem files;
  CompiledFiles changed = builtin();
  changed.route[15 * 500] = 7;  // a kind that no row makes
  put(files, "in", changed);
  const CommandRun r = run(files, {"decompile", "in", "-o", "src"});
  EXPECT_EQ(r.status, exit_status::kScenarioErrors);
  EXPECT_NE(r.err.find("cell 500 (km 25+000): genere 7 \u2192 0"), std::string::npos) << r.err;
  EXPECT_NE(files.files["src/BORGOLUCE_linea.txt"].find("-- doubtful"), std::string::npos);

  files.files["in/BORGOLUCE_5127.sim"].resize(3000);
  const CommandRun damaged = run(files, {"decompile", "in", "--check"});
  EXPECT_EQ(damaged.status, exit_status::kFileFailure);
  EXPECT_NE(
      damaged.err.find("in/BORGOLUCE_5127.sim: not a valid item file: record 66, byte offset 3000"),
      std::string::npos)
      << damaged.err;
  EXPECT_EQ(run(files, {"decompile", "nowhere"}).status, exit_status::kUsage);
}

// The round trip's report in the pseudo-language: its own lines (the
// headings, the records that differ, the advice) went through the catalogue;
// the lines of the semantic diff, indented under their heading, are left to
// the words of `diff` (the doubts are held to the catalogue in
// decompiler_test).
// The exit status is the English one, and the files written are the same
// bytes.
TEST(DecompileCommand, TheRoundTripsReportIsSaidInTheRunsLanguage) {
  CompiledFiles changed = builtin();
  changed.route[15 * 500] = 7;  // a kind that no row makes
  std::map<std::string, CommandRun> runs;
  std::map<std::string, std::map<std::string, std::string>> written;
  for (const char* language : {"en", "pseudo", "it"}) {
    testing::MemoryFileSystem files;
    put(files, "in", changed);
    runs[language] = run(files, {"decompile", "in", "-o", "src", "--lang", language});
    written[language] = files.files;
  }
  EXPECT_EQ(runs["en"].status, exit_status::kScenarioErrors);
  for (const char* language : {"pseudo", "it"}) {
    EXPECT_EQ(runs[language].status, runs["en"].status) << language;
    EXPECT_EQ(written[language], written["en"]) << language;
  }
  std::istringstream lines(runs["pseudo"].err);
  std::string line;
  bool in_records = false;
  int checked = 0;
  while (std::getline(lines, line)) {
    const bool indented = line.rfind("  ", 0) == 0;
    if (!indented) in_records = false;
    if (!indented || in_records) {
      std::string words = line;
      if (words.rfind("scenario-builder decompile: ", 0) == 0) words.erase(0, 28);
      // The field's name in a record that differs stays as the records spell it.
      const std::vector<std::string> plain = testing::plain_words(words, {"genere"});
      EXPECT_TRUE(plain.empty()) << line << "\n" << runs["pseudo"].err;
      ++checked;
    }
    if (!indented && line.find("\u2192") != std::string::npos) in_records = true;
  }
  EXPECT_GE(checked, 4) << runs["pseudo"].err;
  EXPECT_NE(runs["it"].err.find("i record che differiscono (file compilati \u2192 queste "
                                "sorgenti):\n  cella 500 (km 25+000): genere 7 \u2192 0\n"),
            std::string::npos)
      << runs["it"].err;
  EXPECT_NE(runs["it"].err.find("le righe interessate portano il commento `-- doubtful`\n"),
            std::string::npos);
}

// A damaged scenario that decodes (a fuzzer's find: a route of 201 cells and
// an item file whose item 10 ends 83886 km on): every tool that reads it
// answers with a message, and the decompile says what stands where.
TEST(DecompileCommand, ADamagedScenarioThatDecodesIsAnsweredNotCrashedOn) {
  testing::MemoryFileSystem files;
  const std::filesystem::path data =
      std::filesystem::path(SCENARIO_BUILDER_TEST_DATA_DIR) / "damaged_scenario";
  for (const char* name : {"BORGOLUCE_5127.dat", "BORGOLUCE_5127.sim"}) {
    std::ifstream in(data / name, std::ios::binary);
    files.files[std::string("in/") + name] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(files.files[std::string("in/") + name].empty()) << name;
  }
  const CommandRun d = run(files, {"decompile", "in", "--check"});
  EXPECT_EQ(d.status, exit_status::kScenarioErrors);
  EXPECT_NE(d.err.find("station item 10 ends at km 83886+085"), std::string::npos) << d.err;
  EXPECT_EQ(run(files, {"decompile", "in/BORGOLUCE_5127.dat", "-o", "back"}).status,
            exit_status::kScenarioErrors);
  const struct {
    std::vector<const char*> arguments;
    int status;
  } readers[] = {
      {{"dump", "in/BORGOLUCE_5127.dat"}, exit_status::kOk},
      {{"dump", "in/BORGOLUCE_5127.sim"}, exit_status::kOk},
      {{"diff", "in", "in"}, exit_status::kOk},
      {{"view", "in", "-o", "page.html"}, exit_status::kOk},
      {{"plot", "in/BORGOLUCE_5127.dat", "-o", "line.svg"}, exit_status::kOk},
  };
  for (const auto& r : readers)
    EXPECT_EQ(run(files, r.arguments).status, r.status) << r.arguments[0];
}

}  // namespace
}  // namespace sb
