// set as_ ...: the forms on an atom selection (hide and unhide, backbone
// torsions from a secondary-structure string, coordinates from a matrix,
// from tether targets or onto a converted object, placing a molecule by its
// vt1 atom) and setAtomsToXyz, the coordinate engine under them.
#include "engine/objects/commands/setvarpos.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "engine/objects/build/ictree.h"        // vkge, vkcoat
#include "engine/objects/commands/setvalues.h"  // vkSetChain
#include "engine/objects/model/objgeom.h"       // cotoad, torsionBaseOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"       // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_BITVECTOR

namespace setatoms {

const char kSyntax[] =
    "Syntax:\n  set <as_N> <M_3xN> [mute]\n  set <as_tetheredVEK> [tree] # follows tethers\n  set <as_1atom_vt1> "
    "[<R_xyz>|<M_3x1>|<as_>] # one vt1 atom only\n  set <as_nonVEK_X> <as_VEKtetheredToX> # used to update sdf/mol "
    "coordinates after optimization in converted object\n  set <rs> <s_secondaryStruct> # e.g. set a_/1:3 \"HHH\" \n  "
    "set chain <ms> <s_chainSymbol>\n";

// Radians per degree. The table of backbone angles is in degrees while the stored torsions are in
// radians.
const double kDeg = 0.017453292519943;

// A null object counts as not VEK, so enter can put back a null current object without touching
// the tree.
bool isVek(const S_OB* ob) { return ob && ob->type == 0; }

// Makes ob current, rebuilding the internal-coordinate tree when it
// changes to a VEK object.
void enter(S_OB* ob) {
  // Nothing is rebuilt when ob is already current. A caller that needs a fresh tree in that case
  // has to call vkge itself, as placeVt1 does.
  if (sh->cuob == ob) return;
  sh->cuob = ob;
  if (isVek(ob)) vkge();
}

void redraw() {
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
}

// Objects whose own mask lacks the bit are skipped without looking at their atoms. setAtomsToXyz
// applies the same object test, which keeps this count in step with the points it hands out.
int selectedAtoms(uint32_t bit) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->selMask & bit) != 0;
  return n;
}

// ---- hide and unhide

int showHide(uint32_t bit, bool on) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      // Bit 0 of selMask is the shown state, apart from the bit of the selection slot, so the
      // selection itself survives hiding.
      a->selMask = on ? a->selMask | 1u : a->selMask & ~1u;
      n++;
    }
  if (settingOn("l_info")) wrou(" Info> %d atoms %s\n", n, on ? "unhidden" : "hidden");
  redraw();
  return 1;
}

// The selected atoms, counted over all objects in order, are shown where
// the bit at their place is set; places beyond the vector count as unset.
int showByBits(uint32_t bit, const KivBitSet& bits) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      // With the bits 1,0 and three selected atoms, the first is shown, the second hidden, and the
      // third hidden too because place 2 is past the end.
      bool on = n < bits.size() && bits[n];
      a->selMask = on ? a->selMask | 1u : a->selMask & ~1u;
      n++;
    }
  if (settingOn("l_info")) wrou(" Info> %d atoms %s\n", n, "unhidden");
  redraw();
  return 1;
}

// ---- secondary-structure string

struct Backbone {
  // One letter of the secondary-structure string with its backbone torsions in degrees.
  char c;
  double phi, psi;
};
// '_' has no row here: the letter is accepted and stored on the residue, but its torsions stay as
// they are.
const Backbone kBackbone[] = {{'E', -139, 135}, {'e', -119, 113}, {'H', -62, -41}, {'G', -49, -26},
                              {'I', -57, -70},  {'P', -78, 149},  {'L', 57, 47}};

bool isClass0(const S_RE* r) { return r->rety && r->rety->classIndex == 0; }

// Residues of class 0 in selected molecules of selected VEK objects.
int countResidues(uint32_t bit) {
  // The filters must match those of the assignment loop in secondaryStructure, since the result is
  // the number of letters that loop will use up.
  int k = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit) || !isVek(ob)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      // The residue list can run on into the next molecule, so the ml test is what ends the walk
      // at this one.
      for (S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next) k += (r->selMask & bit) && isClass0(r);
    }
  }
  return k;
}

