// What the PostScript writers need of the plot state until the plot
// command is built: the name of the output file of the plot being written.
// The page bounding box of the plot lives in the shell (sh->psBox).
#ifndef VKB_ENGINE_IO_PLOT_SERVICES_H
#define VKB_ENGINE_IO_PLOT_SERVICES_H

#include <string>

// The plot state, in least form.
struct S_PLOT_STATE {
  std::string file;  // output file of the plot being written
};
extern S_PLOT_STATE plotState;

#endif
