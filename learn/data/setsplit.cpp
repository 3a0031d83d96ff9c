// Set splits: builders from fold counts, group sizes, bit sets and group
// numbers, the consistency tests, the text form and the group alignment.
#include "learn/data/setsplit.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"

// Divides items into numbered groups and keeps two views of the division: groupOf has the group of
// each item, groups the items of each group. The fold and array builders work out one number per
// item and let the second constructor derive the lists. append extends both views together, and
// isCorrect checks that they agree. The stratified builders run a plain builder on each stratum
// and map the result back to the items. The alignment functions compare two splits through a
// matrix of group mismatches.
SetSplit::SetSplit(int n) { groupOf = NumVector<int>(n < 0 ? 0 : n, -1); }

// Lists come out in ascending item order, and a skipped number leaves an empty group: 0, 2, -1, 0
// gives {0, 3}, {} and {1}. The largest number decides how many lists are made, so callers must
// keep it bounded.
SetSplit::SetSplit(const NumVector<int>& g) : groupOf(g), groups(GVector<NumVector<int> >(0)) {
  for (int i = 0; i < g.size(); ++i) {
    int k = g[i];
    if (k < 0) continue;
    while (groups.size() <= k) groups.append(NumVector<int>(GVector<int>(0)));
    groups.r(k).append(i);
  }
}

namespace setsplit_cpp {

// The builders number positions in this order, so shuffling it changes who is in a group but not
// the group sizes.
NumVector<int> order(int n, bool shuffle) {
  NumVector<int> o(n, 0);
  int* p = o.refData();
  for (int i = 0; i < n; ++i) p[i] = i;
  if (shuffle) o.shuffle();
  return o;
}

// The sub-split of each stratum spread over the stratum's items.
template <class Make>
SetSplit stratified(const SetSplit& strata, Make make) {
  // Items that belong to no stratum keep -1.
  NumVector<int> g(strata.nItems(), -1);
  int* out = g.refData();
  for (int s = 0; s < strata.nGroups(); ++s) {
    const NumVector<int>& list = strata.groups[s];
    SetSplit sub = make(list.size());
    // A stratum too small for its sub-split leaves its items in no group.
    if (sub.isNull()) continue;
    // sub numbers positions within the stratum, and list[j] leads back to the item. Equal group
    // numbers of different strata merge: strata {0, 1, 2, 3} and {4, 5} in two unshuffled folds
    // give 0, 1, 0, 1, 0, 1.
    for (int j = 0; j < list.size(); ++j)
      if (list[j] >= 0 && list[j] < g.size()) out[list[j]] = sub.groupOf[j];
  }
  return SetSplit(g);
}

}  // namespace setsplit_cpp

SetSplit SetSplit::kGroups(int n, int k, bool shuffle) {
  // Refusing fewer items than folds ensures that no fold is empty.
  if (k <= 0 || n < k) return SetSplit();
  NumVector<int> o = setsplit_cpp::order(n, shuffle);
  NumVector<int> g(n, -1);
  int* p = g.refData();
  // Dealing in turn keeps fold sizes within one of each other: 7 items in 3 folds give 3, 2 and 2.
  for (int i = 0; i < n; ++i) p[o[i]] = i % k;
  return SetSplit(g);
}

SetSplit SetSplit::equalGroups(int n, double size, bool shuffle) {
  // The negated test also refuses a NaN size. When n does not exceed size there would be a single
  // group, so the null split is returned.
  if (!(size > 0) || n <= size) return SetSplit();
  // A size below 1 would skip group numbers and leave empty groups.
  double s = size < 1 ? 1 : size;
  NumVector<int> o = setsplit_cpp::order(n, shuffle);
  NumVector<int> g(n, -1);
  int* p = g.refData();
  // Fractional sizes are evened out: 10 items at size 2.5 give groups of 2, 3, 2 and 3.
  for (int i = 0; i < n; ++i) p[o[i]] = static_cast<int>(std::floor((i + 0.5) / s));
  return SetSplit(g);
}

SetSplit SetSplit::kStratifiedGroups(const SetSplit& strata, int k, bool shuffle) {
  return setsplit_cpp::stratified(strata, [&](int c) { return kGroups(c, k, shuffle); });
}

SetSplit SetSplit::equalStratifiedGroups(const SetSplit& strata, double size, bool shuffle) {
  return setsplit_cpp::stratified(strata, [&](int c) { return equalGroups(c, size, shuffle); });
}

