// find chemical over the chemical of a 3D atom selection: each pattern in
// turn is matched with every atom free again, with all repeatedly on the
// atoms still free, and the matched 3D atoms go into as_out.
#include "chem/commands/findchem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL

namespace findchem {

const char kSyntax[] = "Syntax:\n  find chemical ms_1 [s_smarts|X_chem] [all] [name] [residue=S_val]";
const int kOutSlot = 4;  // as_out
// Atoms still free for the current pattern, and the atoms of the last match.
const uint32_t kFree = AT_AVAILABLE;
const uint32_t kMatched = AT_MARKED;
const unsigned kMatchOptions = 0x22;  // only free atoms take part
const size_t kNameLength = 5;

struct Search {
  Chemical chem;
  S_ATLI atoms;
  std::vector<int> map;  // chemical atom -> position in atoms

  S_AT* atomOf(int i) const {
    if (i < 0 || i >= int(map.size())) return nullptr;
    const int k = map[size_t(i)];
    return k >= 0 && k < int(atoms.size()) ? atoms[size_t(k)] : nullptr;
  }
};

AtomExtra* extraOf(S_AT* a) {
  if (!a->extra) {
    S_ML* ml = a->re ? a->re->ml : nullptr;
    a->extra = new (ml) AtomExtra(ml);
  }
  return a->extra;
}

const KivVariant* resOf(const S_AT* a) {
  if (!a->extra || a->extra->fields.isNull()) return nullptr;
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString("_RES_"));
  return it == a->extra->fields.end() ? nullptr : &it.value();
}

// The patterns: the SMARTS text, else the items of a chemical array (empty
// items kept as null so that residue names still count one per item).
// False after the message.
bool readPatterns(std::vector<Chemical>& patterns) {
  if (fncmar(WD_STRCONST, 0) || fncmar(WD_STRING, 0)) {
    const char* text = gecmst(nullptr);
    KivString error;
    Chemical q;
    if (!text || !q.fromSmarts(KivString(text), &error, 0)) {
      wrer("Error in smarts: %s", error.c_str() ? error.c_str() : "");
      return false;
    }
    q->autoDegreeAsDrawn(true);
    patterns.push_back(q);
    return true;
  }
  const S_VAPTAY* a = gecmptay(PT_MOL);
  if (!a) {
    wrer("%s", kSyntax);
    return false;
  }
  for (int i = 0; i < a->size; i++) {
    ChemicalData* d = a->pt ? static_cast<ChemicalData*>(a->pt[i]) : nullptr;
    if (d) ++d->refCount;  // the handle's own reference
    patterns.push_back(Chemical(d));
  }
  return true;
}

// One pattern, first match or (all) every match on the atoms still free.
// The matched atoms counted once per match.
int matchPattern(Search& s, ChemicalData* pattern, bool all, bool copyNames, const char* residue) {
  ChemicalData* c = s.chem.data();
  const uint32_t bit = slotBit(kOutSlot);
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags |= kFree;
  int count = 0;
  for (;;) {
    for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~kMatched;
    NumVector<int> target, query;
    if (c->match(kMatched, pattern, kMatchOptions, &target, &query) <= 0) break;
    int taken = 0;
    for (int i = 0; i < c->nAtoms(); i++) {
      S_KIV_AT& a = c->atom(i);
      if (!(a.flags & kMatched)) continue;
      a.flags &= ~kFree;
      taken++;
      S_AT* e = s.atomOf(i);
      if (!e) continue;
      e->selMask |= bit;
      if (residue) extraOf(e)->fields[KivString("_RES_")] = KivVariant(residue);
    }
    count += taken;
    if (copyNames)
      for (int k = 0; k < target.size() && k < query.size(); k++) {
        const int q = query[k];
        if (q < 0 || q >= pattern->nAtoms()) continue;
        const KivString& name = pattern->atom(q).text;
        S_AT* e = s.atomOf(target[k]);
        if (!e || name.isEmpty()) continue;
        std::memset(e->name, 0, sizeof e->name);
        std::memcpy(e->name, name.c_str(), std::min({sizeof e->name, kNameLength, std::strlen(name.c_str())}));
      }
    // A match that takes no free atom would be found again for ever.
    if (!all || taken == 0) break;
  }
  return count;
}

// Runs of atoms with equal _RES_ (or none) numbered from 1 in list order.
void numberResidues(Search& s) {
  ChemicalData* c = s.chem.data();
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~kFree;
  int counter = 0;
  const KivVariant* runValue = nullptr;
  bool inRun = false;
  for (S_AT* a : s.atoms) {
    if (!a) continue;
    const KivVariant* v = resOf(a);
    const bool same = inRun && ((v == nullptr) == (runValue == nullptr)) &&
                      (!v || v->toString() == runValue->toString());
    if (!same) {
      counter++;
      runValue = v;
      inRun = true;
    }
    extraOf(a)->fields[KivString("_RESNUM_")] = KivVariant(counter);
  }
}

}  // namespace findchem

int vkFindChemical() {
  using namespace findchem;
  const int slot = gecmsl(-1);
  if (slot < 0) return wrer("%s", kSyntax);
  const bool copyNames = gecmop(cm_name) != 0;
  Search s;
  s.chem = chemical_from_as_li(slotBit(slot), nullptr, nullptr, &s.map, false, HM_REMOVE, &s.atoms,
                               CF_NOSORT, nullptr, nullptr);
  if (s.chem.isNull() || s.chem->nAtoms() == 0) return 0;
  S_CMWD* residueWord = geopar(cm_residue, WD_SARRAY);
  if (!residueWord) residueWord = geopar(cm_residue, WD_SARRAYCONST);
  const S_VASTAY* residues = residueWord ? static_cast<const S_VASTAY*>(residueWord->value) : nullptr;
  std::vector<Chemical> patterns;
  if (!readPatterns(patterns)) return 0;
  if (residues && residues->size != int(patterns.size()))
    return wrer("field array size mismatch %d vs %d\n", residues->size, int(patterns.size()));
  if (!gecmop(cm_append)) zcslat(kOutSlot);
  const bool all = gecmop(cm_all) != 0;
  ChemicalData* c = s.chem.data();
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~0x80u;
  int matched = 0;
  for (size_t p = 0; p < patterns.size(); p++) {
    ChemicalData* q = patterns[p].data();
    if (!q || q->nAtoms() == 0) continue;
    const char* residue = residues && residues->pt ? residues->pt[p] : nullptr;
    matched += matchPattern(s, q, all, copyNames, residue);
  }
  if (residues) numberResidues(s);
  if (matched > 0) {
    sh->slotLevel[kOutSlot] = LEVEL_ATOM;
    a_ascend(kOutSlot);
    a_propagate(LEVEL_ATOM, kOutSlot);
  }
  if (settingOn("l_info")) wrou(" Info> %d matched atoms found. See '%s'\n", matched, "as_out");
  return 1;
}
