// Shell values and table cells as variants and back: the four mappings
// (whole values, variant holders, column types, column elements), whole
// values as variants, one cell read and written as a variant, and a cell's
// text under a checked format.
#include "tables/shell/tablevariant.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/values/extreal.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivpointer.h"
#include "base/values/umatrix.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "chem/model/chemdata.h"
#include "engine/objects/model/vekmolob.h"
#include "tables/shell/arrayextra.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/scratch.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"

namespace {

// The final letters a real cell's format may use. elementAsString passes this list to
// isSingleConversionFormat, so a format such as "%d" or "%s" is turned down for a real column.
const char kRealLetters[] = "eEfFgGaA";
const char kIntLetters[] = "diouxX";
// Taken when neither the caller's format nor the setting passes the check. Four significant
// digits: 3.14159 is written as 3.142.
const char kFallbackRealFormat[] = "%.4g";

template <class T>
const T* itemAs(const void* item) {
  return static_cast<const T*>(item);
}

// The text of s_realFormat, or null.
const char* realFormatSetting() {
  // The lookup reports the variable's type through this, and the record is read as a string only
  // when the type says so. An empty string counts as no setting, which lets the caller go on to
  // its fallback.
  int type = WD_UNKNOWN;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_realFormat", &type));
  return s && type == WD_STRING && s->vu && *s->vu ? s->vu : nullptr;
}

}  // namespace

// Copies a text into one of two homes: the shell buffer or the heap. text must not be null, as its
// length is taken without a test. Null comes back when the heap allocation fails, so callers make
// the copy first and release the old text only after testing it.
char* cellTextCopy(const char* text, bool inBuffer, const char* module) {
  if (inBuffer) return bstrdup(text);
  size_t n = std::strlen(text);
  char* c = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "char *", module, __LINE__));
  if (c) std::memcpy(c, text, n + 1);
  return c;
}

// Counterpart of cellTextCopy that needs no flag for the home: isbfcm recognises buffer memory by
// its address. The shell's shared emptyText is also compared by address, so a separately allocated
// empty string is still freed.
void releaseCellText(char* text) {
  if (!text || isbfcm(text) || (sh && text == sh->emptyText)) return;
  std::free(text);
}

// Walks the format and accepts it only when it holds exactly one conversion ending in one of
// letters. With the real letters "%8.2f" and "%g%%" give 1, while "%s", "%*f", "%g %g" and a
// format ending in a bare "%" give 0.
int isSingleConversionFormat(const char* format, const char* letters) {
  if (!format) return 0;
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    // "%%" prints a percent sign and takes no argument, so it is not counted. p stays on the
    // second sign and the loop's own step moves past it.
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    // The digits after the point may be absent, as in "%.f", which printf reads as precision 0.
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    while (*p == 'l' || *p == 'h' || *p == 'L') ++p;
    // The end of the string has to be tested first: strchr also finds the terminating zero, so a
    // format cut off after "%" would otherwise count as a conversion.
    if (!*p || !std::strchr(letters, *p)) return 0;  // "*", "n" and others refused
    ++conversions;
  }
  // One value is passed to the formatting call. With no conversion it would not appear in the
  // text, and with two the second would read an argument that is not there.
  return conversions == 1;
}

// ---- the mappings

int itemVariantType(int type, int itemKind) {
  // Answers for a whole value, by its constant type code; other codes fall to KV_Null. itemKind
  // matters for parrays alone, where dates have a vector type of their own.
  switch (type) {
    case WD_INTCONST: return KV_Int;
    case WD_REALCONST: return KV_Real;
    case WD_STRCONST: return KV_String;
    case WD_IARRAYCONST: return KV_IVector;
    case WD_RARRAYCONST: return KV_RVector;
    case WD_SARRAYCONST: return KV_SVector;
    case WD_LOGCONST: return KV_Logical;
    case WD_MATRIXCONST: return KV_RMatrix;
    case WD_PREFCONST: return KV_Enum;
    case WD_PARRAYCONST: return itemKind == PT_DATE ? KV_DateVector : KV_Collection;
    default: return KV_Null;
  }
}

// Chooses the shell type that can hold a whole variant: a KV_Real becomes a single real here,
// while columnVekType makes it the element of a real array. Variant types not listed give
// WD_UNKNOWN, which copyVariant2Item then refuses.
int variantVekType(int variantType, int* itemKind) {
  int kind = -1;
  int type = WD_UNKNOWN;
  switch (variantType) {
    // Null goes with the reals because a real record can carry a qualifier: copyVariant2Item
    // stores it as 0 marked DB_ND.
    case KV_Null: case KV_Real: type = WD_REALCONST; break;
    case KV_String: case KV_Variant: type = WD_STRCONST; break;
    case KV_Int: type = WD_INTCONST; break;
    case KV_Collection: type = WD_PARRAYCONST; kind = PT_VARIANT; break;
    case KV_LVector: case KV_IVector: type = WD_IARRAYCONST; break;
    case KV_Chemical: type = WD_PARRAYCONST; kind = PT_MOL; break;
    case KV_Reaction: type = WD_PARRAYCONST; kind = PT_REACTION; break;
    case KV_Logical: type = WD_LOGCONST; break;
    case KV_SVector: case KV_NullVector: type = WD_SARRAYCONST; break;
    case KV_RVector: type = WD_RARRAYCONST; break;
    case KV_RMatrix: type = WD_MATRIXCONST; break;
    case KV_Enum: type = WD_PREFCONST; break;
    case KV_Vector: type = WD_PARRAYCONST; break;  // no kind named
    case KV_Date: case KV_DateVector: type = WD_PARRAYCONST; kind = PT_DATE; break;
    case KV_Map: type = WD_PARRAYCONST; kind = PT_COLLECTION; break;
    default: break;
  }
  // Written only when a case named a kind, so a default set by the caller survives.
  // copyVariant2Item relies on this and presets PT_VARIANT.
  if (kind >= 0 && itemKind) *itemKind = kind;
  return type;
}

