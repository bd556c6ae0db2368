// The longitudinal profile: gradient (left axis) and speed limit (right
// axis) against metres along the line, mapped to the same x range as the
// plan's frame; the mountain spans behind them, the station names above and
// the lanes of element markers below.
#include "views/plot/profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "views/plot/label_placement.h"
#include "views/plot/page.h"

namespace sb::plot {

namespace {

constexpr double kNamesMaxHeight = 165;  // most room above the graph for station names
constexpr double kProfileHeight = 320;
constexpr double kLaneHeight = 26;          // one lane of markers under the graph
constexpr double kLabelledLaneHeight = 44;  // a lane whose markers carry labels
constexpr double kNameSize = 13;            // px, the slanted station names
constexpr double kNameSlant = 50;           // degrees above the horizontal
constexpr double kValueSize = 11;           // px, values on the lines and in the lanes

// The lanes whose markers carry a label beside them: the speeds of the
// boards, the texts of the signs, the speeds of the slowdowns.
bool labelled_lane(PlotLane lane) {
  return lane == PlotLane::kBoards || lane == PlotLane::kSigns || lane == PlotLane::kSlowdowns;
}

// The label of an element in its lane, or "" for none.
std::string element_label(const cella& c, const std::array<oggetto, kItemCount>& oggetti) {
  switch (c.genere) {
    case kSpeedBoards: {
      // The speeds of the three categories, one figure when they agree.
      const int a = board_speeds(c.dato1).set_s;
      const int b = board_speeds(c.dato2).set_s;
      const int d = board_speeds(c.dato3).set_s;
      if (a == b && b == d) return std::to_string(a);
      return std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(d);
    }
    case kSign: {
      const std::optional<std::size_t> item = named_item(c);
      if (!item) return "";
      std::string text;
      for (const std::string& line : sign_text_lines(oggetti[*item].testo)) {
        if (!text.empty()) text += ' ';
        text += line;
      }
      return readable_text(text);
    }
    case kSlowdownStart:
      return std::to_string(c.dato1) + " km/h";
    default:
      return "";
  }
}

// A run of cells with one value: [start, end) in metres.
struct Run {
  double start;
  double end;
  int value;
};

// Runs of equal values of one field, `field(c)` for cell c, over the
// metres from `from` to `to`, cut to them.
template <typename Field>
std::vector<Run> runs_of(std::size_t cells, double from, double to, Field field) {
  std::vector<Run> runs;
  if (!(from < to)) return runs;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(from / kCellLength)));
  for (std::size_t c = first; c < cells; ++c) {
    const double start = std::max(from, static_cast<double>(c) * kCellLength);
    if (start >= to) break;
    const double run_end = std::min(to, static_cast<double>(c + 1) * kCellLength);
    if (run_end <= start) continue;
    const int v = field(c);
    if (!runs.empty() && runs.back().value == v && runs.back().end == start) {
      runs.back().end = run_end;
    } else {
      runs.push_back({start, run_end, v});
    }
  }
  return runs;
}

// The step line through runs: across each run at its value, straight up or
// down between runs. The first point is moved to, or with `join` reached by
// a line from where the path stands.
template <typename X, typename Y>
void add_steps(svg::Path& path, const std::vector<Run>& runs, X x, Y y, bool join = false) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) {
      path.vertical_to(y(runs[i].value));
    } else if (join) {
      path.line_to(x(runs[i].start), y(runs[i].value));
    } else {
      path.move_to(x(runs[i].start), y(runs[i].value));
    }
    path.horizontal_to(x(runs[i].end));
  }
}