// The last free torsion of the residue named name, or null.
S_AT* freeTorsion(S_RE* r, const char* name) {
  // Comparing four characters includes the terminating zero, so "phi" matches that exact name and
  // not a longer one. A torsion whose lowest tMask bit is clear is fixed and is passed over.
  S_AT* found = nullptr;
  for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
    if (a->vk && (a->vk->tMask & 1u) && std::strncmp(a->vk->tName, name, 4) == 0) found = a;
  return found;
}

// For 'H', phi becomes -62 degrees, about -1.082 rad, and psi -41 degrees, about -0.716 rad. A
// residue lacking a free phi or psi, as may happen at a chain end, just keeps what it has.
void applyBackbone(S_RE* r, char c) {
  for (const Backbone& b : kBackbone) {
    if (b.c != c) continue;
    if (S_AT* a = freeTorsion(r, "phi")) a->vk->torsion = b.phi * kDeg;
    if (S_AT* a = freeTorsion(r, "psi")) a->vk->torsion = b.psi * kDeg;
  }
}

int secondaryStructure(int slot, const char* text) {
  // The whole string is checked before any residue is touched, so a bad letter leaves the
  // structure unchanged.
  for (const char* p = text; *p; p++)
    if (!std::strchr("_EeHGIPL", *p))
      return wrer("[2588] unexpected character %c in s_SStructure (use _,E[antipar.],e[parallel],H,G,I,P,L only)", *p);
  if (sh->slotLevel[slot] == LEVEL_ATOM) return wrer("[2589] wrong selection level. %s", kSyntax);
  uint32_t bit = slotBit(slot);
  int k = countResidues(bit);
  std::string ss = text;
  int len = static_cast<int>(ss.size());
  // A short string is repeated and cut to fit: "HE" over 5 residues grows to "HEHEHE" and is cut
  // to "HEHEH". The test for len > 0 matters, as an empty text would never grow and the loop would
  // not end.
  if (len > 0 && len < k) {
    while (static_cast<int>(ss.size()) < k) ss += text;
    ss.resize(k);
    if (settingOn("l_warn"))
      wrwarn(" Warning> [2590] Nof(rs_)!=Length(s_SStructure) (%d and %d). Multiplying to %s\n", k, len, ss.c_str());
  } else if (len > k && settingOn("l_warn")) {
    // Surplus letters are not an error; they are simply left unused.
    wrwarn(" Warning> [307] Nof(rs_)!=Length(s_SStructure) (%d and %d)\n", k, len);
  }
  S_OB* keep = sh->cuob;
  std::string echo;
  size_t next = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (!isVek(ob)) {
      // A message but no failure: the loop goes on. countResidues leaves these objects out as
      // well, so they use up no letters.
      wrer("[2591] skipping a_%s. : non-VEK object", ob->name);
      continue;
    }
    enter(ob);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next) {
        // next runs on across molecules and objects. The size test comes into play for an empty
        // string, where no residue gets a letter.
        if (!(r->selMask & bit) || !isClass0(r) || next >= ss.size()) continue;
        char c = ss[next++];
        r->ss = c;
        echo += r->rety->code;
        applyBackbone(r, c);
      }
    }
    // The torsions were changed in the variables alone; the atom positions are brought into line
    // here, while ob is still current.
    vkcoat();
  }
  // Puts back the object that was current before the command, with its tree.
  enter(keep);
  if (settingOn("l_info"))
    wrou(" Info> secondary structure assigned:\n  %s\n  %s\n", echo.c_str(), ss.substr(0, next).c_str());
  redraw();
  return 1;
}

// ---- converted-object update

