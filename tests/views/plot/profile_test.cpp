// The profile: the elements in their lanes with their symbols and tooltips,
// the values of the line and its end, the station names, the slowdowns, and
// the lines kept clear of the frame.
#include "views/plot/profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "compiler/cell_kinds.h"
#include "views/plot/page.h"
#include "views/plot/plot.h"
#include "views/plot/plot_fixture.h"
#include "views/plot/svg.h"

namespace sb {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(PlotProfile, ElementsStandAtTheMetreTheirCellWasCodedFor) {
  const std::string svg = draw_scenario(small_scenario());
  const struct {
    Byte genere;
    const char* where;
  } cases[] = {
      {kSignal, " at km 3+200\n"},
      {kSpeedBoards, " at km 4+000\n"},
      {kSlowdownWarning, " at km 6+800\n"},
      {kSlowdownStart, " at km 8+000\n"},
      {kSlowdownEnd, " at km 8+500\n"},
      {kMark, " at km 2+000\n"},
      {kMarkWithoutValue, " at km 2+500\n"},
      {kStationEnd, " at km 1+150: Borgo &lt;Nord&gt;\n"},
      {kStationEnd, " at km 9+750: Pieve\n"},
      // The sign's text, with its quotes escaped, in the tooltip of its marker.
      {kSign, " at km 5+000: (P.L. &apos;Mulino&apos;)(km 5)\n"},
  };
  for (const auto& c : cases) {
    const std::string title = "<title>" + kind_title(c.genere) + c.where;
    EXPECT_EQ(occurrences(svg, title), 1u) << title;
  }
  EXPECT_EQ(occurrences(svg, "<title>Mountain span, kind 1: km 5+000 to km 6+000<"), 1u);
}

TEST(PlotProfile, TooltipListsEveryFieldOfTheCellInRecordOrder) {
  const std::string svg = draw_scenario(small_scenario());
  EXPECT_THAT(svg, HasSubstr("\ncella 65: genere 1, dato1 22, dato2 -7, dato3 0, dato4 0, "
                             "tempo_segnale 3, avviso 0, montagna 0, velocita 28, pendenza 112, "
                             "aderenza 0</title>"));
}

TEST(PlotProfile, EveryKindIsDrawnWithItsSymbolInItsLane) {
  // One cell of every kind of the table, and one of a kind it does not know.
  PlotData d = small_scenario();
  for (std::size_t c = 0; c < d.percorso.size(); ++c) d.percorso[c].genere = kFree;
  std::size_t cell = 10;
  for (const CellKindInfo& kind : cell_kind_table()) {
    d.percorso.at(cell).genere = kind.genere;
    cell += 10;
  }
  d.percorso.at(cell).genere = 7;
  const std::string svg = draw_scenario(d);

  EXPECT_EQ(occurrences(svg, "<g>"),
            static_cast<std::size_t>(
                std::count_if(cell_kind_table().begin(), cell_kind_table().end(),
                              [](const CellKindInfo& k) { return k.lane != PlotLane::kNone; })));
  cell = 10;
  for (const CellKindInfo& kind : cell_kind_table()) {
    const std::size_t c = cell;
    cell += 10;
    if (kind.lane == PlotLane::kNone) continue;
    // The lane's row, from its name at the left: the name's baseline is 4 px
    // below the middle of the row.
    const std::string name = ">" + std::string(lane_name(kind.lane)) + "</text>";
    const std::size_t at = svg.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    const std::string label = svg.substr(svg.rfind("<text ", at), at - svg.rfind("<text ", at));
    const double middle = number_attribute(label, "y") - 4;
    const double metres = metre_of(kind.placement, static_cast<std::int64_t>(c));
    const double x = plot::kLeft + (plot::kRight - plot::kLeft) * metres / 10000;
    svg::Element expected("g");
    plot::add_marker(expected, kind.symbol, x, middle);
    const std::string drawn = expected.str();
    const std::string marker = drawn.substr(3, drawn.size() - 7);  // without <g> and </g>
    EXPECT_THAT(svg, HasSubstr("<g>" + marker + "<title>" + kind_title(kind.genere) + " at "))
        << kind.name;
  }
}

TEST(PlotProfile, EverySymbolHasAShapeOfItsOwn) {
  std::set<std::string> shapes;
  for (const CellKindInfo& kind : cell_kind_table()) {
    svg::Element g("g");
    plot::add_marker(g, kind.symbol, 100, 100);
    if (kind.symbol == PlotSymbol::kNone) {
      EXPECT_FALSE(g.has_content()) << kind.name;
    } else {
      EXPECT_TRUE(shapes.insert(g.str()).second) << kind.name << " looks like another kind";
    }
  }
}

TEST(PlotProfile, ProfileStopsAtTheEndOfTheLine) {
  // The run-out cells hold zeros: gradient -100 and speed 0 are not values of
  // the line and must not stretch its axes.
  const std::string svg = draw_scenario(small_scenario());
  EXPECT_THAT(svg, Not(HasSubstr(">-100<")));
  EXPECT_THAT(svg, HasSubstr(">-10<"));
  EXPECT_THAT(svg, HasSubstr(">15<"));
  EXPECT_THAT(svg, Not(HasSubstr("Beyond the end of the line</title>")));

  // An element coded in the run-out widens the x axis, and the stretch is marked.
  PlotData d = small_scenario();
  d.percorso.at(330).genere = kSignal;
  const std::string beyond = draw_scenario(d);
  EXPECT_THAT(beyond, HasSubstr("<title>" + kind_title(kSignal) + " at km 16+450\n"));
  EXPECT_THAT(beyond, HasSubstr("<title>Beyond the end of the line</title>"));
}

TEST(PlotProfile, CrowdedNamesOnTheProfileStandApart) {
  const std::string svg = draw_scenario(crowded_scenario());
  std::vector<double> x;
  for (const std::string& text : tags(svg, "text")) {
    if (text.find("transform=\"rotate(-50 ") != std::string::npos) {
      x.push_back(number_attribute(text, "x"));
    }
  }
  // The row above the profile, 1340 px, holds 64 names 21 px apart; the
  // last ones would run off the page.
  EXPECT_GT(x.size(), 55u);
  EXPECT_LT(x.size(), 80u);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_GE(x[i], plot::kLeft);
    EXPECT_LE(x[i], plot::kRight);
    if (i > 0) {
      EXPECT_GE(x[i] - x[i - 1], 21 - 0.11) << "names " << i - 1 << " and " << i;
    }
  }
  // Every station keeps its line, with its name as a tooltip.
  EXPECT_EQ(occurrences(svg, "stroke-dasharray=\"4 3\"><title>STAZIONE "), 80u);
}

