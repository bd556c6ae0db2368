// The one rule of the commands that write: none replaces a file that it
// reads, nor a source, a compiled file or a crew document of a scenario,
// reached by any path, unless given --force; each refuses with exit status
// 2, names the file and writes nothing.
#include "cli/output_rule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "support/command_run.h"
#include "support/compiled_scenario_fixture.h"

namespace sb {
namespace {

using testing::CommandRun;
using testing::MemoryFileSystem;

// A compiled scenario in out/, an author's sources in scenario/, the crew
// documents in crew/, another scenario's item file, and paths that reach
// them otherwise: a link, another spelling, other letters (as on Windows).
void fill(MemoryFileSystem& f) {
  testing::put_compiled_x2207(f);
  f.files["scenario/X_linea.txt"] = "an author's line source";
  f.files["scenario/X_2207-.txt"] = "an author's train source";
  f.files["mine/BORGOLUCE_linea.txt"] = "an author's edited built-in line source";
  for (const char* document :
       {"crew/X_2207_note.txt", "crew/X_2207_rallentamenti.txt", "crew/X_2207_scheda_treno.txt"})
    f.files[document] = "a crew document";
  f.files["other/Y_9.sim"] = "another scenario's item file";
  f.links["pic.svg"] = "out/X_2207.dat";
  f.links["linked/X_linea.txt"] = "out/X_2207.dat";
  f.links["linked/X_2207.sim"] = "scenario/X_2207-.txt";
  f.ignores_case = true;
}

int run(CommandRun& r, const std::vector<std::string>& arguments) {
  std::vector<const char*> words;
  for (const std::string& a : arguments) words.push_back(a.c_str());
  return r.run(words);
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += w + " ";
  return s;
}

TEST(OutputRule, NoCommandReplacesAFileItReadsOrAScenarioFileUnlessForced) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;  // the file the refusal names
    bool takes_force;
  };
  std::vector<Case> cases;
  for (const std::string target :
       {"out/X_2207.dat", "out/X_2207.sim", "out/X_linea.dat", "./out/../out/X_2207.dat", "pic.svg",
        "OUT/x_2207.DAT", "scenario/X_linea.txt", "scenario/X_2207-.txt", "crew/X_2207_note.txt",
        "crew/X_2207_rallentamenti.txt", "crew/X_2207_scheda_treno.txt", "other/Y_9.sim"}) {
    cases.push_back({{"plot", "out", "-o", target}, target, true});
    cases.push_back({{"view", "out/X_2207.dat", "-o", target}, target, true});
  }
  cases.push_back({{"sources", "-o", "mine"}, "mine/BORGOLUCE_linea.txt", true});
  cases.push_back({{"decompile", "out", "-o", "scenario"}, "scenario/X_linea.txt", true});
  cases.push_back({{"decompile", "out/X_2207.dat", "-o", "linked"}, "linked/X_linea.txt", true});
  // Compile replaces compiled files, as it is for, but never a source.
  cases.push_back({{"compile", "scenario/X_linea.txt", "scenario/X_2207-.txt", "-o", "linked"},
                   "linked/X_2207.sim",
                   false});

  for (const Case& c : cases) {
    const std::string what = joined(c.arguments);
    CommandRun r;
    fill(r.files);
    const std::map<std::string, std::string> before = r.files.files;
    EXPECT_EQ(run(r, c.arguments), exit_status::kUsage) << what << "\n" << r.err.str();
    EXPECT_NE(r.err.str().find(c.named + " is "), std::string::npos) << what << r.err.str();
    EXPECT_NE(r.err.str().find(c.takes_force ? "give --force" : "write elsewhere with -o"),
              std::string::npos)
        << what << r.err.str();
    EXPECT_EQ(r.files.files, before) << what;
    for (const std::string& entry : r.files.log)
      EXPECT_EQ(entry.rfind("write ", 0), std::string::npos) << what << entry;
    if (!c.takes_force) continue;

    CommandRun forced;
    fill(forced.files);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--force");
    EXPECT_EQ(run(forced, arguments), exit_status::kOk) << what << "--force\n" << forced.err.str();
  }
}

// An output that is a folder is no file to write, with or without --force.
TEST(OutputRule, AFolderIsNoOutputFile) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"plot", "out", "-o", "out"},
        std::vector<std::string>{"view", "out", "-o", "out/", "--force"}}) {
    CommandRun r;
    fill(r.files);
    EXPECT_EQ(run(r, arguments), exit_status::kUsage) << joined(arguments);
    EXPECT_NE(r.err.str().find(" is a folder: -o names the file to write"), std::string::npos)
        << r.err.str();
  }
}

}  // namespace
}  // namespace sb
