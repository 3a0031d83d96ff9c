// The drawing actions of an XY plot: polylines, markers, bars, labels,
// series legends and the regression line.
#include "engine/io/plotdraw.h"

#include "engine/io/plotstate.h"

int borderCross(double, double, double, double) { return 0; }

int drawAction() { return 1; }

std::string solidAction(const std::string& action) { return action; }
