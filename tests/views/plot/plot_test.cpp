/*
 * Checks the plot view from its output: each drawn picture is read back as text, searched for
 * titles, tooltips and coordinates, and run through a small XML well-formedness check. A
 * hand-built 10 km scenario (cells of 50 m, three stations with awkward names, one element of each
 * drawn kind) and a crowded variant feed most picture tests. The tests cover station listing,
 * locating the item and track plan files beside a route, the SVG itself, and the plot subcommand
 * on an in-memory file system. The fixture serialises the small scenario into three files, so the
 * command's output can be compared byte for byte with draw_scenario of the same data.
 */
#include "views/plot/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "compiler/cell_kinds.h"
#include "compiler/compiled_files.h"
#include "compiler/track_plan.h"
#include "sources/file_names.h"
#include "support/memory_file_system.h"
#include "support/track_steps.h"
#include "views/plot/label_placement.h"
#include "views/plot/page.h"

namespace sb {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// ---- A small XML well-formedness check ----

bool name_character(char c, bool first) {
  // Letters, '_' and ':' may start a name; digits, '-' and '.' may only follow. No byte above 0x7F
  // counts, so a name stops at its first non-ASCII byte.
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// "" when `s` is one well-formed XML document in valid UTF-8; otherwise what
// is wrong and at which byte. Checks nesting, one root, quoted and unique
// attributes, entity references, no raw '<' or '&' in text, no control
// characters that XML 1.0 forbids.
std::string xml_fault(std::string_view s) {
  // Each fault message carries up to 40 bytes before the faulty one as context: at byte 100 it
  // shows bytes 60 to 99, and at byte 10 it shows bytes 0 to 9.
  const auto at = [&](std::size_t i, const std::string& what) {
    const std::size_t from = i < 40 ? 0 : i - 40;
    return what + " at byte " + std::to_string(i) +
           ", after: " + std::string(s.substr(from, i - from));
  };
  // UTF-8 first: every sequence complete and well-formed.
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The sequence length comes from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2,
    // 1110xxxx is 3 and 11110xxx is 4. A lone continuation byte or 11111xxx gives 0. For example,
    // 0xC3 >> 5 is 6, so 0xC3 starts a two-byte sequence.
    const std::size_t l = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    // A sequence that would run past the end is reported at its lead byte, as is an unknown lead
    // byte.
    if (l == 0 || i + l > s.size()) return at(i, "bad UTF-8");
    for (std::size_t j = 1; j < l; ++j) {
      // Every byte after the lead must have the form 10xxxxxx. In "<a>\xC3</a>" the '<' after 0xC3
      // fails here.
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return at(i, "bad UTF-8");
    }
    // Only tab, newline and carriage return are allowed below 0x20. A station name that holds 0x01
    // must therefore reach the SVG replaced by something else.
    if (l == 1 && b < 0x20 && b != '\t' && b != '\n' && b != '\r') return at(i, "control byte");
    i += l;
  }
  // Reads from '&' to the next ';', which must lie at most 8 bytes on. It moves `i` past the ';'
  // and accepts only the five predefined entities. In "AT&T</a>" no ';' follows, so it returns
  // false without moving.
  const auto entity = [&](std::size_t& i) {
    const std::size_t end = s.find(';', i);
    if (end == std::string_view::npos || end - i > 8) return false;
    const std::string_view e = s.substr(i, end - i + 1);
    i = end + 1;
    return e == "&amp;" || e == "&lt;" || e == "&gt;" || e == "&quot;" || e == "&apos;";
  };
  std::size_t i = 0;
  // The declaration is skipped up to "?>" without its content being checked.
  if (s.substr(0, 5) == "<?xml") {
    i = s.find("?>");
    if (i == std::string_view::npos) return "unterminated declaration";
    i += 2;
  }
  std::vector<std::string> open;
  bool root = false;
  // Each pass handles one piece: an entity, one text byte, or a whole start or end tag with its
  // attributes.
  while (i < s.size()) {
    if (s[i] == '&') {
      if (open.empty() || !entity(i)) return at(i, "bad entity or text outside the root");
      continue;
    }
    if (s[i] != '<') {
      // Outside the root only spaces and newlines may stand, such as the newline after the closing
      // root tag.
      if (open.empty() && s[i] != '\n' && s[i] != ' ') return at(i, "text outside the root");
      ++i;
      continue;
    }
    // '!' and '?' are not name characters, so a comment or processing instruction after the
    // declaration is reported as an empty tag name.
    const bool closing = i + 1 < s.size() && s[i + 1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t name_start = j;
    while (j < s.size() && name_character(s[j], j == name_start)) ++j;
    const std::string name(s.substr(name_start, j - name_start));
    if (name.empty()) return at(i, "raw '<' or empty tag name");
    if (closing) {
      // An end tag must close right after its name, so "</a >" is rejected.
      if (j >= s.size() || s[j] != '>') return at(j, "bad end tag");
      // The stack is matched innermost first; "<a><b></a></b>" fails because </a> meets the open
      // b.
      if (open.empty() || open.back() != name) return at(i, "end tag </" + name + "> unmatched");
      open.pop_back();
      i = j + 1;
      continue;
    }
    // A start tag at depth zero after the first root has been seen is a second root, as in
    // "<a/><b/>".
    if (open.empty() && root) return at(i, "second root element");
    root = true;
    std::set<std::string> attributes;
    bool empty = false;
    while (true) {
      while (j < s.size() && (s[j] == ' ' || s[j] == '\n')) ++j;
      if (j >= s.size()) return at(j, "unterminated tag");
      if (s[j] == '>') break;
      if (s.substr(j, 2) == "/>") {
        empty = true;
        ++j;
        break;
      }
      const std::size_t k = j;
      while (j < s.size() && name_character(s[j], j == k)) ++j;
      const std::string attribute(s.substr(k, j - k));
      // The '=' must follow the name directly and a quote must follow the '='. For this reason "<a
      // x=1/>" is rejected.
      if (attribute.empty() || j + 1 >= s.size() || s[j] != '=' ||
          (s[j + 1] != '"' && s[j + 1] != '\'')) {
        return at(j, "bad attribute in <" + name + ">");
      }
      // The set is fresh for each start tag, so one attribute name may appear on many elements but
      // only once on each.
      if (!attributes.insert(attribute).second)
        return at(k, "attribute " + attribute + " repeated");
      const char quote = s[j + 1];
      j += 2;
      // The value runs to the same quote that opened it, so a double-quoted value may hold single
      // quotes. Its entities are checked like those in text.
      while (j < s.size() && s[j] != quote) {
        if (s[j] == '<') return at(j, "'<' in an attribute");
        if (s[j] == '&') {
          if (!entity(j)) return at(j, "bad entity in an attribute");
        } else {
          ++j;
        }
      }
      if (j >= s.size()) return at(j, "unterminated attribute");
      ++j;
    }
    // A self-closing element opens nothing, so it needs no end tag.
    if (!empty) open.push_back(name);
    i = j + 1;
  }
  // Only the innermost unclosed element is named. An empty input or one of only whitespace has no
  // root.
  if (!open.empty()) return "<" + open.back() + "> never closed";
  if (!root) return "no root element";
  return "";
}

TEST(PlotXmlCheck, CatchesTheFaultsItLooksFor) {
  // One good document uses a declaration, an attribute, an empty element and an entity. Each bad
  // one breaks a single rule: nesting, raw '<', bare '&', a repeated attribute, an unquoted value,
  // two roots, a control byte, cut UTF-8, or an unclosed root.
  EXPECT_EQ(xml_fault("<?xml version=\"1.0\"?>\n<a x=\"1\"><b/>t &amp; u</a>\n"), "");
  for (const char* bad : {"<a><b></a></b>", "<a>x < y</a>", "<a>AT&T</a>", "<a x=\"1\" x=\"2\"/>",
                          "<a x=1/>", "<a/><b/>", "<a>\x01</a>", "<a>\xC3</a>", "<a>"}) {
    EXPECT_NE(xml_fault(bad), "") << bad;
  }
}

// ---- Reading the picture back ----

// The opening tags of the elements named `name`, in document order.
std::vector<std::string> tags(const std::string& svg, std::string_view name) {
  std::vector<std::string> found;
  // The trailing space makes "rect" match only tags with attributes and never a longer name that
  // begins with it.
  const std::string start = "<" + std::string(name) + " ";
  for (std::size_t i = svg.find(start); i != std::string::npos; i = svg.find(start, i + 1)) {
    // The tag text runs from '<' to the first '>' after it, inclusive.
    found.push_back(svg.substr(i, svg.find('>', i) - i + 1));
  }
  return found;
}

bool has_attribute(const std::string& tag, std::string_view name, std::string_view value) {
  // The match is exact, quotes included, so a value of "3" does not match rx="3.5". The leading
  // space keeps "x" from matching inside "rx".
  return tag.find(" " + std::string(name) + "=\"" + std::string(value) + "\"") != std::string::npos;
}

double number_attribute(const std::string& tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t i = tag.find(key);
  // A missing attribute gives NaN, so any comparison with it fails rather than passing by chance.
  if (i == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
  // std::stod parses the leading number and stops at the closing quote. A value that does not
  // start with a number throws.
  return std::stod(tag.substr(i + key.size()));
}

Box box_of_rect(const std::string& tag) {
  const double x = number_attribute(tag, "x"), y = number_attribute(tag, "y");
  // The box spans from (x, y) to (x + width, y + height) in the order x0, y0, x1, y1.
  return {x, y, x + number_attribute(tag, "width"), y + number_attribute(tag, "height")};
}

std::size_t occurrences(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  // The search resumes one byte after each match, so overlapping matches count: "aa" occurs twice
  // in "aaa".
  for (std::size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
  return n;
}

// ---- A small scenario ----

// The track plan of a 10 km line (points 0 to 17000) with one right-hand
// curve from 3 to 4 km.
TrackPlan small_track_plan() {
  TrackPlan t;
  // Points 0 to 16999 are allocated. Points 0 and 1 are set as integers, then a straight from 2 to
  // 3000, a curve with 0.001 from 3001 to 4000 and a straight from 4001 to 16998.
  t.allocate(17000);
  t.set_integer(0, 0, 0);
  t.set_integer(1, 0, 1);
  t.add_straight(2, 3000);
  t.add_curve(3001, 4000, 0.001);
  t.add_straight(4001, 17000 - 2);
  return t;
}

LinePlan line_plan_of(const TrackPlan& t) {
  testing::TrackPoints points = testing::all_points(t);
  return LinePlan{std::move(points.x), std::move(points.y)};
}

// A 10 km line: stations, elements of every drawn kind, a mountain span and
// a curved track plan. Names carry XML's markup characters, a control byte
// and Windows-1252 letters.
PlotData small_scenario() {
  RouteModel m;
  m.create_cells(10000);  // cells 0 to 340; 200 to 340 are the run-out, all zero
  for (std::size_t c = 0; c < 200; ++c) {
    cella& x = m.percorso.at(c);
    // The gradient is stored with 100 added, so +12‰ becomes 112 and -8‰ becomes 92. Speed is
    // stored in 5 km/h steps, so 80 becomes 16 and 140 becomes 28. The run-out's zeros thus read
    // as -100‰ and 0 km/h.
    x.pendenza = low8((c < 100 ? 12 : -8) + 100);
    x.velocita = low8((c < 60 ? 80 : 140) / 5);
    // With 50 m cells, cells 100 to 119 put the mountain span from 5000 m to 6000 m.
    if (c >= 100 && c < 120) x.montagna = 1;
  }
  // Places a kind and its first datum in the cell that holds metre `p`, and returns the cell so
  // that more fields can be set.
  const auto put = [&](Long p, Byte genere, Integer dato1) -> cella& {
    cella& x = m.percorso.at(static_cast<std::size_t>(indice_cella(p)));
    x.genere = genere;
    x.dato1 = dato1;
    return x;
  };
  cella& signal = put(3200, kSignal, 22);
  signal.dato2 = -7;
  signal.tempo_segnale = 3;
  cella& boards = put(4000, kSpeedBoards, 1800);  // 90, 95 and 100 km/h
  boards.dato2 = 1900;
  boards.dato3 = 2000;
  put(5000, kSign, 80);
  put(6800, kSlowdownWarning, 30);
  put(8000, kSlowdownStart, 30);
  put(8500, kSlowdownEnd, 30);
  m.percorso.at(40).genere = kMark;  // cell arrotonda(2000 / 50)
  m.percorso.at(40).dato1 = 180;
  // Cell 50 is 50 × 50 = 2500 m, where a mark without a value is expected.
  m.percorso.at(50).genere = kMarkWithoutValue;

  const struct {
    const char* name;
    Long position;
  } stations[] = {{"Borgo <Nord>", 1000}, {"Caff\xE8 & \"Latte\"\x01", 6000}, {"  Pieve  ", 9600}};
  for (int i = 0; i < 3; ++i) {
    oggetto& o = m.oggetti.at(static_cast<std::size_t>(i + 1));
    o.genere = 1;
    o.testo = stations[i].name;
    // valore_c is the station's position and valore_b lies 150 m further. The end cell is
    // round(valore_b / 50 - 1): for Borgo that is 1150 / 50 - 1 = 22, and for Pieve 9750 / 50 - 1
    // = 194. dato1 points back to item i + 1.
    o.valore_c = stations[i].position;
    o.valore_b = stations[i].position + 150;
    const auto end = static_cast<std::size_t>(arrotonda(o.valore_b / 50.0 - 1));
    m.percorso.at(end).genere = kStationEnd;
    m.percorso.at(end).dato1 = low16(i + 1);
  }
  // Item 80 is the text of the sign coded with dato1 80. Its single quotes must come out as &apos;
  // in the tooltip.
  m.oggetti.at(80).testo = "(P.L. 'Mulino')(km 5)";
  // Item 84's valore_b sets the line's length to 10000 m; the command's refusal of --to 10.5
  // reports that the line ends at kilometre 10. Items 85 and 86 give the scenario and train names
  // shown in the title.
  m.oggetti.at(84).valore_b = 10000;
  m.oggetti.at(85).testo = "BORGOLUCE";
  m.oggetti.at(86).testo = "5127";

  PlotData d;
  d.percorso = m.percorso;
  d.oggetti = m.oggetti;
  d.plan = line_plan_of(small_track_plan());
  return d;
}

// The small scenario with 80 stations 100 m apart from 500 m on: more names
// than either view has room for.
PlotData crowded_scenario() {
  PlotData d = small_scenario();
  // Items 1 to 80 are all overwritten, with positions 500, 600, … 8400 m. Item 80, which held the
  // sign text, becomes a station too.
  for (int i = 1; i <= 80; ++i) {
    oggetto& o = d.oggetti.at(static_cast<std::size_t>(i));
    o.genere = 1;
    o.testo = "STAZIONE " + std::to_string(i);
    o.valore_c = 400 + 100 * i;
  }
  return d;
}

// ---- Stations and neighbouring files ----

TEST(PlotStations, ItemsWithAKindAndANameInOrder) {
  std::array<oggetto, kItemCount> o{};
  // Only the first field (the kind), the position and the name are filled. Item 1 has kind 2 and
  // is still a station, so any nonzero kind counts.
  o[1] = {2, 0, 0, 1500, 0, " Borgo ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[2] = {0, 0, 0, 2000, 0, "no kind", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[3] = {1, 0, 0, 2500, 0, "   ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[4] = {1, 0, 0, 3000, 0, "Citt\xE0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  o[80].testo = "sign text";  // no kind: not a station
  // Item 85 has a kind and a name but is not listed, so not every item index can be a station.
  o[85] = {1, 0, 0, 0, 0, "BORGOLUCE", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto st = plot_stations(o);
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].index, 1);
  EXPECT_EQ(st[0].name, "Borgo");
  EXPECT_EQ(st[0].position, 1500);
  EXPECT_EQ(st[1].index, 4);
  // The Windows-1252 byte 0xE0 comes back as UTF-8 C3 A0, and " Borgo " comes back trimmed.
  EXPECT_EQ(st[1].name, "Citt\xC3\xA0");
}

TEST(PlotFiles, ItemFileAndTrackPlanAreFoundBesideTheRoute) {
  const struct {
    const char* route;
    const char* items;
    const char* track_plan;
  } cases[] = {
      {"BORGOLUCE_5127.dat", "BORGOLUCE_5127.sim", "BORGOLUCE_linea.dat"},
      {"out/dir_x/BORGOLUCE_5127.dat", "out/dir_x/BORGOLUCE_5127.sim",
       "out/dir_x/BORGOLUCE_linea.dat"},
      {"C:\\sim\\VAL_DI_SOLE_88.DAT", "C:\\sim\\VAL_DI_SOLE_88.sim",
       "C:\\sim\\VAL_DI_SOLE_linea.dat"},
  };
  for (const auto& c : cases) {
    // The item file swaps ".dat" for ".sim", and the track plan swaps "_TRAIN.dat" for
    // "_linea.dat". Directories are kept, '\\' ones included, and an upper-case ".DAT" is
    // accepted.
    const auto f = companion_files(c.route);
    ASSERT_TRUE(f.has_value()) << c.route;
    EXPECT_EQ(f->item_file, c.items);
    EXPECT_EQ(f->track_plan_file, c.track_plan);
  }
  for (const char* name : {"BORGOLUCE_linea.dat", "BORGOLUCE_5127.sim", "BORGOLUCE5127.dat",
                           "_5127.dat", "BORGOLUCE_.dat", "dir_1/route.dat", ""}) {
    EXPECT_FALSE(companion_files(name).has_value()) << name;
  }
}

// ---- The picture ----

TEST(PlotSvg, WellFormedEvenWithHostileNamesAndBrokenData) {
  PlotData no_plan = small_scenario();
  no_plan.plan.reset();
  // A path from the command line need not be UTF-8.
  no_plan.plan_note = "No track plan: a<b>&c\xE8_linea.dat was not found.";

  PlotData broken_plan = small_scenario();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN, infinity and values near the double limit test that every coordinate written is finite.
  // The empty value at index 300 tests that a point may hold no value at all.
  broken_plan.plan->x.at(100) = {TrackValueType::kDouble, std::numeric_limits<double>::quiet_NaN()};
  broken_plan.plan->y.at(150) = {TrackValueType::kDouble, inf};
  broken_plan.plan->x.at(200) = {TrackValueType::kDouble, 1e300};
  broken_plan.plan->y.at(250) = {TrackValueType::kDouble, -1e300};
  broken_plan.plan->x.at(300) = {};
  // A sign whose dato1 names no item must still be drawn; its tooltip reads "item -5 (no such
  // item)".
  broken_plan.percorso.at(30).genere = kSign;  // a sign naming no item
  broken_plan.percorso.at(30).dato1 = -5;
  broken_plan.percorso.at(31).genere = 7;  // a kind the compiler never writes

  PlotData empty_plan = small_scenario();
  for (TrackValue& v : empty_plan.plan->x) v = {};

  // A default PlotData has no cells to scan, yet the drawing must still be one document with a
  // root.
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
    // A non-finite coordinate would print as "nan", or as "inf" before an attribute's closing
    // quote.
    EXPECT_THAT(svg, Not(HasSubstr("nan"))) << c.what;
    EXPECT_THAT(svg, Not(HasSubstr("inf\""))) << c.what;
  }
  EXPECT_THAT(draw_scenario(broken_plan), HasSubstr(": item -5 (no such item)\n"));
}

TEST(PlotSvg, ShowsTitleStationsAxesAndLegend) {
  const std::string svg = draw_scenario(small_scenario());
  // The dash in the title is U+2014, written as UTF-8 E2 80 94.
  EXPECT_THAT(svg, HasSubstr(">Scenario BORGOLUCE \xE2\x80\x94 train 5127<"));
  // Every station named twice, on the plan and on the profile, escaped for XML.
  for (const char* name :
       {">Borgo &lt;Nord&gt;<", ">Caff\xC3\xA8 &amp; &quot;Latte&quot;\xEF\xBF\xBD<", ">Pieve<"}) {
    EXPECT_EQ(occurrences(svg, name), 2u) << name;
  }
  for (const char* text :
       {">Plan of the line<", ">Longitudinal profile<", ">Gradient (\xE2\x80\xB0)<",
        ">Speed limit (km/h)<", ">Distance along the line (km)<", ">Legend<", ">Mountain span<",
        ">start<", ">end<"}) {
    EXPECT_THAT(svg, HasSubstr(text));
  }
  // The lanes and the legend come from the kind table: a row for each lane,
  // an entry for each kind that has a lane and none for the others.
  for (int lane = 1; lane <= kPlotLaneCount; ++lane) {
    // The pattern ">name<" matches only a text's full content. Tooltips carry " at " after the
    // kind's title, so only the lane rows and the legend entries are counted.
    EXPECT_EQ(occurrences(svg, ">" + std::string(lane_name(static_cast<PlotLane>(lane))) + "<"),
              1u);
  }
  for (const CellKindInfo& kind : cell_kind_table()) {
    EXPECT_EQ(occurrences(svg, ">" + kind_title(kind.genere) + "<"),
              kind.lane == PlotLane::kNone ? 0u : 1u)
        << kind.name;
  }
}

TEST(PlotSvg, ElementsStandAtTheMetreTheirCellWasCodedFor) {
  const std::string svg = draw_scenario(small_scenario());
  const struct {
    Byte genere;
    const char* where;
  } cases[] = {
      {kSignal, " at km 3.200\n"},
      {kSpeedBoards, " at km 4.000\n"},
      {kSlowdownWarning, " at km 6.800\n"},
      {kSlowdownStart, " at km 8.000\n"},
      {kSlowdownEnd, " at km 8.500\n"},
      {kMark, " at km 2.000\n"},
      {kMarkWithoutValue, " at km 2.500\n"},
      {kStationEnd, " at km 1.150: Borgo &lt;Nord&gt;\n"},
      {kStationEnd, " at km 9.750: Pieve\n"},
      // The sign's text, with its quotes escaped, in the tooltip of its marker.
      {kSign, " at km 5.000: (P.L. &apos;Mulino&apos;)(km 5)\n"},
  };
  for (const auto& c : cases) {
    const std::string title = "<title>" + kind_title(c.genere) + c.where;
    EXPECT_EQ(occurrences(svg, title), 1u) << title;
  }
  // Mountain cells 100 to 119 give km 5 to km 6, as set in the scenario.
  EXPECT_EQ(occurrences(svg, "<title>Mountain span, kind 1: km 5.000 to km 6.000<"), 1u);
}

TEST(PlotSvg, TooltipListsEveryFieldOfTheCellInRecordOrder) {
  const std::string svg = draw_scenario(small_scenario());
  // The signal's cell: pendenza 112 is +12‰ and velocita 28 is 140 km/h, since the cell lies past
  // cell 60.
  EXPECT_THAT(svg, HasSubstr("\ncella 65: genere 1, dato1 22, dato2 -7, dato3 0, dato4 0, "
                             "tempo_segnale 3, avviso 0, montagna 0, velocita 28, pendenza 112, "
                             "aderenza 0</title>"));
}

TEST(PlotSvg, EveryKindIsDrawnWithItsSymbolInItsLane) {
  // One cell of every kind of the table, and one of a kind it does not know.
  PlotData d = small_scenario();
  // Every cell is first cleared, so the only elements drawn are the ones placed next: one per
  // table kind, 10 cells apart from cell 10, then the unknown kind 7 after them.
  for (std::size_t c = 0; c < d.percorso.size(); ++c) d.percorso[c].genere = kFree;
  std::size_t cell = 10;
  for (const CellKindInfo& kind : cell_kind_table()) {
    d.percorso.at(cell).genere = kind.genere;
    cell += 10;
  }
  d.percorso.at(cell).genere = 7;
  const std::string svg = draw_scenario(d);

  // Each drawn marker sits in its own bare "<g>". Kind 7 and the kinds without a lane add none.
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
    // The lane name's baseline is 4 px below the row's middle, so subtracting 4 gives the y the
    // marker is centred on.
    const double middle = number_attribute(label, "y") - 4;
    const double metres = metre_of(kind.placement, static_cast<std::int64_t>(c));
    // Metres map linearly over the 10 km line: 5000 m falls halfway between kLeft and kRight.
    const double x = plot::kLeft + (plot::kRight - plot::kLeft) * metres / 10000;
    svg::Element expected("g");
    plot::add_marker(expected, kind.symbol, x, middle);
    const std::string drawn = expected.str();
    // The marker is the expected group without its 3-byte "<g>" and 4-byte "</g>", so the drawing
    // may add the tooltip inside the group.
    const std::string marker = drawn.substr(3, drawn.size() - 7);  // without <g> and </g>
    EXPECT_THAT(svg, HasSubstr("<g>" + marker + "<title>" + kind_title(kind.genere) + " at "))
        << kind.name;
  }
}

TEST(PlotSvg, EverySymbolHasAShapeOfItsOwn) {
  std::set<std::string> shapes;
  for (const CellKindInfo& kind : cell_kind_table()) {
    svg::Element g("g");
    plot::add_marker(g, kind.symbol, 100, 100);
    // A kind with no symbol adds nothing. Every other kind's serialised marker must differ from
    // all the markers before it.
    if (kind.symbol == PlotSymbol::kNone) {
      EXPECT_FALSE(g.has_content()) << kind.name;
    } else {
      EXPECT_TRUE(shapes.insert(g.str()).second) << kind.name << " looks like another kind";
    }
  }
}

TEST(PlotSvg, ProfileStopsAtTheEndOfTheLine) {
  // The run-out cells hold zeros: gradient -100 and speed 0 are not values of
  // the line and must not stretch its axes.
  const std::string svg = draw_scenario(small_scenario());
  // The axis ticks -10 and 15 bracket the line's -8‰ and +12‰. A -100 tick would mean the
  // run-out's zeros were counted.
  EXPECT_THAT(svg, Not(HasSubstr(">-100<")));
  EXPECT_THAT(svg, HasSubstr(">-10<"));
  EXPECT_THAT(svg, HasSubstr(">15<"));
  EXPECT_THAT(svg, Not(HasSubstr("Beyond the end of the line</title>")));

  // An element coded in the run-out widens the x axis, and the stretch is marked.
  PlotData d = small_scenario();
  d.percorso.at(330).genere = kSignal;
  const std::string beyond = draw_scenario(d);
  // A signal in the run-out lies past km 10, so the axis must reach it, and the extra stretch gets
  // its own titled mark.
  EXPECT_THAT(beyond, HasSubstr("<title>" + kind_title(kSignal) + " at km 16.450\n"));
  EXPECT_THAT(beyond, HasSubstr("<title>Beyond the end of the line</title>"));
}

TEST(PlotSvg, MissingPlanLeavesANote) {
  PlotData d = small_scenario();
  d.plan.reset();
  d.plan_note = "No track plan: out/X_linea.dat was not found beside the route file.";
  const std::string svg = draw_scenario(d);
  EXPECT_THAT(svg, HasSubstr(">No track plan: out/X_linea.dat was not found beside the route "
                             "file.<"));
  // Without a plan, only the profile names stations, so each name appears once.
  EXPECT_EQ(occurrences(svg, ">Pieve<"), 1u) << "named on the profile only";
}

TEST(PlotSvg, CrowdedNamesOnThePlanNeverOverlap) {
  const std::string svg = draw_scenario(crowded_scenario());
  std::vector<Box> labels;  // the pale boxes behind the station names
  std::vector<Box> dots;
  Box frame;
  for (const std::string& rect : tags(svg, "rect")) {
    // Pale label boxes have rounded corners (rx 3). The plan's frame is the rect filled #fbfbf8;
    // the last such rect found is kept.
    if (has_attribute(rect, "rx", "3")) labels.push_back(box_of_rect(rect));
    if (has_attribute(rect, "fill", "#fbfbf8")) frame = box_of_rect(rect);
  }
  for (const std::string& circle : tags(svg, "circle")) {
    if (!has_attribute(circle, "r", "5.5")) continue;
    const double x = number_attribute(circle, "cx"), y = number_attribute(circle, "cy");
    // Station dots are circles of radius 5.5, boxed at ±6 px. All 80 must be drawn, even for names
    // left out.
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
      // Only the first box is shrunk, by 0.1 px on each side, which tolerates the 0.1 px rounding
      // of boxes that touch.
      EXPECT_FALSE(shrunk(labels[i]).overlaps(labels[j])) << "labels " << i << " and " << j;
    }
    for (const Box& dot : dots) EXPECT_FALSE(shrunk(labels[i]).overlaps(dot)) << "label " << i;
  }
}

TEST(PlotSvg, CrowdedNamesOnTheProfileStandApart) {
  const std::string svg = draw_scenario(crowded_scenario());
  std::vector<double> x;
  for (const std::string& text : tags(svg, "text")) {
    // Profile names are the texts turned by -50°. They are collected in document order, which the
    // spacing check below takes to be left to right.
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
      // At least 21 px must separate neighbouring names, less 0.11 px for rounding.
      EXPECT_GE(x[i] - x[i - 1], 21 - 0.11) << "names " << i - 1 << " and " << i;
    }
  }
  // Every station keeps its line, with its name as a tooltip.
  EXPECT_EQ(occurrences(svg, "stroke-dasharray=\"4 3\"><title>STAZIONE "), 80u);
}

TEST(PlotSvg, SlowdownLowersTheSpeedLineOverItsStretch) {
  // The small line runs at 140 km/h from 3 km; its slowdown sets 30 km/h
  // from km 8 to km 8.5.
  const std::string svg = draw_scenario(small_scenario());
  EXPECT_EQ(occurrences(svg, "<title>Slowdown to 30 km/h: km 8.000 to km 8.500</title>"), 1u);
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
  // The drawn limit is the 2.2 px line; the 1 px line in the same colour is the limit the slowdown
  // replaces.
  const std::string speed = path_of("stroke=\"#d62728\" stroke-width=\"2.2\"");
  const std::string replaced = path_of("stroke=\"#d62728\" stroke-width=\"1\"");
  ASSERT_FALSE(speed.empty());
  ASSERT_FALSE(replaced.empty());
  // With 10 km across the axis, km 8 lies at kLeft + 0.8 × (kRight - kLeft).
  const double x8 = plot::kLeft + (plot::kRight - plot::kLeft) * 8000 / 10000;
  const double x85 = plot::kLeft + (plot::kRight - plot::kLeft) * 8500 / 10000;
  // "H x V" is a horizontal run to x followed by a vertical step, which is how the line drops to
  // 30 km/h and climbs back.
  EXPECT_THAT(speed, HasSubstr("H" + svg::number(x8) + "V"));
  EXPECT_THAT(speed, HasSubstr("H" + svg::number(x85) + "V"));
  EXPECT_THAT(replaced, Not(HasSubstr("H" + svg::number(x8) + "V")));

  // Without the slowdown there is one line, and no dashed limit.
  PlotData d = small_scenario();
  for (cella& c : d.percorso) {
    // Only the slowdown's start and end are cleared; the warning stays and draws no speed change.
    if (c.genere == kSlowdownStart || c.genere == kSlowdownEnd) c.genere = kFree;
  }
  const std::string plain = draw_scenario(d);
  EXPECT_THAT(plain, Not(HasSubstr("stroke=\"#d62728\" stroke-width=\"1\"")));
  EXPECT_THAT(plain, Not(HasSubstr("<title>Slowdown to ")));
}

TEST(PlotSvg, AStretchDrawsOnlyWhatLiesInIt) {
  PlotData d = small_scenario();
  d.from = 5000;
  d.to = 9000;
  const std::string svg = draw_scenario(d);
  // A stretch is given in metres here, and the page reports it in kilometres.
  EXPECT_THAT(svg, HasSubstr(" drawn from km 5.000 to km 9.000<"));
  // Caff\xE8 (6 km) on both views; Borgo (1 km) and Pieve (9.6 km) on neither.
  EXPECT_EQ(occurrences(svg, ">Caff\xC3\xA8 &amp; &quot;Latte&quot;\xEF\xBF\xBD<"), 2u);
  EXPECT_EQ(occurrences(svg, "Borgo &lt;Nord&gt;"), 0u);
  EXPECT_EQ(occurrences(svg, "Pieve"), 0u);
  // The elements of the stretch, and only those.
  EXPECT_THAT(svg, HasSubstr("<title>" + kind_title(kSign) + " at km 5.000"));
  EXPECT_THAT(svg, HasSubstr("<title>" + kind_title(kSlowdownStart) + " at km 8.000"));
  EXPECT_THAT(svg, Not(HasSubstr("<title>" + kind_title(kSignal) + " at ")));
  // The axis runs from the stretch's start at the left to its end at the right.
  const std::string left = ">5.0</text>", right = ">9.0</text>";
  ASSERT_THAT(svg, HasSubstr(left));
  ASSERT_THAT(svg, HasSubstr(right));
  const auto x_of = [&](const std::string& text) {
    const std::size_t at = svg.find(text);
    return number_attribute(svg.substr(svg.rfind("<text ", at), at - svg.rfind("<text ", at)), "x");
  };
  // The stretch's ends map exactly onto the axis ends.
  EXPECT_DOUBLE_EQ(x_of(left), plot::kLeft);
  EXPECT_DOUBLE_EQ(x_of(right), plot::kRight);
  // The plan marks where the stretch was cut.
  EXPECT_THAT(svg, HasSubstr(">km 5.000<"));
  EXPECT_THAT(svg, HasSubstr(">km 9.000<"));
}

TEST(PlotSvg, TimeDistanceGraphShowsTheTimetableAgainstTheLimits) {
  // Without times there is no graph, and the page says so.
  EXPECT_THAT(draw_scenario(small_scenario()), HasSubstr("gives no station a time"));

  // Borgo at 1 km 08:00:00, Caff\xE8 at 6 km 08:05:00: 5 km at 80 then 140
  // km/h needs at least 2:41. Pieve at 9.6 km 08:06:00 is given a minute for
  // 3.6 km (1:33 at 140 km/h, 30 km/h over the slowdown not counted).
  PlotData d = small_scenario();
  // valore_d holds seconds after midnight: 8 × 3600 is 08:00:00, +300 is 08:05 and +360 is 08:06.
  d.oggetti.at(1).valore_d = 8 * 3600;
  d.oggetti.at(2).valore_d = 8 * 3600 + 300;
  d.oggetti.at(3).valore_d = 8 * 3600 + 360;
  const std::string svg = draw_scenario(d);
  EXPECT_THAT(svg, HasSubstr(">Time\xE2\x80\x93"
                             "distance graph<"));
  EXPECT_THAT(svg, HasSubstr("with no acceleration or braking: a lower bound of any real run<"));
  EXPECT_THAT(svg, HasSubstr(">Pieve 08:06<"));
  EXPECT_THAT(svg, HasSubstr(">08:00<")) << "the clock along the left";
  // Only the Caffè to Pieve stretch runs short: 60 s given against 93 s needed for 3.6 km at 140
  // km/h.
  EXPECT_EQ(occurrences(svg, ": the timetable gives 1:00, the speed limits need at least 1:33"), 2u)
      << "on the stretch's line and on its note";
  EXPECT_EQ(occurrences(svg, ": the timetable gives 5:00"), 0u) << "a stretch that keeps time";
  EXPECT_THAT(svg, HasSubstr(">1:00 given, 1:33 needed<"));
}

// ---- The subcommand ----

struct PlotCommandTest : ::testing::Test {
  testing::MemoryFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  // The command reads and writes through `files` and reports through `out` and `err`, so every
  // test can inspect all three.
  Environment env{files, out, err};

