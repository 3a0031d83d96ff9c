// The pharmacophore point types: the default table, the atom rules for
// acceptors, donors, charge centres and hydrophobic atoms, the predicates
// that mark the atoms of a type, the property-map classes, and the
// lookups between a type's SMARTS and its point atom text. The default
// types are built once per process and never change afterwards.
#include "chem/fingerprints/ph4types.h"

#include "chem/fingerprints/propmaps.h"  // prop_hbd
#include "chem/model/chemdata.h"

const S_PH4_TYPE_ROW DefaultPh4Types[] = {
    {"Negative", "C(~[O;D1])~[O;D1]", "[Qn]", "Negatively charged", EL_PH4_NEGATIVE, 1, 0,
     "#87cefa", 1.0f, 0, ph4_isNeg_C},
    {"Negative", "P(~[O;D1])(~[O;D1])(~[O;D1])~*", "[Qn]", "Negatively charged",
     EL_PH4_NEGATIVE, 1, 0, "#87cefa", 1.0f, 0, ph4_isNeg_S},
    {"Negative", "S(~[O;D1])(~[O;D1])(~*)~*", "[Qn]", "Negatively charged", EL_PH4_NEGATIVE, 1,
     0, "#87cefa", 1.0f, 0, ph4_isNeg_P},
    {"Positive", "[N;D3;$(N(-[*;^3])(-[*;^3])-[*;^3])]", "[Qp]", "Positively charged",
     EL_PH4_POSITIVE, 1, 0, "#fa8072", 1.0f, 0, ph4_isPos},
    // Secondary and primary amines: found by the row above already.
    {"Positive", "[N;D2;$(N(-[*;^3])-[*;^3])]", "[Qp]", "Positively charged", EL_PH4_POSITIVE,
     1, 0, "#fa8072", 1.0f, 0, ph4_false},
    {"Positive", "[N;D1;$(N-[*;^3])]", "[Qp]", "Positively charged", EL_PH4_POSITIVE, 1, 0,
     "#fa8072", 1.0f, 0, ph4_false},
    {"Positive", "C(~[N;D1])~[N;D1]", "[Qp]", "Positively charged", EL_PH4_POSITIVE, 1, 0,
     "#fa8072", 1.0f, 0, ph4_isPosAmidine},
    {"HBA", "[O,S&v2,N&^2&X2,N&^1&X1,N&^3&X3]", "[Qa]", "Hydrogen bond acceptor",
     EL_PH4_ACCEPTOR, 0, 0, "#98fb98", 1.0f, 1, ph4_isHBA},
    {"HBD", "[!C;!H0]", "[Qd]", "Hydrogen bond donor", EL_PH4_DONOR, 0, 0, "#ee82ee", 1.0f, 1,
     ph4_isHBD},
    // "a" selects the ring form: one point at the centre of each aromatic ring.
    {"Aromatic", "a", "[Qm]", "Aromatic", EL_PH4_AROMATIC, 1, 1, "#ffa500", 1.0f, 1, nullptr},
    {"Hydrophobic", "[C&!$(C=O)&!$(C#N),S&^3,#17,#15,#35,#53]", "[Qh]", "Hydrophobic",
     EL_PH4_HYDROPHOBIC, 1, 1, "#e0ffff", 1.0f, 0, ph4_isHydrophobic},
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0.0f, 0, nullptr},
};

GVector<Ph4TypeDesc> ChemicalData::defPh4Types;

namespace ph4types_cpp {

constexpr int kP = 15, kCl = 17, kBr = 35, kI = 53;

// Neighbour count minus the explicit hydrogen neighbours.
int heavyDegree(const S_KIV_AT& a) { return int(a.nNbr) - int(a.nHNbr); }

// Neighbours plus implicit hydrogens.
int connections(const S_KIV_AT& a) { return int(a.nNbr) + a.H(false); }

S_KIV_AT* neighbour(const S_KIV_AT& a, int k) { return a.nbr ? a.nbr[k] : nullptr; }

// A neighbour of the element whose heavy degree is 1, by a bond of any order.
bool isTerminal(const S_KIV_AT* b, int element) {
  return b && b->element() == element && heavyDegree(*b) == 1;
}

int countTerminal(const S_KIV_AT& a, int element) {
  int n = 0;
  for (int k = 0; k < a.nNbr; ++k) n += isTerminal(neighbour(a, k), element);
  return n;
}

void markTerminal(S_KIV_AT& a, int element, uint32_t mask) {
  for (int k = 0; k < a.nNbr; ++k) {
    S_KIV_AT* b = neighbour(a, k);
    if (isTerminal(b, element)) b->flags |= mask;
  }
}

bool isDonor(const S_KIV_AT& a) { return prop_hbd(&a) != 0; }

// The first default type whose field (chosen by the member pointer)
// equals the text byte for byte; a null text equals only a null field.
const Ph4TypeDesc* findType(const KivString& text, KivString Ph4TypeDesc::*field) {
  const GVector<Ph4TypeDesc>& types = ChemicalData::defaultPh4Types();
  for (int t = 0; t < types.size(); ++t) {
    const KivString& f = types[t].*field;
    if (f.isNull() || text.isNull()) {
      if (f.isNull() && text.isNull()) return &types[t];
      continue;
    }
    if (f.length() == text.length() && f.equals(text)) return &types[t];
  }
  return nullptr;
}

}  // namespace ph4types_cpp

// ---- atom rules ----

