// The walk over a track plan's type codes given piece by piece: whatever
// the cuts between the pieces, it agrees with the walk over the whole file.
#include "readback/compiled_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/compiled_scenario_fixture.h"

namespace sb {
namespace {

TEST(TrackPlanShape, AgreesWithTheWholeFileWalkForEveryCut) {
  const std::string good = *testing::small_compiled_scenario().track_plan;
  std::string bad_code = good;
  bad_code[0] = 9;  // the first value's type code
  std::string odd = good;
  odd += std::string("\x00\x00", 2);  // one value more: not a pair
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a plan of the compiler", good},
      {"a bad type code", bad_code},
      {"cut 1 byte short", good.substr(0, good.size() - 1)},
      {"cut 3 bytes short", good.substr(0, good.size() - 3)},
      {"cut 9 bytes short", good.substr(0, good.size() - 9)},
      {"values not in pairs", odd},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    FormatError e;
    const bool whole = track_plan_is_well_formed(c.bytes, &e);
    for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      TrackPlanShape shape;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        shape.walk(std::string_view(c.bytes).substr(at, piece));
      EXPECT_EQ(shape.complete(), whole) << c.what << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace sb
