// Least form of the text writers' services that the shell calls before
// the writers land: clearing the plot data at start-up.
#ifndef VKB_ENGINE_SHELL_WRITERS_SERVICES_H
#define VKB_ENGINE_SHELL_WRITERS_SERVICES_H

// Clears the plot data ranges of the current shell.
void initPlotData();

#endif