// Both groups exist even if every bit is clear or there are no bits, so group 1 can be indexed
// without a check.
SetSplit SetSplit::binarySplit(const KivBitSet& members) {
  int n = members.size();
  NumVector<int> g(n, 0);
  int* p = g.refData();
  for (int i = 0; i < n; ++i) p[i] = members[i] ? 1 : 0;
  SetSplit s(g);
  while (s.groups.size() < 2) s.groups.append(NumVector<int>(GVector<int>(0)));
  return s;
}

SetSplit SetSplit::fromSubsetIndexArray(int n, const int* numbers, int base, bool strict) {
  if (n < 0) return SetSplit();
  NumVector<int> g(n, -1);
  int* p = g.refData();
  for (int i = 0; i < n; ++i) {
    // The subtraction is done in a wider type, as an int could overflow with an extreme base.
    long long c = static_cast<long long>(numbers[i]) - base;
    if (strict && (c < 0 || c >= n)) return SetSplit();
    // Without strict a number past the items is refused like a negative
    // one, since the group lists are sized by it.
    p[i] = (c < 0 || c >= n) ? -1 : static_cast<int>(c);
  }
  SetSplit s(g);
  // The range test alone lets gaps through: numbers 1, 1, 3 with base 1 give groups 0, 0, 2, and
  // the empty group 1 makes the result null.
  if (strict)
    for (int k = 0; k < s.nGroups(); ++k)
      if (s.groups[k].size() == 0) return SetSplit();
  return s;
}

bool SetSplit::isGoodSplit(int n, const int* numbers, int base) {
  // No items count as a good split, and numbers is not read.
  if (n <= 0) return true;
  NumVector<int> seen(n, 0);
  int* s = seen.refData();
  int dmax = -1;
  for (int i = 0; i < n; ++i) {
    long long d = static_cast<long long>(numbers[i]) - base;
    if (d < 0 || d >= n) return false;
    s[d] = 1;
    if (d > dmax) dmax = static_cast<int>(d);
  }
  // With base 1, the numbers 1, 2, 2 pass, while 1, 3, 3 fail because group 1 is never seen.
  for (int d = 0; d <= dmax; ++d)
    if (!s[d]) return false;
  return true;
}

bool SetSplit::append(const NumVector<int>& items) {
  if (items.size() == 0) return false;
  int n = nItems();
  // Checked first, so that a refused list leaves the split as it was.
  for (int k = 0; k < items.size(); ++k) {
    int x = items[k];
    // An item at or past n is accepted, since it extends the item range below.
    if (x < 0 || (x < n && groupOf[x] != -1)) return false;
    for (int l = 0; l < k; ++l)
      if (items[l] == x) return false;
  }
  int G = nGroups();
  for (int k = 0; k < items.size(); ++k) {
    int x = items[k];
    if (x >= groupOf.size()) {
      int old = groupOf.size();
      groupOf.uResize(x + 1);
      // Items between the old end and x belong to no group. Appending {5} to a split of 3 items
      // leaves 3 and 4 at -1.
      for (int i = old; i <= x; ++i) groupOf.r(i) = -1;
    }
    groupOf.r(x) = G;
  }
  // G was the group count before this append, so the new list lands at the index already written
  // to groupOf.
  groups.append(items);
  return true;
}

int SetSplit::countMatchesInSubset(int g, const NumVector<int>& items) const {
  int c = 0;
  for (int k = 0; k < items.size(); ++k) {
    int x = items[k];
    if (x >= 0 && x < nItems() && groupOf[x] == g) ++c;
  }
  return c;
}

SubSet SetSplit::subset(int g) const {
  SubSet s;
  s.indexes = groups[g];
  s.rebuildBitSet(nItems());
  return s;
}

// Checks both directions. A listed item must name its list's group, which also catches an item
// listed in two groups; an item with a group must then appear in a list.
bool SetSplit::isCorrect() const {
  int n = nItems();
  NumVector<int> listed(n, 0);
  int* seen = listed.refData();
  for (int g = 0; g < nGroups(); ++g) {
    const NumVector<int>& l = groups[g];
    for (int k = 0; k < l.size(); ++k) {
      int x = l[k];
      if (x < 0 || x >= n || groupOf[x] != g) return false;
      seen[x] = 1;
    }
  }
  for (int i = 0; i < n; ++i)
    if (groupOf[i] != -1 && !seen[i]) return false;
  return true;
}

