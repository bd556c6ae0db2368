#include "views/view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "readback/route_reading.h"
#include "readback/timetable_graph.h"
#include "support/text_encoding.h"
#include "view_page_assets.h"
#include "views/page_words.h"

namespace sb {

namespace {

using json = nlohmann::json;

// The outline keeps the plan within half a metre: at the closest zoom the
// page allows (a few hundred metres across) that is about a pixel.
constexpr double kPlanTolerance = 0.5;
// The outline is simplified in pieces of this many metres, which bounds the
// work on any plan, however tangled.
constexpr std::size_t kOutlinePiece = 1000;
// Coordinates beyond this many metres from the origin belong to no plan a
// compiler can make; such a point is left out like an empty one.
constexpr double kFarthestCoordinate = 1e8;
// The content security policy of the page as view.html writes it.
constexpr std::string_view kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'";

// A value rounded to a whole number, as the page's JSON carries it.
std::int64_t whole(double v) {
  return static_cast<std::int64_t>(std::llround(v));
}

// The metres where a running value of the cells changes, with the value from
// there on: [metre, value, metre, value, ...], the first at 0.
template <typename Value>
json runs_of(const std::vector<cella>& percorso, Value value) {
  json runs = json::array();
  for (std::size_t i = 0; i < percorso.size(); ++i) {
    const int v = value(percorso[i]);
    if (i == 0 || v != value(percorso[i - 1])) {
      runs.push_back(static_cast<std::int64_t>(i) * kCellLength);
      runs.push_back(v);
    }
  }
  return runs;
}

// The mountain spans as the cells carry them: [start, end, kind, ...].
json mountain_spans(const std::vector<cella>& percorso) {
  json spans = json::array();
  for (std::size_t i = 0; i < percorso.size();) {
    const Byte kind = percorso[i].montagna;
    std::size_t j = i + 1;
    while (j < percorso.size() && percorso[j].montagna == kind) ++j;
    if (kind != 0) {
      spans.push_back(static_cast<std::int64_t>(i) * kCellLength);
      spans.push_back(static_cast<std::int64_t>(j) * kCellLength);
      spans.push_back(kind);
    }
    i = j;
  }
  return spans;
}

// The kinds of the table, then any kind the cells hold that the compiler
// never writes; and the elements, each [cell, metre, kind, "12+350", values], the
// values an index into a list of the distinct value lists, which repeat
// along a line (signals and boards are mostly alike).
void add_elements(const ViewData& d, json& page) {
  json kinds = json::array();
  std::map<Byte, std::size_t> kind_index;
  const auto add_kind = [&](Byte genere, const std::string& name, const std::string& title,
                            int lane, int symbol) {
    kind_index[genere] = kinds.size();
    kinds.push_back({genere, name, title, lane, symbol});
  };
  for (const CellKindInfo& k : cell_kind_table()) {
    if (k.genere == kFree) continue;
    add_kind(k.genere, std::string(k.name), kind_title(k.genere), static_cast<int>(k.lane),
             static_cast<int>(k.symbol));
  }
  json lanes = json::array();
  for (int lane = 1; lane <= kPlotLaneCount; ++lane)
    lanes.push_back(std::string(lane_name(static_cast<PlotLane>(lane))));

  json elements = json::array();
  json value_lists = json::array();
  std::map<std::string, std::size_t> value_index;
  for (std::size_t i = 0; i < d.percorso.size(); ++i) {
    const cella& c = d.percorso[i];
    if (c.genere == kFree) continue;
    if (!kind_index.count(c.genere)) {
      add_kind(c.genere, "kind " + std::to_string(c.genere), kind_title(c.genere), 0, 0);
    }
    json values = json::array();
    std::string key;
    for (const DecodedValue& v : element_values(c, &d.oggetti)) {
      values.push_back({v.name, v.text});
      key += v.name + '\x1F' + v.text + '\x1E';
    }
    const auto [at, added] = value_index.try_emplace(key, value_lists.size());
    if (added) value_lists.push_back(std::move(values));
    const double metre = cell_metre(c, i);
    elements.push_back(i);
    elements.push_back(whole(metre));
    elements.push_back(kind_index[c.genere]);
    elements.push_back(kilometre_text(metre));
    elements.push_back(at->second);
  }
  page["kinds"] = std::move(kinds);
  page["lanes"] = std::move(lanes);
  page["elements"] = std::move(elements);
  page["values"] = std::move(value_lists);
}

void add_timetable(const ViewData& d, json& page) {
  const TimetableGraph g = timetable_graph(d.percorso, d.oggetti);
  json stops = json::array();
  for (const TimetableStop& s : g.stops) {
    stops.push_back({whole(s.metre), whole(s.seconds), readable_text(s.name),
                     kilometre_text(s.metre), clock_text(whole(s.seconds))});
  }
  json stretches = json::array();
  for (const TimetableStretch& s : g.stretches) {
    json run = json::array();
    for (const TimePoint& p : s.fastest_run) {
      run.push_back(whole(p.metre));
      run.push_back(whole(p.seconds * 10));  // tenths of a second
    }
    // The sentence in English for scripts, and its two durations, which the
    // page words in its own language.
    const std::string scheduled = duration_text(s.scheduled);
    const std::string fastest = s.fastest ? duration_text(*s.fastest) : std::string();
    std::string text = "the timetable gives " + scheduled;
    text += s.fastest ? "; the speed limits need at least " + fastest
                      : "; the speed limits give no bound (a cell on the way has no limit)";
    stretches.push_back(
        {s.from, s.too_fast(), std::move(text), std::move(run), scheduled, fastest});
  }
  page["stops"] = std::move(stops);
  page["stretches"] = std::move(stretches);
}

void add_plan(const ViewData& d, json& page) {
  if (!d.plan_x || !d.plan_y) {
    page["plan"] = nullptr;
    page["plan_note"] = d.plan_note;
    return;
  }
  const std::vector<TrackValue>& x = *d.plan_x;
  const std::vector<TrackValue>& y = *d.plan_y;
  // Each run as [m, x, y, dm, dx, dy, ...]: its first point, then each kept
  // point as the step from the one before, coordinates in decimetres.
  json runs = json::array();
  for (const std::vector<std::size_t>& kept : plan_outline(x, y, kPlanTolerance)) {
    json run = json::array();
    std::int64_t m0 = 0, x0 = 0, y0 = 0;
    for (const std::size_t m : kept) {
      const auto mi = static_cast<std::int64_t>(m);
      const std::int64_t xi = whole(x[m].value * 10);
      const std::int64_t yi = whole(y[m].value * 10);
      run.push_back(mi - m0);
      run.push_back(xi - x0);
      run.push_back(yi - y0);
      m0 = mi;
      x0 = xi;
      y0 = yi;
    }
    runs.push_back(std::move(run));
  }
  if (runs.empty()) {
    // The page says so in its own language (its word plan_no_points).
    page["plan"] = nullptr;
    page["plan_note"] = "";
    return;
  }
  page["plan"] = std::move(runs);
  page["plan_note"] = "";
}

std::string html_escaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The template with each placeholder replaced, in one pass over the
// template, so that nothing inserted is looked at again.
std::string filled(std::string_view page,
                   const std::vector<std::pair<std::string_view, std::string_view>>& parts) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t next = std::string_view::npos;
    const std::pair<std::string_view, std::string_view>* which = nullptr;
    for (const auto& part : parts) {
      const std::size_t p = page.find(part.first, at);
      if (p < next) {
        next = p;
        which = &part;
      }
    }
    if (which == nullptr) break;
    out += page.substr(at, next - at);
    out += which->second;
    at = next + which->first.size();
  }
  out += page.substr(at);
  return out;
}

}  // namespace

