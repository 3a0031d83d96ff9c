// What the interpreter needs of the text writers, plots and image output
// until that subsystem is built: clearing the plot data at start-up.
#ifndef VKB_ENGINE_IO_WRITERS_SERVICES_H
#define VKB_ENGINE_IO_WRITERS_SERVICES_H

// Clears the plot data ranges of the current shell.
void initPlotData();

#endif