int updateConverted(int first, int second) {
  // The first slot holds the atoms to be written, the second the VEK atoms tethered to them;
  // coordinates go against the order in which the command names them.
  uint32_t b1 = slotBit(first), b2 = slotBit(second);
  S_AT* start = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !start; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b2) {
        start = a;
        break;
      }
  if (!start) return wrer("empty 2nd selection");
  if (!start->vk || !start->re || !isVek(start->re->ml->ob)) return wrer("2nd selection in VEK object expected");
  int n = 0;
  // The walk follows the atom list of the object where start was found, so the selection is read
  // from that one object.
  for (S_AT* a = start; a; a = a->next) {
    if (!(a->selMask & b2) || !a->vk) continue;
    // The tether points from the VEK atom to its counterpart. Atoms without one, or whose target
    // is outside the first selection, are passed over and not counted.
    S_AT* t = a->vk->tetherTo;
    if (!t || !(t->selMask & b1)) continue;
    if (t->vk || (t->re && isVek(t->re->ml->ob))) return wrer("1st selection must be in non-VEK object");
    t->x = a->x, t->y = a->y, t->z = a->z;
    n++;
  }
  if (settingOn("l_info")) wrou(" Info> %d atoms reset to the coordinates of tethered object\n", n);
  redraw();
  return 1;
}

// ---- coordinates from a matrix or from tether targets

int fromMatrix(int slot, const S_VAMT* m, unsigned long long flags) {
  int n = selectedAtoms(slotBit(slot));
  // The matrix needs one row per selected atom, in the order in which the atoms are visited. A
  // matrix without rows passes when nothing is selected.
  if ((m->rows > 0 && m->cols != 3) || m->rows != n) return wrer("[2592] Nof(sel.atoms)*3 matrix expected. %s", kSyntax);
  std::vector<double> points;
  points.resize(3 * static_cast<size_t>(static_cast<unsigned>(n)));
  // Rows are laid end to end, x y z per atom: row 1, column 2 lands in points[5].
  for (int r = 0; r < n; r++)
    for (int c = 0; c < 3; c++) points[r * 3 + c] = m->mt[r][c];
  if (!setAtomsToXyz(slot, points.data(), n, flags)) return 0;
  redraw();
  return 1;
}

// ---- the engine

// Recomputes bond, angle and absolute torsion of a from its reference atoms.
void fromCartesian(S_AT* a) {
  // c gives the bond, b the angle and x the torsion. With fewer than three ancestors the variables
  // stay untouched. For a phase atom the torsion left here is absolute, and the caller must still
  // subtract its master's.
  S_AT* c = a->vk->parent;
  S_AT* b = c && c->vk ? c->vk->parent : nullptr;
  S_AT* x = b && b->vk ? b->vk->parent : nullptr;
  if (!x) return;
  cotoad(x, b, c, a, &a->vk->bond, &a->vk->angle, &a->vk->torsion);
}

// Accepts null, so a chain of ancestors can be followed in steps and tested once at the end.
S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }
bool tethered(const S_AT* a, uint32_t bit) { return (a->selMask & bit) && a->vk && a->vk->tetherTo; }
// A phase atom stores its torsion as an offset from that of another atom, its master. An atom that
// is its own phaseBase is not a phase. The atom must have a vk record.
bool isPhase(const S_AT* a) { return a->vk->tKind == 0 && a->vk->phaseBase && a->vk->phaseBase != a; }
double absoluteTorsion(const S_AT* a) { return a->vk->torsion + torsionBaseOf(a); }
void toTarget(S_AT* a) { a->x = a->vk->tetherTo->x, a->y = a->vk->tetherTo->y, a->z = a->vk->tetherTo->z; }

