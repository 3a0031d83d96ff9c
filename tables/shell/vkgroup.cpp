// The group command on tables: the dispatcher's table form, the parser of
// key, aggregates and options, and the grouping engine that sorts the rows
// by key, feeds every group to its aggregates and writes one row per key,
// in the order in which the keys first occur.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivsort.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablecmds.h"
#include "tables/shell/vktable.h"
#include "tables/shell/vktablegrp.h"

namespace {

const char kGroupSyntax[] =
    " Syntax:\n   group t.A  [ {t.B|all} \"sum[,C]\"|\"C\" ]  ...\n     operations: \n"
    "       I,R - default=uniq|mean|min|max|first|last|rmsd|sum\n"
    "       S   - dafault=uniq|min|max|first|last\n ";

// The text of a string word.
const char* wordText(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

// The result holds at least one piece, an empty one if the split gives none, so callers may read
// parts[0] without a check.
std::vector<KivString> splitCommas(const char* text) {
  std::vector<KivString> parts;
  GVector<KivString> p = KivString(text ? text : "").split(',');
  for (int i = 0; i < p.size(); i++) parts.push_back(p[i]);
  if (parts.empty()) parts.push_back(KivString(""));
  return parts;
}

// The string after a column word; 0 after the message.
int takeString(VKTableGrp& g, const char* text, const S_VATB* t, int lastColumn) {
  std::vector<KivString> parts = splitCommas(text);
  // A lone piece is tried as an operation before it is tried as a name, so a word that names an
  // operation cannot serve as a column name by itself.
  if (parts.size() == 1) {
    if (g.setOperation(parts[0])) return 1;
    if (g.setName(parts[0])) return 1;
    return wrer("[3851] An operation and/or a new name of the column expected. %s", kGroupSyntax);
  }
  if (!g.setOperation(parts[0]))
    return wrer("[3851] Wrong operation '%s'. %s", parts[0].c_str(), kGroupSyntax);
  // With two pieces the operation comes first and the name second. An empty name is built from
  // both: operation sum on column Price gives sum_Price. Pieces after the second are ignored.
  if (parts[1].isEmpty()) {
    KivString n = parts[0];
    n += "_";
    n += ownColumnName(t, lastColumn);
    g.setName(n);
  } else {
    g.setName(parts[1]);
  }
  return 1;
}

// Whether the engine can group by or aggregate column col: its cells are
// there.
int usableColumn(const S_VATB* t, int col) { return checkTableColumnCells(t, col); }

}  // namespace

// Reads the rest of the command word by word into list, then hands it to the engine. Slot 0 is the
// key and next is the slot being filled. For the words t.B "sum" t.C after the key, B fills slot
// 1, the string moves next to 2, C fills slot 2, and the end of the words gives n = 3.
int groupTableColumn(int table, int key) {
  const char* s = geopst(cm_separator);
  std::string separator = s && *s ? s : ",";
  const char* nm = geopst(cm_name);
  std::string outName = nm ? nm : "";
  const S_VATB* t = &sh->vatb[table];
  if (!usableColumn(t, key)) return 0;
  std::vector<VKTableGrp> list(static_cast<size_t>(t->nCol > 0 ? t->nCol + 1 : 2));
  // Columns named so far, which "all" must skip. The key is marked from the start, so "all" does
  // not aggregate it. Naming a marked column again is allowed and gives it another slot, so one
  // column can have both a sum and a min.
  std::vector<char> marked(static_cast<size_t>(t->nCol), 0);
  list[0].setIndex(table, key);
  marked[static_cast<size_t>(key)] = 1;
  size_t next = 1;
  enum { kExpect, kAfterColumn, kAfterAll } state = kExpect;
  int lastColumn = key;
  for (;;) {
    S_CMWD* w = gecmar(-1);
    // Growing the list may move its elements, so no reference to a slot may be kept from one word
    // to the next.
    if (list.size() < next + 2) list.resize(next + 2);
    if (!w) {
      if (state == kAfterAll) return wrer("Incomplete list of arguments. %s", kGroupSyntax);
      // A column that ends the command without a string has not been counted in next yet, hence
      // the extra one. It keeps the operation and name that setIndex left in its slot.
      int n = static_cast<int>(next) + (state == kAfterColumn ? 1 : 0);
      return VKTable::groupTableColumn(outName.c_str(), table, list.data(), n, separator.c_str());
    }
    // A string right after a column belongs to that column. Any other word closes the column's
    // slot and is then examined below as the start of the next item, so it must not be consumed
    // here.
    if (state == kAfterColumn) {
      state = kExpect;
      if (w->type == WD_STRCONST) {
        if (!takeString(list[next], wordText(w), t, lastColumn)) return 0;
        next++;
        continue;
      }
      next++;
      if (list.size() < next + 2) list.resize(next + 2);
    }
    if (state == kExpect) {
      if (isKeyword(w, cm_all)) {
        state = kAfterAll;
        continue;
      }
      int col = -1;
      // Both a word that is no table column and a column of another table fail this comparison
      // with the key's table.
      if (tableColumnOfWord(w, &col) != table)
        return wrer("[3851] A column of the table '%s' expected. %s", t->name, kGroupSyntax);
      if (!usableColumn(t, col)) return 0;
      list[next].setIndex(table, col);
      marked[static_cast<size_t>(col)] = 1;
      lastColumn = col;
      state = kAfterColumn;
      continue;
    }
    // After "all": the operation for every column not named so far.
    if (w->type != WD_STRCONST) return wrer("Wrong syntax after 'all' keyword\n");
    std::vector<KivString> parts = splitCommas(wordText(w));
    for (int col = 0; col < t->nCol; col++) {
      if (marked[static_cast<size_t>(col)]) continue;
      if (!usableColumn(t, col)) return 0;
      if (list.size() < next + 2) list.resize(next + 2);
      list[next].setIndex(table, col);
      // Only the first piece of the string counts here; the columns keep their own names, so a new
      // name after the comma has no effect.
      if (!list[next].setOperation(parts[0]))
        return wrer("[3851] Wrong operation '%s'. %s", parts[0].c_str(), kGroupSyntax);
      list[next].name = KivString(ownColumnName(t, col));
      next++;
    }
    state = kExpect;
  }
}

// ---- the grouping engine

namespace {

// The copy comes from vkNNew0 and belongs to the cell that receives it. Null means that the
// allocation failed, since an empty text still takes one byte.
char* heapText(const KivString& s) {
  const char* text = s.c_str() ? s.c_str() : "";
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(vkNNew0(1, static_cast<long long>(n), "char", "vktable", __LINE__));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// The key of row r into cell j of the output key column.
bool storeKey(VKTableEntry* e, const S_VATB* t, int key, int r, int j) {
  const void* a = t->tb[key];
  switch (e->type) {
    case WD_IARRAYCONST: e->ints()[j] = static_cast<const S_VAIIAY*>(a)->pt[r]; return true;
    case WD_RARRAYCONST: return e->setReal(j, static_cast<const S_VADBAY*>(a)->pt[r], 0);
    case WD_SARRAYCONST: {
      const char* s = static_cast<const S_VASTAY*>(a)->pt[r];
      // A null key text stays null in the output and counts as success; false is returned only
      // when a text was there and could not be copied.
      e->texts()[j] = s ? heapText(KivString(s)) : nullptr;
      return !s || e->texts()[j];
    }
    case WD_PARRAYCONST: e->items()[j] = copyParrayItem(static_cast<const S_VAPTAY*>(a), r); return true;
    default: return false;
  }
}

// The group's result of aggregate g into cell j of its column; an integer
// sum is also kept whole in sums.
bool storeResult(VKTableGrp& g, VKTableEntry* e, int j, const char* separator,
                 std::vector<long long>* sums) {
  switch (g.resultType) {
    case WD_IARRAYCONST:
      // The cell gets the sum cut to 32 bits, which may be wrong for now; widenSums later rewrites
      // the column from sums if needed. One value is pushed per group, so sums[j] belongs to
      // output row j.
      if (g.operation == GRP_SUM) {
        long long s = g.calcSum64();
        sums->push_back(s);
        e->ints()[j] = static_cast<int>(s);
      } else {
        e->ints()[j] = g.calc_ii();
      }
      return true;
    case WD_RARRAYCONST: {
      KivVariant v = g.calc_db();
      // A null result is stored with qualifier 1, any other with the qualifier the variant
      // carries.
      return e->setReal(j, v.toReal(), v.isNull() ? 1 : v.qualifier());
    }
    case WD_SARRAYCONST: {
      e->texts()[j] = heapText(g.calc_st(separator));
      return e->texts()[j] != nullptr;
    }
    case WD_PARRAYCONST: e->items()[j] = g.calc_pt(); return true;
    default: return false;
  }
}

// An integer sum column whose sums leave 32 bits becomes a real column.
bool widenSums(VKTableEntry* e, const std::vector<long long>& sums) {
  // One sum out of range is enough to convert the whole column. Two cells of 2000000000 add up to
  // 4000000000, above the limit of 2147483647, so all the cells are refilled from the 64-bit sums
  // as doubles.
  bool wide = false;
  for (long long s : sums)
    if (s < INT_MIN || s > INT_MAX) wide = true;
  if (!wide) return true;
  // The new array has the full capacity of the old one, because the column is still resized
  // afterwards. The old data is released only once this allocation has succeeded.
  double* cells = static_cast<double*>(vkNNew0(sizeof(double), e->capacity > 0 ? e->capacity : 1,
                                              "double", "vktable", __LINE__));
  if (!cells) return false;
  for (size_t k = 0; k < sums.size(); k++) cells[k] = static_cast<double>(sums[k]);
  std::free(e->data);
  e->data = cells;
  e->type = WD_RARRAYCONST;
  if (settingOn("l_warn"))
    wrwarn(" Warning> [3853] sums of column '%s' leave the integer range: the column is real\n",
           e->name.c_str());
  return true;
}

}  // namespace

int VKTable::groupTableColumn(const char* outputName, int table, VKTableGrp* list, int n,
                              const char* separator) {
  S_VATB* src = &sh->vatb[table];
  // The name is copied because it is needed to find the source again after src may have become
  // stale.
  KivString srcName(src->name);
  int key = list[0].column;
  int nRow = src->nRow;
  // The output starts empty and grows by one row per group.
  VKTable out(0);
  // All aggregates share these two cells: min and max leave their positions here and refmin and
  // refmax pick them up within the same group.
  int minCell = 0, maxCell = 0;
  for (int k = 0; k < n; k++) {
    list[k].minPos = &minCell;
    list[k].maxPos = &maxCell;
  }
  bool given = outputName && *outputName;
  // While the source is still being read, the output must not take its name, since naming can
  // delete the table that holds it. It works under a temporary name in that case, and also when no
  // name was given.
  KivString temporary(given && srcName != KivString(outputName) ? outputName : "___");
  if (!out.setName(temporary)) return 0;
  // Naming may have deleted a table and moved the store.
  int index = -1;
  if (fnimna(srcName.c_str(), &index) != WD_TABLE) return 0;
  src = &sh->vatb[index];
  VKTableKeyOrder keys(src->tb[key], src->tbty[key], nRow);
  std::vector<VKTableGrp> extra;
  // With the key alone, every other column is aggregated with the operation setIndex gives it.
  if (n == 1) {
    for (int c = 0; c < src->nCol; c++) {
      if (c == key) continue;
      if (!checkTableColumnCells(src, c)) return 0;
      extra.emplace_back();
      extra.back().setIndex(index, c);
      extra.back().minPos = &minCell;
      extra.back().maxPos = &maxCell;
    }
  }
  // The pointers are collected only after extra is complete, because emplace_back can move its
  // elements.
  std::vector<VKTableGrp*> aggs;
  for (int k = 1; k < n; k++) aggs.push_back(&list[k]);
  for (VKTableGrp& g : extra) aggs.push_back(&g);
  const VKTableGrp& k0 = list[0];
  // The key becomes output column 0, so aggregate k is written to column k + 1 everywhere below.
  if (!out.createColumn(out.columnName(k0.name, KivString("")), k0.srcType, k0.itemKind, key))
    return 0;
  for (VKTableGrp* g : aggs) {
    int kind = g->resultType == WD_PARRAYCONST ? g->itemKind : 0;
    if (!out.createColumn(out.columnName(g->name, KivString("")), g->resultType, kind, g->column))
      return 0;
  }
  bool info = settingOn("l_info");
  if (info) cdots(" Info> Grouping records by the selected column", nRow);
  std::vector<std::vector<long long>> sums(aggs.size());
  GVector<int> firsts(0);
  int j = 0;
  // Each run of equal keys in key order is one group, its rows in table
  // order; the output grows by a row per group.
  for (int p = 0; p < nRow;) {
    int q = p;
    while (q + 1 < nRow && keys.sameAsNext(q)) q++;
    const int* rows = &keys.rows[static_cast<size_t>(p)];
    int m = q - p + 1;
    if (info)
      for (int k = 0; k < m; k++) cdots(".", 1);
    for (VKTableGrp* g : aggs) {
      // Rows within a run keep table order, so the last value is obtained by feeding just the
      // final row of the run.
      if (g->operation == GRP_LAST) g->addRows(src->tb[g->column], rows + m - 1, 1);
      else g->addRows(src->tb[g->column], rows, m);
    }
    for (VKTableEntry* e : out.columns)
      if (!e->extend(j + 1)) return 0;
    int r = rows[m - 1];
    if (!storeKey(out.columns[0], src, key, r, j)) return 0;
    firsts.append(rows[0]);
    // Every min and max first: refmin and refmax read their positions.
    for (int pass = 0; pass < 2; pass++)
      for (size_t k = 0; k < aggs.size(); k++) {
        VKTableGrp* g = aggs[k];
        bool extreme = g->operation == GRP_MIN || g->operation == GRP_MAX;
        if (extreme != (pass == 0)) continue;
        if (!storeResult(*g, out.columns[k + 1], j, separator, &sums[k])) return 0;
        // The aggregate objects are reused for the next group, so what they gathered must be
        // dropped once the result is stored.
        g->clear();
      }
    j++;
    p = q + 1;
  }
  if (info) done("done\n");
  for (size_t k = 0; k < aggs.size(); k++)
    if (aggs[k]->operation == GRP_SUM && aggs[k]->resultType == WD_IARRAYCONST &&
        !widenSums(out.columns[k + 1], sums[k]))
      return 0;
  for (VKTableEntry* e : out.columns) e->resize(j);
  out.nRow = j;
  // Taking the final name may delete the source table, so this has to wait until all its cells
  // have been read; src must not be used after it.
  if (!out.setName(given ? KivString(outputName) : srcName)) return 0;
  GVector<int> perm(j);
  for (int i = 0; i < j; i++) perm.r(i) = i;
  // Groups were written in key order; sorting by first row restores the order of appearance. With
  // firsts 1, 0 from keys 5, 3, 5, perm becomes 1, 0 and the row of key 5 comes before that of key
  // 3.
  kivSort(firsts, 1, &perm);
  NumVector<int> rows(j);
  for (int i = 0; i < j; i++) rows.r(i) = perm[i];
  return out.create(rows) ? 1 : 0;
}
