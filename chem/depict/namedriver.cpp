// The systematic name driver: splits a chemical into fragments, decides per
// fragment whether it can be named (elements, ring counts, charges, metals
// lost with the hydrogens, bonds without a Kekule form), takes a whole-molecule
// retained name when one applies, takes the census of characteristic groups,
// picks the parent chain or ring and hands it to the chain namer.
#include <algorithm>

#include "base/values/kivbitset.h"
#include "chem/depict/namechain.h"
#include "chem/depict/namerecognisers.h"
#include "chem/depict/namerings.h"
#include "chem/depict/namingtables.h"
#include "chem/model/chemdata.h"

namespace namedriver_cpp {

const uint32_t kUnnamed = 0x10, kAttachment = 0x100, kChainMark = 0x200;

// A charged atom is named only inside a group whose recogniser or pattern
// carries that charge: nitro, azido, diazo, isocyano, hydrosulfonyl (and so
// the retained picric acid). Anything else (carboxylates, ammonium ions,
// metal salts) would be named as the neutral compound.
int chargeOf(const S_KIV_AT* a) { return a->common.charge / 12; }

bool terminal(const S_KIV_AT* a, int element, int charge) {
  return a->element() == element && a->nNbr == 1 && chargeOf(a) == charge;
}

// The neighbour slot of b in a; -1 when none.
int slotOf(const S_KIV_AT* a, const S_KIV_AT* b) {
  for (int k = 0; k < a->nNbr; ++k)
    if (a->nbr[k] == b) return k;
  return -1;
}

int typeTo(const S_KIV_AT* a, const S_KIV_AT* b) {
  int k = slotOf(a, b);
  if (k < 0) return 0;
  int t = a->nbrType(k);
  return t > 4 ? t - 4 : t;
}

// The positive centre of a charged group that the name can hold.
bool chargedCentre(const S_KIV_AT* a) {
  if (chargeOf(a) != 1) return false;
  int e = a->element();
  if (e == EL_N) {
    int minusO = 0, doubleO = 0, minusN = 0, doubleBonds = 0, minusC = 0;
    for (int k = 0; k < a->nNbr; ++k) {
      const S_KIV_AT* b = a->nbr[k];
      int t = typeTo(a, b);
      if (t == 2) ++doubleBonds;
      if (terminal(b, EL_O, -1) && t == 1) ++minusO;
      if (terminal(b, EL_O, 0) && t == 2) ++doubleO;
      if (terminal(b, EL_N, -1) && t == 2) ++minusN;
      if (terminal(b, EL_C, -1) && t == 3) ++minusC;
    }
    if (a->nNbr == 3 && minusO == 1 && doubleO == 1) return true;             // nitro
    if (a->nNbr == 2 && doubleBonds == 2 && minusN == 1) return true;         // azido, diazo
    if (a->nNbr == 2 && minusC == 1) return true;                             // isocyano
    return false;
  }
  if (e == EL_S && a->nNbr == 3) {
    int doubleO = 0;
    for (int k = 0; k < a->nNbr; ++k)
      if (terminal(a->nbr[k], EL_O, 0) && typeTo(a, a->nbr[k]) == 2) ++doubleO;
    return doubleO == 2;  // hydrosulfonyl
  }
  return false;
}

bool chargeNamed(const S_KIV_AT* a) {
  int q = chargeOf(a);
  if (a->common.charge == 0) return true;
  if (q == 1) return chargedCentre(a);
  if (q == -1 && a->nNbr == 1) return chargedCentre(a->nbr[0]);
  return false;
}

// Some bond lacks a Kekule form (aromatic without single and double types)
// or is a query type: its name would count it as another bond.
bool unkekulised(ChemicalData* c) {
  for (int k = 0; k < c->nBonds(); ++k) {
    int t = c->bond(k).type;
    if (t < BT_SINGLE || t > BT_TRIPLE) return true;
  }
  return false;
}

int heavyAtoms(ChemicalData* c) {
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).element() != EL_H) ++n;
  return n;
}

bool listed(int element) { return heteroIndex(element) > 0; }