// Where the runs are too many for the width, each column of kBandColumn px
// shows the range of the values within it: the outline of that band, or
// nothing when the runs are few enough to be drawn as steps.
constexpr double kBandColumn = 2;
template <typename X, typename Y>
std::optional<svg::Path> dense_band(const std::vector<Run>& runs, X x, Y y) {
  const auto columns = static_cast<std::size_t>((kRight - kLeft) / kBandColumn);
  if (runs.size() < columns / 2) return std::nullopt;
  std::vector<double> low(columns, std::numeric_limits<double>::infinity());
  std::vector<double> high(columns, -std::numeric_limits<double>::infinity());
  const auto column = [&](double px) {
    const double i = std::floor((px - kLeft) / kBandColumn);
    return static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(columns - 1)));
  };
  for (const Run& r : runs) {
    const std::size_t last = column(x(r.end) - 1e-6);
    for (std::size_t i = column(x(r.start)); i <= last; ++i) {
      low[i] = std::min(low[i], static_cast<double>(r.value));
      high[i] = std::max(high[i], static_cast<double>(r.value));
    }
  }
  // Columns that no run reaches take their neighbour's range.
  for (std::size_t i = 1; i < columns; ++i) {
    if (!(low[i] <= high[i])) {
      low[i] = low[i - 1];
      high[i] = high[i - 1];
    }
  }
  svg::Path band;
  bool started = false;
  for (std::size_t i = 0; i < columns; ++i) {
    if (!(low[i] <= high[i])) continue;
    const double left = kLeft + static_cast<double>(i) * kBandColumn;
    if (!started) {
      band.move_to(left, y(high[i]));
      started = true;
    } else {
      band.vertical_to(y(high[i]));
    }
    band.horizontal_to(left + kBandColumn);
  }
  for (std::size_t i = columns; i-- > 0;) {
    if (!(low[i] <= high[i])) continue;
    band.vertical_to(y(low[i]) + 1);  // at least a line's width
    band.horizontal_to(kLeft + static_cast<double>(i) * kBandColumn);
  }
  if (!started) return std::nullopt;
  band.close();
  return band;
}

// The tooltip of an element: its kind and place, the text of the item it
// names (a sign's text, a station's name: `dato1` is the item's number for
// those two kinds), and every field of its cell.
std::string element_tooltip(const PlotContext& k, const cella& c, std::size_t index,
                            double metres) {
  const std::string kind = kind_title(c.genere, *k.language);
  const std::string km = kilometre_text(metres);
  std::string s;
  if (c.genere == kSign || c.genere == kStationEnd) {
    const Integer item = c.dato1;
    const Message named =
        item >= 0 && item < kItemCount
            ? plain(readable_text(k.data.oggetti[static_cast<std::size_t>(item)].testo))
            : tr("item {1} (no such item)", item);
    s = k.say(tr("{1} at km {2}: {3}", kind, km, named));
  } else {
    s = k.say(tr("{1} at km {2}", kind, km));
  }
  s += "\ncella " + std::to_string(index) + ":";
  const char* separator = " ";
  visit_fields(c, [&](std::string_view name, auto v) {
    s += separator;
    s += name;
    s += ' ';
    s += std::to_string(static_cast<int>(v));
    separator = ", ";
  });
  return s;
}

}  // namespace

void add_marker(svg::Element& parent, PlotSymbol symbol, double x, double y) {
  constexpr const char* kSignalColour = "#2ca02c";
  constexpr const char* kBoardsColour = "#ff7f0e";
  constexpr const char* kSignColour = "#8e44ad";
  constexpr const char* kWarningColour = "#d4b000";
  constexpr const char* kMarkColour = "#7f7f7f";
  const auto filled_path = [&](const svg::Path& d, const char* colour) {
    return svg::Element("path").set_path(d).set("fill", colour);
  };
  switch (symbol) {
    case PlotSymbol::kNone:
      return;
    case PlotSymbol::kMast:
      parent.add(stroked(svg::Path().move_to(x, y + 8).vertical_to(y - 3), kSignalColour, 2));
      parent.add(svg::circle(x, y - 5, 3.5).set("fill", kSignalColour));
      return;
    case PlotSymbol::kSquare:
      parent.add(svg::rect(x - 4, y - 4, 8, 8).set("fill", kBoardsColour));
      return;
    case PlotSymbol::kDiamond:
      parent.add(filled_path(svg::Path()
                                 .move_to(x, y - 6)
                                 .line_to(x + 5, y)
                                 .line_to(x, y + 6)
                                 .line_to(x - 5, y)
                                 .close(),
                             kSignColour));
      return;
    case PlotSymbol::kBar:
      parent.add(svg::rect(x - 1.5, y - 8, 3, 16).set("fill", kStationColour));
      return;
    case PlotSymbol::kTriangle:
      parent.add(
          filled_path(
              svg::Path().move_to(x, y - 7).line_to(x + 6, y + 5).line_to(x - 6, y + 5).close(),
              kWarningColour)
              .set("stroke", "#555")
              .set("stroke-width", 0.8));
      return;
    case PlotSymbol::kArrowAhead:
      parent.add(filled_path(
          svg::Path().move_to(x - 5, y - 6).line_to(x + 6, y).line_to(x - 5, y + 6).close(),
          kSlowdownColour));
      return;
    case PlotSymbol::kArrowBack:
      parent.add(filled_path(
          svg::Path().move_to(x + 5, y - 6).line_to(x - 6, y).line_to(x + 5, y + 6).close(),
          kSlowdownColour));
      return;
    case PlotSymbol::kDot:
      parent.add(svg::circle(x, y, 4).set("fill", kMarkColour));
      return;
    case PlotSymbol::kRing:
      parent.add(svg::circle(x, y, 3.5)
                     .set("fill", "#fff")
                     .set("stroke", kMarkColour)
                     .set("stroke-width", 1.5));
      return;
  }
}

