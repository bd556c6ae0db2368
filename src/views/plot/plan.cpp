// The plan of the line, drawn from the track plan in its own coordinates
// with +y up (the line starts at the origin heading along +y), one scale for
// both axes, fitted into the width of the page and a limited height.
#include "views/plot/plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/route_values.h"
#include "views/plot/label_placement.h"
#include "views/plot/page.h"

namespace sb::plot {

namespace {

constexpr double kPlanMaxHeight = 640;
constexpr double kPlanMargin = 40;  // inside the frame, around the line
constexpr const char* kHeading = N_("Plan of the line");

// The points of the plan that are drawn, one every 50 m of the stretch.
struct PlanPoints {
  const LinePlan& plan;
  std::size_t points = 0;    // that the plan has in both x and y
  std::size_t line_end = 0;  // the metre where the line ends and the run-out begins
  std::size_t first = 0;     // the metres of the stretch: from here
  std::size_t stop = 0;      // to before here
  std::vector<std::size_t> drawn;

  // Whether metre m has a point the page can show.
  bool usable(std::size_t m) const {
    return m < points && plan.x[m].type != TrackValueType::kEmpty &&
           plan.y[m].type != TrackValueType::kEmpty && std::isfinite(plan.x[m].value) &&
           std::isfinite(plan.y[m].value);
  }
  bool in_stretch(std::size_t m) const { return m >= first && m < stop && usable(m); }
};

// What the parts of one plan share: its points and where they stand on the
// page.
struct PlanView {
  const PlotContext& k;
  PlanPoints at;
  double scale = 1;  // px a metre
  double frame_top = 0;
  double frame_height = 0;
  double centre_x = 0;  // of the plan's coordinates
  double max_y = 0;

