// Parameter library dispatch: the readers run for a keyword in their fixed
// order, and the release of every table the readers filled.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_LIBRARIES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_LIBRARIES_H

// Runs the readers of the keyword (a code of the command vocabulary) in
// order, stopping at the first that fails; name is passed on to them.
// flags without FF_SIMPLE: called from a command, so mmff takes one string
// word of it. The line buffer is as it was found afterwards. 1 when every
// reader succeeded; 0 for a failure or a keyword without readers.
int rdLibrary(const char* name, int keyword, unsigned long long flags);

// The load of the engine's own start (and of vknolb whenever the tables are
// missing): the readers of cm_all but for the bond charge increments and
// the variable restraint types, which most sessions (reading a structure
// and leaving, above all) never use and which are read when first needed.
// 1 when every reader succeeded.
int rdStartupLibraries();

// The deferred tables, read now (quietly, as start-up reads) when the
// start-up load left them for later. 1 when the table is read or was not
// deferred, 0 when its reader failed.
int ffNeedChargeIncrements();
int ffNeedVrestraintTypes();

// Frees the tables of every reader; deleteShell calls it.
void freeParamLibraries();

#endif
