// initPlotData (least form until the plot lands).
// The plot data lives in the shell record and is zero after createShell;
// clearing it again keeps the call valid for a shell that plotted before.
#include "engine/shell/writers_services.h"

#include "engine/shell/vkshell.h"

void initPlotData() {
  for (double& r : sh->plotRange) r = 0.0;
}