  double px(std::size_t m) const {
    return (kLeft + kRight) / 2 + (at.plan.x[m].value - centre_x) * scale;
  }
  double py(std::size_t m) const {
    return frame_top + kPlanMargin + (max_y - at.plan.y[m].value) * scale;
  }
  Box frame() const { return {kLeft, frame_top, kRight, frame_top + frame_height}; }
};

// One point every 50 m and the last point, which is where the plan ends.
// Of a stretch, only its points: the plan is fitted to it.
PlanPoints plan_points(const PlotContext& k, const LinePlan& plan) {
  const std::size_t points = std::min(plan.x.size(), plan.y.size());
  PlanPoints p{
      .plan = plan,
      .points = points,
      .line_end = static_cast<std::size_t>(std::llround(k.line_end)),
      .first = static_cast<std::size_t>(std::ceil(k.axis_start)),
      .stop = static_cast<std::size_t>(
          std::min(static_cast<double>(points), std::floor(k.axis_end) + 1)),
      .drawn = {},
  };
  for (std::size_t m = p.first; m < p.stop; m += 50) p.drawn.push_back(m);
  if (p.line_end >= p.first && p.line_end < p.stop) p.drawn.push_back(p.line_end);
  std::size_t last = p.stop;
  while (last > p.first && !p.usable(last - 1)) --last;
  if (last > p.first) {
    p.drawn.push_back(last - 1);
    std::sort(p.drawn.begin(), p.drawn.end());
    p.drawn.erase(std::unique(p.drawn.begin(), p.drawn.end()), p.drawn.end());
  }
  return p;
}

// The plan fitted into the frame, below `top`; nothing when no point drawn
// is usable.
std::optional<PlanView> fit_plan(const PlotContext& k, PlanPoints points, double top) {
  double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x;
  double min_y = min_x, max_y = -min_x;
  bool any = false;
  for (const std::size_t m : points.drawn) {
    if (!points.usable(m)) continue;
    any = true;
    min_x = std::min(min_x, points.plan.x[m].value);
    max_x = std::max(max_x, points.plan.x[m].value);
    min_y = std::min(min_y, points.plan.y[m].value);
    max_y = std::max(max_y, points.plan.y[m].value);
  }
  if (!any) return std::nullopt;
  double scale = std::numeric_limits<double>::infinity();
  if (max_x - min_x > 0) scale = std::min(scale, (kRight - kLeft) / (max_x - min_x));
  if (max_y - min_y > 0) scale = std::min(scale, kPlanMaxHeight / (max_y - min_y));
  if (!std::isfinite(scale) || !(scale > 0)) scale = 1;
  return PlanView{.k = k,
                  .at = std::move(points),
                  .scale = scale,
                  .frame_top = top + 26,
                  .frame_height = (max_y - min_y) * scale + 2 * kPlanMargin,
                  .centre_x = (min_x + max_x) / 2,
                  .max_y = max_y};
}

// The line solid, the run-out beyond its end dashed.
void draw_track(svg::Element& page, const PlanView& v) {
  svg::Path line;
  svg::Path run_out;
  bool new_stretch = true;
  bool in_run_out = false;
  std::optional<std::size_t> last_of_line;  // the last point drawn on the line
  for (const std::size_t m : v.at.drawn) {
    if (!v.at.usable(m)) {
      new_stretch = true;
      continue;
    }
    if (!in_run_out && m > v.at.line_end) {
      // The run-out continues from the last point of the line.
      in_run_out = true;
      new_stretch = !last_of_line.has_value();
      if (last_of_line) run_out.move_to(v.px(*last_of_line), v.py(*last_of_line));
    }
    svg::Path& path = in_run_out ? run_out : line;
    if (new_stretch) {
      path.move_to(v.px(m), v.py(m));
    } else {
      path.line_to(v.px(m), v.py(m));
    }
    if (!in_run_out) last_of_line = m;
    new_stretch = false;
  }
  page.add(stroked(line, "#333", 2.5).set("stroke-linejoin", "round"));
  if (!run_out.empty()) {
    page.add(stroked(run_out, "#999", 1.5)
                 .set("stroke-dasharray", "6 4")
                 .title(v.k.say(tr("Run-out beyond the end of the line"))));
  }
}

// The unit normal to the track at metre m, on the page: to the right of the
// direction of travel for `side` = 1, to the left for -1.
std::pair<double, double> normal(const PlanView& v, std::size_t m, double side) {
  std::size_t before = m >= 50 ? m - 50 : 0;
  std::size_t after = std::min(m + 50, v.at.points > 0 ? v.at.points - 1 : 0);
  while (before < m && !v.at.usable(before)) ++before;
  while (after > m && !v.at.usable(after)) --after;
  const double dx = v.px(after) - v.px(before);
  const double dy = v.py(after) - v.py(before);
  const double l = std::hypot(dx, dy);
  if (!(l > 0) || !std::isfinite(l)) return {side, 0};
  return {-dy / l * side, dx / l * side};
}

// A place for a label beside the track at metre m, `distance` px out on the
// side `side`.
Spot beside_track(const PlanView& v, std::size_t m, double side, double distance, double size) {
  const auto [nx, ny] = normal(v, m, side);
  Spot at;
  at.x = v.px(m) + nx * distance;
  at.y = v.py(m) + ny * distance + size * 0.35 + ny * size * 0.5;
  at.anchor = nx > 0.35 ? TextAnchor::kStart : nx < -0.35 ? TextAnchor::kEnd : TextAnchor::kMiddle;
  return at;
}

// A label on either side of the track, the left one first.
void either_side(svg::Element& page, const PlanView& v, std::size_t m, double distance,
                 std::string_view content, const TextStyle& style) {
  const std::array places{beside_track(v, m, -1, distance, style.size),
                          beside_track(v, m, 1, distance, style.size)};
  v.k.labels.add(page, places, content, style, LabelLook::kHalo);
}

// A scale bar of a round length, about 150 px long.
void draw_scale_bar(svg::Element& page, const PlanView& v) {
  const double bar_metres = round_step(150 / v.scale, 1);
  const double bar = bar_metres * v.scale;
  const double bx = kLeft + 16;
  const double by = v.frame_top + v.frame_height - 14;
  page.add(stroked(
      svg::Path().move_to(bx, by - 5).vertical_to(by).horizontal_to(bx + bar).vertical_to(by - 5),
      "#333", 1.5));
  v.k.labels.reserve({bx - 1, by - 6, bx + bar + 1, by + 1});
  v.k.labels.add(page, bx + bar + 8, by + 1,
                 bar_metres >= 1000
                     ? fixed_decimals(bar_metres / 1000, step_decimals(bar_metres / 1000)) + " km"
                     : fixed_decimals(bar_metres, 0) + " m",
                 {.size = 12, .fill = "#333"});
}

// Keeps labels clear of a dot of radius r at metre m.
void reserve_dot(const PlanView& v, std::size_t m, double r) {
  v.k.labels.reserve({v.px(m) - r - 0.5, v.py(m) - r - 0.5, v.px(m) + r + 0.5, v.py(m) + r + 0.5});
}

// The start and the end of the line, or the kilometres where the stretch
// drawn was cut, each with its name.
std::vector<std::pair<std::size_t, std::string>> termini(const PlanView& v) {
  const PlanPoints& at = v.at;
  std::vector<std::pair<std::size_t, std::string>> ends;
  if (at.in_stretch(0)) ends.emplace_back(0, v.k.say(tr("start")));
  if (at.in_stretch(at.line_end) && at.line_end > 0) {
    ends.emplace_back(at.line_end, v.k.say(tr("end")));
  }
  const auto cut = [&](std::size_t m) {
    std::string name = "km ";
    name += kilometre_text(static_cast<double>(m));
    ends.emplace_back(m, std::move(name));
  };
  if (!at.drawn.empty() && at.usable(at.drawn.front()) && at.drawn.front() > 0) {
    cut(at.drawn.front());
  }
  if (!at.drawn.empty() && at.usable(at.drawn.back()) && at.drawn.back() < at.line_end &&
      v.k.axis_end < v.k.line_end) {
    cut(at.drawn.back());
  }
  return ends;
}

// The termini and the stations: every dot first, so that no label covers
// one, then the names of the termini, then those of the stations on
// alternate sides so that neighbours collide less.
void draw_places(svg::Element& page, const PlanView& v) {
  const PlotContext& k = v.k;
  const auto ends = termini(v);
  for (const auto& [m, name] : ends) {
    page.add(svg::circle(v.px(m), v.py(m), 6).set("fill", "#333"));
    reserve_dot(v, m, 6);
  }
  std::vector<const PlotStation*> on_plan;
  for (const PlotStation& st : k.stations) {
    if (st.position < 0 || !v.at.in_stretch(static_cast<std::size_t>(st.position))) continue;
    const auto m = static_cast<std::size_t>(st.position);
    on_plan.push_back(&st);
    page.add(svg::circle(v.px(m), v.py(m), 5.5)
                 .set("fill", "#fff")
                 .set("stroke", kStationColour)
                 .set("stroke-width", 2.5)
                 .title(station_tooltip(st.name, static_cast<double>(st.position))));
    reserve_dot(v, m, 6);
  }
  for (const auto& [m, name] : ends) {
    either_side(page, v, m, 12, name, {.size = 12, .fill = "#333", .bold = true});
  }
  double side = 1;
  for (const PlotStation* st : on_plan) {
    const auto m = static_cast<std::size_t>(st->position);
    const std::array places{beside_track(v, m, side, 12, 14), beside_track(v, m, -side, 12, 14),
                            beside_track(v, m, side, 30, 14), beside_track(v, m, -side, 30, 14)};
    k.labels.add(page, places, st->name, {.size = 14, .fill = "#111"}, LabelLook::kBoxed);
    side = -side;
  }
}

// Kilometre posts at the profile's ticks, so that the two views can be
// matched; labelled where there is room. The start of the stretch has its
// own dot, and the run-out no posts.
void draw_posts(svg::Element& page, const PlanView& v) {
  const PlotContext& k = v.k;
  const double step = k.km_step * 1000;
  for (const double post : kilometre_ticks(k)) {
    if (!(post > k.axis_start + step * 1e-9) || !(post < std::min(k.line_end, k.axis_end))) {
      continue;
    }
    const auto m = static_cast<std::size_t>(std::llround(post));
    if (!v.at.in_stretch(m)) continue;
    page.add(svg::circle(v.px(m), v.py(m), 2.5).set("fill", "#999"));
    std::string label = tick_text(k, post);
    label += " km";
    either_side(page, v, m, 8, label, {.size = 11, .fill = "#888"});
  }
}

}  // namespace

double draw_plan(svg::Element& page, const PlotContext& k, double top) {
  const std::string heading = k.say(tr(kHeading));
  if (!k.data.plan) return draw_section_note(k, page, top, heading, k.data.plan_note);
  std::optional<PlanView> fitted = fit_plan(k, plan_points(k, *k.data.plan), top);
  if (!fitted) {
    return draw_section_note(k, page, top, heading,
                             k.say(k.axis_start > 0 || k.axis_end < k.line_end
                                       ? tr("The track plan holds no points in the stretch drawn.")
                                       : tr("The track plan holds no points.")));
  }
  const PlanView& v = *fitted;
  add_section_heading(k, page, top, heading, k.say(tr("equal scales on both axes, +y up")));
  add_frame(page, k.labels, v.frame(), kPlanFrameFill);
  k.labels.keep_within(v.frame());
  draw_track(page, v);
  draw_scale_bar(page, v);
  draw_places(page, v);
  draw_posts(page, v);
  k.labels.keep_within(std::nullopt);
  return 26 + v.frame_height + 24;
}

}  // namespace sb::plot
