// The split of objects into molecules by covalent connectivity: the atoms
// of a one-residue object (the readers' form, splitMolecules) or the
// residues of any other Cartesian object, and the re-split of a
// selection's objects after their bonds changed.
#include "engine/objects/commands/molsplit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "chem/shell/ligand.h"  // isLigandObj, isLigandSelObj, selectLigands, setLigandsFromSelection
#include "chem/shell/mlextra.h"  // free_mlextra
#include "engine/io/read/rdobjskel.h"  // splitMolecules
#include "engine/objects/commands/movemol.h"  // s_uqmlna
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objdelete.h"  // atomsChanged, renumberSites
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/molhelpers.h"  // freeMol
#include "engine/shell/interp/cmwords.h"  // KF_stack
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace molsplit {

// The atoms of one residue as they lie in the atom chain.
struct Run {
  S_AT* first = nullptr;
  S_AT* last = nullptr;
};

int rootOf(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

bool oneResidue(const S_OB* ob) {
  const S_ML* ml = ob->firstMol;
  return !ml || (!ml->next && (!ml->firstRes || !ml->firstRes->next));
}

// A record with the settings of `like` and nothing that names residues.
S_ML* recordLike(const S_ML* like) {
  S_ML* m = NEW0(S_ML);
  if (!m) return nullptr;
  m->ob = like->ob;
  m->type = like->type;
  m->selMask = like->selMask;
  m->tmpl = like->tmpl;
  m->chain = like->chain;
  m->flags = like->flags;
  m->commonColor = like->commonColor;
  std::memcpy(m->props, like->props, sizeof m->props);
  std::memcpy(m->dsw, like->dsw, sizeof m->dsw);
  return m;
}

// What a molecule keeps about the residues it held: it no longer matches.
void dropResidueCaches(S_ML* ml) {
  free(ml->linkG);
  ml->linkG = nullptr;
  free(ml->bsat);
  ml->bsat = nullptr;
  ml->ribbonStarted = 0;
  free(ml->segments);
  ml->segments = nullptr;
  free(ml->gfStore);
  ml->gfStore = nullptr;
  ml->gfStoreSize = ml->gfStoreAtoms = ml->gfStorePlanes = 0;
  free_mlextra(ml);
  ml->seq = nullptr;
  ml->ali = nullptr;
}

// The residue's extras move into the pool of its new molecule.
void moveExtras(S_RE* re, S_ML* to) {
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
    if (!at->extra) continue;
    S_AT old = *at;
    copy_atom_extra(at, to, &old);
    delete_atom_extra(&old);
  }
  if (re->extra) {
    S_RE old = *re;
    copy_res_extra(re, to, &old);
    delete_res_extra(&old);
  }
}

// The whole regrouping, planned before anything changes.
struct Plan {
  std::vector<S_RE*> residues;         // in object order
  std::vector<S_ML*> oldMl;            // the molecule of each residue
  std::vector<int> group;              // group of each residue, numbered by first residue
  std::vector<std::vector<int>> members;
  std::vector<S_ML*> target;           // the record of each group
  std::vector<bool> fresh;             // the record is new
  std::vector<S_ML*> empties;          // molecules without residues, kept at the end
  std::vector<S_RETY*> typeCopies;     // a moved residue's private type, copied (or null)
};

void freePlanRecords(Plan& p) {
  for (size_t g = 0; g < p.target.size(); g++)
    if (p.fresh[g]) free(p.target[g]);
  for (S_RETY* t : p.typeCopies) freeRetyChain(t);
}

// Groups the residues; false when the molecules are the groups already.
bool findGroups(S_OB* ob, Plan& p) {
  std::unordered_map<const S_RE*, int> index;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!ml->firstRes) p.empties.push_back(ml);
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      index[re] = static_cast<int>(p.residues.size());
      p.residues.push_back(re);
      p.oldMl.push_back(ml);
    }
  }
  const int n = static_cast<int>(p.residues.size());
  std::vector<int> parent(n);
  for (int i = 0; i < n; i++) parent[i] = i;
  for (int i = 0; i < n; i++)
    for (S_AT* at = residueAtoms(p.residues[i]); at && at->re == p.residues[i]; at = at->next)
      for (S_AT** b = at->nb; b && *b; b++) {
        auto it = (*b)->re ? index.find((*b)->re) : index.end();
        if (it == index.end()) continue;
        int x = rootOf(parent, i), y = rootOf(parent, it->second);
        if (x != y) parent[std::max(x, y)] = std::min(x, y);
      }
  // Groups numbered in the order of their first residue.
  std::vector<int> number(n, -1);
  p.group.assign(n, -1);
  for (int i = 0; i < n; i++) {
    int r = rootOf(parent, i);
    if (number[r] < 0) {
      number[r] = static_cast<int>(p.members.size());
      p.members.emplace_back();
    }
    p.group[i] = number[r];
    p.members[number[r]].push_back(i);
  }
  // Unchanged when every molecule holds exactly one whole group.
  std::unordered_map<const S_ML*, int> groupOfMl;
  for (int i = 0; i < n; i++) {
    auto it = groupOfMl.find(p.oldMl[i]);
    if (it == groupOfMl.end()) groupOfMl[p.oldMl[i]] = p.group[i];
    else if (it->second != p.group[i]) return true;
  }
  return groupOfMl.size() != p.members.size();
}