TEST(PlotProfile, SlowdownLowersTheSpeedLineOverItsStretch) {
  // The small line runs at 140 km/h from 3 km; its slowdown sets 30 km/h
  // from km 8 to km 8.5.
  const std::string svg = draw_scenario(small_scenario());
  EXPECT_EQ(occurrences(svg, "<title>Slowdown to 30 km/h: km 8+000 to km 8+500</title>"), 1u);
  EXPECT_THAT(svg, HasSubstr(">30 km/h<")) << "the slowdown's speed beside its start";
  EXPECT_THAT(svg, HasSubstr(">90/95/100<")) << "the boards' speeds";
  EXPECT_THAT(svg, HasSubstr(">P.L. &apos;Mulino&apos; km 5<")) << "the sign's two lines";
  // The speed line steps down to 30 and back at the slowdown's two ends; the
  // limit it replaces stays, dashed.
  const auto path_of = [&](const std::string& marker) {
    for (const std::string& p : tags(svg, "path")) {
      if (p.find(marker) != std::string::npos) return p;
    }
    return std::string();
  };
  const std::string speed = path_of("stroke=\"#d62728\" stroke-width=\"2.2\"");
  const std::string replaced = path_of("stroke=\"#d62728\" stroke-width=\"1\"");
  ASSERT_FALSE(speed.empty());
  ASSERT_FALSE(replaced.empty());
  const double x8 = plot::kLeft + (plot::kRight - plot::kLeft) * 8000 / 10000;
  const double x85 = plot::kLeft + (plot::kRight - plot::kLeft) * 8500 / 10000;
  EXPECT_THAT(speed, HasSubstr("H" + svg::number(x8) + "V"));
  EXPECT_THAT(speed, HasSubstr("H" + svg::number(x85) + "V"));
  EXPECT_THAT(replaced, Not(HasSubstr("H" + svg::number(x8) + "V")));

  // Without the slowdown there is one line, and no dashed limit.
  PlotData d = small_scenario();
  for (cella& c : d.percorso) {
    if (c.genere == kSlowdownStart || c.genere == kSlowdownEnd) c.genere = kFree;
  }
  const std::string plain = draw_scenario(d);
  EXPECT_THAT(plain, Not(HasSubstr("stroke=\"#d62728\" stroke-width=\"1\"")));
  EXPECT_THAT(plain, Not(HasSubstr("<title>Slowdown to ")));
}

// The highest point (least y) of the path drawn with `stroke` and `width`.
double highest_point(const std::string& svg, const char* stroke, const char* width) {
  double top = 1e9;
  const std::string key = "stroke=\"" + std::string(stroke) + "\" stroke-width=\"" + width + "\"";
  for (std::size_t i = svg.find("<path "); i != std::string::npos; i = svg.find("<path ", i + 1)) {
    const std::string_view tag(svg.data() + i, svg.find('>', i) - i + 1);
    if (tag.find(key) == std::string_view::npos) continue;
    const std::string d = attribute(tag, "d");
    for (std::size_t j = 0; j < d.size(); ++j) {
      if (d[j] == 'V') top = std::min(top, std::strtod(d.c_str() + j + 1, nullptr));
      if (d[j] == 'M' || d[j] == 'L') {
        char* after = nullptr;
        std::strtod(d.c_str() + j + 1, &after);
        top = std::min(top, std::strtod(after, nullptr));
      }
    }
  }
  return top;
}

// The top of the profile's frame: the second frame of the page.
double profile_top(const std::string& svg) {
  return frames(svg).at(1).y0;
}

TEST(PlotProfile, LinesAndTheirValuesStandClearOfTheTopOfTheFrame) {
  for (const PlotData* d : {&builtin_plot(), &generated(100000)}) {
    const std::string svg = draw_scenario(*d);
    const double frame_top = profile_top(svg);
    EXPECT_GT(highest_point(svg, plot::kSpeedColour, "2.2"), frame_top + 15);
    EXPECT_GT(highest_point(svg, plot::kGradientColour, "1.8"), frame_top + 15);
  }
}

}  // namespace
}  // namespace sb
