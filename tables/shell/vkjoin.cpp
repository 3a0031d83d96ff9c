// Join and append of tables: the join command and the table form of the
// append command, and the engine that matches every driving row with a
// row of the other table through a binary search over its sorted key,
// in inner, left, right and local modes, keys of variants holding several
// values included.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/extreal.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablecmds.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"
#include "tables/shell/vktable.h"

namespace {

const char kJoinSyntax[] =
    " Syntax:\n   join t1.A t2.B [ column=\"t1.A,t2.B,t2.C\" ] [name=s_OutputTableName] [left|right] "
    "[stereo off]\n";

// The two key words of join and append; 0 after the message.
int takeKeys(const char* syntax, const char* missing, int* t1, int* c1, int* t2, int* c2) {
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[3850] %s", syntax);
  *t1 = tableColumnOfWord(w, c1);
  if (*t1 < 0) return wrer("[3851] Table column expected. %s", syntax);
  w = gecmar(-1);
  // The caller's text is used as the message format here and must take exactly one string, the
  // syntax.
  if (!w) return wrer(missing, syntax);
  *t2 = tableColumnOfWord(w, c2);
  if (*t2 < 0) return wrer("[3852] Table column expected. %s", syntax);
  return 1;
}

// One result column: its source (table 0 first, 1 second, column) and in
// local mode the alternative of the second table (-1: none).
struct Source {
  int table;
  int column;
  int alternative;
};

// Whether a variant item holds several keys.
bool holdsVector(const void* item) {
  // An empty cell holds no keys, and a string counts as a single value whatever isVectorType says
  // of it.
  if (!item) return false;
  const KivVariant* v = static_cast<const KivVariant*>(item);
  return v->type() != KV_String && KivVariant::isVectorType(v->type());
}

// Cell (t, col, row) written into result cell r of e, converted to e's kind.
bool writeCell(VKTableEntry* e, int r, const S_VATB* t, int col, int row) {
  int from = t->tbty[col];
  const void* a = t->tb[col];
  // The kind of the result column is fixed by its main source, but in local mode a matched row may
  // read a column of another kind from the second table, so the pairs of kinds are converted here.
  // A pair without a conversion leaves the cell as it is and still returns true.
  switch (e->type) {
    case WD_IARRAYCONST:
      switch (from) {
        case WD_IARRAYCONST: e->ints()[r] = static_cast<const S_VAIIAY*>(a)->pt[row]; break;
        // The cast drops the fraction, so 2.9 becomes 2.
        case WD_RARRAYCONST: e->ints()[r] = static_cast<int>(static_cast<const S_VADBAY*>(a)->pt[row]); break;
        case WD_SARRAYCONST: {
          const char* s = static_cast<const S_VASTAY*>(a)->pt[row];
          // Leading digits are taken and the rest ignored: "12abc" gives 12 and "abc" gives 0.
          e->ints()[r] = s ? static_cast<int>(std::strtol(s, nullptr, 10)) : 0;
          break;
        }
        default: break;
      }
      return true;
    case WD_RARRAYCONST:
      switch (from) {
        case WD_IARRAYCONST: return e->setReal(r, static_cast<const S_VAIIAY*>(a)->pt[row], 0);
        case WD_RARRAYCONST: {
          const S_VADBAY* d = static_cast<const S_VADBAY*>(a);
          // The array of qualifiers is optional; without it every cell has qualifier 0.
          return e->setReal(r, d->pt[row], d->spec ? d->spec[row] : 0);
        }
        case WD_SARRAYCONST: {
          const char* s = static_cast<const S_VASTAY*>(a)->pt[row];
          E_DBSPEC q = DBSPEC_ND;
          bool ok = false;
          double v = s && *s ? atodspec(-1, s, &q, &ok, false) : 0;
          // Text that is empty or does not parse becomes ND rather than a plain zero, so it stays
          // distinguishable from a real 0.
          if (!ok) {
            v = 0;
            q = DBSPEC_ND;
          }
          return e->setReal(r, v, q);
        }
        default: return true;
      }
    case WD_SARRAYCONST: {
      KivString text;
      switch (from) {
        case WD_IARRAYCONST: text = itoa(static_cast<const S_VAIIAY*>(a)->pt[row], ""); break;
        case WD_RARRAYCONST: text = ftoa(static_cast<const S_VADBAY*>(a)->pt[row], ""); break;
        case WD_SARRAYCONST: {
          const char* s = static_cast<const S_VASTAY*>(a)->pt[row];
          if (!s) return true;
          text = KivString(s);
          break;
        }
        default: return true;
      }
      // The cell owns its text, so the old one is released before the new copy is stored.
      std::free(e->texts()[r]);
      e->texts()[r] = cellTextCopy(text.c_str() ? text.c_str() : "", false, "vktable");
      return e->texts()[r] != nullptr;
    }
    case WD_PARRAYCONST:
      if (e->position == -3) {
        // A collection cell of a multi-valued key gathers every match.
        KivVariant* cell = static_cast<KivVariant*>(e->items()[r]);
        // The list is created at the first match and extended by each later one. If a key cell
        // holds 3 and 7, found in rows 4 and 9, the result cell ends up with the values of rows 4
        // and 9 in that order.
        if (!cell) e->items()[r] = cell = new KivVariant(KivVariantVector(0));
        KivVariantVector list = cell->toVVector();
        list.append(VekTable::elementAsVariant(from, a, row));
        *cell = KivVariant(list);
        return true;
      }
      // Items fit only a column of their own kind.
      if (from == WD_PARRAYCONST && static_cast<const S_VAPTAY*>(a)->itemKind == e->itemKind) {
        // The result owns its items: the previous one is freed and the source item is copied, not
        // shared.
        if (e->items()[r]) pitem_free(e->itemKind, e->items()[r]);
        e->items()[r] = copyParrayItem(static_cast<const S_VAPTAY*>(a), row);
      }
      return true;
    default: return true;
  }
}

// A result cell of a row without a match: 0, ND, "", a default item, a
// Null in a collection.
bool writeNoRow(VKTableEntry* e, int r, const S_VATB* t, int col) {
  switch (e->type) {
    case WD_IARRAYCONST: e->ints()[r] = 0; return true;
    case WD_RARRAYCONST: return e->setReal(r, 0, DBSPEC_ND);
    case WD_SARRAYCONST:
      std::free(e->texts()[r]);
      e->texts()[r] = cellTextCopy("", false, "vktable");
      return e->texts()[r] != nullptr;
    case WD_PARRAYCONST:
      if (e->position == -3) {
        KivVariant* cell = static_cast<KivVariant*>(e->items()[r]);
        if (!cell) e->items()[r] = cell = new KivVariant(KivVariantVector(0));
        KivVariantVector list = cell->toVVector();
        // The Null gives an unmatched row a list of one element instead of an empty cell. Elements
        // that find nothing while others match add no Null.
        list.append(KivVariant());
        *cell = KivVariant(list);
        return true;
      }
      if (e->items()[r]) pitem_free(e->itemKind, e->items()[r]);
      // Reading the source as an item array is valid because outside collections an item column is
      // created only from an item source.
      e->items()[r] = pitem_make_default(static_cast<const S_VAPTAY*>(t->tb[col])->itemKind);
      return true;
    default: return true;
  }
}

// The search key of driving cell i as the comparison wants it.
const void* keyOf(const void* array, int type, int i) {
  // Numbers are passed by address, texts and items as the stored pointer. The result points into
  // the driving array, except for a null text, which is searched as an empty one.
  switch (type) {
    case WD_IARRAYCONST: return &static_cast<const S_VAIIAY*>(array)->pt[i];
    case WD_RARRAYCONST: return &static_cast<const S_VADBAY*>(array)->pt[i];
    case WD_SARRAYCONST: {
      const char* s = static_cast<const S_VASTAY*>(array)->pt[i];
      return s ? s : "";
    }
    default: return static_cast<const S_VAPTAY*>(array)->pt[i];
  }
}

// The rows of the searched key matching the elements of a variant cell.
void matchElements(const void* item, int type, const VKTableKeyOrder& order, std::vector<int>* matches) {
  if (!item) return;
  const KivVariant* v = static_cast<const KivVariant*>(item);
  // A single value is treated as a list of one, so a column may mix cells with one key and cells
  // with several.
  KivVariantVector list = v->type() == KV_String || !KivVariant::isVectorType(v->type())
                              ? KivVariantVector(1, *v)
                              : v->toVVector();
  // Each element adds at most one row, and repeats are kept: a cell holding 3 twice adds the same
  // row twice. The order of matches follows the elements, not the rows of the searched table.
  for (int k = 0; k < list.size(); k++) {
    int found = -1;
    if (type == WD_IARRAYCONST) {
      int x = static_cast<int>(list[k].toInt());
      found = order.search(&x);
    } else if (type == WD_RARRAYCONST) {
      double x = list[k].toReal();
      found = order.search(&x);
    } else if (type == WD_SARRAYCONST) {
      KivString x = list[k].toString();
      found = order.search(x.c_str() ? x.c_str() : "");
    }
    if (found >= 0) matches->push_back(found);
  }
}

// Saved headers of the first table when the result replaces it.
struct SavedHeaders {
  // The two lists run in parallel, name k with value k. Headers that are item arrays go to parrays
  // instead, whose entries own their items and extra until these are given to a new header or
  // freed.
  KivStringVector names = KivStringVector(0);
  KivVariantVector values = KivVariantVector(0);
  std::vector<std::pair<KivString, S_VAPTAY>> parrays;
};

}  // namespace