std::vector<std::vector<std::size_t>> plan_outline(const std::vector<TrackValue>& x,
                                                   const std::vector<TrackValue>& y,
                                                   double tolerance) {
  const std::size_t points = std::min(x.size(), y.size());
  const auto usable = [&](std::size_t m) {
    return x[m].type != TrackValueType::kEmpty && y[m].type != TrackValueType::kEmpty &&
           std::abs(x[m].value) <= kFarthestCoordinate &&
           std::abs(y[m].value) <= kFarthestCoordinate;  // false for NaN as well
  };
  // The distance of point k from the segment between points i and j.
  const auto distance = [&](std::size_t i, std::size_t j, std::size_t k) {
    const double ax = x[i].value, ay = y[i].value;
    const double dx = x[j].value - ax, dy = y[j].value - ay;
    const double px = x[k].value - ax, py = y[k].value - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - t * dx, py - t * dy);
  };

  std::vector<std::vector<std::size_t>> runs;
  std::vector<char> keep;
  std::vector<std::pair<std::size_t, std::size_t>> pending;
  for (std::size_t m = 0; m < points;) {
    if (!usable(m)) {
      ++m;
      continue;
    }
    std::size_t end = m;
    while (end + 1 < points && usable(end + 1)) ++end;
    // Douglas-Peucker within each piece: split a stretch at its point
    // farthest from the chord while that point lies beyond the tolerance.
    keep.assign(end - m + 1, 0);
    for (std::size_t a = m; a < end; a += kOutlinePiece) {
      pending.push_back({a, std::min(end, a + kOutlinePiece)});
    }
    keep[0] = keep[end - m] = 1;
    while (!pending.empty()) {
      const auto [i, j] = pending.back();
      pending.pop_back();
      keep[i - m] = keep[j - m] = 1;
      double farthest = 0;
      std::size_t at = i;
      for (std::size_t k = i + 1; k < j; ++k) {
        const double dk = distance(i, j, k);
        if (dk > farthest) {
          farthest = dk;
          at = k;
        }
      }
      if (farthest > tolerance) {
        pending.push_back({at, j});
        pending.push_back({i, at});
      }
    }
    std::vector<std::size_t> kept;
    for (std::size_t k = m; k <= end; ++k)
      if (keep[k - m]) kept.push_back(k);
    runs.push_back(std::move(kept));
    m = end + 1;
  }
  return runs;
}

