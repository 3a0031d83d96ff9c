// What the interpreter needs of the text writers, plots and image output
// until that subsystem is built: initPlotData. The plot data lives in the
// shell record and is zero after createShell; clearing it again keeps the
// call valid for a shell that plotted before.
#include "engine/io/writers_services.h"

#include "engine/shell/vkshell.h"

void initPlotData() {
  for (double& r : sh->plotRange) r = 0.0;
}
