// Least form of hydrogen removal, until the hydrogens family of the
// structure model is built and replaces this file: what the 2D conversion
// needs of removeHydrogens. The wedges of the result are not redrawn here;
// that step comes with the wedge-bond family.
#include "chem/model/chemdata.h"

namespace hydrogens_services_cpp {

// Elements that always stay: the organic and main-group non-metals and the
// noble gases.
bool alwaysKept(int e) {
  return e == 2 || (e >= 5 && e <= 10) || (e >= 14 && e <= 18) || (e >= 32 && e <= 36) ||
         (e >= 51 && e <= 54) || (e >= 84 && e <= 86);
}

// Exactly one of the chirality labels S and R.
bool oneLabel(const S_KIV_AT& a) {
  return bool(a.flags & AT_CHIR_S) != bool(a.flags & AT_CHIR_R);
}

// Neighbours of a outside rings: its neighbours minus its ring-bond slots.
int chainNeighbours(const S_KIV_AT& a) {
  int ring = 0;
  for (int k = 0; k < a.nNbr && k < 8; ++k)
    if ((a.nbrBondFlags >> (4 * k)) & 8u) ++ring;
  return a.nNbr - ring;
}

// Whether hydrogen h stays; a removed hydrogen on one neighbour without
// flags of its own is counted on that neighbour.
bool keepHydrogen(S_KIV_AT& h, bool dropStereo) {
  if (h.ringSizes != 0) return true;
  S_KIV_AT* n = (h.nNbr == 1 && h.nbr) ? h.nbr[0] : nullptr;
  if (n && !dropStereo && oneLabel(*n) && chainNeighbours(*n) == 1) return true;
  if (n && h.flags == 0) {
    if (n->hStored < 15) n->hStored = uint8_t(n->hStored == 0 ? 2 : n->hStored + 1);
    n->common.hAtLeast = 1;
  }
  return false;
}

}  // namespace hydrogens_services_cpp

ChemicalData* ChemicalData::removeHydrogens(bool dropStereo, bool inPlace, bool dropMetals,
                                            int* removed) {
  using namespace hydrogens_services_cpp;
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).flags &= ~AT_VISITED;
  GVector<char> keep(n, 1);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    int e = a.element();
    bool stays = e == EL_H ? keepHydrogen(a, dropStereo) : (alwaysKept(e) || !dropMetals);
    keep.r(i) = stays;
    any |= !stays;
  }
  if (!any) return this;
  // Marked after judging, so that the mark does not count as a flag of a
  // hydrogen judged later.
  for (int i = 0; i < n; ++i)
    if (keep[i]) atom(i).flags |= AT_VISITED;
  Chemical kept = aselection(AT_VISITED, dropMetals, true, inPlace, 0);
  ChemicalData* out = kept.data();
  for (int i = 0; i < out->nAtoms(); ++i) out->atom(i).flags &= ~AT_VISITED;
  if (removed) *removed = n - out->nAtoms();
  if (inPlace) return this;
  ++out->refCount;  // the caller's reference, kept past the handle
  return out;
}