// Tree mode with tethers: in each molecule the first three selected tethered
// atoms that follow one another in the tree go onto their targets and the
// atoms before them, back to the molecule's start, are placed backwards
// from the stored variables; the start then hangs on the frame again.
void placeBackwards(S_OB* ob, uint32_t bit) {
  // An atom whose parent is this third frame atom starts a molecule; meeting one resets done, so
  // the next molecule gets its own three atoms.
  const S_AT* root = &sh->originAtoms[2];
  S_AT* start = nullptr;
  bool done = false;
  for (S_AT* a3 = obFirstAtom(ob); a3; a3 = a3->next) {
    if (!a3->vk) continue;
    if (a3->vk->parent == root) start = a3, done = false;
    S_AT* a2 = parentOf(a3);
    S_AT* a1 = parentOf(a2);
    if (done || !start || !a1 || !tethered(a3, bit) || !tethered(a2, bit) || !tethered(a1, bit)) continue;
    done = true;
    toTarget(a1), toTarget(a2), toTarget(a3);
    if (settingOn("l_bug")) wrou(">>>1 %s\n>>>2 %s\n>>>3 %s\n", a1->name, a2->name, a3->name);
    S_AT *p3 = a3, *p2 = a2, *p1 = a1;
    for (S_AT* x = parentOf(a1); x && x != root && p1 != start; x = parentOf(x)) {
      // The torsion x-p1-p2-p3 is the same read from either end, so the variables stored for going
      // forward also place x going back: the torsion of p3, the angle of p2 (p2-p1-x) and the bond
      // of p1 (p1-x).
      aftoco(p3, p2, p1, x, 0.0, absoluteTorsion(p3), p2->vk->angle, p1->vk->bond);
      if (settingOn("l_bug")) wrou(">>> %s %f %f %f\n", x->name, x->x, x->y, x->z);
      // The window of three known atoms moves one step towards the start, and the walk ends once
      // p1 is the start itself.
      p3 = p2, p2 = p1, p1 = x;
    }
    // The start and the two atoms after it against the frame atoms.
    S_AT* u = nullptr;
    S_AT* w = nullptr;
    for (S_AT* b = start->next; b && !(u && w); b = b->next)
      if (b->vk && b->vk->parent == start && !u) u = b;
      else if (b->vk && u && b->vk->parent == u && !w) w = b;
    // c, b and x are the frame atoms above the start. The start has moved against them, so its
    // bond, angle and torsion are all measured anew.
    S_AT* c = parentOf(start);
    S_AT* b = parentOf(c);
    S_AT* x = parentOf(b);
    if (x) cotoad(x, b, c, start, &start->vk->bond, &start->vk->angle, &start->vk->torsion);
    double bond = 0;
    // The frame enters the angle and torsion of u but not its bond, so the length goes to a
    // scratch variable and the stored one is kept. For w, likewise, just the torsion is stored.
    if (u && b) cotoad(b, c, start, u, &bond, &u->vk->angle, &u->vk->torsion);
    double angle = 0;
    if (w && c) cotoad(c, start, u, w, &bond, &angle, &w->vk->torsion);
    if (isPhase(start)) start->vk->torsion -= start->vk->phaseBase->vk->torsion;
  }
}

