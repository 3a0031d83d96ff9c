// Potential-of-mean-force tables: the PMF types of the atom codes and the
// T x T distance profiles read from a ".pmf" file.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_PMF_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_PMF_H

// Largest profile table a file may ask for, in bytes.
enum : long long { PMF_MAX_BYTES = 256LL << 20 };

// Reads the PMF file name (null: LIBRARY.pmf; ".pmf" added when it has no
// extension). 1, or 0 after the error; what was read before an error stays.
int rd_pmf(const char* name);
// Frees the profile table; the PMF types of the codes stay.
void freePmf();

#endif
