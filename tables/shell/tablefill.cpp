// Columns and headers that arrive with their values: filled and replaced
// array columns, columns of guessed type, columns from variants and generic
// tables (long names kept as display names), new tables from variants,
// scalar, array and matrix headers added and set by name, column
// selections into new tables, and the removal of every column.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/extreal.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/umatrix.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemhandles.h"  // installChemicalItems
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"

namespace {

// Label handed to cellTextCopy along with the text copies made below.
const char kFillModule[] = "../vektable";

// Long requested names are kept as display names while this is on.
bool useLongColumnNames() { return settingOn("TOOLS.useLongTableColumns"); }

// The one descriptor of type under name at pos; null when it could not be
// added or (with exact) its name had to change. A renamed one stays.
void* addOne(S_VATB* t, int type, const KivString& name, int pos, bool isHeader, bool exact) {
  if (!t) return nullptr;
  // addNewColHdr works on parallel lists of types and names, so a single descriptor goes in as two
  // one-element lists and must come back as a list of one.
  GVector<int> types(1, type);
  KivStringVector names(0);
  names.append(name);
  bool kept = true;
  GVector<void*> made = addNewColHdr(t, types, names, pos, isHeader, &kept);
  // kept starts true and is changed by addNewColHdr. Without exact a renamed descriptor is still
  // returned, so such a caller has to read the name from the record.
  if (made.size() != 1 || (exact && !kept)) return nullptr;
  return made[0];
}

// The full name table.name of a descriptor.
KivString fullName(const S_VATB* t, const KivString& name) {
  // For table T and name n this gives T.n, the form in which headerOfType looks a header up among
  // the shell's variables.
  KivString full(t->name);
  full += ".";
  full += name;
  return full;
}

// Puts texts[i] into cell i, a null text as an empty string. The caller must have checked that the
// column has a cell for each text. A failed copy stops the loop: the cells before it hold their
// new texts, that cell and the later ones their old ones.
bool storeTextsInto(S_VASTAY* a, const KivStringVector& texts, bool inBuffer) {
  for (int i = 0; i < texts.size(); i++) {
    const char* text = texts[i].c_str() ? texts[i].c_str() : "";
    char* copy = cellTextCopy(text, inBuffer, kFillModule);
    if (!copy) return false;
    // Released after the copy has succeeded, so a cell does not end up pointing at freed text.
    releaseCellText(a->pt[i]);
    a->pt[i] = copy;
  }
  return true;
}

// An empty chemical column, the owner of chemical cells installed first:
// the shell lets go of them only through it.
S_VAPTAY* emptyChemicalColumn(VekTable& table, const KivString& name, int pos) {
  installChemicalItems();
  return table.addParrayColumn(name, PT_MOL, pos);
}

// True unless text is a base-10 integer outside the 32-bit range.
bool fitsInt32(const char* text) {
  if (!text) return true;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would otherwise read as out of range.
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  // ERANGE catches numbers too long even for long long, the comparisons those between the two
  // widths: 3000000000 parses, but exceeds INT_MAX (2147483647) and gives false. A text without
  // leading digits parses as 0 and passes.
  return errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
}

}  // namespace

// ---- filled columns

void* VekTable::addColumn(const KivString& name, int type, int kind) {
  if (!t) return nullptr;
  int index = -1;
  // A null name asks for a generated one based on A; an empty but non-null name is passed on as it
  // is. kind matters for WD_PARRAYCONST alone.
  KivString used = name.isNull() ? validNewColumnName(KivString("A"), type | 1, &index) : name;
  switch (type) {
    case WD_IARRAYCONST: return addIarrayColumn(used, -1);
    case WD_RARRAYCONST: return addRarrayColumn(used, -1);
    case WD_SARRAYCONST: return addSarrayColumn(used, -1);
    case WD_PARRAYCONST: return addParrayColumn(used, kind, -1);
    default: return nullptr;
  }
}

// Makes the empty column with the two-argument overload, then fills it; values must hold exactly
// one entry per row. The flags are or-ed in, so those the new column came with stay set.
S_VAIIAY* VekTable::addIarrayColumn(const KivString& name, const NumVector<int>& values, int pos,
                                    unsigned int flags) {
  S_VAIIAY* a = addIarrayColumn(name, pos);
  if (!a || values.size() != t->nRow) return nullptr;
  for (int i = 0; i < values.size(); i++) a->pt[i] = values[i];
  a->flags |= flags;
  return a;
}