namespace {

// Where the parts of the profile stand on the page, in px.
struct ProfileLayout {
  double graph_top = 0;
  double graph_bottom = 0;
  double lanes_top = 0;
  std::array<double, kPlotLaneCount + 1> lane_top{};  // by lane, and the bottom of the last
  double bottom = 0;                                  // of the last lane

  Box graph() const { return {kLeft, graph_top, kRight, graph_bottom}; }
  double marker_y(PlotLane lane) const {
    return lane_top[static_cast<std::size_t>(lane) - 1] + kLaneHeight / 2;
  }
};

// The values the profile draws, cut to the x axis: the running attributes
// over the line only, as the run-out beyond its end holds zeros, not values.
struct ProfileSeries {
  double line_to = 0;  // where the values end: the line's end or the axis's
  std::vector<Slowdown> slowdowns;
  std::vector<Run> gradients;  // per mille
  std::vector<Run> speeds;     // the limit in force, lowered by the slowdowns
  std::vector<Run> limits;     // the limit of the cells
  std::vector<Run> mountains;  // the kind of mountain span, 0 for none
};

// The two value axes: the gradient's on the left, the speed's on the right.
struct ProfileScales {
  double g0 = 0, g1 = 0, step_g = 1;  // gradient from g0 to g1
  double v1 = 0, step_v = 1;          // speed from 0 to v1
};

// What the parts of one profile share.
struct Profile {
  const PlotContext& k;
  ProfileLayout at;
  ProfileSeries series;
  ProfileScales scales;
  // Where the runs are too many for the width, the bands drawn instead.
  std::optional<svg::Path> gradient_band;
  std::optional<svg::Path> speed_band;

