// Tautomer sets of 3D molecules and histidine residues. A set keeps the
// chemical of the atoms with the enumerated forms and, per form, the atom
// codes, charges and hydrogen counts; switching a form rewrites bond codes
// and masks or unmasks hydrogens, so no atom is ever added or deleted.
#include "chem/shell/tautosets.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/values/kivsort.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/chemtables.h"
#include "chem/shell/mlextra.h"
#include "chem/shell/predmodel_services.h"
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/objects/build/mkhydrogens.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace tautosets_cpp {

const int kScratch = 30;
const int kPseudoAtom = 299;
const int kHistidineAtoms = 18;

bool isHydrogen(const S_AT* a) { return a->name[0] == 'h'; }
bool present(const S_AT* a) { return (a->selMask & 1u) != 0; }

bool isHistidine(const S_RE* re) {
  return re && re->rety && re->rety->classIndex == 0 && re->rety->code == 'H';
}

// Hydrogens bonded to the atom, by name; present ones only with onlyPresent.
int hydrogens(const S_AT* a, bool onlyPresent) {
  int n = 0;
  for (S_AT** p = a->nb; p && *p; ++p)
    if (isHydrogen(*p) && (!onlyPresent || present(*p))) n++;
  return n;
}

// Clears the slot's bit on every object, molecule, residue and atom.
void clearSlot(int slot) {
  const uint32_t keep = ~slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask &= keep;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->selMask &= keep;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        re->selMask &= keep;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= keep;
      }
    }
  }
}

const GVector<Chemical>& exclusions() {
  static GVector<Chemical> patterns;
  if (patterns.isEmpty()) {
    KivString error;
    Chemical c(KivString("*C([OH1])=[N;R0]"), &error);
    if (!c.isNull()) patterns.append(c);
  }
  return patterns;
}

// The atoms of the set's scope: the residue's, else the molecule's.
template <class F> void forAtoms(S_ML* ml, S_RE* re, F f) {
  for (S_RE* r = re ? re : ml->firstRes; r; r = re ? nullptr : r->next)
    for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) f(a);
}

// Whether a 3D bond code has order o: the alternating codes 5 and 6 are
// single and double; an aromatic code without order (4, 7 and up) fits
// either, so a ring read as aromatic is in whichever form it is drawn.
bool orderFits(int code, int o) {
  if (code == 4 || code >= 7) return true;
  return (code & 3) == o;
}

// A tautomeric double bond's end atoms that are neither H nor C.
bool heteroEnd(const S_KIV_AT& a) { return a.element() != 1 && a.element() != 6; }

// The histidine walk of one form: the template (0 hip, 1 hie, 2 his) the
// masked ring hydrogen chooses, hip only with charge when none is masked;
// -1 when the residue's atoms fit none.
int histidineForm(S_RE* re, bool charge) {
  int counted = 0, chosen = -1;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    const int code = atomCode(a);
    if (isVirtual(a) || code == kPseudoAtom) continue;
    counted++;
    if (present(a)) continue;
    if (!isHydrogen(a)) return -1;
    // By the first three characters, as the templates are matched: the
    // hydrogen built for a ring nitrogen of a residue read without it is
    // "he21" or "hd11".
    const int form = !std::strncmp(a->name, "he2", 3) ? 2 : !std::strncmp(a->name, "hd1", 3) ? 1 : -1;
    if (form < 0) {
      if (chosen < 0) return -1;
      continue;
    }
    if (chosen >= 0) return -1;
    chosen = form;
  }
  if (counted != kHistidineAtoms) return -1;
  if (chosen < 0 && charge) chosen = 0;
  return chosen;
}

// The template's codes and charges on the residue's atoms of the same
// first three name characters; virtual and masked atoms carry no charge.
void applyTemplate(S_RE* re, const S_RE* templ) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    if (isVirtual(a) || !present(a)) {
      a->charge = 0;
      continue;
    }
    for (S_AT* t = residueAtoms(templ); t && t->re == templ; t = t->next) {
      if (std::strncmp(a->name, t->name, 3)) continue;
      a->code = t->code;
      if (a->vk && t->vk) a->vk->tNum = t->vk->tNum;
      a->charge = t->charge;
      a->fcharge12 = t->fcharge12;
      break;
    }
  }
}

