// vkdicf, the distance of stored conformations of the shell's stack from a
// reference by the compareMethod preference; and dicfCompact, which keeps
// a series' prepared rows in step when a compression moves conformations
// down. The compare command itself is vkCompare (interp_pending.h).
#ifndef VKB_ENGINE_OBJECTS_MODEL_COMPARE_H
#define VKB_ENGINE_OBJECTS_MODEL_COMPARE_H

// Modes of vkdicf.
enum {
  DICF_CURRENT = 0,  // reference: the current object
  DICF_PREPARE = 1,  // start a series of comparisons
  DICF_LOADED = 2,   // reference: the conformation last loaded (loadConfFast)
  DICF_END = 3       // end the series
};

// Deviations of conformations first to last-1 of sh->ak from the reference,
// written into each one's dist: degrees of root-mean-square variable
// difference ("variables", torsions by the shortest arc of their period;
// 9.99 for every conformation when nothing is compared) or Angstrom of
// root-mean-square deviation of the atoms of slot 1: without superposition
// ("atoms static"), after a least-squares fit ("atoms superimposed"), of
// the atoms near the partner atoms of another object ("atoms interface"),
// or with the waters matched to each other ("atoms static water"); plus
// GRID.rmsd4Dweight for another grid layer. The last three save the
// reference positions in the atoms' internal-coordinate records. 1, or 0
// after an error (the chemical methods, an empty stack, more than 32
// waters: then the object is left as it was).
int vkdicf(int first, int last, int mode);

// During a series: the object holds conformation k of the stack as
// loadConfFast loaded it (the next mode-2 call may read its deviations
// from a block computed for several such references at once).
void dicfReference(int k);

// A compression of the stack during a series removed the conformations
// flagged in removed[first..count-1] and moved the others down in order:
// the prepared rows follow.
void dicfCompact(const unsigned char* removed, int first, int count);

// Test hook: 1 makes the sums take the portable path on processors that
// have a faster one, 0 lets them have it again.
void dicfPortableSums(int on);

#endif
