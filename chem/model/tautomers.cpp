// Tautomer enumeration. The sites that can carry a mobile hydrogen or a
// double bond (N, O and S of the usual groups) seed breadth-first walks over
// their conjugated systems; the walks mark the tautomeric bonds and pick
// state atoms, each of which places at most one double bond. Every
// combination of states is tried as a counter; chains of two-connected
// carbons follow by alternation instead of being enumerated. A placement
// that fits the valences and keeps the hydrogen count is perceived and kept
// once by its unique SMILES.
#include "chem/model/tautomers.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace tautomers_cpp {

// Working marks of one call (atom flag bits, cleared on entry and exit).
const uint32_t kSite = 1u << 8;         // can carry the hydrogen or a double bond
const uint32_t kCarbonCand = 1u << 5;   // sp2 carbon, or sp3 next to one
const uint32_t kReached = 1u << 9;      // reached by a walk
const uint32_t kState = 1u << 7;        // state atom
const uint32_t kStateNbr = 1u << 10;    // neighbour of a state atom
const uint32_t kChain = 1u << 4;        // carbon inside a conjugated chain
const uint32_t kAtomMarks = kSite | kCarbonCand | kReached | kState | kStateNbr | kChain;
const uint32_t kBondMarks = BO_MARKED | BO_AVAILABLE;

// The unique SMILES with stereo (the writer's flags 6).
const unsigned kUniqueSmiles = 6;

// The bond joining a and b, from the matrix when there is one.
S_BO* bondOf(const ChemicalData& c, S_BO** bomt, const S_KIV_AT* a, const S_KIV_AT* b) {
  if (bomt) return bomt[size_t(c.atomIndex(a)) * size_t(c.nAtoms()) + size_t(c.atomIndex(b))];
  return c.findBondByAtoms(a, b);
}

int heavyDegree(const S_KIV_AT& a) {
  int n = 0;
  for (int k = 0; k < a.nNbr; ++k)
    if (a.nbr[k]->element() != EL_H) ++n;
  return n;
}

// An oxygen of one heavy neighbour.
bool terminalOxygen(const S_KIV_AT& a) { return a.element() == EL_O && heavyDegree(a) == 1; }

// The first heavy neighbour; null when none.
S_KIV_AT* firstHeavy(const S_KIV_AT& a) {
  for (int k = 0; k < a.nNbr; ++k)
    if (a.nbr[k]->element() != EL_H) return a.nbr[k];
  return nullptr;
}

bool hasChiralityLabel(const S_KIV_AT& a) { return (a.flags & (AT_CHIR_R | AT_CHIR_S)) != 0; }

// A carbon that may take part in a system: by the carbon mode (flag bit 0
// clear) sp2 or sp3 and a carbon candidate, otherwise sp2 only.
bool qualifyingCarbon(const S_KIV_AT& a, unsigned flags) {
  if (a.element() != EL_C || hasChiralityLabel(a) || heavyDegree(a) == 1) return false;
  if (flags & 1) return a.hyb == 2;
  return a.hyb >= 2 && (a.flags & kCarbonCand);
}

bool member(const S_KIV_AT& a, unsigned flags) {
  return (a.flags & kSite) || qualifyingCarbon(a, flags);
}

// A two-connected qualifying carbon that may sit inside an alternating chain.
bool chainCandidate(const S_KIV_AT& a, unsigned flags) {
  return a.nNbr == 2 && qualifyingCarbon(a, flags) && a.nHNbr != 1;
}

