// Columns and headers of a table: the one adder behind every new column or
// header (records made in the table's home, named, spliced into tb and
// tbty), empty and copied columns, removal and moves, and the descriptor
// queries by index and by name.
#include <cstdlib>
#include <cstring>

#include "base/values/kivabstractvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivpointer.h"
#include "base/values/kivvariantvector.h"
#include "base/values/kivvariant.h"
#include "base/eval/typedesc.h"
#include "tables/shell/arrayextra.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/tablecols.h"
#include "tables/shell/tablevariant.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"

namespace {

// Passed with __LINE__ to the allocation helpers, so each request from here carries its place in
// the source.
const char kDescsModule[] = "../vektable";

// Element size and allocation name of an array kind (odd code); 0 else.
size_t elementSize(int kind, const char** name) {
  switch (kind) {
    case WD_IARRAY: *name = "int"; return sizeof(int);
    case WD_RARRAY: *name = "double"; return sizeof(double);
    case WD_SARRAY: *name = "char *"; return sizeof(char*);
    case WD_PARRAY: *name = "void *"; return sizeof(void*);
    default: return 0;
  }
}

// Expects the odd code. Descriptor codes kept in tbty are even, so callers pass code | 1, which
// also leaves an odd code as it is.
bool isArrayKind(int kind) {
  return kind == WD_IARRAY || kind == WD_RARRAY || kind == WD_SARRAY || kind == WD_PARRAY;
}

// Size of a heap record of a kind (odd code); 0 for kinds the adder refuses.
size_t recordSize(int kind) {
  switch (kind) {
    case WD_INTEGER: return sizeof(S_VAII);
    case WD_REAL: return sizeof(S_VADB);
    case WD_STRING: return sizeof(S_VAST);
    case WD_IARRAY: return sizeof(S_VAIIAY);
    case WD_RARRAY: return sizeof(S_VADBAY);
    case WD_SARRAY: return sizeof(S_VASTAY);
    case WD_LOGICAL: return sizeof(S_VALO);
    case WD_MATRIX: return sizeof(S_VAMT);
    case WD_PARRAY: return sizeof(S_VAPTAY);
    default: return 0;
  }
}

// A new scratch record of the kind; arrays with n zeroed elements.
void* scratchRecord(int kind, int n) {
  switch (kind) {
    case WD_INTEGER: return mkbfii();
    case WD_REAL: return mkbfdb();
    case WD_STRING: return mkbfst(-1);
    case WD_IARRAY: return mkbfiiay(n);
    case WD_RARRAY: return mkbfdbay(n);
    case WD_SARRAY: return mkbfstay(n);
    case WD_LOGICAL: return mkbflo();
    case WD_MATRIX: return mkbfmt(0, 0);
    case WD_PARRAY: return mkbfptay(n, 0);
    default: return nullptr;
  }
}

// Gives a heap array record n zeroed elements; false after the report.
bool heapElements(void* record, int kind, int n) {
  const char* name = "";
  size_t size = elementSize(kind, &name);
  S_VAAY* a = static_cast<S_VAAY*>(record);
  // A table without rows is a success with no block: pt and size stay as the new record has them,
  // so later code must go by size before it reads pt.
  if (n <= 0) return true;
  a->pt = vkNNew0(size, n, name, kDescsModule, __LINE__);
  if (!a->pt) return false;
  // The size is set only once the block exists, so a failed allocation never leaves a record that
  // claims elements it lacks.
  a->size = n;
  return true;
}

// Grows a heap or scratch pointer array of n entries to n + extra.
template <class T>
T* grown(T* old, int n, int extra, bool inBuffer, const char* pointer, const char* type) {
  // Scratch memory is not resized: a new zeroed block is taken and the n old entries are copied
  // over. The heap branch may move the block instead, so in both cases the caller must store the
  // result and drop the old pointer.
  if (inBuffer) {
    T* block = static_cast<T*>(banew0(sizeof(T) * static_cast<size_t>(n + extra)));
    if (block && old && n > 0) std::memcpy(block, old, sizeof(T) * static_cast<size_t>(n));
    return block;
  }
  return static_cast<T*>(vkRenew(old, sizeof(T), n + extra, pointer, type, kDescsModule, __LINE__));
}

}  // namespace