// A radical or carbene (a bracket atom short of hydrogens) would be named
// as the saturated compound: carbon, nitrogen and oxygen must fill their
// valence with bonds and hydrogens.
bool fullValence(const S_KIV_AT* a) {
  if (a->common.charge != 0) return true;
  int v = a->bondOrderSum + a->H(false);
  switch (a->element()) {
    case EL_C:
      return v == 4;
    case EL_N:
      return v == 3 || v == 5;
    case EL_O:
      return v == 2;
    default:
      return true;
  }
}

// Step of the fragment check: 1 accepted as start atom, 2 accepted (ring
// carbon), 0 refused.
int classify(const S_KIV_AT* a) {
  int r = nameRingCount(a);
  int e = a->element();
  if (!chargeNamed(a) || !fullValence(a)) return 0;
  switch (e) {
    case EL_C:
      if (a->bondOrderSum > 4 || r > 2) return 0;
      return r == 0 ? 1 : 2;
    case 9:
    case 17:
      return r == 0 ? 1 : 0;
    case 35:
    case 53:
    case EL_O:
    case EL_N:
    case EL_S:
    case 15:
      if (r == 0) return 1;
      if (r <= 2 && listed(e)) return 1;
      return 0;
    default:
      return listed(e) && r <= 2 ? 1 : 0;
  }
}

// Rows of `retains` that name the whole molecule.
bool wholeMoleculeName(ChemicalData* c, Array<S_KIV_AT*>& carbons, KivString& name) {
  for (int r = 0; r < kUpacRetainRows && retains[r].kind != 0; ++r) {
    S_UPAC_RETAIN& row = retains[r];
    if (row.kind < 1 || row.kind > 99 || !row.enabled) continue;
    bool applies;
    if (row.recognise) {
      // The skeleton rows of whole molecules are hydrocarbons (the carbonic
      // dihalide row reads its carbon's neighbours itself): the carbons
      // alone must be the whole fragment.
      if (row.kind != 10 && carbons.count != c->nAtoms()) continue;
      applies = row.recognise(carbons);
    } else {
      if (row.queryCache.isEmpty()) {
        KivString error;
        Chemical q{row.smarts, &error};
        if (q.isNull()) continue;
        row.queryCache.append(q);
      }
      Chemical q = row.queryCache[0];
      // A whole-molecule name must cover the whole fragment: a pattern of
      // another atom count would name a part of it.
      applies = q->nAtoms() == c->nAtoms() && c->match(0, q.data(), 2, nullptr, nullptr) != 0;
    }
    if (!applies) continue;
    name = row.kind == 10 ? getCarbonicHalogeneName(carbons) : KivString(row.name);
    return true;
  }
  return false;
}

}  // namespace namedriver_cpp

void nameCensus(ChemicalData* c) {
  structtype = 0;
  ig_min = -1;
  ig_max = 0;
  bool found = false;
  for (int i = 0; i < c->nAtoms(); ++i) {
    S_KIV_AT* a = &c->atom(i);
    for (int r = 0; r < kUpacGroupRows && groups[r].kind != 0; ++r) {
      S_UPAC_GROUP& g = groups[r];
      if (g.recognise && !g.recognise(a, 0)) continue;
      found = true;
      if (g.state == 1) g.state = 2;
      ig_max = std::max(ig_max, r);
      ig_min = ig_min < 0 ? r : std::min(ig_min, r);
      if (g.seniority > 0 && (structtype == 0 || g.seniority < structtype)) structtype = g.seniority;
    }
  }
  if (!found) {
    ig_min = 0;
    ig_max = -1;
  }
  for (int r = 0; r < kUpacGroupRows && groups[r].kind != 0; ++r)
    if (groups[r].state == 1) groups[r].state = 0;
}

namespace namedriver_cpp {

bool skipStart(S_KIV_AT* a) {
  if (isFormyl(a, 0) && structtype != 42) return true;
  if (isThioFormyl(a, 0) && structtype != 43) return true;
  if (isCyano(a, 0) && structtype != 41) return true;
  return false;
}

}  // namespace namedriver_cpp

