// Matching a small query atom selection in a target selection: atoms of the
// same names in residues of the same kind letter whose interatomic
// distances agree within a relative tolerance. Every match of three atoms
// is printed and counted on the target atoms.
#include "engine/sequence/analysis/findselection.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // mkatli, fuatdi
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace findselection {

const char kSyntax[] = " Syntax: \n  find selection <as_up_to_18_atoms> <as_target> [<r_tolerance>(0.2)]\n";
const int kMostQuery = 18;

char typeLetter(const S_AT* a) { return a->re && a->re->rety ? a->re->rety->name[0] : 0; }

bool backboneAnchor(const S_AT* a) {
  return !std::strcmp(a->name, "n") || !std::strcmp(a->name, "o") || !std::strcmp(a->name, "cb");
}

// A residue-level query keeps only the n, o and cb atoms of its residues.
void keepAnchors(int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (backboneAnchor(a))
            a->selMask |= bit;
          else
            a->selMask &= ~bit;
      }
  }
}

// Takes out of the target slot every atom that matches no query atom.
void pruneTarget(int slot, S_AT* const* query, int n) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    forChainAtoms(ob, [&](S_AT* a) {
      if (!(a->selMask & bit)) return;
      for (int i = 0; i < n; i++)
        if (singleMatch(query[i], a)) return;
      a->selMask &= ~bit;
    });
  }
}

bool eitherWay(const S_AT* a1, const S_AT* a2, const S_AT* b1, const S_AT* b2, double tolerance) {
  return pairMatch(a1, a2, b1, b2, tolerance) || pairMatch(a1, a2, b2, b1, tolerance);
}

struct Search {
  S_AT** query;
  int n;
  S_AT** cand;
  int m;
  double tolerance;
  std::unordered_map<const S_AT*, int> counter;  // per target atom, the matches it took part in
};

// The third atoms for the pair (A, B) = query i, j matched by candidates
// x, l: the query atoms of the residue after B's against every later
// candidate.
void thirdAtoms(Search& s, int i, int j, int x, int l) {
  const S_AT* A = s.query[i];
  const S_AT* B = s.query[j];
  int k = j + 1, further = 0;
  while (k < s.n && s.query[k]->re == B->re) k++, further++;
  if (k >= s.n) return;
  const S_RE* next = s.query[k]->re;
  int hits = 0;
  for (; k < s.n && s.query[k]->re == next; k++) {
    const S_AT* P = s.query[k];
    for (int r = l + 1; r < s.m; r++) {
      const S_AT* R = s.cand[r];
      if (R->re == s.cand[l]->re) continue;
      if (!eitherWay(A, P, s.cand[x], R, s.tolerance) || !eitherWay(B, P, s.cand[l], R, s.tolerance)) continue;
      if (++hits != further) continue;
      wrou("%d %s  %d %s", x, atst(s.cand[x]), l, atst(s.cand[l]));
      wrou("  %d %s\n", r, atst(R));
      s.counter[s.cand[x]]++;
      s.counter[s.cand[l]]++;
      s.counter[R]++;
    }
  }
}

void search(Search& s) {
  for (int i = 0; i < s.n; i++)
    for (int j = i + 1; j < s.n; j++) {
      if (s.query[i]->re == s.query[j]->re) continue;
      for (int x = 0; x < s.m; x++)
        for (int l = x + 1; l < s.m; l++) {
          if (s.cand[x]->re == s.cand[l]->re) continue;
          if (eitherWay(s.query[i], s.query[j], s.cand[x], s.cand[l], s.tolerance)) thirdAtoms(s, i, j, x, l);
        }
    }
}

}  // namespace findselection

bool singleMatch(const S_AT* query, const S_AT* target) {
  using findselection::typeLetter;
  return !std::strcmp(query->name, target->name) && typeLetter(query) == typeLetter(target);
}

bool pairMatch(const S_AT* a1, const S_AT* a2, const S_AT* b1, const S_AT* b2, double tolerance) {
  if (!singleMatch(a1, b1) || !singleMatch(a2, b2)) return false;
  const double da = fuatdi(a1, a2);
  return std::fabs(da - fuatdi(b1, b2)) <= tolerance * std::sqrt(da);
}

int vkFindSelection() {
  using namespace findselection;
  if (gecmop(cm_help)) return wrou("%s", kSyntax), 1;
  const int querySlot = gecmsl(-1);
  const int targetSlot = querySlot >= 0 ? gecmsl(-1) : -1;
  if (targetSlot < 0) return wrer(" need 2 selections. %s", kSyntax);
  Search s{};
  s.tolerance = gecmdb(0.2);
  if (sh->slotLevel[querySlot] == LEVEL_RESIDUE) keepAnchors(querySlot);
  s.query = mkatli(slotBit(querySlot), nullptr, nullptr, 0, 0, 0, &s.n);
  if (s.n > kMostQuery) return wrer(" n_query_atoms (%d) exceeds its limit of %d\n%s", s.n, kMostQuery, kSyntax);
  pruneTarget(targetSlot, s.query, s.n);
  s.cand = mkatli(slotBit(targetSlot), nullptr, nullptr, 0, 0, 0, &s.m);
  if (s.m) {
    if (S_OB* ob = s.cand[0]->re->ml->ob) forChainAtoms(ob, [&](S_AT* a) { s.counter[a] = 0; });
  }
  wrou("n=%d m=%d\n", s.n, s.m);
  if (s.n && s.m) search(s);
  return 1;
}
