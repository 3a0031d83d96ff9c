// Reaction application by R-group transfer: each R-labelled reactant
// template is matched onto its reactant (only its largest fragment), the
// reactant atoms its R labels matched are cut out with everything hanging
// on them outside the match and filed under their R numbers, and the
// product templates, which carry the same labels, are filled from those
// substituents by the library enumeration, one product per match set.
// Also the renumbering of a reaction's R labels to 1, 2, 3 ... and the
// ring-break test of a match.
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/enumeration.h"
#include "chem/smiles/matcher.h"  // fnsbuu
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime

namespace reactionapply_cpp {

const int kMaxR = 19;
const unsigned kMatchOptions = 0x822;  // available atoms only, R atoms unmarked
const uint32_t kInMatch = AT_MARKED;
const uint32_t kEligible = AT_AVAILABLE;
const uint32_t kSelected = 1u << 8;
const uint32_t kVisited = 1u << 9;
const uint32_t kOldApo = 1u << 10;  // an attachment point the reactant already had
const uint32_t kChirality = AT_CHIR_S | AT_CHIR_R;
const uint32_t kRingBreakEnd = 1u << 8;

const char* kCountMismatch = "reactant number mismatch [%d vs %d]";
const char* kNoMatch = "'%s' mismatch '%s'";
const char* kOutOfTime = "reaction stopped: out of time";

bool isRLabel(const S_KIV_AT& a) { return a.element() >= EL_R1 && a.element() <= EL_R19; }

// The R number of an R atom (label or R point), 0 otherwise.
int rAtomNumber(const S_KIV_AT& a) {
  if (isRLabel(a)) return a.element() - EL_RGROUP;
  return a.common.rgroupNum;
}

void clearFlags(ChemicalData* c, uint32_t mask) {
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~mask;
}

std::string smilesOf(ChemicalData* c) {
  KivString s = c ? c->smiles(0, -1) : KivString();
  return std::string(s.data() ? s.data() : "", s.data() ? s.length() : 0);
}

// The working state of one application.
struct Transfer {
  GVector<GVector<Chemical>> lists{kMaxR};  // entry n-1: substituents of R number n
  bool filled[kMaxR] = {};
  NumVector<int> alias;                     // created on first need
  std::vector<bool> ringBreaks;             // one per successful match
  GVector<Chemical>* rgroupsOut = nullptr;
};

// T made ready for matching: explicit hydrogens, only fragment 1 eligible.
void prepareTarget(ChemicalData* t) {
  t->buildHydrogens(0, false);
  clearFlags(t, kInMatch | kEligible);
  if (t->nAtoms() && t->nFrags == 0) t->markFragments(0);
  for (int i = 0; i < t->nAtoms(); ++i) {
    S_KIV_AT& a = t->atom(i);
    if (a.frag == 1) a.flags |= kEligible;
    else a.flags &= ~kEligible;
  }
}

// Withdraws the matched atoms, or with a key atom only the target atom
// mapped to it, from later matches.
void withdraw(ChemicalData* t, int key, const NumVector<int>& tmap, const NumVector<int>& pmap) {
  if (key >= 0) {
    for (int j = 0; j < pmap.size() && j < tmap.size(); ++j)
      if (pmap[j] == key && tmap[j] >= 0 && tmap[j] < t->nAtoms()) {
        t->atom(tmap[j]).flags &= ~kEligible;
        return;
      }
  }
  for (int i = 0; i < t->nAtoms(); ++i)
    if (t->atom(i).flags & kInMatch) t->atom(i).flags &= ~kEligible;
}

// The substituents of one match: from each atom an R atom matched, the
// connected atoms outside the match (no hydrogens) as a new chemical.
GVector<Chemical> cutSubstituents(ChemicalData* t) {
  GVector<Chemical> out;
  for (int i = 0; i < t->nAtoms(); ++i) {
    S_KIV_AT& a = t->atom(i);
    a.flags ^= kInMatch;
    if (a.apoMark != 0 || a.element() == EL_H) a.flags &= ~kInMatch;
    a.flags &= ~kVisited;
  }
  for (int i = 0; i < t->nAtoms(); ++i) {
    S_KIV_AT& a = t->atom(i);
    if (a.apoMark == 0 || (a.flags & kVisited)) continue;
    clearFlags(t, kSelected);
    t->selectFromAtom(&a, kInMatch, kSelected);
    for (int m = 0; m < t->nAtoms(); ++m)
      if (t->atom(m).flags & kSelected) t->atom(m).flags |= kVisited;
    out.append(t->aselection(kSelected, false, false, false, 0));
  }
  return out;
}

// Files a substituent under the R number of its first R-matched atom; its
// other R-matched atoms alias their numbers to that one.
void fileSubstituent(Transfer& tr, const Chemical& s) {
  s->clearStoredInfo();
  // The reactant's own attachment points are kept aside in kOldApo (and
  // only they), so that the R-matched atoms alone are points now.
  for (int i = 0; i < s->nAtoms(); ++i) {
    S_KIV_AT& a = s->atom(i);
    uint32_t old = (a.flags & AT_APO) ? kOldApo : 0;
    a.flags = (a.flags & ~(AT_APO | kOldApo)) | old;
  }
  int filedUnder = 0;
  for (int i = 0; i < s->nAtoms(); ++i) {
    S_KIV_AT& a = s->atom(i);
    int n = a.apoMark;
    if (n < 1 || n > kMaxR) continue;
    a.flags |= AT_APO;
    tr.filled[n - 1] = true;
    if (!filedUnder) {
      filedUnder = n;
      tr.lists.r(n - 1).append(s);
    } else {
      tr.lists.r(n - 1).append(Chemical());
      if (tr.alias.isEmpty()) tr.alias = NumVector<int>(kMaxR, 0);
      tr.alias.r(n - 1) = filedUnder;
    }
    if (tr.rgroupsOut) {
      Chemical one = s.makeCopy();
      for (int m = 0; m < one->nAtoms(); ++m)
        if (m != i) one->atom(m).flags &= ~AT_APO;
      one->clearStoredInfo();
      while (tr.rgroupsOut->size() < n) tr.rgroupsOut->append(Chemical());
      tr.rgroupsOut->setAt(n - 1, one);
    }
  }
}

// Every match of template p in reactant t (the first unless matchMode is
// 2), its substituents filed; the number of matches, -1 when the page's
// time ran out.
int matchTemplate(Transfer& tr, ChemicalData* p, ChemicalData* t, int key, int matchMode) {
  bool noH[kMaxR + 1] = {};
  for (int i = 0; i < p->nAtoms(); ++i) {
    int n = rAtomNumber(p->atom(i));
    if (n >= 1 && n <= kMaxR) noH[n] = p->atom(i).common.noH;
  }
  p->termAsDrawnForReaction();
  int count = 0;
  // Each match withdraws at least one atom unless its pattern is R atoms
  // alone: the atom count bounds the matches either way.
  for (int round = 0; round <= t->nAtoms(); ++round) {
    if (pageOutOfTime()) return -1;
    for (int i = 0; i < t->nAtoms(); ++i) t->atom(i).apoMark = 0;
    for (int i = 0; i < p->nAtoms(); ++i) p->atom(i).common.noH = 1;
    NumVector<int> tmap, pmap;
    bool maps = key >= 0;
    int n = t->match(kInMatch, p, kMatchOptions, maps ? &tmap : nullptr, maps ? &pmap : nullptr);
    if (n == 0) {
      // An R label may stand for a hydrogen when nothing else matches.
      for (int i = 0; i < p->nAtoms(); ++i) {
        int r = rAtomNumber(p->atom(i));
        if (r >= 1 && r <= kMaxR) p->atom(i).common.noH = noH[r];
      }
      tmap = NumVector<int>();
      pmap = NumVector<int>();
      n = fnsbuu(kMatchOptions, kInMatch, t, p, nullptr, nullptr, false, nullptr, nullptr,
                 false, 0, -1, nullptr, -1);
      if (n == 0) break;
    }
    withdraw(t, key, tmap, pmap);
    tr.ringBreaks.push_back(hasRingBreaks(t));
    GVector<Chemical> subs = cutSubstituents(t);
    for (int i = 0; i < p->nAtoms(); ++i) p->atom(i).attachMark = 0;
    for (int s = 0; s < subs.size(); ++s) fileSubstituent(tr, subs[s]);
    clearFlags(t, kInMatch);
    ++count;
    if (matchMode != 2) break;
  }
  return count;
}

// A product template ready for filling: without keepQuery a copy with its
// query attributes cleared; stereo labels next to R atoms dropped.
Chemical productTemplate(const Chemical& stored, bool keepQuery) {
  Chemical t = keepQuery ? stored : stored.makeCopy();
  if (!keepQuery) {
    for (int i = 0; i < t->nAtoms(); ++i) ChemicalData::clearQuery(t->atom(i).common);
  }
  for (int i = 0; i < t->nAtoms(); ++i) {
    S_KIV_AT& a = t->atom(i);
    if (!(a.flags & kChirality) || a.parity == 0) continue;
    bool nextToR = false;
    for (int k = 0; k < a.nNbr && a.nbr && a.nbr[k]; ++k)
      if (rAtomNumber(*a.nbr[k])) nextToR = true;
    if (nextToR) a.flags &= ~kChirality;
  }
  return t;
}

// The products of one template, one enumeration per match set (counted by
// the R1 list); sets whose match broke a ring only with useBroken. budget
// is what the application may still build; false, with the message in
// msg, when a set would exceed it or the page's time ran out.
bool fillTemplate(const Transfer& tr, ChemicalData* tmpl, bool useBroken, int& budget,
                  GVector<Chemical>& result, KivString& msg) {
  int sets = tr.lists[0].size();
  for (int i = 0; i < sets; ++i) {
    if (i < int(tr.ringBreaks.size()) && tr.ringBreaks[size_t(i)] && !useBroken) continue;
    // A list shorter than the R1 list gives this set nothing for its R
    // number, whose labels then go.
    GVector<GVector<Chemical>> one(kMaxR);
    for (int n = 0; n < kMaxR; ++n)
      if (tr.filled[n] && i < tr.lists[n].size()) one.r(n).append(tr.lists[n][i]);
    int before = result.size();
    enumerateInternal(5, tmpl, result, one, tr.alias, true, budget, &msg);
    budget -= result.size() - before;
    if (!msg.isEmpty()) return false;
  }
  return true;
}

}  // namespace reactionapply_cpp