KivString ChemicalData::iupac_name() {
  using namespace namedriver_cpp;
  KivString out("");
  if (nAtoms() == 0) return out;
  markFragments(0);
  GVector<Chemical> parts = splitFragments(true);
  for (int f = 0; f < parts.size(); ++f) {
    if (f > 0) out += ";";
    ChemicalData* d = parts[f].data();
    if (!d) continue;
    int before = heavyAtoms(d);
    d->removeHydrogens(true, true, false, nullptr);
    // A metal dropped with the hydrogens would leave another compound.
    if (heavyAtoms(d) != before) continue;
    if (unkekulised(d)) continue;
    d->calcConnectivity(1);
    KivString name;
    if (d->chains(name) > 0) out += name;
  }
  return out;
}

int ChemicalData::chains(KivString& name) {
  using namespace namedriver_cpp;
  name = KivString("");
  initialization();
  nameChainReset(this);
  // The kept answers point into this chemical: forgotten on every return.
  struct Forget {
    ~Forget() { nameChainReset(nullptr); }
  } forget;
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).flags &= ~(kUnnamed | kAttachment | kChainMark);
  Array<S_KIV_AT*> starts(0), carbons(0), accepted(0);
  for (int i = 0; i < n; ++i) {
    S_KIV_AT* a = &atom(i);
    int k = classify(a);
    if (k == 0) return 0;
    if (a->element() == EL_C) carbons.append(a);
    if (k == 1) starts.append(a);
    a->flags |= kUnnamed;
    accepted.append(a);
  }
  // A fixed tie-break (atom order) among equal neighbour counts.
  std::stable_sort(starts.block, starts.block + starts.count,
                   [](const S_KIV_AT* x, const S_KIV_AT* y) { return x->nNbr < y->nNbr; });

  if (wholeMoleculeName(this, carbons, name)) return name.length();
  nameCensus(this);

  S_RING_SYSTEM_INFO systems;
  get_ring_system_info(this, systems, -1);
  for (int s = 0; s < systems.kinds.size(); ++s)
    if (systems.kinds[s] < 1 || systems.kinds[s] > 3) return 0;

  Array<S_KIV_AT*> best(0), chain(0);
  S_CHAIN_INFO bestInfo, info;
  memset(&bestInfo, 0, sizeof bestInfo);
  bool fromRing = false;
  for (int i = 0; i < starts.count && !nameChainOverBudget(); ++i) {
    S_KIV_AT* a = starts[i];
    if (a->element() != EL_C || skipStart(a)) continue;
    KivBitSet mask(n);
    chainFromAtom(a, chain, mask, true, true);
    if (chain.count == 0) continue;
    get_chain_info(this, chain, info);
    for (int p = 0; p < chain.count; ++p)
      if (chain[p]->nNbr > 1) chain[p]->flags |= kChainMark;
    if (chaincmp(bestInfo, info, true) == -1) {
      best = chain;
      bestInfo = info;
    }
  }
  for (int s = 0; s < systems.kinds.size(); ++s) {
    if (systems.rings[s].size() == 0) continue;
    int r0 = systems.rings[s][0];
    if (r0 < 0 || r0 >= rings.size() || rings[r0].size() == 0) continue;
    chain.count = 0;
    if (systems.kinds[s] == 1) {
      for (int p = 0; p < rings[r0].size(); ++p) chain.append(&atom(rings[r0][p]));
    } else {
      KivBitSet mask(n);
      chainFromAtom(&atom(rings[r0][0]), chain, mask, true, true);
    }
    get_chain_info(this, chain, info);
    if (chaincmp(bestInfo, info, true) <= 0) {
      best = chain;
      bestInfo = info;
      fromRing = true;
    }
  }
  if (fromRing)
    for (int p = 0; p < best.count; ++p) best[p]->flags &= ~kUnnamed;
  if (best.count == 0 || nameChainOverBudget()) return 0;
  bool enclose = false;
  name = chain_name(best, enclose, 0, KivString());
  // An atom left unnamed means a part of the structure is missing from the
  // name: it would name another compound.
  for (int i = 0; i < n && !name.isEmpty(); ++i)
    if (atom(i).flags & kUnnamed) name = KivString("");
  if (nameChainOverBudget()) name = KivString("");
  return name.length();
}
