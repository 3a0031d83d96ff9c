// Tables made from string arrays of name-value fields and back, the
// transposed table, and the distinct values of a column.
#include "tables/shell/sarraytable.h"

#include <string>

#include "base/io/kivregex.h"
#include "base/values/extreal.h"
#include "base/values/kivdate.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/messages.h"   // wrer
#include "engine/shell/interp/tablecols.h"  // columnIndexByName
#include "engine/shell/interp/tempvals.h"   // mkbfstay
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"     // bstrdup
#include "tables/shell/pitem.h"
#include "tables/shell/tablevariant.h"  // cellChemical
#include "tables/shell/vektable.h"

namespace {

// Integer arrays whose values are logical.
const unsigned int kLogicalArray = 0x100000;
// Rows hidden from the display.
const unsigned int kHiddenRow = 0x10000000;

// The two separators, literal or compiled.
struct SplitSeparators {
  // The flag chooses which pair is used: text1 and text2 when true, re1 and re2 when false. The
  // expressions must have been compiled before first or second is called with the flag false.
  bool literal = true;
  KivString text1, text2;
  KivRegex re1, re2;

  GVector<KivString> first(const KivString& s) const {
    return literal ? s.split(text1, KeepEmptyParts) : s.split(re1, KeepEmptyParts);
  }
  // Empty parts matter here because the position tells name from value: with "=" as separator,
  // "=5" gives "" and "5", so 5 stays the value and does not move up to become the name.
  GVector<KivString> second(const KivString& s) const {
    return literal ? s.split(text2, KeepEmptyParts) : s.split(re2, KeepEmptyParts);
  }
};

bool compileOrReport(KivRegex& re, const KivString& pattern) {
  re = KivRegex(pattern);
  if (re.compile(0) == RegexNoError) return true;
  wrer("Error in regular expression '%s'\n", pattern.c_str());
  return false;
}

// The text a cell gives to a row of Sum; false when it gives nothing (an
// undefined real, an empty text, a column of another kind).
bool sumCellText(const S_VATB* t, int col, int row, KivString* out) {
  // The cells are looked at through the common array header first, so that the size check holds
  // for each array kind before the cast to the real one. Columns may be shorter than the table,
  // hence the test of row against the array's own size.
  const void* cells = t->tb[col];
  const S_VAAY* a = static_cast<const S_VAAY*>(cells);
  if (!a || !a->pt || row >= a->size) return false;
  switch (t->tbty[col]) {
    case WD_IARRAYCONST:
      *out = KivString(std::to_string(static_cast<const S_VAIIAY*>(cells)->pt[row]).c_str());
      return true;
    case WD_RARRAYCONST: {
      const S_VADBAY* r = static_cast<const S_VADBAY*>(cells);
      if (r->spec && r->spec[row] == DBSPEC_ND) return false;
      *out = dspectoa(r->pt[row], DBSPEC_PLAIN, nullptr);
      return true;
    }
    case WD_SARRAYCONST: {
      const char* s = static_cast<const S_VASTAY*>(cells)->pt[row];
      if (!s || !*s) return false;
      *out = KivString(s);
      return true;
    }
    default: return false;
  }
}

// The column type every value of the columns but nameColumn fits: integer,
// real, or text; 0 when no column is left.
int transposedType(const S_VATB* t, int nameColumn) {
  // The type only widens, so column order does not matter: integer then real gives real, and once
  // text is reached a later number column changes nothing, as neither of the other branches
  // matches it.
  int type = 0;
  for (int i = 0; i < t->nCol; i++) {
    if (i == nameColumn) continue;
    int c = t->tbty[i];
    bool number = c == WD_IARRAYCONST || c == WD_RARRAYCONST;
    if (!number) type = WD_SARRAYCONST;
    else if (type == 0) type = c;
    else if (type == WD_IARRAYCONST && c == WD_RARRAYCONST) type = WD_RARRAYCONST;
  }
  return type;
}

}  // namespace

