// Clean-up of arrays of chemicals: functional groups drawn one way by
// replacement rules (the engine's CHEMNORMRULES.tab, else the chemical
// model's built-in rules), and counter-ion fragments removed by a
// dictionary of salt structures (SALTDICT.sdf and the user's list) or, in
// simple mode, by keeping the largest fragment; and the parts that all the
// chemicals of an array have in common (commonparts.cpp).
#ifndef VKB_CHEM_SHELL_SALTNORM_H
#define VKB_CHEM_SHELL_SALTNORM_H

#include <cstdint>

class Chemical;
class ChemicalData;
template <class T> class GVector;
struct NormRule;
struct S_VAIIAY;
struct S_VAPTAY;
struct S_VASTAY;

template <class T> class ChemContainer;

template <> class ChemContainer<ChemicalData*> {
public:
  // Every rule whose mask shares a bit with mask replaces its groups in
  // each non-null chemical, rule after rule; nRules -1: the list ends at a
  // null pattern. progress (may be null) follows rdots: a title with the
  // step total, "." with the step (non-zero: interrupted, the rule's pass
  // ends), "Done\n" with -1. The number of replacements.
  static int normalize(uint32_t mask, ChemicalData* const* chemicals, int n, const NormRule* rules,
                       int nRules, int (*progress)(const char*, int));
  // The parts common to all count chemicals (common edge substructure in
  // mode, pieces of at least minSize atoms, timeLimit seconds), each with
  // R1, R2, ... atoms where a member carries further atoms, laid out in
  // 2D. One null chemical when the first is null or nothing is common; an
  // empty list when a later member is null.
  static GVector<Chemical> MCS(ChemicalData* const* items, int count, int mode, int minSize, int timeLimit);
  // R-group decomposition of the n compounds on scaffold (unchanged; null
  // or atomless compounds passed over): result entry r-1 lists the
  // substituents of R number r, each stored piece listed once per R
  // number with one reference of its own (the caller releases them) and
  // its use counter (extra) counting every occurrence. flags 16: single
  // list, everything under R1. progress (may be null) as rdots; non-zero
  // stops the loop. The summed scaffold occurrences; 0 without R atoms
  // (result unchanged). (chem/commands/rgroupdecomp.cpp)
  static int findRgoups(ChemicalData* scaffold, ChemicalData* const* items, int n,
                        GVector<GVector<ChemicalData*>>& result, int flags, int (*progress)(const char*, int));
};

// The same decomposition over handles: every piece met is listed (a
// floating R number may list equal pieces twice). (chem/commands/rgroupdecomp.cpp)
template <> class ChemContainer<Chemical> {
public:
  static int findRgoups(ChemicalData* scaffold, const Chemical* items, int n, GVector<GVector<Chemical>>& result,
                        int flags, int (*progress)(const char*, int));
  // One chemical per distinct canonical SMILES (with stereo) in ascending
  // text order, null items forming the first group; counts (may be null)
  // gets the copies of each in the same order. (chem/commands/commonchem.cpp)
  static GVector<Chemical> unique(const Chemical* items, int count, GVector<int>* counts);
};

// The normalisation of n chemicals (null entries skipped) by the rules of
// CHEMNORMRULES.tab when it has rows of three text columns (from, to,
// name), else by the built-in rules; progress on the rdots line. The
// number of replacements.
int chemical_normalize(ChemicalData* const* chemicals, int n);

// Option bits of chemical_remove_salt: no dictionary at all, and the
// user's list together with SALTDICT.sdf.
enum : int { SALT_SIMPLE = 0x40000000, SALT_ADD = 1 };

// Removes the salt fragments of the chemicals at the 1-based positions of
// rows (in that order; all n without rows, positions outside skipped). The
// dictionary is saltList (may be null), then SALTDICT.sdf unless a list
// was given without SALT_ADD; none in simple mode. With both outSmiles
// and outNames (parallel to chemicals) each processed position gets the
// SMILES and the names of the entries that matched, joined by ".". The
// number of chemicals that lost a fragment; an interrupt on the progress
// line ends the loop with the count so far.
int chemical_remove_salt(ChemicalData* const* chemicals, int n, const S_VAIIAY* rows, const S_VAPTAY* saltList,
                         S_VASTAY* outSmiles, S_VASTAY* outNames, int options);

#endif