  double x(double metres) const { return k.profile_x(metres); }
  double yg(double g) const {
    return at.graph_bottom - (g - scales.g0) / (scales.g1 - scales.g0) * kProfileHeight;
  }
  double yv(double v) const { return at.graph_bottom - v / scales.v1 * kProfileHeight; }
};

ProfileLayout profile_layout(const PlotContext& k, double top) {
  // Room above the graph for the names of the stations, slanted: as tall as
  // the longest name needs, within a limit. The height of a slanted name is
  // its length times sin 50 degrees.
  double longest_name = 0;
  for (const PlotStation& st : k.stations) {
    if (k.shown(static_cast<double>(st.position))) {
      longest_name = std::max(longest_name, estimated_text_width(st.name, kNameSize));
    }
  }
  const double names_height =
      longest_name == 0 ? 10 : std::min(kNamesMaxHeight, 34 + longest_name * 0.77);
  ProfileLayout at;
  at.graph_top = top + 26 + names_height;
  at.graph_bottom = at.graph_top + kProfileHeight;
  at.lanes_top = at.graph_bottom + 8;
  at.lane_top[0] = at.lanes_top;
  for (int lane = 1; lane <= kPlotLaneCount; ++lane) {
    at.lane_top[static_cast<std::size_t>(lane)] =
        at.lane_top[static_cast<std::size_t>(lane - 1)] +
        (labelled_lane(static_cast<PlotLane>(lane)) ? kLabelledLaneHeight : kLaneHeight);
  }
  at.bottom = at.lane_top[kPlotLaneCount];
  return at;
}

ProfileSeries profile_series(const PlotContext& k) {
  const std::vector<cella>& percorso = k.data.percorso;
  ProfileSeries s;
  s.line_to = std::min(k.line_end, k.axis_end);
  // A slowdown lowers the limit over its stretch.
  std::vector<int> limit(percorso.size());
  for (std::size_t c = 0; c < percorso.size(); ++c) limit[c] = speed_limit_kmh(percorso[c]);
  std::vector<int> in_force = limit;
  s.slowdowns = slowdowns_of(percorso);
  for (const Slowdown& slowdown : s.slowdowns) {
    const auto first = static_cast<std::size_t>(std::max(0.0, slowdown.start / kCellLength));
    const auto last = static_cast<std::size_t>(std::max(0.0, slowdown.end / kCellLength));
    for (std::size_t c = first; c < last && c < in_force.size(); ++c) {
      if (slowdown.speed_kmh >= 0) in_force[c] = std::min(in_force[c], slowdown.speed_kmh);
    }
  }
  const std::size_t cells = percorso.size();
  s.gradients = runs_of(cells, k.axis_start, s.line_to,
                        [&](std::size_t c) { return gradient_per_mille(percorso[c]); });
  s.speeds = runs_of(cells, k.axis_start, s.line_to, [&](std::size_t c) { return in_force[c]; });
  s.limits = runs_of(cells, k.axis_start, s.line_to, [&](std::size_t c) { return limit[c]; });
  s.mountains = runs_of(cells, k.axis_start, k.axis_end,
                        [&](std::size_t c) { return int{percorso[c].montagna}; });
  return s;
}

ProfileScales profile_scales(const ProfileSeries& s) {
  int min_g = 0, max_g = 0, max_v = 0;
  for (const Run& r : s.gradients) {
    min_g = std::min(min_g, r.value);
    max_g = std::max(max_g, r.value);
  }
  for (const Run& r : s.limits) max_v = std::max(max_v, r.value);
  if (min_g == max_g) {
    min_g -= 10;
    max_g += 10;
  }
  // Headroom above the highest value and below the lowest, so that neither
  // line runs along the frame and the values written beside them fit inside.
  ProfileScales scales;
  const double room_g = (max_g - min_g) * 0.1;
  scales.step_g = round_step(max_g - min_g + 2 * room_g, 6);
  scales.g0 = std::floor((min_g - (min_g < 0 ? room_g : 0)) / scales.step_g) * scales.step_g;
  scales.g1 = std::ceil((max_g + room_g) / scales.step_g) * scales.step_g;
  const double top_v = std::max(max_v, 50) * 1.1;
  scales.step_v = round_step(top_v, 6);
  scales.v1 = std::ceil(top_v / scales.step_v) * scales.step_v;
  return scales;
}

Profile make_profile(const PlotContext& k, double top) {
  Profile p{k, profile_layout(k, top), profile_series(k), {}, std::nullopt, std::nullopt};
  p.scales = profile_scales(p.series);
  const auto x = [&](double metres) { return p.x(metres); };
  p.gradient_band = dense_band(p.series.gradients, x, [&](double g) { return p.yg(g); });
  p.speed_band = dense_band(p.series.speeds, x, [&](double v) { return p.yv(v); });
  return p;
}

// Background, mountain spans, slowdowns and the stretch beyond the end of
// the line.
void draw_backdrop(svg::Element& page, const Profile& p) {
  const PlotContext& k = p.k;
  const double graph_top = p.at.graph_top;
  add_frame(page, k.labels, p.at.graph(), kGraphFrameFill);
  for (const Run& r : p.series.mountains) {
    if (r.value == 0) continue;
    const std::string tooltip =
        k.say(tr("Mountain span, kind {1}: {2}", r.value, stretch_text(k, r.start, r.end)));
    page.add(
        graph_band(p.x(r.start), p.x(r.end), graph_top, kProfileHeight, kMountainColour, "0.16")
            .title(tooltip));
  }
  for (const Slowdown& s : p.series.slowdowns) {
    const double a = std::max(s.start, k.axis_start), b = std::min(s.end, p.series.line_to);
    if (!(a < b)) continue;
    const std::string tooltip =
        k.say(tr("Slowdown to {1} km/h: {2}", s.speed_kmh, stretch_text(k, s.start, s.end)));
    page.add(graph_band(p.x(a), p.x(b), graph_top, kProfileHeight, kSlowdownColour, "0.25")
                 .title(tooltip));
  }
  if (k.axis_end > k.line_end) {
    const double from = p.x(std::max(k.line_end, k.axis_start));
    page.add(svg::rect(from, graph_top, kRight - from, p.at.bottom - graph_top)
                 .set("fill", "#888")
                 .set("fill-opacity", "0.15")
                 .title(k.say(tr("Beyond the end of the line"))));
  }
}

// Gradient grid and axis (left), speed axis (right), and their titles.
void draw_value_axes(svg::Element& page, const Profile& p) {
  Labels& labels = p.k.labels;
  const ProfileScales& s = p.scales;
  for (double g = s.g0; g <= s.g1 + s.step_g / 2; g += s.step_g) {
    page.add(stroked(svg::Path().move_to(kLeft, p.yg(g)).horizontal_to(kRight),
                     std::abs(g) < s.step_g / 2 ? "#999" : "#e4e4e4", 1));
    labels.add(page, kLeft - 8, p.yg(g) + 4, fixed_decimals(g, step_decimals(s.step_g)),
               {.size = 12, .fill = kGradientColour, .anchor = TextAnchor::kEnd});
  }
  for (double v = 0; v <= s.v1 + s.step_v / 2; v += s.step_v) {
    page.add(svg::Element("path")
                 .set_path(svg::Path().move_to(kRight, p.yv(v)).horizontal_by(5))
                 .set("stroke", kSpeedColour));
    labels.add(page, kRight + 8, p.yv(v) + 4, fixed_decimals(v, step_decimals(s.step_v)),
               {.size = 12, .fill = kSpeedColour});
  }
  const double middle = (p.at.graph_top + p.at.graph_bottom) / 2;
  const TextStyle axis_title{.size = 14, .anchor = TextAnchor::kMiddle, .bold = true};
  TextStyle gradient_title = axis_title;
  gradient_title.fill = kGradientColour;
  TextStyle speed_title = axis_title;
  speed_title.fill = kSpeedColour;
  labels.add(page, Spot{kLeft - 52, middle, TextAnchor::kMiddle, -90},
             p.k.say(tr("Gradient (\u2030)")), gradient_title);
  labels.add(page, Spot{kRight + 58, middle, TextAnchor::kMiddle, 90},
             p.k.say(tr("Speed limit (km/h)")), speed_title);
}

// Kilometre grid through the graph and the lanes, ticks and labels below.
void draw_distance_axis(svg::Element& page, const Profile& p) {
  const PlotContext& k = p.k;
  const double bottom = p.at.bottom;
  for (const double m : kilometre_ticks(k)) {
    page.add(
        stroked(svg::Path().move_to(p.x(m), p.at.graph_top).vertical_to(bottom), "#ececec", 1));
    page.add(svg::Element("path")
                 .set_path(svg::Path().move_to(p.x(m), bottom).vertical_by(6))
                 .set("stroke", "#333"));
    k.labels.add(page, p.x(m), bottom + 20, tick_text(k, m),
                 {.size = 12, .fill = "#333", .anchor = TextAnchor::kMiddle});
  }
  page.add(svg::Element("path")
               .set_path(svg::Path().move_to(kLeft, bottom).horizontal_to(kRight))
               .set("stroke", "#333"));
  k.labels.add(page, (kLeft + kRight) / 2, bottom + 42, k.say(tr("Distance along the line (km)")),
               {.size = 14, .fill = "#222", .anchor = TextAnchor::kMiddle, .bold = true});
}

svg::Element filled(const svg::Path& area, const char* colour, const char* opacity) {
  return svg::Element("path")
      .set_path(area)
      .set("fill", colour)
      .set("fill-opacity", opacity)
      .set("stroke", "none");
}

// The gradient's step line, shaded against zero, or its band.
void draw_gradient(svg::Element& page, const Profile& p) {
  const std::vector<Run>& gradients = p.series.gradients;
  const auto x = [&](double metres) { return p.x(metres); };
  const auto y = [&](double g) { return p.yg(g); };
  if (p.gradient_band) {
    page.add(filled(*p.gradient_band, kGradientColour, "0.55"));
    return;
  }
  if (gradients.empty()) return;
  const double zero = p.yg(std::clamp(0.0, p.scales.g0, p.scales.g1));
  svg::Path shade;
  shade.move_to(x(gradients.front().start), zero);
  add_steps(shade, gradients, x, y, true);
  shade.vertical_to(zero).close();
  page.add(filled(shade, kGradientColour, "0.12"));
  svg::Path line;
  add_steps(line, gradients, x, y);
  page.add(stroked(line, kGradientColour, 1.8));
}

// The speed's step line, or its band. Where a slowdown lowers the limit,
// the limit it replaces stays as a thin dashed line above.
void draw_speed(svg::Element& page, const Profile& p) {
  const auto x = [&](double metres) { return p.x(metres); };
  const auto y = [&](double v) { return p.yv(v); };
  if (p.speed_band) {
    page.add(filled(*p.speed_band, kSpeedColour, "0.55"));
    return;
  }
  const std::vector<Run>& speeds = p.series.speeds;
  if (speeds.empty()) return;
  if (speeds.size() != p.series.limits.size()) {
    svg::Path replaced;
    add_steps(replaced, p.series.limits, x, y);
    page.add(stroked(replaced, kSpeedColour, 1).set("stroke-dasharray", "3 3"));
  }
  svg::Path line;
  add_steps(line, speeds, x, y);
  page.add(stroked(line, kSpeedColour, 2.2));
}

// The lanes of markers, one for each lane of the kind table, each with its
// name at the left.
void draw_lanes(svg::Element& page, const Profile& p) {
  for (int lane = 0; lane < kPlotLaneCount; ++lane) {
    const double lane_y = p.at.lane_top[static_cast<std::size_t>(lane)];
    const double height = p.at.lane_top[static_cast<std::size_t>(lane) + 1] - lane_y;
    if (lane % 2 == 0) {
      page.add(svg::rect(kLeft, lane_y, kRight - kLeft, height)
                   .set("fill", "#000")
                   .set("fill-opacity", "0.035"));
    }
    // A longer name (another language's) is set smaller to fit left of the lanes.
    const std::string name = p.k.say(lane_name_text(static_cast<PlotLane>(lane + 1)));
    const double room = kLeft - 8 - kPageMargin - 2;
    const double size = std::min(12.0, 12.0 * room / estimated_text_width(name, 12));
    p.k.labels.add(page, kLeft - 8, lane_y + kLaneHeight / 2 + 4, name,
                   {.size = size, .fill = "#333", .anchor = TextAnchor::kEnd});
  }
}

// Every cell whose kind has a lane, as a marker in its lane with its
// tooltip; labelled lanes keep their markers clear of labels, and their
// labels stand right of the marker, left of it, or in the row below.
void draw_elements(svg::Element& page, const Profile& p) {
  const PlotContext& k = p.k;
  struct Marked {
    double x, y;
    std::string label;
  };
  std::vector<Marked> to_label;
  for (std::size_t c = 0; c < k.data.percorso.size(); ++c) {
    const cella& e = k.data.percorso[c];
    const CellKindInfo* kind = cell_kind(e.genere);
    if (kind == nullptr || kind->lane == PlotLane::kNone) continue;
    const double metres = metre_of(kind->placement, static_cast<std::int64_t>(c));
    if (!k.shown(metres)) continue;
    const double mx = p.x(metres), my = p.at.marker_y(kind->lane);
    svg::Element g("g");
    add_marker(g, kind->symbol, mx, my);
    g.title(element_tooltip(k, e, c, metres));
    page.add(g);
    if (labelled_lane(kind->lane)) {
      k.labels.reserve({mx - 7, my - 8, mx + 7, my + 8});
      std::string label = element_label(e, k.data.oggetti);
      if (!label.empty()) to_label.push_back({mx, my, std::move(label)});
    }
  }
  k.labels.keep_within(Box{kLeft, p.at.lanes_top, kRight, p.at.bottom});
  const TextStyle lane_value{.size = kValueSize, .fill = "#333", .room = 5};
  for (const Marked& m : to_label) {
    const double below = m.y + kLaneHeight / 2 + 11;
    const std::array spots{
        Spot{m.x + 9, m.y + 4, TextAnchor::kStart}, Spot{m.x - 9, m.y + 4, TextAnchor::kEnd},
        Spot{m.x, below, TextAnchor::kMiddle}, Spot{m.x - 2, below, TextAnchor::kStart},
        Spot{m.x + 2, below, TextAnchor::kEnd}};
    k.labels.add(page, spots, m.label, lane_value);
  }
  k.labels.keep_within(std::nullopt);
}

// The value of each run of a line over it, where the run is wide enough to
// hold it; the longest runs first, as they matter most.
template <typename Y>
void label_runs(svg::Element& page, const Profile& p, const std::vector<Run>& runs, Y y_of,
                const char* colour, const char* unit) {
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return runs[a].end - runs[a].start > runs[b].end - runs[b].start;
  });
  const TextStyle style{
      .size = kValueSize, .fill = colour, .anchor = TextAnchor::kMiddle, .room = 3};
  for (const std::size_t i : order) {
    const Run& r = runs[i];
    std::string text = std::to_string(r.value);
    text += unit;
    const double width = p.x(r.end) - p.x(r.start);
    if (width < estimated_text_width(text, kValueSize) + 6) continue;
    const double mid = (p.x(r.start) + p.x(r.end)) / 2;
    const double y = y_of(r.value);
    const std::array spots{Spot{mid, y - 4, TextAnchor::kMiddle},
                           Spot{mid, y + 13, TextAnchor::kMiddle}};
    p.k.labels.add(page, spots, text, style, LabelLook::kHalo);
  }
}

