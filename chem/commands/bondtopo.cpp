// set bond topology: a template chemical (SMILES or the first chemical of
// an array) matched on the atoms of a 3D selection, either way round, by
// elements and connectivity only; the matched atoms take its bond types,
// formal charges and (label) atom names, and the hydrogens of the atoms
// whose chemistry changed are built again. With auto the chemistry layer
// types the bonds of hetero groups itself. set bond chiral draws wedges
// on 2D chemicals; set bond vector marks a scaffold's cut directions.
#include "chem/commands/bondtopo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/bondrepair.h"  // chemical_fixBonds
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/recore.h"  // recore_setCutDirs
#include "engine/io/read/aromatic.h"
#include "engine/objects/build/mkhydrogens.h"  // mkHydrogen
#include "engine/objects/commands/bondtype.h"  // bondType, setBondType
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"  // dtOneAtom
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL

namespace bondtopo {

const char kTopologySyntax[] =
    "\n  set bond topology <as_> [<s_smiles>|<chem1> [label (atom-names transfer)]]\n  set bond topology "
    "<ms_pdb_hetatm> auto";
const char kChiralSyntax[] = "\n  set bond chiral <chemarray>";
const char kVectorSyntax[] = "\n  set bond vector os_";

// Bond orders and charges are not compared: elements and connectivity
// decide the match.
const unsigned kMatchOptions = 0x4102;
// The aromatic rings and cation charges of a hetero group.
const unsigned long long kAromaOptions = AROMA_RINGS | AROMA_CHARGES;
// setBondType writes the code as given.
const int kPlainCode = 0x400;
const int kHetatmClass = 1;

// The slot of the command's atom selection, -1 when there is none.
int selectionSlot() {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  return sel ? static_cast<int>(sel->code) & 31 : -1;
}

void redrawModel() {
  if (!sh->graphicsActive) return;
  compileLists(3, 0);
  vkRedraw(1);
}

int topologyAuto(int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !ml->firstRes || !ml->firstRes->rety) continue;
      if (ml->firstRes->rety->classIndex != kHetatmClass) continue;
      chemical_fixBonds(ml, bit, FB_AMBIGUOUS | FB_TYPES);
      aroma_plus(ob, ml, kAromaOptions);
      ml->flags |= NODE_CHANGED;
    }
  }
  redrawModel();
  return 1;
}

// The template: a deep copy of the first chemical of a chemical array, else
// the next string read as SMILES. Null after the error message.
Chemical readTemplate(bool* failed) {
  *failed = true;
  S_VAPTAY* p = gecmptay(PT_MOL);
  if (p && p->size > 0 && p->pt && p->pt[0]) {
    ChemicalData* d = static_cast<ChemicalData*>(p->pt[0]);
    d->refCount++;  // the handle's own reference; the array keeps its
    Chemical shared(d);
    *failed = false;
    return shared.makeCopy();
  }
  const char* text = gecmst(nullptr);
  if (!text) {
    wrer("%s", kTopologySyntax);
    return Chemical();
  }
  KivString error;
  Chemical t(KivString(text), &error);
  if (t.isNull()) {
    wrer("in smiles string: '%s'", error.isNull() ? "" : error.c_str());
    return Chemical();
  }
  *failed = false;
  return t;
}

// Only elements and connectivity constrain a match: the hydrogen counts
// and aromaticity a chemical carries as query attributes are cleared.
void clearHydrogenQueries(ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); i++) {
    S_KIV_AT_COMMON& q = c->atom(i).common;
    q.hCount = 0;
    q.hAtLeast = 0;
    q.aroQuery = 0;
  }
}

// The matched pairs: template atom, 3D atom (in atoms).
struct Pair {
  int templ;
  S_AT* atom;
};

// The template as a substructure of the 3D chemical, else the 3D chemical
// as a substructure of the template.
std::vector<Pair> matchPairs(ChemicalData* templ, ChemicalData* c3d, const std::vector<int>& map,
                             const S_ATLI& atoms) {
  std::vector<Pair> pairs;
  if (templ->nAtoms() == 0 || c3d->nAtoms() == 0) return pairs;
  NumVector<int> target, query;
  std::vector<std::pair<int, int>> raw;  // template index, 3D chemical index
  if (c3d->match(0, templ, kMatchOptions, &target, &query) > 0) {
    for (int k = 0; k < target.size() && k < query.size(); k++) raw.emplace_back(query[k], target[k]);
  } else if (clearHydrogenQueries(c3d), templ->match(0, c3d, kMatchOptions, &target, &query) > 0) {
    for (int k = 0; k < target.size() && k < query.size(); k++) raw.emplace_back(target[k], query[k]);
  }
  for (const auto& r : raw) {
    if (r.second < 0 || r.second >= static_cast<int>(map.size())) continue;
    const int k = map[static_cast<size_t>(r.second)];
    if (k < 0 || k >= static_cast<int>(atoms.size()) || r.first < 0 || r.first >= templ->nAtoms()) continue;
    pairs.push_back({r.first, atoms[static_cast<size_t>(k)]});
  }
  return pairs;
}

struct Counts {
  int bonds = 0, charges = 0, names = 0, hydrogens = 0;
};

void queueAtom(std::vector<S_AT*>* queue, S_AT* a) {
  if (std::find(queue->begin(), queue->end(), a) == queue->end()) queue->push_back(a);
}

bool cartesian(const S_AT* a) { return a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type != 0; }

void markChanged(S_AT* a) {
  if (a->re && a->re->ml) a->re->ml->flags |= NODE_CHANGED;
}

