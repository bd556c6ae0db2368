// The longitudinal profile: gradient and speed limit against the metres of
// the x axis, the mountain spans and slowdowns behind them, the station
// names above and the lanes of element markers below.
#pragma once

#include "compiler/cell_kinds.h"
#include "views/plot/page.h"
#include "views/plot/svg.h"

namespace sb::plot {

// Draws below `top` and returns its height.
double draw_profile(svg::Element& page, const PlotContext& k, double top);

// Adds the marker of a kind of cell to `parent`, centred on (x, y), as the
// profile's lanes and the legend draw it; nothing for PlotSymbol::kNone.
void add_marker(svg::Element& parent, PlotSymbol symbol, double x, double y);

}  // namespace sb::plot