// Chooses the column type whose single elements are of variantType. Strings, integers, logicals
// and reals get plain arrays with kind 0. Other types become parray items, and a type without a
// kind of its own is held as PT_VARIANT, so there is no failure result.
int VekTable::columnVekType(int variantType, int* itemKind) {
  int kind = 0;
  int type = WD_PARRAYCONST;
  switch (variantType) {
    case KV_String: type = WD_SARRAYCONST; break;
    // Logicals share the integer array, so a logical column reads back as KV_Int and the round
    // trip does not keep the type.
    case KV_Int: case KV_Logical: type = WD_IARRAYCONST; break;
    case KV_Real: type = WD_RARRAYCONST; break;
    case KV_LVector: kind = PT_BITVECTOR; break;
    case KV_Chemical: kind = PT_MOL; break;
    case KV_Reaction: kind = PT_REACTION; break;
    case KV_Sequence: kind = PT_SEQUENCE; break;
    case KV_SVector: kind = PT_SVECTOR; break;
    case KV_IVector: kind = PT_IVECTOR; break;
    case KV_RVector: kind = PT_RVECTOR; break;
    case KV_SparseIVector: kind = PT_SPARSE_IVECTOR; break;
    case KV_SparseRVector: kind = PT_SPARSE_RVECTOR; break;
    case KV_Molob: kind = PT_OBJECT; break;
    case KV_Image: kind = PT_IMAGE; break;
    case KV_Date: case KV_DateVector: kind = PT_DATE; break;
    default: kind = PT_VARIANT; break;
  }
  if (itemKind) *itemKind = kind;
  return type;
}

// Goes the other way from columnVekType and takes both the constant and the variable code of each
// array type. KV_Null means that elements have no variant type, as for PT_COLLECTION items or a
// type that is no array.
int VekTable::columnElementVariantType(int type, int itemKind) {
  switch (type) {
    case WD_IARRAYCONST: case WD_IARRAY: return KV_Int;
    case WD_RARRAYCONST: case WD_RARRAY: return KV_Real;
    case WD_SARRAYCONST: case WD_SARRAY: return KV_String;
    case WD_PARRAYCONST: case WD_PARRAY: break;
    default: return KV_Null;
  }
  switch (itemKind) {
    case PT_MOL: return KV_Chemical;
    case PT_SEQUENCE: return KV_Sequence;
    case PT_REACTION: return KV_Reaction;
    case PT_IMAGE: return KV_Image;
    case PT_BITVECTOR: return KV_LVector;
    case PT_RVECTOR: return KV_RVector;
    case PT_IVECTOR: return KV_IVector;
    case PT_OBJECT: return KV_Molob;
    case PT_SPARSE_RVECTOR: return KV_SparseRVector;
    case PT_SPARSE_IVECTOR: return KV_SparseIVector;
    case PT_SVECTOR: return KV_SVector;
    case PT_DATE: return KV_Date;
    case PT_VARIANT: return KV_Variant;
    default: return KV_Null;
  }
}

int VekTable::columnElementVariantType(int col) const {
  // Header arrays follow the columns in the same tables, so they are valid indexes too. With nCol
  // 3 and nHeader 2, indexes 0 to 4 pass.
  if (!t || !t->tb || col < 0 || col >= t->nCol + t->nHeader)
    return columnElementVariantType(WD_UNKNOWN, 0);
  int type = t->tbty[col];
  // Setting the lowest bit maps the constant and the variable code of a type onto one value, so a
  // single comparison covers both. The item kind sits in the array record, which is why a missing
  // array has to be caught before it is read.
  int kind = (type | 1) == WD_PARRAY && t->tb[col] ? static_cast<const S_VAPTAY*>(t->tb[col])->itemKind : 0;
  return columnElementVariantType(type, kind);
}

// ---- whole values

