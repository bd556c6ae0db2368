// The whole picture: a well-formed document whatever the data, the title,
// the stations and the legend, a stretch of the line, and the layout of every
// text on the built-in scenario and on long generated lines.
#include "views/plot/page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "readback/route_reading.h"
#include "support/command_run.h"
#include "translation/language.h"
#include "views/plot/label_placement.h"
#include "views/plot/plot.h"
#include "views/plot/plot_fixture.h"

namespace sb {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(PlotXmlCheck, CatchesTheFaultsItLooksFor) {
  EXPECT_EQ(xml_fault("<?xml version=\"1.0\"?>\n<a x=\"1\"><b/>t &amp; u</a>\n"), "");
  for (const char* bad : {"<a><b></a></b>", "<a>x < y</a>", "<a>AT&T</a>", "<a x=\"1\" x=\"2\"/>",
                          "<a x=1/>", "<a/><b/>", "<a>\x01</a>", "<a>\xC3</a>", "<a>"}) {
    EXPECT_NE(xml_fault(bad), "") << bad;
  }
}

// ---- Stations ----

TEST(PlotStations, ItemsWithAKindAndANameInOrder) {
  std::array<oggetto, kItemCount> o{};
  o[1] = {2, 0, 0, 1500, 0, " Borgo ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[2] = {0, 0, 0, 2000, 0, "no kind", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[3] = {1, 0, 0, 2500, 0, "   ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[4] = {1, 0, 0, 3000, 0, "Citt\xE0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[80].testo = "sign text";  // no kind: not a station
  o[85] = {1, 0, 0, 0, 0, "BORGOLUCE", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto st = plot_stations(o);
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].index, 1);
  EXPECT_EQ(st[0].name, "Borgo");
  EXPECT_EQ(st[0].position, 1500);
  EXPECT_EQ(st[1].index, 4);
  EXPECT_EQ(st[1].name, "Citt\xC3\xA0");
}

// ---- The picture ----

TEST(PlotPage, WellFormedEvenWithHostileNamesAndBrokenData) {
  PlotData no_plan = small_scenario();
  no_plan.plan.reset();
  // A path from the command line need not be UTF-8.
  no_plan.plan_note = "No track plan: a<b>&c\xE8_linea.dat was not found.";

  PlotData broken_plan = small_scenario();
  const double inf = std::numeric_limits<double>::infinity();
  broken_plan.plan->x.at(100) = {TrackValueType::kDouble, std::numeric_limits<double>::quiet_NaN()};
  broken_plan.plan->y.at(150) = {TrackValueType::kDouble, inf};
  broken_plan.plan->x.at(200) = {TrackValueType::kDouble, 1e300};
  broken_plan.plan->y.at(250) = {TrackValueType::kDouble, -1e300};
  broken_plan.plan->x.at(300) = {};
  broken_plan.percorso.at(30).genere = kSign;  // a sign naming no item
  broken_plan.percorso.at(30).dato1 = -5;
  broken_plan.percorso.at(31).genere = 7;  // a kind the compiler never writes

  PlotData empty_plan = small_scenario();
  for (TrackValue& v : empty_plan.plan->x) v = {};

  PlotData nothing;  // no cells, empty items, no plan

  PlotData beyond_the_end = small_scenario();
  beyond_the_end.percorso.at(330).genere = kSignal;  // in the run-out
  beyond_the_end.oggetti.at(84).valore_b = 999999;   // longer than the route

  const struct {
    const char* what;
    const PlotData& d;
  } cases[] = {{"full", small_scenario()},     {"no plan", no_plan},
               {"broken plan", broken_plan},   {"empty plan", empty_plan},
               {"nothing", nothing},           {"elements beyond the end", beyond_the_end},
               {"crowded", crowded_scenario()}};
  for (const auto& c : cases) {
    const std::string svg = draw_scenario(c.d);
    EXPECT_EQ(xml_fault(svg), "") << c.what;
    EXPECT_THAT(svg, HasSubstr("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\""))
        << c.what;
    EXPECT_THAT(svg, Not(HasSubstr("nan"))) << c.what;
    EXPECT_THAT(svg, Not(HasSubstr("inf\""))) << c.what;
  }
  EXPECT_THAT(draw_scenario(broken_plan), HasSubstr(": item -5 (no such item)\n"));
}

TEST(PlotPage, ShowsTitleStationsAxesAndLegend) {
  const std::string svg = draw_scenario(small_scenario());
  EXPECT_THAT(svg, HasSubstr(">Scenario BORGOLUCE \xE2\x80\x94 train 5127<"));
  EXPECT_THAT(svg, HasSubstr(">Line from km 0+000 to km 10+000 \xC2\xB7 3 stations \xC2\xB7 route "
                             "of 341 cells of 50 m<"));
  // One station is not "1 stations".
  PlotData one = small_scenario();
  const std::vector<Station> stations = stations_of(one.oggetti);
  for (std::size_t i = 1; i < stations.size(); ++i) one.oggetti.at(stations[i].item) = oggetto{};
  EXPECT_THAT(draw_scenario(one), HasSubstr(" \xC2\xB7 1 station \xC2\xB7 "));
  // Every station named twice, on the plan and on the profile, escaped for XML;
  // its kilometre in the tooltips of its dot on the plan and of its name and
  // its line on the profile.
  for (const char* name :
       {">Borgo &lt;Nord&gt;<", ">Caff\xC3\xA8 &amp; &quot;Latte&quot;\xEF\xBF\xBD<", ">Pieve<"}) {
    EXPECT_EQ(occurrences(svg, name), 2u) << name;
  }
  EXPECT_EQ(occurrences(svg, "<title>Pieve (km 9+600)</title>"), 3u);
  for (const char* text :
       {">Plan of the line<", ">Longitudinal profile<", ">Gradient (\xE2\x80\xB0)<",
        ">Speed limit (km/h)<", ">Distance along the line (km)<", ">Legend<", ">Mountain span<",
        ">start<", ">end<"}) {
    EXPECT_THAT(svg, HasSubstr(text));
  }
  // The lanes and the legend come from the kind table: a row for each lane,
  // an entry for each kind that has a lane and none for the others.
  for (int lane = 1; lane <= kPlotLaneCount; ++lane) {
    EXPECT_EQ(occurrences(svg, ">" + std::string(lane_name(static_cast<PlotLane>(lane))) + "<"),
              1u);
  }
  for (const CellKindInfo& kind : cell_kind_table()) {
    EXPECT_EQ(occurrences(svg, ">" + kind_title(kind.genere) + "<"),
              kind.lane == PlotLane::kNone ? 0u : 1u)
        << kind.name;
  }
}

TEST(PlotPage, AStretchDrawsOnlyWhatLiesInIt) {
  PlotData d = small_scenario();
  d.from = 5000;
  d.to = 9000;
  const std::string svg = draw_scenario(d);
  EXPECT_THAT(svg, HasSubstr(" drawn from km 5+000 to km 9+000<"));
  // Caff\xE8 (6 km) on both views; Borgo (1 km) and Pieve (9.6 km) on neither.
  EXPECT_EQ(occurrences(svg, ">Caff\xC3\xA8 &amp; &quot;Latte&quot;\xEF\xBF\xBD<"), 2u);
  EXPECT_EQ(occurrences(svg, "Borgo &lt;Nord&gt;"), 0u);
  EXPECT_EQ(occurrences(svg, "Pieve"), 0u);
  // The elements of the stretch, and only those.
  EXPECT_THAT(svg, HasSubstr("<title>" + kind_title(kSign) + " at km 5+000"));
  EXPECT_THAT(svg, HasSubstr("<title>" + kind_title(kSlowdownStart) + " at km 8+000"));
  EXPECT_THAT(svg, Not(HasSubstr("<title>" + kind_title(kSignal) + " at ")));
  // The axis runs from the stretch's start at the left to its end at the right.
  const std::string left = ">5.0</text>", right = ">9.0</text>";
  ASSERT_THAT(svg, HasSubstr(left));
  ASSERT_THAT(svg, HasSubstr(right));
  const auto x_of = [&](const std::string& text) {
    const std::size_t at = svg.find(text);
    return number_attribute(svg.substr(svg.rfind("<text ", at), at - svg.rfind("<text ", at)), "x");
  };
  EXPECT_DOUBLE_EQ(x_of(left), plot::kLeft);
  EXPECT_DOUBLE_EQ(x_of(right), plot::kRight);
  // The plan marks where the stretch was cut.
  EXPECT_THAT(svg, HasSubstr(">km 5+000<"));
  EXPECT_THAT(svg, HasSubstr(">km 9+000<"));
}

TEST(PlotPage, AStretchNarrowerThanAMetreHasOneTickAtMost) {
  // The ticks are a metre apart at the least: a step below the precision of
  // the kilometres would never reach the end of the stretch.
  PlotData d = small_scenario();
  d.from = 5000;
  d.to = std::nextafter(5000.0, 6000.0);
  const std::string svg = draw_scenario(d);
  EXPECT_EQ(xml_fault(svg), "");
  EXPECT_THAT(svg, HasSubstr(" drawn from km 5+000 to km 5+000<"));
  EXPECT_EQ(occurrences(svg, "stroke=\"#ececec\""), 1u) << "the kilometre grid of the profile";
}

TEST(PlotPage, BuiltInShowsItsValuesSignsBoardsAndTimetable) {
  const std::string svg = draw_scenario(builtin_plot());
  for (const char* text :
       {">160<", ">P.L. AUTOMATICO<", ">90/95/100<", ">Galleria CROCETTA<", ">BORGOLUCE 07:35<",
        ">Time\xE2\x80\x93"
        "distance graph<",
        "a lower bound of any real run<"}) {
    EXPECT_THAT(svg, HasSubstr(text));
  }
  // Slanted, both names of the crowded start are drawn.
  EXPECT_THAT(svg, HasSubstr(">BORGOLUCE<title>"));
  EXPECT_THAT(svg, HasSubstr(">SAN MARCO AL PONTE<title>"));
}

// ---- The layout, read back from the SVG: no two texts overlap, none
// crosses the edge of a frame or leaves the page ----

std::string unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out.push_back(s[i]);
      continue;
    }
    const std::size_t end = s.find(';', i);
    const std::string_view e = s.substr(i, end - i + 1);
    out += e == "&amp;" ? "&" : e == "&lt;" ? "<" : e == "&gt;" ? ">" : e == "&quot;" ? "\"" : "'";
    i = end;
  }
  return out;
}

