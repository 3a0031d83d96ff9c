// Vector sets from shell tables and arrays: column selection, the builder
// of one vector per table row with its column descriptors, the fingerprint
// set of a chemical column, and the real-array and matrix converters.
#include "learn/data/tablevectorset.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/eval/typedesc.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "base/values/sparsevector.h"
#include "base/values/trimsmart.h"
#include "chem/fingerprints/chemfpset.h"
#include "chem/fingerprints/countfpset.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/shell/chemlabels.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace tablevectorset_cpp {

// The definition flag that asks for one vector per marked atom.
const uint32_t kAtomLevelDefinition = 0x40;

// The column's display extras, or null.
const ArrayExtra* extraOf(const S_VATB* t, int c) {
  // Setting the low bit makes two type codes that differ only there count as one kind.
  int type = t->tbty[c] | 1;
  const void* a = t->tb[c];
  if (!a) return nullptr;
  if (type == WD_IARRAY) return static_cast<const ArrayExtra*>(static_cast<const S_VAIIAY*>(a)->extra);
  if (type == WD_RARRAY) return static_cast<const ArrayExtra*>(static_cast<const S_VADBAY*>(a)->extra);
  if (type == WD_PARRAY) return static_cast<const ArrayExtra*>(static_cast<const S_VAPTAY*>(a)->extra);
  return nullptr;
}

// The element count of a numeric or parray column; -1 for other kinds.
int columnSize(const S_VATB* t, int c) {
  int type = t->tbty[c] | 1;
  const void* a = t->tb[c];
  // The -1 for an absent array or another kind cannot equal a row count, so the caller's length
  // test rejects it.
  if (!a) return -1;
  if (type == WD_IARRAY) return static_cast<const S_VAIIAY*>(a)->size;
  if (type == WD_RARRAY) return static_cast<const S_VADBAY*>(a)->size;
  if (type == WD_PARRAY) return static_cast<const S_VAPTAY*>(a)->size;
  return -1;
}

// The column's own name: its shell name after the first point.
KivString shortName(const VekTable& table, int c) {
  const char* full = table.getColumnName(c, false);
  return KivString(full ? checkcolname(full) : "");
}

// Reports the size mismatch of column c; always false.
bool sizeMismatch(const VekTable& table, int c) {
  const char* full = table.getColumnName(c, false);
  wrer("size mismatch: table %s and its column %s.", table.name().c_str(), full ? full : "");
  return false;
}

// Range normalisation of one numeric column: scales s by the inverse of
// its outlier-trimmed range, keeping the clipped values when the trimmed
// range is usable. Never shifts the values.
void rangeNormalise(NumVector<double>& v, double& s) {
  int n = v.size();
  // The minimum and maximum search below reads p[0], so an empty column has to leave here.
  if (n <= 0) return;
  NumVector<double> clipped(n);
  double lo = 0, hi = 0;
  trimSmart(n, v.data(), clipped.refData(), 0.1, 0.1, 0, &lo, &hi);
  // A trimmed range from 2 to 12 multiplies s by 0.1. The threshold keeps a nearly constant column
  // from getting a huge factor.
  if (hi - lo > 1e-9) {
    s *= 1.0 / (hi - lo);
    v = clipped;
    return;
  }
  // Trimming can remove all the spread, for instance when nearly all values are equal, so the full
  // range is tried with the values left unclipped.
  const double* p = v.data();
  lo = p[0];
  hi = p[0];
  for (int r = 1; r < n; ++r) {
    // A NaN start is replaced by the next value, and later NaNs fail the comparison. If all are
    // NaN the last test fails too and s stays as it was.
    if (std::isnan(lo) || p[r] < lo) lo = p[r];
    if (std::isnan(hi) || p[r] > hi) hi = p[r];
  }
  if (hi - lo > 1e-9) s *= 1.0 / (hi - lo);
}

