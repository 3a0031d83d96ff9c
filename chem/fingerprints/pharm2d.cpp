// 2D pharmacophore matching: splitting a query at its distance bonds,
// the occurrences of each point with their anchors, the target's distance
// and path counters, the occurrence pair descriptors, the backtracking over
// occurrences and the odometer of the 3D matching.
#include "chem/fingerprints/pharm2d.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "base/values/kivarray.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"

namespace pharm2d_cpp {

// The bit values overlap, but kSplitBond is set on bonds of the query copy while kChosen is set on
// target atoms, so the two 0x100 masks never share a flag word.
const uint32_t kSplitBond = 0x100;
const uint32_t kHit = 0x2;
const uint32_t kAvailable = 0x20;
const uint32_t kLatest = 0x80;
const uint32_t kChosen = 0x100;
const uint32_t kChosenScratch = 0x200;
const unsigned kCipFlags = 0x800;

// The matrices come from ChemicalData::M as malloc'ed blocks, so they must be released with free
// and not with delete.
struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
typedef std::unique_ptr<uint8_t, FreeBlock> Matrix;

void clearAtomBits(ChemicalData* t, uint32_t bits) {
  for (int i = 0; i < t->nAtoms(); ++i) t->atom(i).flags &= ~bits;
}

// A counter against its (min, max) range: min 0 and max 0 impose nothing,
// min 0 alone only the maximum.
bool counterFits(int count, int lo, int hi) {
  // A nonzero minimum makes the maximum binding too: (1, 3) takes 1 to 3, while (0, 3) also takes
  // 0.
  if (lo != 0) return lo <= count && count <= hi;
  if (hi != 0) return count <= hi;
  return true;
}

// Whether the occurrence descriptor meets the pair record.
bool meetsRecord(const S_BO_EX& t, const S_BO_EX& rec) {
  // The record holds a minimum and maximum in neighbouring bytes, while the target descriptor
  // holds one value in each even byte. The distance range is applied as it stands, without the "0
  // imposes nothing" rule of the counters.
  if (t.bytes[0] < rec.bytes[0] || t.bytes[0] > rec.bytes[1]) return false;
  for (int c = 1; c < 6; ++c)
    if (!counterFits(t.bytes[2 * c], rec.bytes[2 * c], rec.bytes[2 * c + 1])) return false;
  return true;
}

// Some shortest path between an anchor of a and one of b whose atoms meet
// the blocked set only at its two ends.
bool clearPath(ChemicalData* t, const NumVector<int>& a, const NumVector<int>& b,
               const std::vector<uint8_t>& blocked, uint8_t* adjacency) {
  for (int i = 0; i < a.size(); ++i)
    for (int j = 0; j < b.size(); ++j) {
      NumVector<int> path;
      if (!t->findPath(a[i], b[j], path, 0, adjacency)) continue;
      int inBlocked = 0;
      for (int p = 0; p < path.size(); ++p)
        if (blocked[size_t(path[p])]) ++inBlocked;
      // The caller has put the atoms of both occurrences into the blocked set, so the two end
      // anchors account for exactly 2. On a path 3-7-9, atom 7 raises the count to 3 if it belongs
      // to either occurrence or to any other chosen one, and the path is refused.
      if (inBlocked == 2) return true;
    }
  return false;
}

// The occurrences of point k in the target, appended to the state; the
// global index map is shared by all points.
void findOccurrences(ChemicalData* t, ChemicalData* point, int k, S_PH4_2D_STATE& st,
                     std::map<std::vector<int>, int>& global) {
  int n = t->nAtoms();
  for (int i = 0; i < n; ++i) t->atom(i).flags |= kAvailable;
  point->assignCIP(kCipFlags, nullptr, 0);
  // Anchors are recognised by rank and not by atom index, so a query atom that shares the rank of
  // an AT_APO atom contributes its target atom as an anchor as well. A point without AT_APO atoms
  // gets an empty anchor list.
  std::vector<uint32_t> anchorRanks;
  for (int q = 0; q < point->nAtoms(); ++q)
    if (point->atom(q).flags & AT_APO) anchorRanks.push_back(point->atom(q).cipRank);
  // Every pass takes at least one atom out of the available ones.
  for (int pass = 0; pass <= n; ++pass) {
    NumVector<int> tl, ql;
    if (t->match(kHit, point, MT_AVAILABLE, &tl, &ql) == 0) break;
    int m = std::min(tl.size(), ql.size());
    std::vector<int> anchors;
    for (uint32_t rank : anchorRanks)
      for (int i = 0; i < m; ++i)
        if (point->atom(ql[i]).cipRank == rank) anchors.push_back(tl[i]);
    // Sorting makes the list a key independent of match order, and the binary searches below rely
    // on it too. Occurrences with equal anchor lists, even of different points, share one global
    // index and so one row of pair descriptors.
    std::sort(anchors.begin(), anchors.end());
    auto found = global.find(anchors);
    int g = found != global.end() ? found->second : int(global.size());
    if (found == global.end()) global[anchors] = g;
    NumVector<int> anchorList, atomList;
    for (int a : anchors) anchorList.append(a);
    for (int i = 0; i < m; ++i) atomList.append(tl[i]);
    st.globalIndex.r(k).append(g);
    st.anchors.r(k).append(anchorList);
    st.atoms.r(k).append(atomList);
    for (int i = 0; i < n; ++i) {
      S_KIV_AT& a = t->atom(i);
      if (a.flags & kHit) a.flags |= kLatest;
      else a.flags &= ~kLatest;
    }
    // This decides which atoms leave the search. If matched atoms 4, 5 and 6 have only 6 as
    // anchor, 4 and 5 are withdrawn and 6 stays usable for an overlapping occurrence. If every
    // matched atom is an anchor, the whole hit is withdrawn, since otherwise nothing would be
    // consumed.
    bool allAnchors = true;
    for (int i = 0; i < m && allAnchors; ++i)
      allAnchors = std::binary_search(anchors.begin(), anchors.end(), tl[i]);
    int before = 0, after = 0;
    for (int i = 0; i < n; ++i) before += (t->atom(i).flags & kAvailable) != 0;
    if (allAnchors) {
      for (int i = 0; i < n; ++i)
        if (t->atom(i).flags & kHit) t->atom(i).flags &= ~kAvailable;
    } else {
      for (int i = 0; i < m; ++i)
        if (!std::binary_search(anchors.begin(), anchors.end(), tl[i]))
          t->atom(tl[i]).flags &= ~kAvailable;
    }
    for (int i = 0; i < n; ++i) after += (t->atom(i).flags & kAvailable) != 0;
    // The hit bits must go before the next pass, because the code above takes every atom carrying
    // kHit as part of the current match.
    clearAtomBits(t, kHit);
    for (int b = 0; b < t->nBonds(); ++b) t->bond(b).flags &= ~kHit;
    if (after == before) break;  // a match that consumes nothing would repeat
  }
  clearAtomBits(t, kAvailable);
}

// The target's shortest distances (dist, n x n) and the counters of one
// shortest path per pair (paths); false when memory is short.
bool targetDistances(ChemicalData* t, Matrix& dist, std::vector<S_BO_EX>& paths) {
  int n = t->nAtoms();
  dist.reset(t->M(255, false, 0, 0));
  if (!dist) return false;
  uint8_t* d = dist.get();
  for (int i = 0; i < n; ++i) d[size_t(i) * n + i] = 0;
  S_BO_EX zero;
  std::memset(zero.bytes, 0, sizeof zero.bytes);
  paths.assign(size_t(n) * size_t(n), zero);
  for (int k = 0; k < t->nBonds(); ++k) {
    const S_BO& b = t->bond(k);
    if (b.atomA >= n || b.atomB >= n || b.type == BT_NONE) continue;
    S_BO_EX r = zero;
    // The counters are not exclusive: a rotatable non-aromatic single bond adds to both counter 0
    // and counter 1. An aromatic bond counts in counter 4 and not as single or double.
    r.counter(0) = t->isRotb(&b, false) ? 1 : 0;
    r.counter(1) = b.type == BT_SINGLE && !(b.flags & BO_AROMATIC);
    r.counter(2) = b.type == BT_DOUBLE && !(b.flags & BO_AROMATIC);
    r.counter(3) = b.type == BT_TRIPLE;
    r.counter(4) = (b.flags & BO_AROMATIC) != 0;
    // One-bond entries are stored in both directions because the table is read by ordered atom
    // pair. They are the seeds from which mkdmt builds the counters of longer paths.
    paths[size_t(b.atomA) * n + b.atomB] = r;
    paths[size_t(b.atomB) * n + b.atomA] = r;
  }
  mkdmt(n, d, paths.data());
  return true;
}

// Each point's multiplicity: the points (itself included) of equal SMILES.
std::vector<int> multiplicities(const GVector<Chemical>& points) {
  std::vector<KivString> texts;
  for (int i = 0; i < points.size(); ++i)
    texts.push_back(points[i].isNull() || points[i]->nAtoms() == 0 ? KivString("")
                                                                  : points[i]->smiles(6, -1));
  std::vector<int> out(texts.size(), 0);
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = 0; j < texts.size(); ++j)
      if (texts[i].equals(texts[j])) ++out[i];
  return out;
}

