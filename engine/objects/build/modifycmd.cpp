// The modify command: dispatch by option words and by the level of the
// first selection, the axis permutation, residue replacement in an
// internal-coordinate object with the copy of backbone and side-chain
// torsions, the graft of a group onto a Cartesian object, and the rebuild
// afterwards. A failure half way puts back a copy of the object taken
// before it changed.
#include "engine/objects/build/modifycmd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/restypes.h"  // for rd_rety
#include "engine/objects/build/bondlists.h"    // for freeBond
#include "engine/io/write/showlines.h"          // for shResidue
#include "engine/objects/commands/bondtype.h"     // for putResidueBlock
#include "chem/shell/cartmin.h"  // for unfixSaveAll, fixRestoreAll
#include "chem/shell/fraginsert.h"  // for vkInsertLinker
#include "engine/objects/model/confstack.h"    // for loadStackFromOb, storeStackInOb
#include "engine/objects/model/fixvars.h"      // for fix6Virtuals
#include "engine/objects/build/insertatoms.h"  // for addAtoms2re
#include "engine/objects/build/ictree.h"       // for vkge, vkcoat
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/objcopy.h"    // for cpObjectDataTo
#include "engine/objects/model/objdelete.h"  // for dtAtom, atomsChanged, dtAllVrestraint
#include "engine/objects/build/objnames.h"   // for atst, rest
#include "engine/objects/model/objtree.h"
#include "engine/objects/build/pepdelete.h"  // for dtssbo
#include "engine/objects/model/resblock.h"   // for freeResidueBlock
#include "engine/objects/model/restype.h"    // for S_RETY, furety
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/stackfix.h"  // for fixStack
#include "engine/objects/build/topology.h"  // for vkzzob
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delparts.h"  // for dtStack
#include "engine/shell/interp/interp_pending.h"  // for compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, fnimnaValue
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/interp/names.h"  // for tr321
#include "engine/shell/interp/objloops.h"  // for xyzPermutation, vknoob, vknoVEK, vknolb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace modifycmd {

const char kSyntax[] =
    "Syntax:\n  modify <rs> <s_newRes>\n  modify <as1> <s_resName>\n  modify <as1_graft_destination> <as1_graft>\n  "
    "modify rotate [<os_nonVEK>] [<i_nob_perm>(1)] [only] # circular permutation of coordinates and cell\n";

enum { AS2_OUT_SLOT = 5, AS_GRAPH_SLOT = 6, AMINO = 0, NUCLEIC = 2 };
const double kDeg = 57.29577951308232;

int syntaxError() { return wrer("[3447] wrong syntax.  %s ", kSyntax); }

void setIout(int value) {
  int type = WD_UNKNOWN;
  if (S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type)); out && type == WD_INTEGER) out->value = value;
}

int klass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : -1; }

bool replaceable(const S_RE* re) { return klass(re) == AMINO || klass(re) == NUCLEIC; }

// ---- the copy that a failure puts back ---------------------------------------

S_OB* backupOf(S_OB* ob) {
  S_OB* copy = NEW0(S_OB);
  if (!copy) return nullptr;
  if (!cpObjectDataTo(copy, ob, nullptr, ~0u, ob->name, 0, KF_local | KF_selection | KF_stack | KF_graphic)) {
    dtObject(copy, KF_local);
    free(copy);
    return nullptr;
  }
  copy->flags = ob->flags;
  return copy;
}

void dropBackup(S_OB* copy) {
  if (!copy) return;
  dtObject(copy, KF_local);
  free(copy);
}

// The damaged object goes; the copy takes its place in the chain and
// becomes current.
void restoreBackup(S_OB* damaged, S_OB* copy) {
  S_OB** to = &sh->firstObject;
  while (*to && *to != damaged) to = &(*to)->next;
  if (!*to) return dropBackup(copy);
  copy->next = damaged->next;
  *to = copy;
  damaged->next = nullptr;
  dtObject(damaged, KF_local);
  free(damaged);
  S_OB* last = nullptr;
  for (S_OB* o = sh->firstObject; o; o = o->next) last = o;
  sh->lastObject = last;
  sh->cuob = copy;
  countObject();
  vkzzob(copy, ZZ_BONDS_CHANGED);
}

// ---- rebuild after a change --------------------------------------------------

int rebuild(S_OB* ob) {
  freeBond(ob);
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) at->selMask |= 1u;
  unfixSaveAll(ob);
  int ok = vkzzob(ob, ZZ_BONDS_CHANGED);
  fixRestoreAll(ob);
  if (!ok) return 0;
  fix6Virtuals(ob);
  if (!vkge()) return 0;
  vkcoat();
  dtAllVrestraint(ob);
  if (sh->ak) dtStack(sh->ak);
  atomsChanged(obFirstAtom(ob), ob, 0);
  return 1;
}

// ---- the stored conformation stack -------------------------------------------

// The object's stored stack, loaded; false (and not kept) when it has none
// or it cannot be read.
bool loadStored(S_OB* ob, S_AK* stack) {
  if (!ob->storedStack) return false;
  if (loadStackFromOb(ob, stack, KF_mute)) return true;
  wrer("cannot read stack from object '%s'\n", ob->name);
  dtStack(stack);
  return false;
}

int chainCount(S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

// Drops from every conformation the atoms of the set, run by run from the
// end of the chain so that earlier positions stay valid.
void cutStack(S_OB* ob, S_AK* stack, const std::unordered_set<S_AT*>& set) {
  std::vector<std::pair<int, int>> runs;
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
    if (!set.count(a)) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == k) runs.back().second++;
    else runs.emplace_back(k, 1);
  }
  int n = k;
  for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
    fixStack(ob, stack, r->first, r->second, 0, n - r->first - r->second, nullptr, nullptr, "modification of residue");
    n -= r->second;
  }
}

// Inserts the new atoms' variables into every conformation and stores the
// stack back into the object.
void fillStack(S_OB* ob, S_AK* stack, const std::vector<S_AT*>& fresh) {
  if (!fresh.empty()) {
    int a = 0;
    for (S_AT* at = obFirstAtom(ob); at && at != fresh[0]; at = at->next) a++;
    int c = static_cast<int>(fresh.size());
    std::vector<double> triples;
    std::vector<unsigned char> bits;
    for (S_AT* at : fresh) {
      triples.insert(triples.end(), {at->vk->torsion, at->vk->angle, at->vk->bond});
      bits.push_back(at->selMask & 1u);
    }
    fixStack(ob, stack, a, 0, c, chainCount(ob) - a - c, triples.data(), bits.data(), "modification of residue");
  }
  if (!storeStackInOb(ob, stack)) wrer("cannot store stack into object '%s'\n", ob->name);
  dtStack(stack);
}

