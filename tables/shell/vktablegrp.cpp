// Group aggregates: the operation table with the result kind per source
// kind, what each operation collects per row, and each group's result.
#include "tables/shell/vktablegrp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "base/values/extreal.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vktable.h"

namespace {

// One accepted spelling of an operation; several spellings may share one op, as "mean" and "ave"
// do.
struct OpName {
  const char* text;
  VKTableGrpOp op;
};
// setOperation scans this from the top with an exact, case-sensitive match, so "Mean" is not
// found. A new operation needs an entry here and a row in the table of resultOf.
const OpName kOps[] = {{"uniq", GRP_UNIQ},   {"unique", GRP_UNIQ}, {"mean", GRP_MEAN},
                       {"ave", GRP_MEAN},    {"min", GRP_MIN},     {"max", GRP_MAX},
                       {"first", GRP_FIRST}, {"last", GRP_LAST},   {"rmsd", GRP_RMSD},
                       {"rms", GRP_RMSD},    {"sum", GRP_SUM},     {"refmin", GRP_REFMIN},
                       {"refmax", GRP_REFMAX}, {"count", GRP_COUNT}};

// The output word type of op on a source kind; 0 when refused.
int resultOf(VKTableGrpOp op, int src) {
  const int I = WD_IARRAYCONST, R = WD_RARRAYCONST, S = WD_SARRAYCONST, P = WD_PARRAYCONST;
  int k = src == I ? 0 : src == R ? 1 : src == S ? 2 : 3;
  // Rows are indexed by the numeric value of op, so their order must match the VKTableGrpOp
  // enumeration; columns are integer, real, string, item.
  static const int table[11][4] = {
      {S, S, S, 0},  // uniq
      {R, R, 0, 0},  // mean
      {I, R, S, 0},  // min
      {I, R, S, 0},  // max
      {I, R, S, P},  // first
      {I, R, S, P},  // last
      {R, R, 0, 0},  // rmsd
      {I, R, S, 0},  // sum
      {I, R, S, P},  // refmin
      {I, R, S, P},  // refmax
      {I, I, I, I},  // count
  };
  return table[op][k];
}

// Text order of KivString: the first bytes as signed characters, the rest
// as unsigned, a prefix first.
int kivTextOrder(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  // Because the first byte is signed, a text starting with byte 0xE9 (-23) sorts before "a" (97)
  // and even before the empty text (0). In later places the same byte sorts after every ASCII
  // letter.
  signed char fa = static_cast<signed char>(*a), fb = static_cast<signed char>(*b);
  if (fa != fb) return fa < fb ? -1 : 1;
  // Both texts are empty here; without this return, strcmp would start reading past the
  // terminators.
  if (!*a) return 0;
  return std::strcmp(a + 1, b + 1);
}

}  // namespace

// The variant order of two collected reals: undefined above every number.
int VKTableGrp::compareValues(size_t a, size_t b) const {
  // Equality is settled by dspecEqual first, so dspecCmp only orders pairs that differ. calc_st
  // relies on the 0 result to drop duplicates.
  E_DBSPEC qa = static_cast<E_DBSPEC>(qualifiers[a]), qb = static_cast<E_DBSPEC>(qualifiers[b]);
  if (dspecEqual(qa, qb, values[a], values[b])) return 0;
  return dspecCmp(qa, qb, values[a], values[b]);
}

KivVariant VKTableGrp::valueAt(size_t i) const {
  KivVariant v(values[i]);
  v.setQualifier(qualifiers[i]);
  return v;
}

// The copies made while collecting are owned here, except the one calc_pt has given to its caller;
// freeing that one too would be a double free.
VKTableGrp::~VKTableGrp() {
  for (size_t i = 0; i < items.size(); i++)
    if (items[i] && static_cast<int>(i) != handedOut) pitem_free(itemKind, items[i]);
}

// Being noexcept, this lets a std::vector of these objects move them when it grows.
VKTableGrp::VKTableGrp(VKTableGrp&& o) noexcept { *this = std::move(o); }

VKTableGrp& VKTableGrp::operator=(VKTableGrp&& o) noexcept {
  if (this == &o) return *this;
  strings = std::move(o.strings);
  ints = std::move(o.ints);
  values = std::move(o.values);
  qualifiers = std::move(o.qualifiers);
  items = std::move(o.items);
  // A moved-from vector has no guaranteed content; clearing it ensures that the destructor of o
  // frees none of the items now owned here.
  o.items.clear();
  counted = o.counted;
  srcType = o.srcType;
  itemKind = o.itemKind;
  resultType = o.resultType;
  column = o.column;
  minPos = o.minPos;
  maxPos = o.maxPos;
  operation = o.operation;
  name = o.name;
  handedOut = o.handedOut;
  return *this;
}