struct DrawnText {
  std::string content;
  TurnedBox box;
};

// Every text as drawn: its content and the box the page's font gives it at
// its place, anchor, size, weight and turn. The white outline drawn under a
// text with a halo is the same text, and is not counted again.
std::vector<DrawnText> drawn_texts(const std::string& svg) {
  std::vector<DrawnText> texts;
  for (std::size_t i = svg.find("<text "); i != std::string::npos; i = svg.find("<text ", i + 1)) {
    const std::size_t open_end = svg.find('>', i);
    const std::string_view tag(svg.data() + i, open_end - i + 1);
    if (attribute(tag, "stroke") == "#fff") continue;
    const std::size_t content_end = svg.find('<', open_end);
    const std::string content = unescaped(svg.substr(open_end + 1, content_end - open_end - 1));
    const std::string anchor = attribute(tag, "text-anchor");
    double degrees = 0;
    const std::string transform = attribute(tag, "transform");
    if (!transform.empty()) degrees = std::strtod(transform.c_str() + 7, nullptr);  // rotate(
    texts.push_back({content, text_box(number_attribute(tag, "x"), number_attribute(tag, "y"),
                                       content, number_attribute(tag, "font-size"),
                                       anchor == "middle" ? TextAnchor::kMiddle
                                       : anchor == "end"  ? TextAnchor::kEnd
                                                          : TextAnchor::kStart,
                                       attribute(tag, "font-weight") == "bold", degrees)});
  }
  return texts;
}

