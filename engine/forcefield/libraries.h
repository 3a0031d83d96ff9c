// Parameter library dispatch: the readers run for a keyword in their fixed
// order, and the release of every table the readers filled.
#ifndef VKB_ENGINE_FORCEFIELD_LIBRARIES_H
#define VKB_ENGINE_FORCEFIELD_LIBRARIES_H

// Runs the readers of the keyword (a code of the command vocabulary) in
// order, stopping at the first that fails; name is passed on to them.
// flags without FF_SIMPLE: called from a command, so mmff takes one string
// word of it. The line buffer is as it was found afterwards. 1 when every
// reader succeeded; 0 for a failure or a keyword without readers.
int rdLibrary(const char* name, int keyword, unsigned long long flags);

// Frees the tables of every reader; deleteShell calls it.
void freeParamLibraries();

#endif
