// The chain namer's numbering by lowest locants: the heterocycle vectors
// (senior heteroatoms, saturated positions, attachment), the criteria in
// order of importance, the comparison of the two directions of an open
// chain or of every start and direction of a ring, and the branch locants.
#include <cstdlib>

#include "base/values/kivstringvector.h"
#include "chem/depict/namerecognisers.h"
#include "chem/depict/namework.h"
#include "chem/model/chemdata.h"

namespace namenumber_cpp {

// Holds a pointer into the work record, not a copy, so the vector must be complete and stay in
// place while linear or cyclic runs.
struct Criterion {
  const std::vector<int>* values;
  int kind;  // 0 plain, 2 bond types, 3 values with the branch names as tie-break
};

// The % operator keeps the sign of its left operand; adding n first brings steps before index 0
// back into the ring, so mod(-1, 6) is 5.
int mod(int a, int n) { return ((a % n) + n) % n; }

// Reading past either end gives 0, so a vector shorter than the ring counts as having nothing
// there.
int valueAt(const Criterion& c, int x) {
  const std::vector<int>& v = *c.values;
  return x >= 0 && x < int(v.size()) ? v[size_t(x)] : 0;
}

int namesCmp(S_NAME_WORK& w, int p, int q) {
  return star_cmp(get_brna_onpos(w.branches, p), get_brna_onpos(w.branches, q));
}

// 1 forward, -1 backward, 0 undecided.
int linear(S_NAME_WORK& w, const std::vector<Criterion>& crit) {
  for (const Criterion& c : crit) {
    int last = int(c.values->size()) - 1;
    // Pairs are compared from the two ends inward, the larger value nearer the front winning: {0,
    // 1, 0, 0} ties on the ends, then 1 > 0 gives forward. On a ring index 0 is atom 1 in both
    // directions, so the comparison starts at its neighbours.
    for (int u = w.info.cyclic ? 1 : 0, r = last; u < r; ++u, --r) {
      int a = valueAt(c, u), b = valueAt(c, r);
      if (a > b) return 1;
      if (a < b) return -1;
      if (c.kind == 3 && a > 0) {
        int s = namesCmp(w, u, r);
        if (s < 0) return 1;
        if (s > 0) return -1;
      }
    }
  }
  return 0;
}

// Keeps 2n candidates, s for forward from atom s and n + s for backward, and at each step t drops
// those below the best value. With {0, 2, 0, 1, 0} both directions from atom 1 survive t = 0 and
// 1; at t = 2 forward reads 1 and backward 0, so forward wins.
void cyclic(S_NAME_WORK& w, const std::vector<Criterion>& crit) {
  int n = w.n;
  std::vector<char> cand(size_t(2 * n), 1);
  auto left = [&]() {
    int k = 0;
    for (char x : cand) k += x;
    return k;
  };
  for (const Criterion& c : crit) {
    for (int t = 0; t < n && left() >= 2; ++t) {
      std::vector<char> best(size_t(2 * n), 0);
      bool any = false;
      int bestValue = -1, bestIndex = -1;
      auto look = [&](int candidate, int x) {
        int v = valueAt(c, x);
        bool better = v > bestValue;
        bool tie = false;
        if (!better && v == bestValue) {
          // A candidate whose branch name compares as worse is neither better nor a tie, and so
          // drops out in this step.
          int s = (c.kind == 3 && v >= 1 && bestIndex >= 0) ? namesCmp(w, bestIndex, x) : 0;
          if (c.kind == 3 && v >= 1 && s == 1)
            better = true;
          else if (s == 0)
            tie = true;
        }
        if (better) {
          best.assign(best.size(), 0);
          best[size_t(candidate)] = 1;
          any = true;
          bestValue = v;
          bestIndex = x;
        } else if (tie) {
          best[size_t(candidate)] = 1;
          any = true;
        }
      };
      for (int s = 0; s < n; ++s) {
        if (cand[size_t(s)]) look(s, mod(s + t, n));
        // Going backward from atom s, the first bond crossed is the one stored at s - 1, hence the
        // extra step for bond values.
        if (cand[size_t(n + s)]) look(n + s, c.kind == 2 ? mod(s - t - 1, n) : mod(s - t, n));
      }
      if (!any) continue;
      for (size_t k = 0; k < cand.size(); ++k) cand[k] = cand[k] && best[k];
    }
    if (left() < 2) break;
  }
  // Forward candidates fill the lower half, so a full tie resolves to forward from the lowest
  // start index.
  for (int k = 0; k < 2 * n; ++k)
    if (cand[size_t(k)]) {
      w.start = k < n ? k : k - n;
      w.forward = k < n;
      return;
    }
  w.start = 0;
  w.forward = true;
}

bool heteroVectors(S_NAME_WORK& w) {
  int n = w.n, senior = 0;
  for (int j = 0; j < n; ++j) {
    int h = w.hetero[size_t(j)];
    if (h > 0 && (senior == 0 || h < senior)) senior = h;
  }
  for (int j = 0; j < n; ++j) {
    int h = w.hetero[size_t(j)];
    w.senior[size_t(j)] = h == 0 ? 0 : (h == senior ? 2 : 1);
  }
  bool seen = false;
  for (int j = 0; j < n; ++j) {
    int next = j + 1 < n ? j + 1 : 0, prev = j > 0 ? j - 1 : n - 1;
    if (bondBetween(w.at(j), w.at(next)) == 2) {
      // A double bond takes one from both of its atoms. An atom pushed below zero refuses the
      // whole ring, and nameNumber then fails.
      if (--w.saturation[size_t(j)] < 0 || --w.saturation[size_t(next)] < 0) return false;
      seen = true;
    }
    if (w.saturation[size_t(j)] > 0 &&
        (ha_valency(*w.chain, j) == 2 ||
         (ha_valency(*w.chain, next) == 2 && ha_valency(*w.chain, prev) == 2)))
      w.saturation[size_t(j)] = 0;
  }
  // Without a double bond the ring carries no hydro prefixes; the zeroed vector makes hydro write
  // nothing and leaves this criterion undecided.
  if (!seen) w.saturation.assign(size_t(n), 0);
  if (w.bondOrder != 0) w.attach[0] = 1;
  return true;
}

void ringParts(S_NAME_WORK& w) {
  if (w.info.ringCode == 2) {
    w.nParts = 2;
  } else if (w.info.ringCode == 3) {
    // The shared correction belongs to this one entry, so it has to be made before the sort can
    // move it.
    w.parts[2] -= 2;
    w.nParts = 3;
  } else {
    return;
  }
  for (int i = 0; i < w.nParts; ++i)
    for (int k = i + 1; k < w.nParts; ++k)
      if (w.parts[k] < w.parts[i]) std::swap(w.parts[i], w.parts[k]);
}

}  // namespace namenumber_cpp

