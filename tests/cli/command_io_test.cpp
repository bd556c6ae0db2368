// What the commands share at the edge: a compiled scenario given the same
// way to every command that reads one (its folder or its route file), and a
// fault in it given the same exit status and the same words by each, an
// empty file above all.
#include "cli/command_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "support/command_run.h"
#include "support/compiled_scenario_fixture.h"

namespace sb {
namespace {

using testing::CommandRun;
using testing::MemoryFileSystem;

int run(CommandRun& r, const std::vector<std::string>& arguments) {
  std::vector<const char*> words;
  for (const std::string& a : arguments) words.push_back(a.c_str());
  return r.run(words);
}

// The commands that read a compiled scenario, given its folder or route file
// (`dump`: the one file concerned).
std::vector<std::vector<std::string>> readers(const std::string& given, const std::string& file) {
  return {{"plot", given, "-o", "p.svg"},
          {"view", given, "-o", "-"},
          {"diff", given, given},
          {"decompile", given, "--check"},
          {"dump", file}};
}

TEST(ReadingAScenario, EveryCommandTakesTheFolderOrTheRouteFile) {
  for (const std::string given : {"out", "out/", "out/X_2207.dat"}) {
    for (const std::vector<std::string>& arguments : readers(given, "out/X_2207.dat")) {
      CommandRun r;
      testing::put_compiled_x2207(r.files);
      EXPECT_EQ(run(r, arguments), exit_status::kOk) << arguments[0] << " " << given << "\n"
                                                     << r.err.str();
    }
  }
}

TEST(ReadingAScenario, OneFaultGivesOneExitStatusAndOneMessageInEveryCommand) {
  const struct {
    const char* fault;
    std::function<void(MemoryFileSystem&)> make;
    std::string given;
    std::string file;  // for dump
    int status;
    std::string words;
  } faults[] = {
      {"item file missing", [](MemoryFileSystem& f) { f.files.erase("out/X_2207.sim"); }, "out",
       "out/X_2207.sim", exit_status::kFileFailure, "cannot read out/X_2207.sim"},
      {"route file named but missing", [](MemoryFileSystem&) {}, "out/X_9.dat", "out/X_9.dat",
       exit_status::kFileFailure, "cannot read out/X_9.dat"},
      {"item file damaged", [](MemoryFileSystem& f) { f.files["out/X_2207.sim"].pop_back(); },
       "out", "out/X_2207.sim", exit_status::kFileFailure,
       "out/X_2207.sim: not a valid item file: record "},
      {"route file empty", [](MemoryFileSystem& f) { f.files["out/X_2207.dat"] = ""; }, "out",
       "out/X_2207.dat", exit_status::kFileFailure,
       "out/X_2207.dat: the file is empty (0 bytes), which no route file is"},
      {"item file empty", [](MemoryFileSystem& f) { f.files["out/X_2207.sim"] = ""; }, "out",
       "out/X_2207.sim", exit_status::kFileFailure,
       "out/X_2207.sim: the file is empty (0 bytes), which no item file is"},
      {"track plan empty", [](MemoryFileSystem& f) { f.files["out/X_linea.dat"] = ""; }, "out",
       "out/X_linea.dat", exit_status::kFileFailure,
       "out/X_linea.dat: the file is empty (0 bytes), which no track plan is"},
      {"no scenario there", [](MemoryFileSystem&) {}, "nowhere", "nowhere", exit_status::kUsage,
       "nowhere: "},
  };
  for (const auto& f : faults) {
    for (const std::vector<std::string>& arguments : readers(f.given, f.file)) {
      CommandRun r;
      testing::put_compiled_x2207(r.files);
      f.make(r.files);
      EXPECT_EQ(run(r, arguments), f.status) << f.fault << ": " << arguments[0];
      EXPECT_NE(r.err.str().find("scenario-builder " + arguments[0] + ": " + f.words),
                std::string::npos)
          << f.fault << ": " << r.err.str();
    }
  }
}

}  // namespace
}  // namespace sb