KivVariant item2variant(int type, const S_VAANY* record) {
  // A missing record reads as the null variant, as does a type not listed below.
  if (!record) return KivVariant();
  switch (type) {
    case WD_INTCONST:
      return KivVariant(static_cast<int64_t>(static_cast<const S_VAII*>(record)->value));
    case WD_REALCONST: {
      const S_VADB* r = static_cast<const S_VADB*>(record);
      KivVariant v(r->value);
      // The qualifier travels apart from the number. Without this step a value marked DB_ND would
      // come out as an ordinary 0.
      v.setQualifier(r->qualifier);
      return v;
    }
    case WD_STRCONST: {
      const char* text = static_cast<const S_VAST*>(record)->vu;
      return KivVariant(KivString(text ? text : ""));
    }
    case WD_IARRAYCONST: return KivVariant(iarrayAsVec(static_cast<const S_VAIIAY*>(record)));
    case WD_RARRAYCONST: return KivVariant(rarrayAsVec(static_cast<const S_VADBAY*>(record)));
    case WD_SARRAYCONST: return KivVariant(sarrayAsVec(static_cast<const S_VASTAY*>(record)));
    case WD_LOGCONST: return KivVariant(static_cast<const S_VALO*>(record)->value != 0);
    case WD_MATRIXCONST: return KivVariant(vamtAsRMatrix(static_cast<const S_VAMT*>(record)));
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(record);
      // Without storage the size is not believed, and the result is an empty vector.
      int n = p->pt && p->size > 0 ? p->size : 0;
      if (p->itemKind == PT_VARIANT) {
        // Items that are variants already are copied into a vector of variants, giving a
        // collection with mixed element types. An empty slot is skipped, so its position keeps the
        // vector's initial element and later items do not move up.
        KivVariantVector v(n);
        for (int i = 0; i < n; i++)
          if (p->pt[i]) v.r(i) = *static_cast<const KivVariant*>(p->pt[i]);
        return KivVariant(v);
      }
      return KivVariant(parrayAsAVector(p));  // Null for kinds without an element type
    }
    default: return KivVariant();
  }
}

// ---- one cell

KivVariant VekTable::elementAsVariant(int type, const void* array, int index) {
  const S_VAAY* a = static_cast<const S_VAAY*>(array);
  // All array records are viewed through their common head, pt and size, so one test covers every
  // type. A virtual column, which has no storage, and an index outside the array both read as
  // null.
  if (!a || !a->pt || index < 0 || index >= a->size) return KivVariant();
  int kind = type == WD_PARRAYCONST ? static_cast<const S_VAPTAY*>(array)->itemKind : 0;
  int element = columnElementVariantType(type, kind);
  // Strings, integers and reals are stored directly in their arrays and return from this switch.
  // The code after it reads the array as a parray of item pointers, which would be wrong for those
  // three.
  switch (element) {
    case KV_String: {
      const char* s = static_cast<const S_VASTAY*>(array)->pt[index];
      return KivVariant(KivString(s ? s : ""));
    }
    case KV_Int: return KivVariant(static_cast<int64_t>(static_cast<const S_VAIIAY*>(array)->pt[index]));
    case KV_Real: {
      const S_VADBAY* r = static_cast<const S_VADBAY*>(array);
      KivVariant v(r->pt[index]);
      // The qualifier array exists only once a cell needed one; without it each element is plain,
      // which is 0.
      v.setQualifier(r->spec ? r->spec[index] : 0);
      return v;
    }
    default: break;
  }
  const void* item = static_cast<const S_VAPTAY*>(array)->pt[index];
  switch (element) {
    // For bit sets, vectors and dates an empty slot gives an empty value of the column's own type.
    // Images, molobs, variants and chemicals give the null variant instead.
    case KV_LVector: return KivVariant(item ? *itemAs<KivBitSet>(item) : KivBitSet());
    case KV_RVector: return KivVariant(item ? *itemAs<NumVector<double>>(item) : NumVector<double>());
    case KV_IVector: return KivVariant(item ? *itemAs<NumVector<int>>(item) : NumVector<int>());
    case KV_SVector: return KivVariant(item ? *itemAs<KivStringVector>(item) : KivStringVector());
    case KV_SparseRVector:
      return KivVariant(item ? *itemAs<SparseVector<int, double>>(item) : SparseVector<int, double>());
    case KV_SparseIVector:
      return KivVariant(item ? *itemAs<SparseVector<int, int>>(item) : SparseVector<int, int>());
    case KV_Date: return item ? KivVariant(*itemAs<KivDate>(item)) : KivVariant(KivDate());
    case KV_Image: return item ? KivVariant(*itemAs<KivImage>(item)) : KivVariant();
    case KV_Molob: return item ? KivVariant(*itemAs<VekMolob>(item)) : KivVariant();
    // The stored variant is returned as it is, not wrapped in another one, so the caller sees the
    // type of its content.
    case KV_Variant: return item ? *itemAs<KivVariant>(item) : KivVariant();
    // A chemical cell shares its record; an empty cell reads as null, as it
    // was stored from a database NULL.
    case KV_Chemical: return item ? KivVariant(cellChemical(const_cast<void*>(item))) : KivVariant();
    default: return KivVariant();  // reactions and sequence items: their owners' forms
  }
}