// Values on the lines: the speed in force over each run of the speed line,
// then the gradient of each run of its line, within the graph.
void label_values(svg::Element& page, const Profile& p) {
  p.k.labels.keep_within(p.at.graph());
  label_runs(
      page, p, p.series.speeds, [&](double v) { return p.yv(v); }, kSpeedColour, "");
  label_runs(
      page, p, p.series.gradients, [&](double g) { return p.yg(g); }, kGradientColour,
      "\xE2\x80\xB0");
  p.k.labels.keep_within(std::nullopt);
}

// Stations: a dashed line through graph and lanes, the name above. Names of
// stations close together are spread apart, as near to their station as the
// room allows, and joined to it by a short leader; a name that finds no
// room is left out, and the line carries the name as a tooltip.
void draw_stations(svg::Element& page, const Profile& p) {
  const PlotContext& k = p.k;
  const double graph_top = p.at.graph_top;
  std::vector<const PlotStation*> named;
  std::vector<double> anchors;
  for (const PlotStation& st : k.stations) {
    if (!k.shown(static_cast<double>(st.position))) continue;
    named.push_back(&st);
    anchors.push_back(p.x(static_cast<double>(st.position)));
  }
  // Slanted names stand apart by the height of a name across the slant.
  const Box upright = text_box(0, 0, "X", kNameSize, TextAnchor::kStart).box;
  const double gap =
      std::ceil((upright.y1 - upright.y0) / std::sin(kNameSlant * std::numbers::pi / 180));
  const std::vector<std::optional<double>> spread = spread_along_row(anchors, gap, kLeft, kRight);
  for (std::size_t i = 0; i < named.size(); ++i) {
    const PlotStation& st = *named[i];
    const std::string tooltip = station_tooltip(st.name, static_cast<double>(st.position));
    const bool written =
        spread[i] &&
        k.labels.add(page, Spot{*spread[i], graph_top - 20, TextAnchor::kStart, -kNameSlant},
                     st.name, {.size = kNameSize, .fill = "#111"}, LabelLook::kPlain, tooltip);
    svg::Path line;
    if (written) {
      line.move_to(*spread[i], graph_top - 16).line_to(anchors[i], graph_top - 6);
    } else {
      line.move_to(anchors[i], graph_top - 6);
    }
    line.vertical_to(p.at.bottom);
    page.add(stroked(line, "#555", 1).set("stroke-dasharray", "4 3").title(tooltip));
  }
}

}  // namespace

double draw_profile(svg::Element& page, const PlotContext& k, double top) {
  const Profile p = make_profile(k, top);
  add_section_heading(k, page, top, k.say(tr("Longitudinal profile")),
                      p.gradient_band || p.speed_band
                          ? k.say(tr("too many changes for the width: each 2 px column shows the "
                                     "range of values within it"))
                          : "");
  draw_backdrop(page, p);
  draw_value_axes(page, p);
  draw_distance_axis(page, p);
  draw_gradient(page, p);
  draw_speed(page, p);
  draw_lanes(page, p);
  draw_elements(page, p);
  label_values(page, p);
  draw_stations(page, p);
  return p.at.bottom + 60 - top;
}

}  // namespace sb::plot