// Works in two phases: first all records are made and collected in made, then tb and tbty are
// grown, shifted and filled, and the counts raised last. A refusal in the first phase therefore
// leaves the table's layout untouched. The result is either one record per name, in order, or an
// empty vector.
GVector<void*> addNewColHdr(S_VATB* t, const GVector<int>& types, const KivStringVector& names,
                            int pos, bool isHeader, bool* namesKept) {
  if (!t || types.size() != names.size()) return GVector<void*>();
  // Columns and headers share tb, columns first. With 3 columns and 2 headers, a column may go to
  // 0..3 and a header to 3..5; pos -1 becomes 3 for a column and 5 for a header.
  int low = isHeader ? t->nCol : 0;
  int high = isHeader ? t->nCol + t->nHeader : t->nCol;
  if (pos == -1) pos = high;
  if (pos < low || pos > high) {
    wrer("Wrong argument for pos in addNewCol");
    return GVector<void*>();
  }
  if (namesKept) *namesKept = true;
  // The table's home decides how records are made, named and taken back: scratch memory, plain
  // heap blocks owned by a free-standing table, or variables in the shell's store. Scratch is
  // tested first and excludes the free-standing case.
  bool inBuffer = isbfcm(t) != 0;
  bool freeStanding = !inBuffer && (t->flags & TB_FREE_STANDING);
  int n = types.size();
  GVector<void*> made(0);
  // A failure takes back what this call made: shell variables left behind
  // would keep their store's places taken.
  auto fail = [&]() {
    // Newest first. Scratch records need no release here, a free-standing array gives up its
    // elements before the record that points to them, and shell variables go through dtAll.
    for (int k = made.size() - 1; k >= 0; k--) {
      if (inBuffer) continue;
      if (freeStanding) {
        S_VAAY* a = static_cast<S_VAAY*>(made[k]);
        if (isArrayKind(types[k] | 1)) std::free(a->pt);
        std::free(made[k]);
      } else {
        dtAll(made[k], types[k] | 1);
      }
    }
    return GVector<void*>();
  };
  for (int k = 0; k < n; k++) {
    int kind = types[k] | 1;
    // A kind without a record size stops the whole call, and the records made for earlier names
    // are taken back as well.
    if (!recordSize(kind)) return fail();
    KivString full(t->name);
    full += ".";
    // A free-standing table's names are joined as given. In the other two homes the column part is
    // first made valid and the full name then made unique, so the name a record ends up with can
    // differ from the one asked for.
    if (freeStanding) {
      full += names[k];
    } else {
      full += VekTable(t).validColumnName(names[k]);
      full = getUniqueVekName(full, WD_UNKNOWN, nullptr);
    }
    // Compares the short name really used with the requested one. Once one differs, the test on
    // *namesKept keeps the answer false for the rest of the run.
    if (namesKept && *namesKept) *namesKept = KivString(checkcolname(full.c_str())) == names[k];
    int elements = isHeader ? 0 : t->nRow;
    void* record = nullptr;
    if (inBuffer) {
      record = scratchRecord(kind, elements);
    } else if (freeStanding) {
      record = vkNew0(recordSize(kind), "void *", kDescsModule, __LINE__);
      if (record && isArrayKind(kind) && !heapElements(record, kind, t->nRow)) {
        std::free(record);
        record = nullptr;
      }
    } else {
      // Refuses to go on when the shell already has a variable of this very name and kind, before
      // mkshva is asked to make one.
      if (fnimna(full.c_str(), nullptr) == kind) {
        wrer("Data already there");
        return fail();
      }
      int index = -1;
      if (!mkshva(full.c_str(), kind, &index)) return fail();
      record = getVarByType(index, kind, nullptr);
      if (record) {
        // The new variable takes the level of its table.
        static_cast<S_VAANY*>(record)->level = t->level;
        if (!isHeader && isArrayKind(kind) && !heapElements(record, kind, t->nRow)) {
          // This record is not in made yet, so fail would not see it; it has to be deleted here.
          dtAll(record, kind);
          record = nullptr;
        }
      }
    }
    if (!record) return fail();
    if (inBuffer || freeStanding) {
      S_VAANY* head = static_cast<S_VAANY*>(record);
      // strncpy writes no terminator when the name fills the limit, hence the explicit one after
      // it. Shell variables are left out because mkshva was given the name.
      std::strncpy(head->name, full.c_str(), VA_NAME_MAX);
      head->name[VA_NAME_MAX] = '\0';
    }
    made.append(record);
  }
  int total = t->nCol + t->nHeader;
  // Each grown array is stored in the table at once, since the old block may be gone. If growing
  // tbty then fails, tb merely has spare room: nCol and nHeader still describe the old entries.
  void** tb = grown(t->tb, total, n, inBuffer, "ptb->tb", "void *");
  if (!tb) return fail();
  t->tb = tb;
  int* tbty = grown(t->tbty, total, n, inBuffer, "ptb->tbty", "enum E_VKWDTY");
  if (!tbty) return fail();
  t->tbty = tbty;
  // Runs from the top down so that no entry is overwritten before it has moved. With total 5, pos
  // 2 and n 2, entries 4, 3, 2 go to 6, 5, 4, which frees 2 and 3 for the new ones.
  for (int i = total - 1; i >= pos; i--) {
    t->tb[i + n] = t->tb[i];
    t->tbty[i + n] = t->tbty[i];
  }
  for (int k = 0; k < n; k++) {
    t->tb[pos + k] = made[k];
    // tbty holds the even code whichever form the caller passed; readers add the low bit back when
    // they need the record kind.
    t->tbty[pos + k] = types[k] & ~1;
  }
  if (isHeader) t->nHeader += n;
  else t->nCol += n;
  return made;
}

