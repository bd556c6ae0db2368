// scenario-builder plot: the files found beside the route, the picture
// written or sent to standard output, a stretch checked against the line,
// and every file that is missing, damaged or cannot be written refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "compiler/compiled_files.h"
#include "sources/file_names.h"
#include "support/memory_file_system.h"
#include "views/plot/plot.h"
#include "views/plot/plot_fixture.h"

namespace sb {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(PlotFiles, ItemFileAndTrackPlanAreFoundBesideTheRoute) {
  const struct {
    const char* route;
    const char* items;
    const char* track_plan;
  } cases[] = {
      {"BORGOLUCE_5127.dat", "BORGOLUCE_5127.sim", "BORGOLUCE_linea.dat"},
      {"out/dir_x/BORGOLUCE_5127.dat", "out/dir_x/BORGOLUCE_5127.sim",
       "out/dir_x/BORGOLUCE_linea.dat"},
      {"C:\\sim\\VAL_DI_SOLE_88.DAT", "C:\\sim\\VAL_DI_SOLE_88.sim",
       "C:\\sim\\VAL_DI_SOLE_linea.dat"},
  };
  for (const auto& c : cases) {
    const auto f = companion_files(c.route);
    ASSERT_TRUE(f.has_value()) << c.route;
    EXPECT_EQ(f->item_file, c.items);
    EXPECT_EQ(f->track_plan_file, c.track_plan);
  }
  // A track plan's name, an item file's name, a name with no underscore or with an empty ID or
  // NUM, and an underscore found only in a folder's name are all refused, as is the empty name.
  for (const char* name : {"BORGOLUCE_linea.dat", "BORGOLUCE_5127.sim", "BORGOLUCE5127.dat",
                           "_5127.dat", "BORGOLUCE_.dat", "dir_1/route.dat", ""}) {
    EXPECT_FALSE(companion_files(name).has_value()) << name;
  }
}

// ---- The subcommand ----

struct PlotCommandTest : ::testing::Test {
  testing::MemoryFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  Environment env{files, out, err};

  // Each test starts with all three compiled files of the small scenario in "in/".
  PlotCommandTest() {
    const PlotData d = small_scenario();
    files.files["in/X_7.dat"] = serialize_route(d.percorso);
    files.files["in/X_7.sim"] = serialize_items(d.oggetti);
    files.files["in/X_linea.dat"] = serialize_track_plan(plot_track_plan());
  }

  // Output goes to out/x.svg unless a test names another file or "-".
  int plot(const std::string& route, const std::string& output = "out/x.svg") {
    return plot_command(PlotOptions{route, output}, env);
  }
};

TEST_F(PlotCommandTest, WritesThePictureOfTheThreeFiles) {
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kOk);
  EXPECT_EQ(err.str(), "");
  const std::string& svg = files.files.at("out/x.svg");
  // An empty fault string means the SVG parses as XML; the next check holds it to the exact bytes
  // that draw_scenario gives for the same data.
  EXPECT_EQ(xml_fault(svg), "");
  EXPECT_EQ(svg, draw_scenario(small_scenario()));
}

TEST_F(PlotCommandTest, MissingTrackPlanStillDrawsTheProfile) {
  files.files.erase("in/X_linea.dat");
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kOk);
  // Without a track plan the picture is still written, and it says in its own text which file was
  // missing; a warning goes to err as well.
  EXPECT_THAT(files.files.at("out/x.svg"),
              HasSubstr(">No track plan: in/X_linea.dat was not found beside the route file.<"));
  EXPECT_THAT(err.str(), HasSubstr("no track plan in/X_linea.dat"));
}

TEST_F(PlotCommandTest, DamagedOrMissingFilesAreErrorsAndWriteNothing) {
  const struct {
    const char* what;
    const char* file;
    // bytes: an empty string here removes the file; any other value replaces the file's contents.
    std::string bytes;  // empty: the file is removed
    const char* message;
  } cases[] = {
      {"track plan cut short", "in/X_linea.dat", "\x05",
       "in/X_linea.dat: not a valid track plan: record 0, byte offset 0: "},
      {"item file padded", "in/X_7.sim", files.files.at("in/X_7.sim") + "z",
       "in/X_7.sim: not a valid item file: record 87, byte offset "},
      {"route cut short", "in/X_7.dat", files.files.at("in/X_7.dat").substr(0, 20),
       "in/X_7.dat: not a valid route file: record 1, byte offset 15: "},
      {"item file missing", "in/X_7.sim", "", "cannot read in/X_7.sim: No such file or directory"},
  };
  // The originals are copied after the constructor has run, so each case starts from the three
  // good files and damages only one.
  const auto originals = files.files;
  for (const auto& c : cases) {
    files.files = originals;
    err.str("");
    if (c.bytes.empty()) {
      files.files.erase(c.file);
    } else {
      files.files[c.file] = c.bytes;
    }
    EXPECT_EQ(plot("in/X_7.dat"), exit_status::kFileFailure) << c.what;
    EXPECT_THAT(err.str(), StartsWith(std::string("scenario-builder plot: ") + c.message))
        << c.what;
    // No refusal leaves a picture behind.
    EXPECT_EQ(files.files.count("out/x.svg"), 0u) << c.what;
  }
}

