// The decompiler and its round trip: compiled files back to sources that
// compile to the same bytes, for the built-in scenario, the generated long
// ones, randomised valid scenarios and sources of odd shape; the choices
// among equivalent sources; damaged and hostile files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bench/random_scenario.h"
#include "bench/scenario_generator.h"
#include "cli/commands.h"
#include "compiler/compile_step.h"
#include "compiler/compiled_files.h"
#include "compiler/memory_sources.h"
#include "decompile/round_trip.h"
#include "sources/file_names.h"
#include "sources/line_source.h"
#include "sources/train_source.h"
#include "support/document_lines.h"
#include "support/memory_file_system.h"

namespace sb {
namespace {

struct Compiled {
  std::string route;
  std::string items;
  std::optional<std::string> track_plan;
  Long code = 0;

  CompiledBytes bytes() const {
    CompiledBytes b{route, items, std::nullopt};
    if (track_plan) b.track_plan = *track_plan;
    return b;
  }
};

Compiled compile(const std::string& line, const std::string& train,
                 const std::string& scenario = kBuiltinScenario,
                 const std::string& treno = kBuiltinTrain, bool track_plan = true) {
  RouteModel m;
  m.scenario = scenario;
  m.treno = treno;
  InMemorySources sources(&line, &train);
  const CompileOutcome o =
      memorizza_percorso(m, sources, track_plan ? TrackPlanOutput::kWrite : TrackPlanOutput::kOmit);
  EXPECT_TRUE(o.complete());
  Compiled c;
  c.route = serialize_route(m.percorso);
  c.items = serialize_items(m.oggetti);
  if (track_plan) c.track_plan = serialize_track_plan(m.tracciato);
  c.code = m.codice_errore;
  return c;
}

Compiled builtin() {
  return compile(document_text(dati_linea()), document_text(dati_treno()));
}

RoundTrip checked(const Compiled& c) {
  RoundTrip t;
  RefusedFile refused;
  EXPECT_TRUE(round_trip(c.bytes(), &t, &refused)) << refused.error.reason;
  return t;
}

std::string report(const RoundTrip& t) {
  std::string s;
  for (const Difference& d : t.differences) s += d.text + "\n";
  for (const std::string& r : t.records) s += r + "\n";
  for (const RecordedCode& c : t.codes)
    s += "code " + std::to_string(c.code) + " " + c.message + "\n";
  for (const PassCode& c : t.pass_codes) s += "pass code " + std::to_string(c.code) + "\n";
  return s;
}

TEST(Decompile, BuiltinScenarioRoundTripsByteForByte) {
  const RoundTrip t = checked(builtin());
  EXPECT_TRUE(t.same()) << report(t);
  EXPECT_EQ(t.sources.scenario, kBuiltinScenario);
  EXPECT_EQ(t.sources.treno, kBuiltinTrain);
}

// The built-in sources come back as they are written, but for what the
// compiled files cannot hold: a position within a cell, a field that the
// first station has cleared, a time of a signal whose sx is not 2.
TEST(Decompile, BuiltinSourcesComeBackAsWrittenButForWhatIsNotStored) {
  const RoundTrip t = checked(builtin());
  const std::vector<std::string> line = testing::text_lines(t.sources.line.text());
  const std::vector<std::string> train = testing::text_lines(t.sources.train.text());
  std::vector<std::string> want_line = testing::text_lines(document_text(dati_linea()));
  std::vector<std::string> want_train = testing::text_lines(document_text(dati_treno()));
  ASSERT_EQ(want_line[154], "indicatori_vmax,  5175,  90,  95,  100,  0,  ,  ,  ,  0");
  want_line[154] = "indicatori_vmax,  5150,  90,  95,  100,  0,  ,  ,  ,  0";
  ASSERT_EQ(want_train[12], "velocita,    5175,    95");
  want_train[12] = "velocita,    5200,    95";
  ASSERT_EQ(want_train[28].substr(0, 34), "stazione,       0,  7,  700,  0, 1");
  want_train[28][33] = '0';
  ASSERT_EQ(want_train[95], "segnale,   57700,   1, 3, 1,  0, 0,    0,  0,0,0, 255");
  want_train[95] = "segnale,   57700,   1, 3, 1,  0, 0,    0,  0,0,0, 0";
  EXPECT_EQ(line, want_line);
  EXPECT_EQ(train, want_train);
}

// The generated long lines carry slowdowns with their marks, abbattimento
// points, stations, signs and spans of every kind, and a curve every few
// hundred metres.
TEST(Decompile, GeneratedScenariosRoundTripByteForByte) {
  for (const Long length : {100000, 500000, 1000000}) {
    const GeneratedSources g = generate_sources(length);
    const Compiled c = compile(g.line, g.train, "GEN", "9000");
    ASSERT_EQ(c.code, 0);
    const RoundTrip t = checked(c);
    EXPECT_TRUE(t.same()) << length << "\n" << report(t);
  }
}

// How many random scenarios the property is held on: a modest number here,
// more in CI (SCENARIO_BUILDER_ROUND_TRIPS).
std::uint64_t random_count() {
  const char* v = std::getenv("SCENARIO_BUILDER_ROUND_TRIPS");
  return v != nullptr ? std::strtoull(v, nullptr, 10) : 100;
}

// Every random valid scenario comes back byte for byte, and decompiling the
// compile of its decompiled sources gives the same sources again.
TEST(Decompile, RandomValidScenariosRoundTripAndReachAFixedPoint) {
  const std::uint64_t count = random_count();
  for (std::uint64_t seed = 1; seed <= count; ++seed) {
    const GeneratedSources g = random_scenario(seed);
    const Compiled c = compile(g.line, g.train, "RND", std::to_string(seed));
    ASSERT_EQ(c.code, 0) << "seed " << seed << " is not valid\n" << g.line << g.train;
    const RoundTrip t = checked(c);
    ASSERT_TRUE(t.same()) << "seed " << seed << "\n"
                          << report(t) << t.sources.line.text() << t.sources.train.text();
    const Compiled again =
        compile(t.sources.line.text(), t.sources.train.text(), "RND", std::to_string(seed));
    const RoundTrip second = checked(again);
    EXPECT_EQ(second.sources.line.text(), t.sources.line.text()) << "seed " << seed;
    EXPECT_EQ(second.sources.train.text(), t.sources.train.text()) << "seed " << seed;
  }
}

// The built-in sources as an author may write them: other spacing, comments
// between the rows, keywords in capitals where the reader ignores case. They
// compile to the same bytes as the built-in ones, and so decompile to the
// same sources.
TEST(Decompile, SourcesOfOddShapeComeBackInTheBuiltInShape) {
  const auto reshaped = [](const std::string& text, Source source) {
    std::string out;
    int i = 0;
    for (std::string line : testing::text_lines(text)) {
      ++i;
      for (std::size_t p; (p = line.find(",    ")) != std::string::npos;)
        line.replace(p, 5, " ,\t");
      for (std::size_t p; (p = line.find(",  ")) != std::string::npos;) line.replace(p, 3, ",");
      const bool header = !line.empty() && line[0] == '[';
      // The [generale] rows of the line source keep their letter case.
      const bool any_case = source == Source::kTrain || i > 9;
      if (!header && any_case) {
        const std::size_t end = line.find(',');
        for (std::size_t k = 0; k < end && k < line.size(); ++k)
          if (line[k] >= 'a' && line[k] <= 'z' && k % 2 == 0)
            line[k] = static_cast<char>(line[k] - 32);
      }
      if (!header && i % 7 == 0) out += "  -- checked on " + std::to_string(i) + " May\r\n";
      out += line + "\r\n";
    }
    return out;
  };
  const std::string line = reshaped(document_text(dati_linea()), Source::kLine);
  const std::string train = reshaped(document_text(dati_treno()), Source::kTrain);
  ASSERT_NE(line, document_text(dati_linea()));
  const Compiled odd = compile(line, train);
  ASSERT_EQ(odd.code, 0);
  EXPECT_EQ(odd.route, builtin().route);
  const RoundTrip t = checked(odd);
  EXPECT_TRUE(t.same()) << report(t);
  const RoundTrip plain = checked(builtin());
  EXPECT_EQ(t.sources.line.text(), plain.sources.line.text());
  EXPECT_EQ(t.sources.train.text(), plain.sources.train.text());
}

// A small scenario: a 20 km line with the given element rows, and a train
// with the given rows.
Compiled small(const std::string& line_rows, const std::string& train_rows,
               bool track_plan = true) {
  const std::string line =
      "[generale]\r\nlunghezza percorso,    20000\r\n[elementi]\r\npendenza,   0,    0\r\n" +
      line_rows + "[fine]\r\n";
  const std::string train =
      "[generale]\r\nvelocita,   0,    60\r\naderenza,   0,    80\r\n" + train_rows + "[fine]\r\n";
  return compile(line, train, "PROVA", "12", track_plan);
}

bool has_line(const DecompiledSource& s, const std::string& line) {
  const std::vector<std::string> lines = testing::text_lines(s.text());
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where several sources give the same bytes, one is chosen; where a value
// may be written or derived, the one that compiles back is kept. Each case
// round-trips, and comes back as the row given.
TEST(Decompile, ChoosesAmongEquivalentSources) {
  struct Case {
    const char* what;
    std::string line_rows;
    std::string train_rows;
    std::string expected_row;  // in the line source when it starts with a line keyword
    bool in_line;
  };
  const Case cases[] = {
      {"a speed stored as a fifth comes back as the multiple of 5", "",
       "velocita,  5000,  12\r\nvelocita,  6000,  13\r\n", "velocita,    5000,    10", false},
      {"the other one", "", "velocita,  5000,  12\r\nvelocita,  6000,  13\r\n",
       "velocita,    6000,    15", false},
      {"a position within a cell comes back at the cell's start", "",
       "segnale,  5010,  1, 3,1,0, 0,0, 0,0,0, 0\r\n",
       "segnale,    5000,   1, 3, 1,  0, 0,    0,  0,0,0, 0", false},
      {"a signal time from 1 to 100 is stored as 101", "",
       "segnale,  5000,  2, 3,1,0, 0,0, 0,0,0, 50\r\n",
       "segnale,    5000,   2, 3, 1,  0, 0,    0,  0,0,0, 101", false},
      {"a side of 10 and more, told by the approach codes", "",
       "segnale,  5000,  3, 3,1,0, 1,2, 0,0,0, 0\r\n",
       "segnale,    5000,   3, 3, 1,  0, 1,    2,  0,0,0, 0", false},
      {"an abbattimento point of 180 away from slowdowns is a row", "",
       "abbattimento,  9000,  180\r\n", "abbattimento,   9000,   180", false},
      {"a span 150 m after the one before is of kind 3",
       "montagna,  4000,  5000,  1\r\nmontagna,  5150,  6000,  1\r\n", "",
       "montagna,   5150,  6000,  3", true},
      {"a span 160 m after keeps its kind: its start moves within its cell",
       "montagna,  4000,  5000,  1\r\nmontagna,  5160,  6000,  1\r\n", "",
       "montagna,   5174,  6000,  1", true},
      {"a span right after another keeps its kind through an empty span",
       "montagna,  4000,  5000,  1\r\nmontagna,  5000,  0,  0\r\nmontagna,  5000,  6000,  2\r\n",
       "", "montagna,   5000,  4000,  0", true},
      {"a sign whose cell a station end took keeps its item",
       "cartello_indicatore,  10100,  (PRIMO)\r\ncartello_indicatore,  3000,  (SECONDO)\r\n",
       "stazione,  10000, 12, 400, 0,0,0, 0,0,0, 0,0,0, 0, 8,0,0, LAGO\r\n",
       "cartello_indicatore,  10100,   (PRIMO)", true},
      {"a slowdown starting in cell 31 after 1500 m keeps its warning point", "",
       "rallentamento,  1510,  60,  500,  0,  1,  0\r\n",
       "rallentamento,   1510,  60,  500,  0,  1,  0", false},
      {"a sign text with a comma is quoted", "cartello_indicatore,  3000,  \"(A, B)\"\r\n", "",
       "cartello_indicatore,  3000,   \"(A, B)\"", true},
  };
  for (const Case& c : cases) {
    const Compiled compiled = small(c.line_rows, c.train_rows);
    const RoundTrip t = checked(compiled);
    EXPECT_TRUE(t.same()) << c.what << "\n" << report(t);
    const DecompiledSource& s = c.in_line ? t.sources.line : t.sources.train;
    EXPECT_TRUE(has_line(s, c.expected_row)) << c.what << "\n" << s.text();
  }
}

// Without a track plan the sources have no curves, and compile, without a
// track plan, to the same two files.
TEST(Decompile, ScenarioWithoutTrackPlanRoundTripsWithoutCurves) {
  const Compiled c = compile(document_text(dati_linea()), document_text(dati_treno()),
                             kBuiltinScenario, kBuiltinTrain, false);
  const RoundTrip t = checked(c);
  EXPECT_TRUE(t.same()) << report(t);
  EXPECT_FALSE(t.sources.track_plan);
  EXPECT_EQ(t.sources.line.text().find("curva"), std::string::npos);
}

// Damaged files are refused with the file, the record and the byte offset;
// files that decode but that no source gives come out with comments on the
// rows concerned, and never crash.
TEST(Decompile, DamagedAndForeignFiles) {
  const Compiled good = builtin();
  struct Damage {
    CompiledFileKind kind;
    Compiled files;
  };
  Damage cut_route{CompiledFileKind::kRoute, good};
  cut_route.files.route.pop_back();
  Damage cut_items{CompiledFileKind::kItems, good};
  cut_items.files.items.resize(100);
  Damage bad_tag{CompiledFileKind::kTrackPlan, good};
  (*bad_tag.files.track_plan)[18] = 9;  // the type code of x(3)
  for (const Damage& d : {cut_route, cut_items, bad_tag}) {
    RoundTrip t;
    RefusedFile refused;
    ASSERT_FALSE(round_trip(d.files.bytes(), &t, &refused));
    EXPECT_EQ(refused.kind, d.kind);
    EXPECT_FALSE(refused.error.reason.empty());
  }

  // Cells of kinds no row makes, values out of step, a sign naming no item.
  Compiled foreign = good;
  std::uint64_t x = 12345;
  for (std::size_t i = 0; i < 400; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    foreign.route[(x >> 20) % foreign.route.size()] = static_cast<char>(x >> 56);
  }
  const RoundTrip t = checked(foreign);
  EXPECT_FALSE(t.same());
  EXPECT_FALSE(t.differences.empty());
  EXPECT_NE(t.sources.line.text().find("-- doubtful") + t.sources.train.text().find("-- doubtful"),
            2 * std::string::npos);
}

// Stations whose end mark no row can put where the item file says: past the
// route's last cell, and at the start of the line. Their approach codes
// would fall outside the route, where nothing may be read.
TEST(Decompile, StationsEndingOutsideTheRouteAreNamedNotRead) {
  Compiled c = builtin();
  std::array<oggetto, kItemCount> oggetti{};
  FormatError e;
  ASSERT_TRUE(decode_items(c.items, &oggetti, &e));
  oggetti[3].valore_b = 83886085;
  oggetti[5].valore_b = 0;
  c.items = serialize_items(oggetti);
  const RoundTrip t = checked(c);
  EXPECT_FALSE(t.same());
  std::string train;
  for (const DecompiledRow& r : t.sources.train.rows) train += r.doubt + "\n";
  EXPECT_NE(train.find("station item 3 ends at km 83886+085 (83886085 m, cell 1677721), past the "
                       "route's last cell 3380 (km 169+000)"),
            std::string::npos)
      << train;
  EXPECT_NE(train.find("station item 5 ends at km 0+000 (0 m, cell -1), at the start of the line"),
            std::string::npos)
      << train;
}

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

void put(testing::MemoryFileSystem& files, const std::string& dir, const Compiled& c) {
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
  const Compiled again =
      compile(files.files["src/BORGOLUCE_linea.txt"], files.files["src/BORGOLUCE_5127-.txt"]);
  EXPECT_EQ(again.route, builtin().route);
  EXPECT_EQ(again.items, builtin().items);
  EXPECT_EQ(again.track_plan, builtin().track_plan);

  // The author's sources are left alone without --force; --check writes
  // nothing.
  files.files["src/BORGOLUCE_linea.txt"] = "mine";
  const CommandRun kept = run(files, {"decompile", "in/BORGOLUCE_5127.dat", "-o", "src"});
  EXPECT_EQ(kept.status, exit_status::kFileFailure);
  EXPECT_EQ(files.files["src/BORGOLUCE_linea.txt"], "mine");
  const CommandRun checked_only = run(files, {"decompile", "in", "-o", "src", "--check"});
  EXPECT_EQ(checked_only.status, 0);
  EXPECT_EQ(files.files["src/BORGOLUCE_linea.txt"], "mine");
  EXPECT_EQ(run(files, {"decompile", "in", "-o", "src", "--force"}).status, 0);
  EXPECT_NE(files.files["src/BORGOLUCE_linea.txt"], "mine");
}

TEST(DecompileCommand, SaysWhatDiffersAndWhatIsDamaged) {
  testing::MemoryFileSystem files;
  Compiled changed = builtin();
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