// ---- residue replacement -----------------------------------------------------

S_AT* nthAfter(S_AT* at, int n) {
  for (int i = 0; at && i < n; i++) at = at->next;
  return at;
}

void copyVariables(S_AT* to, const S_AT* from) {
  to->vk->torsion = from->vk->torsion;
  to->vk->angle = from->vk->angle;
  to->vk->bond = from->vk->bond;
}

double realTorsion(const S_AT* at) {
  const S_VK* v = at->vk;
  if (v->tKind == 0 && v->phaseBase && v->phaseBase != at) return v->torsion + v->phaseBase->vk->torsion;
  return v->torsion;
}

bool inSet(char code, const char* set) { return code && std::strchr(set, code) != nullptr; }

// The backbone atoms of an amino-acid residue, from its tree.
struct Backbone {
  S_AT *n = nullptr, *ca = nullptr, *c = nullptr;
};

Backbone oldBackbone(S_AT* first) {
  Backbone b;
  S_AT* second = first ? first->next : nullptr;
  if (!second || !second->vk || second->re != first->re) return b;
  S_AT* t = second->vk->phaseBase;
  S_AT* afterT = t ? t->next : nullptr;
  if (!afterT || !afterT->vk) return b;
  b.c = afterT->vk->phaseBase;
  b.ca = b.c ? b.c->vk->parent : nullptr;
  b.n = b.ca ? b.ca->vk->parent : nullptr;
  return b;
}

// The side-chain torsions that mean the same in both residues: chi1 on
// cb and the 'g' atom, chi2 on the 'd' atom of similar side chains.
void copySideChain(const Backbone& o, const Backbone& w, char oldCode, char newCode) {
  if (inSet(oldCode, "GPA") || inSet(newCode, "GP")) return;
  S_AT* ocb = nthAfter(o.ca, 2);
  S_AT* ncb = nthAfter(w.ca, 2);
  if (!ocb || !ncb || std::strcmp(ocb->name, "cb") || std::strcmp(ncb->name, "cb")) return;
  ncb->vk->torsion = ocb->vk->torsion;
  S_AT* og = nthAfter(ocb, 3);
  S_AT* ng = nthAfter(ncb, 3);
  auto gamma = [](const S_AT* g, const S_AT* cb) {
    return g && g->re == cb->re && g->vk && g->name[0] != 'h' && g->name[1] == 'g';
  };
  if (!gamma(og, ocb) || !gamma(ng, ncb)) return;
  ng->vk->torsion = og->vk->torsion;
  bool aromatic = inSet(oldCode, "HWFYDN") && inSet(newCode, "HWFYDN");
  bool longChain = inSet(oldCode, "LRMEQ") && inSet(newCode, "LRMEQ");
  if (!aromatic && !longChain) return;
  auto delta = [](S_AT* g) {
    for (S_AT* d = g->next; d && d != nthAfter(g, 3); d = d->next)
      if (d->name[0] != 'h' && d->name[1] == 'd') return d;
    return nthAfter(g, 3);
  };
  S_AT* od = delta(og);
  S_AT* nd = delta(ng);
  if (od && nd && od->vk && nd->vk && od->re == ocb->re && nd->re == ncb->re) nd->vk->torsion = od->vk->torsion;
}

void copyAminoGeometry(S_RE* re, const Backbone& o, S_AT* exit, char oldCode, const char* newName) {
  Backbone w;
  w.c = exit && exit->re == re ? exit : nullptr;
  w.ca = w.c ? w.c->vk->parent : nullptr;
  w.n = w.ca ? w.ca->vk->parent : nullptr;
  if (!o.c || !o.ca || !o.n || !w.c || !w.ca || !w.n || !w.ca->vk || !w.n->vk) return;
  double phi = realTorsion(o.c) * kDeg;
  if (std::strncmp(newName, "pro", 3) == 0 && (phi < -90.0 || phi > -45.0)) {
    if (settingOn("l_warn")) {
      wrou("\a");
      wrwarn(" Warning> [55] nonstandard phi = %-7.1f degrees for proline. Backbone altered\n", phi);
    }
    if (w.ca->vk->tMask & 1u) w.ca->vk->torsion = o.ca->vk->torsion;
    if (w.n->vk->tMask & 1u) w.n->vk->torsion = o.n->vk->torsion;
    return;
  }
  copyVariables(w.c, o.c);
  copyVariables(w.ca, o.ca);
  copyVariables(w.n, o.n);
  copySideChain(o, w, oldCode, re->rety ? re->rety->code : 0);
}

// The atom n levels up the tree; null when the walk leaves the tree.
S_AT* above(S_AT* at, int n) {
  for (int i = 0; at && i < n; i++) at = at->vk ? at->vk->parent : nullptr;
  return at;
}

bool ownTorsion(const S_AT* at) { return at->vk && at->vk->tKind != 0; }

