// The table forms of the find and move commands: rows found by a filter
// expression copied into a result table, a column or one selected row
// moved; and vkGetResultTableName, the naming rule of result tables.
#include "tables/shell/tablefind.h"

#include <string>
#include <vector>

#include "base/eval/typedesc.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // demandArraySpec
#include "tables/shell/tableeval.h"
#include "tables/shell/tablevariant.h"  // cellTextCopy, releaseCellText
#include "tables/shell/vektable.h"

namespace tablefind {

const char kFindSyntax[] = "\n find <T_> filter=<s_expression> [name=<s_tablename>]\n";

// The rows 0..nRow-1 whose element of found is true: a logical vector as
// it is, a collection (one value per row, as the row evaluator gives it)
// by each element's truth. Elements past the table's rows are ignored.
KivBitSet foundRows(const KivVariant& found, int nRow) {
  KivBitSet rows(nRow);
  if (found.type() == KV_Collection) {
    const KivVariantVector& values = found.collectionRef();
    for (int i = 0; i < nRow && i < values.size(); i++)
      if (values[i].toBool()) rows.setBit(i);
    return rows;
  }
  bool ok = false;
  KivBitSet bits = found.toBitVector(&ok);
  for (int i = -1; ok && bits.nextSetBit(&i) && i < nRow;) rows.setBit(i);
  return rows;
}

// One column's found cells between the source and the result: integers,
// reals with their qualifiers and texts (heap copies, as a shell table
// holds them) directly, other kinds as variants.
class FoundColumn {
public:
  FoundColumn() = default;
  FoundColumn(const FoundColumn&) = delete;
  FoundColumn& operator=(const FoundColumn&) = delete;
  ~FoundColumn() {
    for (char* t : texts_) releaseCellText(t);
  }

  void take(int type, const void* array, const KivBitSet& rows, int n) {
    type_ = type | 1;
    switch (type_) {
      case WD_IARRAY: {
        const int* pt = static_cast<const S_VAIIAY*>(array)->pt;
        ints_.reserve(static_cast<size_t>(n));
        for (int row = -1; rows.nextSetBit(&row);) ints_.push_back(pt[row]);
        return;
      }
      case WD_RARRAY: {
        const S_VADBAY* a = static_cast<const S_VADBAY*>(array);
        reals_.reserve(static_cast<size_t>(n));
        if (a->spec) specs_.reserve(static_cast<size_t>(n));
        for (int row = -1; rows.nextSetBit(&row);) {
          reals_.push_back(a->pt[row]);
          if (a->spec) specs_.push_back(a->spec[row]);
        }
        return;
      }
      case WD_SARRAY: {
        char* const* pt = static_cast<const S_VASTAY*>(array)->pt;
        texts_.reserve(static_cast<size_t>(n));
        for (int row = -1; rows.nextSetBit(&row);) {
          char* copy = cellTextCopy(pt[row] ? pt[row] : "", false, "find");
          if (!copy) {
            failed_ = true;
            return;
          }
          texts_.push_back(copy);
        }
        return;
      }
      default:
        variants_.reserve(static_cast<size_t>(n));
        for (int row = -1; rows.nextSetBit(&row);) variants_.push_back(VekTable::elementAsVariant(type, array, row));
    }
  }

  // The cells into the result's column of the same kind; false when a cell
  // cannot be stored.
  bool give(int type, void* array, int n) {
    if (failed_ || (type | 1) != type_) return false;
    switch (type_) {
      case WD_IARRAY: {
        S_VAIIAY* a = static_cast<S_VAIIAY*>(array);
        if (a->size < n) return false;
        for (int i = 0; i < n; i++) a->pt[i] = ints_[static_cast<size_t>(i)];
        return true;
      }
      case WD_RARRAY: {
        S_VADBAY* a = static_cast<S_VADBAY*>(array);
        if (a->size < n) return false;
        for (int i = 0; i < n; i++) a->pt[i] = reals_[static_cast<size_t>(i)];
        bool qualified = false;
        for (unsigned char q : specs_) qualified = qualified || q != 0;
        if (qualified) {
          if (!demandArraySpec(a, false)) return false;
          for (int i = 0; i < n; i++) a->spec[i] = specs_[static_cast<size_t>(i)];
        }
        return true;
      }
      case WD_SARRAY: {
        S_VASTAY* a = static_cast<S_VASTAY*>(array);
        if (a->size < n) return false;
        for (int i = 0; i < n; i++) {
          releaseCellText(a->pt[i]);
          a->pt[i] = texts_[static_cast<size_t>(i)];
          texts_[static_cast<size_t>(i)] = nullptr;
        }
        return true;
      }
      default:
        for (int i = 0; i < n; i++)
          if (!VekTable::setVariantElement(type, array, i, variants_[static_cast<size_t>(i)], false)) return false;
        return true;
    }
  }

private:
  int type_ = 0;
  bool failed_ = false;
  std::vector<int> ints_;
  std::vector<double> reals_;
  std::vector<unsigned char> specs_;
  std::vector<char*> texts_;
  std::vector<KivVariant> variants_;
};

}  // namespace tablefind

