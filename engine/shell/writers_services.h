// Least forms of the text writers' services that the shell calls before
// the writers land: the listing of a preference's choices, the show line
// of an object, and clearing the plot data at start-up.
#ifndef VKB_ENGINE_SHELL_WRITERS_SERVICES_H
#define VKB_ENGINE_SHELL_WRITERS_SERVICES_H

struct S_VAPREF;
struct S_OB_;

// Writes the preference with its current choice, then every allowed word
// numbered from 1, the current one marked. 1.
int shPref(const S_VAPREF* p);
// Writes the object's line: number, name, kind, molecules and residues
// (waters apart), resolution of X-ray objects, the C mark and short
// label, the file it was read from, the current mark; then its remark. 1.
int shObject(const S_OB_* o);
// Clears the plot data ranges of the current shell.
void initPlotData();

#endif