// The charged imidazole of a histidine: both ring nitrogens share the charge.
const std::pair<Chemical, Chemical>& chargedRing() {
  static std::pair<Chemical, Chemical> pair;
  if (pair.first.isNull()) {
    KivString error;
    pair.first = Chemical(KivString("[n;r5]~a~[n;r5]"), &error);
    pair.second = Chemical(KivString("[n+/2]~a~[n+/2]"), &error);
  }
  return pair;
}

// Adds the charged form of a residue set: the last form with the ring
// charged, when that changes a formal charge. 1 when it was added.
int addChargedForm(TautoExtra* set) {
  ChemicalData* c = set->tautoChemical.data();
  const std::pair<Chemical, Chemical>& pair = chargedRing();
  if (!c || c->atomMaps.isEmpty() || pair.first.isNull() || pair.second.isNull()) return 0;
  const GVector<int> last = c->atomMaps[c->atomMaps.size() - 1];
  Chemical copy = set->tautoChemical.makeCopy();
  // The orders alone: perception finds the aromatic ring again.
  GVector<int> orders;
  for (int k = 0; k < last.size(); ++k) orders.append(last[k] & 3);
  copy->setBonds(orders);
  if (copy->replaceExact(pair.first, pair.second, 2, false) <= 0) return 0;
  const std::vector<int16_t> q = copy->qfm();
  if (q == c->qfm()) return 0;
  GVector<short> v;
  for (int16_t e : q) v.append(e);
  set->formalCharges.append(v);
  c->atomMaps.append(last);
  return 1;
}

// Records the atom codes, charges and present hydrogen counts of form t.
void record(TautoExtra* set) {
  GVector<S_ATCD*> codes;
  NumVector<double> charges;
  NumVector<int> counts;
  for (int k = 0; k < set->atoms.size(); ++k) {
    S_AT* a = set->atoms[k];
    codes.append(a->code);
    charges.append(a->charge);
    counts.append(hydrogens(a, true));
  }
  set->atomCodes.append(codes);
  set->charges.append(charges);
  set->hydrogenCounts.append(counts);
}

bool hasForms(const TautoExtra& set) { return !set.tautoChemical.isNull() && set.tautoChemical->atomMaps.size() > 0; }

// The residue sets in ascending key (the whole-molecule key -1 left out).
std::vector<TautoExtra*> residueSets(S_MLEXTRA* x) {
  std::vector<TautoExtra*> v;
  for (KivMap<int, TautoExtra>::Iterator it = x->tautomers.begin(); it != x->tautomers.end(); ++it)
    if (it.key() != -1) v.push_back(&it.value());
  return v;
}

// The whole-molecule set when it has a chemical, else null; never leaves
// an entry behind.
TautoExtra* wholeSet(S_MLEXTRA* x) {
  KivMap<int, TautoExtra>::Iterator it = x->tautomers.find(-1);
  if (it == x->tautomers.end() || it.value().tautoChemical.isNull()) return nullptr;
  return &it.value();
}

TautoExtra* residueSet(S_MLEXTRA* x, S_RE* re) {
  KivMap<int, TautoExtra>::Iterator it = x->tautomers.find(re->number);
  return it == x->tautomers.end() ? nullptr : &it.value();
}

int forms(const TautoExtra* set) { return set && hasForms(*set) ? set->tautoChemical->atomMaps.size() : 0; }

}  // namespace tautosets_cpp

uint32_t slml(S_ML* ml, int slot) {
  using namespace tautosets_cpp;
  const uint32_t bit = slotBit(slot);
  if (!ml) return bit;
  if (ml->ob) ml->ob->selMask |= bit;
  ml->selMask |= bit;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    re->selMask |= bit;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask |= bit;
  }
  return bit;
}

uint32_t slre(S_RE* re, int slot) {
  using namespace tautosets_cpp;
  const uint32_t bit = slotBit(slot);
  if (!re) return bit;
  if (re->ml) {
    re->ml->selMask |= bit;
    if (re->ml->ob) re->ml->ob->selMask |= bit;
  }
  re->selMask |= bit;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask |= bit;
  return bit;
}