// What is wrong with the layout, or "".
std::string layout_fault(const std::string& svg) {
  const std::vector<DrawnText> texts = drawn_texts(svg);
  if (texts.empty()) return "no text";
  const std::string root(svg.substr(svg.find("<svg "), 400));
  const Box page{0, 0, number_attribute(root, "width"), number_attribute(root, "height")};
  // The output rounds coordinates to 0.1 px: boxes that touch may seem to
  // overlap by that much.
  const auto shrunk = [](TurnedBox b) {
    b.box = b.box.grown(-0.15);
    return b;
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TurnedBox a = shrunk(texts[i].box);
    if (!a.within(page.grown(-plot::kPageMargin + 0.2))) {
      return "\"" + texts[i].content + "\" leaves the page";
    }
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (a.overlaps(texts[j].box)) {
        return "\"" + texts[i].content + "\" overlaps \"" + texts[j].content + "\"";
      }
    }
    for (const Box& f : frames(svg)) {
      const double c = plot::kFrameClearance - 0.2;
      const Box bounds = a.bounds();
      if (!bounds.within(f.grown(-c)) && bounds.overlaps(f.grown(c))) {
        return "\"" + texts[i].content + "\" crosses or touches the edge of a frame at y " +
               std::to_string(f.y0);
      }
    }
  }
  return "";
}

TEST(PlotLayout, TextsNeverOverlapNorCrossAFrame) {
  const PlotData& b = builtin_plot();
  PlotData stretch = b;
  stretch.from = 38000;
  stretch.to = 62500;
  PlotData start = b;  // where the names of BORGOLUCE and SAN MARCO AL PONTE crowd
  start.to = 12000;
  PlotData long_stretch = generated(kMaxLineLength);
  long_stretch.from = 400000;
  long_stretch.to = 460000;
  const struct {
    const char* what;
    const PlotData& d;
  } cases[] = {
      {"built-in", b},
      {"built-in, km 38 to 62.5", stretch},
      {"built-in, km 0 to 12", start},
      {"generated 100 km", generated(100000)},
      {"generated 1000 km", generated(kMaxLineLength)},
      {"generated 1000 km, km 400 to 460", long_stretch},
  };
  for (const auto& c : cases) {
    const std::string svg = draw_scenario(c.d);
    EXPECT_EQ(layout_fault(svg), "") << c.what;
    EXPECT_EQ(svg, draw_scenario(c.d)) << c.what << ": the same drawing twice";
  }
}

