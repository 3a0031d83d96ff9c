// Vector sets from shell tables and arrays: the column selection of the
// learning commands (parseColumnList), the builder that turns table columns
// into one vector per row together with the column descriptors a model
// keeps to rebuild its inputs (createVectorSet), the fingerprint set of a
// chemical column, the converters of real arrays and matrices, and the maps
// between pattern kinds and variant kinds.
#ifndef VKB_LEARN_DATA_TABLEVECTORSET_H
#define VKB_LEARN_DATA_TABLEVECTORSET_H

#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "learn/data/vectorset.h"

class VekTable;
class TypeDesc;
class TypeSignature;
class ChemFP_PS;
class S_FP_STAT;
struct S_VATB;
struct S_VAPTAY;
struct S_VADBAY;
struct S_VAMT;

// The normalisation asked of the builder, the codes of normTypeByName
// (base/values/extreal.h); only KN_Range acts.
enum KivNormType : int { KN_None = 0, KN_Range = 1, KN_Rmsd = 2, KN_L1 = 3, KN_L2 = 4, KN_LInf = 5 };

// A mixed set that remembers the table and the rows it was built from.
// Copies and subsets are plain mixed sets.
class VekTableVectorSet : public MixedVectorSet {
public:
  S_VATB* table;             // not owned, read by none of the set's operations
  NumVector<int> tableRows;  // vector r describes table row tableRows[r]

  VekTableVectorSet(int n, int nParts, S_VATB* table, const NumVector<int>& rows);
  ~VekTableVectorSet() override;

  // The indexes of the named columns (all columns without names) whose
  // element kind allowed admits; missing, repeated and (named) unsuitable
  // columns are dropped with warnings under l_warn. signature and
  // shortNames (may be null) receive one entry per accepted column.
  static NumVector<int> parseColumnList(const VekTable& table, const TypeDesc& allowed,
                                        const KivStringVector& names, TypeSignature* signature,
                                        KivStringVector* shortNames);
  // A new set (count 0) of the listed rows (all without storage) over the
  // listed columns (-1 entries passed over), or null; descriptors (may be
  // null) then holds one descriptor per column. fingerprint may be null.
  static VectorSet* createVectorSet(const VekTable& table, KivStringVector* descriptors,
                                    const NumVector<int>& rows, S_FP_STAT* fingerprint,
                                    const NumVector<int>& columns, const NumVector<double>& weights,
                                    KivNormType norm);
};

// The bit-set fingerprints (triplet: the atom-triplet kind) of the chemicals
// at the rows; null when the computation is interrupted.
ChemFP_PS* newChemFPVectorSet(S_VAPTAY* chemicals, const NumVector<int>& rows, int triplet);
// One vector of dimension 1 per array element.
CArrayPatternSet<NumVector<double> >* createVadbayRVectorSet1D(S_VADBAY* array);
// One vector per matrix row.
CArrayPatternSet<NumVector<double> >* createVamtRVectorSet(S_VAMT* matrix);

// Pattern kind <-> variant kind (0 for kinds without a counterpart).
int patternToVariantType(VectorSet::PatternType type);
VectorSet::PatternType variantToPatternType(int variantType);

#endif