std::string script_safe_json(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// The scenario's object; with `plan` false, "plan" and "plan_note" are left
// null for the caller to fill (view_json with the plan's part given).
json scenario_object(const ViewData& d, bool plan) {
  json page;
  const double route_metres = static_cast<double>(d.percorso.size()) * kCellLength;
  const Long length = d.oggetti[kLineItem].valore_b;
  const std::string scenario = readable_text(d.oggetti[kScenarioItem].testo);
  const std::string train = readable_text(d.oggetti[kTrainItem].testo);
  page["scenario"] = scenario;
  page["train"] = train;
  page["source"] = d.source;
  page["line_end"] = length > 0 && length <= route_metres ? length : whole(route_metres);
  page["route_end"] = whole(route_metres);
  page["cell_length"] = kCellLength;
  page["speed"] = runs_of(d.percorso, [](const cella& c) { return speed_limit_kmh(c); });
  page["gradient"] = runs_of(d.percorso, [](const cella& c) { return gradient_per_mille(c); });
  page["adhesion"] = runs_of(d.percorso, [](const cella& c) { return int{c.aderenza}; });
  page["mountains"] = mountain_spans(d.percorso);
  add_elements(d, page);
  json stations = json::array();
  for (const Station& s : stations_of(d.oggetti)) {
    stations.push_back({readable_text(s.name), s.position, kilometre_text(s.position),
                        s.time != 0 ? clock_text(s.time) : ""});
  }
  page["stations"] = std::move(stations);
  add_timetable(d, page);
  if (plan) {
    add_plan(d, page);
  } else {
    page["plan"] = nullptr;
    page["plan_note"] = nullptr;
  }
  return page;
}

std::string dumped(const json& j) {
  return script_safe_json(j.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The page's title in a language, as the heading reads it.
std::string page_title(const ViewData& d, const Language& language) {
  const auto word = [&](std::string_view key) {
    return language.translate(page_word_english(key));
  };
  const std::string scenario = readable_text(d.oggetti[kScenarioItem].testo);
  const std::string train = readable_text(d.oggetti[kTrainItem].testo);
  return fill_places(word("title"), {scenario.empty() ? word("no_identifier") : scenario,
                                     train.empty() ? word("no_number") : train});
}

// What fills the places of the template's words, as HTML.
std::vector<std::string> html_parts(std::string_view key) {
  if (key == "timetable_explain") return {"<code>scenario-builder check</code>"};
  if (key == "help") return {"<code>#km=40-60</code>"};
  return {};
}

// The template with every {{key}} replaced by its word said in the
// language, escaped for HTML, its places filled by the key's html_parts, in
// one pass, so that nothing put in is looked at again. A {{name}} of no
// word stays as it is.
std::string page_with_words(std::string_view html, const Language& language) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = html.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = html.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    const std::string_view key = html.substr(open + 2, close - open - 2);
    const std::string_view english = page_word_english(key);
    out += html.substr(at, open - at);
    if (english.empty()) {
      out += html.substr(open, close + 2 - open);
    } else {
      out += fill_places(html_escaped(language.translate(english)), html_parts(key));
    }
    at = close + 2;
  }
  out += html.substr(at);
  return out;
}

// The page of `html` (the template or a form of it) in a language, with
// `data` (the scenario's JSON, script-safe) inserted. The words go in first,
// so that no text of the scenario, the style or the script is looked at.
std::string page_with(std::string_view html, const ViewData& d, const std::string& data,
                      const Language& language) {
  const std::string lang = "<html lang=\"" + page_language_tag(language) + "\"";
  const std::string worded = filled(page_with_words(html, language), {{"<html lang=\"en\"", lang}});
  return filled(worded, {{"/*@STYLE@*/", view_page_assets::kCss},
                         {"/*@SCRIPT@*/", view_page_assets::kJs},
                         {"@WORDS@", page_words_json(language)},
                         {"@DATA@", data},
                         {"@TITLE@", html_escaped(page_title(d, language))}});
}

}  // namespace

