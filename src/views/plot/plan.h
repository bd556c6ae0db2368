// The plan of the line: the track plan drawn in its own coordinates, one
// scale for both axes, with the termini, the stations and the kilometre
// posts; or a note where there is no plan to draw.
#pragma once

#include "views/plot/page.h"
#include "views/plot/svg.h"

namespace sb::plot {

// Draws below `top` and returns its height.
double draw_plan(svg::Element& page, const PlotContext& k, double top);

}  // namespace sb::plot
