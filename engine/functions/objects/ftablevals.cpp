// Table of values that already have a tabular shape: the vectors of a
// collection, an array of collections, the items of any parray, a matrix
// as columns or as one row per element, and chosen columns of a table.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/ftable.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"

namespace ftablevals {

// Longest parray column name taken from the argument.
const size_t kColumnName = 125;

const KivVariantMap* firstMap(const S_VAPTAY* p) {
  // Only the presence of a first item is tested, not its kind, so the caller must pass an array of
  // collections.
  if (!p || p->size < 1 || !p->pt || !p->pt[0]) return nullptr;
  return static_cast<const KivVariantMap*>(p->pt[0]);
}

KivStringVector namesOf(const S_VASTAY* s) {
  KivStringVector out;
  // A null entry becomes an empty string instead of being dropped, so names keep their index.
  for (int i = 0; s && s->pt && i < s->size; ++i) out.append(KivString(s->pt[i] ? s->pt[i] : ""));
  return out;
}

int count(const S_VASTAY* s) { return s && s->pt ? s->size : 0; }

}  // namespace ftablevals

int tableOfCollection(S_CMWD* w, const S_VAPTAY* collections) {
  using namespace ftablevals;
  const KivVariantMap* map = firstMap(collections);
  KivStringVector names;
  KivVariantVector values;
  // Here -1 means that no vector has been met yet, which differs from 0, the size of an empty
  // first vector.
  int rows = -1;
  for (KivVariantMap::ConstIterator it = map ? map->begin() : KivVariantMap::ConstIterator(nullptr);
       map && it != map->end(); ++it) {
    const KivVariant& v = it.value();
    // Strings and single values are passed over without a warning; only vectors can become
    // columns.
    if (v.type() == KV_String || !KivVariant::isVectorType(v.type())) continue;
    const int n = v.vectorSize();
    if (rows < 0) {
      // The first vector in the map's order sets the row count. With sizes 3, 5 and 3, the second
      // is skipped and the other two become columns.
      rows = n;
    } else if (n != rows) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> skipping column '%s' of non-matched size %d (%d expected)\n", it.key().c_str(), n,
               rows);
      continue;
    }
    names.append(it.key());
    values.append(v);
  }
  // Without a vector there is no table to answer with.
  if (rows < 0) return tableWrongArguments();
  VekTable t;
  t.makeInBuffer(rows);
  if (t.isNull()) return tableWrongArguments();
  // When the vectors are empty no columns are added, and the table is returned without them.
  if (rows > 0 && !t.addVariantColumnsFixNames(names, values, -1)) return 0;
  return tableResult(w, t.record());
}

int tableOfVariants(S_CMWD* w, const S_VAPTAY* variants) {
  const int n = variants && variants->pt ? variants->size : 0;
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull()) return tableWrongArguments();
  // Remembers which keys already have a column, so a key shared by several collections gets just
  // one.
  KivMap<KivString, int> columns;
  for (int i = 0; i < n; ++i) {
    const KivVariant* item = static_cast<const KivVariant*>(variants->pt[i]);
    // An item that is null or not a collection still has its row, which is simply not filled from
    // anything.
    if (!item || item->type() != KV_Map) continue;
    const KivVariantMap& map = item->mapRef();
    for (KivVariantMap::ConstIterator it = map.begin(); it != map.end(); ++it) {
      if (columns.contains(it.key())) continue;
      // The first collection that has the key decides the column's type.
      if (!t.addVariantColumn(it.value().type(), it.key(), -1))
        return wrer("cannot add column '%s'\n", it.key().c_str());
      columns[it.key()] = t.record()->nCol - 1;
    }
    // The row is filled only after all of its keys have columns. With {a} and then {a, b}, column
    // b is added while handling row 1, after row 0 has been filled.
    t.setRowFromCollection(i, map);
  }
  return tableResult(w, t.record());
}

int tableOfParray(S_CMWD* w, const S_VAPTAY* items, const char* name) {
  using namespace ftablevals;
  if (!items) return tableWrongArguments();
  const int n = items->pt ? items->size : 0;
  S_VATB* t = newTable(true, 1, 0, n);
  // The new column takes the item kind of the source, which the item copies below rely on.
  S_VAPTAY* column = t ? mkbfptay(n, items->itemKind) : nullptr;
  if (!column) return tableWrongArguments();
  // Null items stay null in their own place, so row i still matches item i.
  for (int i = 0; i < n; ++i) column->pt[i] = items->pt[i] ? copyParrayItem(items, i) : nullptr;
  // A given name is cut to 125 characters. Without one, item kind 1 is called "mol" and any other
  // kind "p".
  std::string own = name ? std::string(name).substr(0, kColumnName) : items->itemKind == 1 ? "mol" : "p";
  std::snprintf(column->name, sizeof column->name, ".%s", own.c_str());
  t->tb[0] = column;
  // The column pointer and its type word are parallel entries and must be set together.
  t->tbty[0] = WD_PARRAYCONST;
  // The row words stay 1: with 0 the table would stand for none of its rows.
  return tableResult(w, t);
}

