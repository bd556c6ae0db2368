// The page of the plot: the helpers that every section uses to write texts,
// frames, kilometres and keys, and the two sections of the page itself, the
// title and the legend. The order of the sections is draw_scenario's, in
// plot.cpp; the plan, the profile and the time-distance graph draw
// themselves in plan.cpp, profile.cpp and timetable.cpp.
#include "views/plot/page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "views/plot/profile.h"

namespace sb::plot {

// Writes the value in fixed notation into a 64-byte buffer, then normalises a negative zero; the
// header's promise of "?" for a value that is not finite is kept first.
std::string fixed_decimals(double v, int digits) {
  if (!std::isfinite(v)) return "?";
  char buf[64];
  // std::to_chars fails with errc::value_too_large when the fixed text does not fit the buffer,
  // and the fallback below then writes the shortest round-trip form.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  // A value too long for fixed notation (a corrupt plan's scale) is written
  // with an exponent instead.
  if (r.ec != std::errc{}) r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A text made only of '-', '0' and '.' is a zero, so the leading minus is dropped: -0.0004 with
  // 2 digits gives "-0.00", then "0.00".
  if (s.find_first_not_of("-0.") == std::string::npos) s = s.substr(s[0] == '-' ? 1 : 0);
  return s;
}

// The raw step is brought to [1, 10) by its power of ten and rounded up to 1, 2, 5 or 10: span
// 7300 in 5 parts gives raw 1460, magnitude 1000, r 1.46, so a step of 2000.
double round_step(double span, double parts) {
  const double raw = span / parts;
  // A zero or negative span, zero parts or NaN would give a non-positive, infinite or NaN raw; 1
  // is returned instead.
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / magnitude;
  return (r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10) * magnitude;
}

int step_decimals(double step) {
  // Steps of one or more need no decimals, and a non-positive or NaN step gets none either.
  if (!(step > 0) || step >= 1) return 0;
  // The 1e-9 keeps a step of 0.1, whose -log10 may land just above 1, at 1 decimal rather than 2;
  // 0.5 gives 1 and 0.05 gives 2, and never more than 6.
  return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

std::vector<double> kilometre_ticks(const PlotContext& k) {
  // km_step is in kilometres; the ticks are in metres.
  const double step = k.km_step * 1000;
  std::vector<double> ticks;
  if (!(step > 0)) return ticks;
  // Counted, not summed, so that every tick moves on however small the step
  // is against the kilometres.
  const double first = std::ceil(k.axis_start / step - 1e-9);
  // The 1e-6 lets a tick that lands on the axis end, up to rounding, still be drawn.
  for (double i = first; i * step <= k.axis_end + 1e-6; ++i) ticks.push_back(i * step);
  return ticks;
}

std::string tick_text(const PlotContext& k, double metres) {
  // A km_step of 0.5 gives one decimal, so 12500 m reads "12.5".
  return fixed_decimals(metres / 1000, step_decimals(k.km_step));
}

std::string stretch_text(const PlotContext& k, double from, double to) {
  return k.say(tr("km {1} to km {2}", kilometre_text(from), kilometre_text(to)));
}

std::string station_tooltip(std::string_view name, double metres) {
  std::string s(name);
  s += " (km ";
  s += kilometre_text(metres);
  s += ')';
  return s;
}

// The start anchor is SVG's default, so only middle and end are written; the fill is always set.
svg::Element text_at(double x, double y, std::string_view content, const TextStyle& style) {
  svg::Element t("text");
  t.set("x", x).set("y", y).set("font-size", style.size);
  if (style.bold) t.set("font-weight", "bold");
  if (style.italic) t.set("font-style", "italic");
  if (style.anchor == TextAnchor::kMiddle) t.set("text-anchor", "middle");
  if (style.anchor == TextAnchor::kEnd) t.set("text-anchor", "end");
  t.set("fill", style.fill);
  t.text(content);
  return t;
}

namespace {

// The room around a text on a pale box.
constexpr double kBoxPad = 3;

}  // namespace

TurnedBox Labels::box_at(const Spot& spot, std::string_view content, const TextStyle& style) {
  // The style's room becomes the pad around the estimated box.
  return text_box(spot.x, spot.y, content, style.size, spot.anchor, style.bold, spot.degrees,
                  style.room);
}

std::optional<std::size_t> Labels::add(svg::Element& parent, std::span<const Spot> spots,
                                       std::string_view content, const TextStyle& style,
                                       LabelLook look, std::string_view tooltip) {
  // An empty text is left out before any box is taken.
  if (content.empty()) return std::nullopt;
  std::vector<TurnedBox> boxes;
  for (const Spot& s : spots) {
    TurnedBox b = box_at(s, content, style);
    // text_box already pads by style.room, so with the default room of 1 the pale box stands
    // kBoxPad px around the text.
    if (look == LabelLook::kBoxed) b.box = b.box.grown(kBoxPad - 1);
    // Outside the area it must keep to, a place is no place at all.
    if (area_ && !b.within(*area_)) b = TurnedBox(Box{-1e9, -1e9, -1e9, -1e9});
    boxes.push_back(b);
  }
  // Only the chosen box is taken; the other candidates leave the space as it was.
  const std::optional<std::size_t> chosen = space_.place(boxes);
  if (!chosen) return std::nullopt;
  const Spot& at = spots[*chosen];
  if (look == LabelLook::kBoxed) {
    // The pale rectangle is the very box that was reserved, so it too covers nothing taken before
    // it.
    const Box& b = boxes[*chosen].box;
    parent.add(svg::rect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0)
                   .set("rx", 3)
                   .set("fill", "#fff")
                   .set("fill-opacity", "0.85")
                   .set("stroke", "#ccc")
                   .set("stroke-width", 0.6));
  }
  TextStyle set = style;
  // Each spot may run its text from a different side, so the spot's anchor replaces the style's.
  set.anchor = at.anchor;
  // Both the halo and the text are built here so that they share position and turn.
  const auto text = [&] {
    svg::Element t = text_at(at.x, at.y, content, set);
    // The text turns about its anchor point, as text_box turns its box about (x, y).
    if (at.degrees != 0) t.set("transform", svg::rotate(at.degrees, at.x, at.y));
    return t;
  };
  // The white outline is added first so that it lies beneath the text it surrounds.
  if (look == LabelLook::kHalo) {
    parent.add(text().set("stroke", "#fff").set("stroke-width", 4).set("stroke-linejoin", "round"));
  }
  svg::Element t = text();
  // Only the visible text carries the tooltip, not its halo.
  if (!tooltip.empty()) t.title(tooltip);
  parent.add(t);
  return chosen;
}

bool Labels::add(svg::Element& parent, const Spot& spot, std::string_view content,
                 const TextStyle& style, LabelLook look, std::string_view tooltip) {
  return add(parent, std::span<const Spot>(&spot, 1), content, style, look, tooltip).has_value();
}

bool Labels::add(svg::Element& parent, double x, double y, std::string_view content,
                 const TextStyle& style, LabelLook look, std::string_view tooltip) {
  // The style's anchor is used with no turn.
  return add(parent, Spot{x, y, style.anchor}, content, style, look, tooltip);
}

// Each edge gets a band 2c thick that runs c past the corners: frame {130, 100, 1470, 500} gives
// the top band {128, 98, 1472, 102}.
void reserve_frame_edges(Labels& labels, const Box& f) {
  constexpr double c = kFrameClearance;
  labels.reserve({f.x0 - c, f.y0 - c, f.x1 + c, f.y0 + c});
  labels.reserve({f.x0 - c, f.y1 - c, f.x1 + c, f.y1 + c});
  labels.reserve({f.x0 - c, f.y0 - c, f.x0 + c, f.y1 + c});
  labels.reserve({f.x1 - c, f.y0 - c, f.x1 + c, f.y1 + c});
}

void add_frame(svg::Element& page, Labels& labels, const Box& frame, const char* fill) {
  page.add(svg::rect(frame.x0, frame.y0, frame.x1 - frame.x0, frame.y1 - frame.y0)
               .set("fill", fill)
               .set("stroke", "#bbb"));
  reserve_frame_edges(labels, frame);
}

svg::Element graph_band(double x0, double x1, double top, double height, const char* fill,
                        const char* opacity) {
  // The width is at least 1 px, so a band over a zero or reversed span still shows.
  return svg::rect(x0, top, std::max(1.0, x1 - x0), height)
      .set("fill", fill)
      .set("fill-opacity", opacity);
}

svg::Element stroked(const svg::Path& line, const char* colour, double width) {
  return svg::Element("path")
      .set_path(line)
      .set("fill", "none")
      .set("stroke", colour)
      .set("stroke-width", width);
}

svg::Element line_sample(double x, double y, const char* colour, double width, const char* dashes) {
  // The stroke runs 14 px each side of the centre, 28 px in all.
  svg::Element line = stroked(svg::Path().move_to(x - 14, y).horizontal_to(x + 14), colour, width);
  if (dashes != nullptr) line.set("stroke-dasharray", dashes);
  return line;
}

void add_section_heading(const PlotContext& k, svg::Element& page, double top,
                         std::string_view heading, std::string_view remark) {
  k.labels.add(page, kLeft, top + 16, heading, {.size = 17, .fill = "#222", .bold = true});
  if (!remark.empty()) {
    // The remark ends at the right edge, on the heading's baseline.
    k.labels.add(page, kRight, top + 16, remark,
                 {.size = 12, .fill = "#777", .anchor = TextAnchor::kEnd});
  }
}

double draw_section_note(const PlotContext& k, svg::Element& page, double top,
                         std::string_view heading, std::string_view note) {
  add_section_heading(k, page, top, heading);
  // The frame is 60 px tall, starting 26 px below the top to leave room for the heading.
  add_frame(page, k.labels, {kLeft, top + 26, kRight, top + 86}, kNoteFrameFill);
  // The baseline at top + 61 sits a little below the frame's middle (top + 56), so the 15 px text
  // looks centred.
  k.labels.add(page, (kLeft + kRight) / 2, top + 61, note,
               {.size = 15, .fill = "#666", .anchor = TextAnchor::kMiddle, .italic = true});
  // This is the heading's 26 px, the frame's 60 and 24 px of space before the next section.
  return 26 + 60 + 24;
}

double draw_title(svg::Element& page, const PlotContext& k) {
  const std::string scenario = readable_text(k.data.oggetti.at(kScenarioItem).testo);
  const std::string train = readable_text(k.data.oggetti.at(kTrainItem).testo);
  const std::string title = k.say(tr("Scenario {1} \u2014 train {2}",
                                     scenario.empty() ? tr("(no identifier)") : plain(scenario),
                                     train.empty() ? tr("(no number)") : plain(train)));
  k.labels.add(page, kLeft, 40, title, {.size = 26, .fill = "#111", .bold = true});
  const std::size_t stations = k.stations.size();
  std::string facts = k.say(tr("Line from {1}", stretch_text(k, 0, k.line_end)));
  facts += " \xC2\xB7 ";
  facts += k.say(stations == 1 ? tr("1 station") : tr("{1} stations", stations));
  facts += " \xC2\xB7 ";
  facts += k.say(tr("route of {1} cells of 50 m", k.data.percorso.size()));
  // The drawn stretch is named only when the drawing is cut by a start or an end.
  if (k.data.from || k.data.to) {
    facts += " \xC2\xB7 ";
    facts += k.say(tr("drawn from {1}", stretch_text(k, k.axis_start, k.axis_end)));
  }
  k.labels.add(page, kLeft, 64, facts, {.size = 14, .fill = "#555"});
  return 84;
}

namespace {

// A sample of the legend, drawn centred on (x, y).
using Sample = std::function<void(svg::Element&, double, double)>;

// The entries of the legend: the lines and shades of the views, then every
// kind of cell that has a lane, lane by lane.
std::vector<std::pair<Sample, std::string>> legend_entries(const PlotContext& k) {
  // The colour and dash pointers are captured by value, so each sample can be called after
  // legend_entries returns.
  const auto stroke = [](const char* colour, double width, const char* dashes = nullptr) {
    return [=](svg::Element& parent, double x, double y) {
      parent.add(line_sample(x, y, colour, width, dashes));
    };
  };
  const auto swatch = [](const char* colour, const char* opacity) {
    return [=](svg::Element& parent, double x, double y) {
      parent.add(svg::rect(x - 14, y - 8, 28, 16).set("fill", colour).set("fill-opacity", opacity));
    };
  };
  std::vector<std::pair<Sample, std::string>> entries = {
      {stroke(kGradientColour, 1.8), k.say(tr("Gradient (\u2030), left axis"))},
      {stroke(kSpeedColour, 2.2), k.say(tr("Speed limit (km/h), right axis"))},
      {swatch(kSlowdownColour, "0.25"), k.say(tr("Slowdown: the limit it sets"))},
      {swatch(kMountainColour, "0.30"), k.say(tr("Mountain span"))},
      {swatch("#888", "0.25"), k.say(tr("Beyond the end of the line"))},
      {stroke("#555", 1, "4 3"), k.say(tr("Station (named)"))},
  };
  std::vector<CellKindInfo> kinds;
  for (const CellKindInfo& kind : cell_kind_table()) {
    if (kind.lane != PlotLane::kNone) kinds.push_back(kind);
  }
  // A stable sort keeps the table's own order among the kinds of one lane.
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const CellKindInfo& a, const CellKindInfo& b) { return a.lane < b.lane; });
  for (const CellKindInfo& kind : kinds) {
    entries.emplace_back([symbol = kind.symbol](svg::Element& parent, double x,
                                                double y) { add_marker(parent, symbol, x, y); },
                         kind_title(kind.genere, *k.language));
  }
  return entries;
}

}  // namespace