int VKTable::join(S_VATB* t1, int c1, S_VATB* t2, int c2, const char* outputName,
                  const char* columnText, const char* const* columnList, int nColumnList, int mode,
                  long) {
  if (!checkTableColumnCells(t1, c1) || !checkTableColumnCells(t2, c2)) return 0;
  // These pointers serve the comparison only and may be replaced by a prepared form below; result
  // cells are always copied from the columns of the tables themselves.
  const void* k1 = t1->tb[c1];
  const void* k2 = t2->tb[c2];
  int type1 = t1->tbty[c1], type2 = t2->tbty[c2];
  bool multi = false;
  if (type1 == WD_PARRAYCONST) {
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(k1);
    if (p->itemKind == PT_MOL) {
      k1 = prepareParray(p, 0);
      if (!k1) return wrer("unsupported parray type for join\n");
    } else if (p->itemKind == PT_VARIANT) {
      // One cell with several keys switches the whole join to multi-valued mode, so the scan stops
      // at the first.
      for (int i = 0; p->pt && i < p->size && !multi; i++) multi = holdsVector(p->pt[i]);
    } else {
      return wrer("unsupported parray type for join\n");
    }
  }
  if (type2 == WD_PARRAYCONST) {
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(k2);
    if (p->itemKind != PT_MOL) return wrer("unsupported parray type for join\n");
    k2 = prepareParray(p, 0);
    if (!k2) return wrer("unsupported parray type for join\n");
  }
  // Keys of different kinds meet only through a multi-valued key; a key of
  // variants holding single values, a multi-valued key searched among
  // chemicals, and right mode with a multi-valued key are not settled.
  bool plainVariants = type1 == WD_PARRAYCONST &&
                       static_cast<const S_VAPTAY*>(t1->tb[c1])->itemKind == PT_VARIANT && !multi;
  if ((type1 != type2 && !multi) || plainVariants || (multi && type2 == WD_PARRAYCONST) ||
      (multi && mode == cm_right))
    return wrer("[3854] Both join columns must have the same type");
  // The driving table supplies the rows of the result and their order, the other one is only
  // searched. The second table drives in right mode, the first in all others. The index in tables
  // does not change with the mode: 0 is the first table, 1 the second.
  bool right = mode == cm_right;
  const void* driving = right ? k2 : k1;
  const void* searched = right ? k1 : k2;
  int drivingType = right ? type2 : type1;
  const S_VATB* drivingTable = right ? t2 : t1;
  int searchedCol = right ? c1 : c2;
  const S_VATB* tables[2] = {t1, t2};

  // Column sources.
  std::vector<Source> sources;
  if (mode == cm_local) {
    for (int j = 0; j < t1->nCol; j++) {
      // Local mode returns just the columns of the first table. Each remembers the first column of
      // the same name in the second table, its key excluded, whose value replaces the cell when
      // the row has a match.
      int alt = -1;
      for (int k = 0; k < t2->nCol && alt < 0; k++)
        if (k != c2 && std::strcmp(ownColumnName(t2, k), ownColumnName(t1, j)) == 0) alt = k;
      sources.push_back({0, j, alt});
    }
  } else if (columnText || columnList) {
    std::vector<std::string> names;
    if (columnText) {
      GVector<KivString> parts = KivString(columnText).split(',');
      for (int i = 0; i < parts.size(); i++) names.push_back(parts[i].c_str() ? parts[i].c_str() : "");
    } else {
      for (int i = 0; i < nColumnList; i++) names.push_back(columnList[i] ? columnList[i] : "");
    }
    if (names.empty()) return wrer("no result columns\n");
    for (const std::string& n : names) {
      int col = -1;
      int ti = vkfntbelna(n.c_str(), &col);
      // A name counts only if it resolves to one of the two joined tables; anything else is
      // skipped with a warning. The order of the names is the order of the result columns.
      int which = ti >= 0 && &sh->vatb[ti] == t1 ? 0 : (ti >= 0 && &sh->vatb[ti] == t2 ? 1 : -1);
      const char* dot = std::strchr(n.c_str(), '.');
      if (which >= 0 && dot && dot[1] == '*') {
        // The star leaves out the key of the searched table, because it would repeat the driving
        // key. Naming that key explicitly still includes it.
        int skipTable = right ? 0 : 1;
        for (int k = 0; k < tables[which]->nCol; k++)
          if (!(which == skipTable && k == searchedCol)) sources.push_back({which, k, -1});
        continue;
      }
      if (which >= 0 && col >= 0 && col < tables[which]->nCol) {
        sources.push_back({which, col, -1});
        continue;
      }
      wrwarn(" Warning> skiping wrong column '%s'\n", n.c_str());
    }
  } else {
    // Without a column list all columns of both tables are taken, less the searched key: c1 in
    // right mode, c2 otherwise.
    for (int j = 0; j < t1->nCol; j++)
      if (!(right && j == c1)) sources.push_back({0, j, -1});
    for (int j = 0; j < t2->nCol; j++)
      if (right || j != c2) sources.push_back({1, j, -1});
  }
  // Cells are checked before extras are copied, so a failure here has nothing to release.
  for (const Source& s : sources) {
    if (!checkTableColumnCells(tables[s.table], s.column)) return 0;
    if (s.alternative >= 0 && !checkTableColumnCells(t2, s.alternative)) return 0;
  }

  // Result columns, with the display extras and flags of their sources.
  int nDrive = drivingTable->nRow;
  // A driving row gives at most one result row, since several matches go into one cell, so nDrive
  // rows are enough and the columns are only shortened at the end.
  VKTable out(nDrive);
  out.name = KivString(outputName && *outputName ? outputName : t1->name);
  // These copies belong to this function until they are moved into the new table, so every exit
  // before that must call dropExtras. Entry c of extras and of flags goes with result column c.
  std::vector<ArrayExtra*> extras;
  std::vector<unsigned int> flags;
  auto dropExtras = [&]() {
    for (ArrayExtra* x : extras) delete x;
  };
  for (const Source& s : sources) {
    const S_VATB* t = tables[s.table];
    int type = t->tbty[s.column];
    int kind = type == WD_PARRAYCONST ? static_cast<const S_VAPTAY*>(t->tb[s.column])->itemKind : 0;
    // With a multi-valued key one row can draw on several rows of the second table, so its columns
    // become variant arrays whatever their original kind.
    bool collection = multi && s.table == 1;
    if (collection) {
      type = WD_PARRAYCONST;
      kind = PT_VARIANT;
    }
    KivString n = out.columnName(KivString(ownColumnName(t, s.column)), KivString(t->name));
    if (!out.createColumn(n, type, kind, -1)) {
      dropExtras();
      return wrer("cannot create column '%s'\n", ownColumnName(t, s.column));
    }
    if (collection) out.columns.back()->position = -3;  // marks a collection while filling
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[s.column]);
    extras.push_back(a->extra ? copyArrayExtra(static_cast<const ArrayExtra*>(a->extra)) : nullptr);
    flags.push_back(a->flags);
  }

  // The searched key sorted by key, ties by row.
  int nSearch = right ? t1->nRow : t2->nRow;
  // Using type2 is correct in right mode too: multi-valued keys are excluded there, so both key
  // types are equal.
  VKTableKeyOrder order(searched, type2, nSearch);
  VKTableCompareColunmType2 = type1;
  // Integer and real keys are all searched at once, in key order.
  std::vector<int> found;
  if (!multi && (drivingType == WD_IARRAYCONST || drivingType == WD_RARRAYCONST))
    found = order.searchAll(VKTableKeyOrder(driving, drivingType, nDrive));

  int r = 0;
  std::vector<int> matches;
  for (int i = 0; i < nDrive; i++) {
    matches.clear();
    if (multi) {
      matchElements(static_cast<const S_VAPTAY*>(driving)->pt[i], type2, order, &matches);
    } else {
      // An empty found means that the keys were not searched in bulk, as with texts and molecules.
      // A single key yields one match or none, so duplicates in the searched column do not
      // multiply the result rows.
      int match = found.empty() ? order.search(keyOf(driving, drivingType, i)) : found[static_cast<size_t>(i)];
      if (match >= 0) matches.push_back(match);
    }
    // Only the inner join drops a row without a match; left, right and local keep it.
    if (matches.empty() && mode == cm_unknown) continue;
    for (size_t c = 0; c < sources.size(); c++) {
      const Source& s = sources[c];
      VKTableEntry* e = out.columns[c];
      int which = s.table, col = s.column;
      // In local mode a matched row reads the second table's column. An unmatched one stays with
      // the first table, which drives, and so keeps its old value.
      if (s.alternative >= 0 && !matches.empty()) {
        which = 1;
        col = s.alternative;
      }
      // The first table drives unless the mode is right, so the comparison is true for table 0
      // normally and for table 1 in right mode.
      bool fromDriving = (which == 0) != right;
      bool ok = true;
      if (fromDriving) ok = writeCell(e, r, tables[which], col, i);
      else if (matches.empty()) ok = writeNoRow(e, r, tables[which], col);
      else
        for (int m : matches) ok = ok && writeCell(e, r, tables[which], col, m);
      if (!ok) {
        dropExtras();
        return 0;
      }
    }
    // Skipped rows do not advance r, so result rows stay contiguous and r never exceeds i.
    r++;
  }
  for (VKTableEntry* e : out.columns) {
    // The collection mark is needed only while cells are written and is removed before the table
    // is created.
    e->position = -1;
    e->resize(r);
  }
  out.nRow = r;

  // Headers of the first table come back when the result replaces it.
  SavedHeaders saved;
  // This must happen before create, which puts the result in place of the first table and with it
  // the headers read here.
  bool replaces = std::strcmp(out.name.c_str(), t1->name) == 0;
  KivString drivingName(drivingTable->name);
  if (replaces) {
    // Headers lie in the same array as the columns, directly after them: with 3 columns and 2
    // headers they are entries 3 and 4.
    for (int h = t1->nCol; h < t1->nCol + t1->nHeader; h++) {
      const S_VAANY* rec = static_cast<const S_VAANY*>(t1->tb[h]);
      KivString own(ownColumnName(t1, h));
      if (t1->tbty[h] == WD_PARRAYCONST) {
        const S_VAPTAY* p = static_cast<const S_VAPTAY*>(static_cast<const void*>(rec));
        // The record is copied whole and then every owned pointer is replaced by a copy or by
        // null; otherwise the saved header would share memory with the table about to be replaced.
        S_VAPTAY copy = *p;
        copy.pt = nullptr;
        copy.size = 0;
        copy.extra = p->extra ? copyArrayExtra(static_cast<const ArrayExtra*>(p->extra)) : nullptr;
        if (p->pt && p->size > 0) {
          copy.pt = static_cast<void**>(vkNNew0(sizeof(void*), p->size, "void*", "vktable", __LINE__));
          if (!copy.pt) {
            dropExtras();
            return 0;
          }
          for (int k = 0; k < p->size; k++) copy.pt[k] = copyParrayItem(p, k);
          copy.size = p->size;
        }
        copy.album = nullptr;
        copy.collection = nullptr;
        copy.related = nullptr;
        saved.parrays.push_back({own, copy});
      } else {
        saved.names.append(own);
        saved.values.append(item2variant(t1->tbty[h], rec));
      }
    }
  }
  KivString outName = out.name;
  if (!out.create(NumVector<int>())) {
    dropExtras();
    for (auto& p : saved.parrays) {
      for (int k = 0; k < p.second.size; k++) pitem_free(p.second.itemKind, p.second.pt[k]);
      std::free(p.second.pt);
      freeArrayExtraField(p.second.extra);
    }
    return 0;
  }
  // The table is looked up by name because creating it may have changed the store; t1, t2 and
  // drivingTable are not used from here on, which is why the names were copied.
  int index = -1;
  fnimna(outName.c_str(), &index);
  S_VATB* t = &sh->vatb[index];
  for (int c = 0; c < t->nCol && c < static_cast<int>(extras.size()); c++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[c]);
    a->flags = flags[static_cast<size_t>(c)];
    if (extras[static_cast<size_t>(c)]) {
      freeArrayExtraField(a->extra);
      a->extra = extras[static_cast<size_t>(c)];
      // The table owns the extra now, and the null keeps dropExtras from deleting it as well.
      extras[static_cast<size_t>(c)] = nullptr;
    }
  }
  dropExtras();
  VekTable vt(t);
  if (saved.names.size() > 0) vt.addVariantHeaders(saved.names, saved.values, -1);
  for (auto& p : saved.parrays) {
    S_VAPTAY* h = static_cast<S_VAPTAY*>(addNewHeader(t, WD_PARRAYCONST, p.first, -1, nullptr));
    // A header that cannot be added is released and skipped; the remaining ones are still
    // restored.
    if (!h) {
      for (int k = 0; k < p.second.size; k++) pitem_free(p.second.itemKind, p.second.pt[k]);
      std::free(p.second.pt);
      freeArrayExtraField(p.second.extra);
      continue;
    }
    // The items and the extra pass to the table here without another copy, so the saved entry must
    // not be freed afterwards.
    h->pt = p.second.pt;
    h->size = p.second.size;
    h->flags = p.second.flags;
    h->extra = p.second.extra;
    h->itemKind = p.second.itemKind;
  }
  if (settingOn("l_info"))
    wrou(" Info> table '%s' is %s\n", outName.c_str(), outName == drivingName ? "modified" : "created");
  return 1;
}

