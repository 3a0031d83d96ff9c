// The matrix area plot (being written).
#include "engine/io/plotarea.h"

S_PLOT_AREA plotAreaState;

int plotAreaSetup(const S_VAMT*, std::string* title) {
  if (title) *title = "VEK plot";
  return 1;
}
int plotAreaCells() { return 1; }