// Nucleotide: from the exit end up the backbone (o3' to p), then the sugar
// below A (two levels above the start) and the glycosidic torsion. The
// base's orienting torsion sits on a child of the base nitrogen in this
// library, so besides the torsions found through A it is also taken by its
// name "chi".
void copyNucleotideGeometry(S_RE* re, const std::vector<S_AT*>& old, S_AT* exit) {
  if (old.empty() || !exit || exit->re != re || !exit->vk) return;
  std::vector<S_AT*> fresh;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) fresh.push_back(a);
  S_AT* oStart = old.back();
  int levels = 6;
  if (oStart->name[0] == 'h' && oStart->vk->parent && oStart->vk->parent->re == re) {
    oStart = oStart->vk->parent;
    levels = 5;
  }
  S_AT* o = oStart;
  S_AT* n = exit;
  for (int i = 0; i < levels && o && n && o->re == re && n->re == re && o->vk && n->vk; i++) {
    copyVariables(n, o);
    o = o->vk->parent;
    n = n->vk->parent;
  }
  S_AT* oA = above(oStart, 2);
  S_AT* nA = above(exit, 2);
  if (!oA || !nA) return;
  auto index = [](const std::vector<S_AT*>& list, const S_AT* at) {
    for (size_t i = 0; i < list.size(); i++)
      if (list[i] == at) return static_cast<long>(i);
    return -1L;
  };
  long oi = index(old, oStart), ni = index(fresh, exit);
  if (oi < 0 || ni < 0) return;
  bool haveGlycosidic = false;
  double glycosidic = 0;
  for (; oi >= 0 && above(old[oi], 3) != oA; oi--)
    if (ownTorsion(old[oi]) && above(old[oi], 4) == oA) {
      glycosidic = old[oi]->vk->torsion;
      haveGlycosidic = true;
    }
  for (; ni >= 0 && above(fresh[ni], 3) != nA; ni--)
    if (haveGlycosidic && ownTorsion(fresh[ni]) && above(fresh[ni], 4) == nA) {
      if (settingOn("l_bug")) wrou(">>> %s\n", atst(fresh[ni]));
      fresh[ni]->vk->torsion = glycosidic;
    }
  for (; oi >= 0 && ni >= 0 && fresh[ni] != nA; oi--, ni--) copyVariables(fresh[ni], old[oi]);
  const S_AT* chi = nullptr;
  for (const S_AT* a : old)
    if (ownTorsion(a) && !std::strcmp(a->vk->tName, "chi")) chi = a;
  if (chi)
    for (S_AT* a : fresh)
      if (ownTorsion(a) && !std::strcmp(a->vk->tName, "chi")) a->vk->torsion = chi->vk->torsion;
}

// References from the rest of the object to the old atoms: bond atoms move
// to the new atom of the same name (else the new exit atom), extra bonds
// and restraints naming them go.
void redirect(S_OB* ob, const std::unordered_set<S_AT*>& old, S_RE* re, S_AT* exit) {
  std::unordered_map<std::string, S_AT*> byName;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) byName.emplace(a->name, a);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a->re == re || !a->vk) continue;
    S_VK* v = a->vk;
    if (old.count(v->parent)) {
      auto f = byName.find(v->parent->name);
      v->parent = f != byName.end() ? f->second : exit;
    }
    if (v->c2) {
      int k = 0;
      for (int i = 0; v->c2[i]; i++)
        if (!old.count(v->c2[i])) v->c2[k++] = v->c2[i];
      v->c2[k] = nullptr;
      if (!k) {
        free(v->c2);
        v->c2 = nullptr;
      }
    }
  }
}

// Replaces one residue; false after an error (the object is then damaged).
bool replaceResidue(S_OB* ob, S_RE* re, const char* newName, S_RETY* type) {
  S_AT* first = residueAtoms(re);
  if (!first || !first->vk) return false;
  std::vector<S_AT*> old;
  for (S_AT* a = first; a && a->re == re; a = a->vk->chainNext) old.push_back(a);
  S_AT* before = first->prev;
  S_AT* buildBefore = first->vk->chainPrev;
  S_AT* after = nullptr;
  for (S_AT* a = first; a && a->re == re; a = a->next) after = a->next;
  S_AT* buildAfter = old.back()->vk->chainNext;
  S_AK stack{};
  bool withStack = loadStored(ob, &stack);
  if (withStack) {
    std::unordered_set<S_AT*> inChain;
    for (S_AT* a = first; a && a->re == re; a = a->next) inChain.insert(a);
    cutStack(ob, &stack, inChain);
  }
  Backbone o = oldBackbone(first);
  char oldCode = re->rety ? re->rety->code : 0;
  int oldBlocks = re->tamm ? static_cast<int>(std::strlen(re->tamm)) : 0;
  // The new atoms hang from the atom that held the old first one.
  S_AT* pair[2] = {first->vk->parent, before};
  S_AT* beforeBuildNext = before && before->vk ? before->vk->chainNext : nullptr;
  S_AT* oldLabel = re->labelAtom;
  S_RETY* oldType = re->rety;
  char oldName[sizeof re->name];
  std::memcpy(oldName, re->name, sizeof oldName);
  re->firstAtom = nullptr;
  re->labelAtom = nullptr;
  std::strncpy(re->name, newName, 4);
  re->name[4] = 0;
  re->rety = type;
  S_AT* fresh = rdResidue(newName, pair, re);
  if (before && before->vk) before->vk->chainNext = beforeBuildNext;
  if (!fresh) {
    // The residue as it was: the partly read atoms out of the chain and
    // their blocks released, so that the object stays whole.
    std::unordered_set<S_AT*> oldSet(old.begin(), old.end());
    S_AT* partial = before ? before->next : re->firstAtom;
    for (S_AT* a = partial; a && a->re == re && !oldSet.count(a); a = a->next) {
      if (!a->vk) continue;
      free(a->vk->c2);
      a->vk->c2 = nullptr;
    }
    if (before) before->next = first;
    first->prev = before;
    int blocks = re->tamm ? static_cast<int>(std::strlen(re->tamm)) : 0;
    for (int k = oldBlocks; k < blocks; k++) {
      freeResidueBlock(re, k);
      re->mm[k] = nullptr;
      re->tamm[k] = '_';
    }
    re->firstAtom = first;
    re->labelAtom = oldLabel;
    re->rety = oldType;
    std::memcpy(re->name, oldName, sizeof oldName);
    if (withStack) dtStack(&stack);
    return false;
  }
  S_AT* last = pair[1];
  S_AT* exit = pair[0];
  last->next = after;
  if (after) after->prev = last;
  last->vk->chainNext = buildAfter;
  if (buildAfter) buildAfter->vk->chainPrev = last;
  if (!before) re->firstAtom = fresh;
  fresh->prev = before;
  fresh->vk->chainPrev = buildBefore;
  if (before) before->next = fresh;
  if (buildBefore) buildBefore->vk->chainNext = fresh;
  for (S_AT* a = fresh; a && a->re == re; a = a->next) {
    std::memcpy(a->dsw, first->dsw, sizeof a->dsw);
    colourAtom(a);
    a->selMask |= 1u;
  }
  if (klass(re) == AMINO) copyAminoGeometry(re, o, exit, oldCode, newName);
  else if (klass(re) == NUCLEIC) copyNucleotideGeometry(re, old, exit);
  std::unordered_set<S_AT*> oldSet(old.begin(), old.end());
  redirect(ob, oldSet, re, exit);
  for (S_AT* a : old) {
    a->next = a->prev = nullptr;
    dtAtom(a);
  }
  re->firstAtom = fresh;
  re->labelAtom = fresh;
  for (int k = 0; k < oldBlocks; k++) {
    freeResidueBlock(re, k);
    re->mm[k] = nullptr;
    re->tamm[k] = '_';
  }
  if (re->ml) {
    re->ml->flags |= NODE_CHANGED;
    free(re->ml->linkG);
    re->ml->linkG = nullptr;
  }
  ob->flags |= NODE_CHANGED;
  if (withStack) {
    std::vector<S_AT*> fresh;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) fresh.push_back(a);
    fillStack(ob, &stack, fresh);
  }
  return true;
}