TEST_F(PlotCommandTest, DashWritesToStandardOutputAndPngIsRefusedWithAHint) {
  EXPECT_EQ(plot("in/X_7.dat", "-"), exit_status::kOk);
  EXPECT_EQ(out.str(), draw_scenario(small_scenario()));
  // "-" means standard output, never a file of that name.
  EXPECT_EQ(files.files.count("-"), 0u);

  for (const char* png : {"out/x.png", "out/x.PNG"}) {
    // The log is emptied first, so an empty log afterwards shows that a PNG name is refused before
    // any file is read.
    files.log.clear();
    err.str("");
    EXPECT_EQ(plot("in/X_7.dat", png), exit_status::kUsage) << png;
    EXPECT_THAT(err.str(), HasSubstr("SVG only"));
    // The hint names the SVG to write in its place, the PNG's name with .svg, and the conversion
    // command to turn it into that PNG.
    EXPECT_THAT(err.str(), HasSubstr(std::string("rsvg-convert -o ") + png + " out/x.svg"));
    EXPECT_TRUE(files.log.empty()) << "nothing is read or written";
  }

  err.str("");
  // An empty route file is a file failure, not a usage error, and the message gives its byte
  // count.
  files.files["in/X_7.dat"] = "";
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kFileFailure);
  EXPECT_THAT(err.str(), HasSubstr("in/X_7.dat: the file is empty (0 bytes)"));
}

TEST_F(PlotCommandTest, AStretchIsDrawnOnlyWhenItLiesOnTheLine) {
  // The bounds are given in kilometres and drawn in metres: 5.0 to 9.0 becomes from 5000 to 9000
  // in the plot data.
  PlotOptions o{"in/X_7.dat", "out/x.svg", 5.0, 9.0};
  EXPECT_EQ(plot_command(o, env), exit_status::kOk);
  PlotData d = small_scenario();
  d.from = 5000;
  d.to = 9000;
  EXPECT_EQ(files.files.at("out/x.svg"), draw_scenario(d));

  // From must come strictly before to, so 4 to 4 is refused. Both bounds must lie on the line,
  // from 0 to the end at kilometre 10, and must be finite numbers.
  const struct {
    std::optional<double> from, to;
    const char* message;
  } refused[] = {
      {9, 5, "--from 9 must come before --to 5"},
      {4, 4, "--from 4 must come before --to 4"},
      {-1, {}, "--from -1: the line starts at kilometre 0"},
      {{},
       10.5,
       "in/X_7.dat: --to 10.5 is beyond the end of the line: the line ends at "
       "kilometre 10"},
      {12.25, {}, "in/X_7.dat: --from 12.25 is not before the end of the line"},
      {{}, 0, "--to 0 leaves nothing to draw"},
      {std::numeric_limits<double>::quiet_NaN(), {}, "--from needs a number of kilometres"},
      {{}, std::numeric_limits<double>::infinity(), "--to needs a number of kilometres"},
  };
  for (const auto& c : refused) {
    // The picture from the accepted stretch above is removed, so a count of 0 after each case
    // shows that the refusal wrote nothing.
    files.files.erase("out/x.svg");
    err.str("");
    EXPECT_EQ(plot_command(PlotOptions{"in/X_7.dat", "out/x.svg", c.from, c.to}, env),
              exit_status::kUsage)
        << c.message;
    EXPECT_THAT(err.str(), HasSubstr(c.message));
    EXPECT_EQ(files.files.count("out/x.svg"), 0u) << c.message;
  }
}

TEST_F(PlotCommandTest, UnwritableOutputIsAnError) {
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kOk);
  // The same run again, with its last operation, the write, failing.
  files.files.erase("out/x.svg");
  // The log is not cleared, so if the first run logged n operations, the second run's operations
  // are numbers n+1 to 2n, and failing at 2n hits its last one, the write.
  files.fail_at = 2 * static_cast<int>(files.log.size());
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kFileFailure);
  EXPECT_EQ(err.str(), "scenario-builder plot: cannot write out/x.svg: Input/output error\n");
}

TEST_F(PlotCommandTest, NameThatIsNotARouteIsAUsageError) {
  // A track plan's name matches no route name, so it is a usage error and nothing is drawn.
  EXPECT_EQ(plot("in/X_linea.dat"), exit_status::kUsage);
  EXPECT_THAT(err.str(), HasSubstr("in/X_linea.dat: neither a route file (ID_NUM.dat) nor a "
                                   "folder that holds one"));
  EXPECT_EQ(files.files.count("out/x.svg"), 0u);
}

}  // namespace
}  // namespace sb