bool hasRingBreaks(ChemicalData* t) {
  using namespace reactionapply_cpp;
  if (!t) return false;
  clearFlags(t, kRingBreakEnd);
  for (int k = 0; k < t->nBonds(); ++k) {
    const S_BO& b = t->bond(k);
    if (!(b.flags & BO_RGROUP_RING) || b.atomA >= t->nAtoms() || b.atomB >= t->nAtoms()) continue;
    S_KIV_AT& a1 = t->atom(b.atomA);
    S_KIV_AT& a2 = t->atom(b.atomB);
    if ((a1.apoMark != 0) == (a2.apoMark != 0)) continue;
    (a1.apoMark ? a1 : a2).flags |= kRingBreakEnd;
  }
  GVector<KivBitSet> systems = t->getRingSystem(-1, true);
  for (int s = 0; s < systems.size(); ++s) {
    int marked = 0;
    for (int i = 0; i < t->nAtoms() && i < systems[s].size(); ++i)
      if (systems[s][i] && (t->atom(i).flags & kRingBreakEnd)) ++marked;
    if (marked == 1) return true;
  }
  return false;
}

bool Reaction::apply(const GVector<Chemical>& reactantsIn, const NumVector<int>& keyAtoms,
                     GVector<Chemical>& productsOut, GVector<Chemical>* rgroupsOut,
                     KivString* err, int matchMode, int flags) {
  using namespace reactionapply_cpp;
  GVector<Chemical> templates;
  for (int i = 0; i < reactants.size(); ++i)
    if (reactants[i].data() && reactants[i]->has_rpoints())
      templates.append(reactants[i].makeCopy());
  if (templates.size() != reactantsIn.size()) {
    if (err) err->sprintf(kCountMismatch, reactantsIn.size(), templates.size());
    return false;
  }
  Transfer tr;
  tr.rgroupsOut = rgroupsOut;
  for (int k = 0; k < templates.size(); ++k) {
    ChemicalData* p = templates[k].data();
    Chemical t = reactantsIn[k].isNull() ? Chemical(new ChemicalData()) : reactantsIn[k].makeCopy();
    prepareTarget(t.data());
    int key = -1;
    if (!keyAtoms.isEmpty() && k < keyAtoms.size()) key = keyAtoms[k] & ~0x20000;
    int matched = matchTemplate(tr, p, t.data(), key, matchMode);
    if (matched < 0) {
      if (err) *err = KivString(kOutOfTime);
      return false;
    }
    if (matched == 0) {
      if (err) err->sprintf(kNoMatch, smilesOf(t.data()).c_str(), smilesOf(p).c_str());
      return false;
    }
  }
  GVector<GVector<Chemical>> results;
  int most = 0, budget = EnumLimitScope::limit();
  for (int j = 0; j < products.size(); ++j) {
    GVector<Chemical> made;
    if (products[j].data()) {
      Chemical tmpl = productTemplate(products[j], (flags & 2) != 0);
      KivString msg;
      if (!fillTemplate(tr, tmpl.data(), (flags & 4) != 0, budget, made, msg)) {
        if (err) *err = msg;
        return false;
      }
    }
    results.append(made);
    if (made.size() > most) most = made.size();
  }
  for (int i = 0; i < most; ++i)
    for (int j = 0; j < results.size(); ++j) {
      if (i >= results[j].size()) {
        productsOut.append(Chemical());
        continue;
      }
      Chemical c = results[j][i];
      for (int m = 0; m < c->nAtoms(); ++m)
        if (c->atom(m).flags & kOldApo) c->atom(m).flags |= AT_APO;
      productsOut.append(c);
    }
  return true;
}