// The letter of the molecule's linked sequence at the residue's position
// becomes the new residue's code.
void followSequence(S_ML* ml, int position, const char* newName) {
  S_VASE* seq = ml->seq;
  if (!seq || !seq->se || position >= seq->length) return;
  char now = tr321(newName), before = seq->se[position];
  if (!now || now == before) return;
  seq->se[position] = now;
  if (settingOn("l_warn"))
    wrwarn(" Warning> [56] linked sequence %s is also modified %c%d%c\n", seq->name, before, position + 1, now);
}

void warnUnchanged(S_RE* re) {
  re->selMask |= slotBit(AS2_OUT_SLOT);
  if (!settingOn("l_warn")) return;
  wrwarn(" Warning> [862] can not modify %s residue %s\n", replaceable(re) ? "terminal" : "non-standard", rest(re));
  shResidue(re);
}

// The disulfides of a cystine go first, its atoms marked in a temporary
// slot of their own.
bool dropBridgesOf(S_OB* ob, S_RE* re) {
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections"), false;
  const int slot = sh->tmpAtomSlot--;
  const uint32_t bit = slotBit(slot);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~bit;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask |= bit;
  bool ok = dtssbo(ob, slot, 0) != 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~bit;
  sh->tmpAtomSlot++;
  return ok;
}

int replaceResidues(int slot, const char* newName, S_RETY* type) {
  S_OB* ob = sh->cuob;
  if (vknoVEK(ob)) return 0;
  if (!newName) return syntaxError();
  zcslat(AS2_OUT_SLOT);
  sh->slotLevel[AS2_OUT_SLOT] = LEVEL_RESIDUE;
  setIout(0);
  uint32_t bit = slotBit(slot);
  std::vector<S_RE*> chosen, unchanged;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & bit)) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (!(re->selMask & bit)) continue;
      S_AT* first = residueAtoms(re);
      bool ok = first && first->vk && replaceable(re) && atomCode(first) != 0 && first->prev &&
                replaceable(first->prev->re);
      (ok ? chosen : unchanged).push_back(re);
    }
  }
  for (S_RE* re : unchanged) warnUnchanged(re);
  setIout(static_cast<int>(unchanged.size()));
  int replaced = 0;
  if (!chosen.empty()) {
    S_OB* copy = backupOf(ob);
    if (!copy) return wrer("[864] while modifying object  a_%s. %s", ob->name, kSyntax);
    bool ok = true;
    for (S_RE* re : chosen) {
      if (std::strncmp(re->name, "cyss", 4) == 0 && !dropBridgesOf(ob, re)) {
        ok = false;
        break;
      }
      int position = 0;
      for (S_RE* r = re->ml->firstRes; r && r != re; r = r->next) position += isSequenceResidue(r);
      if (!(ok = replaceResidue(ob, re, newName, type))) break;
      followSequence(re->ml, position, newName);
      replaced++;
    }
    if (!ok) {
      restoreBackup(ob, copy);
      return wrer("[864] while modifying object  a_%s. %s", sh->cuob->name, kSyntax);
    }
    dropBackup(copy);
  }
  if (!unchanged.empty()) {
    a_ascend_lv(LEVEL_RESIDUE, AS2_OUT_SLOT);
    a_propagate(LEVEL_RESIDUE, AS2_OUT_SLOT);
  }
  a_ascend_lv(LEVEL_ATOM, AS_GRAPH_SLOT);
  if (replaced && !rebuild(ob)) return 0;
  if (!settingOn("l_info")) return 1;
  if (replaced) wrou(" Info> %d residue(s) of object  a_%s.  has been successfully modified\n", replaced, ob->name);
  else
    wrou(" Info> no residues of object  a_%s.  have been modified.\n\tHint: modify individual groups\n\tEg: build string "
         "'ACDEFGHIKLMNPQRSTVWY'  name='allres'; build a_1./1/cb a_allres./arg/cb\n",
         ob->name);
  return 1;
}

// ---- graft onto a Cartesian object -------------------------------------------

std::vector<S_AT*> neighbours(const S_AT* at) {
  std::vector<S_AT*> v;
  for (S_AT** p = at->nb; p && *p; p++) v.push_back(*p);
  return v;
}

// The atoms connected to start without crossing stop. 0 when the group
// stays in start's residue and does not reach stop but through start; 1
// when it leaves the residue, 2 when stop closes a ring with it.
int growGroup(S_AT* start, S_AT* stop, std::vector<S_AT*>* group) {
  std::unordered_set<S_AT*> seen{start};
  group->assign(1, start);
  for (size_t i = 0; i < group->size(); i++) {
    S_AT* at = (*group)[i];
    for (S_AT* n : neighbours(at)) {
      if (n == stop) {
        if (at != start) return 2;
        continue;
      }
      if (n->re != start->re) return 1;
      if (seen.insert(n).second) group->push_back(n);
    }
  }
  return 0;
}

struct Turn {
  double m[3][3];
  void apply(const double* v, double* out) const {
    for (int i = 0; i < 3; i++) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  }
};

// The rotation that turns direction a into direction b (Rodrigues). When
// the two are parallel it is the identity; when opposite, the half turn
// about an axis perpendicular to a, so that every case is a true rotation.
Turn identityTurn() {
  Turn t{};
  for (int i = 0; i < 3; i++) t.m[i][i] = 1.0;
  return t;
}