// Binds the aggregate to a source column and gives it a default name and operation. A column that
// is not one of the four array kinds only has its index and type recorded.
void VKTableGrp::setIndex(int table, int col) {
  const S_VATB* t = &sh->vatb[table];
  column = col;
  // Must be set before setOperation is called below, since that picks the result type from it.
  srcType = t->tbty[col];
  if (srcType != WD_IARRAYCONST && srcType != WD_RARRAYCONST && srcType != WD_SARRAYCONST &&
      srcType != WD_PARRAYCONST)
    return;
  name = KivString(ownColumnName(t, col));
  if (srcType == WD_PARRAYCONST) {
    // uniq has no result for items (0 in the table of resultOf), so items start with first
    // instead.
    setOperation(KivString("first"));
    // Needed before any item is collected, as copying and freeing both depend on the kind.
    itemKind = static_cast<const S_VAPTAY*>(t->tb[col])->itemKind;
  } else {
    setOperation(KivString("uniq"));
  }
}

// Returns false for an unknown name or a pair that resultOf refuses, and then leaves operation and
// resultType as they were.
bool VKTableGrp::setOperation(const KivString& text) {
  const char* s = text.c_str() ? text.c_str() : "";
  for (const OpName& o : kOps) {
    if (std::strcmp(o.text, s) != 0) continue;
    // Counting looks at no cell, so it is accepted for any source type.
    if (o.op == GRP_COUNT) {
      operation = GRP_COUNT;
      resultType = WD_IARRAYCONST;
      return true;
    }
    if (srcType != WD_IARRAYCONST && srcType != WD_RARRAYCONST && srcType != WD_SARRAYCONST &&
        srcType != WD_PARRAYCONST) {
      // Without an array source there is no kind to check against: the operation is stored and
      // resultType stays unchanged.
      operation = o.op;
      return true;
    }
    int r = resultOf(o.op, srcType);
    if (!r) return false;
    operation = o.op;
    resultType = r;
    return true;
  }
  return false;
}

// A null or empty text is refused and the current name, such as the default from setIndex, is
// kept.
bool VKTableGrp::setName(const KivString& text) {
  if (text.isNull() || text.isEmpty()) return false;
  name = text;
  return true;
}

// ---- collecting

void VKTableGrp::addValue(int value, int) {
  switch (operation) {
    case GRP_COUNT: counted++; break;
    case GRP_MEAN: case GRP_RMSD:
      // Mean and rmsd of integers are computed in calc_db, so the cells go into values as plain
      // reals rather than into ints.
      values.push_back(value);
      qualifiers.push_back(0);
      break;
    case GRP_FIRST:
      if (ints.empty()) ints.push_back(value);
      break;
    default: ints.push_back(value); break;
  }
}

void VKTableGrp::addValue(const KivVariant& value, int row) {
  // Only a real variant is asked for its qualifier; other types count as plain numbers.
  addReal(value.toReal(), value.type() == KV_Real ? value.qualifier() : 0, row);
}

void VKTableGrp::addReal(double value, int qualifier, int) {
  switch (operation) {
    case GRP_COUNT: counted++; return;
    case GRP_FIRST:
      if (!values.empty()) return;
      break;
    default: break;
  }
  // values and qualifiers are parallel: each push to one needs a push to the other, or the results
  // read the wrong qualifier.
  values.push_back(value);
  qualifiers.push_back(static_cast<unsigned char>(qualifier));
}

// Only the pointer is stored, so the source texts must stay alive and unchanged until calc_st has
// run. A null cell counts as an empty text.
void VKTableGrp::addValue(const char* text, int) {
  const char* s = text ? text : "";
  switch (operation) {
    case GRP_COUNT: counted++; break;
    case GRP_MEAN: case GRP_RMSD: break;
    case GRP_MIN:
      // Min and max keep just the best text so far, so no position within the group is recorded
      // for text.
      if (strings.empty()) strings.push_back(s);
      else if (kivTextOrder(strings[0], s) > 0) strings[0] = s;
      break;
    case GRP_MAX:
      if (strings.empty()) strings.push_back(s);
      else if (kivTextOrder(strings[0], s) < 0) strings[0] = s;
      break;
    case GRP_FIRST:
      if (strings.empty()) strings.push_back(s);
      break;
    default: strings.push_back(s); break;
  }
}

void VKTableGrp::addValue(const void* item, int) {
  switch (operation) {
    case GRP_COUNT: counted++; break;
    case GRP_REFMIN: case GRP_REFMAX: case GRP_LAST:
      // A null cell is stored as null instead of being skipped, so that places in items still
      // match the position refmin and refmax look up.
      items.push_back(item ? pitem_make_copy(itemKind, item) : nullptr);
      break;
    case GRP_FIRST:
      if (items.empty()) items.push_back(item ? pitem_make_copy(itemKind, item) : nullptr);
      break;
    default: break;
  }
}