void* addNewColumn(S_VATB* table, int type, const KivString& name, int pos, bool* namesKept) {
  GVector<int> types(0);
  types.append(type);
  KivStringVector names(0);
  names.append(name);
  GVector<void*> made = addNewColHdr(table, types, names, pos, false, namesKept);
  // An empty result means the adder refused or failed, which callers see as null.
  return made.size() > 0 ? made[0] : nullptr;
}

// ---- queries

KivString VekTable::name() const { return t ? KivString(t->name) : KivString(); }

const char* VekTable::getColumnName(int col, bool shortName) const {
  if (!isColumn(col)) return nullptr;
  // The full name is the record's own buffer, not a copy, so it must not be used after the column
  // is deleted or renamed.
  const char* full = static_cast<const S_VAANY*>(t->tb[col])->name;
  return shortName ? checkcolname(full) : full;
}

KivString VekTable::descFullName(int i) const {
  // The index runs over columns and then headers, so the first header is at nCol. An empty slot
  // gives a null string, which descName passes on unchanged.
  if (!t || !t->tb || i < 0 || i >= t->nCol + t->nHeader || !t->tb[i]) return KivString();
  return KivString(static_cast<const S_VAANY*>(t->tb[i])->name);
}

KivString VekTable::descName(int i) const {
  KivString full = descFullName(i);
  return full.isNull() ? full : KivString(checkcolname(full.c_str()));
}

KivVariant VekTable::descAsVariant(int i) const {
  if (!t || !t->tb || i < 0 || i >= t->nCol + t->nHeader) return KivVariant();
  return item2variant(t->tbty[i], static_cast<const S_VAANY*>(t->tb[i]));
}

int VekTable::columnIndex(const KivString& name) const {
  return t ? columnIndexByName(t, name.c_str(), false, true, false) : -1;
}

KivVariant VekTable::getHeader(const KivString& name, const KivVariant& byDefault) const {
  int i = t ? columnIndexByName(t, name.c_str(), true, true, false) : -1;
  return i < 0 ? byDefault : descAsVariant(i);
}