// Moves the selected atoms of one VEK object and re-derives its internal
// coordinates with every variable temporarily free. The number moved, -1
// when the final rebuild failed.
int moveVek(S_OB* ob, uint32_t bit, const double* points, int nPoints, int* next, unsigned long long flags) {
  const bool tether = flags & XYZ_TETHER, tree = flags & XYZ_TREE;
  // Three masks per atom with a vk record, in list order. The restoring loop below reads them back
  // by position, so it must visit the same atoms in the same order.
  std::vector<uint32_t> masks;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    masks.push_back(a->vk->tMask), masks.push_back(a->vk->aMask), masks.push_back(a->vk->bMask);
    a->vk->tMask = ~0u, a->vk->aMask = ~0u, a->vk->bMask = ~0u;
  }
  vkge();
  vkcoat();
  if (tree && tether && !points) placeBackwards(ob, bit);
  int moved = 0;
  // Atoms whose torsion was measured absolute and goes back to a phase.
  std::vector<S_AT*> absolute;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    bool move = false;
    if ((a->selMask & bit) && points && *next < nPoints) {
      // next is shared with the caller, so a second object goes on with the point after the last
      // one used by the first.
      const double* p = points + 3 * (*next)++;
      a->x = p[0], a->y = p[1], a->z = p[2];
      move = true;
    } else if ((a->selMask & bit) && !points && tether && a->vk->tetherTo) {
      toTarget(a);
      move = true;
    }
    moved += move;
    // Without tree mode all atoms are re-derived from their positions. In tree mode just the moved
    // ones are, except a phase whose master has no tether: that case turns the master instead.
    if (!tree || (move && !(isPhase(a) && !a->vk->phaseBase->vk->tetherTo))) {
      fromCartesian(a);
      if (isPhase(a)) absolute.push_back(a);
    } else if (move) {
      // A phase whose master is free to follow: only the master turns.
      double bond = a->vk->bond, angle = a->vk->angle, torsion = absoluteTorsion(a);
      S_AT* c = parentOf(a);
      S_AT* b = parentOf(c);
      S_AT* x = parentOf(b);
      // The bond and angle are measured into local copies and dropped. If the absolute torsion was
      // 1.0 and is now measured as 1.25, the master gains 0.25 and the offset of this atom stays
      // the same. With too few ancestors the difference is zero.
      double stored = torsion;
      if (x) cotoad(x, b, c, a, &bond, &angle, &torsion);
      a->vk->phaseBase->vk->torsion += torsion - stored;
    } else {
      S_AT* c = parentOf(a);
      S_AT* b = parentOf(c);
      S_AT* x = parentOf(b);
      // An atom that was not moved in tree mode is placed from its stored variables on its
      // ancestors' present positions, so branches follow the tethered atoms.
      if (x) aftoco(x, b, c, a, torsionBaseOf(a), a->vk->torsion, a->vk->angle, a->vk->bond);
    }
  }
  // Done after the loop because a master's torsion can still change while later atoms are handled.
  // A phase measured at 3.0 whose master ends at 1.0 is stored as 2.0.
  for (S_AT* a : absolute) a->vk->torsion -= a->vk->phaseBase->vk->torsion;
  vkcoat();
  size_t i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    a->vk->tMask = masks[i], a->vk->aMask = masks[i + 1], a->vk->bMask = masks[i + 2];
    i += 3;
  }
  // The tree was built with everything free, so it has to be built again once the real masks are
  // back.
  if (!vkge()) return -1;
  vkcoat();
  return moved;
}

// ---- placing a molecule by its vt1 atom

bool isVt1(const S_AT* a) { return std::strncmp(a->name, "vt1", 4) == 0; }

// Returns the last selected atom found, or null, so the result means something as "the one atom"
// when count is 1. Object masks are not consulted.
S_AT* singleSelected(uint32_t bit, int* count) {
  S_AT* found = nullptr;
  *count = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & bit) {
        found = a;
        ++*count;
      }
  return found;
}

// Mean position of the selected atoms of slot (all objects); 0 when none.
int meanOfSlot(uint32_t bit, double p[3]) {
  // With nothing selected, p stays at the origin and the division is skipped; the caller must
  // check the count.
  int n = 0;
  p[0] = p[1] = p[2] = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & bit) p[0] += a->x, p[1] += a->y, p[2] += a->z, n++;
  if (n) p[0] /= n, p[1] /= n, p[2] /= n;
  return n;
}

int meanOfMolecule(const S_ML* ml, double p[3]) {
  int n = 0;
  p[0] = p[1] = p[2] = 0;
  for (S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next)
    for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
      if (!isVirtual(a)) p[0] += a->x, p[1] += a->y, p[2] += a->z, n++;
  if (n) p[0] /= n, p[1] /= n, p[2] /= n;
  return n;
}