// A whole group at once: numbers in tight loops, since most of a group-by
// is spent here; texts and items cell by cell.
void VKTableGrp::addRows(const void* array, const int* rows, int n) {
  if (n <= 0) return;
  if (operation == GRP_COUNT) {
    counted += n;
    return;
  }
  if (srcType == WD_IARRAYCONST) {
    const int* c = static_cast<const S_VAIIAY*>(array)->pt;
    switch (operation) {
      case GRP_MEAN: case GRP_RMSD:
        for (int i = 0; i < n; i++) values.push_back(c[rows[i]]);
        // Appends a 0 qualifier for each new value; this works because both vectors had equal
        // length before the loop.
        qualifiers.resize(values.size(), 0);
        return;
      case GRP_FIRST:
        if (ints.empty()) ints.push_back(c[rows[0]]);
        return;
      default:
        for (int i = 0; i < n; i++) ints.push_back(c[rows[i]]);
        return;
    }
  }
  if (srcType == WD_RARRAYCONST) {
    const S_VADBAY* d = static_cast<const S_VADBAY*>(array);
    if (operation == GRP_FIRST) {
      // The test comes before the read, so a later call for the same group leaves the first value
      // in place.
      if (values.empty()) addReal(d->pt[rows[0]], d->spec ? d->spec[rows[0]] : 0, rows[0]);
      return;
    }
    for (int i = 0; i < n; i++) values.push_back(d->pt[rows[i]]);
    // An array without qualifier bytes has only plain cells, so zeros are filled in below.
    if (d->spec)
      for (int i = 0; i < n; i++) qualifiers.push_back(d->spec[rows[i]]);
    else
      qualifiers.resize(values.size(), 0);
    return;
  }
  if (srcType == WD_SARRAYCONST) {
    char* const* c = static_cast<const S_VASTAY*>(array)->pt;
    for (int i = 0; i < n; i++) addValue(static_cast<const char*>(c[rows[i]]), rows[i]);
    return;
  }
  if (srcType == WD_PARRAYCONST) {
    void* const* c = static_cast<const S_VAPTAY*>(array)->pt;
    for (int i = 0; i < n; i++) addValue(static_cast<const void*>(c[rows[i]]), rows[i]);
  }
}

// ---- results

int VKTableGrp::calc_ii() {
  switch (operation) {
    case GRP_MIN: case GRP_MAX: {
      size_t best = 0;
      // Strict comparison keeps the earliest of equal values.
      for (size_t i = 1; i < ints.size(); i++)
        if (operation == GRP_MIN ? ints[i] < ints[best] : ints[i] > ints[best]) best = i;
      int* cell = operation == GRP_MIN ? minPos : maxPos;
      // Publishes the place within the group, not the table row, for a refmin or refmax reading
      // the same cell. For 7, 3, 5 min writes 1, and a refmin over "a", "b", "c" then yields "b".
      // The min or max must therefore be calculated first, over the same rows in the same order.
      if (cell) *cell = static_cast<int>(best);
      return ints.empty() ? 0 : ints[best];
    }
    case GRP_FIRST: case GRP_LAST: return ints.empty() ? 0 : ints[0];
    case GRP_SUM: return static_cast<int>(calcSum64());
    case GRP_REFMIN: case GRP_REFMAX: {
      int* cell = operation == GRP_REFMIN ? minPos : maxPos;
      // Without a cell the first value is used. A negative position becomes a huge size_t and
      // fails the range check below.
      size_t at = cell ? static_cast<size_t>(*cell) : 0;
      return at < ints.size() ? ints[at] : 0;
    }
    case GRP_COUNT: return counted;
    default: return 0;
  }
}

long long VKTableGrp::calcSum64() const {
  // Summing in 64 bits keeps totals beyond the int range: 2000000000 twice gives 4000000000.
  long long s = 0;
  for (int v : ints) s += v;
  return s;
}

