// Keys of generated columns: a column whose expression counts a constant
// pattern in a column of chemicals (Nof_Fragments(mol, "...")) is noted
// with the content keys of the chemicals it was computed from and a hash
// of the values it got, so that build column passes over a column whose
// chemicals and values are as they were instead of counting again.
#ifndef VKB_TABLES_SHELL_COLUMNKEYS_H
#define VKB_TABLES_SHELL_COLUMNKEYS_H

#include <cstdint>

#include "base/values/kivstring.h"

class KivVariant;
class VekTable;
class VekTableEval;

// The key of the inputs of e's expression for the rows of its mask: the
// row mask, the chemical column and the content key of the chemical of
// every row evaluated. 0 for an expression of another kind (its value may
// hang on more than the cells: shell variables, other functions). counted:
// taken in the pass that evaluated e (the keys the counts saw).
uint64_t columnInputsKey(const VekTableEval& e, bool counted = false);

// The chemical column e's expression counts a constant pattern in (a call
// of the registry's Nof_Fragments on a column of chemicals and a constant
// text, see columnInputsKey), with the pattern's value in *pattern; -1 for
// an expression of another kind.
int countedPattern(const VekTableEval& e, const KivVariant** pattern);

// Notes that column col of t holds the values that expression gave for the
// rows of mask from inputs of key inputs (0: nothing is noted).
void noteColumnValues(const VekTable& t, int col, const KivString& expression, unsigned int mask,
                      uint64_t inputs);

// Whether column col holds what e (parsed from expression) would give now:
// noted with these inputs, and its values unchanged since.
bool columnValuesCurrent(const VekTable& t, int col, const VekTableEval& e, const KivString& expression);

// While one is alive, the content keys columnInputsKey takes outside a
// pass of counts are kept, until freshKeysChanged: build column takes the
// chemicals' keys once for all the columns that count in them.
class FreshColumnKeys {
public:
  FreshColumnKeys();
  ~FreshColumnKeys();
  FreshColumnKeys(const FreshColumnKeys&) = delete;
  FreshColumnKeys& operator=(const FreshColumnKeys&) = delete;
};
// A column was computed: the kept keys go (an expression may have edited
// the chemicals).
void freshKeysChanged();

#endif
