// readdata: the ranges and scales of an XY plot.
#include "engine/io/plotrange.h"

#include "engine/io/plotstate.h"

int readdata() { return 1; }
