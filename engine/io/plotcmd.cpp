// The plot command and the plot module's array copies.
#include "engine/io/plotcmd.h"

#include <cstdlib>
#include <cstring>

#include "engine/io/plotstate.h"
#include "engine/shell/interp_pending.h"

// Defines the shared plotData and the plot entry points; vkPlot answers through notSupported, and
// both copy functions return null whatever they get.
PlotData plotData;

int vkPlot() { return notSupported(); }

void initPlotData() {}

char** cpSarray_(char* const* strings, int count) { (void)strings; (void)count; return nullptr; }
void dtSarray_(char** strings, int count) { (void)strings; (void)count; }
double* cpRarray_(const double* values, int count) { (void)values; (void)count; return nullptr; }
// Uses free, so the array must come from malloc or be null.
void dtRarray_(double* values) { std::free(values); }