  PlotCommandTest() {
    const PlotData d = small_scenario();
    // The fixture writes the small scenario out as route, items and track plan. Reading them back
    // must reproduce draw_scenario(small_scenario()) exactly.
    files.files["in/X_7.dat"] = serialize_route(d.percorso);
    files.files["in/X_7.sim"] = serialize_items(d.oggetti);
    files.files["in/X_linea.dat"] = serialize_track_plan(small_track_plan());
  }

  int plot(const std::string& route, const std::string& output = "out/x.svg") {
    return plot_command(PlotOptions{route, output}, env);
  }
};

TEST_F(PlotCommandTest, WritesThePictureOfTheThreeFiles) {
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kOk);
  EXPECT_EQ(err.str(), "");
  const std::string& svg = files.files.at("out/x.svg");
  EXPECT_EQ(xml_fault(svg), "");
  // Byte equality shows that serialising and reading back loses nothing the drawing uses.
  EXPECT_EQ(svg, draw_scenario(small_scenario()));
}

TEST_F(PlotCommandTest, MissingTrackPlanStillDrawsTheProfile) {
  files.files.erase("in/X_linea.dat");
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kOk);
  EXPECT_THAT(files.files.at("out/x.svg"),
              HasSubstr(">No track plan: in/X_linea.dat was not found beside the route file.<"));
  // A missing plan is only a warning: the exit status stays OK, and the note appears in the
  // picture.
  EXPECT_THAT(err.str(), HasSubstr("no track plan in/X_linea.dat"));
}

