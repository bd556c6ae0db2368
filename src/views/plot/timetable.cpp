// The time-distance graph: kilometres along the same x axis as the profile,
// the time of day downwards. It shows the timetable's stations, the
// scheduled run between them and, beside it, the fastest run the speed
// limits allow from each departure; a stretch where the timetable asks for
// less time than that run needs is shaded and named.
#include "views/plot/timetable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/route_values.h"
#include "readback/timetable_graph.h"
#include "views/plot/page.h"

namespace sb::plot {

namespace {

constexpr double kGraphHeight = 380;
constexpr const char* kScheduledColour = "#1f3b73";
constexpr const char* kFastestColour = "#2ca02c";
constexpr const char* kTooFastColour = "#d62728";

// The pieces of a polyline that lie over the metres [from, to], cut where
// it crosses either end.
std::vector<std::vector<TimePoint>> clipped(const std::vector<TimePoint>& line, double from,
                                            double to) {
  std::vector<std::vector<TimePoint>> pieces;
  const auto inside = [&](const TimePoint& p) { return p.metre >= from && p.metre <= to; };
  const auto cut = [](const TimePoint& a, const TimePoint& b, double m) {
    const double f = (m - a.metre) / (b.metre - a.metre);
    return TimePoint{m, a.seconds + f * (b.seconds - a.seconds)};
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const TimePoint& p = line[i];
    if (i == 0) {
      if (inside(p)) pieces.push_back({p});
      continue;
    }
    const TimePoint& q = line[i - 1];
    if (inside(q) && inside(p)) {
      if (pieces.empty()) pieces.push_back({q});
      pieces.back().push_back(p);
      continue;
    }
    // A segment with an end outside: its part within the stretch, if any.
    if (q.metre == p.metre) {
      if (inside(p)) pieces.push_back({p});
      continue;
    }
    double lo = std::min(q.metre, p.metre), hi = std::max(q.metre, p.metre);
    lo = std::max(lo, from);
    hi = std::min(hi, to);
    if (lo > hi) continue;
    const bool forward = p.metre > q.metre;
    const TimePoint a = cut(q, p, forward ? lo : hi);
    const TimePoint b = cut(q, p, forward ? hi : lo);
    if (inside(q)) {
      if (pieces.empty()) pieces.push_back({q});
      pieces.back().push_back(b);
    } else {
      pieces.push_back({a, b});
      if (inside(p)) pieces.back().back() = p;
    }
  }
  return pieces;
}

// A step of the clock grid: round minutes or hours, about `parts` of them.
double clock_step(double span, double parts) {
  constexpr std::array<double, 12> steps = {60,   120,  300,   600,   900,   1800,
                                            3600, 7200, 10800, 21600, 43200, 86400};
  for (const double s : steps) {
    if (span / s <= parts) return s;
  }
  return round_step(span, parts);
}

constexpr const char* kHeading = N_("Time\u2013distance graph");

// What the parts of one graph share: the timetable against the line, what
// of it lies on the x axis, and where the clock stands on the page.
struct TimeDistance {
  const PlotContext& k;
  TimetableGraph g;
  std::vector<std::vector<TimePoint>> scheduled;             // cut to the x axis
  std::vector<std::vector<std::vector<TimePoint>>> fastest;  // by stretch, cut to the x axis
  double y0 = 0, y1 = 0;  // the clock, in seconds, from the top of the frame to its bottom
  double step = 60;       // between the lines of the clock
  double frame_top = 0;
  double frame_bottom = 0;