// Records for the groups and copies of the private types that move; false
// after an allocation failure (nothing changed, nothing kept).
bool allocate(Plan& p) {
  std::unordered_map<const S_ML*, bool> claimed;
  for (const std::vector<int>& m : p.members) {
    S_ML* own = p.oldMl[m[0]];
    bool fresh = claimed[own];
    claimed[own] = true;
    p.target.push_back(fresh ? recordLike(own) : own);
    p.fresh.push_back(fresh);
    if (!p.target.back()) {
      p.target.pop_back();
      p.fresh.pop_back();
      freePlanRecords(p);
      return false;
    }
  }
  p.typeCopies.assign(p.residues.size(), nullptr);
  for (size_t i = 0; i < p.residues.size(); i++) {
    S_RE* re = p.residues[i];
    S_ML* to = p.target[p.group[i]];
    if (to == p.oldMl[i] || !isPrivateRety(p.oldMl[i], re->rety)) continue;
    if (!(p.typeCopies[i] = copyRety(re->rety))) {
      freePlanRecords(p);
      return false;
    }
  }
  return true;
}

// The sites of a record that stays lose the sequence positions of the
// residues that leave it, last first.
void renumberLeavers(Plan& p) {
  std::unordered_map<S_ML*, std::vector<int>> leaving;
  std::unordered_map<S_ML*, int> position;
  for (size_t i = 0; i < p.residues.size(); i++) {
    S_ML* from = p.oldMl[i];
    S_RE* re = p.residues[i];
    if (isSequenceResidue(re)) position[from]++;
    if (p.target[p.group[i]] != from && re->rety && re->rety->classIndex == 0) leaving[from].push_back(position[from]);
  }
  for (auto& l : leaving) {
    if (std::find(p.target.begin(), p.target.end(), l.first) == p.target.end()) continue;
    for (auto k = l.second.rbegin(); k != l.second.rend(); ++k) renumberSites(l.first, *k);
  }
}