KivString vkGetResultTableName(const KivString& base, const KivString& requested) {
  KivString name = requested;
  if (name.isEmpty()) {
    const char* option = geopst(cm_name);
    if (option) name = KivString(option);
  }
  if (name.isEmpty()) return KivString(makeVekName(base.c_str(), -1, static_cast<E_MKNAME>(MKNAME_VALID | MKNAME_UNIQUE)));
  int index = -1;
  switch (fnimna(name.c_str(), &index)) {
    case WD_TABLE:
      dtTable(index, 1);
      if (settingOn("l_warn")) wrwarn(" Warning> overwriting table %s.\n", name.c_str());
      return name;
    // Unknown names (digits alone read as numbers) name nothing.
    case WD_UNKNOWN: case WD_INTCONST: case WD_REALCONST: return name;
    default:
      wrer("name '%s' is already used.", name.c_str());
      return KivString();
  }
}

namespace tablefind {

// The rows of the table in a new shell table named by the find rule.
int copyRows(S_VATB* table, const KivBitSet& rows) {
  VekTable source(table);
  const int n = rows.weight();
  const int nCol = table->tb ? table->nCol : 0;
  // The cells are taken before the result is named: naming may delete a
  // table (the source itself with name= of its own name), and making the
  // result may move the table store, so the source is not read after.
  const TableSignature columns = source.signature();
  std::vector<FoundColumn> cells(static_cast<size_t>(nCol));
  for (int c = 0; c < nCol; c++) cells[static_cast<size_t>(c)].take(table->tbty[c], table->tb[c], rows, n);
  const KivString name = vkGetResultTableName(KivString(table->name) + "_s", KivString());
  if (name.isNull()) return 0;
  VekTable result;
  result.makeInShell(name, n, false);
  if (result.isNull() || !result.addColumns(columns, -1) || result.record()->nCol != nCol) return 0;
  S_VATB* r = result.record();
  for (int c = 0; c < nCol; c++)
    if (!cells[static_cast<size_t>(c)].give(r->tbty[c], r->tb[c], n)) return 0;
  for (int i = 0; i < n; i++) result.markRowUpdated(i, -1);
  if (settingOn("l_info")) wrou(" Info> %d record%s found.\n", n, n == 1 ? "" : "s");
  return 1;
}

}  // namespace tablefind

int vkCopyFoundRows(S_VATB* table, const KivVariant& found) {
  using namespace tablefind;
  if (!table) return wrer("table not specified. %s", kFindSyntax);
  return copyRows(table, foundRows(found, table->nRow));
}

int vkFindInTable(S_VATB* table) {
  using namespace tablefind;
  const char* filter = geopst(cm_filter);
  if (!filter || !*filter) return wrer("query not specified. %s", kFindSyntax);
  if (!table) return wrer("table not specified. %s", kFindSyntax);
  VekTableEval eval(VekTable(table), 1);
  if (!eval.setExpression(filter)) return wrer("in expression: %s", eval.errorText.c_str());
  KivEval::resetErrorCount(wrer_strz);  // the evaluator's messages as errors
  if (!eval.errorText.isEmpty()) {
    KivEval::resetErrorCount(nullptr);
    return wrer("in filter expression: %s.", eval.errorText.c_str());
  }
  // A simple comparison gives its rows without a value per row.
  KivBitSet rows;
  if (!eval.simpleRowTruths(rows)) rows = foundRows(eval.evalEachRow(), table->nRow);
  // The built-ins' sink is shared: later evaluations choose their own.
  KivEval::resetErrorCount(nullptr);
  return copyRows(table, rows);
}

int vkMoveTableCol(void* column, int newIndex) {
  if (!column) return 0;
  int col = -1;
  const int index = vkfntbel(static_cast<const S_VAANY*>(column)->name, &col);
  if (index < 0 || col < 0) return 0;
  S_VATB* t = &sh->vatb[index];
  if (newIndex > t->nCol - 1) newIndex = t->nCol - 1;
  if (newIndex < 0) newIndex = 0;
  if (!VekTable(t).moveColumn(col, newIndex)) return 0;
  t->flags |= VA_MODIFIED;
  return 1;
}

int vkMoveTableRow(S_VATB* t, int rowSlot, const char* syntax) {
  if (!t) return 0;
  // A slot outside the 32 bits of a row word marks no row.
  const unsigned int bit = rowSlot >= 0 && rowSlot < 32 ? 1u << rowSlot : 0;
  int row = -1, marked = 0;
  for (int i = 0; bit && t->ms && i < t->nRow; i++)
    if (static_cast<unsigned int>(t->ms[i]) & bit) {
      if (row < 0) row = i;
      marked++;
    }
  if (marked == 0) return wrer("[3959] no rows selected in table %s. %s", t->name, syntax);
  if (marked > 1) return wrer("[3960] cannot move %d rows. Select one row. %s", marked, syntax);
  const int place = gecmii(0);
  if (place < 1 || place > t->nRow)
    return wrer("[3958] new row position %d for %d row%s outside range [1,%d]. %s", place, 1, "", t->nRow, syntax);
  if (VekTable(t).moveRow(row, place - 1)) t->flags |= VA_MODIFIED;
  return 1;
}

int vkModifyTable() { return 0; }
