// Residue types, universal histidines and pseudo-atoms: the
// unknown sentinel, furety with its aliases, private types, the forms of a
// universal histidine, the ECEPP/05 pseudo-atoms and n_bott.
#include "engine/objects/model/restype.h"

#include <cmath>    // for sqrt
#include <cstdlib>  // for free
#include <cstring>  // for strcpy, strncmp, strcmp, memset
#include <utility>  // for pair
#include <vector>

#include "engine/forcefield/energy/restypes.h"        // for rd_rety
#include "engine/forcefield/energy/vdw.h"             // for S_VWTY05
#include "engine/objects/model/modelcmd_services.h"  // for rdResidue, rest
#include "engine/objects/build/bondlists.h"  // for mkboli
#include "engine/objects/model/selslots.h"           // for isVirtual, obFirstAtom
#include "engine/shell/interp/cmwords.h"              // for KF_simple
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

int mkUNKrety(S_RETY* type) {
  type->classIndex = RETY_UNKNOWN_CLASS;
  type->code = 'X';
  type->entry = -1;
  strcpy(type->name, "xxx");
  char* text = msncpy("unknown", -1);
  if (!text) return 0;
  free(type->description);
  type->description = text;
  return 1;
}

namespace {

// The library list searched up to its class-13 sentinel; the sentinel (or
// null) through *sentinel. A name defined twice is the later definition
// (a user library redefines a built-in type), as rdResidue reads it.
S_RETY* findLibraryType(const char* name, S_RETY** sentinel) {
  S_RETY* t = sh ? sh->retys : nullptr;
  S_RETY* found = nullptr;
  for (; t && t->classIndex != RETY_UNKNOWN_CLASS; t = t->next)
    if (std::strncmp(t->name, name, 4) == 0) found = t;
  *sentinel = t;
  return found;
}

const char* const kRetyAliases[][2] = {{"asph", "ash"}, {"cyss", "cys"}, {"cysn", "cyn"},
                                       {"gluh", "glh"}, {"lysn", "lyn"}, {"tyrn", "tym"},
                                       {"hisp", "hip"}, {"hise", "hie"}};

}  // namespace

S_RETY* furety(const char* name) {
  if (!name) name = "";
  S_RETY* sentinel = nullptr;
  if (S_RETY* t = findLibraryType(name, &sentinel)) return t;
  for (const auto& alias : kRetyAliases) {
    if (std::strcmp(name, alias[0]) != 0) continue;
    S_RETY* ignored = nullptr;
    if (S_RETY* t = findLibraryType(alias[1], &ignored)) return t;
    break;
  }
  return sentinel;
}

bool furetyad(S_RE* residue) {
  if (!residue) return false;
  char name[6] = {0};
  std::memcpy(name, residue->name, sizeof residue->name);
  S_RETY* t = furety(name);
  if (t && t->classIndex != RETY_UNKNOWN_CLASS) {
    residue->rety = t;
    return false;
  }
  residue->rety = t;
  if (!residue->ml) return false;
  S_RETY* own = NEW0(S_RETY);
  if (!own) return false;
  own->code = 'X';
  own->classIndex = RETY_HETERO_CLASS;
  own->entry = -1;
  own->next = residue->ml->ownTypes;
  residue->ml->ownTypes = own;
  residue->rety = own;
  return true;
}

void freeRetyChain(S_RETY* type) {
  while (type) {
    S_RETY* next = type->next;
    free(type->description);
    free(type);
    type = next;
  }
}

S_RETY* copyRety(const S_RETY* type) {
  if (!type) return nullptr;
  S_RETY* copy = NEW(S_RETY);
  if (!copy) return nullptr;
  *copy = *type;
  copy->next = nullptr;
  copy->description = nullptr;
  if (type->description && !(copy->description = msncpy(type->description, -1))) {
    free(copy);
    return nullptr;
  }
  return copy;
}

bool isPrivateRety(const S_ML* molecule, const S_RETY* type) {
  for (const S_RETY* t = molecule ? molecule->ownTypes : nullptr; t; t = t->next)
    if (t == type) return true;
  return false;
}

// ---- universal histidines ---------------------------------------------------

namespace {

enum { HIS_HIP = 0, HIS_HIE = 1, HIS_HIS = 2, HIS_FORMS = 3 };
const char* const kHisFormNames[HIS_FORMS] = {"hip", "hie", "his"};
// The template residues, built once per shell from its library (or
// installed by a test); their object is the shell's and goes with it.
S_RE** templates() { return sh->hisTemplates; }

// The atoms of a residue in chain order.
template <class F>
void eachResidueAtom(const S_RE* re, F f) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
}