Turn turnOnto(const double* a0, const double* b0) {
  double a[3], b[3];
  double la = std::sqrt(a0[0] * a0[0] + a0[1] * a0[1] + a0[2] * a0[2]);
  double lb = std::sqrt(b0[0] * b0[0] + b0[1] * b0[1] + b0[2] * b0[2]);
  Turn t{};
  for (int i = 0; i < 3; i++) t.m[i][i] = 1.0;
  if (la == 0 || lb == 0) return t;
  for (int i = 0; i < 3; i++) a[i] = a0[i] / la, b[i] = b0[i] / lb;
  double k[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  double s = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
  double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  // Below this the cross product carries no direction worth trusting.
  if (s < 1e-9) {
    if (c > 0) return t;
    int least = 0;
    for (int i = 1; i < 3; i++)
      if (std::fabs(a[i]) < std::fabs(a[least])) least = i;
    double e[3] = {0, 0, 0};
    e[least] = 1.0;
    double u[3] = {a[1] * e[2] - a[2] * e[1], a[2] * e[0] - a[0] * e[2], a[0] * e[1] - a[1] * e[0]};
    double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) t.m[i][j] = 2.0 * u[i] * u[j] / (lu * lu) - (i == j ? 1.0 : 0.0);
    return t;
  }
  for (double& x : k) x /= s;
  double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double k2 = 0;
      for (int l = 0; l < 3; l++) k2 += K[i][l] * K[l][j];
      t.m[i][j] += s * K[i][j] + (1.0 - c) * k2;
    }
  return t;
}

unsigned bondCodeAt(const S_AT* at, int k) { return k < 8 ? (at->bondCodes >> (4 * k)) & 0xfu : 0u; }

int indexOf(const S_AT* at, const S_AT* partner) {
  for (int k = 0; at->nb && at->nb[k]; k++)
    if (at->nb[k] == partner) return k;
  return -1;
}

bool nameTaken(const S_RE* re, const S_AT* self, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a != self && !std::strcmp(a->name, name)) return true;
  return false;
}

// Where copies go: turned by t about from, then moved to to.
struct Placement {
  Turn t;
  double from[3], to[3];
};

// Copies group at the end of residue re's atoms, placed by pl; bonds to
// r become bonds to rTo, bonds to other atoms outside the group are left
// out. The new atoms (copyOf maps the originals), or an empty list after
// the allocation message.
std::vector<S_AT*> copyInto(const std::vector<S_AT*>& group, S_RE* re, const Placement& pl, S_AT* r, S_AT* rTo,
                            std::unordered_map<S_AT*, S_AT*>* copyOf) {
  int n = static_cast<int>(group.size());
  S_AT* atoms = nullptr;
  int slots = 0;
  for (S_AT* g : group) slots += static_cast<int>(neighbours(g).size()) + 1;
  S_AT** lists = NNEW0(S_AT*, slots);
  if (!lists || !addAtoms2re(re, &atoms, nullptr, n, false)) {
    free(lists);
    return {};
  }
  if (!putResidueBlock(re, lists, 'b', false)) {
    free(lists);
    return {};
  }
  for (int i = 0; i < n; i++) (*copyOf)[group[i]] = &atoms[i];
  S_AT* tail = residueAtoms(re);
  while (tail && tail->next && tail->next->re == re) tail = tail->next;
  S_AT** slot = lists;
  std::vector<S_AT*> copies;
  for (int i = 0; i < n; i++) {
    const S_AT* g = group[i];
    S_AT* c = &atoms[i];
    *c = *g;
    c->re = re;
    c->vk = nullptr;
    c->extra = nullptr;
    c->selMask = g->selMask | 1u;
    double v[3] = {g->x - pl.from[0], g->y - pl.from[1], g->z - pl.from[2]}, w[3];
    pl.t.apply(v, w);
    c->x = w[0] + pl.to[0];
    c->y = w[1] + pl.to[1];
    c->z = w[2] + pl.to[2];
    c->nb = slot;
    c->bondCodes = 0;
    int k = 0, j = 0;
    for (S_AT* b : neighbours(g)) {
      auto f = copyOf->find(b);
      S_AT* to = f != copyOf->end() ? f->second : (b == r ? rTo : nullptr);
      if (to) {
        if (k < 8) c->bondCodes |= bondCodeAt(g, j) << (4 * k);
        slot[k++] = to;
      }
      j++;
    }
    slot += k + 1;
    c->prev = tail;
    c->next = tail ? tail->next : nullptr;
    if (c->next) c->next->prev = c;
    if (tail) tail->next = c;
    tail = c;
    copies.push_back(c);
  }
  return copies;
}

// Copies group (Q first) into P's residue, turned and moved so that R
// falls on P; the copy of Q takes P's bond to X. The new atoms, or an
// empty list after the allocation message.
std::vector<S_AT*> placeCopies(const std::vector<S_AT*>& group, S_AT* q, S_AT* r, S_AT* x, S_AT* p) {
  double dest[3] = {p->x - x->x, p->y - x->y, p->z - x->z};
  double from[3] = {r->x - q->x, r->y - q->y, r->z - q->z};
  Placement pl{turnOnto(from, dest), {r->x, r->y, r->z}, {p->x, p->y, p->z}};
  std::unordered_map<S_AT*, S_AT*> copyOf;
  std::vector<S_AT*> copies = copyInto(group, p->re, pl, r, p, &copyOf);
  if (copies.empty()) return copies;
  // P's bond to X goes to the copy of Q with the code of the Q-R bond.
  int kx = indexOf(p, x), kr = indexOf(q, r);
  if (kx >= 0) {
    p->nb[kx] = copyOf[q];
    if (kx < 8) p->bondCodes = (p->bondCodes & ~(0xfu << (4 * kx))) | (bondCodeAt(q, kr) << (4 * kx));
  }
  return copies;
}

// Copied names that clash are padded with '_' to four characters.
void padNames(const std::vector<S_AT*>& copies) {
  bool bug = settingOn("l_bug");
  for (S_AT* c : copies) {
    char old[5];
    std::memcpy(old, c->name, sizeof old);
    size_t len = std::strlen(c->name);
    while (nameTaken(c->re, c, c->name) && len < 4) {
      c->name[len++] = '_';
      c->name[len] = 0;
    }
    if (bug && std::strcmp(old, c->name)) wrou(">>>>>>>>> %s %s <<<<<<<<<<<<<<<\n", old, c->name);
  }
}

