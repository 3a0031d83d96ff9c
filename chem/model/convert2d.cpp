// Conversion of a chemical to a 2D depiction: convertTo2D replaces the
// coordinates in place (hydrogens removed unless kept, a new layout), as2D
// gives a converted copy and leaves the source alone.
#include "chem/model/chemdata.h"

void ChemicalData::convertTo2D(bool normalise, bool) {
  // Each atom's own index, so that callers can map the result back; the
  // next perception recomputes the field from the query lists.
  for (int i = 0; i < nAtoms(); ++i) atom(i).alsIndex = uint16_t(i);
  if (normalise) replaceAfterVek();
  // [From 3D: cis/trans and chirality read from the coordinates before they
  // are replaced, once the stereo families are built.]
  if (!(flags & CH_KEEP_HYDROGENS)) removeHydrogens(false, true, false, nullptr);
  setDim(2, true);
  nice_form(0, nullptr);
  // [With centres labelled R or S before the conversion: the chiral flag
  // unless a meso form, wedges drawn for the centres, and chirality again
  // after a 3D source, once the chirality and wedge families are built.]
  updateSites();
}

ChemicalData* ChemicalData::as2D() const {
  ChemicalData* copy = new ChemicalData(*this);
  copy->name = name;
  copy->convertTo2D(true, false);
  return copy;
}