GVector<int> tautomerOrder(const GVector<double>& values, float window) {
  using namespace tautosets_cpp;
  const int n = values.size();
  GVector<int> kept;
  if (n == 0) return kept;
  GVector<double> v(values);
  GVector<int> perm;
  for (int i = 0; i < n; ++i) perm.append(i);
  kivSort(&v.r(0), 0, n - 1, 1, &perm);
  kept.append(perm[0]);
  for (int i = 1; i < n; ++i) {
    if (window > 0 && v[i] - v[0] > window) break;
    kept.append(perm[i]);
  }
  return kept;
}

void setTautomer(TautoExtra* set, int t, bool* same, bool withCodes) {
  using namespace tautosets_cpp;
  bool dummy;
  if (!same) same = &dummy;
  *same = true;
  if (!set || set->tautoChemical.isNull()) return;
  ChemicalData* c = set->tautoChemical.data();
  const int n = c->nAtoms();
  std::vector<char> hetero(n, 0), dbl(n, 0);
  const bool warn = settingOn("l_warn");
  setSettingLogical("l_warn", 0);
  if (t >= 0 && t < c->atomMaps.size() && set->atomIndex.size() >= n) {
    const GVector<int>& codes = c->atomMaps[t];
    for (int k = 0; k < c->nBonds() && k < codes.size(); ++k) {
      const int code = codes[k];
      if (!code) continue;
      const S_BO& b = c->bond(k);
      S_AT* A = set->atoms[set->atomIndex[b.atomA]];
      S_AT* B = set->atoms[set->atomIndex[b.atomB]];
      const int o = code & 3;
      if (!orderFits(bondType(A, B), o)) *same = false;
      setBondType(isHistidine(A->re) ? o : code, A, B, 0);
      if (!(b.flags & BO_TAUTOMERIC)) continue;
      for (int e : {int(b.atomA), int(b.atomB)}) {
        if (!heteroEnd(c->atom(e))) continue;
        hetero[e] = 1;
        if (o == 2) dbl[e] = 1;
      }
    }
    if (t < set->formalCharges.size()) {
      const GVector<short>& q = set->formalCharges[t];
      for (int i = 0; i < n && i < q.size(); ++i) {
        S_AT* a = set->atoms[set->atomIndex[i]];
        if (a->fcharge12 != q[i]) *same = false;
        a->fcharge12 = static_cast<signed char>(q[i]);
        if (q[i]) dbl[i] = 0;
      }
    }
    for (int i = 0; i < n; ++i) {
      if (!hetero[i]) continue;
      S_AT* a = set->atoms[set->atomIndex[i]];
      S_AT* last = nullptr;
      for (S_AT** p = a->nb; p && *p; ++p)
        if (isHydrogen(*p)) {
          (*p)->selMask |= 1u;
          last = *p;
        }
      if (dbl[i] && last) last->selMask &= ~1u;
    }
    if (withCodes && t < set->atomCodes.size() && t < set->charges.size())
      for (int k = 0; k < set->atoms.size(); ++k) {
        S_AT* a = set->atoms[k];
        a->code = set->atomCodes[t][k];
        a->charge = static_cast<float>(set->charges[t][k]);
        if (a->vk) a->vk->chargeCopy = a->charge;
      }
  }
  setSettingLogical("l_warn", warn);
}

int getTautomerByHydrogenMask(TautoExtra* set) {
  using namespace tautosets_cpp;
  if (!set || !hasForms(*set)) return -1;
  NumVector<int> now;
  for (int k = 0; k < set->atoms.size(); ++k) now.append(hydrogens(set->atoms[k], true));
  for (int t = 0; t < set->hydrogenCounts.size(); ++t)
    if (set->hydrogenCounts[t] == now) return t;
  return -1;
}