// The numbers go in without qualifiers. addColumnGuessType fills its real column itself because
// its texts may carry some.
S_VADBAY* VekTable::addRarrayColumn(const KivString& name, const NumVector<double>& values,
                                    int pos, unsigned int flags) {
  S_VADBAY* a = addRarrayColumn(name, pos);
  if (!a || values.size() != t->nRow) return nullptr;
  for (int i = 0; i < values.size(); i++) a->pt[i] = values[i];
  a->flags |= flags;
  return a;
}

S_VASTAY* VekTable::addSarrayColumn(const KivString& name, const KivStringVector& texts, int pos,
                                    unsigned int flags) {
  S_VASTAY* a = addSarrayColumn(name, pos);
  // The tests run left to right: a column must exist and the counts agree before storeTextsInto
  // writes one cell per text. isInBuffer decides which kind of storage the copies get.
  if (!a || texts.size() != t->nRow || !storeTextsInto(a, texts, isInBuffer())) return nullptr;
  a->flags |= flags;
  return a;
}

S_VAPTAY* VekTable::addParrayColumn(const KivString& name, const std::vector<ChemicalData*>& records,
                                    int pos) {
  S_VAPTAY* p = emptyChemicalColumn(*this, name, pos);
  if (!p || static_cast<int>(records.size()) != t->nRow) return nullptr;
  // The record pointers are stored as they are, with no reference added, unlike in the overload
  // for Chemical below. The caller must therefore hand in references that the column may keep.
  for (size_t i = 0; i < records.size(); i++) p->pt[i] = records[i];
  return p;
}

S_VAPTAY* VekTable::addParrayColumn(const KivString& name, const std::vector<Chemical>& chemicals,
                                    int pos) {
  S_VAPTAY* p = emptyChemicalColumn(*this, name, pos);
  if (!p || static_cast<int>(chemicals.size()) != t->nRow) return nullptr;
  for (size_t i = 0; i < chemicals.size(); i++) {
    ChemicalData* d = chemicals[i].data();
    // The cell becomes one more holder of the record, beside the Chemical in the vector, and has
    // to be counted as such. A record that appears in two rows gains two references; a Chemical
    // without data leaves a null cell.
    if (d) d->refCount++;
    p->pt[i] = d;
  }
  return p;
}

S_VAIIAY* VekTable::addOrReplaceIarrayColumn(const KivString& name, const NumVector<int>& values,
                                             int pos, unsigned int flags) {
  // Checked before the lookup, so a wrong number of values neither overwrites an existing column
  // nor adds a new one.
  if (!t || values.size() != t->nRow) return nullptr;
  S_VAIIAY* a = findIarrayColumnByName(name.c_str());
  // pos and flags apply to a newly made column; one that is found keeps its place and flags and
  // has just its cells overwritten.
  if (!a) return addIarrayColumn(name, values, pos, flags);
  for (int i = 0; i < t->nRow; i++) a->pt[i] = values[i];
  return a;
}

S_VADBAY* VekTable::addOrReplaceRarrayColumn(const KivString& name, const NumVector<double>& values,
                                             int pos, unsigned int flags) {
  if (!t || values.size() != t->nRow) return nullptr;
  S_VADBAY* a = findRarrayColumnByName(name.c_str());
  if (!a) return addRarrayColumn(name, values, pos, flags);
  for (int i = 0; i < t->nRow; i++) a->pt[i] = values[i];
  return a;
}

// Returns the kind of column made: 1 text, 2 integer, 3 real, or 0 on failure. The texts 1 and
// 3000000000 are both integers, but the second does not fit a cell, so the column becomes real and
// the result is 3.
int VekTable::addColumnGuessType(const KivString& name, const KivStringVector& texts, int pos,
                                 unsigned int flags) {
  if (!t || texts.size() != t->nRow) return 0;
  // With no rows there is nothing to guess from, and the column becomes text.
  int guessed = texts.size() > 0 ? KivVariant::guessSimpleType(texts, KV_Null) : KV_String;
  // Cells are 32 bits: an integer text beyond them makes the column real,
  // never a wrapped integer.
  for (int i = 0; guessed == KV_Int && i < texts.size(); i++)
    if (!fitsInt32(texts[i].c_str())) guessed = KV_Real;
  if (guessed == KV_Int) {
    NumVector<int> values(texts.size());
    // The loop above has turned the guess to real if a text was out of range, so the values
    // converted here fit an int.
    for (int i = 0; i < texts.size(); i++) values.r(i) = KivVariant(texts[i]).toInt();
    return addIarrayColumn(name, values, pos, flags) ? 2 : 0;
  }
  if (guessed == KV_Real) {
    S_VADBAY* a = addRarrayColumn(name, pos);
    if (!a) return 0;
    for (int i = 0; i < texts.size(); i++) {
      // Reset for each cell, so that the qualifier of one text does not carry over to the next.
      E_DBSPEC q = DBSPEC_PLAIN;
      a->pt[i] = atodspec(texts[i].c_str() ? texts[i].c_str() : "", &q, false);
      if (q != DBSPEC_PLAIN) {
        // The qualifier array is asked for when a text turns out to have one; a column of plain
        // numbers gets none here.
        if (!demandArraySpec(a, isInBuffer())) return 0;
        a->spec[i] = static_cast<unsigned char>(q);
      }
    }
    a->flags |= flags;
    return 3;
  }
  return addSarrayColumn(name, texts, pos, flags) ? 1 : 0;
}