void setMark(ChemicalData* t, const S_PH4_2D_STATE& st, uint32_t mark) {
  clearAtomBits(t, mark);
  for (int k = 0; k < st.chosen.size(); ++k) {
    const NumVector<int>& atoms = st.atoms[k][st.chosen[k]];
    for (int i = 0; i < atoms.size(); ++i) t->atom(atoms[i]).flags |= mark;
  }
}

}  // namespace pharm2d_cpp

// The work is done on a copy, as marking anchors and deleting bonds would alter the query. The
// result is f points and an f x f table of records, where a zero record means that no distance
// bond links the two points.
int ChemicalData::splitFragmentsPh4_2D(GVector<Chemical>& points, GVector<S_BO_EX>& pairs) {
  using namespace pharm2d_cpp;
  Chemical copy(new ChemicalData(*this));
  ChemicalData* c = copy.data();
  for (int k = 0; k < c->nBonds(); ++k) c->bond(k).flags &= ~kSplitBond;
  std::vector<S_BO> kept;
  for (int k = 0; k < c->nBonds(); ++k) {
    S_BO& b = c->bond(k);
    if (b.type != BT_DISTANCE) continue;
    c->atom(b.atomA).flags |= AT_APO;
    c->atom(b.atomB).flags |= AT_APO;
    b.flags |= kSplitBond;
    // The bond is copied by value because the deletion below removes it from the molecule, and its
    // ends and ranges are still needed afterwards.
    kept.push_back(b);
  }
  if (!kept.empty()) c->delete_bselection(kSplitBond, false, false);
  c->calcConnectivity(0);
  // Fragments can be numbered only once the distance bonds are gone; before that, linked points
  // would count as one piece.
  c->markFragments(0);
  int f = c->nFrags;
  S_BO_EX zero;
  std::memset(zero.bytes, 0, sizeof zero.bytes);
  pairs = GVector<S_BO_EX>(f * f, zero);
  for (const S_BO& b : kept) {
    if (b.atomA >= c->nAtoms() || b.atomB >= c->nAtoms()) continue;
    int a = c->atom(b.atomA).frag, e = c->atom(b.atomB).frag;
    if (a < 1 || e < 1 || a > f || e > f) continue;
    S_BO_EX r;
    std::memcpy(r.bytes, b.dist, sizeof r.bytes);
    // Fragment numbers start at 1, hence the minus 1. The record is written both ways, so lookup
    // order does not matter, and a later bond between the same two fragments replaces the earlier
    // record. The points returned by splitFragments must follow the same numbering.
    pairs.setAt((e - 1) * f + (a - 1), r);
    pairs.setAt((a - 1) * f + (e - 1), r);
  }
  points = c->splitFragments(false);
  return 0;
}

