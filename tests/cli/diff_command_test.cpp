// `diff`: two folders, two route files or two pairs of sources compared,
// the exit status that says whether they differ, and the trouble with a file
// named with its record and byte offset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "compiler/cell_kinds.h"
#include "compiler/compiled_files.h"
#include "platform/exit_status.h"
#include "sources/line_source.h"
#include "sources/train_source.h"
#include "support/compiled_scenario_fixture.h"
#include "support/memory_file_system.h"

namespace sb {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using testing::small_compiled_scenario;

// A file system that lists the files of a folder, as the disk does.
struct ListingFileSystem : testing::MemoryFileSystem {
  // Only the files straight inside the folder are named, relative to it: a path counts when it
  // starts with the folder and a slash and has no further slash after that. For folder "a",
  // "a/X_1.dat" gives "X_1.dat" and "a/sub/X_1.dat" is left out.
  std::vector<std::string> list_files(const std::string& directory) override {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files) {
      if (path.rfind(directory + "/", 0) == 0 &&
          path.find('/', directory.size() + 1) == std::string::npos) {
        names.push_back(path.substr(directory.size() + 1));
      }
    }
    return names;
  }
};

// The file system and both streams live as long as a test, so a test that runs the command more
// than once empties out or err with str("") before the run whose words it checks.
struct DiffCommand : ::testing::Test {
  ListingFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  Environment env{files, out, err};

  // A scenario is laid out under the fixed names X_1.dat and X_1.sim, with X_linea.dat only when
  // the scenario has a track plan.
  void put(const std::string& dir, const CompiledScenario& s) {
    files.files[dir + "/X_1.dat"] = serialize_route(s.percorso);
    files.files[dir + "/X_1.sim"] = serialize_items(s.oggetti);
    if (s.track_plan) files.files[dir + "/X_linea.dat"] = *s.track_plan;
  }
  // The arguments hold only what follows `diff`; the program name and the subcommand are put in
  // front here.
  int run(std::vector<const char*> args) {
    args.insert(args.begin(), {"scenario-builder", "diff"});
    return run_tool(static_cast<int>(args.size()), args.data(), env);
  }
};

TEST_F(DiffCommand, FoldersOrRouteFilesAndTheExitStatus) {
  put("a", small_compiled_scenario());
  CompiledScenario b = small_compiled_scenario();
  b.percorso[150].genere = kSignal;
  put("b", b);
  // A folder and the route file inside it name the same scenario, so they compare as equal.
  EXPECT_EQ(run({"a", "a/X_1.dat"}), exit_status::kOk);
  EXPECT_EQ(out.str(), "the two scenarios are the same\n");
  out.str("");
  // The trailing slash still names folder a. The one cell whose kind was changed gives exactly one
  // entry under "differences", and the exit status 1 says the scenarios differ without any trouble
  // on err.
  EXPECT_EQ(run({"a/", "b", "--json"}), 1);
  EXPECT_EQ(json::parse(out.str()).at("differences").size(), 1u);
  EXPECT_EQ(err.str(), "");
}

