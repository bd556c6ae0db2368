// The whole picture: the stations and the extent of the x axis worked out
// once, then the sections drawn one below the other into one document.
#include "views/plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "compiler/cell_kinds.h"
#include "compiler/route_values.h"
#include "readback/route_reading.h"
#include "views/plot/page.h"
#include "views/plot/plan.h"
#include "views/plot/profile.h"
#include "views/plot/svg.h"
#include "views/plot/timetable.h"

namespace sb {

std::vector<PlotStation> plot_stations(const std::array<oggetto, kItemCount>& oggetti) {
  std::vector<PlotStation> stations;
  for (const Station& st : stations_of(oggetti)) {
    stations.push_back({static_cast<int>(st.item), readable_text(st.name), st.position});
  }
  return stations;
}

double plot_line_end(const PlotData& d) {
  const double route_metres = static_cast<double>(d.percorso.size()) * kCellLength;
  const Long length = d.oggetti.at(kLineItem).valore_b;
  return (length > 0 && length <= route_metres) ? length : route_metres;
}

namespace plot {
namespace {

// The smallest step between the kilometre ticks: a metre, the precision of
// a kilometre post. A stretch narrower than that has one tick or none.
constexpr double kSmallestKmStep = 0.001;

// The extent of the x axis: the line, and also any element or station coded
// beyond its end, which an author will want to see; or the stretch asked
// for, when it lies within that.
void set_axis(PlotContext& k) {
  const PlotData& d = k.data;
  const double route_metres = static_cast<double>(d.percorso.size()) * kCellLength;
  k.line_end = plot_line_end(d);
  k.axis_end = k.line_end;
  for (std::size_t c = 0; c < d.percorso.size(); ++c) {
    const CellKindInfo* kind = cell_kind(d.percorso[c].genere);
    if (kind != nullptr && kind->lane != PlotLane::kNone) {
      k.axis_end = std::max(k.axis_end, metre_of(kind->placement, static_cast<std::int64_t>(c)));
    }
  }
  for (const PlotStation& st : k.stations) {
    if (st.position <= route_metres) {
      k.axis_end = std::max(k.axis_end, static_cast<double>(st.position));
    }
  }
  if (!(k.axis_end > 0)) k.axis_end = 1000;
  const double from = d.from.value_or(0);
  const double to = d.to.value_or(k.axis_end);
  if (std::isfinite(from) && std::isfinite(to) && from >= 0 && from < to && (d.from || d.to)) {
    k.axis_start = from;
    k.axis_end = to;
  }
  k.km_step = std::max(kSmallestKmStep, round_step((k.axis_end - k.axis_start) / 1000, 16));
}

}  // namespace
}  // namespace plot

std::string draw_scenario(const PlotData& d, const Language& language) {
  using namespace plot;
  Labels labels(Box{kPageMargin, kPageMargin, kPageWidth - kPageMargin, 1e7});
  PlotContext k{d, plot_stations(d.oggetti), labels};
  k.language = &language;
  set_axis(k);

  svg::Element page("svg");
  page.set("xmlns", "http://www.w3.org/2000/svg")
      .set("version", "1.1")
      .set("width", kPageWidth)
      .set("height", 0)
      .set("viewBox", "")
      .set("font-family", "DejaVu Sans, Verdana, Arial, sans-serif");
  page.text("\n");
  page.title(readable_text(d.oggetti.at(kScenarioItem).testo) + " " +
             readable_text(d.oggetti.at(kTrainItem).testo));
  page.text("\n");
  page.add(svg::Element("rect").set("width", "100%").set("height", "100%").set("fill", "#fff"));
  page.text("\n");
  double y = draw_title(page, k);
  y += draw_plan(page, k, y);
  y += draw_profile(page, k, y);
  y += draw_timetable_graph(page, k, y);
  y += draw_legend(page, k, y);
  y += 16;
  page.text("\n");
  // The height is known only now; the attributes keep their places.
  page.set("height", y).set("viewBox", "0 0 " + svg::number(kPageWidth) + " " + svg::number(y));
  return svg::document(page);
}

}  // namespace sb