KivString VekTable::getSHeader(const KivString& name, const KivString& byDefault) const {
  int i = t ? columnIndexByName(t, name.c_str(), true, true, false) : -1;
  // Only a text header counts; one of another type gives the default, as a missing one does. A
  // text header whose text is null gives an empty string instead, because the header does exist.
  if (i < 0 || t->tbty[i] != WD_STRCONST || !t->tb[i]) return byDefault;
  const char* text = static_cast<const S_VAST*>(t->tb[i])->vu;
  return KivString(text ? text : "");
}

bool VekTable::deleteHeader(const KivString& name) {
  int i = t ? columnIndexByName(t, name.c_str(), true, true, false) : -1;
  return i >= 0 && deleteDesc(i, 1);
}

KivMap<KivString, int> VekTable::columnNameSearch() const {
  KivMap<KivString, int> map;
  // Headers are not entered. If two columns share a short name, the later index replaces the
  // earlier one.
  for (int i = 0; t && t->tb && i < t->nCol; i++)
    if (t->tb[i]) map[KivString(checkcolname(static_cast<const S_VAANY*>(t->tb[i])->name))] = i;
  return map;
}

// ---- empty and copied columns

S_VAIIAY* VekTable::addIarrayColumn(const KivString& name, int pos) {
  return static_cast<S_VAIIAY*>(t ? addNewColumn(t, WD_IARRAY, name, pos, nullptr) : nullptr);
}

S_VADBAY* VekTable::addRarrayColumn(const KivString& name, int pos) {
  return static_cast<S_VADBAY*>(t ? addNewColumn(t, WD_RARRAY, name, pos, nullptr) : nullptr);
}

S_VASTAY* VekTable::addSarrayColumn(const KivString& name, int pos) {
  return static_cast<S_VASTAY*>(t ? addNewColumn(t, WD_SARRAY, name, pos, nullptr) : nullptr);
}

S_VAPTAY* VekTable::addParrayColumn(const KivString& name, int kind, int pos) {
  S_VAPTAY* p = static_cast<S_VAPTAY*>(t ? addNewColumn(t, WD_PARRAY, name, pos, nullptr) : nullptr);
  // The adder knows nothing of item kinds, so the kind is set on the finished record.
  if (p) p->itemKind = kind;
  return p;
}

bool VekTable::addColumns(const GVector<int>& types, const KivStringVector& names, int pos) {
  if (!t || types.size() != names.size()) return false;
  // Whether the columns could be added is not the answer: the adder has
  // reported any failure, and callers look for the columns themselves.
  addNewColHdr(t, types, names, pos, false, nullptr);
  return true;
}

// ---- variant-typed descriptors

namespace {

// The type of the elements of a vector value (the value's own type for a
// scalar).
int elementTypeOf(const KivVariant& v) {
  switch (v.type()) {
    case KV_Vector: {
      URefPointer<KivAbstractVector> p = v.toVector();
      // A null vector tells nothing of its elements, so it counts as holding variants.
      return p ? p->elementType : static_cast<int>(KV_Variant);
    }
    case KV_Collection: return KV_Variant;
    case KV_DateVector: return KV_Date;
    default: return v.type();
  }
}

// The item kind of a parray descriptor holding v.
int parrayKindFor(const KivVariant& v) {
  if (v.type() == KV_Map) return PT_COLLECTION;  // a header holding one map
  int element = elementTypeOf(v);
  // For a mixed or untyped vector the first element decides, but only if its type is one that is
  // itself stored in a pointer array. Otherwise the element type stays variant. An empty vector
  // has no first element to ask.
  if (element == KV_Variant && v.vectorSize() > 0) {
    int first = v.elementAt(0).type();
    if (VekTable::columnVekType(first) == WD_PARRAYCONST) element = first;
  }
  int kind = PT_VARIANT;
  VekTable::columnVekType(element, &kind);
  // A type for which columnVekType reports kind 0 is stored as variants too.
  return kind ? kind : static_cast<int>(PT_VARIANT);
}

}  // namespace

bool VekTable::addVariantColumn(int variantType, const KivString& name, int pos) {
  int kind = 0;
  // kind is filled by the same call that selects the case and matters only for the pointer array.
  switch (columnVekType(variantType, &kind)) {
    case WD_IARRAYCONST: return addIarrayColumn(name, pos) != nullptr;
    case WD_RARRAYCONST: return addRarrayColumn(name, pos) != nullptr;
    case WD_SARRAYCONST: return addSarrayColumn(name, pos) != nullptr;
    case WD_PARRAYCONST: return addParrayColumn(name, kind, pos) != nullptr;
    default: return false;
  }
}

