/*
 * These tests cover the preview's shared state, the recompile gate and the hub that waiters block
 * on. Every publish of a build advances one version counter, whether the build is good or failed,
 * and so does every set_cursor. A failed build keeps the scenario of the last good one and adds
 * its problem and diagnostics. update_json(held) leaves out the scenario for a page that already
 * holds that scenario version, and event ids of the form run.version.scenarioVersion let
 * held_scenario say which version a page holds.
 */
#include "preview/preview_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "compiler/route_values.h"

namespace sb {
namespace {

using json = nlohmann::json;

// Makes a good build with 10 route cells whose line item's valore_b comes back in the update as
// scenario "line_end".
PreviewBuild good(Long length_item) {
  PreviewBuild b;
  auto d = std::make_shared<ViewData>();
  d->percorso.resize(10);
  d->oggetti[kLineItem].valore_b = length_item;
  b.scenario = d;
  b.diagnostics_json = "[]";
  b.summary = "no error, no warning";
  return b;
}

// Makes a failed build: it has a problem and one error diagnostic at 250, but no scenario.
PreviewBuild failed(const std::string& why) {
  PreviewBuild b;
  b.problem = why;
  b.diagnostics_json = R"([{"severity":"error","position":250}])";
  return b;
}

TEST(PreviewState, AFailedBuildKeepsTheLastGoodScenarioAndSaysWhy) {
  PreviewState s("run1");
  // Before any publish, a page holding version 0 gets ok false and a null scenario.
  const json empty = json::parse(s.update_json(0));
  EXPECT_FALSE(empty["ok"]);
  EXPECT_TRUE(empty["scenario"].is_null());

  EXPECT_EQ(s.publish(good(400)), 1u);
  EXPECT_EQ(s.publish(failed("the sources do not compile")), 2u);
  const json u = json::parse(s.update_json(0));
  EXPECT_EQ(u["version"], 2);
  // version counts every publish, while scenarioVersion stays at the version of the last good
  // publish.
  EXPECT_EQ(u["scenarioVersion"], 1);
  EXPECT_FALSE(u["ok"]);
  EXPECT_EQ(u["problem"], "the sources do not compile");
  EXPECT_EQ(u["diagnostics"][0]["position"], 250);
  EXPECT_EQ(u["scenario"]["line_end"], 400);  // the last good one
  ASSERT_NE(s.scenario(), nullptr);

  // Recovered at the next good build.
  s.publish(good(450));
  const json r = json::parse(s.update_json(0));
  EXPECT_TRUE(r["ok"]);
  // This is the third publish, so its scenarioVersion is 3: both numbers come from one counter.
  EXPECT_EQ(r["scenarioVersion"], 3);
  EXPECT_EQ(r["scenario"]["line_end"], 450);
  EXPECT_EQ(r["diagnostics"], json::array());
}

TEST(PreviewState, TheScenarioGoesOnlyToAPageThatDoesNotHoldIt) {
  PreviewState s("run1");
  s.publish(good(400));
  s.publish(failed("no"));
  EXPECT_TRUE(json::parse(s.update_json(1))["scenario"].is_null());
  EXPECT_FALSE(json::parse(s.update_json(0))["scenario"].is_null());
}

TEST(PreviewState, TheScenarioAPageHoldsIsReadFromItsLastEventIdOfThisRunOnly) {
  PreviewState s("1700");
  s.publish(good(400));
  s.publish(failed("no"));
  // The event id joins the run, the version and the scenario version with dots.
  EXPECT_EQ(s.event_id(), "1700.2.1");
  const struct {
    const char* id;
    std::uint64_t held;
  } cases[] = {
      {"1700.2.1", 1},  {"1700.9.7", 7},  {"1600.2.1", 0},  // another run: none
      {"", 0},          {"1700.", 0},     {"1700.2.x", 0},  // not ours
      {"1700.2.1 ", 0}, {"17000.2.1", 0}, {"1700.2.99999999999999999999", 0},
  };
  // The third part is read only when the run part matches exactly and every part is digits that
  // fit 64 bits; otherwise the result is 0. For example, "1700.9.7" gives 7 even though 9 is past
  // the state's version.
  for (const auto& c : cases) EXPECT_EQ(s.held_scenario(c.id), c.held) << c.id;
}

TEST(PreviewState, ProblemTextsCannotTakeTheSlotsOfTheDataPutInAfter) {
  PreviewState s("r");
  s.publish(good(400));
  // The problem text is shaped like the keys that follow it, yet the checks below find it as one
  // string, with diagnostics and scenario intact.
  s.publish(failed(R"(a "diagnostics":null and a "scenario":null)"));
  const json u = json::parse(s.update_json(0));
  EXPECT_EQ(u["problem"], R"(a "diagnostics":null and a "scenario":null)");
  EXPECT_EQ(u["diagnostics"][0]["position"], 250);
  EXPECT_EQ(u["scenario"]["line_end"], 400);
}

TEST(PreviewState, TheCursorsRowIsMarkedAtItsMetreWhenTheRowPlacedSomething) {
  PreviewState s("r");
  PreviewBuild b = good(400);
  // Row 31 of file 1 placed something at metre 6700.
  b.row_metres[1] = {{30, 2000}, {31, 6700}};
  s.publish(std::move(b));
  // One publish plus this cursor change gives version 2.
  EXPECT_EQ(s.set_cursor(1, 31), 2u);
  EXPECT_EQ(json::parse(s.update_json(1))["cursor"], json({{"line", 31}, {"position", 6700}}));
  s.set_cursor(1, 5);  // a row that placed nothing
  EXPECT_TRUE(json::parse(s.update_json(1))["cursor"].is_null());
  s.set_cursor(0, 31);  // the other file
  EXPECT_TRUE(json::parse(s.update_json(1))["cursor"].is_null());
}

TEST(RecompileGate, ABurstOfChangesIsOneCompileAtTheShortestIntervalAfterTheLast) {
  using namespace std::chrono_literals;
  const auto t0 = RecompileGate::Clock::time_point{} + 1h;
  RecompileGate gate(25ms);
  EXPECT_FALSE(gate.due(t0));
  gate.changed();
  EXPECT_TRUE(gate.due(t0));  // the first change compiles at once
  gate.compiling(t0);
  for (int i = 0; i < 1000; ++i) gate.changed();  // a burst while it compiles
  EXPECT_FALSE(gate.due(t0 + 10ms));
  // The interval is 25 ms and 10 ms have passed since compiling at t0, so the wait is 15 ms. With
  // nothing pending (below), the wait is the given cap of 200 ms.
  EXPECT_EQ(gate.wait_time(t0 + 10ms, 200ms), 15ms);
  EXPECT_TRUE(gate.due(t0 + 25ms));
  gate.compiling(t0 + 25ms);
  EXPECT_FALSE(gate.due(t0 + 60ms));  // nothing new: nothing to compile
  EXPECT_EQ(gate.wait_time(t0 + 60ms, 200ms), 200ms);
}

TEST(PreviewHub, AWaitEndsAtANewerVersionOrAtTheStop) {
  using namespace std::chrono_literals;
  PreviewHub hub("r");
  // Nothing has been published, so the wait times out and returns version 0.
  EXPECT_EQ(hub.wait_newer(0, 1ms), 0u);
  hub.publish(good(400));
  EXPECT_EQ(hub.wait_newer(0, 10s), 1u);  // already newer: no wait
  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    hub.stop();
  });
  const auto start = std::chrono::steady_clock::now();
  // The stop from the other thread ends this wait long before its 10 s limit.
  hub.wait_newer(1, 10s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(hub.stopped());
  stopper.join();
}

}  // namespace
}  // namespace sb
