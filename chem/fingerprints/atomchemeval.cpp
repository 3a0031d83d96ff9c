// AtomChemEval: the atom functions of the expression evaluator (mass,
// hydrogens, name, colour, acceptor and donor properties, stereo, ring
// data, element, valence, hybridisation, position, aromaticity and the
// attachment-point mark of the bound atom), and the acceptor and donor
// rules that the chemical counts of ChemEval share.
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/chemeval.h"
#include "chem/model/chemdata.h"
#include "chem/model/elements.h"

// The function names, in identifier order.
const char* const AtomChemEval_funcList[] = {
    "Mass",     "NofHeavyBonds", "NofHydrogens", "Name",     "Color",     "HBA",      "HBD",
    "Chiral",   "nRng",          "Code",         "IsOrganic", "Valency",  "Hyb",      "AtomNum",
    "Aromatic", "AtomRings",     "isAPO",        "HBA_lpair", "HBD_lpair", nullptr};

namespace atomchemeval_cpp {

KivStringVector atomFunctionNames(const char* const* names) {
  KivStringVector v;
  v.copyFromList(names);
  return v;
}

// The colour field is divided by 65533, not 65535: only the top values
// read as 1.
const int kColorDivisor = 65533;

bool isOrganicElement(int code) {
  switch (code) {
    case 1: case 6: case 7: case 8: case 9: case 15: case 16:
    case 17: case 34: case 35: case 53: case 85: return true;
    default: return false;
  }
}

double averageMass(const S_KIV_AT& a) {
  int e = a.element();
  double m = e >= 0 && e < EL_COUNT ? Elements[e].avgWeight : 0.0;
  return m + a.massDiff;
}

// The four ring-size bytes before the first zero one.
int ringCount(const S_KIV_AT& a) {
  int n = 0;
  while (n < 4 && a.ringSize(n) != 0) ++n;
  return n;
}

// R-group atoms by their R number, every other atom by its symbol.
KivString displayName(const S_KIV_AT& a) {
  int code = a.element();
  if (code == EL_RGROUP && a.common.rgroupNum) code = EL_R1;
  return a.common.atomName(code, false);
}

// 1-based position of the atom among the chemical's atoms; 0 when it is
// not one of them.
int atomNumber(const S_KIV_AT* a, const ChemicalData* c) {
  if (!c || c->nAtoms() == 0) return 0;
  const S_KIV_AT* first = &c->atom(0);
  if (a < first || a > first + (c->nAtoms() - 1)) return 0;
  return int(a - first) + 1;
}

KivVariant atomRings(const S_KIV_AT* a, const ChemicalData* c) {
  KivVariantVector rings;
  if (c) {
    NumVector<int> found = c->findAtomRings(a);
    for (int k = 0; k < found.size(); ++k) rings.append(KivVariant(found[k]));
  }
  return KivVariant(rings);
}

}  // namespace atomchemeval_cpp

using namespace atomchemeval_cpp;

KivStringVector AtomChemEval::funcList = atomFunctionNames(AtomChemEval_funcList);

AtomChemEval::AtomChemEval() {}

AtomChemEval::AtomChemEval(int flagWord) : KivEval(flagWord) {}

AtomChemEval::~AtomChemEval() {}

int AtomChemEval::stereoCode(const S_KIV_AT& a) {
  bool s = (a.flags & AT_CHIR_S) != 0, r = (a.flags & AT_CHIR_R) != 0;
  return s && r ? 3 : s ? 1 : r ? 2 : 0;
}

bool AtomChemEval::isAcceptor(const S_KIV_AT& a) {
  int nh = a.nNbr + a.H(false);
  switch (a.element()) {
    case EL_O: return true;
    case EL_N: return (a.hyb == 1 && nh <= 1) || (a.hyb == 2 && nh <= 2) || (a.hyb == 3 && nh <= 3);
    case EL_S: return nh <= 3;
    default: return false;
  }
}

bool AtomChemEval::isDonor(const S_KIV_AT& a) {
  int e = a.element();
  return e != EL_C && e != EL_H && a.common.charge >= 0 && a.H(true) >= 1;
}

int AtomChemEval::acceptorPairs(const S_KIV_AT& a) {
  if (!isAcceptor(a)) return 0;
  int nh = a.nNbr + a.H(false);
  if (a.hyb == 2) {
    int r = 3 - nh;
    return r > 1 ? r : 1;
  }
  if (a.hyb == 3) {
    int r = 4 - nh;
    return r <= 0 ? r : 1;
  }
  return 1;
}

int AtomChemEval::donorHydrogens(const S_KIV_AT& a) { return isDonor(a) ? a.H(true) : 0; }

KivStringVector AtomChemEval::supportedFunctions() const { return funcList; }

KivVariant AtomChemEval::funcI(int index, const KivVariantVector& args) const {
  // Nothing is bound while a parse runs: no call may fold to a constant.
  if ((flags & ParsingFlag) || !atom) return KivVariant();
  const S_KIV_AT& a = *atom;
  switch (index) {
    case Mass: return KivVariant(averageMass(a));
    case NofHeavyBonds: return KivVariant(int(a.nNbr) - int(a.nHNbr));
    case NofHydrogens: return KivVariant(a.H(true));
    case Name: return KivVariant(displayName(a));
    case Color: return KivVariant(int(a.tolerance) / kColorDivisor);
    case HBA: return KivVariant(isAcceptor(a) ? 1 : 0);
    case HBD: return KivVariant(isDonor(a) ? 1 : 0);
    case Chiral: return KivVariant(stereoCode(a));
    case NRng: return KivVariant(ringCount(a));
    case Code: return KivVariant(a.element());
    case IsOrganic: return KivVariant(isOrganicElement(a.element()));
    case Valency: return KivVariant(a.V());
    case Hyb: return KivVariant(int(a.hyb));
    case AtomNum: return KivVariant(atomNumber(atom, chemical));
    case Aromatic: return KivVariant((a.flags & AT_AROMATIC) != 0);
    case AtomRings: return atomRings(atom, chemical);
    case IsAPO: return KivVariant((a.flags & AT_APO) != 0);
    case HBALpair: return KivVariant(acceptorPairs(a));
    case HBDLpair: return KivVariant(donorHydrogens(a));
    default: return KivEval::funcI(index, args);
  }
}

int AtomChemEval::funcHash(const KivString& name, int, KivVariantType& type) {
  for (int i = 0; i < funcList.size(); ++i)
    if (name == funcList[i]) return i;
  type = KV_Null;
  return UnknownName;
}

KivVariant AtomChemEval::evalAtom(S_KIV_AT* a, ChemicalData* c) {
  atom = a;
  chemical = c;
  return eval();
}