bool VekTable::addVariantDescs_h(bool isHeader, const KivStringVector& names,
                                 const KivVariantVector& values, int pos, bool fixNames,
                                 const GVector<int>* hints) {
  if (!t || names.size() != values.size()) return false;
  GVector<int> types(0);
  for (int i = 0; i < values.size(); i++) {
    int type = values[i].type();
    // A hint changes just one combination: a string vector hinted as real gets a real array. Other
    // hints are ignored, as are positions beyond the end of the hints.
    if (hints && i < hints->size() && type == KV_SVector && (*hints)[i] == KV_Real) type = KV_RVector;
    if (type == KV_Collection) type = values[i].toVVector().guessSimpleArrayType();
    types.append(variantVekType(type));
    // A column holds one value per row: a value held by a scalar record
    // would put a descriptor of a scalar kind among the columns, so it is
    // refused before anything is added.
    if (!isHeader && !isArrayKind(types[i] | 1)) return false;
  }
  // kept turns false when a name had to be altered. That is accepted only with fixNames set, which
  // is the sole difference between addVariantColumns and addVariantColumnsFixNames.
  bool kept = true;
  GVector<void*> records = addNewColHdr(t, types, names, pos, isHeader, &kept);
  if (records.size() != values.size() || records.size() != types.size() || (!kept && !fixNames))
    return false;
  bool inBuffer = isInBuffer();
  for (int i = 0; i < records.size(); i++) {
    S_VAANY* record = static_cast<S_VAANY*>(records[i]);
    if (!record) return false;
    const KivVariant& v = values[i];
    // A column needs exactly one value per row: with 10 rows, a vector of 9 is refused. Headers
    // may have any length.
    if (!isHeader && v.vectorSize() != t->nRow) return false;
    // Yields the even code, the same form tbty holds.
    int type = (types[i] | 1) - 1;
    // The item kind comes from the value and is set before the items are copied in.
    if (type == WD_PARRAYCONST) static_cast<S_VAPTAY*>(record)->itemKind = parrayKindFor(v);
    if (!copyVariant2Item(v, type, record, inBuffer)) return false;
  }
  return true;
}

bool VekTable::addVariantColumns(const KivStringVector& names, const KivVariantVector& values,
                                 int pos) {
  return addVariantDescs_h(false, names, values, pos, false, nullptr);
}

bool VekTable::addVariantColumnsFixNames(const KivStringVector& names,
                                         const KivVariantVector& values, int pos) {
  return addVariantDescs_h(false, names, values, pos, true, nullptr);
}

bool VekTable::addVariantHeaders(const KivStringVector& names, const KivVariantVector& values,
                                 int pos) {
  return addVariantDescs_h(true, names, values, pos, false, nullptr);
}

bool VekTable::addVariantColumn(const KivString& name, const KivVariant& value, int pos) {
  KivStringVector names(0);
  names.append(name);
  return addVariantColumns(names, KivVariantVector(1, value), pos);
}

bool VekTable::addVariantHeader(const KivString& name, const KivVariant& value, int pos) {
  KivStringVector names(0);
  names.append(name);
  return addVariantHeaders(names, KivVariantVector(1, value), pos);
}

bool VekTable::setHeader(const KivString& name, const KivVariant& value) {
  if (!t) return false;
  // Starts at nCol, so a column of the same name is never touched. The first matching header is
  // overwritten in its present type, which does not change to suit the new value; without a match
  // a header is added after the last one.
  for (int i = t->nCol; t->tb && i < t->nCol + t->nHeader; i++) {
    const S_VAANY* h = static_cast<const S_VAANY*>(t->tb[i]);
    if (h && name == KivString(checkcolname(h->name)))
      return copyVariant2Item(value, t->tbty[i], static_cast<S_VAANY*>(t->tb[i]), isInBuffer());
  }
  return addVariantHeader(name, value, -1);
}