bool buildHistidineTemplates() {
  if (templates()[0]) return true;
  if (!rd_rety(0, KF_simple)) return false;
  S_OB* ob = NEW0(S_OB);
  S_ML* ml = ob ? NEW0(S_ML) : nullptr;
  if (!ml) {
    free(ob);
    return false;
  }
  std::strcpy(ob->name, "histidine templates");
  ob->type = 0;
  ob->firstMol = ml;
  ml->ob = ob;
  S_RE* built[HIS_FORMS] = {nullptr, nullptr, nullptr};
  S_RE** tail = &ml->firstRes;
  // The templates hang from the third root atom and form their own atom
  // chain: the root atoms' links stay untouched.
  S_AT* chainTail = nullptr;
  for (int f = 0; f < HIS_FORMS; f++) {
    S_RE* re = NEW0(S_RE);
    if (!re) break;
    re->ml = ml;
    std::strcpy(re->name, kHisFormNames[f]);
    *tail = re;
    tail = &re->next;
    S_AT* inner[2] = {&sh->originAtoms[2], chainTail};
    if (!rdResidue(kHisFormNames[f], inner, re)) break;
    chainTail = inner[1];
    built[f] = re;
  }
  if (!built[HIS_FORMS - 1] || !mkboli(ob, 0, nullptr)) {
    // The half-built templates go again; the next call tries anew.
    dtObject(ob, KF_local);
    free(ob);
    return false;
  }
  for (int f = 0; f < HIS_FORMS; f++) templates()[f] = built[f];
  sh->hisTemplateObject = ob;
  return true;
}

bool isPresent(const S_AT* a) { return (a->selMask & 1u) != 0; }

// The 4-bit bond type of slot i.
unsigned bondType(const S_AT* a, int i) { return (a->bondCodes >> (4 * i)) & 0xfu; }

void applyHistidineForm(S_RE* re, const S_RE* templ) {
  std::vector<S_AT*> own, tmp;
  eachResidueAtom(re, [&](S_AT* a) {
    if (!isVirtual(a) && isPresent(a)) own.push_back(a);
  });
  eachResidueAtom(templ, [&](S_AT* a) {
    if (!isVirtual(a)) tmp.push_back(a);
  });
  size_t n = own.size() < tmp.size() ? own.size() : tmp.size();
  for (size_t i = 0; i < n; i++) {
    S_AT* a = own[i];
    const S_AT* t = tmp[i];
    a->code = t->code;
    if (a->vk && t->vk) a->vk->tNum = t->vk->tNum;
    a->charge = t->charge;
    if (a->vk) a->vk->chargeCopy = t->charge;
    a->fcharge12 = t->fcharge12;
    // The template's bond types, one after the other, for the bonds to
    // present non-virtual atoms.
    std::vector<unsigned> types;
    for (int k = 0; t->nb && t->nb[k]; k++)
      if (!isVirtual(t->nb[k])) types.push_back(bondType(t, k));
    size_t next = 0;
    for (int k = 0; a->nb && a->nb[k] && k < 8; k++) {
      if (isVirtual(a->nb[k]) || !isPresent(a->nb[k]) || next >= types.size()) continue;
      a->bondCodes = (a->bondCodes & ~(0xfu << (4 * k))) | (types[next++] << (4 * k));
    }
  }
}

}  // namespace

void setHistidineTemplates(S_RE* hip, S_RE* hie, S_RE* his) {
  templates()[HIS_HIP] = hip;
  templates()[HIS_HIE] = hie;
  templates()[HIS_HIS] = his;
}

S_RE* histidineTemplate(int form) {
  if (form < 0 || form >= HIS_FORMS || !buildHistidineTemplates()) return nullptr;
  return templates()[form];
}

void vkpcHisu(S_RE* residue) {
  if (!residue || !buildHistidineTemplates()) return;
  int count = 0;
  int form = -1;
  bool unusual = false;
  eachResidueAtom(residue, [&](S_AT* a) {
    if (isVirtual(a)) return;
    count++;
    if (unusual || isPresent(a)) return;
    if (a->name[0] != 'h') {
      unusual = true;
      return;
    }
    int chosen = std::strncmp(a->name, "he2", 5) == 0   ? HIS_HIS
                 : std::strncmp(a->name, "hd1", 5) == 0 ? HIS_HIE
                                                        : -1;
    if (chosen < 0) {
      if (form < 0) unusual = true;
      return;
    }
    if (form >= 0) unusual = true;
    else form = chosen;
  });
  if (!unusual && count == 18) {
    applyHistidineForm(residue, templates()[form < 0 ? HIS_HIP : form]);
    return;
  }
  if (settingOn("l_warn"))
    wrwarn("Warning> skipping unusually masked universal histidine %s\n", rest(residue));
}

// ---- pseudo-atoms -------------------------------------------------------------