void transferName(ChemicalData* templ, const Pair& p, Counts* n) {
  const KivString& name = templ->atom(p.templ).text;
  if (name.isNull() || name.length() == 0) {
    if (settingOn("l_warn")) wrwarn("empty atom name for atom %d in pattern\n", p.templ + 1);
    return;
  }
  char cut[5] = {0, 0, 0, 0, 0};
  std::strncpy(cut, name.c_str(), 4);
  if (std::strncmp(p.atom->name, name.c_str(), sizeof p.atom->name) == 0) return;
  std::memcpy(p.atom->name, cut, sizeof cut);
  n->names++;
}

void transferBonds(ChemicalData* templ, S_BO** bomt, const std::vector<Pair>& pairs, size_t k,
                   std::vector<S_AT*>* queue, Counts* n) {
  const size_t size = static_cast<size_t>(templ->nAtoms());
  for (size_t l = k + 1; l < pairs.size(); l++) {
    const S_BO* b = bomt[static_cast<size_t>(pairs[k].templ) * size + static_cast<size_t>(pairs[l].templ)];
    if (!b) continue;
    const int wanted = b->type | (b->flags & BO_AROMATIC ? 4 : 0);
    S_AT* x = pairs[k].atom;
    S_AT* y = pairs[l].atom;
    const int present = bondType(x, y);
    if (!isBond(x, y) || wanted == present) continue;
    setBondType(present & 4 ? wanted : wanted & ~4, x, y, kPlainCode);
    markChanged(x);
    if (cartesian(x))
      for (S_AT* e : {x, y})
        if (hasNeibHydrogens(e)) queueAtom(queue, e);
    n->bonds++;
  }
}

void transferCharges(ChemicalData* templ, const std::vector<Pair>& pairs, std::vector<S_AT*>* queue, Counts* n) {
  for (const Pair& p : pairs) {
    const int charge = templ->atom(p.templ).common.charge;
    if (p.atom->fcharge12 == charge) continue;
    p.atom->fcharge12 = static_cast<signed char>(charge);
    markChanged(p.atom);
    if (hasNeibHydrogens(p.atom)) queueAtom(queue, p.atom);
    n->charges++;
  }
}

// The hydrogens of the queued atoms are built again. They are gathered
// before any is deleted: deleting while walking the atom chain would step
// through freed atoms.
void rebuildHydrogens(int slot, const std::vector<S_AT*>& queue, Counts* n) {
  if (queue.empty()) return;
  const uint32_t bit = slotBit(slot);
  auto queued = [&](const S_AT* a) { return std::find(queue.begin(), queue.end(), a) != queue.end(); };
  std::vector<S_AT*> doomed;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (a->name[0] == 'h' && a->nb && a->nb[0] && queued(a->nb[0]) && !queued(a)) doomed.push_back(a);
  }
  int deleted = 0;
  for (S_AT* h : doomed) dtOneAtom(h, &deleted);
  n->hydrogens -= deleted;
  for (S_AT* a : queue) n->hydrogens += mkHydrogen(a, -1, 0);
}

int topologyTemplate(int slot) {
  bool failed = false;
  Chemical templ = readTemplate(&failed);
  if (failed) return 0;
  const bool label = gecmop(cm_label) != 0;
  clearHydrogenQueries(templ.data());
  std::vector<int> map;
  S_ATLI atoms;
  Chemical c3d = chemical_from_as_li(slotBit(slot), nullptr, nullptr, &map, false, HM_REMOVE, &atoms, 0,
                                     nullptr, nullptr);
  if (c3d.isNull()) return wrer("no matching atoms found");
  c3d->assignHybFrom3D();
  const std::vector<Pair> pairs = matchPairs(templ.data(), c3d.data(), map, atoms);
  if (pairs.empty()) return wrer("no matching atoms found");
  S_BO** bomt = templ->calc_bomt();
  Counts n;
  std::vector<S_AT*> queue;
  for (size_t k = 0; k < pairs.size(); k++) {
    if (label) transferName(templ.data(), pairs[k], &n);
    if (bomt) transferBonds(templ.data(), bomt, pairs, k, &queue, &n);
  }
  std::free(bomt);
  transferCharges(templ.data(), pairs, &queue, &n);
  rebuildHydrogens(slot, queue, &n);
  if (n.bonds || n.charges || n.hydrogens) redrawModel();
  if (settingOn("l_info"))
    wrou(" Info> %d bonds, %d formal charges, %d atom names were set. %d hydrogens were %s\n", n.bonds, n.charges,
         n.names, std::abs(n.hydrogens), n.hydrogens < 0 ? "removed" : "added");
  return 1;
}

}  // namespace bondtopo

bool hasNeibHydrogens(const S_AT* atom) {
  for (int k = 0; atom && atom->nb && atom->nb[k]; k++)
    if (atom->nb[k]->name[0] == 'h') return true;
  return false;
}

int vkSetBondTopology() {
  using namespace bondtopo;
  if (!sh->firstObject) {
    vknoob();
    return wrer("%s", kTopologySyntax);
  }
  const bool automatic = gecmop(cm_auto) != 0;
  const int slot = selectionSlot();
  if (slot < 0) return wrer("%s", kTopologySyntax);
  return automatic ? topologyAuto(slot) : topologyTemplate(slot);
}

int vkSetBondChiral() {
  S_VAPTAY* p = gecmptay(PT_MOL);
  if (!p) return wrer("%s", bondtopo::kChiralSyntax);
  for (int i = 0; i < p->size; i++) {
    ChemicalData* c = p->pt ? static_cast<ChemicalData*>(p->pt[i]) : nullptr;
    if (c && c->nAtoms() > 0) c->autoAssignChiralBonds2D(true);
  }
  return 1;
}

int vkSetBondVector() {
  const int slot = bondtopo::selectionSlot();
  if (slot < 0) return wrer("%s\n", bondtopo::kVectorSyntax);
  recore_setCutDirs(fnFirstOb(slot));
  return 1;
}
