// The plan: the note in place of a missing track plan, and station names
// that never overlap, however crowded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "views/plot/label_placement.h"
#include "views/plot/plot.h"
#include "views/plot/plot_fixture.h"

namespace sb {
namespace {

using namespace testing;
using ::testing::HasSubstr;

TEST(PlotPlan, MissingPlanLeavesANote) {
  PlotData d = small_scenario();
  d.plan.reset();
  d.plan_note = "No track plan: out/X_linea.dat was not found beside the route file.";
  const std::string svg = draw_scenario(d);
  EXPECT_THAT(svg, HasSubstr(">No track plan: out/X_linea.dat was not found beside the route "
                             "file.<"));
  EXPECT_EQ(occurrences(svg, ">Pieve<"), 1u) << "named on the profile only";
}

TEST(PlotPlan, CrowdedNamesOnThePlanNeverOverlap) {
  const std::string svg = draw_scenario(crowded_scenario());
  std::vector<Box> labels;  // the pale boxes behind the station names
  std::vector<Box> dots;
  Box frame;
  for (const std::string& rect : tags(svg, "rect")) {
    if (has_attribute(rect, "rx", "3")) labels.push_back(box_of_rect(rect));
    if (has_attribute(rect, "fill", "#fbfbf8")) frame = box_of_rect(rect);
  }
  for (const std::string& circle : tags(svg, "circle")) {
    if (!has_attribute(circle, "r", "5.5")) continue;
    const double x = number_attribute(circle, "cx"), y = number_attribute(circle, "cy");
    dots.push_back({x - 6, y - 6, x + 6, y + 6});
  }
  ASSERT_EQ(dots.size(), 80u);
  EXPECT_GT(labels.size(), 5u);
  EXPECT_LT(labels.size(), 80u) << "names without room are left out";
  // The output rounds to 0.1 px: boxes that touch may seem to overlap by that.
  const auto shrunk = [](Box b) { return Box{b.x0 + 0.1, b.y0 + 0.1, b.x1 - 0.1, b.y1 - 0.1}; };
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_TRUE(labels[i].within(frame)) << "label " << i;
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      EXPECT_FALSE(shrunk(labels[i]).overlaps(labels[j])) << "labels " << i << " and " << j;
    }
    for (const Box& dot : dots) EXPECT_FALSE(shrunk(labels[i]).overlaps(dot)) << "label " << i;
  }
}

}  // namespace
}  // namespace sb
