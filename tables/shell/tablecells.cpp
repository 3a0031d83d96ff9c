// Cells of one column across the rows: a cell as a real, undefined cells,
// comparing two cells, whether a column is sorted, undefined-value masks,
// the value range, and groups of equal neighbouring rows under a grouping
// column (collapsed to one visible row each, rotated, given a height).
#include <cfloat>
#include <cstring>

#include "base/values/kivbitset.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"

namespace {

const unsigned int kGroupingColumn = 0x800000;
const int kHidden = 0x08000000;
const int kHiddenBoth = 0x18000000;

int sign(int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

}  // namespace

double VekTable::elementAsReal(int col, int row) const {
  if (!isColumn(col) || row < 0 || row >= t->nRow) return 0;
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  if (!a->pt || row >= a->size) return 0;
  if (t->tbty[col] == WD_IARRAYCONST) return static_cast<const S_VAIIAY*>(t->tb[col])->pt[row];
  if (t->tbty[col] == WD_RARRAYCONST) return static_cast<const S_VADBAY*>(t->tb[col])->pt[row];
  return 0;
}

bool VekTable::isNullValue(int col, int row) const {
  if (!isColumn(col) || row < 0 || row >= t->nRow) return false;
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  if (!a->pt || row >= a->size) return false;
  switch (t->tbty[col]) {
    case WD_SARRAYCONST: {
      const char* s = static_cast<const S_VASTAY*>(t->tb[col])->pt[row];
      return !s || !*s;
    }
    case WD_PARRAYCONST: return static_cast<const S_VAPTAY*>(t->tb[col])->pt[row] == nullptr;
    case WD_RARRAYCONST: {
      const S_VADBAY* r = static_cast<const S_VADBAY*>(t->tb[col]);
      return r->spec && r->spec[row] == DB_ND;
    }
    default: return false;
  }
}

int VekTable::elementCompare(int col, int row1, int row2) const {
  if (!isColumn(col) || row1 < 0 || row2 < 0 || row1 >= t->nRow || row2 >= t->nRow) return 0;
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  if (!a->pt || row1 >= a->size || row2 >= a->size) return 0;
  switch (t->tbty[col]) {
    case WD_IARRAYCONST: {
      const int* v = static_cast<const S_VAIIAY*>(t->tb[col])->pt;
      return v[row1] < v[row2] ? -1 : v[row1] > v[row2] ? 1 : 0;
    }
    case WD_RARRAYCONST: {
      const double* v = static_cast<const S_VADBAY*>(t->tb[col])->pt;
      return v[row2] < v[row1] ? 1 : v[row2] > v[row1] ? -1 : 0;
    }
    case WD_SARRAYCONST: {
      const char* x = static_cast<const S_VASTAY*>(t->tb[col])->pt[row1];
      const char* y = static_cast<const S_VASTAY*>(t->tb[col])->pt[row2];
      return sign(std::strcmp(x ? x : "", y ? y : ""));  // strcmp orders unsigned bytes
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[col]);
      if (p->itemKind != PT_MOL) return 0;
      return pitem_column_compare(PT_MOL, p->pt[row1], p->pt[row2]);
    }
    default: return 0;
  }
}

int VekTable::calcSortOrder(int col) const {
  if (!isColumn(col) || t->nRow < 2) return 0;
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  if (!a->pt || a->size < t->nRow) return 0;
  int direction = 0;
  for (int i = 0; i + 1 < t->nRow; i++) {
    int s = 0;
    switch (t->tbty[col]) {
      case WD_IARRAYCONST: s = cmpElements(static_cast<const S_VAIIAY*>(t->tb[col]), i, i + 1); break;
      case WD_RARRAYCONST:
        s = cmpElements(static_cast<const S_VADBAY*>(t->tb[col]), i, i + 1, direction > 0);
        break;
      case WD_SARRAYCONST: s = cmpElements(static_cast<const S_VASTAY*>(t->tb[col]), i, i + 1); break;
      case WD_PARRAYCONST: s = cmpElements(static_cast<const S_VAPTAY*>(t->tb[col]), i, i + 1); break;
      default: return 0;
    }
    s = sign(s);
    if (s == 0) continue;
    if (direction == 0) direction = s;
    else if (s != direction) return 0;
  }
  return direction < 0 ? 1 : direction > 0 ? 2 : 0;
}

KivBitSet VekTable::columnNDMask(int col) const {
  KivBitSet mask(t ? t->nRow : 0);
  if (!isColumn(col)) return mask;
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
  for (int i = 0; a->pt && i < t->nRow && i < a->size; i++) {
    if (t->tbty[col] == WD_RARRAYCONST) {
      const S_VADBAY* r = static_cast<const S_VADBAY*>(t->tb[col]);
      if (r->spec && r->spec[i] == DB_ND) mask.setBit(i);
    } else if (t->tbty[col] == WD_PARRAYCONST) {
      if (!static_cast<const S_VAPTAY*>(t->tb[col])->pt[i]) mask.setBit(i);
    }
  }
  return mask;
}