// Each array element becomes the row of the same index, and each distinct field name a column,
// added when the name is first met. Null or empty elements are skipped but keep their row, so rows
// and elements stay aligned. A null result means a null array, a pattern that does not compile, or
// a failed allocation.
S_VATB* splitSarrayTable(const S_VASTAY* array, const KivString& sep1, const KivString& sep2,
                         unsigned long long options) {
  if (!array) return nullptr;
  int nRow = array->pt && array->size > 0 ? array->size : 0;
  VekTable t;
  t.makeInBuffer(nRow);
  if (t.isNull()) return nullptr;
  bool fieldNames = (options & SPLIT_FIELD_NAMES) != 0;
  SplitSeparators seps;
  seps.literal = (options & SPLIT_LITERAL) != 0;
  seps.text1 = sep1;
  seps.text2 = sep2;
  if (!seps.literal && (!compileOrReport(seps.re1, sep1) || !compileOrReport(seps.re2, sep2)))
    return nullptr;
  // Keyed by the raw field text, not by the column name made from it. A key not yet seen starts at
  // -1, which marks a column still to be added.
  KivMap<KivString, UInitialized<int, -1>> columns;
  // Column names made valid and unique here: fields such as "a b" and
  // "a_b" would otherwise name one column twice in the result buffer.
  KivStringVector made;
  VekTable::ColumnNameIndex madeIndex;
  S_VATB* r = t.record();
  for (int row = 0; row < nRow; row++) {
    const char* element = array->pt[row];
    if (!element || !*element) continue;
    GVector<KivString> fields = seps.first(KivString(element));
    for (int f = 0; f < fields.size(); f++) {
      // An empty field names nothing: it is skipped like an empty element.
      if (fields[f].isEmpty()) continue;
      if (fieldNames) {
        int& col = columns[fields[f]];
        if (col < 0) {
          S_VAIIAY* a = t.addIarrayColumn(VekTable::addValidColumnName(0, made, fields[f], madeIndex), -1);
          if (!a) return nullptr;
          // The column arrives after earlier rows were already handled, so all rows are set to 0
          // first; then rows holding the field get 1.
          for (int k = 0; k < a->size; k++) a->pt[k] = 0;
          a->flags |= kLogicalArray;
          col = r->nCol - 1;
        }
        static_cast<S_VAIIAY*>(r->tb[col])->pt[row] = 1;
        continue;
      }
      // With "=" as separator, "a=1" puts "1" in column a, while a bare "b" has one piece and puts
      // an empty text in column b.
      GVector<KivString> pieces = seps.second(fields[f]);
      KivString name = pieces.size() > 0 ? pieces[0] : KivString("");
      KivString value = pieces.size() > 1 ? pieces[1] : KivString("");
      int& col = columns[name];
      if (col < 0) {
        if (!t.addSarrayColumn(VekTable::addValidColumnName(0, made, name, madeIndex), -1)) return nullptr;
        col = r->nCol - 1;
      }
      char* copy = bstrdup(value.c_str());
      if (!copy) return nullptr;
      static_cast<S_VASTAY*>(r->tb[col])->pt[row] = copy;
    }
  }
  return r;
}

// With item separator ";" and value separator "=", a row of a=1, an empty b and c=x gives
// "a=1;c=x". A row in which no cell gives text yields an empty string, not a null element.
S_VASTAY* sumSarrayTable(const S_VATB* table, const S_VASTAY* columns, const KivString& itemSep,
                         const KivString& valueSep) {
  if (!table) return nullptr;
  int nRow = table->nRow > 0 ? table->nRow : 0;
  S_VASTAY* out = mkbfstay(nRow);
  if (!out) return nullptr;
  // chosen and labels run in parallel: labels[k] names column chosen[k]. A requested name that is
  // not found still takes a place in both, with a negative index that the row loop skips.
  GVector<int> chosen(0);
  KivStringVector labels(0);
  if (columns) {
    for (int i = 0; columns->pt && i < columns->size; i++) {
      const char* name = columns->pt[i] ? columns->pt[i] : "";
      chosen.append(columnIndexByName(table, name, false, true, false));
      labels.append(KivString(checkcolname(name)));
    }
  } else {
    VekTable t(const_cast<S_VATB*>(table));
    labels = t.columnNames(true);
    for (int i = 0; i < labels.size(); i++) chosen.append(i);
  }
  for (int row = 0; row < nRow; row++) {
    KivString text("");
    for (int k = 0; k < chosen.size(); k++) {
      if (chosen[k] < 0) continue;
      KivString cell;
      if (!sumCellText(table, chosen[k], row, &cell)) continue;
      // The separator goes before an item, and only once text exists, so skipped cells leave no
      // doubled or leading separators.
      if (!text.isEmpty()) text += itemSep;
      text += labels[k];
      text += valueSep;
      text += cell;
    }
    out->pt[row] = bstrdup(text.c_str());
    if (!out->pt[row]) return nullptr;
  }
  return out;
}

