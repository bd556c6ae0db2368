// `check`: its exit statuses, its warning options, its summary and its JSON,
// and that it only reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "support/memory_file_system.h"
#include "support/source_heads.h"

namespace sb {
namespace {

using testing::kCleanLineHead;
using testing::kCleanTrainHead;
using testing::MemoryFileSystem;

// A fresh fixture for each case: the in-memory files, both streams and the status start empty, so
// each block below builds its own CheckRun and no output or file log carries over from another.
struct CheckRun {
  MemoryFileSystem fs;
  std::ostringstream out, err;
  int status = -1;

  // Writes both sources at fixed paths and fills in any source path the options leave empty with
  // those paths, so an option naming another path reads a file that isn't there; the status is
  // returned and also kept.
  int run(const std::string& line, const std::string& train, CheckOptions o = {}) {
    fs.files["/s/T_linea.txt"] = line;
    fs.files["/s/T_1-.txt"] = train;
    if (o.line_source.empty()) o.line_source = "/s/T_linea.txt";
    if (o.train_source.empty()) o.train_source = "/s/T_1-.txt";
    Environment env{fs, out, err};
    status = check_command(o, env);
    return status;
  }
};

TEST(CheckCommand, ExitStatusesWarningOptionsAndSummary) {
  const std::string clean = kCleanLineHead + "[fine]\r\n";
  // The misspelt keyword "pendnza" yields the one warning; in `wrong`, the row with 99000 yields
  // the one error the summaries below count.
  const std::string warned = kCleanLineHead + "pendnza, 100, 3\r\n[fine]\r\n";
  const std::string wrong = kCleanLineHead + "pendenza, 99000, 3\r\n[fine]\r\n";
  const std::string train = kCleanTrainHead + "[fine]\r\n";
  {
    CheckRun c;
    EXPECT_EQ(c.run(clean, train), exit_status::kOk);
    EXPECT_EQ(c.err.str(), "no error, no warning\n");
  }
  {
    CheckRun c;
    EXPECT_EQ(c.run(warned, train), exit_status::kOk);
    EXPECT_NE(c.err.str().find("[-Wunknown-keyword]\n"), std::string::npos) << c.err.str();
    EXPECT_NE(c.err.str().find("no error, 1 warning\n"), std::string::npos);
  }
  {
    CheckRun c;
    CheckOptions o;
    // The warning switched off by its name no longer counts, so the summary reads as for the clean
    // line.
    o.warning_flags = {"no-unknown-keyword"};
    EXPECT_EQ(c.run(warned, train, o), exit_status::kOk);
    EXPECT_EQ(c.err.str(), "no error, no warning\n");
  }
  {
    CheckRun c;
    CheckOptions o;
    // With werror the same warning is reported as an error under -Werror=, and the status becomes
    // kScenarioErrors.
    o.werror = true;
    EXPECT_EQ(c.run(warned, train, o), exit_status::kScenarioErrors);
    EXPECT_NE(c.err.str().find(": error: unknown keyword `pendnza`"), std::string::npos)
        << c.err.str();
    EXPECT_NE(c.err.str().find("[-Werror=unknown-keyword]"), std::string::npos);
  }
  {
    CheckRun c;
    EXPECT_EQ(c.run(wrong, train), exit_status::kScenarioErrors);
    EXPECT_NE(c.err.str().find("1 error, no warning\n"), std::string::npos);
  }
  {
    CheckRun c;
    CheckOptions o;
    // A name of no warning is a usage error, and the message lists the names that exist.
    o.warning_flags = {"no-such-warning"};
    EXPECT_EQ(c.run(clean, train, o), exit_status::kUsage);
    EXPECT_NE(c.err.str().find("unknown-keyword"), std::string::npos);  // the list of names
  }
  {
    CheckRun c;
    CheckOptions o;
    o.line_source = "/nowhere/T_linea.txt";
    EXPECT_EQ(c.run(clean, train, o), exit_status::kFileFailure);
  }
  {
    CheckRun c;
    c.run(wrong, train);
    // Even with an error found, every entry in the file system's log must begin with "read ".
    for (const std::string& entry : c.fs.log) {
      EXPECT_TRUE(entry.rfind("read ", 0) == 0) << "check only reads: " << entry;
    }
  }
}

TEST(CheckCommand, JsonCarriesEveryDiagnosticWithItsName) {
  CheckRun c;
  CheckOptions o;
  o.format = ReportFormat::kJson;
  // In JSON everything goes to out and nothing to err; the warning's row comes first, so
  // diagnostic 0 is the warning, with a null code, and diagnostic 1 is the error with code 15.
  c.run(kCleanLineHead + "pendnza, 100, 3\r\npendenza, 99000, 3\r\n[fine]\r\n", kCleanTrainHead, o);
  EXPECT_EQ(c.status, exit_status::kScenarioErrors);
  EXPECT_EQ(c.err.str(), "");
  const auto j = nlohmann::json::parse(c.out.str());
  ASSERT_EQ(j["diagnostics"].size(), 2u);
  EXPECT_EQ(j["diagnostics"][0]["severity"], "warning");
  EXPECT_EQ(j["diagnostics"][0]["name"], "unknown-keyword");
  EXPECT_TRUE(j["diagnostics"][0]["code"].is_null());
  EXPECT_EQ(j["diagnostics"][1]["code"], 15);
  EXPECT_EQ(j["summary"], "1 error, 1 warning");
}

}  // namespace
}  // namespace sb
