// The time-distance graph: the timetable against the fastest run the speed
// limits allow, and the note when the timetable gives no times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "views/plot/plot.h"
#include "views/plot/plot_fixture.h"

namespace sb {
namespace {

using namespace testing;
using ::testing::HasSubstr;

TEST(PlotTimetable, TimeDistanceGraphShowsTheTimetableAgainstTheLimits) {
  // Without times there is no graph, and the page says so.
  EXPECT_THAT(draw_scenario(small_scenario()), HasSubstr("gives no station a time"));

  // Borgo at 1 km 08:00:00, Caff\xE8 at 6 km 08:05:00: 5 km at 80 then 140
  // km/h needs at least 2:41. Pieve at 9.6 km 08:06:00 is given a minute for
  // 3.6 km (1 min 33 s at 140 km/h, 30 km/h over the slowdown not counted).
  PlotData d = small_scenario();
  d.oggetti.at(1).valore_d = 8 * 3600;
  d.oggetti.at(2).valore_d = 8 * 3600 + 300;
  d.oggetti.at(3).valore_d = 8 * 3600 + 360;
  const std::string svg = draw_scenario(d);
  EXPECT_THAT(svg, HasSubstr(">Time\xE2\x80\x93"
                             "distance graph<"));
  EXPECT_THAT(svg, HasSubstr("with no acceleration or braking: a lower bound of any real run<"));
  EXPECT_THAT(svg, HasSubstr(">Pieve 08:06<"));
  EXPECT_THAT(svg, HasSubstr("<title>Pieve (km 9+600), 08:06:00</title>"));
  EXPECT_THAT(svg, HasSubstr(">08:00<")) << "the clock along the left";
  EXPECT_EQ(occurrences(svg, ": the timetable gives 1 min 0 s, the speed limits need at least 1 min 33 s"), 2u)
      << "on the stretch's line and on its note";
  EXPECT_EQ(occurrences(svg, ": the timetable gives 5:00"), 0u) << "a stretch that keeps time";
  EXPECT_THAT(svg, HasSubstr(">1 min 0 s given, 1 min 33 s needed<"));
}

}  // namespace
}  // namespace sb
