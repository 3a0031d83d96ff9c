// Scaffold cutting and linkers: orienting the cut bonds of a 3D object,
// splitting off the groups outside the cuts, and attaching groups to a
// new core at its R-group positions.
#include "chem/shell/recore.h"

#include <cfloat>
#include <cstdlib>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/chemhandles.h"  // _CUTDIR_
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"

namespace recore_cpp {

const unsigned kBondKept = 0x8;            // bond counted for distances
const unsigned kBondFixed = 0x10000000u;   // cut bond, direction fixed
const unsigned kAtReached = 0x100;         // atom of the groups
const uint8_t kUnreachable = 255;

// The object's atoms as a chemical in object order, hydrogens kept, in 3D;
// atoms[i] is the object atom of chemical atom i.
struct Working {
  Chemical chem;
  std::vector<S_AT*> atoms;
};

bool buildWorking(S_OB* object, Working& w) {
  if (!object) return false;
  S_ATLI list;
  std::vector<int> map;
  w.chem = chemical_from_as_li(1u, object, nullptr, &map, false, HM_KEEP, &list, CF_NOSORT | CF_KEEP3D, nullptr,
                               nullptr);
  if (w.chem.isNull() || w.chem->nAtoms() == 0) return false;
  w.atoms.assign(size_t(w.chem->nAtoms()), nullptr);
  for (int i = 0; i < w.chem->nAtoms() && i < static_cast<int>(map.size()); i++) {
    const int k = map[size_t(i)];
    if (k >= 0 && k < static_cast<int>(list.size())) w.atoms[size_t(i)] = list[size_t(k)];
  }
  return true;
}

bool hasCutDir(const S_AT* a) { return a && a->extra && a->extra->fields.contains(_CUTDIR_); }

void dropCutDir(S_AT* a) {
  if (hasCutDir(a)) a->extra->fields.remove(_CUTDIR_);  // a shared map is copied by the write
}

void setCutDir(S_AT* a) {
  S_ML* ml = a->re ? a->re->ml : nullptr;
  if (!a->extra) a->extra = new (ml) AtomExtra(ml);
  a->extra->fields[_CUTDIR_] = KivVariant();
}

// A cut bond from a0 (outer) to a1 (inner).
struct Cut {
  int a0, a1;
  bool fixed;
  void reverse() { std::swap(a0, a1); }
};

// Orients every pair of cut bonds so that their inner ends lie nearer to
// each other than their outer ends; false on a conflict. All pairs are
// still processed after one.
bool orientCuts(std::vector<Cut>& cuts, const uint8_t* d, int n) {
  auto D = [&](int i, int j) { return int(d[size_t(i) * size_t(n) + size_t(j)]); };
  bool conflict = false;
  for (size_t p = 0; p < cuts.size(); p++) {
    for (size_t q = p + 1; q < cuts.size(); q++) {
      Cut& P = cuts[p];
      Cut& Q = cuts[q];
      const int near = D(P.a1, Q.a1), far = D(P.a0, Q.a0);
      if (near < far) {
      } else if (!P.fixed && D(P.a0, Q.a1) < D(P.a1, Q.a0)) {
        P.reverse();
      } else if (Q.fixed) {
        conflict = true;
        continue;
      } else if (D(P.a1, Q.a0) < D(P.a0, Q.a1)) {
        Q.reverse();
      } else if (P.fixed || far >= near) {
        conflict = true;
        continue;
      } else {
        P.reverse();
        Q.reverse();
      }
      P.fixed = Q.fixed = true;
    }
  }
  return !conflict;
}

// Whether the object atoms of the bond name each other as cut points.
bool cutBond(const Working& w, const S_BO& b) { return isCutBond(w.atoms[b.atomA], w.atoms[b.atomB]); }

// Some outer atom still reaches another cut's inner atom without the cut
// bonds: the groups are not separated by the cuts.
bool groupsJoined(const ChemicalData* c, const std::vector<Cut>& cuts) {
  uint8_t* d = c->D(false, 0, kBondKept);
  if (!d) return true;
  const size_t n = size_t(c->nAtoms());
  bool joined = false;
  for (size_t p = 0; p < cuts.size() && !joined; p++)
    for (size_t q = p + 1; q < cuts.size() && !joined; q++)
      joined = d[size_t(cuts[p].a0) * n + size_t(cuts[q].a1)] != kUnreachable ||
               d[size_t(cuts[p].a1) * n + size_t(cuts[q].a0)] != kUnreachable;
  std::free(d);
  return joined;
}

// The linker atoms that take a group: R labels, R points and attachment
// points.
bool takesGroup(const S_KIV_AT& a) {
  const int e = a.element();
  return (e >= 121 && e <= 139) || a.common.rgroupNum || (a.flags & AT_APO);
}

// The groups atom nearest to the point; the first of strictly smaller
// distance wins.
int nearestAtom(const ChemicalData* c, const S_KIV_AT& to) {
  int best = -1;
  float bestD = FLT_MAX;
  for (int i = 0; i < c->nAtoms(); i++) {
    const S_KIV_AT& a = c->atom(i);
    const float dx = a.x - to.x, dy = a.y - to.y, dz = a.z - to.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

}  // namespace recore_cpp

using namespace recore_cpp;

bool recore_setCutDirs(S_OB* object) {
  Working w;
  if (!buildWorking(object, w)) return false;
  ChemicalData* c = w.chem.data();
  std::vector<Cut> cuts;
  for (int i = 0; i < c->nBonds(); i++) {
    const S_BO& b = c->bond(i);
    dropCutDir(w.atoms[b.atomA]);
    dropCutDir(w.atoms[b.atomB]);
    if (cutBond(w, b)) cuts.push_back(Cut{b.atomA, b.atomB, false});
  }
  if (cuts.size() < 2) return false;
  uint8_t* d = c->D(false, 0, 0);
  if (!d) return false;
  const bool ok = orientCuts(cuts, d, c->nAtoms());
  std::free(d);
  if (!ok) return false;
  for (const Cut& k : cuts)
    if (k.fixed && w.atoms[size_t(k.a0)]) setCutDir(w.atoms[size_t(k.a0)]);
  return true;
}

Chemical recore_splitGroups(S_OB* object, int slot) {
  Working w;
  if (!buildWorking(object, w)) return Chemical();
  ChemicalData* c = w.chem.data();
  std::vector<Cut> cuts;
  for (int i = 0; i < c->nBonds(); i++) {
    S_BO& b = c->bond(i);
    b.flags |= kBondKept;
    if (!cutBond(w, b)) continue;
    b.flags = (b.flags & ~kBondKept) | kBondFixed;
    const bool dirA = hasCutDir(w.atoms[b.atomA]), dirB = hasCutDir(w.atoms[b.atomB]);
    if (dirA == dirB) return Chemical();
    if (dirB) std::swap(b.atomA, b.atomB);
    recore_checkBond(c, &b);
    cuts.push_back(Cut{b.atomA, b.atomB, true});
  }
  c->processChemical_new(true);
  if (cuts.size() < 2) return Chemical();
  // Perception keeps its own scratch bits on bonds: the marks are set
  // again before the distances are taken.
  for (int i = 0; i < c->nBonds(); i++) {
    S_BO& b = c->bond(i);
    if (b.flags & kBondFixed) b.flags &= ~kBondKept;
    else b.flags |= kBondKept;
  }
  if (groupsJoined(c, cuts)) return Chemical();
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~kAtReached;
  for (const Cut& k : cuts) c->atom(k.a1).flags |= kAtReached;
  for (const Cut& k : cuts) c->DFS(c->nAtoms(), &c->atom(k.a0), 0, kAtReached, nullptr, nullptr, 0, 0, c->nAtoms());
  const uint32_t bit = slot >= 0 && slot < 32 ? 1u << slot : 0u;
  for (const Cut& k : cuts) {
    const S_AT* inner = w.atoms[size_t(k.a1)];
    if (!inner || !(inner->selMask & bit)) c->atom(k.a1).flags &= ~kAtReached;
  }
  // A core bond between two stubs (inner atoms next to each other) would
  // join two groups into one and close a ring on the linker they go to.
  std::vector<char> inner(size_t(c->nAtoms()), 0);
  for (const Cut& k : cuts) inner[size_t(k.a1)] = 1;
  for (int i = 0; i < c->nBonds(); i++) {
    S_BO& b = c->bond(i);
    if (inner[b.atomA] && inner[b.atomB] && !(b.flags & kBondFixed)) b.flags &= ~kBondKept;
  }
  return c->aselection(kAtReached, false, false, false, kBondKept | kBondFixed);
}

bool recore_checkCuttingPoints(S_OB* object) { return !recore_splitGroups(object, 0).isNull(); }

ChemicalData* recore_insertLinker(const Chemical& groups, const Chemical& linker) {
  if (groups.isNull() || linker.isNull()) return nullptr;
  ChemicalData* result = new ChemicalData(*linker.data());
  std::vector<int> self, other;
  if (groups->nAtoms() > 0) {
    for (int i = 0; i < result->nAtoms(); i++) {
      if (!takesGroup(result->atom(i))) continue;
      self.push_back(i);
      other.push_back(nearestAtom(groups.data(), result->atom(i)));
    }
  }
  if (!self.empty()) {
    // The join marks the other chemical's atoms: the caller's groups stay as they are.
    Chemical g = groups.makeCopy();
    result->attachChemical(static_cast<int>(self.size()), self.data(), other.data(), g.data(), false, true, true);
  }
  return result;
}
