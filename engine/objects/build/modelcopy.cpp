// Model building's copy of a template onto a model molecule: the aligned
// residue pairs, the fit of the model onto the first aligned template
// residue, the atom-by-atom copy with its tethers and side-chain torsions
// carried between residue types, gaps placed from the internal
// coordinates, gaps and deletions registered as loops with their kind
// (WriteSeq), and the model's residue numbers taken from the template.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/forcefield/surface/superpose.h"  // superd
#include "engine/objects/build/buildmodel.h"
#include "engine/objects/build/loopdb.h"     // ensureLoopDatabase, searchLoops
#include "engine/objects/build/looptable.h"  // loopArray, NumberOfLoops
#include "engine/objects/build/objnames.h"   // atst
#include "engine/objects/model/objgeom.h"    // aftoco, placementFromPositions
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/strhelp.h"  // s_lib1

namespace modelcopy {

// Bit of S_AT.selMask: the atom has its final place (copied, or a leading
// virtual atom).
const uint32_t kPlaced = 1u << 30;

bool named(const S_AT* a, const char* name) { return !std::strncmp(a->name, name, 4); }
bool is(const char* a, const char* b) { return !std::strncmp(a, b, 4); }

bool isBackbone(const S_AT* a) { return named(a, "c") || named(a, "n") || named(a, "o") || named(a, "ca"); }

bool placed(const S_AT* a) { return a && (a->selMask & kPlaced); }

S_AT* atomIn(const S_RE* re, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (named(a, name)) return a;
  return nullptr;
}

char letterOf(const S_RE* re) {
  const char c = re && re->rety ? re->rety->code : 0;
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c >= 'A' && c <= 'Z' ? c : 'X';
}

bool aromatic(const S_RE* re) {
  return is(re->name, "phe") || is(re->name, "his") || is(re->name, "trp") || is(re->name, "tyr");
}

// The insertion code after code (none, ' ', gives 'a'); after 'z' the
// letters start again and the number grows by one.
char nextCode(char code, int16_t* number) {
  if (!code || code == ' ') return 'a';
  if (code == 'z' || code == 'Z') {
    ++*number;
    return code == 'z' ? 'a' : 'A';
  }
  return static_cast<char>(code + 1);
}

// Residues from first to last (inclusive) along the chain; their letters
// in *letters. Null ends count nothing.
int residuesBetween(const S_AT* first, const S_AT* last, std::string* letters) {
  letters->clear();
  if (!first || !last) return 0;
  int n = 0;
  for (const S_RE* re = first->re; re; re = re->next) {
    *letters += letterOf(re);
    n++;
    if (re == last->re) break;
  }
  return n;
}

// Whether the loop database is there and loads; warning [48] when it is
// not. The input buffer is closed again: registering loops reads nothing
// of it, and a later load elsewhere would replace it without freeing it.
bool loopDatabaseThere() {
  const char* name = settingText("LIBRARY.lps");
  std::FILE* f = *name ? std::fopen(s_lib1(name), "rb") : nullptr;
  if (f) {
    std::fclose(f);
    if (ensureLoopDatabase()) {
      bclose(0, nullptr);
      return true;
    }
  }
  if (settingOn("l_warn"))
    wrwarn(" Warning> [48] loop database (default= LIBRARY.lps=\"%s\") not found, loops will not be searched for\n",
           name);
  return false;
}

// The state of one model molecule's walk along its template.
struct Walk {
  S_ML* model;
  uint32_t bitA, bitB;  // target and template slots
  bool tree;            // the template has internal coordinates
  bool bug;
  int* tethers;
  // An open gap: its first uncopied backbone atom, the count of those,
  // the template atom where the template's side of it starts and the
  // model's last copied "c" in front of it.
  bool inGap = false;
  int unplaced = 0;
  S_AT* gapStart = nullptr;
  S_AT* templateGapStart = nullptr;
  S_AT* cin = nullptr;
  bool closed = false;  // the gap has closed and waits for its residue's O
  S_AT* lastC = nullptr;
  const S_RE* lastTemplate = nullptr;  // last template residue paired
  const S_RE* lastPaired = nullptr;    // and its model residue
  int database = 0;                    // 0 not looked for, 1 there, -1 missing
};

// Moves the model molecule by the fit of its first aligned residue's
// backbone onto the template's, then measures anew the variables that
// place the molecule (its leading virtual atoms and first real atom).
// The fit takes N, CA and C: where the O of the model residue lies
// depends on its psi, still the library's, and an O in the fit would
// tilt the residue and tear the unaligned residues in front of it from
// the copied N.
int fitFirstResidue(const Walk& w, const S_RE* mr, const S_RE* tr) {
  double model[3][3], templ[3][3];
  double* mp[3];
  double* tp[3];
  int n = 0, present = 0;
  for (const char* name : {"c", "n", "ca"}) {
    const S_AT* a = atomIn(mr, name);
    if (!a) continue;
    present++;
    const S_AT* t = atomIn(tr, name);
    if (!t) continue;
    model[n][0] = a->x, model[n][1] = a->y, model[n][2] = a->z;
    templ[n][0] = t->x, templ[n][1] = t->y, templ[n][2] = t->z;
    mp[n] = model[n];
    tp[n] = templ[n];
    n++;
  }
  if (n < 3 || n < present) return 1;
  double rm[16], deviation = 0;
  if (!superd(tp, mp, nullptr, n, rm, &deviation)) return 0;
  // The whole molecule moves: the atoms not copied later keep their
  // geometry to the copied ones until the coordinates are rebuilt.
  for (S_RE* re = w.model->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      const double x = a->x, y = a->y, z = a->z;
      a->x = rm[0] * x + rm[1] * y + rm[2] * z + rm[3];
      a->y = rm[4] * x + rm[5] * y + rm[6] * z + rm[7];
      a->z = rm[8] * x + rm[9] * y + rm[10] * z + rm[11];
    }
  S_RE* first = w.model->firstRes;
  for (S_AT* a = first ? residueAtoms(first) : nullptr; a && a->re == first; a = a->next) {
    if (a->vk) placementFromPositions(a);
    if (!isVirtual(a)) break;
  }
  return 1;
}

// The template atom of the residue that stands for model atom a.
S_AT* partnerOf(const Walk& w, const S_AT* a, const S_RE* tr) {
  for (S_AT* t = residueAtoms(tr); t && t->re == tr; t = t->next)
    if ((t->selMask & w.bitB) && atmatch(a, t)) return t;
  return nullptr;
}

// Places a from its own bond length, angle and torsion on its three
// tree ancestors; torsionBase and torsion as aftoco takes them.
bool placeOnTree(S_AT* a, double torsionBase, double torsion) {
  S_AT* p = a->vk ? a->vk->parent : nullptr;
  S_AT* g = p && p->vk ? p->vk->parent : nullptr;
  S_AT* gg = g && g->vk ? g->vk->parent : nullptr;
  if (!gg) return false;
  return aftoco(gg, g, p, a, torsionBase, torsion, a->vk->angle, a->vk->bond) != 0;
}

void copyAtom(Walk& w, S_AT* a, S_AT* t, bool differ) {
  // Between different residue types a side-chain torsion carries over:
  // the template's torsion on the model's own bond and angle.
  const bool torsionOnly = w.tree && differ && a->vk && t->vk && a->vk->tName[0] == 'x';
  if (!torsionOnly || !placeOnTree(a, torsionBaseOf(t), t->vk->torsion)) {
    a->x = t->x, a->y = t->y, a->z = t->z;
  }
  a->occ = t->occ;
  a->bfac = t->bfac;
  a->selMask |= kPlaced;
  if (a->vk) a->vk->tetherTo = t;
  if (w.tethers) ++*w.tethers;
  if (w.bug) wrou(" a_/%d/%-5s \"tethering\" to %s\n", a->re->number, a->name, atst(t));
}

// A backbone atom without template partner: it opens a gap (or widens
// the open one, or reopens one whose loop was not registered yet) and,
// when its torsion is its own, is placed from its internal coordinates.
void uncopied(Walk& w, S_AT* a, const S_RE* tr) {
  if (!w.inGap) {
    if (!w.closed) {
      w.gapStart = a;
      w.unplaced = 0;
      const S_RE* after = tr ? tr : w.lastTemplate ? w.lastTemplate->next : nullptr;
      w.templateGapStart = after ? residueAtoms(after) : nullptr;
      w.cin = w.lastC;
    }
    w.inGap = true;
    w.closed = false;
    if (w.bug) wrou(" a_/%d/%-5s \"gap start\"\n", a->re->number, a->name);
  }
  w.unplaced++;
  if (a->vk && a->vk->phaseBase == a) placeOnTree(a, 0, a->vk->torsion);
}

// The gap's loop from the "c" in front of it to the "c" of the residue
// whose O closes it, registered when the loop database is there, with
// its kind. 1, or 0 after an error.
int registerLoop(Walk& w, S_AT* o, S_AT* t) {
  if (!w.cin) return 1;
  if (!w.database) w.database = loopDatabaseThere() ? 1 : -1;
  if (w.database < 0) return 1;
  S_AT* cout = atomIn(o->re, "c");
  if (!cout) return 1;
  const int before = NumberOfLoops();
  if (!searchLoops(w.cin, cout, 1, 0.1)) return 0;
  if (NumberOfLoops() > before) WriteSeq(w.gapStart, o, w.templateGapStart ? w.templateGapStart : t, t);
  return 1;
}

// A backbone atom copied: it closes an open gap; the first O after a gap
// registers the gap's loop.
int copiedBackbone(Walk& w, S_AT* a, S_AT* t) {
  if (w.inGap) {
    if (w.bug) wrou(" a_/%d/%-5s \"gap-%d end\"\n", a->re->number, a->name, w.unplaced);
    w.inGap = false;
    w.closed = true;
  }
  if (named(a, "c")) w.lastC = a;
  if (named(a, "o") && w.closed) {
    w.closed = false;
    return registerLoop(w, a, t);
  }
  return 1;
}

// The atoms of model residue mr copied from its template residue tr.
int copyResidue(Walk& w, S_RE* mr, const S_RE* tr) {
  const bool differ = !is(mr->name, tr->name);
  const char lm = letterOf(mr), lt = letterOf(tr);
  const bool sideChains = (lm != 'P' && lt != 'P') || (lm == 'P' && lt == 'P');
  const bool flat = aromatic(mr) || aromatic(tr);
  for (S_AT* a = residueAtoms(mr); a && a->re == mr; a = a->next) {
    if (!(a->selMask & w.bitA) || isVirtual(a)) continue;
    const bool backbone = isBackbone(a);
    if (!backbone) {
      if (a->name[0] == 'h' && a->name[1] && std::strchr("bgdez", a->name[1])) continue;
      const bool anyType = named(a, "cb") || named(a, "ha") || named(a, "hn");
      if (differ && !anyType && flat && a->name[1] != 'g') continue;
      if (!sideChains || !placed(a->vk ? a->vk->parent : nullptr)) continue;
    }
    S_AT* t = partnerOf(w, a, tr);
    if (!t) {
      if (backbone) uncopied(w, a, tr);
      continue;
    }
    copyAtom(w, a, t, differ);
    if (backbone && !copiedBackbone(w, a, t)) return 0;
  }
  return 1;
}

// Template residues left out between two model residues that follow each
// other: a deletion with no model residue in it. The residue after it
// becomes the loop that closes it, registered at its O like a gap.
void deletionBefore(Walk& w, S_RE* re, const S_RE* tr) {
  if (w.inGap || w.closed || !w.lastTemplate || tr->tmpIndex <= w.lastTemplate->tmpIndex + 1) return;
  w.gapStart = residueAtoms(re);
  w.templateGapStart = w.lastTemplate->next ? residueAtoms(w.lastTemplate->next) : nullptr;
  w.cin = w.lastC;
  w.unplaced = 0;
  w.closed = true;
}

// A model residue without template partner behind the first aligned one:
// inside a gap. It is numbered after the residue before it and its
// backbone opens or widens the gap.
void gapResidue(Walk& w, S_RE* re, const S_RE* previous) {
  if (previous) {
    re->number = previous->number;
    re->ins = nextCode(previous->ins, &re->number);
  }
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!isVirtual(a) && isBackbone(a)) uncopied(w, a, nullptr);
}

}  // namespace modelcopy