// The range weight of a vector part: 1 over the trimmed span from the
// rows' smallest to their largest components.
double rangeWeight(const VectorSet* set) {
  int n = set->nofVectors;
  int dim = set->vectorDim();
  if (n <= 0) return 1.0;
  // row has at least one element even for dimension 0, so its data pointer can be used. Rows that
  // cannot be read as real vectors keep 0 for both extremes and still take part in the trimming.
  std::vector<double> mins(size_t(n), 0.0), maxs(size_t(n), 0.0), row(size_t(dim > 0 ? dim : 1));
  for (int r = 0; r < n; ++r) {
    if (dim <= 0 || !set->asRVector(r, row.data(), dim)) continue;
    double a = row[0], b = row[0];
    for (int k = 1; k < dim; ++k) {
      if (row[size_t(k)] < a) a = row[size_t(k)];
      if (row[size_t(k)] > b) b = row[size_t(k)];
    }
    mins[size_t(r)] = a;
    maxs[size_t(r)] = b;
  }
  double lo = 0, hi = 0, unused = 0;
  // The low end is taken from the trimmed minima and the high end from the trimmed maxima; the
  // other bound of each call is dropped. No clipped copy is wanted, hence the null output.
  trimSmart(n, mins.data(), nullptr, 0.1, 0.1, 0, &lo, &unused);
  trimSmart(n, maxs.data(), nullptr, 0.1, 0.1, 0, &unused, &hi);
  return hi - lo > 1e-9 ? 1.0 / (hi - lo) : 1.0;
}

// A pattern set of the vector column's elements at the rows.
template <class T, class F>
VectorSet* vectorPart(const S_VATB* t, int c, const NumVector<int>& rows, F convert) {
  int n = rows.size();
  // Vector r of the set comes from table row rows[r], so the set is indexed by position in the
  // selection and not by table row.
  CArrayPatternSet<T>* set = new CArrayPatternSet<T>(n);
  for (int r = 0; r < n; ++r)
    set->refVector(r) = convert(VekTable::elementAsVariant(t->tbty[c], t->tb[c], rows[r]));
  return set;
}

VectorSet* makeVectorPart(const S_VATB* t, int c, int kind, const NumVector<int>& rows) {
  switch (kind) {
    case KV_LVector:
      return vectorPart<KivBitSet>(t, c, rows, [](const KivVariant& v) { return v.toBitVector(); });
    case KV_IVector:
      return vectorPart<NumVector<int> >(t, c, rows, [](const KivVariant& v) { return v.toIVector(); });
    case KV_RVector:
      return vectorPart<NumVector<double> >(t, c, rows, [](const KivVariant& v) { return v.toRVector(); });
    case KV_SparseIVector:
      return vectorPart<SparseVector<int, int> >(t, c, rows,
                                                 [](const KivVariant& v) { return v.toSparseIVector(); });
    case KV_SparseRVector:
      return vectorPart<SparseVector<int, double> >(t, c, rows,
                                                    [](const KivVariant& v) { return v.toSparseRVector(); });
    default:
      // Any other element kind gives null, on which createVectorSet abandons the whole build.
      return nullptr;
  }
}

// The chemicals of the parray at the rows (absent items as null).
GVector<ChemicalData*> chemicalsAt(const S_VAPTAY* a, const NumVector<int>& rows) {
  GVector<ChemicalData*> out;
  for (int r = 0; r < rows.size(); ++r) {
    int i = rows[r];
    // Absent items are kept as null so that position r still matches rows[r]. The pointers are
    // those of the array itself, not copies of the chemicals.
    out.append(a->pt && i >= 0 && i < a->size ? static_cast<ChemicalData*>(a->pt[i]) : nullptr);
  }
  return out;
}

// The fingerprint part of a chemical column under the definition.
VectorSet* chemicalPart(S_VAPTAY* a, const NumVector<int>& rows, S_FP_STAT* def) {
  // Without a definition the plain fingerprint set is used, with its triplet option off.
  if (!def) return newChemFPVectorSet(a, rows, 0);
  GVector<ChemicalData*> chems = chemicalsAt(a, rows);
  GVector<int> order(rows.size());
  // chems is already in selection order, so the indices passed on are 0, 1, 2 and so on, not table
  // rows.
  for (int r = 0; r < rows.size(); ++r) order.r(r) = r;
  if (def->options & kAtomLevelDefinition) {
    std::vector<int> all(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) all[size_t(r)] = r;
    // Marking has to precede countSelected, whose result sizes the set. With one vector per marked
    // atom, that number can differ from the number of rows.
    markAllAtomsForPrediction(chems.data(), chems.size(), all);
    CountAtomChemFP_PS* set = new CountAtomChemFP_PS(CountAtomChemFP_PS::countSelected(chems, order));
    set->init(def, chems, order);
    return set;
  }
  CountChemFP_PS* set = new CountChemFP_PS(rows.size());
  set->init(def, chems, order, nullptr);
  return set;
}

