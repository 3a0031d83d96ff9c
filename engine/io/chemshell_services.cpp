// Least forms of the chemistry layer's reaction and RD file readers, and
// the least owner of chemical items that tables of chemicals need to free
// their cells.
#include "engine/io/chemshell_services.h"

#include "chem/chemical.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "tables/pitem.h"

S_VATB* reactiontable_from_rdfile(const char*, long long, const char*) { return notSupported(), nullptr; }

S_VATB* reactiontable_from_molfile(const char*, long long, const char*) { return notSupported(), nullptr; }

namespace chemshell_services {

void* defaultChemical() { return notSupported(), nullptr; }

// Chemicals are copied on write: a copy is one more reference.
void* shareChemical(const void* item) {
  ChemicalData* d = const_cast<ChemicalData*>(static_cast<const ChemicalData*>(item));
  if (d) d->refCount++;
  return d;
}

// The handle adopts the item's reference and drops it.
void releaseChemical(void* item) { Chemical dropped(static_cast<ChemicalData*>(item)); }

const S_PITEM_OWNER kChemicalOwner = {defaultChemical, shareChemical, releaseChemical, nullptr, nullptr,
                                      nullptr,         nullptr,       nullptr,         nullptr, nullptr};

}  // namespace chemshell_services

void installChemicalItems() {
  if (!pitem_owner(PT_MOL)) pitem_set_owner(PT_MOL, &chemshell_services::kChemicalOwner);
}