bool nitrogenSite(const ChemicalData& c, S_BO** bomt, const S_KIV_AT& a) {
  if (a.nNbr > 2) return false;
  if (a.flags & AT_CHARGE_GIVEN) {
    if (a.common.charge > 0) return false;
  } else if (a.bondOrderSum > a.V()) {
    return false;
  }
  if (a.nNbr == 2) {
    S_BO* b0 = bondOf(c, bomt, &a, a.nbr[0]);
    S_BO* b1 = bondOf(c, bomt, &a, a.nbr[1]);
    if (b0 && b1) {
      int t0 = b0->type, t1 = b1->type;
      if (t0 == BT_SINGLE && t1 == BT_SINGLE) return true;
      if ((t0 == BT_SINGLE && t1 == BT_DOUBLE) || (t0 == BT_DOUBLE && t1 == BT_SINGLE)) return true;
    }
  }
  if (a.flags & AT_AROMATIC) return true;
  if (a.nNbr == 1) {
    S_BO* b = bondOf(c, bomt, &a, a.nbr[0]);
    return b && b->type <= BT_DOUBLE;
  }
  return false;
}

// O or S of one single or double bond, except the oxygens of a carboxylate,
// nitro or similar group (two terminal oxygens on one atom).
bool chalcogenSite(const ChemicalData& c, S_BO** bomt, const S_KIV_AT& a) {
  if (a.nNbr != 1) return false;
  S_BO* b = bondOf(c, bomt, &a, a.nbr[0]);
  if (!b || (b->type != BT_SINGLE && b->type != BT_DOUBLE)) return false;
  if (a.element() == EL_O && heavyDegree(a) == 1) {
    const S_KIV_AT& centre = *a.nbr[0];
    int e = centre.element();
    if (e == EL_C || e == EL_N || e == 15 || e == EL_S) {
      int oxygens = 0;
      for (int k = 0; k < centre.nNbr; ++k)
        if (terminalOxygen(*centre.nbr[k])) ++oxygens;
      if (oxygens == 2) return false;
    }
  }
  return true;
}

void markSites(ChemicalData& c, S_BO** bomt, unsigned flags) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c.atom(i);
    a.seq = uint16_t(i);
    if (!(flags & 2) && (isPeptideBondNitrogen(&a) || isPeptideBondOxygen(&a))) continue;
    bool site = false;
    if (a.element() == EL_N) site = nitrogenSite(c, bomt, a);
    else if (a.element() == EL_O || a.element() == EL_S) site = chalcogenSite(c, bomt, a);
    if (site) a.flags |= kSite;
  }
  for (int i = 0, n = c.nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c.atom(i);
    if (a.element() != EL_C) continue;
    bool cand = a.hyb == 2;
    for (int k = 0; k < a.nNbr && !cand && a.hyb == 3; ++k)
      cand = a.nbr[k]->element() == EL_C && a.nbr[k]->hyb == 2;
    if (cand) a.flags |= kCarbonCand;
  }
}

// A bond that shares no atom with another tautomeric bond stops being one.
void dropIsolatedBonds(ChemicalData& c, S_BO** bomt) {
  std::vector<S_BO*> isolated;
  for (int k = 0, m = c.nBonds(); k < m; ++k) {
    S_BO& b = c.bond(k);
    if (!(b.flags & BO_TAUTOMERIC)) continue;
    bool shared = false;
    for (int end : {int(b.atomA), int(b.atomB)}) {
      const S_KIV_AT& a = c.atom(end);
      for (int j = 0; j < a.nNbr && !shared; ++j) {
        S_BO* o = bondOf(c, bomt, &a, a.nbr[j]);
        shared = o && o != &b && (o->flags & BO_TAUTOMERIC);
      }
    }
    if (!shared) isolated.push_back(&b);
  }
  for (S_BO* b : isolated) b->flags &= ~(BO_TAUTOMERIC | BO_MARKED);
}

// Sites of two single (or aromatic) bonds not yet state atoms join them,
// unless both their neighbours already are.
void addStateAtoms(ChemicalData& c, S_BO** bomt) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c.atom(i);
    if (!(a.flags & kSite) || (a.flags & kState) || a.nNbr != 2) continue;
    if ((a.nbr[0]->flags & kState) && (a.nbr[1]->flags & kState)) continue;
    S_BO* b0 = bondOf(c, bomt, &a, a.nbr[0]);
    S_BO* b1 = bondOf(c, bomt, &a, a.nbr[1]);
    bool single = b0 && b1 && b0->type == BT_SINGLE && b1->type == BT_SINGLE;
    if (single || (a.flags & AT_AROMATIC)) a.flags |= kState;
  }
}

