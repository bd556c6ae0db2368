// The time-distance graph: the timetable's run against the fastest run the
// speed limits allow, on the x axis of the profile; or a note where the
// timetable gives no times.
#pragma once

#include "views/plot/page.h"
#include "views/plot/svg.h"

namespace sb::plot {

// Draws below `top` and returns its height.
double draw_timetable_graph(svg::Element& page, const PlotContext& k, double top);

}  // namespace sb::plot
