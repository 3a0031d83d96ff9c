// The least form of atom selection (aselection) that the fragment
// operations need, until the selections family of the structure model is
// built and replaces this file: the chemical of the atoms whose flags meet
// a mask and the bonds between them.
#include "chem/model/chemdata.h"

namespace selection_services_cpp {

// Moves the arrays and rings of src into dst, whose own are released.
void takeContents(ChemicalData& dst, ChemicalData& src) {
  dst.freeData();
  dst.atoms = src.atoms;
  dst.bonds = src.bonds;
  dst.atomLists = src.atomLists;
  dst.texts = src.texts;
  src.atoms = nullptr;
  src.bonds = nullptr;
  src.atomLists = nullptr;
  src.texts = nullptr;
  dst.props = src.props;
  dst.clearStoredInfo();
  dst.copyRingsFrom(&src);
  dst.nFrags = src.nFrags;
}

}  // namespace selection_services_cpp

Chemical ChemicalData::aselection(uint32_t mask, bool reprocess, bool keepProps, bool inPlace,
                                  int) {
  int n = nAtoms();
  ChemicalData* out = new ChemicalData();
  Chemical held(out);
  GVector<int> newIndex(n, -1);
  for (int i = 0; i < n; ++i) {
    if (!(atom(i).flags & mask)) continue;
    newIndex.r(i) = out->nAtoms();
    out->addAtom(atom(i));
  }
  for (int k = 0; k < nBonds(); ++k) {
    S_BO b = bond(k);
    if (b.atomA >= n || b.atomB >= n) continue;
    int a = newIndex[b.atomA], c = newIndex[b.atomB];
    if (a < 0 || c < 0) continue;
    b.atomA = uint16_t(a);
    b.atomB = uint16_t(c);
    out->addBond(b);
  }
  // Query lists follow their atoms; an atom whose list stays behind loses
  // its index, so that no index points past the new list array.
  for (int i = 0; i < out->nAtoms(); ++i) out->atom(i).alsIndex = 0;
  for (int l = 0; atomLists && l < atomLists->count; ++l) {
    S_ALS list = (*atomLists)[l];
    int old = list.atom - 1;
    if (old < 0 || old >= n || newIndex[old] < 0) continue;
    list.atom = uint16_t(newIndex[old] + 1);
    out->addALS(list);
    out->atom(newIndex[old]).alsIndex = uint16_t(out->atomLists->count);
  }
  if (keepProps) out->props = props;
  out->setDim(dim(), false);
  if (reprocess) out->processChemical_new(true);
  else out->calcConnectivity(0);
  if (!inPlace) return held;
  selection_services_cpp::takeContents(*this, *out);
  ++refCount;
  return Chemical(this);
}
