// Helpers of automatic bond typing (chem/model/bondorders3d.cpp): the group
// rule table shared with the normalisation code, and the small atom tests
// and writers of the typing. ChemicalData::setBondTypeAuto and
// findAmbiguousBonds are the entry points (chem/model/chemdata.h).
#ifndef VKB_CHEM_MODEL_BONDORDERS3D_H
#define VKB_CHEM_MODEL_BONDORDERS3D_H

#include <cstdint>

#include "chem/model/chemdata.h"

// One group rule: a SMARTS pattern, its replacement with the same atoms, a
// name and flags (bit 0 general normalisation, bit 1 bond typing only).
struct NormRule {
  const char* pattern;
  const char* replacement;
  const char* ruleName;
  uint32_t ruleFlags;
};

// The nine group rules, ended by a row whose pattern is null.
extern const NormRule norm_rules[];

// a can still take a double bond: a carbon (or nitrogen) without neighbours,
// or with single bonds only and at most three neighbours; strict also asks
// a nitrogen for no sp2 neighbour.
bool okForDoubleBond(const S_KIV_AT* a, bool strict);
// Writes type into the nbrBondTypes slot of neighbour nb of a; nothing when
// nb is no neighbour.
void set_btat(S_KIV_AT* a, const S_KIV_AT* nb, int type);
// Some neighbour of a is a nitrogen.
bool bondedToNitrogen(const S_KIV_AT* a);

#endif