int tableOfMatrix(S_CMWD* w, const S_VAMT* m, const S_VASTAY* names) {
  using namespace ftablevals;
  const int rows = m && m->mt ? m->rows : 0;
  const int cols = m && m->mt ? m->cols : 0;
  KivStringVector columnNames;
  if (names) {
    // A given list must match the column count exactly, so an empty list is refused for a matrix
    // with columns, whereas a null list selects the standard names.
    if (count(names) != cols) return wrer("[4000] size mismatch %d columns vs. %d names", cols, count(names));
    columnNames = VekTable::makeValidNames(0, namesOf(names));
  } else {
    for (int c = 0; c < cols; ++c) columnNames.append(KivString::stdColumnName(c, 'A', 26));
  }
  VekTable t;
  t.makeInBuffer(rows);
  if (t.isNull()) return tableWrongArguments();
  // One real-array type is passed per matrix column, in step with the names.
  if (!t.addColumns(GVector<int>(cols, WD_RARRAYCONST), columnNames, -1)) return 0;
  S_VATB* r = t.record();
  // The copy below indexes the table by matrix column, so the counts must agree first.
  if (r->nCol != cols) return 0;
  for (int c = 0; c < cols; ++c) {
    S_VADBAY* column = static_cast<S_VADBAY*>(r->tb[c]);
    // The matrix is stored by rows and the table by columns, so a 2 by 3 matrix fills three
    // columns of two values.
    for (int i = 0; column && column->pt && i < rows && i < column->size; ++i) column->pt[i] = m->mt[i][c];
  }
  return tableResult(w, r);
}

int tableOfMatrixElements(S_CMWD* w, const S_VAMT* m, const S_VASTAY* rowTags, const S_VASTAY* columnTags,
                          bool index) {
  using namespace ftablevals;
  const int rows = m && m->mt ? m->rows : 0;
  const int cols = m && m->mt ? m->cols : 0;
  // Tags are used only when both lists are given; one alone is ignored.
  const bool tags = rowTags && columnTags;
  if (tags && (count(rowTags) != rows || count(columnTags) != cols))
    return wrer(" dimension mismatch. rows= %d %d columns= %d %d", count(rowTags), rows, count(columnTags), cols);
  const int n = rows * cols;
  KivStringVector a, b;
  NumVector<int> is, js;
  NumVector<double> values;
  // The column index runs fastest, so element (i, j) lands in row i * cols + j. In a 2 by 3
  // matrix, i = 1 and j = 0 give row 3 counted from 0, with I = 2 and J = 1.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      if (tags) {
        a.append(KivString(rowTags->pt[i] ? rowTags->pt[i] : ""));
        b.append(KivString(columnTags->pt[j] ? columnTags->pt[j] : ""));
      }
      is.append(i + 1);
      js.append(j + 1);
      values.append(m->mt[i][j]);
    }
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull()) return tableWrongArguments();
  // Columns are added in the order A, B, I, J, C, where the tag and index pairs are optional and
  // the value column is always added.
  if (tags && (!t.addSarrayColumn("A", a, -1, 0) || !t.addSarrayColumn("B", b, -1, 0))) return tableWrongArguments();
  if (index && (!t.addIarrayColumn("I", is, -1, 0) || !t.addIarrayColumn("J", js, -1, 0))) return tableWrongArguments();
  if (!t.addRarrayColumn("C", values, -1, 0)) return tableWrongArguments();
  return tableResult(w, t.record());
}

int tableOfColumns(S_CMWD* w, S_VATB* source, const S_VASTAY* names) {
  using namespace ftablevals;
  KivStringVector cut;
  KivVariantVector values;
  for (int i = 0; i < count(names); ++i) {
    const char* name = names->pt[i] ? names->pt[i] : "";
    // The lookup and the new column use the name returned here, while the error message quotes the
    // name as it was given.
    const char* own = checkcolname(name);
    const int col = columnIndexByName(source, own, false, true, false);
    // One unknown name fails the whole request before any table is made.
    if (col < 0) return wrer("[4015] column '%s' not found in %s\n", name, source ? source->name : "");
    cut.append(KivString(own));
    // The lowest bit of the type word is cleared, so two types that differ only in that bit are
    // handled alike: 7 and 6 both become 6.
    values.append(item2variant(source->tbty[col] & ~1, static_cast<const S_VAANY*>(source->tb[col])));
  }
  VekTable t;
  // The new table has as many rows as the source, since whole columns are taken.
  t.makeInBuffer(source ? source->nRow : 0);
  if (t.isNull()) return tableWrongArguments();
  if (!t.addVariantColumns(cut, values, -1)) return 0;
  return tableResult(w, t.record());
}