// Bond orders of a result: tautomeric and ring bonds by type, plus 4 when
// aromatic; 0 for the others.
GVector<int> bondOrders(const ChemicalData& input, const ChemicalData& result) {
  GVector<int> v(input.nBonds(), 0);
  for (int k = 0, m = input.nBonds(); k < m; ++k) {
    const S_BO& b = result.bond(k);
    if (!(input.bond(k).flags & BO_TAUTOMERIC) && !b.inRing) continue;
    v.r(k) = b.type + ((b.flags & BO_AROMATIC) ? 4 : 0);
  }
  return v;
}

void clearMarks(ChemicalData& c) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) c.atom(i).flags &= ~kAtomMarks;
  for (int k = 0, m = c.nBonds(); k < m; ++k) c.bond(k).flags &= ~kBondMarks;
}

// The chemical with the placement of the chain values: tautomeric bonds
// typed from them and perceived. The types come from the placement, not
// from the text, and the hydrogens of the system's atoms from valences.
ChemicalData* buildCandidate(const ChemicalData& c) {
  ChemicalData* t = new ChemicalData(c);
  for (int k = 0, m = t->nBonds(); k < m; ++k) {
    S_BO& b = t->bond(k);
    if (!(b.flags & BO_TAUTOMERIC)) continue;
    b.type = uint8_t(b.chain + 1);
    b.flags &= ~(BO_SMILES_ARO | BO_AROMATIC);
    t->atom(b.atomA).hStored = 0;
    t->atom(b.atomB).hStored = 0;
  }
  t->processChemical_new(true);
  clearMarks(*t);
  return t;
}

std::string smilesKey(const ChemicalData& c) {
  KivString s = c.smiles(kUniqueSmiles, -1);
  return std::string(s.c_str(), size_t(s.length()));
}

bool excludedBy(ChemicalData& cand, const GVector<Chemical>& patterns) {
  for (int p = 0; p < patterns.size(); ++p) {
    ChemicalData* q = patterns[p].data();
    if (q && cand.match(0, q, 0, nullptr, nullptr) > 0) return true;
  }
  return false;
}

}  // namespace tautomers_cpp

bool isPeptideBondOxygen(const S_KIV_AT* a) {
  using namespace tautomers_cpp;
  if (!a || !terminalOxygen(*a)) return false;
  const S_KIV_AT* c = firstHeavy(*a);
  if (!c || c->element() != EL_C || c->ringSizes != 0) return false;
  for (int k = 0; k < c->nNbr; ++k)
    if (c->nbr[k]->element() == EL_N && c->nbr[k]->H(true) == 1) return true;
  return false;
}

bool isPeptideBondNitrogen(const S_KIV_AT* a) {
  using namespace tautomers_cpp;
  if (!a || a->element() != EL_N || a->ringSizes != 0 || a->H(true) != 1) return false;
  for (int k = 0; k < a->nNbr; ++k) {
    const S_KIV_AT* c = a->nbr[k];
    if (c->element() != EL_C) continue;
    for (int j = 0; j < c->nNbr; ++j)
      if (terminalOxygen(*c->nbr[j])) return true;
  }
  return false;
}

void ChemicalData::markTautoBonds(unsigned flags, S_KIV_AT* start, S_KIV_AT*, S_BO** bomt, int,
                                  GVector<S_BO*>& list) {
  using namespace tautomers_cpp;
  std::vector<S_KIV_AT*> level{start}, next;
  start->flags |= kReached;
  while (!level.empty()) {
    next.clear();
    for (S_KIV_AT* a : level) {
      if (!member(*a, flags)) continue;
      for (int k = 0; k < a->nNbr; ++k) {
        S_KIV_AT* nb = a->nbr[k];
        if (!member(*nb, flags)) continue;
        S_BO* b = bondOf(*this, bomt, a, nb);
        if (!b || (b->flags & BO_TAUTOMERIC)) continue;
        b->flags |= BO_TAUTOMERIC | BO_MARKED;
        b->chain = 0;
        nb->flags |= kReached;
        if (chainCandidate(*nb, flags) && chainCandidate(*a, flags)) {
          nb->flags |= kChain;
          a->flags |= kChain;
        } else {
          list.append(b);
          if (!(nb->flags & (kState | kStateNbr))) {
            nb->flags |= kState;
            for (int j = 0; j < nb->nNbr; ++j) nb->nbr[j]->flags |= kStateNbr;
          }
        }
        next.push_back(nb);
      }
    }
    level.swap(next);
  }
}

