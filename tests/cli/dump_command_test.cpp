// `dump`: a compiled file printed, or refused with its name, record and
// offset; a route file read for people with the item file beside it and the
// filters; the usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "compiler/compiled_files.h"
#include "support/command_run.h"
#include "support/compiled_samples.h"
#include "support/document_lines.h"
#include "views/dump.h"

namespace sb {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using testing::small_items;
using testing::small_route;
using testing::small_track_plan;
using ::testing::StartsWith;

std::vector<std::string> lines_of(const std::string& text) {
  return testing::output_lines(text);
}

// ---- Any compiled file ----

struct DumpCommandTest : ::testing::Test, testing::CommandRun {
  // The subcommand is called directly with its options, without any parsing of the command line;
  // JSON is off unless asked for.
  int dump(const std::string& file, bool json = false) {
    return dump_command(DumpOptions{file, json}, env);
  }
};

TEST_F(DumpCommandTest, PrintsTheTableOrTheJson) {
  files.files["d/X_1.dat"] = serialize_route(small_route());
  EXPECT_EQ(dump("d/X_1.dat"), exit_status::kOk);
  // The expected text is the readable table with no item file (nullptr) and no filters ({}), which
  // is what a lone route file gives.
  EXPECT_EQ(out.str(), readable_route_table(small_route(), nullptr, {}))
      << "a route file is shown for people";
  EXPECT_EQ(err.str(), "");

  // Out is emptied so that the JSON parse sees only the second run's output.
  out.str("");
  files.files["d/X_linea.dat"] = serialize_track_plan(small_track_plan());
  EXPECT_EQ(dump("d/X_linea.dat", true), exit_status::kOk);
  EXPECT_EQ(json::parse(out.str()).at("kind"), "track_plan");
}

TEST_F(DumpCommandTest, RefusedFileIsAnErrorNamingFileRecordAndOffset) {
  // One byte past the last whole record damages the file. The refusal names the record and offset
  // where reading stopped, and it prints nothing to out.
  files.files["X_1.dat"] = serialize_route(small_route()) + "x";
  EXPECT_EQ(dump("X_1.dat"), exit_status::kFileFailure);
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(err.str(), StartsWith("scenario-builder dump: X_1.dat: not a valid route file: "
                                    "record 3, byte offset 45: "));
}

TEST_F(DumpCommandTest, UnreadableFileGivesTheReason) {
  EXPECT_EQ(dump("missing/X_1.sim"), exit_status::kFileFailure);
  // The message carries the reason given by the file system, word for word.
  EXPECT_EQ(err.str(),
            "scenario-builder dump: cannot read missing/X_1.sim: No such file or directory\n");
}

TEST_F(DumpCommandTest, UnknownNameIsAUsageError) {
  files.files["X_1.txt"] = "";
  // The name alone decides: a name that is not a compiled file's is a usage error. The empty log
  // shows the file was never opened.
  EXPECT_EQ(dump("X_1.txt"), exit_status::kUsage);
  EXPECT_THAT(err.str(), HasSubstr("X_1.txt: not the name of a compiled file"));
  EXPECT_THAT(err.str(), HasSubstr("Usage: scenario-builder dump FILE [--json]"));
  EXPECT_TRUE(files.log.empty()) << "nothing is read";
}

TEST_F(DumpCommandTest, CommandLineReachesTheSubcommand) {
  files.files["X_1.sim"] = serialize_items(small_items());
  // Here the whole command line goes through run, so this also checks that --json reaches the dump
  // options.
  EXPECT_EQ(run({"dump", "X_1.sim", "--json"}), exit_status::kOk);
  EXPECT_EQ(json::parse(out.str()).at("records").size(), 87u);
}

// ---- A route file for people ----

struct ReadableDumpCommand : ::testing::Test, testing::CommandRun {
  // One readable scenario serves every test, holding both the route and the items the filters pick
  // from.
  testing::ReadableScenario s;