void commit(S_OB* ob, Plan& p) {
  const size_t n = p.residues.size();
  // The runs of the atom chain, read before any link changes.
  std::vector<Run> runs(n);
  S_AT* head = nullptr;
  S_AT* tail = nullptr;
  for (size_t i = 0; i < n; i++) {
    Run& r = runs[i];
    for (S_AT* at = residueAtoms(p.residues[i]); at && at->re == p.residues[i]; at = at->next) {
      if (!r.first) r.first = at;
      r.last = at;
    }
    if (r.first && !head) head = r.first;
    if (r.last) tail = r.last;
  }
  S_AT* before = head ? head->prev : nullptr;
  S_AT* after = tail ? tail->next : nullptr;
  renumberLeavers(p);
  // Molecules whose residues change drop what they kept about them.
  std::vector<bool> changed(p.members.size(), false);
  for (size_t i = 0; i < n; i++)
    if (p.target[p.group[i]] != p.oldMl[i]) {
      changed[p.group[i]] = true;
      for (size_t g = 0; g < p.target.size(); g++)
        if (p.target[g] == p.oldMl[i]) changed[g] = true;
    }
  for (size_t g = 0; g < p.target.size(); g++)
    if (changed[g] && !p.fresh[g]) dropResidueCaches(p.target[g]);
  // Extras and private types follow the residues that move.
  for (size_t i = 0; i < n; i++) {
    S_ML* to = p.target[p.group[i]];
    if (to == p.oldMl[i]) continue;
    moveExtras(p.residues[i], to);
    if (S_RETY* t = p.typeCopies[i]) {
      t->next = to->ownTypes;
      to->ownTypes = t;
      p.residues[i]->rety = t;
      p.typeCopies[i] = nullptr;
    }
  }
  // The records left without residues go.
  std::vector<S_ML*> gone;
  for (size_t i = 0; i < n; i++)
    if (std::find(p.target.begin(), p.target.end(), p.oldMl[i]) == p.target.end() &&
        std::find(gone.begin(), gone.end(), p.oldMl[i]) == gone.end())
      gone.push_back(p.oldMl[i]);
  // Residue lists, the molecule list and the atom chain in group order.
  S_ML** mlLink = &ob->firstMol;
  S_AT* last = before;
  bool reordered = false;
  size_t expected = 0;  // residue index the unchanged chain would have next
  for (size_t g = 0; g < p.members.size(); g++) {
    S_ML* ml = p.target[g];
    *mlLink = ml;
    mlLink = &ml->next;
    S_RE** reLink = &ml->firstRes;
    for (int i : p.members[g]) {
      S_RE* re = p.residues[i];
      *reLink = re;
      reLink = &re->next;
      re->ml = ml;
      if (static_cast<size_t>(i) != expected) reordered = true;
      expected = static_cast<size_t>(i) + 1;
      const Run& r = runs[i];
      if (!r.first) continue;
      r.first->prev = last;
      if (last) last->next = r.first;
      last = r.last;
    }
    *reLink = nullptr;
  }
  for (S_ML* e : p.empties) {
    *mlLink = e;
    mlLink = &e->next;
  }
  *mlLink = nullptr;
  if (last) last->next = after;
  for (S_ML* x : gone) {
    freeMol(x);
    delete_ml_extra(x);
    dtMemoryPool(x->extraPool);
    free(x);
  }
  // New records take a name of their own in the object.
  for (size_t g = 0; g < p.target.size(); g++) {
    if (!p.fresh[g]) continue;
    S_ML* ml = p.target[g];
    const S_ML* like = p.oldMl[p.members[g][0]];
    char base[sizeof ml->name];
    std::memcpy(base, like->name, sizeof base);
    ml->name[0] = 0;
    std::snprintf(ml->name, sizeof ml->name, "%s", s_uqmlna(ob, base));
  }
  ob->flags |= NODE_CHANGED;
  // Conformations are kept in atom-chain order: a new order voids them.
  if (reordered) atomsChanged(nullptr, ob, KF_stack);
}

}  // namespace molsplit

int splitResidueMolecules(S_OB* ob) {
  using namespace molsplit;
  if (!ob || ob->type == 0) return 1;
  Plan p;
  if (!findGroups(ob, p)) return 1;
  const bool ligand = isLigandObj(ob);
  if (!allocate(p)) return 0;
  if (ligand) selectLigands(ob);
  commit(ob, p);
  if (ligand && !isLigandSelObj()) setLigandsFromSelection(ob);
  return 1;
}

int splitObjectMolecules(S_OB* ob) {
  // The molecules of an internal-coordinate object are its tree's.
  if (!ob || ob->type == 0) return 1;
  return molsplit::oneResidue(ob) ? splitMolecules(ob, 0) : splitResidueMolecules(ob);
}

void splitByConnectivity(int slot) {
  if (slot < 0) return;
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) splitObjectMolecules(ob);
  countObject();
}