// Source rows become columns and source columns become rows. A nameColumn outside the table counts
// as none; a valid one supplies the new column names and gives no row of its own.
S_VATB* transposeTable(const S_VATB* table, int nameColumn) {
  if (!table || !table->tb || !table->tbty) return nullptr;
  int nCol = table->nCol;
  int nameCol = nameColumn >= 0 && nameColumn < nCol ? nameColumn : -1;
  if (nCol <= 0) return nullptr;
  int type = transposedType(table, nameCol);
  if (!type) return nullptr;
  int nRow = table->nRow > 0 ? table->nRow : 0;
  VekTable t;
  t.makeInBuffer(nameCol < 0 ? nCol : nCol - 1);
  if (t.isNull()) return nullptr;
  KivStringVector names(0);
  for (int k = 0; k < nRow; k++) {
    if (nameCol < 0) names.append(KivString::stdColumnName(k, 'A', 26));
    else names.append(VekTable::elementAsVariant(table->tbty[nameCol], table->tb[nameCol], k).toString());
  }
  if (nameCol >= 0) names = VekTable::makeValidNames(10, names);
  GVector<int> types(0);
  // Each new column takes a value from every source column except the name column, so all of them
  // share the one type that fits those values.
  for (int k = 0; k < nRow; k++) types.append(type);
  S_VATB* r = t.record();
  // The fill below indexes r->tb by source row, so there must be exactly one column for each of
  // them.
  if (!t.addColumns(types, names, -1) || r->nCol != nRow) return nullptr;
  for (int i = 0; i < nCol; i++) {
    if (i == nameCol) continue;
    // Columns after the name column move up one row to close its gap: with name column 1 of 4,
    // columns 0, 2 and 3 go to rows 0, 1 and 2.
    int p = nameCol < 0 || i < nameCol ? i : i - 1;
    for (int k = 0; k < nRow; k++) {
      KivVariant v = VekTable::elementAsVariant(table->tbty[i], table->tb[i], k);
      VekTable::setVariantElement(type, r->tb[k], p, v, true);
    }
  }
  return r;
}

// Maps each distinct value to 1 when at least one row holding it is displayed, or to 0 when all
// its scanned rows are hidden. A column of an unsupported kind gives the null map.
KivMap<KivVariant, unsigned int> VekTable::uniqueValuesFor(int col, int maxCount,
                                                           bool* truncated) const {
  KivMap<KivVariant, unsigned int> values;
  if (!isColumn(col)) return values;
  int type = t->tbty[col];
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  int kind = type == WD_PARRAYCONST && a ? static_cast<const S_VAPTAY*>(t->tb[col])->itemKind : 0;
  bool known = type == WD_IARRAYCONST || type == WD_RARRAYCONST || type == WD_SARRAYCONST ||
               (type == WD_PARRAYCONST && (kind == PT_MOL || kind == PT_DATE));
  if (!known || !a) return values;
  values.detach();  // an empty column gives the empty map, not the null one
  // The shorter of array and table bounds the scan, since either may have fewer rows.
  int n = a->pt ? (a->size < t->nRow ? a->size : t->nRow) : 0;
  bool cut = false;
  for (int row = 0; row < n; row++) {
    KivVariant key;
    if (kind == PT_MOL) {
      key = KivVariant(cellChemical(static_cast<const S_VAPTAY*>(t->tb[col])->pt[row]));
    } else if (kind == PT_DATE) {
      // Works on a copy, so clearing spare leaves the cell untouched and keeps that field from
      // telling apart dates that are otherwise the same. A null cell counts as a default date.
      const KivDate* d = static_cast<const KivDate*>(static_cast<const S_VAPTAY*>(t->tb[col])->pt[row]);
      KivDate date = d ? *d : KivDate();
      date.spare = 0;
      key = KivVariant(date);
    } else {
      key = elementAsVariant(type, a, row);
    }
    // A new key enters with 0, and a displayed row raises it to 1; nothing lowers it again, so one
    // visible row is enough.
    unsigned int& shown = values.refValue(key, 0);
    if (!t->ms || !(static_cast<unsigned int>(t->ms[row]) & kHiddenRow)) shown = 1;
    // The test follows the insertion, so a cut map holds one value more than maxCount: with a
    // limit of 2, the third distinct value is stored and then ends the scan. Exactly 2 values do
    // not count as truncated. A maxCount of -1 means no limit.
    if (maxCount != -1 && values.count() > maxCount) {
      cut = true;
      break;
    }
  }
  if (truncated && maxCount != -1) *truncated = cut;
  return values;
}