namespace {

// The variant's value as a 32-bit integer; false when it cannot be read as
// one or lies outside the range (never stored wrapped).
bool toCellInt(const KivVariant& v, int* out) {
  bool ok = false;
  int64_t x = v.toInt(&ok);
  // 3000000000 is above INT_MAX (2147483647) and is refused. *out is left alone on failure.
  if (!ok || x < INT_MIN || x > INT_MAX) return false;
  *out = static_cast<int>(x);
  return true;
}

// A new parray item of the kind from v; *ok gets the conversion's success.
// Null for kinds no conversion makes.
void* itemFromVariant(int kind, const KivVariant& v, bool* ok) {
  *ok = false;
  switch (kind) {
    // In this and the following conversions the object is made even when *ok comes back false. The
    // caller therefore owns an item in either case and must store or free it.
    case PT_IMAGE: return new KivImage(v.toImage(ok));
    case PT_BITVECTOR: return new KivBitSet(v.toBitVector(ok));
    case PT_RVECTOR: return new NumVector<double>(v.toRVector(ok));
    case PT_IVECTOR: return new NumVector<int>(v.toIVector(ok));
    case PT_OBJECT: return new VekMolob(v.toMolob(ok));
    case PT_SPARSE_RVECTOR: return new SparseVector<int, double>(v.toSparseRVector(ok));
    case PT_SPARSE_IVECTOR: return new SparseVector<int, int>(v.toSparseIVector(ok));
    case PT_SVECTOR: return new KivStringVector(v.toSVector(ok));
    case PT_DATE: return new KivDate(v.toDate(ok));
    // Any variant fits, null included, so this kind cannot fail. A null value becomes an item
    // holding a null variant, not an empty slot.
    case PT_VARIANT: *ok = true; return new KivVariant(v);
    case PT_MOL: {
      // The cell shares the chemical's record (one reference of its own);
      // a null value leaves the cell empty, as a database NULL reads.
      if (v.isNull()) {
        *ok = true;
        return nullptr;
      }
      const Chemical c = v.toChemical(ok);
      ChemicalData* d = c.data();
      if (!d) {
        *ok = false;
        return nullptr;
      }
      // Counted while c still holds the record. c goes out of scope on return, and without the
      // extra count the record could be released with it, leaving the cell a dangling pointer.
      ++d->refCount;
      return d;
    }
    default: return nullptr;
  }
}

}  // namespace

// Writes one cell, converting v to the column's type. False means a bad index, a refused value or
// a failed allocation. For integer and string columns a refused value leaves the old cell
// untouched; a parray cell has lost its old item by then.
bool VekTable::setVariantElement(int type, void* array, int index, const KivVariant& v,
                                 bool inBuffer) {
  S_VAAY* a = static_cast<S_VAAY*>(array);
  bool arrayKind = (type | 1) == WD_IARRAY || (type | 1) == WD_RARRAY || (type | 1) == WD_SARRAY ||
                   (type | 1) == WD_PARRAY;
  // A type that is no array has no cells, and this counts as done, not as a failure.
  if (!arrayKind) return true;
  if (!a || !a->pt || index < 0 || index >= a->size) return false;
  switch (type | 1) {
    case WD_IARRAY: {
      int x = 0;
      // Null skips the conversion and stores 0, as an integer cell has no mark for a missing
      // value.
      if (!v.isNull() && !toCellInt(v, &x)) return false;
      static_cast<S_VAIIAY*>(array)->pt[index] = x;
      return true;
    }
    case WD_RARRAY: {
      S_VADBAY* r = static_cast<S_VADBAY*>(array);
      double x = 0;
      int q = DB_ND;
      if (!v.isNull()) {
        bool ok = false;
        x = v.toReal(&ok);
        // Only a real variant brings a qualifier along; a number converted from another type is
        // plain.
        q = v.type() == KV_Real ? static_cast<int>(v.qualifier()) : static_cast<int>(DB_PLAIN);
        // A value that does not convert to a number is read again as text by atodspec, which also
        // yields the qualifier. A text therefore does not make a real column refuse the value.
        if (!ok) {
          E_DBSPEC spec = DBSPEC_PLAIN;
          KivString text = v.toString();
          x = atodspec(text.c_str(), &spec, false);
          q = static_cast<int>(spec);
        }
      }
      r->pt[index] = x;
      // The qualifier array is created at the first cell that is not plain, which spares ordinary
      // columns the memory. Where it exists, a plain value must reset its entry, or the new number
      // would keep the mark of the old one.
      if (q != DB_PLAIN) {
        if (!demandArraySpec(r, inBuffer)) return false;
        r->spec[index] = static_cast<unsigned char>(q);
      } else if (r->spec) {
        r->spec[index] = 0;
      }
      return true;
    }
    case WD_SARRAY: {
      S_VASTAY* s = static_cast<S_VASTAY*>(array);
      KivString text;
      if (!v.isNull()) {
        bool ok = false;
        text = v.toString(&ok);
        if (!ok) return false;
      }
      // The copy is made before the old text is released, so a failed allocation leaves the cell
      // with its old text.
      char* copy = cellTextCopy(text.c_str(), inBuffer, "../vektable");
      if (!copy) return false;
      releaseCellText(s->pt[index]);
      s->pt[index] = copy;
      return true;
    }
    default: {
      S_VAPTAY* p = static_cast<S_VAPTAY*>(array);
      // The old item goes before v is converted, so v must not be a reference to the variant
      // stored in this very slot.
      freeParrayItem(p, index);
      bool ok = false;
      // No item can mean three things: a null chemical, with ok set, is a success; a failed
      // conversion of an owned kind is reported; a kind that pitem_is_owned_kind rejects is passed
      // over with true.
      void* item = itemFromVariant(p->itemKind, v, &ok);
      // A null chemical is an empty cell.
      if (!item) return ok || !pitem_is_owned_kind(p->itemKind);
      p->pt[index] = item;
      // The item is stored even when the conversion failed, which keeps it owned by the array. The
      // caller learns of the failure from the result.
      return ok;
    }
  }
}