std::string page_language_tag(const Language& language) {
  return language.is_pseudo() ? "en-XA" : language.code();
}

std::string view_json(const ViewData& d) {
  return dumped(scenario_object(d, true));
}

std::string view_plan_json(const ViewData& d) {
  json plan;
  add_plan(d, plan);
  const std::string text = dumped(plan);  // {"plan":...,"plan_note":...}
  return text.substr(1, text.size() - 2);
}

std::string view_json(const ViewData& d, std::string_view plan_json) {
  std::string text = dumped(scenario_object(d, false));
  // The keys are in order, the two of the plan side by side; a quote inside
  // a text is escaped, so that no text can hold this slot.
  constexpr std::string_view kSlot = "\"plan\":null,\"plan_note\":null";
  const std::size_t at = text.find(kSlot);
  if (at != std::string::npos) text.replace(at, kSlot.size(), plan_json);
  return text;
}

std::string view_page(const ViewData& d, const Language& language) {
  return page_with(view_page_assets::kHtml, d, view_json(d), language);
}

std::string live_view_page(const ViewData& d, std::string_view nonce, const Language& language) {
  // The page's own policy forbids every connection; the live page reads its
  // event stream from where it came from, and runs only the scripts that
  // carry this response's nonce. The template is changed before anything
  // is inserted, so that no text of the scenario or the script is touched.
  const std::string policy = live_page_policy(nonce);
  const std::string nonced = "<script nonce=\"" + std::string(nonce) + "\">";
  const std::string html =
      filled(view_page_assets::kHtml, {{kPagePolicy, policy},
                                       {"<html lang=\"en\">", "<html lang=\"en\" data-live=\"1\">"},
                                       {"<script>", nonced}});
  return page_with(html, d, view_json(d), language);
}

std::string live_page_policy(std::string_view nonce) {
  return "default-src 'none'; script-src 'nonce-" + std::string(nonce) +
         "'; style-src 'unsafe-inline'; connect-src 'self'; img-src 'self' data:";
}

}  // namespace sb