bool S_KIV_AT::hba() const {
  using namespace ph4types_cpp;
  int x = connections(*this);
  switch (element()) {
    case EL_O:
      return true;
    case EL_N:
      // At most as many connections as the hybridisation leaves room for:
      // a lone pair stays free.
      return (hyb == 1 && x <= 1) || (hyb == 2 && x <= 2) || (hyb == 3 && x <= 3);
    case EL_S:
      return x <= 3;
    default:
      return false;
  }
}

bool S_KIV_AT::hydrofob() const {
  using namespace ph4types_cpp;
  int e = element();
  if (e == EL_C) {
    // A carbonyl or nitrile carbon is polar.
    for (int k = 0; k < nNbr; ++k) {
      const S_KIV_AT* b = neighbour(*this, k);
      if (!b) continue;
      int t = nbrType(k);
      if ((b->element() == EL_O && t == BT_DOUBLE) || (b->element() == EL_N && t == BT_TRIPLE))
        return false;
    }
    return true;
  }
  if (e == kP || e == kCl || e == kBr || e == kI) return true;
  return e == EL_S && hyb == 3;
}

float S_KIV_AT::radius() const {
  if (isPh4Element(element()) && tolerance != 0) return float(tolerance) / 100.0f;
  return kPh4DefaultRadius;
}

// ---- predicates ----

bool ph4_isNeg(int element, S_KIV_AT* a, uint32_t mask) {
  using namespace ph4types_cpp;
  if (!a || a->element() != element) return false;
  int required = element == EL_C || element == EL_S ? 2 : element == kP ? 3 : -1;
  if (required >= 0 && countTerminal(*a, EL_O) != required) return false;
  a->flags |= mask;
  markTerminal(*a, EL_O, mask);
  return true;
}

bool ph4_isNeg_C(S_KIV_AT* a, uint32_t mask) { return ph4_isNeg(EL_C, a, mask); }
bool ph4_isNeg_S(S_KIV_AT* a, uint32_t mask) { return ph4_isNeg(ph4types_cpp::kP, a, mask); }
bool ph4_isNeg_P(S_KIV_AT* a, uint32_t mask) { return ph4_isNeg(EL_S, a, mask); }

bool ph4_isPos(S_KIV_AT* a, uint32_t mask) {
  using namespace ph4types_cpp;
  if (!a || a->element() != EL_N) return false;
  for (int k = 0; k < a->nNbr; ++k) {
    const S_KIV_AT* b = neighbour(*a, k);
    if (a->nbrType(k) != BT_SINGLE || (b && b->hyb == 2)) return false;
  }
  a->flags |= mask;
  return true;
}

bool ph4_isPosAmidine(S_KIV_AT* a, uint32_t mask) {
  using namespace ph4types_cpp;
  if (!a || a->element() != EL_N || heavyDegree(*a) != 1) return false;
  S_KIV_AT* c = nullptr;
  for (int k = 0; k < a->nNbr && !c; ++k) {
    S_KIV_AT* b = neighbour(*a, k);
    if (b && b->element() == EL_C) c = b;
  }
  if (!c || countTerminal(*c, EL_N) != 2) return false;
  c->flags |= mask;
  markTerminal(*c, EL_N, mask);
  return true;
}

bool ph4_isHBA(S_KIV_AT* a, uint32_t mask) {
  if (!a || !a->hba()) return false;
  a->flags |= mask;
  return true;
}

bool ph4_isHBD(S_KIV_AT* a, uint32_t mask) {
  if (!a || !ph4types_cpp::isDonor(*a)) return false;
  a->flags |= mask;
  return true;
}

bool ph4_isHydrophobic(S_KIV_AT* a, uint32_t mask) {
  if (!a || !a->hydrofob()) return false;
  a->flags |= mask;
  return true;
}

bool ph4_false(S_KIV_AT*, uint32_t) { return false; }

// ---- property-map classes ----

unsigned short prop_hba(const S_KIV_AT* a) { return a->hba() ? 1 : 0; }

unsigned short prop_hbda(const S_KIV_AT* a) {
  return a->hba() && a->common.charge >= 0 && a->H(true) > 0 ? 1 : 0;
}

unsigned short prop_ph4(const S_KIV_AT* a) {
  if (prop_hbda(a)) return 1;
  if (a->hba()) return 2;
  if (ph4types_cpp::isDonor(*a)) return 3;
  if (a->flags & AT_AROMATIC) return 4;
  if (a->hydrofob()) return 5;
  return 0;
}

int check_pat_mask(const S_KIV_AT*) { return 0; }

// ---- the default types and their lookups ----

const GVector<Ph4TypeDesc>& ChemicalData::defaultPh4Types() {
  if (defPh4Types.size() > 0) return defPh4Types;
  for (const S_PH4_TYPE_ROW* r = DefaultPh4Types; r->name; ++r) {
    Ph4TypeDesc t;
    t.name = r->name;
    t.smarts = r->smarts;
    t.code = r->code;
    t.description = r->description;
    t.element = r->element;
    t.isGroup = r->isGroup;
    t.isExclusive = r->isExclusive;
    t.color = r->color;
    t.weight = r->weight;
    t.hasDirection = r->hasDirection;
    t.predicate = r->predicate;
    defPh4Types.append(t);
  }
  return defPh4Types;
}

KivString ChemicalData::smarts2Ph4Name(const KivString& text) {
  const Ph4TypeDesc* t = ph4types_cpp::findType(text, &Ph4TypeDesc::smarts);
  return t ? t->code : text;
}

KivString ChemicalData::name2Ph4Smarts(const KivString& text) {
  const Ph4TypeDesc* t = ph4types_cpp::findType(text, &Ph4TypeDesc::code);
  return t ? t->smarts : text;
}