double draw_legend(svg::Element& page, const PlotContext& k, double top) {
  add_section_heading(k, page, top, k.say(tr("Legend")));
  const std::vector<std::pair<Sample, std::string>> entries = legend_entries(k);
  // Five columns, fewer when a longer text (another language's) needs them.
  double widest = 0;
  for (const auto& entry : entries) {
    // Widths are estimated at 13 px, the size the entries are set in below.
    widest = std::max(widest, estimated_text_width(entry.second, 13));
  }
  int columns = 5;
  while (columns > 1 && (kRight - kLeft) / columns < 24 + widest + 16) --columns;
  const int kColumns = columns;
  const double column_width = (kRight - kLeft) / kColumns;
  int i = 0;
  for (const auto& [sample, text] : entries) {
    // Entries fill the rows left to right, entry i going to column i % kColumns and row i /
    // kColumns, 28 px apart.
    const double x = kLeft + 16 + (i % kColumns) * column_width;
    const double y = top + 42 + (i / kColumns) * 28;
    sample(page, x, y);
    // The text starts 24 px right of the sample's centre and sits 4 px lower so that 13 px text
    // lines up with it.
    k.labels.add(page, x + 24, y + 4, text, {.size = 13, .fill = "#222"});
    ++i;
  }
  // The count is rounded up: 13 entries in 5 columns take 3 rows, so the legend is 42 + 84 = 126
  // px tall.
  const int rows = (i + kColumns - 1) / kColumns;
  return 42 + rows * 28;
}

}  // namespace sb::plot
