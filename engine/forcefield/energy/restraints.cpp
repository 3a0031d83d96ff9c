// Distance restraints: the reader of ".cn" files and the upkeep of the
// restraints' references into the numbered type table.
#include "engine/forcefield/energy/restraints.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>  // for free, strtol
#include <cstring>
#include <string>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/objlookup.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace restraints {

template <class F>
void eachAtomOf(S_OB* only, F f) {
  for (S_OB* o = only ? only : sh->firstObject; o; o = only ? nullptr : o->next) {
    if (o->type != 0) continue;
    for (S_ML* m = o->firstMol; m; m = m->next)
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next)
        for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
          if (a->vk) f(a);
  }
}

// Restraints are added only through addRestraint: after a walk of a shell
// that found none, deleting its atoms needs no walk until the next one is
// added anywhere (a whole object deleted atom by atom would walk it once
// per atom).
unsigned long long added = 0, noneSince = ~0ULL;
const void* noneShell = nullptr;

// A multicentre restraint's further atoms are two null-terminated groups,
// one after the other: an atom of either group makes the restraint go, or
// the energy would read it after it was freed.
bool namesAtom(const S_CNLI& c, const S_AT* atom) {
  if (c.partner == atom) return true;
  if (!c.more) return false;
  S_AT** m = c.more;
  for (int group = 0; group < 2; group++, m++)
    for (; *m; m++)
      if (*m == atom) return true;
  return false;
}

// A residue word: number and an optional insertion character.
int residueWord(const char* word, int* number, char* ins) {
  char* end = nullptr;
  long n = std::strtol(word, &end, 10);
  if (end == word || n < -32768 || n > 32767 || (end[0] && end[1])) return 0;
  *number = static_cast<int>(n);
  *ins = end[0] ? end[0] : ' ';
  return 1;
}

// One "cn " line; the error number (without [3604]) or 0.
int restraintLine(const char* line) {
  char w[8][64];
  int type = -1;
  if (ffScan(line + 3, "%63s%63s%63s%63s%63s%63s%63s%63s%d", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7],
                  &type) != 9)
    return -1;
  int num[2];
  char ins[2];
  S_AT* at[2];
  for (int k = 0; k < 2; k++) {
    const char* mol = w[4 * k];
    if (!residueWord(w[4 * k + 1], &num[k], &ins[k]))
      return wrer("[%d] unrecognized residue %s", 2380 + k, w[4 * k + 1]), 1;
    at[k] = fnAtom(mol, num[k], ins[k], w[4 * k + 3]);
    if (!at[k]) return wrer("[%d] nonexistent or ambiguous atom %d", 2382 + k, k + 1), 1;
    const char* rname = w[4 * k + 2];
    if (std::strcmp(rname, "*") && std::strncmp(at[k]->re->name, rname, 4))
      return wrer("[%d] nonexistent residue %d%c%s", 2384 + k, num[k], ins[k], rname), 1;
  }
  if (type < 0 || type >= sh->ncnty || !sh->cnty || !sh->cnty[type].defined)
    return wrer("[2386] wrong/nonexistent restraint type %d (ncnty=%d)", type, sh->ncnty), 1;
  if (settingOn("l_bug"))
    wrou(" %s\n>cn %4s %4d%c %4s %4s -- %4s %4d%c %4s %4s %d\n", line, w[0], num[0], ins[0], w[2], w[3], w[4], num[1],
         ins[1], w[6], w[7], type);
  S_CNLI entry{};
  entry.type = &sh->cnty[type];
  entry.partner = at[1];
  entry.active = 1;
  return addRestraint(at[0], entry) ? 0 : 1;
}

}  // namespace restraints

int addRestraint(S_AT* atom, const S_CNLI& entry) {
  S_VK* vk = atom->vk;
  int n = 0;
  while (vk->cn && vk->cn[n].partner) n++;
  S_CNLI* grown = static_cast<S_CNLI*>(vkRenew(vk->cn, sizeof(S_CNLI), n + 2, "S_CNLI", "S_CNLI", __FILE__, __LINE__));
  if (!grown) return 0;
  vk->cn = grown;
  grown[n] = entry;
  grown[n + 1] = S_CNLI{};
  restraints::added++;
  return 1;
}

void dropRestraintsNaming(const S_AT* atom) {
  using namespace restraints;
  if (!sh || !atom || (noneShell == sh && noneSince == added)) return;
  bool any = false;
  eachAtomOf(nullptr, [&](S_AT* a) {
    S_VK* vk = a->vk;
    if (!vk->cn) return;
    int kept = 0;
    for (int i = 0; vk->cn[i].partner; i++) {
      S_CNLI& c = vk->cn[i];
      if (namesAtom(c, atom)) free(c.more);
      else vk->cn[kept++] = c;
    }
    vk->cn[kept] = S_CNLI{};
    if (kept) {
      any = true;
      return;
    }
    free(vk->cn);
    vk->cn = nullptr;
    a->dsw[0] &= ~0x1000u;  // restraints shown
  });
  if (!any) noneShell = sh, noneSince = added;
}

void deleteRestraints(S_OB* ob) {
  restraints::eachAtomOf(ob, [](S_AT* a) {
    for (S_CNLI* c = a->vk->cn; c && c->partner; c++) free(c->more);
    free(a->vk->cn);
    a->vk->cn = nullptr;
  });
}

void repointRestraints(const S_CNTY* oldBase, int oldCount) {
  uintptr_t lo = reinterpret_cast<uintptr_t>(oldBase), hi = lo + sizeof(S_CNTY) * static_cast<size_t>(oldCount);
  restraints::eachAtomOf(nullptr, [&](S_AT* a) {
    for (S_CNLI* c = a->vk->cn; c && c->partner; c++) {
      uintptr_t p = reinterpret_cast<uintptr_t>(c->type);
      // References to the special types lie outside the numbered table.
      if (c->type && p >= lo && p < hi) c->type = sh->cnty + (p - lo) / sizeof(S_CNTY);
    }
  });
}

int realloc_cnli(int a) {
  int old = sh->cnty ? sh->ncnty : 0;
  const S_CNTY* base = sh->cnty;
  S_CNTY* t = static_cast<S_CNTY*>(vkRenew(sh->cnty, sizeof(S_CNTY), old + a, "sh->cnty", "S_CNTY", __FILE__, __LINE__));
  if (!t) return 0;
  sh->cnty = t;
  std::memset(t + old, 0, sizeof(S_CNTY) * static_cast<size_t>(a));
  if (t != base) repointRestraints(base, old);
  sh->ncnty = old + a;
  return 1;
}

int rd_cn(const char* file, int only) {
  S_OB* ob = sh->cuob;
  if (!ob) return wrer("object not found. Command skipped");
  if (vknolb(1, 0)) return 0;
  if (ob->type != 0) return wrer("[3603] Current object is not VEK-object");
  std::string path = file && *file ? file : s_lib1(ffString("LIBRARY.cnt", "vek"));
  path = adfiex(path.c_str(), ".cn");
  if (!ffOpenFile(path.c_str())) return 0;
  if (only) deleteRestraints(ob);
  int lineNo = 0, added = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (!ffRecord(line, "cn ")) continue;
    int e = restraints::restraintLine(line);
    if (e) return ffClose(1, "[3604] while reading dist.restraint from line %d, file  %s:\n%s", lineNo, ffLabel(), line);
    added++;
  }
  return ffClose(0, " Info> %4d distance restraints loaded from %s", added, ffLabel());
}