// ---- columns from variants and generic tables

bool VekTable::addVariantColumnsKeepLongNames(const KivStringVector& names,
                                              const KivVariantVector& values, int pos,
                                              const GVector<int>* hints) {
  if (!t) return false;
  // Taken before the columns are added, because nCol grows with them; -1 means after the last
  // column.
  int first = pos == -1 ? t->nCol : pos;
  int before = t->nCol;
  bool ok = addVariantDescs_h(false, names, values, pos, true, hints);
  // Counted from the table and not from names, since fewer columns may have arrived than were
  // asked for. Those that did arrive get their display names even when ok is false. The loop
  // relies on them standing side by side from first, in the order of names.
  int added = t->nCol - before;
  if (!useLongColumnNames()) return ok;
  for (int i = 0; i < added && i < names.size(); i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[first + i]);
    if (!a) continue;
    // A stored name that differs from the requested one keeps the request as its display name.
    // When they agree, a display name already present is cleared, but no extra record is created
    // just for that.
    if (!(KivString(checkcolname(a->name)) == names[i])) {
      ArrayExtra* x = demandArrayExtra(a);
      if (x) x->displayName = names[i];
    } else if (a->extra) {
      static_cast<ArrayExtra*>(a->extra)->displayName = KivString();
    }
  }
  return ok;
}

bool VekTable::addTableColumns(const KivTable& table, int pos, const GVector<int>* hints) {
  // The table's row count is fixed here and must match; setFromTable instead first gives an empty
  // table the source's row count.
  if (!t || table.rowCount() != t->nRow) return false;
  return addVariantColumnsKeepLongNames(table.names, table.columnVariants(), pos, hints);
}

bool VekTable::setFromTable(const KivTable& table) {
  if (!t) return false;
  resizeEmptyTable(table.rowCount());
  return addVariantColumnsKeepLongNames(table.names, table.columnVariants(), -1, nullptr);
}

void VekTable::make(const KivVariantVector& values, const KivStringVector& names, bool inBuffer) {
  // The first value alone sets the number of rows; without values the table has none.
  int n = values.size() > 0 ? values[0].vectorSize() : 0;
  if (inBuffer)
    makeInBuffer(n);
  else
    make(n);
  if (!t) return;
  KivStringVector used = names;
  // Missing names are replaced by the standard name for each position, so that names and values
  // stay parallel.
  if (names.isNull() || names.size() == 0) {
    used = KivStringVector(0);
    for (int i = 0; i < values.size(); i++) used.append(KivString::stdColumnName(i));
  }
  addVariantColumns(used, values, -1);
}

// ---- scalar, array and matrix headers

void* addNewHeader(S_VATB* table, int type, const KivString& name, int pos, bool* namesKept) {
  GVector<int> types(1, type);
  KivStringVector names(0);
  names.append(name);
  // A header that had to be renamed is still returned, and namesKept tells the caller about it.
  // The add methods below go through addOne with exact set and give null in that case.
  GVector<void*> made = addNewColHdr(table, types, names, pos, true, namesKept);
  return made.size() == 1 ? made[0] : nullptr;
}

S_VAII* VekTable::addIHeader(const KivString& name, int value, int pos, unsigned int flags) {
  S_VAII* h = static_cast<S_VAII*>(addOne(t, WD_INTEGER, name, pos, true, true));
  if (!h) return nullptr;
  h->value = value;
  h->flags |= flags;
  return h;
}

S_VADB* VekTable::addRHeader(const KivString& name, double value, int pos, unsigned int flags) {
  S_VADB* h = static_cast<S_VADB*>(addOne(t, WD_REAL, name, pos, true, true));
  if (!h) return nullptr;
  h->value = value;
  h->flags |= flags;
  return h;
}