namespace {

S_AT* buat = nullptr;   // the pool's atom records
S_VK* buim = nullptr;   // their internal-coordinate records
int poolSize = 0;       // records allocated
int poolUsed = 0;       // pseudo-atoms in the current object
// Electrostatic run ends moved to a pseudo-atom: the slot and its atom.
std::vector<std::pair<S_AT**, S_AT*>> movedRunEnds;

// The ECEPP/05 extra record of the atom's type when it carries a
// pseudo-atom (extra kind 1); null otherwise.
const S_VWTY05* pseudoExtra(const S_AT* a) {
  if (!a->code || !sh->vwty05 || !a->vk) return nullptr;
  int t = a->code->vdwTypeEcepp05;
  if (t < 0 || t >= sh->nvwty05) return nullptr;
  const S_VWTY05* w = &sh->vwty05[t];
  return w->exInt == 1 ? w : nullptr;
}

bool isPoolAtom(const S_AT* a) { return a && buat && a >= buat && a < buat + poolSize; }

bool growPool(int n) {
  if (n <= poolSize) return true;
  if (!NREALLOC(buat, S_AT, n)) return false;
  if (!NREALLOC(buim, S_VK, n)) return false;
  poolSize = n;
  return true;
}

// Every electrostatic run of the object that ends at atom now ends at its
// pseudo-atom.
void extendRuns(S_OB* ob, S_AT* atom, S_AT* pseudo) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk || !a->vk->elList || isPoolAtom(a)) continue;
    S_AT** p = static_cast<S_AT**>(a->vk->elList);
    for (; p[0]; p += 2) {
      if (p[1] == atom) {
        p[1] = pseudo;
        movedRunEnds.push_back({&p[1], atom});
      }
    }
  }
}

void buildPseudoAtoms(S_OB* ob) {
  int count = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (pseudoExtra(a)) count++;
  if (count == 0) return;
  if (!growPool(count)) return;
  if (settingOn("l_bug")) wrou(" %s %d pseudoatoms", "Building", count);
  std::memset(static_cast<void*>(buat), 0, sizeof(S_AT) * static_cast<size_t>(count));
  std::memset(static_cast<void*>(buim), 0, sizeof(S_VK) * static_cast<size_t>(count));
  movedRunEnds.clear();
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a && k < count; a = a->next) {
    const S_VWTY05* w = pseudoExtra(a);
    if (!w) continue;
    S_AT* p = &buat[k];
    S_VK* v = &buim[k];
    k++;
    p->vk = v;
    p->code = &sh->atomCodes[0];
    p->re = a->re;
    p->selMask = a->selMask;
    v->varEntry = a->vk->varEntry;
    v->elList = a->vk->elList;
    v->orderNext = a->vk->orderNext;
    a->vk->orderNext = p;
    p->next = a->next;
    p->prev = a;
    if (a->next) a->next->prev = p;
    a->next = p;
    double q = w->ex[1];
    v->chargeCopy = static_cast<float>(q);
    a->vk->chargeCopy = static_cast<float>(a->vk->chargeCopy - 2.0 * q);
    S_AT* parent = a->vk->parent;
    if (parent && parent->vk) parent->vk->chargeCopy = static_cast<float>(parent->vk->chargeCopy + q);
    extendRuns(ob, a, p);
    double dx = a->x - (parent ? parent->x : a->x), dy = a->y - (parent ? parent->y : a->y),
           dz = a->z - (parent ? parent->z : a->z);
    double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    double f = l > 0.0 ? w->ex[0] / l : 0.0;
    p->x = a->x + dx * f;
    p->y = a->y + dy * f;
    p->z = a->z + dz * f;
    a = p;  // the walk goes on behind the pseudo-atom
  }
  poolUsed = k;
}

void removePseudoAtoms(S_OB* ob) {
  for (auto it = movedRunEnds.rbegin(); it != movedRunEnds.rend(); ++it) *it->first = it->second;
  movedRunEnds.clear();
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const S_VWTY05* w = pseudoExtra(a);
    if (!w || !isPoolAtom(a->next)) continue;
    S_AT* p = a->next;
    a->next = p->next;
    if (p->next) p->next->prev = a;
    a->vk->orderNext = p->vk->orderNext;
    double q = w->ex[1];
    a->vk->chargeCopy = static_cast<float>(a->vk->chargeCopy + 2.0 * q);
    S_AT* parent = a->vk->parent;
    if (parent && parent->vk) parent->vk->chargeCopy = static_cast<float>(parent->vk->chargeCopy - q);
    p->next = p->prev = nullptr;
  }
  poolUsed = 0;
}

}  // namespace

void vkpcPseudoAtoms(unsigned char build) {
  S_OB* ob = sh ? sh->cuob : nullptr;
  if (!ob) return;
  if (build) buildPseudoAtoms(ob);
  else removePseudoAtoms(ob);
}

int pseudoAtomCount() { return poolUsed; }

int n_bott(const S_AT* atom) {
  if (!atom || !atom->nb) return 0;
  int sum = 0;
  for (int i = 0; atom->nb[i] && i < 8; i++)
    if (!isVirtual(atom->nb[i])) sum += static_cast<int>(bondType(atom, i));
  wrou(" %s nb=%d\n", atom->name, sum);
  return sum;
}

void freeHistidineTemplates() {
  if (!sh) return;
  if (S_OB* ob = sh->hisTemplateObject) {
    dtObject(ob, KF_local);
    free(ob);
  }
  sh->hisTemplateObject = nullptr;
  for (int f = 0; f < HIS_FORMS; f++) sh->hisTemplates[f] = nullptr;
}
