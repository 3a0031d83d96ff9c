// Making pair-distance sets from atom selections: the make distance,
// hbond, angle, torsion and distance-restraint forms and the fillers that
// turn selection masks into pairs of a set.
#ifndef VKB_GRAPHICS_DISPLAY_PAIRMAKE_H
#define VKB_GRAPHICS_DISPLAY_PAIRMAKE_H

#include "engine/shell/interp/cmwords.h"  // the keyword flag bits

class VekPairDist;

// Bits of the option word the command hands to the fillers: the keyword
// flag bits of the words, and two of the command's own.
enum : unsigned long long {
  PDO_APPEND = KF_append,      // add to the set of an existing variable
  PDO_ALIGN = KF_align,        // pair the i-th atoms of the two lists
  PDO_AUTO = KF_auto,          // nearest partners; molecules apart when several
  PDO_DISPLAY = KF_display,    // show the new pairs at once
  PDO_REFRESH = KF_refresh,    // replace the pairs between the selections
  PDO_MOLECULE = KF_molecule,  // skip pairs inside one molecule
  PDO_NEAREST = KF_minimize,   // nearest-partner pairing
  PDO_HBOND = KF_energy        // hydrogen-bond set: only atoms that can bond
};

// The make command's pair-distance forms; the result in i_out (pairs
// added) and s_out (the variable's name). 1, also after a filler's
// warning; 0 after an error.
int vkMkPairDist();

// The fillers: masks are selection bits (1 << slot, 0: not given). Each
// returns true when the set is usable, false after a warning.
bool pairdist_init(VekPairDist* set, unsigned int first, unsigned int second, unsigned long long options,
                   double longest);
bool pairhbond_init(VekPairDist* set, unsigned int first, unsigned int second, unsigned long long options,
                    double longest);
bool pairdist_init3(VekPairDist* set, int kind, unsigned int m1, unsigned int m2, unsigned int m3, unsigned int m4,
                    unsigned long long options);
bool pairdrestraint_init(VekPairDist* set, unsigned int first, unsigned int second, const double* values,
                         int count, unsigned long long options);

#endif
