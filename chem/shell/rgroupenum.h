// Library enumeration in the shell: a scaffold with R-group positions and
// one chemical array of substituents per R number (table columns among
// them) turned into substituent lists, the usable substituents counted
// (table rows without attachment points highlighted), one combination
// picked by its number, the products kept or written to an SD file, and a
// filter expression over the products; populateApos, which splits a
// substituent of several attachment points into one entry per point.
#ifndef VKB_CHEM_SHELL_RGROUPENUM_H
#define VKB_CHEM_SHELL_RGROUPENUM_H

#include "base/values/gvector.h"

class Chemical;
class ChemicalData;
class KivString;
class KivVariantVector;
struct S_VAPTAY;

// Flag bits of chemical_rgroup_enumerate: the lists walked in lockstep,
// and the scaffold atoms of the products kept marked.
enum : long { RGROUP_SIMPLE = 0x40000000L, RGROUP_MARK = 0x20000000L };

// The library of scaffold over arrays (entry i for R number i + 1; null:
// none), the substituents copied first so that the arrays keep theirs.
// The scaffold's own R-group definitions replace the arrays of their R
// numbers. columns (may be null): per R number its property columns,
// written as SD data items "R<n>" or "R<n><m>". indexes (may be null): per
// product the substituent index of every R number taking part. maxSize:
// products at most (0 none). fileName (may be null or empty): the SD file
// the products go to; a run above GUI.enumerationMemoryLimit goes to a new
// file enum<n>.sdf without one, its path written back. filter (may be null
// or empty): an expression that each product must make true, R1, R2 ...
// naming the substituents of the present R numbers in ascending order.
// combination > 0: that one combination alone (1-based, the first list
// varying fastest). The products kept in memory (none when written).
GVector<Chemical> chemical_rgroup_enumerate(long flags, ChemicalData* scaffold,
                                            const GVector<S_VAPTAY*>& arrays,
                                            const GVector<GVector<KivVariantVector>>* columns,
                                            GVector<GVector<int>>* indexes, int maxSize,
                                            KivString* fileName, const char* filter,
                                            long long combination);

// Every chemical with two or more attachment points becomes as many
// entries, in attachment-point order, each keeping one point; the copies
// follow it in the list. The new length of the list.
int populateApos(GVector<Chemical>& list);

#endif