void WriteSeq(S_AT* targetGapStart, S_AT* target, S_AT* templateGapStart, S_AT* templ) {
  using namespace modelcopy;
  std::string targetLetters, templateLetters;
  const int n = residuesBetween(targetGapStart, target, &targetLetters);
  const int m = residuesBetween(templateGapStart, templ, &templateLetters);
  const int type = n < m ? -1 : n > m ? 1 : 0;
  if (settingOn("l_info"))
    wrou(" Info> template sequence: %s is replaced with: %s %s\n", templateLetters.c_str(), targetLetters.c_str(),
         type < 0 ? "[deletion]" : type > 0 ? "[insertion]" : "[substitution]");
  if (NumberOfLoops() > 0) loopArray()[NumberOfLoops() - 1].type = type;
}

int modelCopyTemplate(S_MODTARG* item, int k, S_ML* m, int targetSlot, int templateSlot, int* tethers) {
  using namespace modelcopy;
  (void)k;
  if (!item || !m || !item->tmpl) return vkAlign2mol(m, item ? item->tmpl : nullptr, nullptr, 0, 0, nullptr, nullptr);
  for (S_RE* re = m->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~kPlaced;
  for (S_AT* a = m->firstRes ? residueAtoms(m->firstRes) : nullptr; a && isVirtual(a); a = a->next)
    a->selMask |= kPlaced;
  m->seq = item->se;
  S_AT *firstModel = nullptr, *firstTemplate = nullptr;
  if (!vkAlign2mol(m, item->tmpl, item->al, targetSlot, templateSlot, &firstModel, &firstTemplate)) return 0;
  Walk w;
  w.model = m;
  w.bitA = slotBit(targetSlot);
  w.bitB = slotBit(templateSlot);
  const S_OB* tob = item->tmpl->ob;
  w.tree = tob && tob->type == 0 && firstTemplate->vk;
  w.bug = settingOn("l_bug");
  w.tethers = tethers;
  S_RE* first = firstModel->re;
  if (!fitFirstResidue(w, first, firstTemplate->re)) return 0;
  const S_RE* tr = firstTemplate->re;
  const S_RE* previous = nullptr;
  for (S_RE* re = first; re; previous = re, re = re->next) {
    if (!(re->selMask & w.bitA)) {
      gapResidue(w, re, previous);
      continue;
    }
    while (tr && !(tr->selMask & w.bitB)) tr = tr->next;
    if (!tr) break;
    if (previous && previous == w.lastPaired) deletionBefore(w, re, tr);
    re->number = tr->number;
    re->ins = tr->ins;
    if (!copyResidue(w, re, tr)) return 0;
    w.lastTemplate = tr;
    w.lastPaired = re;
    tr = tr->next;
  }
  // Unaligned residues in front: the number before the first aligned one,
  // insertion codes in order.
  int16_t number = static_cast<int16_t>(first->number - 1);
  char code = 0;
  for (S_RE* re = m->firstRes; re && re != first; re = re->next) {
    code = nextCode(code, &number);
    re->number = number;
    re->ins = code;
  }
  return 1;
}