  // The subcommand's name is put in front, so each case lists only the file and its options.
  int dump(std::vector<const char*> args) {
    args.insert(args.begin(), "dump");
    return run(std::move(args));
  }
};

TEST_F(ReadableDumpCommand, ReadsTheItemFileBesideTheRouteAndTakesTheFilters) {
  files.files["d/X_1.dat"] = serialize_route(s.percorso);
  files.files["d/X_1.sim"] = serialize_items(s.oggetti);
  // The kind and the two bounds combine, leaving two lines. The name "(Galleria)" comes out
  // because the item file beside the route is read.
  EXPECT_EQ(dump({"d/X_1.dat", "--kind", "sign", "--from", "0.1", "--to", "0.2"}),
            exit_status::kOk);
  EXPECT_EQ(lines_of(out.str()).size(), 2u);
  EXPECT_THAT(out.str(), HasSubstr("(Galleria)"));
  EXPECT_EQ(err.str(), "");

  // The start of one kind's name is that kind.
  out.str("");
  // "station" is only the start of a kind's name, and since only one kind starts that way, it
  // picks that kind.
  EXPECT_EQ(dump({"d/X_1.dat", "--kind", "station"}), exit_status::kOk);
  EXPECT_EQ(lines_of(out.str()).size(), 2u);
  EXPECT_THAT(out.str(), HasSubstr("station end mark"));
  EXPECT_EQ(err.str(), "");

  out.str("");
  EXPECT_EQ(dump({"d/X_1.dat", "--raw"}), exit_status::kOk);
  // --raw gives the plain route table, which is built from the route alone.
  EXPECT_EQ(out.str(), route_table(s.percorso));
}

// The item file is read for people too, and --raw gives its records.
TEST_F(ReadableDumpCommand, ItemFileForPeopleOrAsItsRecords) {
  files.files["d/X_1.sim"] = serialize_items(s.oggetti);
  const struct {
    std::vector<const char*> args;
    std::string expected;
  } cases[] = {
      {{"d/X_1.sim"}, readable_items_table(s.oggetti)},
      {{"d/X_1.sim", "--json"}, readable_items_json(s.oggetti)},
      {{"d/X_1.sim", "--raw"}, item_table(s.oggetti)},
      {{"d/X_1.sim", "--raw", "--json"}, items_json(s.oggetti)},
  };
  // Out is emptied before each case, so each expected text is matched whole, with nothing left
  // over from the case before.
  for (const auto& c : cases) {
    out.str("");
    EXPECT_EQ(dump(c.args), exit_status::kOk);
    EXPECT_EQ(out.str(), c.expected) << c.args.size();
  }
  // The readable item table points back to the source row that made the item.
  EXPECT_THAT(readable_items_table(s.oggetti), HasSubstr("station (stazione row 1)"));
  EXPECT_EQ(err.str(), "");

  // Refused for people as with --raw: empty, or cut short.
  files.files["e/X_1.sim"] = "";
  // Keeping only the first 40 bytes leaves the first record short, which is refused at record 1,
  // byte offset 39.
  files.files["c/X_1.sim"] = serialize_items(s.oggetti).substr(0, 40);
  // Both the raw and the JSON forms refuse an empty or short item file the same way, and neither
  // prints anything before the refusal.
  for (const char* raw : {"--raw", "--json"}) {
    out.str("");
    err.str("");
    EXPECT_EQ(dump({"e/X_1.sim", raw}), exit_status::kFileFailure);
    EXPECT_THAT(err.str(), HasSubstr("e/X_1.sim: the file is empty (0 bytes)"));
    EXPECT_EQ(dump({"c/X_1.sim", raw}), exit_status::kFileFailure);
    EXPECT_THAT(err.str(), HasSubstr("c/X_1.sim: not a valid item file: record 1, byte offset 39"));
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(ReadableDumpCommand, RefusalsAndUsageErrors) {
  files.files["d/X_1.dat"] = serialize_route(s.percorso);
  files.files["d/X_1.sim"] = serialize_items(s.oggetti).substr(0, 40);
  // A readable route dump needs the item file beside it, so a short item file makes the route
  // file's dump fail too, naming the item file.
  EXPECT_EQ(dump({"d/X_1.dat"}), exit_status::kFileFailure);
  EXPECT_THAT(err.str(), HasSubstr("d/X_1.sim: not a valid item file: record 1, byte offset 39"));

  // An empty route file is refused even when the item file is not used (--raw) or another view is
  // asked for (--changes).
  for (const char* raw : {"--raw", "--changes"}) {
    err.str("");
    files.files["e/X_1.dat"] = "";
    EXPECT_EQ(dump({"e/X_1.dat", raw}), exit_status::kFileFailure);
    EXPECT_THAT(err.str(), HasSubstr("e/X_1.dat: the file is empty (0 bytes)"));
  }

  err.str("");
  // An unknown kind is a usage error whose message names the kinds there are, "signal" among them.
  EXPECT_EQ(dump({"d/X_1.dat", "--kind", "tunnel"}), exit_status::kUsage);
  EXPECT_THAT(err.str(), HasSubstr("no such kind"));
  EXPECT_THAT(err.str(), HasSubstr("\"signal\""));

  err.str("");
  // A start shared by several kinds picks none of them, and the message lists each kind that
  // matches.
  EXPECT_EQ(dump({"d/X_1.dat", "--kind", "slowdown"}), exit_status::kUsage);
  EXPECT_EQ(err.str(),
            "scenario-builder dump: --kind slowdown: the start of several kinds: \"slowdown end\" "
            "\"slowdown start\" \"slowdown warning point\"; give more of the name\n");

  err.str("");
  files.files["d/X_1.sim"] = serialize_items(s.oggetti);
  // --changes applies to route files only, so asking for it on an item file is a usage error that
  // prints nothing.
  EXPECT_EQ(dump({"d/X_1.sim", "--changes"}), exit_status::kUsage);
  EXPECT_THAT(err.str(), HasSubstr("do not apply to item file"));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace sb