bool ChemicalData::check_atom(S_KIV_AT* a, S_BO** bomt) {
  using namespace tautomers_cpp;
  // An sp3 carbon of the carbon mode gives up one hydrogen for one double
  // bond: two would make a cumulene (the CH2 of a 1,3-diketone between
  // two enols), and one without a hydrogen (a tert-butyl carbon next to a
  // ring) would have five bonds.
  const bool sp3Carbon = a->element() == EL_C && a->hyb == 3;
  if (a->hyb != 2 && !(a->flags & kSite) && !sp3Carbon) return true;
  int doubles = 0;
  for (int k = 0; k < a->nNbr; ++k) {
    S_BO* b = bondOf(*this, bomt, a, a->nbr[k]);
    if (!b) continue;
    if (b->flags & BO_TAUTOMERIC) doubles += b->chain == 1;
    else doubles += b->type == BT_DOUBLE;
  }
  int e = a->element();
  if (sp3Carbon) return doubles == 0 || (doubles == 1 && a->H(true) > 0);
  if (e == EL_C) return doubles == 1;
  if (e == EL_N || e == 15) {
    if (a->nNbr == 2) return doubles <= 1;
    if (a->nNbr == 3) return doubles == 0;
  }
  return true;
}

bool ChemicalData::set_chain_bonds(const GVector<S_BO*>& list, S_BO** bomt) {
  using namespace tautomers_cpp;
  const int n = nAtoms();
  std::vector<char> walked(size_t(n), 0);
  for (int l = 0; l < list.size(); ++l) {
    S_BO* b = list[l];
    S_KIV_AT* A = &atom(b->atomA);
    S_KIV_AT* B = &atom(b->atomB);
    S_KIV_AT* c = nullptr;
    if ((A->flags & kChain) && (B->flags & kChain)) c = A->cipRank >= B->cipRank ? A : B;
    else if (A->flags & kChain) c = A;
    else if (B->flags & kChain) c = B;
    if (!c || walked[size_t(atomIndex(c))] || c->nNbr != 2) continue;
    S_KIV_AT* n0 = c->nbr[0];
    S_KIV_AT* n1 = c->nbr[1];
    S_KIV_AT* from = n0;
    if (n0->flags & kChain) {
      from = n1;
      if ((n1->flags & kChain) && n1->cipRank < n0->cipRank) from = n0;
    }
    S_BO* ref = bondOf(*this, bomt, c, from);
    int order = ref ? ref->chain : 0;
    // Away from the reference neighbour, each chain bond the opposite of
    // the one before, until the chain ends.
    S_KIV_AT* cur = c;
    while (cur && (cur->flags & kChain) && cur->nNbr == 2 && !walked[size_t(atomIndex(cur))]) {
      walked[size_t(atomIndex(cur))] = 1;
      S_KIV_AT* nx = cur->nbr[0] == from ? cur->nbr[1] : cur->nbr[0];
      if (!(nx->flags & kChain)) break;
      S_BO* cb = bondOf(*this, bomt, cur, nx);
      if (!cb) break;
      order = 1 - order;
      cb->chain = int16_t(order);
      from = cur;
      cur = nx;
    }
  }
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    S_KIV_AT& a = atom(i);
    if (a.flags & (kChain | kState | kStateNbr)) ok = check_atom(&a, bomt);
  }
  return ok;
}