bool VekTable::addColumns(const TableSignature& signature, int pos) {
  if (!t) return false;
  // -1 is resolved here so that the range check can treat it like any explicit position.
  if (pos == -1) pos = t->nCol;
  if (pos < 0 || pos > t->nCol) return false;
  int n = signature.nofArgs();
  GVector<int> types(0), kinds(0);
  KivStringVector names(0);
  for (int i = 0; i < n; i++) {
    int lowest = 0;
    while (lowest < KV_TypeCount && !signature.types[i].allows(lowest)) lowest++;
    // The lowest-numbered type the argument allows is chosen: one allowing types 3 and 7 gives 3.
    // An argument that allows none falls back to type 0.
    if (lowest >= KV_TypeCount) lowest = 0;
    int kind = 0;
    types.append(columnVekType(lowest, &kind));
    kinds.append(kind);
    names.append(signature.argName(i));
  }
  // The adder takes no item kinds, so they wait in kinds, index for index with types, and are put
  // on the pointer arrays once the records exist.
  GVector<void*> made = addNewColHdr(t, types, names, pos, false, nullptr);
  if (made.size() != n) return false;
  for (int i = 0; i < n; i++)
    if (types[i] == WD_PARRAYCONST) static_cast<S_VAPTAY*>(made[i])->itemKind = kinds[i];
  return true;
}

TableSignature VekTable::signature() const {
  TableSignature s;
  for (int c = 0; t && t->tb && c < t->nCol; c++) {
    TypeDesc type;
    // Each column becomes one argument, described as an array of its element type and named by its
    // short name.
    type.setBit(columnElementVariantType(c));
    s.addType(type.asArray(), KivString(getColumnName(c, true)), 1);
  }
  if (t) s.name = KivString(t->name);
  return s;
}

void* VekTable::addArrayColumn(const KivString& name, int type, const void* source,
                               const NumVector<int>& rows, int pos) {
  const S_VAAY* s = static_cast<const S_VAAY*>(source);
  if (!t || !s) return nullptr;
  // Null rows means the whole source in its own order. Otherwise rows[k] is the source row for new
  // row k, so rows may be reordered or repeated: {2, 0, 2} copies elements 2, 0 and 2 and fits a
  // table of 3 rows.
  int count = rows.isNull() ? s->size : rows.size();
  if (count != t->nRow) return nullptr;
  // All source indexes are checked before anything is added, so a bad one leaves the table
  // unchanged and the copy loops below need no checks of their own.
  for (int k = 0; k < count; k++) {
    int from = rows.isNull() ? k : rows[k];
    if (from < 0 || from >= s->size || !s->pt) return nullptr;
  }
  bool inBuffer = isInBuffer();
  void* made = nullptr;
  switch (type) {
    case WD_IARRAYCONST: {
      S_VAIIAY* a = addIarrayColumn(name, pos);
      const S_VAIIAY* from = static_cast<const S_VAIIAY*>(source);
      for (int k = 0; a && k < count; k++) a->pt[k] = from->pt[rows.isNull() ? k : rows[k]];
      made = a;
      break;
    }
    case WD_RARRAYCONST: {
      S_VADBAY* a = addRarrayColumn(name, pos);
      const S_VADBAY* from = static_cast<const S_VADBAY*>(source);
      // Qualifiers are a separate array beside the numbers. It is requested only if the source has
      // one and there are rows to copy; the loop below then relies on a->spec being there.
      if (a && from->spec && count > 0 && !demandArraySpec(a, inBuffer)) return nullptr;
      for (int k = 0; a && k < count; k++) {
        int r = rows.isNull() ? k : rows[k];
        a->pt[k] = from->pt[r];
        if (from->spec) a->spec[k] = from->spec[r];
      }
      made = a;
      break;
    }
    case WD_SARRAYCONST: {
      S_VASTAY* a = addSarrayColumn(name, pos);
      const S_VASTAY* from = static_cast<const S_VASTAY*>(source);
      for (int k = 0; a && k < count; k++) {
        // Texts are stored through setVariantElement, so the new column does not share the
        // source's pointers. A null text arrives as an empty string.
        const char* text = from->pt[rows.isNull() ? k : rows[k]];
        if (!VekTable::setVariantElement(WD_SARRAYCONST, a, k, KivVariant(KivString(text ? text : "")),
                                         inBuffer))
          return nullptr;
      }
      made = a;
      break;
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* from = static_cast<const S_VAPTAY*>(source);
      S_VAPTAY* a = addParrayColumn(name, from->itemKind, pos);
      for (int k = 0; a && k < count; k++) {
        int r = rows.isNull() ? k : rows[k];
        // Null cells are skipped, as the new elements are already zero; the others are copied item
        // by item.
        if (from->pt[r]) a->pt[k] = copyParrayItem(from, r);
      }
      // The new record keeps its own bits under 0x10f and gains the rest of the source's: source
      // flags 0x113 add only 0x010. The return here bypasses the shared ending below, which uses a
      // different mask.
      if (a) a->flags |= from->flags & ~0x10fu;
      return a;
    }
    default: return nullptr;
  }
  if (!made) return nullptr;
  S_VAAY* a = static_cast<S_VAAY*>(made);
  // The low four bits are not carried over: source flags 0x25 add 0x20.
  a->flags |= s->flags & ~0xfu;
  // The extra data is copied, not shared, and never replaces any the new column already has.
  if (s->extra && !a->extra) setArrayExtraField(a->extra, copyArrayExtra(static_cast<const ArrayExtra*>(s->extra)));
  return made;
}

