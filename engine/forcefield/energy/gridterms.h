// The grid-term table: for each energy term evaluated from potential maps
// its term number, up to seven map slots and their default variable names;
// and the relinking of the maps of the active grid terms before a build of
// the interaction lists.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_GRIDTERMS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_GRIDTERMS_H

struct S_VAMP;

enum { GR_ROWS = 7, GR_MAPS = 7 };
// Rows of the table.
enum { GR_GH, GR_GC, GR_GE, GR_GB, GR_GS, GR_GP, GR_EL };

struct S_GRTERM {
  int term;                    // row of the energy-term table (TM_*)
  S_VAMP* maps[GR_MAPS];       // in name order; null where the map does not exist
  const char* names[GR_MAPS];  // default map names, null beyond the row's maps
};

// The table every shell starts from: all map slots null.
extern const S_GRTERM grTerms_[GR_ROWS];

// This shell's table (sh->grTerms), copied from grTerms_ on first use;
// null when that copy cannot be had (reported).
S_GRTERM* grTermTable();
// Frees this shell's table.
void freeGrTermTable();

// The maps of the active grid terms looked up by their names: with sf
// active the ge row's second slot first ("m_ga"); then for gh, gc, ge, gb,
// gs and gp the maps the term uses. 1, or 0 after [2982] (a missing first
// map), [2983] (a further map of ge missing in generalized-Born mode,
// bornMode) or [2985] (maps of different grids).
int linkGridTermMaps(int bornMode);

#endif