KivVariant VKTableGrp::calc_db() {
  switch (operation) {
    case GRP_MEAN: case GRP_RMSD: case GRP_SUM: {
      double sum = 0;
      int n = 0;
      for (size_t i = 0; i < values.size(); i++)
        if (!qualifiers[i]) {
          sum += values[i];
          n++;
        }
      if (operation == GRP_SUM) return KivVariant(sum);
      // A group without a defined value has no mean: ND.
      if (operation == GRP_MEAN) {
        if (n == 0) {
          KivVariant nd(0.0);
          nd.setQualifier(1);
          return nd;
        }
        return KivVariant(sum / n);
      }
      // One value has no spread, and n - 1 below would be 0.
      if (n < 2) return KivVariant(0.0);
      // Two passes: the deviations from the mean, not the difference of
      // two large sums, so close large values keep their spread.
      double mean = sum / n, s2 = 0;
      for (size_t i = 0; i < values.size(); i++)
        if (!qualifiers[i]) {
          double d = values[i] - mean;
          s2 += d * d;
        }
      // Sample variance, dividing by n - 1: for 2, 4, 6 the mean is 4, s2 is 8, var is 4 and the
      // result 2.
      double var = s2 / (n - 1);
      // The test also turns a NaN variance into 0.
      return KivVariant(var > 0 ? std::sqrt(var) : 0.0);
    }
    case GRP_MIN: case GRP_MAX: {
      size_t best = 0;
      for (size_t i = 1; i < values.size(); i++) {
        int c = compareValues(i, best);
        if (operation == GRP_MIN ? c < 0 : c > 0) best = i;
      }
      int* cell = operation == GRP_MIN ? minPos : maxPos;
      if (cell) *cell = static_cast<int>(best);
      return values.empty() ? KivVariant() : valueAt(best);
    }
    case GRP_REFMIN: case GRP_REFMAX: {
      int* cell = operation == GRP_REFMIN ? minPos : maxPos;
      size_t at = cell ? static_cast<size_t>(*cell) : 0;
      return at < values.size() ? valueAt(at) : KivVariant();
    }
    case GRP_FIRST: case GRP_LAST: return values.empty() ? KivVariant() : valueAt(0);
    default: return KivVariant();
  }
}

// Builds the text result. Integers and reals are listed sorted, without duplicates and always with
// commas; separator applies to string sources only.
KivString VKTableGrp::calc_st(const char* separator) {
  if (srcType == WD_IARRAYCONST) {
    // Sorting a copy leaves ints in row order. Example: 3, 1, 3 gives "1,3".
    std::vector<int> v = ints;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    KivString out("");
    for (size_t i = 0; i < v.size(); i++) {
      if (i) out += ",";
      out += itoa(v[i]);
    }
    return out;
  }
  if (srcType == WD_RARRAYCONST) {
    // Positions are sorted instead of values, so each value stays paired with its qualifier.
    std::vector<size_t> v(values.size());
    for (size_t i = 0; i < v.size(); i++) v[i] = i;
    std::sort(v.begin(), v.end(), [this](size_t a, size_t b) { return compareValues(a, b) < 0; });
    KivString out("");
    for (size_t i = 0; i < v.size(); i++) {
      // After sorting, equal values are neighbours, so comparing with the previous one is enough.
      if (i > 0 && compareValues(v[i], v[i - 1]) == 0) continue;
      if (out.length()) out += ",";
      out += qualifiers[v[i]] ? valueAt(v[i]).toString() : ftoa(values[v[i]], "");
    }
    return out;
  }
  if (srcType == WD_SARRAYCONST) {
    if (operation == GRP_REFMIN || operation == GRP_REFMAX) {
      int* cell = operation == GRP_REFMIN ? minPos : maxPos;
      size_t at = cell ? static_cast<size_t>(*cell) : 0;
      return KivString(at < strings.size() ? strings[at] : "");
    }
    std::vector<const char*> v = strings;
    if (v.size() > 1) {
      if (settingOn("l_caseSensitivity"))
        std::sort(v.begin(), v.end(), [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
      else
        std::sort(v.begin(), v.end(), [](const char* a, const char* b) { return kivTextOrder(a, b) < 0; });
    }
    // Only uniq drops repeats; sum joins them all. "a" twice and "b" once give "a,b" for uniq and
    // "a,a,b" for sum.
    if (operation == GRP_UNIQ)
      v.erase(std::unique(v.begin(), v.end(),
                          [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }),
              v.end());
    const char* sep = separator && *separator ? separator : ",";
    KivString out("");
    for (size_t i = 0; i < v.size(); i++) {
      if (i) out += sep;
      out += v[i];
    }
    return out;
  }
  return KivString();
}

// Gives the chosen item to the caller, who must free it; null when nothing was collected at that
// place or the cell itself was null.
void* VKTableGrp::calc_pt() {
  size_t at = 0;
  if (operation == GRP_REFMIN || operation == GRP_REFMAX) {
    int* cell = operation == GRP_REFMIN ? minPos : maxPos;
    at = cell ? static_cast<size_t>(*cell) : 0;
  }
  if (at >= items.size()) return nullptr;
  // Marks the item as given away, so that clear and the destructor skip it.
  handedOut = static_cast<int>(at);
  return items[at];
}

// Prepares for the next group: collected data goes, while column, operation, name and the position
// cells stay.
void VKTableGrp::clear() {
  for (size_t i = 0; i < items.size(); i++)
    if (items[i] && static_cast<int>(i) != handedOut) pitem_free(itemKind, items[i]);
  // Reset only after the loop above, which still needs it to spare the item the caller owns.
  handedOut = -1;
  counted = 0;
  strings.clear();
  ints.clear();
  values.clear();
  qualifiers.clear();
  items.clear();
}