namespace tautomers_cpp {

// Writes the placement of state s of atom a into its tautomeric bonds.
void placeState(ChemicalData* c, S_BO** bomt, S_KIV_AT* a, int s) {
  for (int k = 0; k < a->nNbr; ++k) {
    S_BO* b = bondOf(*c, bomt, a, a->nbr[k]);
    if (b && (b->flags & BO_TAUTOMERIC)) b->chain = int16_t(k == s ? 1 : 0);
  }
}

}  // namespace tautomers_cpp

bool next_atom_comb(ChemicalData* c, S_AT_STATE* states, int count, S_BO** bomt) {
  using namespace tautomers_cpp;
  for (int i = 0; i < count; ++i) {
    S_AT_STATE& st = states[i];
    placeState(c, bomt, st.atom, st.state);
    ++st.state;
    if (st.state <= st.atom->nNbr) return true;
    st.state = 0;
    placeState(c, bomt, st.atom, -1);
  }
  return false;
}

bool ChemicalData::enumerateTautomers(unsigned flags, GVector<Chemical>* out,
                                      const GVector<Chemical>& exclusions, int* excluded,
                                      NumVector<int>* maxH) {
  using namespace tautomers_cpp;
  atomMaps.clear();
  const int n = nAtoms();
  if (n == 0) {
    if (excluded) *excluded = 0;
    return true;
  }
  S_BO** bomt = calc_bomt();
  for (int i = 0; i < n; ++i) atom(i).flags &= ~kAtomMarks;
  for (int k = 0, m = nBonds(); k < m; ++k) bond(k).flags &= ~(kBondMarks | BO_TAUTOMERIC);
  if (exclusions.isEmpty()) flags |= 2;
  if (maxH) *maxH = NumVector<int>(n, 0);

  markSites(*this, bomt, flags);
  GVector<S_BO*> list;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    if ((a.flags & kSite) && !(a.flags & kReached)) markTautoBonds(flags, &a, nullptr, bomt, n, list);
  }
  dropIsolatedBonds(*this, bomt);
  GVector<S_BO*> listed;
  for (int l = 0; l < list.size(); ++l)
    if (list[l]->flags & BO_TAUTOMERIC) listed.append(list[l]);
  addStateAtoms(*this, bomt);
  std::vector<S_AT_STATE> states;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    a.flags &= ~(kCarbonCand | kReached);
    if (a.flags & kState) {
      S_AT_STATE s;
      s.atom = &a;
      states.push_back(s);
    }
  }

  const int inputH = H();
  std::set<std::string> accepted;
  int nExcluded = 0;
  bool complete = true;
  long long tried = 0;
  bool more = true;
  while (more) {
    if (++tried > kMaxTautomerCombinations) {
      complete = false;
      break;
    }
    if (set_chain_bonds(listed, bomt)) {
      Chemical cand(buildCandidate(*this));
      if (cand->H() == inputH) {
        std::string key = smilesKey(*cand.data());
        if (!accepted.count(key)) {
          if (!(flags & 2) && excludedBy(*cand.data(), exclusions)) {
            ++nExcluded;
          } else {
            if (maxH)
              for (int i = 0; i < n; ++i) {
                int h = cand->atom(i).H(true);
                if (h > (*maxH)[i]) maxH->r(i) = h;
              }
            accepted.insert(key);
            atomMaps.append(bondOrders(*this, *cand.data()));
            if (out) out->append(cand);
          }
        }
      }
    }
    more = next_atom_comb(this, states.data(), int(states.size()), bomt);
  }

  // The input itself, when no placement reproduced it.
  if (!accepted.count(smilesKey(*this))) {
    atomMaps.append(bondOrders(*this, *this));
    if (out) {
      Chemical self(new ChemicalData(*this));
      self->processChemical_new(true);
      clearMarks(*self.data());
      out->append(self);
    }
  }
  if (excluded) *excluded = nExcluded;
  for (int i = 0; i < n; ++i) atom(i).flags &= ~kAtomMarks;
  for (int k = 0, m = nBonds(); k < m; ++k) bond(k).flags &= ~kBondMarks;
  free(bomt);
  return complete;
}