// The descriptor tail of a vector column: kind, dimension, component names.
KivString vectorDescriptor(const VectorSet* set, const ArrayExtra* extra) {
  // The commas are written even when there are no component names, so the number of fields stays
  // fixed. Three components x, y and z end the text with 3,x:y:z.
  KivString d(PatternTypeName[set->type()]);
  d += ",";
  d += KivString::number(set->vectorDim(), "%d");
  d += ",";
  if (extra && !extra->elementNames.isNull()) d += extra->elementNames.join(':');
  return d;
}

}  // namespace tablevectorset_cpp

using namespace tablevectorset_cpp;

VekTableVectorSet::VekTableVectorSet(int n, int nParts, S_VATB* t, const NumVector<int>& rows)
    : MixedVectorSet(n, nParts), table(t), tableRows(rows) {
  // Null rows mean the first n table rows in order; an empty but non-null list is kept as it is.
  if (tableRows.isNull()) {
    tableRows = NumVector<int>(n > 0 ? n : 0);
    for (int r = 0; r < n; ++r) tableRows.r(r) = r;
  }
}

VekTableVectorSet::~VekTableVectorSet() { tableRows = NumVector<int>(); }

NumVector<int> VekTableVectorSet::parseColumnList(const VekTable& table, const TypeDesc& allowed,
                                                  const KivStringVector& names, TypeSignature* signature,
                                                  KivStringVector* shortNames) {
  NumVector<int> result(0);
  S_VATB* t = table.record();
  // The signature is started afresh even when there is no table, whereas shortNames is only
  // appended to.
  if (signature) *signature = TypeSignature();
  if (!t) return result;
  // A null list asks for every column of the table; an empty, non-null one selects none.
  bool byName = !names.isNull();
  int n = byName ? names.size() : t->nCol;
  bool warn = settingOn("l_warn");
  KivString tableName = table.name();
  for (int i = 0; i < n; ++i) {
    KivString text = byName ? names[i] : KivString(table.getColumnName(i, false));
    KivString shortText(checkcolname(text.c_str()));
    int index = i;
    if (byName) {
      index = columnIndexByName(t, text.c_str(), false, true, false);
      if (index < 0) {
        if (warn)
          wrou(" Warning> Column '%s' doesn't exist in table %s, ignoring.\n", shortText.c_str(),
               tableName.c_str());
        // An unknown name is skipped and the rest still count, so the result can be shorter than
        // names.
        continue;
      }
    }
    bool repeated = false;
    // The comparison is by index, so two spellings that resolve to the same column are caught as
    // well.
    for (int k = 0; k < result.size(); ++k) repeated = repeated || result[k] == index;
    if (repeated) {
      if (warn)
        wrou(" Warning> Column %s.%s was requested more than once in table, ignoring.\n",
             tableName.c_str(), shortText.c_str());
      continue;
    }
    int kind = table.columnElementVariantType(index);
    if (allowed.allows(kind)) {
      // The index, the signature entry and the short name are added together, which keeps entry k
      // of each about the same column, provided shortNames came in empty.
      result.append(index);
      if (signature) {
        TypeDesc only;
        // A kind of 0 or less has no bit to set, so the entry is added with an empty type.
        if (kind > 0) only.setBit(kind);
        signature->addType(only, shortText, 1);
      }
      if (shortNames) shortNames->append(shortText);
    } else if (byName && warn) {
      wrou(" Warning> Column %s.%s has unsupported type, ignoring.\n", tableName.c_str(),
           shortText.c_str());
    }
  }
  return result;
}