// Gives a cell's text. The format applies to integers and reals only; strings and parray items
// ignore it. An index out of range gives an empty string.
KivString VekTable::elementAsString(int type, const void* array, int index, const char* format) {
  const S_VAAY* a = static_cast<const S_VAAY*>(array);
  if (!a || !a->pt || index < 0 || index >= a->size) return KivString();
  switch (type) {
    case WD_IARRAYCONST: {
      int x = static_cast<const S_VAIIAY*>(array)->pt[index];
      // A format that fails the check is dropped without notice and the plain decimal text is
      // used: 42 with "%s" still gives "42".
      if (format && *format && isSingleConversionFormat(format, kIntLetters)) return itoa(x, format);
      return itoa(x);
    }
    case WD_RARRAYCONST: {
      const S_VADBAY* r = static_cast<const S_VADBAY*>(array);
      // The caller's format comes first, then s_realFormat, then the fallback. A caller's format
      // that fails the check goes straight to "%.4g" without trying the setting. The HTML and TeX
      // writers pass "", so their real cells follow the setting.
      const char* f = format && *format ? format : realFormatSetting();
      if (!f || !isSingleConversionFormat(f, kRealLetters)) f = kFallbackRealFormat;
      E_DBSPEC q = static_cast<E_DBSPEC>(r->spec ? r->spec[index] : 0);
      return dspectoa(r->pt[index], q, f);
    }
    case WD_SARRAYCONST: {
      const char* s = static_cast<const S_VASTAY*>(array)->pt[index];
      return KivString(s ? s : "");
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(array);
      return pitemToString(p->itemKind, p->pt[index], PITEM_TEXT_WRITE);
    }
    default: return KivString();
  }
}

KivStringVector VekTable::arrayAsSVector(int type, const void* array, const char* format) {
  const S_VAAY* a = static_cast<const S_VAAY*>(array);
  // An array without storage gives an empty vector, whatever its size field says.
  int n = a && a->pt ? a->size : 0;
  KivStringVector v(n);
  for (int i = 0; i < n; i++) v.r(i) = elementAsString(type, array, i, format);
  return v;
}

// ---- rows as collections

bool VekTable::setRowFromCollection(int row, const KivMap<KivString, KivVariant>& values) {
  // The result tells only whether the row exists. Columns without a matching key keep their cells,
  // keys without a column are ignored, and a value that a cell refuses does not change the result.
  if (!t || row < 0 || row >= t->nRow) return false;
  bool inBuffer = isInBuffer();
  for (int c = 0; t->tb && c < t->nCol; c++) {
    if (!t->tb[c]) continue;
    // The key goes through checkcolname here as in rowAsCollection, so a collection read from one
    // row finds the same columns when it is written to another.
    KivString key(checkcolname(static_cast<const S_VAANY*>(t->tb[c])->name));
    KivMap<KivString, KivVariant>::ConstIterator it = values.find(key);
    if (it == values.end()) continue;
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[c]);
    if (!a->pt || a->size != t->nRow) continue;  // a virtual column has no cells
    setVariantElement(t->tbty[c], t->tb[c], row, it.value(), inBuffer);
  }
  return true;
}

KivMap<KivString, KivVariant> VekTable::rowAsCollection(int row) const {
  KivMap<KivString, KivVariant> map;
  // A bad row gives an empty collection. For a good row a virtual column still gets its key, with
  // a null value, because elementAsVariant finds no storage.
  if (!t || row < 0 || row >= t->nRow) return map;
  for (int c = 0; t->tb && c < t->nCol; c++)
    if (t->tb[c])
      map[KivString(checkcolname(static_cast<const S_VAANY*>(t->tb[c])->name))] =
          elementAsVariant(t->tbty[c], t->tb[c], row);
  return map;
}

// ---- filling a column

bool VekTable::setVariantColumn(int col, const KivVariant& v, unsigned int mask) {
  // The row marks in ms decide which rows are written, so a table without them is refused.
  if (!isColumn(col) || !t->ms) return false;
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  if (!a->pt || a->size != t->nRow) return false;  // a virtual column has no cells
  // Every selected row reads its own element: a value that is not a vector
  // at least as long as the table is refused before anything changes.
  if (!KivVariant::isVectorType(v.type()) || v.vectorSize() < t->nRow) return false;
  bool inBuffer = isInBuffer();
  for (int i = 0; i < t->nRow; i++) {
    // One shared bit is enough: marks 5 with mask 4 select the row, marks 3 do not.
    if (!(t->ms[i] & mask)) continue;
    // Element i belongs to row i, not to the i-th selected row: with rows 2 and 5 selected,
    // elements 2 and 5 are used. A refused element ends the loop, and the rows written before it
    // stay changed.
    if (!setVariantElement(t->tbty[col], t->tb[col], i, v.elementAt(i), inBuffer)) return false;
    markRowUpdated(i, -1);
  }
  return true;
}

// ---- whole values with arrays as collections

Chemical cellChemical(void* item) {
  ChemicalData* d = static_cast<ChemicalData*>(item);
  // The added reference is for the returned handle; the cell keeps its own. An empty slot gives a
  // handle without a record.
  if (d) ++d->refCount;
  return Chemical(d);
}