TEST_F(PlotCommandTest, DamagedOrMissingFilesAreErrorsAndWriteNothing) {
  const struct {
    const char* what;
    const char* file;
    std::string bytes;  // empty: the file is removed
    const char* message;
  } cases[] = {
      {"track plan cut short", "in/X_linea.dat", "\x05",
       "in/X_linea.dat: not a valid track plan: record 0, byte offset 0: "},
      {"item file padded", "in/X_7.sim", files.files.at("in/X_7.sim") + "z",
       "in/X_7.sim: not a valid item file: record 87, byte offset "},
      {"route cut short", "in/X_7.dat", files.files.at("in/X_7.dat").substr(0, 20),
       "in/X_7.dat: not a valid route file: record 1, byte offset 15: "},
      {"item file missing", "in/X_7.sim", "", "cannot read in/X_7.sim: No such file or directory"},
  };
  // Each case starts from the files as the fixture wrote them. The padded and cut bytes are built
  // from those same files when the case table is made.
  const auto originals = files.files;
  for (const auto& c : cases) {
    files.files = originals;
    err.str("");
    if (c.bytes.empty()) {
      files.files.erase(c.file);
    } else {
      files.files[c.file] = c.bytes;
    }
    EXPECT_EQ(plot("in/X_7.dat"), exit_status::kScenarioErrors) << c.what;
    EXPECT_THAT(err.str(), StartsWith(std::string("scenario-builder plot: ") + c.message))
        << c.what;
    // No failure may leave a partial output file behind.
    EXPECT_EQ(files.files.count("out/x.svg"), 0u) << c.what;
  }
}

