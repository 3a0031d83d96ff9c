// The read-object skeleton: one object, one molecule, one residue, an atom
// block and a packed bond-list block; bond insertion that keeps the lists
// packed in atom order; the split into molecules by connectivity; and the
// common end of the structure readers.
#include "engine/io/read/rdobjskel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "chem/shell/ligand.h"  // isLigandObj, isLigandSelObj, selectLigands, setLigandsFromSelection
#include "engine/io/read/aromatic.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/urladdr.h"  // for urlShown
#include "engine/util/vkalloc.h"

namespace rdobjskel {

// A residue of the skeleton's form: number, blank insertion code, "?"
// secondary structure, the type looked up by name.
S_RE* newResidue(S_ML* ml, const char* name, int number) {
  S_RE* re = NEW0(S_RE);
  if (!re) return nullptr;
  re->ml = ml;
  re->selMask = 1;
  re->number = static_cast<int16_t>(number);
  re->ins = ' ';
  re->ss = '?';
  std::snprintf(re->name, sizeof re->name, "%.4s", name);
  re->rety = furety(re->name);
  re->mm = NNEW0(void*, 3);
  re->tamm = NNEW0(char, 3);
  if (!re->mm || !re->tamm) {
    free(re->mm);
    free(re->tamm);
    free(re);
    return nullptr;
  }
  return re;
}

S_ML* newMolecule(S_OB* ob, const char* name) {
  S_ML* ml = NEW0(S_ML);
  if (!ml) return nullptr;
  ml->selMask = 1;
  ml->type = ' ';
  ml->ob = ob;
  std::snprintf(ml->name, sizeof ml->name, "%.31s", name);
  S_ML** tail = &ob->firstMol;
  while (*tail) tail = &(*tail)->next;
  *tail = ml;
  return ml;
}

S_AT* firstAtom(S_OB* ob) {
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

int listLength(S_AT** nb) {
  int n = 0;
  while (nb && nb[n]) n++;
  return n;
}

// Inserts at entry p of the block; the lists of atoms after `owner` move on.
void insertEntry(S_READSKEL* s, int owner, int p, S_AT* what) {
  std::memmove(s->bonds + p + 1, s->bonds + p, sizeof(S_AT*) * (s->used - p));
  s->used++;
  s->bonds[p] = what;
  for (int k = owner + 1; k < s->nat; k++) s->atoms[k].nb++;
}

// The name of molecule k of a split: the object's first letter and k. A
// residue name holds four characters: from molecule 1000 on it keeps the
// first four ("x100" for 1000 to 1009 and so on).
std::string splitName(const S_OB* ob, int k) {
  char b[24];
  std::snprintf(b, sizeof b, "%c%d", ob->name[0] ? ob->name[0] : 'x', k);
  return b;
}

}  // namespace rdobjskel

bool mkReadSkeleton(S_READSKEL* s, const char* name, const char* description, const char* title, int nat,
                    int nbo) {
  *s = S_READSKEL();
  if (nat < 0 || nbo < 0) return false;
  S_OB* ob = NEW0(S_OB);
  if (!ob) return false;
  std::snprintf(ob->name, sizeof ob->name, "%.63s", name);
  std::snprintf(ob->origName, sizeof ob->origName, "%.47s", description ? description : name);
  if (title) ob->extText = msncpy(title, -1);
  ob->type = 1;
  if (sh->lastObject) sh->lastObject->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  s->ob = ob;
  s->ml = rdobjskel::newMolecule(ob, name);
  s->re = s->ml ? rdobjskel::newResidue(s->ml, name, 1) : nullptr;
  if (s->re) s->ml->firstRes = s->re;
  s->atoms = s->re ? NNEW0(S_AT, nat + 1) : nullptr;
  s->bonds = s->atoms ? NNEW0(S_AT*, nat + 2LL * nbo + 1) : nullptr;
  if (!s->bonds) {
    free(s->atoms);
    dtObject(ob, 0);
    *s = S_READSKEL();
    return false;
  }
  s->re->mm[0] = s->atoms;
  s->re->mm[1] = s->bonds;
  std::strcpy(s->re->tamm, "ab");
  s->nat = nat;
  s->nbo = nbo;
  s->used = nat;
  for (int i = 0; i < nat; i++) {
    S_AT* a = &s->atoms[i];
    a->prev = i ? &s->atoms[i - 1] : nullptr;
    a->next = i + 1 < nat ? &s->atoms[i + 1] : nullptr;
    a->re = s->re;
    a->selMask = 1;
    a->altLoc = ' ';
    a->occ = 1.0f;
    a->nb = s->bonds + i;
  }
  s->re->firstAtom = s->re->labelAtom = nat ? s->atoms : nullptr;
  return true;
}

bool skelAddBond(S_READSKEL* s, int i, int j, int code) {
  if (i < 0 || j <= i || j >= s->nat || s->used + 2 > s->nat + 2 * s->nbo) return false;
  S_AT* a = &s->atoms[i];
  S_AT* b = &s->atoms[j];
  int na = rdobjskel::listLength(a->nb);
  rdobjskel::insertEntry(s, i, static_cast<int>(a->nb - s->bonds) + na, b);
  if (na < 8) a->bondCodes |= static_cast<uint32_t>(code & 15) << (4 * na);
  rdobjskel::insertEntry(s, j, static_cast<int>(b->nb - s->bonds), a);
  b->bondCodes = (b->bondCodes << 4) | static_cast<uint32_t>(code & 15);
  return true;
}

bool skelAddBondFront(S_READSKEL* s, int a, int b) {
  if (a < 0 || b < 0 || a == b || a >= s->nat || b >= s->nat || s->used + 2 > s->nat + 2 * s->nbo) return false;
  S_AT* x = &s->atoms[a];
  S_AT* y = &s->atoms[b];
  rdobjskel::insertEntry(s, a, static_cast<int>(x->nb - s->bonds), y);
  x->bondCodes <<= 4;
  rdobjskel::insertEntry(s, b, static_cast<int>(y->nb - s->bonds), x);
  y->bondCodes <<= 4;
  return true;
}

int splitMolecules(S_OB_* ob, unsigned long long flags) {
  S_ML* ml = ob ? ob->firstMol : nullptr;
  S_RE* re = ml ? ml->firstRes : nullptr;
  if (!re) return 1;
  // The ligand flag of the molecule goes with each new molecule; a setting
  // that lists molecules by name is rebuilt from the flags at the end.
  const bool ligand = isLigandObj(ob);
  if (ligand) selectLigands(ob);
  std::vector<S_AT*> atoms;
  std::unordered_map<const S_AT*, int> index;
  for (S_AT* a = re->firstAtom; a; a = a->next) {
    index[a] = static_cast<int>(atoms.size());
    atoms.push_back(a);
  }
  int n = static_cast<int>(atoms.size());
  // Every atom carries the label of the earliest atom it is known to be
  // connected to; passes repeat until nothing changes.
  std::vector<int> label(n);
  for (int k = 0; k < n; k++) label[k] = k;
  int passes = 0;
  for (bool changed = true; changed; passes++) {
    changed = false;
    for (int k = 0; k < n; k++)
      for (S_AT** b = atoms[k]->nb; b && *b; b++) {
        auto it = index.find(*b);
        if (it == index.end()) continue;
        int m = it->second;
        if (label[m] < label[k]) {
          label[k] = label[m];
          changed = true;
        } else if (label[k] < label[m]) {
          label[m] = label[k];
          changed = true;
        }
      }
  }
  std::vector<std::pair<int, int>> groups;  // root, atom count
  std::vector<int> groupOf(n, -1);
  for (int k = 0; k < n; k++)
    if (label[k] == k) {
      groupOf[k] = static_cast<int>(groups.size());
      groups.push_back({k, 0});
    }
  for (int k = 0; k < n; k++) groups[groupOf[label[k]]].second++;
  bool bug = settingOn("l_bug");
  if (bug) wrou(" connectivity> %d iterations, %d residue(s)\n", passes, static_cast<int>(groups.size()));
  if (groups.size() < 2) return 1;
  if (bug) {
    wrou(" splitMol> %d molecules:", static_cast<int>(groups.size()));
    for (auto& g : groups) wrou(" %d", g.second);
    wrou(" atoms\n");
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const std::pair<int, int>& x, const std::pair<int, int>& y) { return x.second > y.second; });
  std::vector<int> rank(n);
  for (size_t g = 0; g < groups.size(); g++) rank[groups[g].first] = static_cast<int>(g);
  std::vector<std::vector<S_AT*>> members(groups.size());
  for (int k = 0; k < n; k++) members[rank[label[k]]].push_back(atoms[k]);
  std::string first = rdobjskel::splitName(ob, 1);
  std::snprintf(ml->name, sizeof ml->name, "%.31s", first.c_str());
  std::snprintf(re->name, sizeof re->name, "%.4s", first.c_str());
  re->rety = furety(re->name);
  // The largest group stays in the first block, in its old order.
  std::vector<S_AT*>& keep = members[0];
  for (size_t k = 0; k < keep.size(); k++) {
    keep[k]->prev = k ? keep[k - 1] : nullptr;
    keep[k]->next = k + 1 < keep.size() ? keep[k + 1] : nullptr;
  }
  re->firstAtom = re->labelAtom = keep[0];
  S_AT* tail = keep.back();
  std::unordered_map<const S_AT*, S_AT*> copyOf;
  for (size_t g = 1; g < groups.size(); g++) {
    std::vector<S_AT*>& group = members[g];
    std::string name = rdobjskel::splitName(ob, static_cast<int>(g + 1));
    size_t entries = group.size();
    for (S_AT* a : group) entries += rdobjskel::listLength(a->nb);
    S_ML* nml = rdobjskel::newMolecule(ob, name.c_str());
    if (!nml) return wrer("%s S_ML", "out of memory in rdobjskel");
    nml->flags = ml->flags;
    S_RE* nre = rdobjskel::newResidue(nml, name.c_str(), static_cast<int>(g + 1));
    S_AT* block = nre ? NNEW0(S_AT, group.size()) : nullptr;
    S_AT** lists = block ? NNEW0(S_AT*, entries) : nullptr;
    if (!lists) {
      free(block);
      if (nre) {
        free(nre->mm);
        free(nre->tamm);
        free(nre);
      }
      return wrer("%s S_AT", "out of memory in rdobjskel");
    }
    nml->firstRes = nre;
    nre->mm[0] = block;
    nre->mm[1] = lists;
    std::strcpy(nre->tamm, "ab");
    S_AT** put = lists;
    for (size_t k = 0; k < group.size(); k++) {
      S_AT* c = &block[k];
      *c = *group[k];
      copyOf[group[k]] = c;
      c->re = nre;
      c->prev = k ? &block[k - 1] : tail;
      c->next = nullptr;
      if (c->prev) c->prev->next = c;
      c->nb = put;
      for (S_AT** b = group[k]->nb; b && *b; b++) *put++ = *b;
      *put++ = nullptr;
    }
    for (size_t k = 0; k < group.size(); k++)
      for (S_AT** b = block[k].nb; *b; b++) *b = copyOf[*b];
    nre->firstAtom = nre->labelAtom = block;
    tail = &block[group.size() - 1];
  }
  if (ligand && !(flags & 0x40000000) && !isLigandSelObj()) setLigandsFromSelection(ob);
  return 1;
}