int buildTautomers(S_ML* ml, S_RE* re, int* nHydrogens, unsigned long long options, float window) {
  using namespace tautosets_cpp;
  S_RE* templates[3] = {nullptr, nullptr, nullptr};
  if (re) {
    if (!isHistidine(re) || !re->ml) return 0;
    for (int f = 0; f < 3; ++f)
      if (!(templates[f] = histidineTemplate(f))) return 0;
    ml = re->ml;
  }
  if (!ml) return 0;
  const bool charge = (options & TAUTO_CHARGE) != 0;
  const uint32_t scratch = slotBit(kScratch);
  if (re)
    forAtoms(ml, nullptr, [&](S_AT* a) { a->selMask = a->re == re ? a->selMask | scratch : a->selMask & ~scratch; });
  S_MLEXTRA* x = mlextra(ml);
  if (!x) return 0;
  TautoExtra& set = x->tautomers[re ? re->number : -1];
  set.clear();

  std::vector<int> map;
  S_ATLI atoms;
  set.tautoChemical = chemical_from_as_li(re ? scratch : 1u, nullptr, ml, &map, true, HM_REMOVE, &atoms,
                                          CF_NOSORT | CF_ALTLOC, nullptr, nullptr);
  if (re) forAtoms(ml, nullptr, [&](S_AT* a) { a->selMask &= ~scratch; });
  for (int i : map) set.atomIndex.append(i);
  for (S_AT* a : atoms) set.atoms.append(a);
  ChemicalData* c = set.tautoChemical.data();
  if (!c) return 0;

  // Enumeration; the forms arrive in the chemical's atomMaps as well.
  GVector<Chemical> formChemicals;
  NumVector<int> maxH;
  c->enumerateTautomers(1, &formChemicals, (options & TAUTO_ALL) ? GVector<Chemical>() : exclusions(), nullptr,
                        &maxH);
  int found = c->atomMaps.size();
  if (formChemicals.size() > 1) {
    VekPredModel* model = loadStandardPredictionModel("MoldHf");
    // No prediction reaches the forms yet: a model that loads still leaves
    // them in enumeration order.
    if (!model && settingOn("l_warn")) wrwarn(" Warning> cannot find 'MoldHf' model. Enregy filtering is disabled\n");
  }
  if (charge) {
    std::vector<int16_t> q = c->qfm();
    GVector<short> v;
    for (int16_t e : q) v.append(e);
    for (int t = 0; t < c->atomMaps.size(); ++t) set.formalCharges.append(v);
    if (re) found += addChargedForm(&set);
  }
  if (c->atomMaps.isEmpty()) return 0;

  // Hydrogens that some form needs on a hetero atom that is double-bonded
  // now: built as on a cation, the charge put back afterwards.
  clearSlot(kScratch);
  std::vector<std::pair<S_AT*, signed char>> raised;
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_BO& b = c->bond(k);
    if (!(b.flags & BO_TAUTOMERIC) || (b.type & 3) != 2) continue;
    for (int e : {int(b.atomA), int(b.atomB)}) {
      if (!heteroEnd(c->atom(e)) || e >= set.atomIndex.size() || e >= maxH.size()) continue;
      S_AT* a = set.atoms[set.atomIndex[e]];
      if (a->selMask & scratch) continue;
      if (hydrogens(a, false) >= maxH[e]) continue;
      raised.push_back({a, a->fcharge12});
      a->selMask |= scratch;
      a->fcharge12 = 12;
    }
  }
  if (!raised.empty() && ml->ob) {
    ml->ob->selMask |= scratch;
    mkHydrogens(ml->ob, kScratch, nHydrogens, -1, 0);
  }
  for (auto& r : raised) r.first->fcharge12 = r.second;

  // Every hydrogen of the scope the chemical does not hold.
  forAtoms(ml, re, [&](S_AT* a) {
    if (!isHydrogen(a)) return;
    for (int k = 0; k < set.atoms.size(); ++k)
      if (set.atoms[k] == a) return;
    set.atoms.append(a);
  });

  S_OB* saved = sh->cuob;
  if (ml->ob) sh->cuob = ml->ob;
  clearSlot(kScratch);
  if (re) slre(re, kScratch);
  else slml(ml, kScratch);
  int current = -1;
  for (int t = 0; t < c->atomMaps.size(); ++t) {
    bool same = false;
    setTautomer(&set, t, &same, false);
    if (same) current = t;
    if (!re) {
      setMMFFtypes(sh->cuob, nullptr, kScratch);
      setChargeMMFF(kScratch);
    } else {
      const int form = histidineForm(re, charge);
      if (form < 0) {
        set.clear();
        found = 0;
        break;
      }
      applyTemplate(re, templates[form]);
    }
    record(&set);
  }
  clearSlot(kScratch);
  if (current >= 0 && !set.tautoChemical.isNull()) setTautomer(&set, current, nullptr, true);
  sh->cuob = saved;
  if (re) {
    re->values[RE_VALUE_FLAGS] |= RE_TAUTOMERS;
  } else {
    ml->flags |= ML_TAUTOMERS;
    x->tautoWindow = window;
  }
  const int kept = set.tautoChemical.isNull() ? 0 : set.tautoChemical->atomMaps.size();
  return (kept & 0xffff) | (found << 16);
}