// The group of p in its residue copied unmoved into x's residue and
// bonded to x; from the same object the source group goes, with a residue
// or molecule it leaves empty.
int graftLink(S_AT* x, S_AT* p) {
  std::vector<S_AT*> group{p};
  std::unordered_set<S_AT*> seen{p};
  for (size_t i = 0; i < group.size(); i++)
    for (S_AT* n : neighbours(group[i]))
      if (n->re == p->re && seen.insert(n).second) group.push_back(n);
  if (seen.count(x)) return wrer("[3438] first two atoms should not be in a ring");
  S_OB* ob = x->re->ml->ob;
  Placement pl{identityTurn(), {0, 0, 0}, {0, 0, 0}};
  std::unordered_map<S_AT*, S_AT*> copyOf;
  std::vector<S_AT*> copies = copyInto(group, x->re, pl, nullptr, nullptr, &copyOf);
  if (copies.empty() || !growBondBlock(x->re, x, copyOf[p], 1)) return 0;
  padNames(copies);
  int removed = 0;
  if (p->re->ml->ob == ob) {
    bool bug = settingOn("l_bug");
    S_RE* source = p->re;
    S_ML* ml = source->ml;
    UndoClearOnce once;
    for (S_AT* a : group) {
      for (S_AT* n : neighbours(a))
        if (!seen.count(n)) dropBondEntry(n, a);
      if (bug) wrou("********* %s\n", atst(a));
      dtAtom(a);
      removed++;
    }
    if (!residueAtoms(source)) dtResidue(source, 0);
    if (!ml->firstRes) dt1Molecule(ml, 0);
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    free(ml->linkG);
    ml->linkG = nullptr;
  }
  atomsChanged(copies[0], ob, 0);
  countObject();
  if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  if (settingOn("l_info"))
    wrou(" Info> object a_%s.  has been modified: %d atoms -> %d atoms\n", ob->name, removed,
         static_cast<int>(copies.size()));
  return 1;
}

int graftCartesian(S_AT* x, int slot2, int slot3, int slot4) {
  S_AT* p = slot2 >= 0 ? singleAtom(slot2) : nullptr;
  if (!p) return wrer("[3431] single atom should be in the 2nd selection");
  S_AT *q, *r;
  if (slot3 >= 0) {
    q = singleAtom(slot3);
    if (!q) return wrer("[3433] single atom should be in the 3rd selection");
    r = slot4 >= 0 ? singleAtom(slot4) : nullptr;
    if (!r) return wrer("[3434] single atom should be in the 4th selection");
    if (indexOf(x, p) < 0) return wrer("[3435] first two selections should be connected atoms");
    if (indexOf(q, r) < 0) return wrer("[3436] second two selections should be connected atoms");
  } else {
    std::vector<S_AT*> nx = neighbours(x), np = neighbours(p);
    if (nx.size() != 1 || np.size() != 1) return wrer("[3432] only terminal atoms can be used in two-selection mode");
    r = p;
    p = nx[0];
    q = np[0];
  }
  std::vector<S_AT*> removed, copied;
  switch (growGroup(x, p, &removed)) {
    case 1:
      return wrer("[3437] first group should be within single residue");
    case 2:
      return wrer("[3438] first two atoms should not be in a ring");
  }
  switch (growGroup(q, r, &copied)) {
    case 1:
      return wrer("[3439] second group should be within single residue");
    case 2:
      return wrer("[3440] second two atoms should not be in a ring");
  }
  std::unordered_set<S_AT*> removing(removed.begin(), removed.end());
  for (S_AT* c : copied)
    if (removing.count(c)) return wrer("[3440] second two atoms should not be in a ring");
  S_OB* ob = x->re->ml->ob;
  std::vector<S_AT*> copies = placeCopies(copied, q, r, x, p);
  if (copies.empty()) return 0;
  {
    UndoClearOnce once;
    for (S_AT* a : removed) dtAtom(a);
  }
  padNames(copies);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    free(ml->linkG);
    ml->linkG = nullptr;
  }
  atomsChanged(copies[0], ob, 0);
  countObject();
  if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  if (settingOn("l_info"))
    wrou(" Info> object a_%s.  has been modified: %d atoms -> %d atoms\n", ob->name, static_cast<int>(removed.size()),
         static_cast<int>(copies.size()));
  return 1;
}

// ---- atom-level change in an internal-coordinate object ----------------------

bool descendsFrom(const S_AT* a, const S_AT* root) {
  for (int depth = 0; a && a->vk && depth < 100000; depth++, a = a->vk->parent)
    if (a == root) return true;
  return false;
}

// X and what hangs from it in its residue; false after [3445] when the
// subtree goes on into another residue of the molecule.
bool partToRemove(S_AT* x, std::vector<S_AT*>* part) {
  part->clear();
  for (S_RE* re = x->re->ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      if (!descendsFrom(a, x)) continue;
      if (re != x->re) return wrer("[3445] cannot modify the backbone"), false;
      part->push_back(a);
    }
  return true;
}

// The fragment: its first atom and what descends from it in its residue.
std::vector<S_AT*> fragmentAtoms(S_AT* f) {
  std::vector<S_AT*> v{f};
  bool unbound = false;
  for (S_AT* a = f->next; a; a = a->next) {
    if (!descendsFrom(a, f)) continue;
    if (a->re != f->re) {
      unbound = true;
      break;
    }
    v.push_back(a);
  }
  if (unbound && settingOn("l_warn")) wrwarn(" Warning> [58] pattern fragment is unbound\n");
  return v;
}

// Extra bonds between a removed and a kept atom of the residue go.
void dropCrossingExtraBonds(S_RE* re, const std::unordered_set<S_AT*>& removed) {
  bool warn = settingOn("l_warn");
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    S_VK* v = a->vk;
    if (!v || !v->c2) continue;
    int k = 0;
    for (int i = 0; v->c2[i]; i++) {
      S_AT* b = v->c2[i];
      bool crossing = b->re == re && removed.count(a) != removed.count(b);
      if (!crossing) {
        v->c2[k++] = b;
        continue;
      }
      if (warn && removed.count(b)) wrwarn(" Warning> [59] %s::%s extra bond removed\n", a->name, b->name);
    }
    v->c2[k] = nullptr;
    if (!k) {
      free(v->c2);
      v->c2 = nullptr;
    }
  }
}