void endReadObject(S_OB_* ob, bool simple, bool aromatic, const char* file) {
  if (!ob) return;
  ob->selMask |= 1;
  if (!simple) splitMolecules(ob, 0x40000000);
  // The charge pass counts bond orders: the file's aromatic ring bonds
  // take a Kekule form for it and are aromatic again after it.
  if (aromatic) aroma_plus(ob, nullptr, AROMA_KEKULE | AROMA_RINGS | AROMA_CHARGES | AROMA_KEEP_FILE);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (furetyad(re) && re->rety && re->rety->entry == -1) {
        free(re->rety->description);
        re->rety->description = msncpy(ob->origName, -1);
        std::snprintf(re->rety->name, sizeof re->rety->name, "%s", re->name);
      }
  countObject();
  sh->cuob = ob;
  if (!file || !settingOn("l_info")) return;
  int molecules = 0, atoms = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) molecules++;
  for (S_AT* a = rdobjskel::firstAtom(ob); a; a = a->next) atoms++;
  std::string shown = std::string(ob->name) + ".";
  const std::string source = urlShown(file);  // an address without its password
  if (std::strlen(ob->origName) > 11)
    wrou(" Info> object  a_%-9s (%-.10s..; %d molecule%s with %d atoms) loaded from  %s\n", shown.c_str(),
         ob->origName, molecules, molecules == 1 ? "" : "s", atoms, source.c_str());
  else
    wrou(" Info> object  a_%-9s (%-12s; %d molecule%s with %d atoms) loaded from  %s\n", shown.c_str(),
         ob->origName, molecules, molecules == 1 ? "" : "s", atoms, source.c_str());
}

void skelWarn(const char* format, ...) {
  if (!settingOn("l_warn")) return;
  va_list args;
  va_start(args, format);
  wrwarnv(format, args);
  va_end(args);
}