bool SetSplit::printTo(UOStream* out, const char* separator, const char* options) const {
  bool brackets = true, sizes = false;
  // Letters are applied from left to right, so the last of a pair wins; unknown letters are
  // ignored.
  for (const char* p = options ? options : ""; *p; ++p) {
    if (*p == 'B') brackets = true;
    else if (*p == 'b') brackets = false;
    else if (*p == 'S') sizes = true;
    else if (*p == 's') sizes = false;
  }
  const char* sep = separator ? separator : "";
  size_t sl = std::char_traits<char>::length(sep);
  out->write("{\n");
  for (int g = 0; g < nGroups(); ++g) {
    const NumVector<int>& l = groups[g];
    if (brackets) out->write("(");
    if (sizes) out->printf(" [%d] ", l.size());
    for (int k = 0; k < l.size(); ++k) {
      if (k > 0) out->write(sep);
      out->write(l[k]);
    }
    // A separator ending in a space is also closed by one, so items 0 and 1 print as (0 1 ).
    if (l.size() > 0 && sl > 0 && sep[sl - 1] == ' ') out->write(" ");
    if (brackets) out->write(")");
    out->write("\n");
  }
  out->write("}");
  return out->good();
}

KivString SetSplit::toString() const {
  UOStrStream out;
  printTo(&out, " ", "");
  return out.str();
}

UMatrix<int> mismatchMatrix(const SetSplit& a, const SetSplit& b) {
  if (a.nItems() != b.nItems()) return UMatrix<int>();
  UMatrix<int> m(a.nGroups(), b.nGroups(), 0);
  // Shared items are in both sizes and so are taken off twice: {0, 1, 2} against {1, 2, 3} gives 3
  // + 3 - 4 = 2.
  for (int i = 0; i < a.nGroups(); ++i)
    for (int k = 0; k < b.nGroups(); ++k)
      m.q(i, k) = a.groups[i].size() + b.groups[k].size() - 2 * a.countMatchesInSubset(i, b.groups[k]);
  return m;
}

int alignmentScore(const NumVector<int>& assignment, const UMatrix<int>& m) {
  int s = 0;
  for (int i = 0; i < assignment.size(); ++i) s += m(i, assignment[i]);
  return s;
}

Mapping SetSplit::alignStupid(const SetSplit& a, const SetSplit& b, int* agreeing) {
  UMatrix<int> m = mismatchMatrix(a, b);
  // A permutation can pair the groups only when both splits have equally many.
  if (m.isNull() || m.rows() != m.cols()) return Mapping();
  int K = m.rows();
  NumVector<int> perm(K, 0);
  for (int i = 0; i < K; ++i) perm.r(i) = i;
  NumVector<int> best = perm.makeCopy();
  int score = alignmentScore(perm, m);
  // All K! orders are tried, 40320 for 8 groups, so the cost rises steeply with K.
  while (Mapping::nextPerm(perm)) {
    int s = alignmentScore(perm, m);
    if (s < score) {
      score = s;
      best = perm.makeCopy();
    }
  }
  // An item grouped in both splits but placed differently is counted twice, once in each of two
  // pairs. With 10 items and 2 misplaced the score is 4 and the result 8.
  if (agreeing) *agreeing = a.nItems() - score / 2;
  return Mapping(best, 0);
}

Mapping SetSplit::alignHungarian(const SetSplit& a, const SetSplit& b, int* agreeing) {
  return alignStupid(a, b, agreeing);
}

KivString SetSplit::printAlignment(const SetSplit& a, const SetSplit& b, const Mapping& map, int base) {
  if (a.nItems() != b.nItems() || map.sizeA() != a.nGroups() || map.sizeB() != b.nGroups()) return KivString("");
  std::string s;
  char line[64];
  for (int i = 0; i < a.nItems(); ++i) {
    int ga = a.groupOf[i], gb = b.groupOf[i];
    // The gb test keeps the star from items that have no group in b.
    bool same = ga >= 0 && ga < map.sizeA() && map.AtoB[ga] == gb && gb >= 0;
    std::snprintf(line, sizeof line, "%4d %2d %2d %c\n", base + i, base + ga, base + gb, same ? '*' : ' ');
    s += line;
  }
  return KivString(s.c_str());
}