// Copies the fragment into x's residue in the place of the removed part;
// the first copy takes x's variables but the standard bond length. The copies, or an empty list after
// the allocation message.
std::vector<S_AT*> copyFragment(S_AT* x, const std::vector<S_AT*>& frag, bool select) {
  S_RE* re = x->re;
  int n = static_cast<int>(frag.size());
  S_AT* atoms = nullptr;
  S_VK* vks = nullptr;
  if (!addAtoms2re(re, &atoms, &vks, n, true)) return {};
  std::unordered_map<const S_AT*, S_AT*> copyOf;
  for (int i = 0; i < n; i++) copyOf[frag[i]] = &atoms[i];
  S_AT* parent = x->vk->parent;
  std::vector<S_AT*> copies;
  for (int i = 0; i < n; i++) {
    const S_AT* g = frag[i];
    S_AT* c = &atoms[i];
    *c = *g;
    *(c->vk = &vks[i]) = *g->vk;
    c->re = re;
    c->extra = nullptr;
    c->nb = nullptr;
    c->next = c->prev = nullptr;
    c->selMask = (g->selMask & 1u) | (select ? slotBit(AS2_OUT_SLOT) : 0u);
    if (parent) std::memcpy(c->dsw, parent->dsw, sizeof c->dsw);
    colourAtom(c);
    S_VK* v = c->vk;
    v->cn = nullptr;
    v->c2 = nullptr;
    v->c2ty = 0;
    v->ex13 = v->ex14 = nullptr;
    v->list14 = v->vwList = v->elList = v->hbList = nullptr;
    v->nwty = nullptr;
    v->varEntry = nullptr;
    v->auxLink = nullptr;
    v->tetherTo = nullptr;
    v->orderNext = v->orderPrev = nullptr;
    auto mapped = [&](S_AT* a) -> S_AT* {
      auto f = copyOf.find(a);
      return f != copyOf.end() ? f->second : nullptr;
    };
    v->parent = mapped(g->vk->parent);
    S_AT* base = mapped(g->vk->phaseBase);
    v->phaseBase = base ? base : c;
    v->tMask &= 1u;
    v->aMask &= 1u;
    v->bMask &= 1u;
    copies.push_back(c);
  }
  // The first copy stands where x stood.
  S_AT* first = copies[0];
  S_VK* f = first->vk;
  f->parent = parent;
  f->torsion = x->vk->torsion;
  f->angle = x->vk->angle;
  f->bond = averageBL(parent, first);
  f->tMask = x->vk->tMask;
  f->aMask = x->vk->aMask;
  f->bMask = x->vk->bMask;
  f->tKind = x->vk->tKind;
  f->phaseBase = x->vk->tKind == 0 ? x->vk->phaseBase : first;
  if (f->tKind == 0) f->tName[0] = 'f';
  return copies;
}

// The removed atoms leave the atom chain and the build order; the copies
// (if any) come in where the first removed atom was in each.
void swapInChain(S_RE* re, const std::vector<S_AT*>& removed, const std::vector<S_AT*>& copies) {
  std::unordered_set<S_AT*> gone(removed.begin(), removed.end());
  auto rebuildRun = [&](S_AT* start, bool build) {
    auto next = [build](S_AT* a) { return build ? a->vk->chainNext : a->next; };
    auto prev = [build](S_AT* a) { return build ? a->vk->chainPrev : a->prev; };
    auto link = [build](S_AT* a, S_AT* b) {
      if (build) {
        if (a) a->vk->chainNext = b;
        if (b) b->vk->chainPrev = a;
      } else {
        if (a) a->next = b;
        if (b) b->prev = a;
      }
    };
    while (prev(start) && prev(start)->re == re) start = prev(start);
    S_AT* outBefore = prev(start);
    std::vector<S_AT*> run;
    bool placed = false;
    S_AT* a = start;
    for (; a && a->re == re; a = next(a)) {
      if (!gone.count(a)) {
        run.push_back(a);
      } else if (!placed) {
        run.insert(run.end(), copies.begin(), copies.end());
        placed = true;
      }
    }
    S_AT* outAfter = a;
    S_AT* tail = outBefore;
    for (S_AT* r : run) link(tail, r), tail = r;
    if (tail) link(tail, outAfter);
    else if (outAfter) link(nullptr, outAfter);
    return run.empty() ? nullptr : run.front();
  };
  S_AT* start = residueAtoms(re);
  S_AT* first = rebuildRun(start, false);
  rebuildRun(start, true);
  re->firstAtom = first;
  if (gone.count(re->labelAtom) || !re->labelAtom) re->labelAtom = first;
  for (S_AT* a : removed) {
    a->next = a->prev = nullptr;
    a->vk->chainNext = a->vk->chainPrev = nullptr;
  }
}

// A temporary library residue of the fragment named name, in a molecule
// of its own outside every object. Null after the reader's error.
S_RE* libraryFragment(const char* name, S_RETY* type) {
  S_RE* re = NEW0(S_RE);
  if (!re) return nullptr;
  std::strncpy(re->name, name, 4);
  re->rety = type;
  S_AT* pair[2] = {&sh->originAtoms[2], nullptr};
  if (!rdVtResidue(pair, re) || !rdResidue(name, pair, re)) {
    dtResidue(re, KF_local);
    return nullptr;
  }
  return re;
}

void freeLibraryFragment(S_RE* re) {
  if (re) dtResidue(re, KF_local);
}