int vkJoinTable() {
  bool left = gecmop(cm_left) != 0;
  bool right = gecmop(cm_right) != 0;
  bool local = gecmop(cm_local) != 0;
  // If several modes are given, left wins over right and right over local; with none the join is
  // inner.
  int mode = left ? cm_left : right ? cm_right : local ? cm_local : cm_unknown;
  long stereo = 0;
  if (fncmop(cm_stereo)) {
    gecmop(cm_stereo);
    if (gecmop(cm_off)) stereo = 1;
  }
  KivString name = getOutputName(KivString("T_join"), WD_TABLE);
  if (name.isNull() || name.isEmpty()) return 0;
  const char* text = geopst(cm_column);
  std::string columnText = text ? text : "";
  std::vector<std::string> list;
  // The columns come either as one text with commas or as a string array, and the text has
  // precedence. If neither is given, both pointers passed to join are null, which selects the
  // default columns.
  if (!text) {
    S_CMWD* w = geopar(cm_column, WD_SARRAY);
    if (!w) w = geopar(cm_column, WD_SARRAYCONST);
    const S_VASTAY* a = w ? static_cast<const S_VASTAY*>(w->value) : nullptr;
    for (int i = 0; a && a->pt && i < a->size; i++) list.push_back(a->pt[i] ? a->pt[i] : "");
    // An array that is given but empty is an error; passing it on would look like no option at all
    // and bring in every column.
    if (w && list.empty()) return wrer("no result columns\n");
  }
  int t1 = -1, c1 = -1, t2 = -1, c2 = -1;
  if (!takeKeys(kJoinSyntax, "%s", &t1, &c1, &t2, &c2)) return 0;
  // The pointers refer to the strings in list, which must stay unchanged until join returns.
  std::vector<const char*> names;
  for (const std::string& s : list) names.push_back(s.c_str());
  return VKTable::join(&sh->vatb[t1], c1, &sh->vatb[t2], c2, name.c_str(),
                       text ? columnText.c_str() : nullptr, names.empty() ? nullptr : names.data(),
                       static_cast<int>(names.size()), mode, stereo);
}

// Append is a left join written back under the first table's name: every row of that table stays,
// in its order, its headers are restored, and the second table adds its columns except the key.
int vkAppendTable(const char* syntax) {
  int t1 = -1, c1 = -1, t2 = -1, c2 = -1;
  if (!takeKeys(syntax, "%s", &t1, &c1, &t2, &c2)) return 0;
  // The name is copied because join replaces the table it is read from.
  KivString name(sh->vatb[t1].name);
  return VKTable::join(&sh->vatb[t1], c1, &sh->vatb[t2], c2, name.c_str(), nullptr, nullptr, 0,
                       cm_left, 0);
}