VectorSet* VekTableVectorSet::createVectorSet(const VekTable& table, KivStringVector* descriptors,
                                              const NumVector<int>& rowsIn, S_FP_STAT* fingerprint,
                                              const NumVector<int>& columns,
                                              const NumVector<double>& weights, KivNormType norm) {
  S_VATB* t = table.record();
  if (!t) return nullptr;
  NumVector<int> rows = rowsIn;
  // Null rows select the whole table here. rowsIn itself goes on unchanged to the mixed set, whose
  // constructor fills in the same default.
  if (rows.isNull()) {
    rows = NumVector<int>(t->nRow > 0 ? t->nRow : 0);
    for (int r = 0; r < t->nRow; ++r) rows.r(r) = r;
  }
  int N = rows.size();
  // The columns are counted first because both the number of parts and the width of the numeric
  // vectors must be known before the sets are made. Negative indices are skipped here and again in
  // the second pass, and the two must agree.
  int nChem = 0, nNum = 0, nOther = 0, lone = -1;
  for (int k = 0; k < columns.size(); ++k) {
    int c = columns[k];
    if (c < 0) continue;
    int kind = table.columnElementVariantType(c);
    if (kind == KV_Chemical) {
      ++nChem;
      lone = c;
    } else if (kind == KV_Int || kind == KV_Real) {
      ++nNum;
    } else {
      ++nOther;
    }
  }
  // A lone chemical column needs no mixed set around it, so its fingerprint set is returned
  // directly and neither weights nor norm applies.
  if (nChem == 1 && nNum == 0 && nOther == 0) {
    S_VAPTAY* a = VekEnv::getTableParray(t, lone, PT_MOL, false);
    KivString d = shortName(table, lone);
    d += ",chem";
    // In this branch the descriptor is delivered even if the array turns out to be missing and
    // null is returned.
    if (descriptors) {
      *descriptors = KivStringVector();
      descriptors->append(d);
    }
    if (!a) return nullptr;
    return chemicalPart(a, rows, fingerprint);
  }
  // All numeric columns share one dense part. Two chemical columns, three numeric ones and one
  // vector column make 2 + 1 + 1 = 4 parts.
  int nParts = nChem + nOther + (nNum > 0 ? 1 : 0);
  // The holders own the sets while they are being filled, so each early return below releases
  // them.
  URefPointer<VectorSet> dense;
  CArrayPatternSet<NumVector<double> >* numeric = nullptr;
  if (nNum > 0) {
    numeric = new CArrayPatternSet<NumVector<double> >(N);
    dense = numeric;
    // Every row starts with nNum zeros; the column loop then fills component j.
    for (int r = 0; r < N; ++r) numeric->refVector(r) = NumVector<double>(nNum, 0.0);
  }
  URefPointer<VectorSet> mixedHold;
  VekTableVectorSet* mixed = nullptr;
  // With numeric columns alone there is no mixed set, and the dense set itself becomes the result.
  if (nChem + nOther > 0) {
    mixed = new VekTableVectorSet(N, nParts, t, rowsIn);
    mixedHold = mixed;
  }
  KivStringVector built;
  // p counts the parts filled and j the numeric components; k remains the position in columns,
  // which is also the index into weights.
  int p = 0, j = 0;
  for (int k = 0; k < columns.size(); ++k) {
    int c = columns[k];
    if (c < 0) continue;
    int kind = table.columnElementVariantType(c);
    const ArrayExtra* extra = extraOf(t, c);
    KivString d = shortName(table, c);
    d += ",";
    // A column beyond the end of weights counts with 1.
    double factor = weights.size() > 0 && k < weights.size() ? weights[k] : 1.0;
    if (kind == KV_Chemical) {
      d += "chem";
      // Rows index the array directly, so its length must equal the table's row count. The comma
      // expression reports the mismatch and then returns null.
      if (columnSize(t, c) != t->nRow) return sizeMismatch(table, c), nullptr;
      S_VAPTAY* a = VekEnv::getTableParray(t, c, PT_MOL, false);
      VectorSet* part = a ? chemicalPart(a, rows, fingerprint) : nullptr;
      if (!part) return nullptr;
      mixed->parts.r(p) = part;
      mixed->weights.r(p) = factor;
      ++p;
    } else if (kind == KV_Int || kind == KV_Real) {
      d += "num";
      if (extra && extra->expressions.size() > 0 && extra->expressions[0].length() > 0) {
        d += ",";
        // Hex text contains no comma, so an expression with commas cannot break up the
        // descriptor's fields.
        d += extra->expressions[0].toHex();
      }
      if (columnSize(t, c) != t->nRow) return sizeMismatch(table, c), nullptr;
      NumVector<double> v(N);
      // The length test above covers rows from 0 to nRow - 1; the caller must not pass others.
      for (int r = 0; r < N; ++r)
        v.r(r) = kind == KV_Int ? double(static_cast<const S_VAIIAY*>(t->tb[c])->pt[rows[r]])
                                : static_cast<const S_VADBAY*>(t->tb[c])->pt[rows[r]];
      double s = factor;
      // This may replace v by its clipped values as well as change s. A weight of 2 with a trimmed
      // range of 4 leaves s at 0.5.
      if (norm == KN_Range) rangeNormalise(v, s);
      // With a factor of practically 1 the values are stored untouched, free of rounding.
      bool scale = std::fabs(s - 1.0) > 1e-10;
      for (int r = 0; r < N; ++r) numeric->refVector(r).r(j) = scale ? v[r] * s : v[r];
      ++j;
    } else {
      VectorSet* part = makeVectorPart(t, c, kind, rows);
      if (!part) return nullptr;
      mixed->parts.r(p) = part;
      d += vectorDescriptor(part, extra);
      // A vector part is normalised as a whole through its weight, and its stored components stay
      // as they are, unlike numeric columns, whose values are rescaled.
      mixed->weights.r(p) = norm == KN_Range ? rangeWeight(part) : 1.0;
      ++p;
    }
    // There is one descriptor per column in the order of columns, so the list can be longer than
    // the list of parts.
    built.append(d);
  }
  VectorSet* result = nullptr;
  if (mixed) {
    if (numeric) {
      // The shared numeric part goes in last, after the chemical and vector parts, wherever its
      // columns stood. Its weight is 1 because the column factors are already in the values.
      mixed->parts.r(p) = dense.get();
      mixed->weights.r(p) = 1.0;
    }
    result = mixed;
  } else {
    result = dense.get();
  }
  // Reached with null when columns is empty or has only negative entries.
  if (!result) return nullptr;
  // Written only now, so a failure in the column loop leaves the caller's list as it was.
  if (descriptors) *descriptors = built;
  // Hand the set over with count 0: take one reference so that releasing
  // the holders keeps it alive, then drop it by hand.
  ++result->refCount;
  mixedHold = nullptr;
  dense = nullptr;
  --result->refCount;
  return result;
}