TEST_F(DiffCommand, TroubleIsTwoOrMoreAndNamesTheFileRecordAndOffset) {
  // Two track plans of the same bytes are compared piece by piece, and a
  // damaged one is refused all the same.
  put("a", small_compiled_scenario());
  put("b", small_compiled_scenario());
  files.files["a/X_linea.dat"] += "\x02";
  files.files["b/X_linea.dat"] += "\x02";
  EXPECT_EQ(run({"a", "b"}), exit_status::kFileFailure);
  EXPECT_THAT(err.str(),
              HasSubstr("a/X_linea.dat: not a valid track plan: record 12, byte offset"));

  err.str("");
  // Folder a is written whole again, while b keeps its appended byte and gets a second one, so
  // only b's track plan is damaged now.
  put("a", small_compiled_scenario());
  files.files["b/X_linea.dat"] += "\x02";
  EXPECT_GE(run({"a", "b"}), 2);
  EXPECT_THAT(err.str(),
              HasSubstr("b/X_linea.dat: not a valid track plan: record 12, byte offset"));

  err.str("");
  // Taking the last byte off b's route file leaves its last record short, and that record and
  // offset are named.
  files.files["b/X_1.dat"].pop_back();
  EXPECT_GE(run({"a", "b"}), 2);
  EXPECT_THAT(err.str(),
              HasSubstr("b/X_1.dat: not a valid route file: record 199, byte offset 2985"));

  err.str("");
  EXPECT_GE(run({"a", "nowhere"}), 2);
  EXPECT_THAT(err.str(), HasSubstr("nowhere: neither a route file"));

  err.str("");
  // Two route files of different names in one folder leave the scenario unclear, and the folder is
  // refused with their count.
  files.files["c/X_1.dat"] = files.files["a/X_1.dat"];
  files.files["c/Y_2.dat"] = files.files["a/X_1.dat"];
  EXPECT_GE(run({"a", "c"}), 2);
  EXPECT_THAT(err.str(), HasSubstr("the folder holds 2 route files"));

  err.str("");
  files.files["d/X_1.dat"] = "";
  files.files["d/X_1.sim"] = "";
  EXPECT_GE(run({"a", "d"}), 2);
  // The route file is checked first, and its emptiness is named with the byte count.
  EXPECT_THAT(err.str(), HasSubstr("d/X_1.dat: the file is empty (0 bytes)"));
  // Out is never emptied in this test, so this checks that no run above printed anything to
  // standard output.
  EXPECT_EQ(out.str(), "");
}

// Each pair of sources is compiled in memory. Folder b differs from a only in the speed of one
// train row, 95 turned to 80, and the difference is reported on the stretch it covers.
TEST_F(DiffCommand, TwoPairsOfSourcesAreCompiledInMemory) {
  const std::string line = document_text(dati_linea());
  const std::string train = document_text(dati_treno());
  files.files["a/BORGOLUCE_linea.txt"] = line;
  files.files["a/BORGOLUCE_5127-.txt"] = train;
  std::string edited = train;
  const std::string row = "velocita,    5175,    95";
  // Without this check, a row that was not found would leave find at npos, and the replace below
  // would go wrong.
  ASSERT_NE(edited.find(row), std::string::npos);
  edited.replace(edited.find(row), row.size(), "velocita,    5175,    80");
  files.files["b/BORGOLUCE_linea.txt"] = line;
  files.files["b/BORGOLUCE_5127-.txt"] = edited;
  EXPECT_EQ(run({"--sources", "a/BORGOLUCE_linea.txt", "a/BORGOLUCE_5127-.txt",
                 "a/BORGOLUCE_linea.txt", "a/BORGOLUCE_5127-.txt"}),
            exit_status::kOk);
  EXPECT_EQ(out.str(), "the two scenarios are the same\n");
  out.str("");
  EXPECT_EQ(run({"--sources", "a/BORGOLUCE_linea.txt", "a/BORGOLUCE_5127-.txt",
                 "b/BORGOLUCE_linea.txt", "b/BORGOLUCE_5127-.txt"}),
            1);
  EXPECT_EQ(out.str(), "speed limit 95 \u2192 80 km/h from 5+200 to 11+100\n");

  // A train source that does not compile makes the comparison trouble rather than a difference.
  files.files["b/BORGOLUCE_5127-.txt"] = "[generale]\nvelocita, 0, x\n[fine]\n";
  EXPECT_GE(run({"--sources", "a/BORGOLUCE_linea.txt", "a/BORGOLUCE_5127-.txt",
                 "b/BORGOLUCE_linea.txt", "b/BORGOLUCE_5127-.txt"}),
            2);
  EXPECT_THAT(err.str(), HasSubstr("do not compile cleanly"));
}

}  // namespace
}  // namespace sb