// Differs from item2variant for arrays: integer, real and string arrays and parrays of chemicals
// become collections with one variant per element, not typed vectors. Other values take the
// item2variant route.
KivVariant var2variant(int type, const S_VAANY* record) {
  if (!record) return KivVariant();
  switch (type) {
    case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: {
      const S_VAAY* a = static_cast<const S_VAAY*>(record);
      int n = a->pt ? a->size : 0;
      KivVariantVector c(n);
      for (int i = 0; i < n; i++) {
        c.r(i) = VekTable::elementAsVariant(type, a, i);
        // Elements of the collection carry the bare value. A real marked DB_ND arrives here as its
        // stored number without the mark.
        c.r(i).setQualifier(0);
      }
      return KivVariant(c);
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(record);
      // Only chemicals are spread out one by one; other item kinds keep the form item2variant
      // gives them.
      if (p->itemKind != PT_MOL) return item2variant(type, record);
      int n = p->pt ? p->size : 0;
      KivVariantVector c(n);
      for (int i = 0; i < n; i++) c.r(i) = KivVariant(cellChemical(p->pt[i]));
      return KivVariant(c);
    }
    case WD_INTCONST: case WD_REALCONST: case WD_STRCONST: case WD_LOGCONST: case WD_MATRIXCONST:
      return item2variant(type, record);
    default: return KivVariant();
  }
}

// ---- storing a variant into a value record

