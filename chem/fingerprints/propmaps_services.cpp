// Least form of the pharmacophore classes of an atom that the property
// maps read (acceptor, donor-and-acceptor, pharmacophore class), until the
// pharmacophore point types are built and replace this file with their
// atom rules.
#include "chem/fingerprints/propmaps.h"
#include "chem/model/chemrecords.h"

namespace propmaps_services_cpp {

int connections(const S_KIV_AT* a) { return a->nNbr + a->H(false); }

bool acceptor(const S_KIV_AT* a) {
  switch (a->element()) {
    case EL_O: return true;
    case EL_N: {
      int x = connections(a);
      return (a->hyb == 1 && x <= 1) || (a->hyb == 2 && x <= 2) || (a->hyb == 3 && x <= 3);
    }
    case EL_S: return connections(a) <= 3;
    default: return false;
  }
}

bool hydrophobic(const S_KIV_AT* a) {
  switch (a->element()) {
    case EL_C:
      for (int k = 0; k < a->nNbr; ++k) {
        int e = a->nbr[k]->element(), t = a->nbrType(k);
        if ((e == EL_O && t == 2) || (e == EL_N && t == 3)) return false;
      }
      return true;
    case 15: case 17: case 35: case 53: return true;
    case EL_S: return a->hyb == 3;
    default: return false;
  }
}

}  // namespace propmaps_services_cpp

unsigned short prop_hba(const S_KIV_AT* a) { return propmaps_services_cpp::acceptor(a) ? 1 : 0; }

unsigned short prop_hbda(const S_KIV_AT* a) {
  return propmaps_services_cpp::acceptor(a) && a->common.charge >= 0 && a->H(true) > 0 ? 1 : 0;
}

unsigned short prop_ph4(const S_KIV_AT* a) {
  if (prop_hbda(a)) return 1;
  if (prop_hba(a)) return 2;
  if (prop_hbd(a)) return 3;
  if (a->flags & AT_AROMATIC) return 4;
  return propmaps_services_cpp::hydrophobic(a) ? 5 : 0;
}