// The built-in scenario drawn in the pseudo-language and in Italian: no text
// collides or leaves its frame with the longer words, no heading, axis title,
// lane or key is left out for want of room, and every word of the page but
// the scenario's names, the records' field names and the units went through
// the catalogue.
TEST(PlotLayout, LongerWordsOfOtherLanguagesStillFitAndAreAllTranslated) {
  const PlotData& b = builtin_plot();
  PlotData stretch = b;
  stretch.from = 38000;
  stretch.to = 62500;
  // The names of the scenario, the fields of a cell, the units and the
  // escapes of XML.
  std::vector<std::string> kept = {"km", "px", "min", "cella", "apos", "amp", "quot"};
  static const cella kEmptyCell{};
  visit_fields(kEmptyCell, [&](std::string_view name, auto) {
    for (const std::string& w : plain_words(std::string(name), {})) kept.push_back(w);
  });
  for (const oggetto& o : b.oggetti) {
    const std::vector<std::string> w = plain_words(readable_text(o.testo), {});
    kept.insert(kept.end(), w.begin(), w.end());
  }
  static const std::regex kContent(">([^<]+)<");
  for (const char* code : {"pseudo", "it"}) {
    const Language language = *Language::named(code);
    for (const PlotData* d : {&b, static_cast<const PlotData*>(&stretch)}) {
      SCOPED_TRACE(std::string(code) + (d == &b ? ", whole line" : ", km 38 to 62.5"));
      const std::string svg = draw_scenario(*d, language);
      EXPECT_EQ(layout_fault(svg), "");
      for (const Message& m :
           {tr("Legend"), tr("Longitudinal profile"), tr("Time of day"),
            tr("Distance along the line (km)"), tr("Speed limit (km/h)"),
            tr("Scheduled run (timetable)"),
            tr("Stretch the timetable runs faster than the limits allow"),
            lane_name_text(PlotLane::kBoards), lane_name_text(PlotLane::kStationEnds),
            kind_name_text(kSlowdownWarning)}) {
        std::string shown = language.say(m);
        if (m == kind_name_text(kSlowdownWarning)) shown = kind_title(kSlowdownWarning, language);
        // The SVG writes an apostrophe as &apos;.
        for (std::size_t q = shown.find('\''); q != std::string::npos; q = shown.find('\'', q))
          shown.replace(q, 1, "&apos;");
        EXPECT_THAT(svg, HasSubstr(">" + shown + "<"));
      }
      if (language.code() != "pseudo") continue;
      for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kContent);
           it != std::sregex_iterator(); ++it) {
        const std::vector<std::string> plain = plain_words((*it)[1], kept);
        EXPECT_TRUE(plain.empty()) << plain.front() << " in " << (*it)[1];
      }
    }
  }
}

TEST(PlotLayout, TheFaultsItLooksForAreFound) {
  const std::string head =
      "<svg width=\"1600\" height=\"900\"><rect x=\"130\" y=\"100\" width=\"1340\" "
      "height=\"300\" fill=\"#fcfcfc\"/>";
  const auto text = [](double x, double y, const char* content, const char* extra = "") {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" font-size=\"12\"" + extra + ">" + content + "</text>";
  };
  EXPECT_EQ(layout_fault(head + text(200, 200, "alone") + text(200, 500, "apart") + "</svg>"), "");
  EXPECT_THAT(layout_fault(head + text(200, 200, "one") + text(210, 204, "two") + "</svg>"),
              HasSubstr("overlaps"));
  EXPECT_THAT(layout_fault(head + text(200, 104, "on the edge") + "</svg>"),
              HasSubstr("edge of a frame"));
  EXPECT_THAT(layout_fault(head + text(1590, 500, "off the page") + "</svg>"),
              HasSubstr("leaves the page"));
  // A turned text is held by its turned box: beside a slanted name, another
  // stands clear that its upright box would have hit.
  const std::string slanted =
      text(300, 600, "SAN MARCO AL PONTE", " transform=\"rotate(-50 300 600)\"");
  EXPECT_EQ(layout_fault(head + slanted + text(330, 600, "X") + "</svg>"), "");
  EXPECT_THAT(layout_fault(head + slanted + text(340, 560, "X") + "</svg>"), HasSubstr("overlaps"));
}

}  // namespace
}  // namespace sb