namespace {

const char kModule[] = "../tablevariant";

// Zeroed storage of n elements in the chosen home; null for n 0, and null
// after the reported failure of an allocation.
void* freshElements(size_t size, int n, bool inBuffer, const char* type, bool* failed) {
  *failed = false;
  // Null for zero elements is a valid result, so callers must test *failed and not the pointer.
  if (n <= 0) return nullptr;
  // The zeroing matters for pointer arrays: storeTexts releases the old text of each slot before
  // setting it, and in a new block that must be null.
  void* p = inBuffer ? banew0(size * static_cast<size_t>(n))
                     : vkNNew0(size, n, type, kModule, __LINE__);
  if (!p) *failed = true;  // reported by the allocator
  return p;
}

// Frees the block only, not what its elements point to. storeTexts has to release the texts before
// it calls this.
void releaseElements(void* p) {
  if (p && !isbfcm(p)) std::free(p);
}

// Storage of exactly n elements for pt (kept when it has that length);
// false after an allocation failure, with the old storage kept.
template <class T>
bool sizeElements(T*& pt, int& size, int n, bool inBuffer, const char* type, bool* remade) {
  *remade = false;
  // An array of the right length keeps its block, and *remade stays false so that the caller knows
  // arrays running parallel to it still fit.
  if (pt && size == n) return true;
  bool failed = false;
  T* block = static_cast<T*>(freshElements(sizeof(T), n, inBuffer, type, &failed));
  if (failed) return false;
  // Reached only after the new block is in hand. For n 0 the block is null, and the record ends
  // with no storage and size 0.
  releaseElements(pt);
  pt = block;
  size = n;
  *remade = true;
  return true;
}

// Collects the numbers and their qualifiers from one of three sources before touching the record.
// Strings are parsed one by one, collections deliver both together, and any other value gives
// plain numbers without qualifiers.
bool storeReals(const KivVariant& v, S_VADBAY* r, bool inBuffer) {
  NumVector<double> x;
  GVector<E_DBSPEC> q;
  bool qualified = true;
  if (v.type() == KV_SVector) {
    KivStringVector s = v.toSVector();
    x = NumVector<double>(s.size());
    q = GVector<E_DBSPEC>(s.size());
    for (int i = 0; i < s.size(); i++) {
      E_DBSPEC spec = DBSPEC_PLAIN;
      x.r(i) = atodspec(s[i].c_str(), &spec, false);
      q.r(i) = spec;
    }
  } else if (v.type() == KV_Collection) {
    KivVariantVector c = v.toVVector();
    q = GVector<E_DBSPEC>(c.size());
    // Each entry starts as plain, so one that the conversion does not set has a defined value.
    for (int i = 0; i < c.size(); i++) q.r(i) = DBSPEC_PLAIN;
    x = c.toRVector(&q);
  } else {
    x = v.toRVector();
    qualified = false;
  }
  bool remade = false;
  if (!sizeElements(r->pt, r->size, x.size(), inBuffer, "double", &remade)) return false;
  // The qualifier array has the length of the old numbers. Once those were replaced it no longer
  // fits and is dropped; demandArraySpec makes a new one below if it is needed.
  if (remade && r->spec) {
    if (!isbfcm(r->spec)) std::free(r->spec);
    r->spec = nullptr;
  }
  for (int i = 0; i < x.size(); i++) r->pt[i] = x[i];
  if (qualified && x.size() > 0) {
    if (!demandArraySpec(r, inBuffer)) return false;
    // The list of qualifiers may be shorter than the numbers; the rest are plain.
    for (int i = 0; i < x.size(); i++) r->spec[i] = static_cast<unsigned char>(i < q.size() ? q[i] : 0);
  } else if (r->spec) {
    // The block was kept and the new numbers are plain, so the marks of the previous contents have
    // to be cleared.
    std::memset(r->spec, 0, static_cast<size_t>(r->size));
  }
  return true;
}

bool storeTexts(const KivVariant& v, S_VASTAY* s, bool inBuffer) {
  KivStringVector x = v.toSVector();
  int n = x.size();
  // With an equal count the slot block is reused and only the texts change. Otherwise the new
  // block is obtained first, then the old texts go, then the old block that held their pointers.
  if (!(s->pt && s->size == n)) {
    bool failed = false;
    char** block = static_cast<char**>(freshElements(sizeof(char*), n, inBuffer, "char *", &failed));
    if (failed) return false;
    for (int i = 0; s->pt && i < s->size; i++) releaseCellText(s->pt[i]);
    releaseElements(s->pt);
    s->pt = block;
    s->size = n;
  }
  for (int i = 0; i < n; i++) {
    char* copy = cellTextCopy(x[i].c_str() ? x[i].c_str() : "", inBuffer, kModule);
    // Stops at the first failed copy. Slots before this one hold new texts, this one and those
    // after it are unchanged.
    if (!copy) return false;
    releaseCellText(s->pt[i]);
    s->pt[i] = copy;
  }
  return true;
}

bool storeMatrix(const KivVariant& v, S_VAMT* m, bool inBuffer) {
  UMatrix<double> x = v.toRMatrix();
  // A matrix that has storage keeps its shape: a 3 by 3 record refuses a 3 by 4 value. Only a
  // record without rows takes its shape from the value, and an empty value then leaves it empty.
  if (m->mt && m->rows > 0) {
    if (m->rows != x.rows() || m->cols != x.cols()) return false;
  } else if (x.rows() > 0 && x.cols() > 0) {
    // The record stores floats while the value holds doubles, so the copy below keeps about seven
    // significant digits.
    void** rows = inBuffer ? bmnew(x.rows(), x.cols(), sizeof(float))
                           : mnew(x.rows(), x.cols(), sizeof(float));
    if (!rows) return false;  // reported by the allocator
    m->mt = reinterpret_cast<float**>(rows);
    m->rows = x.rows();
    m->cols = x.cols();
  }
  for (int i = 0; i < x.rows(); i++)
    for (int j = 0; j < x.cols(); j++) m->mt[i][j] = static_cast<float>(x(i, j));
  return true;
}

// n item slots for p: existing items must number exactly n (an empty
// block counts as no storage). Item blocks are always heap blocks: every
// parray, temporary ones included, frees its own.
bool parraySlots(S_VAPTAY* p, int n) {
  if (p->pt && p->size > 0) return p->size == n;
  // The empty block is already there and serves an empty value as it is.
  if (n == 0 && p->pt) return true;
  bool failed = false;
  // At least one slot is asked for, since freshElements returns null for 0. An empty parray so has
  // a non-null pt, while size below still says 0.
  void** block = static_cast<void**>(freshElements(sizeof(void*), n > 0 ? n : 1, false, "void *", &failed));
  if (failed) return false;
  releaseElements(p->pt);
  p->pt = block;
  p->size = n;
  return true;
}

// The chemicals of a vector value of chemicals; null for any other value.
const GVector<Chemical>* chemicalElements(const KivVariant& v) {
  // Tests the value type, then the element type, then the actual class. The returned pointer leads
  // into the vector itself, not to a copy, and may be used only while v keeps that vector.
  if (v.type() != KV_Vector) return nullptr;
  const URefPointer<KivAbstractVector> p = v.toVector();
  if (!p || p->elementType != KV_Chemical) return nullptr;
  const auto* typed = dynamic_cast<const KivAbstractGVector<Chemical>*>(p.get());
  return typed ? &typed->elements : nullptr;
}

bool storeParray(const KivVariant& v, S_VAPTAY* p) {
  if (v.type() == KV_Map) {
    // A map is stored whole as one item, so the parray must have exactly one slot or no items yet.
    // Its old item is freed before the new one takes the slot.
    if (p->pt && p->size > 1) return false;
    if (p->pt && p->size == 1) freeParrayItem(p, 0);
    else if (!parraySlots(p, 1)) return false;
    p->pt[0] = new KivVariantMap(v.mapRef());
    return true;
  }
  KivVariantVector c;
  int n = 0;
  if (v.type() == KV_Vector) {
    // A typed vector is read through elementAt and needs no conversion; other values are first
    // turned into a collection.
    n = v.vectorSize();
  } else {
    c = v.toVVector();
    n = c.size();
  }
  if (n < 0 || !parraySlots(p, n)) return false;
  // A column of chemicals takes the records straight from the vector: a
  // value made per cell (a handle on the heap) was a large part of filling
  // a table with many rows. An empty handle goes the general way.
  const GVector<Chemical>* chemicals = p->itemKind == PT_MOL ? chemicalElements(v) : nullptr;
  for (int i = 0; i < n; i++) {
    ChemicalData* d = chemicals ? (*chemicals)[i].data() : nullptr;
    if (d) {
      // The vector's handle keeps d alive during this call, even when the cell held the same
      // record. The cell then takes its own reference.
      freeParrayItem(p, i);
      ++d->refCount;
      p->pt[i] = d;
      continue;
    }
    if (!VekTable::setVariantElement(WD_PARRAYCONST, p, i, v.type() == KV_Vector ? v.elementAt(i) : c[i],
                                     false))
      return false;
  }
  return true;
}

}  // namespace