TEST_F(PlotCommandTest, DashWritesToStandardOutputAndPngIsRefusedWithAHint) {
  EXPECT_EQ(plot("in/X_7.dat", "-"), exit_status::kOk);
  EXPECT_EQ(out.str(), draw_scenario(small_scenario()));
  // "-" means standard output, never a file of that name.
  EXPECT_EQ(files.files.count("-"), 0u);

  for (const char* png : {"out/x.png", "out/x.PNG"}) {
    // The log is cleared so it shows only this call. A PNG name is refused, in either case, before
    // any file is touched.
    files.log.clear();
    err.str("");
    EXPECT_EQ(plot("in/X_7.dat", png), exit_status::kUsage) << png;
    EXPECT_THAT(err.str(), HasSubstr("SVG only"));
    EXPECT_THAT(err.str(), HasSubstr(std::string("rsvg-convert -o ") + png + " out/x.svg"));
    EXPECT_TRUE(files.log.empty()) << "nothing is read or written";
  }

  err.str("");
  files.files["in/X_7.dat"] = "";
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kScenarioErrors);
  // An empty route file is reported as record 0, byte offset 0.
  EXPECT_THAT(err.str(), HasSubstr("in/X_7.dat: not a valid route file: record 0, byte offset 0: "
                                   "the file is empty"));
}