// A null query returns before any mark is touched, whereas the overload below clears the mark
// before its own checks.
bool ChemicalData::pharmMatch2D(uint32_t mark, const Chemical& query) {
  if (query.isNull()) return false;
  GVector<Chemical> points;
  GVector<S_BO_EX> pairs;
  query->splitFragmentsPh4_2D(points, pairs);
  return pharmMatch2D(points, pairs, mark);
}

bool ChemicalData::pharmMatch2D(const GVector<Chemical>& points, const GVector<S_BO_EX>& pairs,
                                uint32_t mark) {
  using namespace pharm2d_cpp;
  int n = nAtoms(), f = points.size();
  if (mark) clearAtomBits(this, mark);
  if (n > kPh4MaxTargetAtoms || pairs.size() < f * f) return false;
  std::vector<int> mult = multiplicities(points);
  clearAtomBits(this, kLatest);
  S_PH4_2D_STATE st;
  st.nPoints = f;
  st.anchors = GVector<GVector<NumVector<int>>>(f);
  st.atoms = GVector<GVector<NumVector<int>>>(f);
  st.globalIndex = GVector<NumVector<int>>(f);
  st.pairs = pairs.data();
  std::map<std::vector<int>, int> global;
  bool enough = true;
  for (int k = 0; k < f && enough; ++k) {
    ChemicalData* p = points[k].data();
    if (p && p->nAtoms()) findOccurrences(this, p, k, st, global);
    // A multiplicity is at least 1, as each point equals itself, so a null or empty point, which
    // gets no occurrences, ends the match here.
    enough = st.atoms[k].size() >= mult[size_t(k)];
  }
  st.nGlobal = int(global.size());
  bool matched = false;
  if (enough && n > 0) {
    Matrix dist;
    std::vector<S_BO_EX> paths;
    if (!targetDistances(this, dist, paths)) return false;
    // The anchors of each global occurrence, from its first appearance.
    std::vector<const NumVector<int>*> anchorsOf(size_t(st.nGlobal), nullptr);
    for (int k = 0; k < f; ++k)
      for (int j = 0; j < st.globalIndex[k].size(); ++j)
        if (!anchorsOf[size_t(st.globalIndex[k][j])])
          anchorsOf[size_t(st.globalIndex[k][j])] = &st.anchors[k][j];
    S_BO_EX zero;
    std::memset(zero.bytes, 0, sizeof zero.bytes);
    // The diagonal stays zero, and anchors of equal global index need no entry of their own.
    // Computing each pair once here spares the backtracking from repeating the anchor comparison.
    st.occurrencePairs = GVector<S_BO_EX>(st.nGlobal * st.nGlobal, zero);
    for (int i = 0; i < st.nGlobal; ++i)
      for (int j = i + 1; j < st.nGlobal; ++j) {
        S_BO_EX r = minfragDist(*anchorsOf[size_t(i)], *anchorsOf[size_t(j)], dist.get(),
                                paths.data(), n);
        st.occurrencePairs.setAt(i * st.nGlobal + j, r);
        st.occurrencePairs.setAt(j * st.nGlobal + i, r);
      }
    // A successful search returns with its kChosen bits still set, so leftovers of an earlier
    // match must be cleared or their atoms would look taken.
    clearAtomBits(this, kChosen | kChosenScratch);
    // A fresh matrix is needed because mkdmt has worked on the first one, while findPath is given
    // the adjacency.
    Matrix adjacency(M(255, false, 0, 0));
    if (!adjacency) return false;
    st.adjacency = adjacency.get();
    st.chosenMark = kChosen;
    matched = chem_ph4_match2D(0, this, st);
  } else if (enough) {
    matched = f == 0;
  }
  if (mark) {
    clearAtomBits(this, mark);
    if (matched) setMark(this, st, mark);
  }
  return matched;
}