// Re-derives the variables that hang on the moved vt1 atom so that the
// molecule's real atoms stay where they are.
void keepRealAtoms(S_OB* ob, S_AT* v, double oldTorsion) {
  S_ML* ml = v->re->ml;
  const bool debug = settingOn("l_bug");
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk || !a->re || a->re->ml != ml) continue;
    S_AT* c = a->vk->parent;
    S_AT* b = c && c->vk ? c->vk->parent : nullptr;
    S_AT* x = b && b->vk ? b->vk->parent : nullptr;
    // v serves as a reference for the bond, angle or torsion of itself, its children and their
    // children. One level further down it enters through the torsion alone, and there a phase can
    // be skipped because its offset from the master still holds.
    bool near = a == v || c == v || b == v;
    bool own = a->vk->phaseBase == a || !a->vk->phaseBase;
    if (!near && !(x == v && own)) continue;
    if (debug) wrou(" debug> %-4s old: bl=%f ap=%f to=%f\n", a->name, a->vk->bond, a->vk->angle, a->vk->torsion);
    if (x) cotoad(x, b, c, a, &a->vk->bond, &a->vk->angle, &a->vk->torsion);
    if (debug) wrou(" debug>      NEW: bl=%f ap=%f to=%f\n", a->vk->bond, a->vk->angle, a->vk->torsion);
    if (near && !own) {
      // A master that is re-derived in this pass has to come before its phases in the atom list,
      // or an outdated torsion would be subtracted.
      a->vk->torsion -= a->vk->phaseBase->vk->torsion;
      if (debug) wrou(" debug> %-4s NEW: phase=%f\n", a->name, a->vk->torsion);
    }
  }
  if (v->vk->phaseBase != v && v->vk->phaseBase) return;
  // Other molecules may hang on the torsion of v as phases. If v goes from 1.0 to 0.4, change is
  // 0.6 and an offset of 0.5 becomes 1.1, so the sum stays at 1.5 and that molecule does not turn.
  double change = oldTorsion - v->vk->torsion;
  if (debug) wrou(" debug> %-4s dto=%f:", v->name, change);
  for (S_ML* other = ob->firstMol; other; other = other->next) {
    if (other == ml) continue;
    for (S_RE* r = other->firstRes; r && r->ml == other; r = r->next)
      if (S_AT* f = residueAtoms(r)) {
        if (f->vk && f->vk->phaseBase == v) {
          f->vk->torsion += change;
          if (debug) wrou(" a_%s//%s", ob->name, other->name);
        }
        // Only the first atom of the first residue that has atoms is looked at in each of the
        // other molecules.
        break;
      }
  }
  if (debug) wrou(" corrected\n");
}

// The target is taken from the first argument found: a real array, a matrix, the mean of a second
// selection, or else the centre of the molecule's own real atoms. Errors return before v is moved.
int placeVt1(S_AT* v) {
  double p[3];
  if (S_CMWD* w = gecmar(WD_RARRAYCONST)) {
    const S_VADBAY* r = static_cast<const S_VADBAY*>(w->value);
    if (!r || r->size != 3) return wrer("[2594] 3D vector expected. %s", kSyntax);
    p[0] = r->pt[0], p[1] = r->pt[1], p[2] = r->pt[2];
  } else if (S_CMWD* m = gecmar(WD_MATRIXCONST)) {
    const S_VAMT* t = static_cast<const S_VAMT*>(m->value);
    if (!t || t->rows * t->cols != 3) return wrer("[2594] 3D vector expected. %s", kSyntax);
    // Both shapes are accepted: one row of three, or three rows of one.
    for (int i = 0; i < 3; i++) p[i] = t->cols == 3 ? t->mt[0][i] : t->mt[i][0];
  } else if (S_CMWD* s = gecmar(WD_ASELCONST)) {
    if (!meanOfSlot(slotBit(static_cast<int>(s->code)), p))
      return wrer("[2595] empty selection in: set <as_1vt1> <as2>. %s", kSyntax);
  } else if (!meanOfMolecule(v->re->ml, p)) {
    return wrer("[2597] empty molecule selection. %s", kSyntax);
  }
  S_OB* ob = v->re->ml->ob;
  // enter would do nothing for an object that is already current, so its tree is refreshed here,
  // before the old torsion is read.
  if (isVek(ob) && ob == sh->cuob) vkge();
  double oldTorsion = v->vk ? v->vk->torsion : 0;
  v->x = p[0], v->y = p[1], v->z = p[2];
  if (!isVek(ob) || !v->vk) return 1;
  // Must follow the move, as the variables are measured from the new position of v, and needs the
  // torsion saved before it.
  keepRealAtoms(ob, v, oldTorsion);
  S_OB* keep = sh->cuob;
  enter(ob);
  // Repeated after enter, which skips the rebuild when ob was current already.
  vkge();
  vkcoat();
  enter(keep);
  return 1;
}

}  // namespace setatoms