TEST_F(PlotCommandTest, AStretchIsDrawnOnlyWhenItLiesOnTheLine) {
  // --from and --to are in kilometres; 5.0 and 9.0 must give the same picture as 5000 and 9000
  // metres set directly.
  PlotOptions o{"in/X_7.dat", "out/x.svg", 5.0, 9.0};
  EXPECT_EQ(plot_command(o, env), exit_status::kOk);
  PlotData d = small_scenario();
  d.from = 5000;
  d.to = 9000;
  EXPECT_EQ(files.files.at("out/x.svg"), draw_scenario(d));

  const struct {
    std::optional<double> from, to;
    const char* message;
  } refused[] = {
      {9, 5, "--from 9 must come before --to 5"},
      {4, 4, "--from 4 must come before --to 4"},
      {-1, {}, "--from -1: the line starts at kilometre 0"},
      {{},
       10.5,
       "in/X_7.dat: --to 10.5 is beyond the end of the line: the line ends at "
       "kilometre 10"},
      {12.25, {}, "in/X_7.dat: --from 12.25 is not before the end of the line"},
      {{}, 0, "--to 0 leaves nothing to draw"},
      {std::numeric_limits<double>::quiet_NaN(), {}, "--from needs a number of kilometres"},
      {{}, std::numeric_limits<double>::infinity(), "--to needs a number of kilometres"},
  };
  for (const auto& c : refused) {
    files.files.erase("out/x.svg");
    err.str("");
    // Each refusal is a usage error written to err, and no output file is created. NaN and
    // infinity are refused as not being numbers of kilometres.
    EXPECT_EQ(plot_command(PlotOptions{"in/X_7.dat", "out/x.svg", c.from, c.to}, env),
              exit_status::kUsage)
        << c.message;
    EXPECT_THAT(err.str(), HasSubstr(c.message));
    EXPECT_EQ(files.files.count("out/x.svg"), 0u) << c.message;
  }
}

TEST_F(PlotCommandTest, UnwritableOutputIsAnError) {
  files.fail_at = 5;  // read, read, exists, read, then the write
  EXPECT_EQ(plot("in/X_7.dat"), exit_status::kScenarioErrors);
  // The message is exact, so the fault comes from the write and not from the reads before it.
  EXPECT_EQ(err.str(), "scenario-builder plot: cannot write out/x.svg: Input/output error\n");
}

TEST_F(PlotCommandTest, NameThatIsNotARouteIsAUsageError) {
  // The track plan's own name is not a route. It is refused with the usage text before any file is
  // read.
  EXPECT_EQ(plot("in/X_linea.dat"), exit_status::kUsage);
  EXPECT_THAT(err.str(), HasSubstr("in/X_linea.dat: not the name of a route file"));
  EXPECT_THAT(err.str(), HasSubstr("Usage: scenario-builder plot ROUTE.dat -o FILE.svg"));
  EXPECT_TRUE(files.log.empty());
}

}  // namespace
}  // namespace sb
