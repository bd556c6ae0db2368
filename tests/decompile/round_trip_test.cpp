// The round trip: compiled files back to sources that compile to the same
// bytes, for the built-in scenario, the generated long ones and randomised
// valid scenarios; damaged files refused, and foreign ones answered with
// comments on the rows concerned.
#include "decompile/round_trip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/random_scenario.h"
#include "bench/scenario_generator.h"
#include "decompile/round_trip_fixture.h"
#include "sources/file_names.h"
#include "support/compiled_scenario_fixture.h"

namespace sb {
namespace {

using testing::builtin;
using testing::bytes_of;
using testing::checked;
using testing::compile;
using testing::CompiledFiles;
using testing::report;

TEST(Decompile, BuiltinScenarioRoundTripsByteForByte) {
  const RoundTrip t = checked(builtin());
  EXPECT_TRUE(t.same()) << report(t);
  EXPECT_EQ(t.sources.scenario, kBuiltinScenario);
  EXPECT_EQ(t.sources.treno, kBuiltinTrain);
}

// The generated long lines carry slowdowns with their marks, abbattimento
// points, stations, signs and spans of every kind, and a curve every few
// hundred metres.
TEST(Decompile, GeneratedScenariosRoundTripByteForByte) {
  for (const Long length : {100000, 500000, 1000000}) {
    const GeneratedSources g = generate_sources(length);
    const CompiledFiles c = compile(g.line, g.train, "GEN", "9000");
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
    const CompiledFiles c = compile(g.line, g.train, "RND", std::to_string(seed));
    ASSERT_EQ(c.code, 0) << "seed " << seed << " is not valid\n" << g.line << g.train;
    const RoundTrip t = checked(c);
    ASSERT_TRUE(t.same()) << "seed " << seed << "\n"
                          << report(t) << t.sources.line.text() << t.sources.train.text();
    const CompiledFiles again =
        compile(t.sources.line.text(), t.sources.train.text(), "RND", std::to_string(seed));
    const RoundTrip second = checked(again);
    EXPECT_EQ(second.sources.line.text(), t.sources.line.text()) << "seed " << seed;
    EXPECT_EQ(second.sources.train.text(), t.sources.train.text()) << "seed " << seed;
  }
}

// Damaged files are refused with the file, the record and the byte offset;
// files that decode but that no source gives come out with comments on the
// rows concerned, and never crash.
TEST(Decompile, DamagedAndForeignFiles) {
  const CompiledFiles good = builtin();
  struct Damage {
    CompiledFileKind kind;
    CompiledFiles files;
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
    ASSERT_FALSE(round_trip(bytes_of(d.files), &t, &refused));
    EXPECT_EQ(refused.kind, d.kind);
    EXPECT_FALSE(refused.error.reason.empty());
  }

  // Cells of kinds no row makes, values out of step, a sign naming no item.
  CompiledFiles foreign = good;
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

}  // namespace
}  // namespace sb