int setAtomsToXyz(int slot, const double* points, int nPoints, unsigned long long flags) {
  uint32_t bit = slotBit(slot);
  bool tether = flags & XYZ_TETHER;
  S_OB* keep = sh->cuob;
  // next counts the points used over all objects, so the order of objects and atoms decides which
  // point an atom gets.
  int moved = 0, next = 0, ok = 1;
  for (S_OB* ob = sh->firstObject; ob && ok; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    setatoms::enter(ob);
    if (!setatoms::isVek(ob)) {
      // A non-VEK object has no variables to re-derive: its atoms just take the points. Without
      // points it is left as it is.
      for (S_AT* a = obFirstAtom(ob); a && points; a = a->next)
        if ((a->selMask & bit) && next < nPoints) {
          const double* p = points + 3 * next++;
          a->x = p[0], a->y = p[1], a->z = p[2];
          moved++;
        }
      continue;
    }
    int n = setatoms::moveVek(ob, bit, points, nPoints, &next, flags);
    // A failed rebuild ends the loop, but the former current object is still put back below.
    // Objects handled earlier keep their new positions.
    if (n < 0) ok = 0;
    else moved += n;
  }
  setatoms::enter(keep);
  if (!(flags & XYZ_MUTE) && settingOn("l_info")) {
    if (tether && !points) wrou(" Info> %d tethered atoms reset to the target coordinates\n", moved);
    else if (points) wrou(" Info> %d atoms assigned to new positions\n", moved);
  }
  return ok;
}

int vkSetAtoms(int slot) {
  using namespace setatoms;
  // The value returned for the word is used directly as a flag bit, here and for tree below, so it
  // has to agree with the XYZ_ constants tested in the engine.
  unsigned long long flags = gecmo_(cm_mute);
  uint32_t bit = slotBit(slot);
  if (gecmop(cm_on)) return showHide(bit, true);
  if (gecmop(cm_off)) return showHide(bit, false);
  if (S_CMWD* w = fncmar(WD_PARRAYCONST, 0)) {
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(w->value);
    // The array is looked at first and taken off the command only if it is a non-empty bit vector;
    // otherwise it stays among the arguments.
    if (p && p->itemKind == PT_BITVECTOR && p->size > 0 && p->pt[0]) {
      gecmar(WD_PARRAYCONST);
      return showByBits(bit, *static_cast<const KivBitSet*>(p->pt[0]));
    }
  }
  if (fncmar(WD_STRCONST, 0)) {
    if (gecmop(cm_chain)) return vkSetChain(slot, gecmst(""));
    return secondaryStructure(slot, gecmst(""));
  }
  // The mask keeps the slot number within 0 to 31, the range of a 32-bit selection mask.
  if (S_CMWD* w = gecmar(WD_ASELCONST)) return updateConverted(slot, static_cast<int>(w->code) & 31);
  flags |= gecmo_(cm_tree);
  if (S_CMWD* w = gecmar(WD_MATRIXCONST)) {
    return fromMatrix(slot, static_cast<const S_VAMT*>(w->value), flags);
  }
  int count = 0;
  S_AT* one = singleSelected(bit, &count);
  // The count is tested first because one is null when nothing is selected. This form has to come
  // before the tether form, which would otherwise take the single atom.
  if (count == 1 && isVt1(one)) {
    if (!placeVt1(one)) return 0;
    redraw();
    return 1;
  }
  if (settingOn("l_info")) wrou(" Info> assigning coordinates from the target atoms..\n");
  // Merely takes the optional word off the command; the tether flag is passed below whether or not
  // it was given.
  gecmop(cm_tether);
  if (!setAtomsToXyz(slot, nullptr, 0, flags | XYZ_TETHER)) return 0;
  redraw();
  return 1;
}