int nofTautomer(S_ML* ml, S_RE* re) {
  using namespace tautosets_cpp;
  if (re) ml = re->ml;
  if (!ml || !ml->mlExtra) return 0;
  S_MLEXTRA* x = ml->mlExtra;
  TautoExtra* whole = wholeSet(x);
  if (re) {
    if (forms(whole) > 0) return -1;
    return forms(residueSet(x, re));
  }
  if (whole) return forms(whole);
  int product = 1;
  for (TautoExtra* s : residueSets(x)) product *= forms(s);
  return product;
}

int setTautomer(S_ML* ml, S_RE* re, int index) {
  using namespace tautosets_cpp;
  if (re) ml = re->ml;
  if (!ml || !ml->mlExtra) return 0;
  S_MLEXTRA* x = ml->mlExtra;
  TautoExtra* whole = wholeSet(x);
  if (re) {
    setTautomer(residueSet(x, re), index, nullptr, true);
  } else if (whole) {
    setTautomer(whole, index, nullptr, true);
  } else {
    for (TautoExtra* s : residueSets(x)) {
      const int n = forms(s);
      if (n <= 0) continue;
      setTautomer(s, index % n, nullptr, true);
      index /= n;
    }
  }
  ml->flags |= ML_TAUTOMER_SET;
  return 1;
}

int getTautomerByHydrogenMask(S_ML* ml, S_RE* re) {
  using namespace tautosets_cpp;
  if (re) ml = re->ml;
  if (!ml || !ml->mlExtra) return -1;
  S_MLEXTRA* x = ml->mlExtra;
  if (re) return getTautomerByHydrogenMask(residueSet(x, re));
  if (TautoExtra* whole = wholeSet(x)) return getTautomerByHydrogenMask(whole);
  std::vector<TautoExtra*> sets;
  for (TautoExtra* s : residueSets(x))
    if (forms(s) > 0) sets.push_back(s);
  if (sets.empty()) return 0;
  int index = 0;
  for (int j = int(sets.size()) - 1; j >= 0; --j) {
    const int e = getTautomerByHydrogenMask(sets[j]);
    if (e < 0) return -1;
    index = e + forms(sets[j]) * index;
  }
  return index;
}

int setTautomerByHydrogenMask(S_ML* ml, S_RE* re) {
  using namespace tautosets_cpp;
  const int index = getTautomerByHydrogenMask(ml, re);
  if (index < 0) return 0;
  return setTautomer(ml, re, index);
}

int chemical_split_tauto(ChemicalData* chemical, ChemicalData** out, int capacity) {
  using namespace tautosets_cpp;
  if (!chemical) {
    if (out && capacity > 0) out[0] = nullptr;
    return 1;
  }
  GVector<Chemical> patterns;
  S_VATB* t = rdGetTable(settingText("s_vekhome"), "TAUTOFILTER.tab", false, nullptr,
                         SYSTABLE_READ | SYSTABLE_QUIET_MISSING, "sys_");
  if (t && t->tb && t->tbty && t->nCol >= 1 && (t->tbty[0] | 1) == WD_SARRAY && t->tb[0]) {
    const S_VASTAY* col = static_cast<const S_VASTAY*>(t->tb[0]);
    for (int i = 0; i < t->nRow && i < col->size; ++i) {
      if (!col->pt || !col->pt[i] || !*col->pt[i]) continue;
      KivString error;
      Chemical p(KivString(col->pt[i]), &error);
      if (!p.isNull()) patterns.append(p);
    }
  }
  GVector<Chemical> formChemicals;
  chemical->enumerateTautomers(1, &formChemicals, patterns, nullptr, nullptr);
  if (!out || capacity < 1) return 0;
  int n = formChemicals.size() < capacity ? formChemicals.size() : capacity;
  for (int k = 0; k < n; ++k) {
    out[k] = formChemicals[k].data();
    out[k]->refCount++;
  }
  return n;
}