int changeAtoms(S_AT* x, int slot2, const char* name, S_RETY* type, bool none, bool select) {
  S_OB* ob = x->re->ml->ob;
  if (ob != sh->cuob) return wrer("[3441] you can modify the current object only");
  if (vknoVEK(ob)) return 0;
  if (findFirstRealAtom(x->re->ml) == x && x->next && settingOn("l_info"))
    wrou(" Info> atom %s is the 1st atom in molecule %s\n", x->name, x->re->ml->name);
  S_AT* f = nullptr;
  S_RE* temporary = nullptr;
  if (name) {
    temporary = libraryFragment(name, type);
    if (!temporary) return wrer("[864] while modifying object  a_%s. %s", ob->name, kSyntax);
    // The entry's first real atom anchors the fragment.
    for (f = residueAtoms(temporary); f && isVirtual(f); f = f->next) {
    }
    if (!f) {
      freeLibraryFragment(temporary);
      return wrer("[864] while modifying object  a_%s. %s", ob->name, kSyntax);
    }
    f->vk->torsion = M_PI;
    f->vk->angle = M_PI / 2;
    f->vk->bond = 1.0;
    f->vk->tNum = 25;
    f->vk->aNum = 50;
    f->vk->bNum = 40;
    f->vk->tKind = 1;
    f->vk->tMask |= 1u;
  } else if (slot2 >= 0) {
    f = singleAtom(slot2);
    if (!f) return wrer("[3443] single atom should be in the 2nd selection");
    if (!f->vk) return wrer("[3444] pattern fragment must be VEK-type");
  } else if (!none) {
    return wrer("[3443] single atom should be in the 2nd selection");
  }
  std::vector<S_AT*> removed;
  if (!partToRemove(x, &removed)) {
    freeLibraryFragment(temporary);
    return 0;
  }
  std::vector<S_AT*> frag = f ? fragmentAtoms(f) : std::vector<S_AT*>{};
  S_OB* copy = backupOf(ob);
  if (!copy) {
    freeLibraryFragment(temporary);
    return wrer("[864] while modifying object  a_%s. %s", ob->name, kSyntax);
  }
  S_RE* re = x->re;
  std::unordered_set<S_AT*> gone(removed.begin(), removed.end());
  S_AK stack{};
  bool withStack = loadStored(ob, &stack);
  if (withStack) cutStack(ob, &stack, gone);
  freeBond(ob);
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->vk->scratchIndex = gone.count(a) ? -1 : 1;
  dropCrossingExtraBonds(re, gone);
  std::vector<S_AT*> copies;
  if (f) {
    copies = copyFragment(x, frag, select);
    if (copies.empty()) {
      if (withStack) dtStack(&stack);
      freeLibraryFragment(temporary);
      restoreBackup(ob, copy);
      return wrer("[864] while modifying object  a_%s. %s", sh->cuob->name, kSyntax);
    }
  }
  if (settingOn("l_bug"))
    wrou("~~~ modifying %d by %d atoms (allocated)\n", static_cast<int>(removed.size()), static_cast<int>(copies.size()));
  swapInChain(re, removed, copies);
  {
    UndoClearOnce once;
    for (S_AT* a : removed) {
      a->re = re;
      dtAtom(a);
    }
  }
  padNames(copies);
  freeLibraryFragment(temporary);
  dropBackup(copy);
  if (withStack) fillStack(ob, &stack, copies);
  re->ml->flags |= NODE_CHANGED;
  free(re->ml->linkG);
  re->ml->linkG = nullptr;
  if (select) a_ascend_lv(LEVEL_ATOM, AS2_OUT_SLOT);
  if (!rebuild(ob)) return 0;
  if (settingOn("l_info"))
    wrou(" Info> object a_%s.  has been modified: %d atoms -> %d atoms\n", ob->name, static_cast<int>(removed.size()),
         static_cast<int>(copies.size()));
  return 1;
}

int atomLevel(int slot1, const char* name, S_RETY* type, bool select) {
  S_AT* x = singleAtom(slot1);
  if (!x) return wrer("[3430] single atom should be in the 1st selection");
  int slot2 = gecmsl(-1), slot3 = gecmsl(-1), slot4 = gecmsl(-1);
  if (!x->vk) {
    if (gecmop(cm_link)) {
      S_AT* p = slot2 >= 0 ? singleAtom(slot2) : nullptr;
      if (!p) return wrer("[3431] single atom should be in the 2nd selection");
      return graftLink(x, p);
    }
    return graftCartesian(x, slot2, slot3, slot4);
  }
  bool none = gecmop(cm_none);
  return changeAtoms(x, slot2, name, type, none, select);
}

// ---- axis permutation --------------------------------------------------------

int rotateAxes() {
  int n = gecmii(1);
  bool only = gecmop(cm_only);
  int slot = gecmsl(-1);
  if (n % 3 == 0) return 1;
  S_OB* ob = slot >= 0 ? fnFirstOb(slot) : sh->cuob;
  if (!ob) return vknoob() ? 0 : wrer("[2764] object not found. Command skipped");
  unsigned long long flags = only ? static_cast<unsigned long long>(KF_only) : 0ULL;
  if (!xyzPermutation(ob, flags)) return 0;
  if (n % 3 == 2 && !xyzPermutation(ob, flags)) return 0;
  if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  return 1;
}

}  // namespace modifycmd

double averageBL(const S_AT* a, const S_AT* b) {
  struct Entry {
    char p, q;
    double length;
  };
  static const Entry kTable[] = {{'c', 'c', 1.53},  {'c', 'h', 1.09},  {'c', 'n', 1.34}, {'c', 'o', 1.425},
                                 {'c', 's', 1.8},   {'h', 'n', 1.0},   {'h', 'o', 1.0},  {'h', 's', 1.33},
                                 {'n', 'n', 1.4},   {'n', 'o', 1.215}, {'n', 's', 1.425}, {'o', 's', 1.503},
                                 {'s', 's', 2.04}};
  if (!a || !b) return 1.2;
  char x = a->name[0], y = b->name[0];
  if (x > y) std::swap(x, y);
  for (const Entry& e : kTable)
    if (e.p == x && e.q == y) return e.length;
  return 1.2;
}

S_AT* findFirstRealAtom(const S_ML* ml) {
  if (!ml || !ml->firstRes) return nullptr;
  S_AT* at = residueAtoms(ml->firstRes);
  for (int i = 0; at && i < 4; i++, at = at->next)
    if (!isVirtual(at)) return at;
  return nullptr;
}

int vkModify() {
  using namespace modifycmd;
  if (!sh->command || !sh->command->next) return syntaxError();
  if (gecmop(cm_add)) return vkInsertLinker();
  if (gecmop(cm_rotate)) return rotateAxes();
  if (vknoob() || vknolb(1, 0)) return 0;
  if (!rd_rety(0, KF_simple)) return wrer("[864] while modifying object  a_%s. %s", sh->cuob ? sh->cuob->name : "", kSyntax);
  int slot = gecmsl(-1);
  if (slot < 0) return syntaxError();
  gecmop(cm_copy);
  bool select = gecmop(cm_select);
  if (select) zcslat(AS2_OUT_SLOT);
  char* name = gecmst(nullptr);
  S_RETY* type = nullptr;
  if (name) {
    type = furety(name);
    if (!type || type->entry < 0) return wrer("[3429] residue %s not found", name);
  }
  switch (sh->slotLevel[slot & 31]) {
    case LEVEL_OBJECT:
      return wrer(" modify object not defined. do you mean 'modify rotate'? ");
    case LEVEL_MOLECULE:
      return name ? wrer("[861] modify ms_  undefined . %s", kSyntax) : syntaxError();
    case LEVEL_RESIDUE:
      return replaceResidues(slot, name, type);
    case LEVEL_ATOM:
      return atomLevel(slot, name, type, select);
    default:
      return wrer("[3446] do you mean 'modify rotate' for circular permutation of xyz?...");
  }
}
