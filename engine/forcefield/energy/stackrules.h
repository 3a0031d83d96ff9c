// The rules of the shell's conformation stack (sh->ak) for the current
// object: the update after an accepted search step (mccfak, vkcmcf), the
// sort by energy (socfak, socmey) and the compressions that merge
// conformations within the preference vicinity of a lower-energy one and
// drop those above an energy window (cmcfak, cmcfak_iter, cmcfak_next,
// cmcfak_one). Stack fields: current is the current conformation, count
// the number of conformations, reserved the protected start (nkeep).
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_STACKRULES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_STACKRULES_H

// Result codes of mccfak, with the labels of the search's status column.
enum E_MCCODE {
  MC_IMPR = 0,  // a similar conformation improved and replaced
  MC_NEW = 1,   // appended
  MC_SBST = 2,  // the highest conformation of a full stack replaced
  MC_VISI = 3,  // a similar, lower conformation visited again
  MC_VLM = 4,   // ... and its visits reached mnvisits
  MC_HIGH = 5   // full stack, nothing higher: not stored
};

// -1, 1 or 0 as the energy of conformation a is below, above or equal to
// that of b (qsort comparator over conformation records).
int socmey(const void* a, const void* b);
// Sorts conformations first to last-1 by ascending energy.
void socfak(int first, int last);
// The smallest deviation of the current object from conformations nkeep
// to count-1, which becomes the current one (the first on a tie);
// 3.4028234663852886e38 without such conformations; negative when the
// comparison failed (its error reported).
double vkcmcf();
// Offers the current conformation to the stack after an accepted step:
// *code gets an E_MCCODE, *count the number of successive steps not
// stored; flags go to storeConf. 1, or 0 after a reported error.
int mccfak(int* code, int* count, unsigned long long flags);
// Compresses conformations first to last-1 and drops those more than
// window above the lowest energy of the range. 1, or 0 after an error.
int cmcfak(double window, int first, int last);
// The iterative compression from first to the end of the stack (window
// unused). 1, or 0 when a pass failed.
int cmcfak_iter(int first, double window);
// One sequential pass from first. 1, or 0 when a conformation could not
// be loaded or compared.
int cmcfak_next(int first);
// Removes every conformation from index from on that lies within
// vicinity of conformation ref. 1, or 0 after an error.
int cmcfak_one(int from, int ref);

#endif
