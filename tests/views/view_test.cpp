// `view`: a compiled scenario as one self-contained HTML page.
#include "views/view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "compiler/route_model.h"
#include "compiler/track_plan.h"
#include "support/track_steps.h"
#include "support/view_page_data.h"

namespace sb {
namespace {

using nlohmann::json;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

json page_data(const std::string& page) {
  return testing::view_page_data(page);
}

// The page's own script: its files joined into one function called at once,
// so that nothing they declare becomes a global of the page, with the part
// that starts the viewer last, after every constant the others declare; and
// the data it reads beside the scenario's.
TEST(ViewPage, ScriptPartsShareOneScopeAndTheStartComesLast) {
  const std::string page = view_page(ViewData{});
  const std::size_t open = page.rfind("<script>");
  const std::size_t close = page.rfind("</script>");
  ASSERT_NE(open, std::string::npos);
  ASSERT_LT(open, close);
  const std::string script = page.substr(open + 8, close - open - 8);
  EXPECT_THAT(script, HasSubstr("\n(function () {\n'use strict';\n"));
  EXPECT_THAT(script, EndsWith("\nstartViewer();\n})();\n"));
  EXPECT_EQ(script.compare(script.rfind("// ---- "), 20, "// ---- main.js ----"), 0);
  EXPECT_EQ(page_data(page).at("cell_length"), kCellLength);
}

TEST(ViewPage, TimetableFasterThanTheLimitsIsMarked) {
  // 10 km at 60 km/h need 600 s; the timetable gives 300 s.
  ViewData d;
  d.percorso.assign(400, cella{});
  for (cella& c : d.percorso) c.velocita = 12;
  d.oggetti[1] = {1, 0, 0, 0, 0, "A", 0, 0, 0, 0, 0, 0, 0, 0, 0, 8 * 3600};
  d.oggetti[2] = {1, 0, 0, 10000, 0, "B", 0, 0, 0, 0, 0, 0, 0, 0, 0, 8 * 3600 + 300};
  const json stretches = page_data(view_page(d)).at("stretches");
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_TRUE(stretches.at(0).at(1).get<bool>());
  EXPECT_EQ(stretches.at(0).at(2),
            "the timetable gives 5 min 0 s; the speed limits need at least 10 min 0 s");
  // The two times, which the page words in its language.
  EXPECT_EQ(stretches.at(0).at(4), "5 min 0 s");
  EXPECT_EQ(stretches.at(0).at(5), "10 min 0 s");
  // The fastest run ends at B, 600 s after A (in tenths of a second).
  const json& run = stretches.at(0).at(3);
  EXPECT_EQ(run.at(run.size() - 2), 10000);
  EXPECT_EQ(run.at(run.size() - 1), (8 * 3600 + 600) * 10);
}

// The live preview's page: the same page, marked live, whose scripts run by
// a nonce and may connect to their server; and the scenario's JSON made in
// two parts is the JSON made at once, with or without a plan, whatever the
// texts hold.
TEST(ViewPage, TheLivePageAndTheJsonInTwoParts) {
  ViewData d;
  d.percorso.assign(40, cella{});
  d.oggetti[1] = {1, 0, 0, 500, 0, R"(A "plan":null,"plan_note":null)", 0, 0, 0, 0, 0,
                  0, 0, 0, 0,   0};
  d.source = R"("plan":null,"plan_note":null)";
  EXPECT_EQ(view_json(d, view_plan_json(d)), view_json(d));
  constexpr auto kDouble = TrackValueType::kDouble;
  d.plan_x = std::vector<TrackValue>(3, TrackValue{kDouble, 0});
  d.plan_y = std::vector<TrackValue>{{kDouble, 0}, {kDouble, 100}, {kDouble, 200}};
  EXPECT_EQ(view_json(d, view_plan_json(d)), view_json(d));
  EXPECT_THAT(view_json(d), HasSubstr("\"plan\":[["));

  const std::string live = live_view_page(d, "abc123");
  EXPECT_THAT(live, HasSubstr("<html lang=\"en\" data-live=\"1\">"));
  EXPECT_THAT(live, HasSubstr("content=\"" + live_page_policy("abc123") + "\""));
  EXPECT_THAT(live, HasSubstr("<script nonce=\"abc123\">"));
  EXPECT_THAT(live, Not(HasSubstr("<script>")));
  EXPECT_THAT(live, Not(HasSubstr("'unsafe-inline'; style")));  // no inline script allowed
  EXPECT_NE(view_page(d).find("<html lang=\"en\">"), std::string::npos);
}

// The distance of point k from the segment between points i and j.
double off_chord(const testing::TrackPoints& p, std::size_t i, std::size_t j, std::size_t k) {
  const double dx = p.x[j].value - p.x[i].value, dy = p.y[j].value - p.y[i].value;
  const double qx = p.x[k].value - p.x[i].value, qy = p.y[k].value - p.y[i].value;
  const double t = std::clamp((qx * dx + qy * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(qx - t * dx, qy - t * dy);
}

TEST(PlanOutline, FewPointsWithinTheToleranceAndBreaksWhereThePlanHasNone) {
  TrackPlan t;
  t.allocate(9000);
  t.set_integer(0, 0, 0);
  t.set_integer(1, 0, 1);
  t.add_straight(2, 2000);
  t.add_curve(2001, 3000, 0.003);  // the tightest curve a source can give
  t.add_curve(3001, 4000, -0.002);
  t.add_straight(4001, 9000 - 2);
  testing::TrackPoints p = testing::all_points(t);

  const std::vector<std::vector<std::size_t>> runs = plan_outline(p.x, p.y, 0.5);
  ASSERT_EQ(runs.size(), 1u);  // the last two points are empty
  const std::vector<std::size_t>& kept = runs[0];
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_EQ(kept.back(), 8998u);
  EXPECT_LT(kept.size(), 200u);
  for (std::size_t k = 1; k < kept.size(); ++k) {
    for (std::size_t m = kept[k - 1] + 1; m < kept[k]; ++m)
      ASSERT_LE(off_chord(p, kept[k - 1], kept[k], m), 0.5) << "metre " << m;
  }

  // A point that is not there, or not a finite number, splits the plan.
  p.x[5000] = TrackValue{};
  p.y[6000].value = std::nan("");
  p.x[7000].value = 1e300;
  const std::vector<std::vector<std::size_t>> split = plan_outline(p.x, p.y, 0.5);
  ASSERT_EQ(split.size(), 4u);
  EXPECT_EQ(split[0].back(), 4999u);
  EXPECT_EQ(split[1].front(), 5001u);
  EXPECT_EQ(split[3].front(), 7001u);
}

}  // namespace
}  // namespace sb
