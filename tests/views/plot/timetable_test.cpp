// The time-distance graph: the timetable against the fastest run the speed
// limits allow, and the note when the timetable gives no times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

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
  EXPECT_EQ(occurrences(
                svg, ": the timetable gives 1 min 0 s, the speed limits need at least 1 min 33 s"),
            2u)
      << "on the stretch's line and on its note";
  EXPECT_EQ(occurrences(svg, ": the timetable gives 5:00"), 0u) << "a stretch that keeps time";
  EXPECT_THAT(svg, HasSubstr(">1 min 0 s given, 1 min 33 s needed<"));
}

// The small scenario with times: Borgo (1 km) at 08:00:00, Caff\xE8 (6 km)
// `to_caffe` seconds later and Pieve (9.6 km) `to_pieve` seconds after that.
PlotData timed(int to_caffe, int to_pieve) {
  PlotData d = small_scenario();
  d.oggetti.at(1).valore_d = 8 * 3600;
  d.oggetti.at(2).valore_d = 8 * 3600 + to_caffe;
  d.oggetti.at(3).valore_d = 8 * 3600 + to_caffe + to_pieve;
  return d;
}

// The points of a path's data ("M130 200L400 300H500").
std::vector<Point> path_points(const std::string& d) {
  std::vector<Point> points;
  const char* c = d.c_str();
  while (*c != '\0') {
    const char command = *c++;
    char* end = nullptr;
    const double a = std::strtod(c, &end);
    c = end;
    if (command == 'H') {
      points.push_back({a, points.empty() ? 0 : points.back().y});
    } else if (command == 'V') {
      points.push_back({points.empty() ? 0 : points.back().x, a});
    } else {
      const double b = std::strtod(c, &end);
      c = end;
      points.push_back({a, b});
    }
  }
  return points;
}

// The opening tag of the element whose <title> holds `words`.
std::string tag_titled(const std::string& svg, const std::string& words) {
  const std::size_t at = svg.find(words);
  if (at == std::string::npos) return "";
  const std::size_t open = svg.rfind("<path ", at);
  return svg.substr(open, svg.find('>', open) - open + 1);
}

TEST(PlotTimetable, AStraightLineAheadOfTheFastestRunIsRedWhereItIs) {
  // 5 km from Borgo to Caff\xE8 in 3 min: 2 km at 80 km/h, then 140 km/h,
  // need 2 min 48 s. The straight line's 100 km/h runs ahead of the
  // fastest run from the start until km 4+750, where the two meet. Pieve,
  // 7 min further, is reached at a walk.
  const std::string svg = draw_scenario(timed(180, 420));
  const std::string ahead = "ahead of the fastest run the speed limits allow from ";
  ASSERT_EQ(occurrences(svg, ahead), 1u);
  EXPECT_THAT(svg, HasSubstr(ahead + "km 1+000 to km 4+750 (the stretch is given 3 min 0 s, "
                                     "and needs at least 2 min 48 s)"));
  EXPECT_THAT(svg, Not(HasSubstr("given, "))) << "no stretch is too fast";

  // The red line lies on the scheduled line (to the 0.1 px the picture
  // writes), from Borgo's dot to 3/4 of the way to Caff\xE8's.
  const std::string red = tag_titled(svg, ahead);
  ASSERT_TRUE(has_attribute(red, "stroke", "#d62728")) << red;
  const std::vector<Point> line = path_points(attribute(red, "d"));
  std::vector<Point> dots;
  for (const std::string& c : tags(svg, "circle")) {
    if (has_attribute(c, "r", "3.5") && has_attribute(c, "stroke", "#1f3b73"))
      dots.push_back({number_attribute(c, "cx"), number_attribute(c, "cy")});
  }
  ASSERT_EQ(line.size(), 2u);
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_NEAR(line[0].x, dots[0].x, 0.1);
  EXPECT_NEAR(line[0].y, dots[0].y, 0.1);
  EXPECT_NEAR(line[1].x, dots[0].x + (dots[1].x - dots[0].x) * 0.75, 0.1);
  EXPECT_NEAR(line[1].y, dots[0].y + (dots[1].y - dots[0].y) * 0.75, 0.1);

  // A line that keeps behind the fastest run all the way is not red.
  EXPECT_EQ(occurrences(draw_scenario(timed(300, 420)), ahead), 0u);
}

// The text of an element with its five entities read back.
std::string unescaped(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities) {
    for (std::size_t i = s.find(entity); i != std::string::npos; i = s.find(entity, i + 1)) {
      s.replace(i, std::string(entity).size(), c);
    }
  }
  return s;
}

TEST(PlotTimetable, StationNamesKeepTheirHaloOffTheScheduledLine) {
  // Caff\xE8's name first tries the left of its dot, above it, where the line
  // from Borgo comes in; the built-in timetable has 40 stations on one line.
  const PlotData small = timed(300, 60);
  for (const PlotData* d : {&small, &builtin_plot()}) {
    const std::string svg = draw_scenario(*d);
    std::vector<std::pair<Point, Point>> segments;
    for (const std::string& p : tags(svg, "path")) {
      if (!has_attribute(p, "stroke", "#1f3b73") || !has_attribute(p, "stroke-width", "2"))
        continue;
      const std::vector<Point> points = path_points(attribute(p, "d"));
      for (std::size_t i = 1; i < points.size(); ++i)
        segments.emplace_back(points[i - 1], points[i]);
    }
    ASSERT_FALSE(segments.empty());
    // A station's name and time, as the graph writes them: "NAME 08:05".
    const std::regex name(
        R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" font-size="11"( text-anchor="(end|middle)")? fill="#222">([^<]* \d\d:\d\d)</text>)re");
    std::size_t names = 0;
    for (std::sregex_iterator m(svg.begin(), svg.end(), name), end; m != end; ++m) {
      ++names;
      const TextAnchor anchor = (*m)[4] == "end"      ? TextAnchor::kEnd
                                : (*m)[4] == "middle" ? TextAnchor::kMiddle
                                                      : TextAnchor::kStart;
      // The halo reaches 2 px beyond the letters, the line 1 px beyond its
      // middle.
      const Box halo = text_box(std::stod((*m)[1]), std::stod((*m)[2]), unescaped((*m)[5]), 11,
                                anchor, false, 0, 0)
                           .box.grown(3);
      for (const auto& [a, b] : segments) {
        const double steps = std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 2) + 1;
        for (double i = 0; i <= steps; ++i) {
          const Point q{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
          ASSERT_FALSE(q.x > halo.x0 && q.x < halo.x1 && q.y > halo.y0 && q.y < halo.y1)
              << (*m)[5] << " covers the scheduled line at " << q.x << ", " << q.y;
        }
      }
    }
    EXPECT_GE(names, 3u);
  }
}

}  // namespace
}  // namespace sb
