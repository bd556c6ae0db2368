// The round trip of compiled files for the tests of the decompiler and of
// the round trip itself.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "decompile/round_trip.h"
#include "support/compiled_scenario_fixture.h"
#include "translation/language.h"

namespace sb::testing {

inline CompiledBytes bytes_of(const CompiledFiles& c) {
  CompiledBytes b{c.route, c.items, std::nullopt};
  if (c.track_plan) b.track_plan = *c.track_plan;
  return b;
}

// The round trip of files that the decoders accept.
inline RoundTrip checked(const CompiledFiles& c) {
  RoundTrip t;
  RefusedFile refused;
  EXPECT_TRUE(round_trip(bytes_of(c), &t, &refused)) << refused.error.reason;
  return t;
}

// What a round trip found, for a failure's message.
inline std::string report(const RoundTrip& t) {
  std::string s;
  for (const Difference& d : t.differences) s += d.text + "\n";
  for (const Message& r : t.records) s += english().say(r) + "\n";
  for (const RecordedCode& c : t.codes)
    s += "code " + std::to_string(c.code) + " " + english().say(c.message) + "\n";
  for (const PassCode& c : t.pass_codes) s += "pass code " + std::to_string(c.code) + "\n";
  return s;
}

}  // namespace sb::testing