void VekTable::getColumnRange(int col, double* minimum, double* maximum) const {
  double lo = DBL_MAX, hi = DBL_MIN;
  if (isColumn(col)) {
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[col]);
    if (a->pt && a->size == t->nRow) {
      if (t->tbty[col] == WD_IARRAYCONST) {
        const int* v = static_cast<const S_VAIIAY*>(t->tb[col])->pt;
        for (int i = 0; i < a->size; i++) {
          if (i == 0 || v[i] < lo) lo = v[i];
          if (i == 0 || v[i] > hi) hi = v[i];
        }
      } else if (t->tbty[col] == WD_RARRAYCONST) {
        const S_VADBAY* r = static_cast<const S_VADBAY*>(t->tb[col]);
        bool any = false;
        for (int i = 0; i < a->size; i++) {
          if (r->spec && r->spec[i] == DB_ND) continue;
          if (!any || r->pt[i] < lo) lo = r->pt[i];
          if (!any || r->pt[i] > hi) hi = r->pt[i];
          any = true;
        }
      }
    }
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

NumVector<double> VekTable::columnAsRVector(int col) const {
  if (!isColumn(col)) return NumVector<double>();
  if (t->tbty[col] == WD_IARRAYCONST)
  {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[col]);
    return NumVector<int>::toRVector(a->pt ? a->size : 0, a->pt);
  }
  if (t->tbty[col] == WD_RARRAYCONST) return rarrayAsVec(static_cast<const S_VADBAY*>(t->tb[col]));
  return NumVector<double>();
}

// ---- groups

void VekTable::pivotColumn(int col, bool on) {
  if (!isColumn(col)) return;
  S_VAANY* column = static_cast<S_VAANY*>(t->tb[col]);
  if (on) {
    column->flags |= kGroupingColumn;
    for (int i = 0; t->ms && i < t->nRow; i++) {
      if (i == 0 || elementCompare(col, i - 1, i) != 0) t->ms[i] &= ~kHiddenBoth;
      else t->ms[i] |= kHidden;
    }
  } else {
    column->flags &= ~kGroupingColumn;
    for (int i = 0; t->ms && i < t->nRow; i++) t->ms[i] &= ~kHiddenBoth;
  }
  t->flags |= VA_MODIFIED;
}

int VekTable::groupSizeAt(int col, int row, int* visibleOffset, int* groupStart) const {
  if (!isColumn(col) || row < 0 || row >= t->nRow || !t->ms) return 0;
  int first = row, last = row;
  while (last + 1 < t->nRow && elementCompare(col, last, last + 1) == 0) last++;
  while (first > 0 && elementCompare(col, first - 1, first) == 0) first--;
  int visible = -1;
  if (!(t->ms[row] & kHiddenBoth)) visible = row;
  for (int i = row + 1; visible < 0 && i <= last; i++)
    if (!(t->ms[i] & kHiddenBoth)) visible = i;
  for (int i = row - 1; visible < 0 && i >= first; i--)
    if (!(t->ms[i] & kHiddenBoth)) visible = i;
  if (groupStart) *groupStart = first;
  if (visibleOffset) *visibleOffset = visible - first;
  return last - first + 1;
}

int VekTable::rotateElementInGroup(int col, int row, int step) {
  if (!isColumn(col) || !(static_cast<const S_VAANY*>(t->tb[col])->flags & kGroupingColumn)) return 0;
  int offset = 0, start = 0;
  int size = groupSizeAt(col, row, &offset, &start);
  if (size == 0) return 0;
  if (start + offset >= 0 && start + offset < t->nRow) t->ms[start + offset] |= kHidden;
  int next = offset + step;
  if (next >= size) next = 0;
  else if (next < 0) next = size - 1;
  if (start + next >= 0 && start + next < t->nRow) t->ms[start + next] &= ~kHiddenBoth;
  return size;
}

void VekTable::setGroupHeight(int col, int row, int height) {
  if (!isColumn(col) || row < 0 || row >= t->nRow || !allocRowex() || !t->rowex) return;
  S_ROW_EX* rx = static_cast<S_ROW_EX*>(t->rowex);
  rx[row].height = static_cast<short>(height);
  for (int i = row + 1; i < t->nRow && elementCompare(col, i - 1, i) == 0; i++)
    rx[i].height = static_cast<short>(height);
  for (int i = row - 1; i >= 0 && elementCompare(col, i, i + 1) == 0; i--)
    rx[i].height = static_cast<short>(height);
}
