// Grid-map energy terms beside fugdGrid (energy.h): the relinking of the
// grid-term table's maps to the shell's map variables by name.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_GRIDENERGY_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_GRIDENERGY_H

// Sets every slot of the grid-term table named "m_gh", "m_gc", "m_gl",
// "m_ge", "m_gb", "m_gs" or "m_g1" to "m_g7" to the map variable of that
// name; slots whose name is no map variable keep their record, and "m_ga",
// "m_gd" and "m_el" are left alone. The argument is not read. Returns 1
// (0 only when the shell's table cannot be had).
int mkGrTerms(int unused);

#endif
