// The options that check and compile share, as the command line gives them:
// each reaches its field, and --json wins over --format wherever it stands.
#include "cli/source_options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/source_heads.h"

namespace sb {
namespace {

using testing::CommandRun;
using testing::kCleanLineHead;
using testing::kCleanTrainHead;

// Sources with one warning: a misspelt keyword.
void write_warned_sources(CommandRun& r) {
  r.files.files["/s/T_linea.txt"] = kCleanLineHead + "pendnza, 100, 3\r\n[fine]\r\n";
  r.files.files["/s/T_1-.txt"] = kCleanTrainHead + "[fine]\r\n";
}

enum class Printed { kText, kJson, kSarif };

// What a run printed on its output: the text report goes to the error
// stream, where compile adds the files it wrote to the output.
Printed printed(const CommandRun& r) {
  if (r.out.str().rfind('{', 0) != 0) return Printed::kText;
  const nlohmann::json j = nlohmann::json::parse(r.out.str());
  return j.contains("$schema") ? Printed::kSarif : Printed::kJson;
}

TEST(SourceOptions, TheFormatAsAskedAndJsonWinsWhereverItStands) {
  const struct {
    std::vector<const char*> options;
    Printed expected;
  } cases[] = {
      {{}, Printed::kText},
      {{"--format", "json"}, Printed::kJson},
      {{"--format", "SARIF"}, Printed::kSarif},
      {{"--format=text"}, Printed::kText},
      {{"--json"}, Printed::kJson},
      {{"--json", "--format", "sarif"}, Printed::kJson},
      {{"--format", "sarif", "--json"}, Printed::kJson},
  };
  for (const char* command : {"check", "compile"}) {
    for (const auto& c : cases) {
      CommandRun r;
      write_warned_sources(r);
      std::vector<const char*> arguments = {command, "/s/T_linea.txt", "/s/T_1-.txt", "-o", "/o"};
      if (std::string(command) == "check") arguments.resize(3);
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      EXPECT_EQ(r.run(arguments), exit_status::kOk) << r.err.str();
      EXPECT_EQ(printed(r), c.expected) << command << " " << c.options.size() << " options";
    }
  }
}

TEST(SourceOptions, WarningFlagsAndTheIdentityReachTheCommand) {
  {
    CommandRun r;
    write_warned_sources(r);
    EXPECT_EQ(r.run({"check", "/s/T_linea.txt", "/s/T_1-.txt", "-Wno-unknown-keyword"}),
              exit_status::kOk);
    EXPECT_EQ(r.err.str(), "no error, no warning\n");
  }
  {
    CommandRun r;
    write_warned_sources(r);
    EXPECT_EQ(r.run({"check", "/s/T_linea.txt", "/s/T_1-.txt", "--werror"}),
              exit_status::kScenarioErrors);
    EXPECT_NE(r.err.str().find("[-Werror=unknown-keyword]"), std::string::npos) << r.err.str();
  }
  {
    CommandRun r;
    write_warned_sources(r);
    EXPECT_EQ(r.run({"compile", "/s/T_linea.txt", "/s/T_1-.txt", "--scenario", "ALTRO", "--train",
                     "7", "-o", "/o"}),
              exit_status::kOk)
        << r.err.str();
    EXPECT_TRUE(r.files.files.count("/o/ALTRO_7.sim"));
  }
}

}  // namespace
}  // namespace sb