// Stores v in an existing record of the given type, converting as needed. Arrays are resized to
// fit, but matrices that have a shape and parrays that have items must already match. inBuffer
// names the home of new storage; parray items do not use it.
bool copyVariant2Item(const KivVariant& v, int type, S_VAANY* record, bool inBuffer) {
  if (!record) return false;
  switch (type) {
    case WD_INTCONST:
      static_cast<S_VAII*>(record)->value = v.toInt();
      return true;
    case WD_REALCONST: {
      S_VADB* r = static_cast<S_VADB*>(record);
      r->value = v.isNull() ? 0 : v.toReal();
      int q = v.type() == KV_Real ? static_cast<int>(v.qualifier()) : static_cast<int>(DB_PLAIN);
      // A null is told from a real 0 by the DB_ND mark alone, since both store 0 as the number.
      r->qualifier = static_cast<unsigned char>(v.isNull() ? static_cast<int>(DB_ND) : q);
      return true;
    }
    case WD_STRCONST: {
      S_VAST* s = static_cast<S_VAST*>(record);
      KivString text = v.toString();
      // As in the cells, the old text is released only after its replacement exists.
      char* copy = cellTextCopy(text.c_str() ? text.c_str() : "", inBuffer, kModule);
      if (!copy) return false;
      releaseCellText(s->vu);
      s->vu = copy;
      return true;
    }
    case WD_IARRAYCONST: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(record);
      NumVector<int> x = v.toIVector();
      bool remade = false;
      if (!sizeElements(a->pt, a->size, x.size(), inBuffer, "int", &remade)) return false;
      for (int i = 0; i < x.size(); i++) a->pt[i] = x[i];
      return true;
    }
    case WD_RARRAYCONST: return storeReals(v, static_cast<S_VADBAY*>(record), inBuffer);
    case WD_SARRAYCONST: return storeTexts(v, static_cast<S_VASTAY*>(record), inBuffer);
    case WD_LOGCONST:
      static_cast<S_VALO*>(record)->value = v.toBool() ? 1 : 0;
      return true;
    case WD_MATRIXCONST: return storeMatrix(v, static_cast<S_VAMT*>(record), inBuffer);
    case WD_PARRAYCONST: return storeParray(v, static_cast<S_VAPTAY*>(record));
    default: return false;
  }
}

// Builds a new buffer record for v and hangs it on the word. The word is changed only after the
// record has been filled, so on failure it keeps its old value.
bool copyVariant2Item(const KivVariant& v, S_CMWD* word) {
  if (!word) return false;
  // variantVekType leaves this preset where it names no kind, as for KV_Vector.
  int kind = PT_VARIANT;
  int type = variantVekType(v.type(), &kind);
  if (v.type() == KV_Vector) {
    // The parray kind that holds the vector's elements.
    URefPointer<KivAbstractVector> vector = v.toVector();
    // Only the kind is wanted here. For strings, integers, logicals and reals columnVekType
    // answers kind 0, as those have plain arrays; in a parray such elements are held as variants.
    if (vector) VekTable::columnVekType(vector->elementType, &kind);
    if (kind == 0) kind = PT_VARIANT;
  }
  S_VAANY* record = static_cast<S_VAANY*>(mkbfva(type, kind));
  if (!record || !copyVariant2Item(v, type, record, true)) return false;
  if (type == WD_INTCONST) {
    // The word carries the number in its own fields as well as in the record, so both forms are
    // set together.
    word->code = static_cast<long>(v.toInt());
    word->real = static_cast<double>(word->code);
  } else if (type == WD_REALCONST) {
    const S_VADB* r = static_cast<const S_VADB*>(record);
    word->real = r->value;
    // Cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
    word->code = static_cast<long>(std::trunc(r->value));
    word->notDetermined = r->qualifier;
  } else if (type == WD_PARRAYCONST) {
    // For parrays the code field holds the item kind instead of a number.
    word->code = kind;
  }
  word->value = record;
  word->type = type;
  return true;
}

// ---- parrays as vectors

S_VAPTAY* createVectorParray(const S_VAPTAY* p, int kind, bool inBuffer) {
  // Only buffer results are made, and both kinds must be vector kinds; any other request gives
  // null.
  if (!p || !inBuffer || !parray_is_vector_type(p->itemKind) || !parray_is_vector_type(kind))
    return nullptr;
  // The new parray has as many slots as p and the requested kind. The items are not carried over;
  // only the element names are, when p has extra data.
  S_VAPTAY* n = mkbfptay(p->pt ? p->size : 0, kind);
  if (!n) return nullptr;
  if (p->extra) {
    ArrayExtra* x = demandArrayExtra(n);
    if (x) x->elementNames = static_cast<const ArrayExtra*>(p->extra)->elementNames;
  }
  return n;
}

URefPointer<KivAbstractVector> parrayAsAVector(const S_VAPTAY* p) {
  if (!p) return URefPointer<KivAbstractVector>();
  int type = VekTable::columnElementVariantType(WD_PARRAYCONST, p->itemKind);
  // A kind without an element type gives an empty pointer, which differs from the empty vector of
  // a parray without storage.
  if (type == KV_Null) return URefPointer<KivAbstractVector>();
  int n = p->pt ? p->size : 0;
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(n, type));
  // Each item is read through elementAsVariant, so empty slots follow its rules: an empty value
  // for vector kinds, null for chemicals. The loop also tests v, as create may have made no vector
  // for the type.
  for (int i = 0; v && i < n; i++) v->qSetAt(i, VekTable::elementAsVariant(WD_PARRAYCONST, p, i));
  return v;
}