S_VAST* VekTable::addSHeader(const KivString& name, const KivString& text, int pos,
                             unsigned int flags) {
  S_VAST* h = static_cast<S_VAST*>(addOne(t, WD_STRING, name, pos, true, true));
  if (!h) return nullptr;
  // The new text is copied before the old one is released, so a failed copy leaves the header with
  // its former text. The header itself stays in the table although null is returned.
  char* copy = cellTextCopy(text.c_str() ? text.c_str() : "", isInBuffer(), kFillModule);
  if (!copy) return nullptr;
  releaseCellText(h->vu);
  h->vu = copy;
  h->flags |= flags;
  return h;
}

bool VekTable::addRarrayHeader(const KivString& name, const NumVector<double>& values, int pos,
                               unsigned int flags) {
  S_VADBAY* h = static_cast<S_VADBAY*>(addOne(t, WD_RARRAY, name, pos, true, true));
  if (!h || !copyVariant2Item(KivVariant(values), WD_RARRAYCONST, h, isInBuffer())) return false;
  h->flags |= flags;
  return true;
}

bool VekTable::addSarrayHeader(const KivString& name, const KivStringVector& texts, int pos,
                               unsigned int flags) {
  S_VASTAY* h = static_cast<S_VASTAY*>(addOne(t, WD_SARRAY, name, pos, true, true));
  if (!h || !copyVariant2Item(KivVariant(texts), WD_SARRAYCONST, h, isInBuffer())) return false;
  h->flags |= flags;
  return true;
}

S_VAMT* VekTable::addMatrixHeader(const KivString& name, int rows, int cols, int pos) {
  S_VAMT* h = static_cast<S_VAMT*>(addOne(t, WD_MATRIX, name, pos, true, true));
  // Gives the matrix its storage but writes no values; setMatrixHeader does that for its own new
  // headers.
  if (!h || !allocateVamtData(h, rows, cols, isInBuffer())) return nullptr;
  return h;
}

namespace {

// The variable table.name when it has the variable type wanted; *unknown
// tells that the shell knows no such name.
void* headerOfType(const S_VATB* t, const KivString& name, int wanted, bool* unknown) {
  // Still 42 after the lookup means an unknown name. The setters below thus see three outcomes:
  // unknown, where they add the header; known with another type, where they get null and return
  // false; and a match, where they overwrite the value in place.
  int type = 42;
  void* record = fnimnaValue(fullName(t, name).c_str(), &type);
  *unknown = type == 42;
  return type == wanted ? record : nullptr;
}

}  // namespace

bool VekTable::setIHeader(const KivString& name, int value) {
  if (!t) return false;
  bool unknown = false;
  S_VAII* h = static_cast<S_VAII*>(headerOfType(t, name, WD_INTEGER, &unknown));
  if (unknown) return addIHeader(name, value, -1, 0) != nullptr;
  if (!h) return false;
  h->value = value;
  return true;
}

bool VekTable::setRHeader(const KivString& name, double value) {
  if (!t) return false;
  bool unknown = false;
  S_VADB* h = static_cast<S_VADB*>(headerOfType(t, name, WD_REAL, &unknown));
  if (unknown) return addRHeader(name, value, -1, 0) != nullptr;
  if (!h) return false;
  h->value = value;
  return true;
}

bool VekTable::setSHeader(const KivString& name, const KivString& text) {
  if (!t) return false;
  bool unknown = false;
  S_VAST* h = static_cast<S_VAST*>(headerOfType(t, name, WD_STRING, &unknown));
  if (unknown) return addSHeader(name, text, -1, 0) != nullptr;
  if (!h) return false;
  // Replacing the text goes through copyVariant2Item, with isInBuffer telling it which storage the
  // table uses.
  return copyVariant2Item(KivVariant(text), WD_STRCONST, h, isInBuffer());
}

bool VekTable::setRarrayHeader(const KivString& name, const NumVector<double>& values) {
  if (!t) return false;
  bool unknown = false;
  S_VADBAY* h = static_cast<S_VADBAY*>(headerOfType(t, name, WD_RARRAY, &unknown));
  if (unknown) return addRarrayHeader(name, values, -1, 0);
  if (!h) return false;
  return copyVariant2Item(KivVariant(values), WD_RARRAYCONST, h, isInBuffer());
}