  double x(double metres) const { return k.profile_x(metres); }
  double y(double seconds) const { return frame_top + (seconds - y0) / (y1 - y0) * kGraphHeight; }
  Box frame() const { return {kLeft, frame_top, kRight, frame_bottom}; }
};

// The graph of `g` below `top`: its runs cut to the x axis, the clock fitted
// to them; nothing when no run passes the axis.
std::optional<TimeDistance> time_distance(const PlotContext& k, TimetableGraph g, double top) {
  TimeDistance t{k, std::move(g), {}, {}};
  std::vector<TimePoint> scheduled;
  for (const TimetableStop& s : t.g.stops) scheduled.push_back({s.metre, s.seconds});
  t.scheduled = clipped(scheduled, k.axis_start, k.axis_end);
  for (const TimetableStretch& s : t.g.stretches) {
    t.fastest.push_back(clipped(s.fastest_run, k.axis_start, k.axis_end));
  }
  double t0 = std::numeric_limits<double>::infinity(), t1 = -t0;
  const auto cover = [&](const std::vector<std::vector<TimePoint>>& pieces) {
    for (const auto& piece : pieces) {
      for (const TimePoint& p : piece) {
        t0 = std::min(t0, p.seconds);
        t1 = std::max(t1, p.seconds);
      }
    }
  };
  cover(t.scheduled);
  for (const auto& pieces : t.fastest) cover(pieces);
  if (!(t0 <= t1)) return std::nullopt;
  // A little room above and below, and a span of at least ten minutes.
  const double span = std::max(600.0, t1 - t0);
  t.step = clock_step(span, 9);
  t.y0 = std::floor((t0 - span * 0.04) / t.step) * t.step;
  t.y1 = std::ceil((t1 + span * 0.04) / t.step) * t.step;
  t.frame_top = top + 30;
  t.frame_bottom = t.frame_top + kGraphHeight;
  return t;
}

// "08:05": a clock time to the minute.
std::string minutes_text(double seconds) {
  const std::string clock = clock_text(static_cast<std::int64_t>(std::llround(seconds)));
  return clock.substr(0, clock.size() - 3);
}

// The stretches the timetable runs faster than the limits allow, shaded
// across the graph.
void draw_too_fast_bands(svg::Element& page, const TimeDistance& t) {
  for (const TimetableStretch& s : t.g.stretches) {
    if (!s.too_fast()) continue;
    const double a = std::max(t.g.stops[s.from].metre, t.k.axis_start);
    const double b = std::min(t.g.stops[s.from + 1].metre, t.k.axis_end);
    if (!(a < b)) continue;
    page.add(graph_band(t.x(a), t.x(b), t.frame_top, kGraphHeight, kTooFastColour, "0.12"));
  }
}

// The clock grid, the kilometre grid, the stations' verticals and the title
// of the clock.
void draw_grids(svg::Element& page, const TimeDistance& t) {
  const PlotContext& k = t.k;
  for (double s = t.y0; s <= t.y1 + t.step / 2; s += t.step) {
    page.add(stroked(svg::Path().move_to(kLeft, t.y(s)).horizontal_to(kRight), "#e4e4e4", 1));
    k.labels.add(page, kLeft - 8, t.y(s) + 4, minutes_text(s),
                 {.size = 12, .fill = "#333", .anchor = TextAnchor::kEnd});
  }
  for (const double m : kilometre_ticks(k)) {
    page.add(stroked(svg::Path().move_to(t.x(m), t.frame_top).vertical_to(t.frame_bottom + 6),
                     "#ececec", 1));
    k.labels.add(page, t.x(m), t.frame_bottom + 20, tick_text(k, m),
                 {.size = 12, .fill = "#333", .anchor = TextAnchor::kMiddle});
  }
  for (const TimetableStop& s : t.g.stops) {
    if (!k.shown(s.metre)) continue;
    page.add(stroked(svg::Path().move_to(t.x(s.metre), t.frame_top).vertical_to(t.frame_bottom),
                     "#bbb", 1)
                 .set("stroke-dasharray", "2 3"));
  }
  const double middle = (t.frame_top + t.frame_bottom) / 2;
  k.labels.add(page, Spot{kLeft - 70, middle, TextAnchor::kMiddle, -90}, k.say(tr("Time of day")),
               {.size = 14, .fill = "#222", .anchor = TextAnchor::kMiddle, .bold = true});
}

// A line through the points of a piece.
svg::Element run_line(const TimeDistance& t, const std::vector<TimePoint>& piece,
                      const char* colour, double width) {
  svg::Path path;
  for (std::size_t j = 0; j < piece.size(); ++j) {
    if (j == 0) {
      path.move_to(t.x(piece[j].metre), t.y(piece[j].seconds));
    } else {
      path.line_to(t.x(piece[j].metre), t.y(piece[j].seconds));
    }
  }
  return stroked(path, colour, width);
}

// The fastest runs, then the scheduled run over them.
void draw_runs(svg::Element& page, const TimeDistance& t) {
  for (const auto& pieces : t.fastest) {
    for (const auto& piece : pieces) {
      page.add(run_line(t, piece, kFastestColour, 1.6).set("stroke-dasharray", "5 3"));
    }
  }
  for (const auto& piece : t.scheduled) page.add(run_line(t, piece, kScheduledColour, 2));
}

// The words on a stretch run too fast: where they may stand, what they say
// and their tooltip.
struct Warning {
  std::array<Spot, 2> spots;
  std::string text;
  std::string tooltip;
};

// The scheduled run in red where it is too fast; returns the words to put
// on each piece drawn.
std::vector<Warning> draw_too_fast_runs(svg::Element& page, const TimeDistance& t) {
  std::vector<Warning> warnings;
  for (const TimetableStretch& s : t.g.stretches) {
    if (!s.too_fast()) continue;
    const TimetableStop& a = t.g.stops[s.from];
    const TimetableStop& b = t.g.stops[s.from + 1];
    const std::string given = duration_text(s.scheduled);
    const std::string needed = duration_text(*s.fastest);
    const std::string tooltip =
        t.k.say(tr("{1} \u2192 {2}: the timetable gives {3}, the speed limits need at least {4}",
                   readable_text(a.name), readable_text(b.name), given, needed));
    const std::string text = t.k.say(tr("{1} given, {2} needed", given, needed));
    for (const auto& piece :
         clipped({{a.metre, a.seconds}, {b.metre, b.seconds}}, t.k.axis_start, t.k.axis_end)) {
      if (piece.size() < 2) continue;
      const std::vector<TimePoint> ends{piece.front(), piece.back()};
      page.add(run_line(t, ends, kTooFastColour, 3.5).title(tooltip));
      const double mx = (t.x(piece.front().metre) + t.x(piece.back().metre)) / 2;
      const double my = (t.y(piece.front().seconds) + t.y(piece.back().seconds)) / 2;
      warnings.push_back(
          {{Spot{mx + 6, my - 8, TextAnchor::kStart}, Spot{mx - 6, my + 16, TextAnchor::kEnd}},
           text,
           tooltip});
    }
  }
  return warnings;
}

// The stretches of the straight scheduled line from `a` to `b` that run
// ahead of the fastest run from `a` (the line earlier than the run at the
// same metre), each as its two ends on the scheduled line. A timetable that
// gives a stretch time enough may still do so: the straight line keeps one
// speed, while the limits may hold the train back early in the stretch.
std::vector<std::pair<TimePoint, TimePoint>> ahead_of_fastest(const TimetableStop& a,
                                                              const TimetableStop& b,
                                                              const std::vector<TimePoint>& run) {
  std::vector<std::pair<TimePoint, TimePoint>> ahead;
  if (!(b.metre > a.metre)) return ahead;
  const auto scheduled = [&](double m) {
    return a.seconds + (m - a.metre) / (b.metre - a.metre) * (b.seconds - a.seconds);
  };
  const auto on_line = [&](double m) { return TimePoint{m, scheduled(m)}; };
  constexpr double kSlack = 1e-6;  // seconds: a line that only meets the run is not ahead
  bool is_ahead = false;           // at the end of the segment before
  double start = 0;                // where the line began to run ahead
  for (std::size_t i = 1; i < run.size(); ++i) {
    const TimePoint p = run[i - 1], q = run[i];
    if (!(q.metre > p.metre)) continue;
    const double dp = scheduled(p.metre) - p.seconds, dq = scheduled(q.metre) - q.seconds;
    // Where the two lines cross within the segment (they do when one end
    // is ahead and the other not).
    const auto cross = [&] { return p.metre + dp / (dp - dq) * (q.metre - p.metre); };
    if (!is_ahead && dq < -kSlack) {
      start = dp < -kSlack ? p.metre : cross();
      is_ahead = true;
    } else if (is_ahead && dq >= -kSlack) {
      const double end = cross();
      if (end > start) ahead.emplace_back(on_line(start), on_line(end));
      is_ahead = false;
    }
  }
  if (is_ahead && run.back().metre > start) {
    ahead.emplace_back(on_line(start), on_line(run.back().metre));
  }
  return ahead;
}

// The scheduled run in red where its straight line runs ahead of the
// fastest run, on the stretches given time enough (those that are not are
// red from end to end).
void draw_runs_ahead(svg::Element& page, const TimeDistance& t) {
  for (const TimetableStretch& s : t.g.stretches) {
    if (!s.fastest || s.too_fast()) continue;
    const TimetableStop& a = t.g.stops[s.from];
    const TimetableStop& b = t.g.stops[s.from + 1];
    for (const auto& [from, to] : ahead_of_fastest(a, b, s.fastest_run)) {
      const std::string tooltip = t.k.say(
          tr("{1} \u2192 {2}: at one speed from station to station the train would be ahead of "
             "the fastest run the speed limits allow from {3} (the stretch is given {4}, and "
             "needs at least {5})",
             readable_text(a.name), readable_text(b.name), stretch_text(t.k, from.metre, to.metre),
             duration_text(s.scheduled), duration_text(*s.fastest)));
      for (const auto& piece : clipped({from, to}, t.k.axis_start, t.k.axis_end)) {
        if (piece.size() < 2) continue;
        page.add(run_line(t, {piece.front(), piece.back()}, kTooFastColour, 3.5).title(tooltip));
      }
    }
  }
}

// Keeps labels off the scheduled run: each of its segments, with room for
// a label's halo on either side, is reserved.
void reserve_scheduled_run(const TimeDistance& t) {
  constexpr double kHalfWidth = 3;  // half the line's width and a halo
  for (const auto& piece : t.scheduled) {
    for (std::size_t j = 1; j < piece.size(); ++j) {
      const double x0 = t.x(piece[j - 1].metre), y0 = t.y(piece[j - 1].seconds);
      const double x1 = t.x(piece[j].metre), y1 = t.y(piece[j].seconds);
      const double length = std::hypot(x1 - x0, y1 - y0);
      if (!std::isfinite(length)) continue;
      const double degrees = std::atan2(y1 - y0, x1 - x0) * 180 / std::numbers::pi;
      t.k.labels.reserve(TurnedBox(
          Box{x0 - kHalfWidth, y0 - kHalfWidth, x0 + length + kHalfWidth, y0 + kHalfWidth}, degrees,
          Point{x0, y0}));
    }
  }
}

// The stops, their dots and the scheduled run reserved before any label,
// then the warnings, then the stops' names and times.
void draw_stops(svg::Element& page, const TimeDistance& t, const std::vector<Warning>& warnings) {
  const PlotContext& k = t.k;
  std::vector<const TimetableStop*> shown;
  for (const TimetableStop& s : t.g.stops) {
    if (!k.shown(s.metre)) continue;
    shown.push_back(&s);
    std::string tooltip = station_tooltip(readable_text(s.name), s.metre);
    tooltip += ", ";
    tooltip += clock_text(static_cast<std::int64_t>(std::llround(s.seconds)));
    page.add(svg::circle(t.x(s.metre), t.y(s.seconds), 3.5)
                 .set("fill", "#fff")
                 .set("stroke", kScheduledColour)
                 .set("stroke-width", 2)
                 .title(tooltip));
    k.labels.reserve(
        {t.x(s.metre) - 4.5, t.y(s.seconds) - 4.5, t.x(s.metre) + 4.5, t.y(s.seconds) + 4.5});
  }
  k.labels.keep_within(t.frame());
  reserve_scheduled_run(t);
  for (const Warning& w : warnings) {
    k.labels.add(page, w.spots, w.text, {.size = 11, .fill = kTooFastColour, .bold = true},
                 LabelLook::kHalo, w.tooltip);
  }
  for (const TimetableStop* s : shown) {
    std::string text = readable_text(s->name);
    text += ' ';
    text += minutes_text(s->seconds);
    const double px = t.x(s->metre), py = t.y(s->seconds);
    // Beside the dot, then a little farther from it, where the run passes
    // too near.
    const std::array spots{
        Spot{px - 7, py - 5, TextAnchor::kEnd},  Spot{px + 7, py + 13, TextAnchor::kStart},
        Spot{px - 7, py + 13, TextAnchor::kEnd}, Spot{px + 7, py - 5, TextAnchor::kStart},
        Spot{px - 7, py - 11, TextAnchor::kEnd}, Spot{px + 7, py + 19, TextAnchor::kStart},
        Spot{px - 7, py + 19, TextAnchor::kEnd}, Spot{px + 7, py - 11, TextAnchor::kStart}};
    k.labels.add(page, spots, text, {.size = 11, .fill = "#222"}, LabelLook::kHalo);
  }
  k.labels.keep_within(std::nullopt);
}

// The key to the three lines, under the kilometres; returns its bottom.
double draw_key(svg::Element& page, const TimeDistance& t) {
  const double key_y = t.frame_bottom + 44;
  const struct {
    const char* colour;
    double width;
    const char* dashes;
    const char* text;
  } keys[] = {
      {kScheduledColour, 2, nullptr, N_("Scheduled run (timetable)")},
      {kFastestColour, 1.6, "5 3", N_("Fastest run at the speed limits (a lower bound)")},
      {kTooFastColour, 3.5, nullptr, N_("Stretch the timetable runs faster than the limits allow")},
  };
  double key_x = kLeft + 16;
  double row_y = key_y;
  for (const auto& key : keys) {
    const std::string text = t.k.say(tr(key.text));
    const double width = 24 + estimated_text_width(text, 13);
    // A key that would run past the graph's edge (a longer language) starts a row of its own.
    if (key_x > kLeft + 16 && key_x + width > kRight) {
      key_x = kLeft + 16;
      row_y += 28;
    }
    page.add(line_sample(key_x, row_y - 4, key.colour, key.width, key.dashes));
    t.k.labels.add(page, key_x + 24, row_y, text, {.size = 13, .fill = "#222"});
    key_x += width + 48;
  }
  return row_y + 30;
}

}  // namespace

double draw_timetable_graph(svg::Element& page, const PlotContext& k, double top) {
  TimetableGraph g = timetable_graph(k.data.percorso, k.data.oggetti);
  if (g.stops.empty()) {
    return draw_section_note(
        k, page, top, k.say(tr(kHeading)),
        k.say(tr("The timetable gives no station a time: there is no time\u2013distance graph.")));
  }
  const std::optional<TimeDistance> graph = time_distance(k, std::move(g), top);
  if (!graph) {
    return draw_section_note(k, page, top, k.say(tr(kHeading)),
                             k.say(tr("The timetable's run does not pass the stretch drawn.")));
  }
  const TimeDistance& t = *graph;
  add_section_heading(k, page, top, k.say(tr(kHeading)),
                      k.say(tr("the fastest run crosses every cell at its speed limit, with no "
                               "acceleration or braking: a lower bound of any real run")));
  add_frame(page, k.labels, t.frame(), kGraphFrameFill);
  draw_too_fast_bands(page, t);
  draw_grids(page, t);
  draw_runs(page, t);
  draw_runs_ahead(page, t);
  const std::vector<Warning> warnings = draw_too_fast_runs(page, t);
  draw_stops(page, t, warnings);
  return draw_key(page, t) - top;
}

}  // namespace sb::plot