void* VekTable::addArrayFromTable(const VekTable& source, int col, const NumVector<int>& rows,
                                  int pos) {
  if (!source.isColumn(col)) return nullptr;
  const S_VATB* s = source.record();
  // The short name is passed because the adder puts this table's own name in front.
  return addArrayColumn(KivString(checkcolname(static_cast<const S_VAANY*>(s->tb[col])->name)),
                        s->tbty[col], s->tb[col], rows, pos);
}

// ---- removal and moves

bool VekTable::deleteDesc(int first, int count) {
  if (!t || count == 0) return true;
  int total = t->nCol + t->nHeader;
  if (count < 0 || first < 0 || first + count > total) return false;
  // These tables close the gap themselves: release the records if owned, shift tb and tbty down,
  // then lower the counts.
  if (isInBuffer() || (t->flags & TB_FREE_STANDING)) {
    int columns = 0;
    bool owned = !isInBuffer();  // a free-standing table owns its records
    for (int i = first; i < first + count; i++) {
      // The range may cross from columns into headers, so the two are counted apart. With 3
      // columns and 2 headers, deleting 2 entries from index 2 removes one of each and leaves 2
      // and 1.
      if (i < t->nCol) columns++;
      if (owned && t->tb[i]) freeTableDescriptor(t->tb[i], t->tbty[i]);
    }
    for (int i = first; i + count < total; i++) {
      t->tb[i] = t->tb[i + count];
      t->tbty[i] = t->tbty[i + count];
    }
    t->nCol -= columns;
    t->nHeader -= count - columns;
    return true;
  }
  // Goes downward and checks each index against the current counts, so the remaining lower indexes
  // still name the same entries if a deletion closes its gap.
  for (int i = first + count - 1; i >= 0 && i >= first; i--) {
    if (i >= t->nCol + t->nHeader) continue;
    dtAll(t->tb[i], t->tbty[i] | 1);
  }
  return true;
}

bool VekTable::moveColumn(int from, int to) {
  if (!t || from < 0 || to < 0 || from >= t->nCol || to >= t->nCol) return false;
  void* record = t->tb[from];
  int type = t->tbty[from];
  int step = from < to ? 1 : -1;
  // Shifts the entries between the two places by one and puts the saved one at to: A B C D moved
  // from 0 to 2 becomes B C A D. Only tb and tbty change; the records stay where they are, so
  // pointers to them remain valid.
  for (int i = from; i != to; i += step) {
    t->tb[i] = t->tb[i + step];
    t->tbty[i] = t->tbty[i + step];
  }
  t->tb[to] = record;
  t->tbty[to] = type;
  return true;
}
