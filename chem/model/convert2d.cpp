// Conversion of a chemical to a 2D depiction: convertTo2D replaces the
// coordinates in place (hydrogens removed unless kept, a new layout,
// wedges for the labelled centres), as2D gives a converted copy and leaves
// the source alone.
#include "chem/model/chemdata.h"

void ChemicalData::convertTo2D(bool normalise, bool) {
  // Each atom's own index, so that callers can map the result back; the
  // next perception recomputes the field from the query lists.
  for (int i = 0; i < nAtoms(); ++i) atom(i).alsIndex = uint16_t(i);
  if (normalise) replaceAfterVek();
  // From 3D, stereo is read from the coordinates before they are replaced.
  bool from3D = dim() == 3;
  if (from3D) {
    assignCisTrans();
    autoAssignChirality(nullptr, nullptr, 0, 0);
  }
  int labelled = 0;
  for (int i = 0; i < nAtoms(); ++i) {
    uint32_t chir = atom(i).flags & (AT_CHIR_R | AT_CHIR_S);
    labelled += chir == AT_CHIR_R || chir == AT_CHIR_S;
  }
  if (!(flags & CH_KEEP_HYDROGENS)) removeHydrogens(false, true, false, nullptr);
  setDim(2, true);
  nice_form(0, nullptr);
  if (labelled != 0) {
    if (!isMesoForm()) flags |= CH_CHIRAL;
    autoAssignChiralBonds2D(false);
    if (from3D) autoAssignChirality(nullptr, nullptr, 0, 0);
  }
  updateSites();
}

ChemicalData* ChemicalData::as2D() const {
  ChemicalData* copy = new ChemicalData(*this);
  copy->name = name;
  copy->convertTo2D(true, false);
  return copy;
}