// Inverse of position for locants 1 to n. Backward from start 2 in a six-membered ring, index 1
// has locant mod(1, 6) + 1 = 2, and position(2) gives 1 again.
int S_NAME_WORK::locant(int j) const {
  if (n <= 0) return 0;
  if (forward) return namenumber_cpp::mod(j - start, n) + 1;
  if (info.cyclic) return namenumber_cpp::mod(start - j, n) + 1;
  return n - j;
}

int S_NAME_WORK::position(int l) const {
  if (n <= 0) return 0;
  if (forward) return namenumber_cpp::mod(start + l - 1, n);
  if (info.cyclic) return namenumber_cpp::mod(start - (l - 1), n);
  return namenumber_cpp::mod(n - l, n);
}

// Branch positions come in as chain indices and are overwritten with locants, so a second call on
// the same record would renumber numbers that are already locants.
bool nameNumber(S_NAME_WORK& w) {
  using namespace namenumber_cpp;
  ringParts(w);
  bool het = w.hetRing();
  if (het && !heteroVectors(w)) return false;
  w.start = 0;
  w.forward = true;
  int multiple = w.info.bondCount[2] + w.info.bondCount[3] + w.info.bondCount[4];
  bool needed = w.branches.count > 0 || multiple > 0 || w.total > 0 || het;
  if (needed) {
    bool byCriteria = (w.bondOrder == 0 || w.allRing) && (w.info.ringCode == 0 || w.info.ringCode == 1);
    if (byCriteria) {
      std::vector<Criterion> crit;
      if (het) crit.push_back({&w.senior, 0});
      if (w.total > 0) crit.push_back({&w.principal, 0});
      if (het && w.bondOrder != 0) crit.push_back({&w.attach, 0});
      // A heteromonocycle above ten atoms names its double bonds by
      // locants, as a carbocycle does, not by hydro prefixes.
      bool large = w.monoHet() && w.n > 10;
      // A heterocycle is numbered by its saturated positions or by its double bonds, not by both;
      // ring size decides which.
      if (het && !large) crit.push_back({&w.saturation, 0});
      if (multiple > 0 && (!het || large) && !w.benzene) crit.push_back({&w.bonds, 2});
      if (w.branches.count > 0) {
        crit.push_back({&w.subst, 0});
        // Names enter in a pass of their own. In a single pass, a name at an early position would
        // outrank a lower locant further along.
        crit.push_back({&w.subst, 3});
      }
      if (w.bondOrder == 0 && w.allRing) {
        cyclic(w, crit);
      } else {
        w.forward = linear(w, crit) >= 0;
        if (het && w.bondOrder != 0) cyclic(w, crit);
      }
    } else if (w.info.cyclic) {
      w.forward = true;
    } else {
      // An open chain outside the criteria is numbered from its last atom, so index n - 1 gets
      // locant 1.
      w.forward = false;
    }
  }
  for (int k = 0; k < w.branches.count; ++k) {
    int p = w.branches[k].pos;
    if (p >= 0 && p < w.n) w.branches[k].pos = w.locant(p);
  }
  if (w.branches.count > 1)
    qsort(w.branches.block, size_t(w.branches.count), sizeof(S_UPAC_BR), cmp_br);
  return true;
}
