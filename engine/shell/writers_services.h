// Least forms of the text writers' services that the shell calls before
// the writers land: the listing of a preference's choices and clearing the
// plot data at start-up.
#ifndef VKB_ENGINE_SHELL_WRITERS_SERVICES_H
#define VKB_ENGINE_SHELL_WRITERS_SERVICES_H

struct S_VAPREF;

// Writes the preference with its current choice, then every allowed word
// numbered from 1, the current one marked. 1.
int shPref(const S_VAPREF* p);
// Clears the plot data ranges of the current shell.
void initPlotData();

#endif