ChemFP_PS* newChemFPVectorSet(S_VAPTAY* chemicals, const NumVector<int>& rows, int triplet) {
  GVector<ChemicalData*> chems;
  // Null rows select nothing here, unlike in createVectorSet, and the result is then a set of no
  // vectors.
  if (chemicals && !rows.isNull()) chems = chemicalsAt(chemicals, rows);
  ChemFP_PS* set = new ChemFP_PS(chems.size(), triplet != 0 ? 1 : 0);
  if (!set->init(&chems, rdots)) {
    // No reference has been taken yet, so a set that failed to initialise is deleted directly.
    delete set;
    return nullptr;
  }
  return set;
}

CArrayPatternSet<NumVector<double> >* createVadbayRVectorSet1D(S_VADBAY* array) {
  // A null or empty array gives an empty set and not null, so the caller always gets an object.
  int n = array && array->pt && array->size > 0 ? array->size : 0;
  CArrayPatternSet<NumVector<double> >* set = new CArrayPatternSet<NumVector<double> >(n);
  // Each number becomes a vector of one component.
  for (int i = 0; i < n; ++i) set->refVector(i) = NumVector<double>(1, array->pt[i]);
  return set;
}

CArrayPatternSet<NumVector<double> >* createVamtRVectorSet(S_VAMT* matrix) {
  // A missing matrix gives an empty set, as in the array converter; rows with no columns give
  // vectors of length 0.
  int n = matrix && matrix->mt && matrix->rows > 0 ? matrix->rows : 0;
  int m = matrix && matrix->cols > 0 ? matrix->cols : 0;
  CArrayPatternSet<NumVector<double> >* set = new CArrayPatternSet<NumVector<double> >(n);
  for (int r = 0; r < n; ++r) {
    NumVector<double> v(m);
    // Each element is converted to double whatever the matrix stores.
    for (int c = 0; c < m; ++c) v.r(c) = double(matrix->mt[r][c]);
    set->refVector(r) = v;
  }
  return set;
}

// Inverse of variantToPatternType for the five vector kinds, with BitVector paired with
// KV_LVector. A new kind has to be added to both switches, or the way back ends in the default.
int patternToVariantType(VectorSet::PatternType type) {
  switch (type) {
    case VectorSet::SparseRVector: return KV_SparseRVector;
    case VectorSet::SparseIVector: return KV_SparseIVector;
    case VectorSet::BitVector: return KV_LVector;
    case VectorSet::RVector: return KV_RVector;
    case VectorSet::IVector: return KV_IVector;
    default: return KV_Null;
  }
}

VectorSet::PatternType variantToPatternType(int variantType) {
  switch (variantType) {
    case KV_SparseRVector: return VectorSet::SparseRVector;
    case KV_SparseIVector: return VectorSet::SparseIVector;
    case KV_LVector: return VectorSet::BitVector;
    case KV_RVector: return VectorSet::RVector;
    case KV_IVector: return VectorSet::IVector;
    // Scalar and chemical kinds end here too, since they have no pattern type of their own.
    default: return VectorSet::Unknown;
  }
}