// The descriptor belongs to the closest anchor pair. With anchors {2, 5} against {9} and distances
// 4 and 3, it holds distance 3 and the counters of path 5-9. On a tie the first pair met wins. An
// empty list yields distance 255 and zero counters.
S_BO_EX minfragDist(const NumVector<int>& a, const NumVector<int>& b, const uint8_t* distances,
                    const S_BO_EX* paths, int n) {
  S_BO_EX best;
  std::memset(best.bytes, 0, sizeof best.bytes);
  best.bytes[0] = 255;
  // Starting at 256 lets even a distance of 255 be accepted, so the path counters are then copied
  // as well.
  int bestDistance = 256;
  for (int j = 0; j < b.size(); ++j)
    for (int i = 0; i < a.size(); ++i) {
      size_t at = size_t(a[i]) * size_t(n) + size_t(b[j]);
      int d = distances[at];
      if (d >= bestDistance) continue;
      bestDistance = d;
      best = paths[at];
      best.bytes[0] = uint8_t(d);
      for (int c = 1; c < 12; c += 2) best.bytes[c] = 0;
    }
  return best;
}

// Depth-first search over the points in order. On entry st.chosen holds one occurrence for each
// point below k, and their atoms carry chosenMark. The first complete assignment ends the search
// and is left in st.chosen for the caller to mark.
bool chem_ph4_match2D(int k, ChemicalData* target, S_PH4_2D_STATE& st) {
  using namespace pharm2d_cpp;
  if (k == st.nPoints) return true;
  int n = target->nAtoms(), f = st.nPoints;
  const GVector<NumVector<int>>& occ = st.atoms[k];
  for (int j = 0; j < occ.size(); ++j) {
    const NumVector<int>& atoms = occ[j];
    bool taken = false;
    for (int i = 0; i < atoms.size() && !taken; ++i)
      taken = (target->atom(atoms[i]).flags & st.chosenMark) != 0;
    if (taken) continue;
    std::vector<uint8_t> blocked(size_t(n), 0);
    for (int i = 0; i < n; ++i) blocked[size_t(i)] = (target->atom(i).flags & st.chosenMark) != 0;
    bool ok = true;
    for (int m = 0; m < k && ok; ++m) {
      const S_BO_EX& rec = st.pairs[m * f + k];
      // A zero minimum distance stands for "no distance bond", so such a pair is limited only by
      // the rule that occurrences may not share atoms.
      if (rec.bytes[0] == 0) continue;
      int gm = st.globalIndex[m][st.chosen[m]], gk = st.globalIndex[k][j];
      const S_BO_EX& t = st.occurrencePairs[gm * st.nGlobal + gk];
      if (!meetsRecord(t, rec)) {
        ok = false;
        break;
      }
      const NumVector<int>& mine = st.atoms[m][st.chosen[m]];
      for (int i = 0; i < atoms.size(); ++i) blocked[size_t(atoms[i])] = 1;
      for (int i = 0; i < mine.size(); ++i) blocked[size_t(mine[i])] = 1;
      ok = clearPath(target, st.anchors[k][j], st.anchors[m][st.chosen[m]], blocked,
                     st.adjacency);
    }
    if (!ok) continue;
    st.chosen.append(j);
    for (int i = 0; i < atoms.size(); ++i) target->atom(atoms[i]).flags |= st.chosenMark;
    if (chem_ph4_match2D(k + 1, target, st)) return true;
    // Clearing the bits restores the exact earlier state, because the taken test has ensured that
    // none of these atoms was marked by a lower level.
    for (int i = 0; i < atoms.size(); ++i) target->atom(atoms[i]).flags &= ~st.chosenMark;
    st.chosen.removeLast();
  }
  return false;
}

// Each pair is (current value, number of values), and index 0 turns fastest. With sizes 2 and 3,
// (0,0) goes to (1,0), then (0,1), and so on. The all-zero start must be used before the first
// call: it gives five true returns for six combinations, then false with every counter back at 0.
bool enumarationGetNext(GVector<KivPair<int, int>>& counters) {
  int n = counters.size();
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    KivPair<int, int>& c = counters.r(i);
    if (++c.first < c.second) return true;
    c.first = 0;
  }
  return false;
}