bool VekTable::setMatrixHeader(const KivString& name, const UMatrix<double>& values) {
  if (!t) return false;
  bool unknown = false;
  S_VAMT* h = static_cast<S_VAMT*>(headerOfType(t, name, WD_MATRIX, &unknown));
  if (unknown) {
    // The new header has the right size already, so it goes straight to the null test and the copy
    // loop that both branches share.
    h = addMatrixHeader(name, values.rows(), values.cols(), -1);
  } else if (h && (h->rows != values.rows() || h->cols != values.cols() || !h->mt)) {
    // New storage of the given size; scratch storage is only dropped.
    if (!isInBuffer() && h->mt) {
      // mt[0] is the block of values and mt the array of row pointers, two separate allocations.
      // The block has to go first, as it is reached through mt.
      std::free(h->mt[0]);
      std::free(h->mt);
    }
    // Cleared before the allocation, so that a failure does not leave the header pointing at freed
    // storage.
    h->mt = nullptr;
    if (!allocateVamtData(h, values.rows(), values.cols(), isInBuffer())) return false;
  }
  // Reached with null when the header could not be added or the name belongs to a variable of
  // another type.
  if (!h) return false;
  // Matrix cells are floats, so doubles lose precision here. A header whose size already matches
  // is overwritten in its existing storage.
  for (int i = 0; i < values.rows(); i++)
    for (int j = 0; j < values.cols(); j++) h->mt[i][j] = static_cast<float>(values(i, j));
  return true;
}

// ---- column selections and removal

VekTable VekTable::columnSelection(const char* const* names, int count) const {
  VekTable out;
  if (!t) return out;
  out.makeInBuffer(t->nRow);
  for (int k = 0; out.t && k < count; k++) {
    // A null or unknown name is skipped without a message, so the result can have fewer columns
    // than count. The columns follow the order of names, not that of the source table.
    int col = names[k] ? columnIndexByName(t, names[k], false, true, false) : -1;
    if (col >= 0) out.addArrayFromTable(*this, col, NumVector<int>(), -1);
  }
  return out;
}

S_VATB* tbColumnSelection(S_VATB* table, const S_VASTAY* names, unsigned int flags) {
  std::vector<const char*> texts;
  // A null list selects no columns, which still gives a table with the source's row count.
  for (int i = 0; names && names->pt && i < names->size; i++) texts.push_back(names->pt[i]);
  VekTable source(table);
  VekTable out = source.columnSelection(texts.empty() ? nullptr : texts.data(),
                                        static_cast<int>(texts.size()));
  // Headers are copied just when bit 0x4000 is set. A null table also leaves here, since its
  // selection is null, so table can be read below.
  if (out.isNull() || !(flags & 0x4000)) return out.record();
  // Headers follow the columns in tb and tbty: with 3 columns and 2 headers they are entries 3 and
  // 4.
  for (int i = table->nCol; i < table->nCol + table->nHeader; i++)
    out.addVariantHeader(source.descName(i),
                         item2variant(table->tbty[i], static_cast<const S_VAANY*>(table->tb[i])), -1);
  return out.record();
}

bool VekTable::deleteAllColumns() {
  if (!t) return true;
  if (t->nRow == 0 && t->nCol == 0) return true;
  // Scratch and free-standing tables are taken apart directly in their record; other tables have
  // their columns deleted through the shell's dtAll.
  if (isInBuffer() || (t->flags & TB_FREE_STANDING)) {
    // Scratch storage is not freed piece by piece; its pointers are just dropped below.
    if (!isInBuffer()) {
      std::free(t->ms);
      std::free(t->rowex);
      for (int i = 0; i < t->nCol; i++)
        if (t->tb[i]) freeTableDescriptor(t->tb[i], t->tbty[i]);
    }
    t->ms = nullptr;
    t->rowex = nullptr;
    int nHeader = t->nHeader;
    for (int i = 0; i < nHeader; i++) {
      // Moves the headers down over the removed columns: with 3 columns and 2 headers, entries 3
      // and 4 go to 0 and 1. Going upward reads each entry before it can be overwritten, and nCol
      // must keep its old value until the loop is done.
      t->tb[i] = t->tb[t->nCol + i];
      t->tbty[i] = t->tbty[t->nCol + i];
    }
    if (nHeader == 0 && isInBuffer()) {
      t->tb = nullptr;
      t->tbty = nullptr;
    }
    t->nCol = 0;
  } else {
    std::free(t->ms);
    std::free(t->rowex);
    t->ms = nullptr;
    t->rowex = nullptr;
    // Runs from the last column down, so that removing one does not shift the indices still to be
    // visited.
    for (int i = t->nCol - 1; i >= 0; i--) dtAll(t->tb[i], t->tbty[i] | 1);
  }
  // The row count goes to zero as well, since the row marks and cells it described are gone; the
  // headers remain.
  t->nRow = 0;
  return true;
}