GVector<KivPair<int, int>> Reaction::reorderRgroups() {
  using namespace reactionapply_cpp;
  GVector<KivPair<int, int>> pairs;
  bool used[kMaxR + 1] = {};
  int largest = 0, counted = 0;
  for (int r = 0; r < reactants.size(); ++r) {
    ChemicalData* c = reactants[r].data();
    for (int i = 0; c && i < c->nAtoms(); ++i) {
      if (!isRLabel(c->atom(i))) continue;
      int n = c->atom(i).element() - EL_RGROUP;
      used[n] = true;
      if (n > largest) largest = n;
      pairs.append(KivPair<int, int>(n, ++counted));
    }
  }
  bool gap = false;
  for (int n = 1; n <= largest; ++n)
    if (!used[n]) gap = true;
  if (!gap) return GVector<KivPair<int, int>>();
  // The number before renumbering decides; of several pairs the last wins.
  int to[kMaxR + 1] = {};
  for (int k = 0; k < pairs.size(); ++k) to[pairs[k].first] = pairs[k].second;
  auto renumber = [&](GVector<Chemical>& side) {
    for (int r = 0; r < side.size(); ++r) {
      ChemicalData* c = side[r].data();
      for (int i = 0; c && i < c->nAtoms(); ++i) {
        S_KIV_AT& a = c->atom(i);
        if (!isRLabel(a)) continue;
        int n = a.element() - EL_RGROUP;
        if (to[n] >= 1 && to[n] <= kMaxR) a.common.element = int16_t(EL_RGROUP + to[n]);
      }
      if (c) c->clearStoredInfo();
    }
  };
  renumber(reactants);
  renumber(products);
  return pairs;
}
