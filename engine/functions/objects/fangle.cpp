// Angle and Torsion: planar angles and dihedrals in degrees of atoms and
// points, the internal-coordinate values of single atoms, the table of all
// bond angles of a selection, the smallest bond angle per atom, residue,
// molecule or object, and the torsion variable of a bond as a variable
// selection.
#include <cmath>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/ftable.h"  // tableResult
#include "engine/objects/build/objnames.h"     // atst
#include "engine/objects/commands/bondtype.h"  // isBond
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/pairdist.h"  // AtomPair
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // fuatdi
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeVarSlot
#include "tables/shell/vektable.h"

namespace fangle {

const double kDegrees = 57.29577951308232;

const char* const kAngleSyntax =
    " Syntax:\n Angle( <as_singleVekAtom> ) => <r_angleDeg>\n Angle( <as1> <as2> <as3> ) => <r>\n Angle( "
    "<as_three_neigbor_atoms> ) => <r>\n Angle( <R_3A> <R_3B> ) => <r>\n Angle( <R_3ptA> <R_3ptB> <R_3ptC> ) => "
    "<r>\n Angle( <as>|<rs>|<ms>|<os> [ <as_filter> ] error ) => <R_minimalBondAngles>\n Angle( <as> table ) => "
    "<T_a1_a2_a3_b12_b13_angle>\n";
const char* const kTorsionSyntax =
    " Syntax:\n  Torsion(<as_topAtom>|<as_4atoms>) => <r_torsion_angle_[deg]>\n  Torsion(<as_atom1> <as_atom2> ) "
    "=> <r_angle>\n  Torsion(<at1> <at2> <at3> <at4> ) => <r_angle>\n  Torsion(<R_xyz1> <R_xyz2> <R_xyz3> "
    "<R_xyz4> )=> <r_angle>\n";

int angleWrong() { return wrer("[1398] wrong arguments. %s", kAngleSyntax); }
int torsionWrong() { return wrer("wrong arguments. %s", kTorsionSyntax); }
int torsionSelection() {
  return wrer("[1744] wrong selection in Torsion(). Select four consequitive atoms or one VEK atom. %s",
              kTorsionSyntax);
}

// Takes radians. The integer field gets the value truncated toward zero, not rounded: 109.47 gives
// 109 and -60.7 gives -60.
int degrees(S_CMWD* w, double radians) {
  w->real = radians * kDegrees;
  w->code = static_cast<long>(w->real);
  return 1;
}

// Checks every link from the atom up to its object, so a null atom simply gives false. Callers
// read a->vk without a further test once this has returned true.
bool inVekObject(const S_AT* a) { return a && a->vk && a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type == 0; }

// The marked atoms of the slot in tree order, at most max of them.
std::vector<S_AT*> markedAtoms(int slot, int max) {
  // May return fewer than max atoms, so callers compare the size before they index the result.
  std::vector<S_AT*> v;
  for (S_AT* a = fnNextAtom(nullptr, slot); a && static_cast<int>(v.size()) < max; a = fnNextAtom(a, slot))
    v.push_back(a);
  return v;
}

// The angle b-c-d in radians; false when two of the points coincide.
bool angleAt(const S_AT* b, const S_AT* c, const S_AT* d, double* angle) {
  double bond = 0;
  return cotoap(b, c, d, &bond, angle) != 0;
}

// ---- Angle

int angleOfSelection(S_CMWD* w, int slot) {
  // One atom asks for a stored value, three atoms for a computed one, and other counts are
  // refused.
  const int n = n_slat(LEVEL_ATOM, slot);
  if (n == 1) {
    S_AT* a = singleAtom(slot);
    if (!inVekObject(a)) return wrer("[1396] wrong selection. %s", kAngleSyntax);
    // The stored angle is in radians, like the computed ones, and goes through the same
    // conversion.
    return degrees(w, a->vk->angle);
  }
  if (n != 3) return wrer("[1396] wrong selection. %s", kAngleSyntax);
  // The atoms come in tree order, which says nothing about which one is in the middle; the bond
  // tests below find that out.
  const std::vector<S_AT*> t = markedAtoms(slot, 3);
  if (t.size() != 3) return wrer("[1396] wrong selection. %s", kAngleSyntax);
  S_AT *a = t[0], *b = t[1], *c = t[2];
  double v = 0;
  bool ok = false;
  // The vertex is the atom bonded to both others. For a water molecule stored as O, H1, H2 the
  // first two tests fail for lack of an H1-H2 bond, and the third puts O in the middle. If all
  // three are bonded to each other, the first test wins and the second atom is the vertex.
  if (isBond(a, b) && isBond(b, c)) ok = angleAt(a, b, c, &v);
  else if (isBond(b, c) && isBond(c, a)) ok = angleAt(b, c, a, &v);
  else if (isBond(c, a) && isBond(a, b)) ok = angleAt(c, a, b, &v);
  else {
    // No chain of bonds: the largest angle of the triangle.
    double x = 0, y = 0, z = 0;
    // All three angles must be computable, otherwise the call fails. Angles of 90, 60 and 30 give
    // 90.
    ok = angleAt(a, b, c, &x) && angleAt(b, c, a, &y) && angleAt(c, a, b, &z);
    v = std::fmax(x, std::fmax(y, z));
  }
  if (!ok) return angleWrong();
  return degrees(w, v);
}

// Here the order of the arguments fixes the vertex, the second atom, and no bonds are required.
int angleOfAtoms(S_CMWD* w, int s1, int s2, int s3) {
  S_AT* a = singleAtom(s1);
  S_AT* b = singleAtom(s2);
  S_AT* c = singleAtom(s3);
  if (!a || !b || !c)
    return wrer("[1397] wrong selections. each selection must specify a single atom. %s", kAngleSyntax);
  double v = 0;
  if (!angleAt(a, b, c, &v)) return angleWrong();
  return degrees(w, v);
}

int angleOfPoints(S_CMWD* w, const S_VADBAY* a, const S_VADBAY* b, const S_VADBAY* c) {
  // Each array is one point and must hold exactly x, y and z.
  if (a->size != 3 || b->size != 3 || c->size != 3) return angleWrong();
  // In the order C, A, B, C: the angle is A-B-C, the torsion is dropped.
  double bond = 0, angle = 0, torsion = 0;
  if (!xyztoad(c->pt, a->pt, b->pt, c->pt, &bond, &angle, &torsion)) return angleWrong();
  return degrees(w, angle);
}

int angleOfVectors(S_CMWD* w, const S_VADBAY* x, const S_VADBAY* y) {
  // The arrays are vectors of any common length, not points: the result is the angle between their
  // directions.
  if (x->size != y->size) return angleWrong();
  double xy = 0, xx = 0, yy = 0;
  for (int i = 0; i < x->size; i++) xy += x->pt[i] * y->pt[i], xx += x->pt[i] * x->pt[i], yy += y->pt[i] * y->pt[i];
  // The cosine is the dot product over the product of the lengths. For (1,0) and (1,1) the sums
  // are xy 1, xx 1 and yy 2, which gives 0.7071 and so 45 degrees.
  double c = xy / std::sqrt(xx * yy);
  // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos would
  // return a value that is not a number.
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  return degrees(w, std::acos(c));
}

// A bonded atom takes part when it is real and switched on.
bool takesPart(const S_AT* a) { return a && !isVirtual(a) && (a->selMask & 1u); }

// A blank or a zero character stands for no alternate location and agrees with everything; 'A' and
// 'B' disagree.
bool sameOrBlank(char p, char q) { return p == ' ' || q == ' ' || !p || !q || p == q; }

// No two of the three atoms carry different alternate locations.
bool altLocsAgree(const S_AT* x, const S_AT* p, const S_AT* q) {
  // All three pairs have to be tested because a blank agrees with both sides: with x blank, p 'A'
  // and q 'B', x matches each neighbour but the neighbours do not match each other.
  return sameOrBlank(x->altLoc, p->altLoc) && sameOrBlank(x->altLoc, q->altLoc) && sameOrBlank(p->altLoc, q->altLoc);
}

int neighbourCount(const S_AT* x) {
  int k = 0;
  // The neighbour list ends with a null pointer and may itself be null, which counts as 0.
  // Alternate locations are not considered here, so the count can include neighbours that never
  // share an angle.
  for (S_AT** nb = x->nb; nb && *nb; nb++) k += takesPart(*nb);
  return k;
}

// Calls f(p, q, angle) for every pair of the atom's qualifying bonded
// atoms; false when an angle cannot be computed.
template <class F>
bool forBondAngles(S_AT* x, uint32_t filter, F f) {
  // An atom without a neighbour list has no angles, which is not a failure.
  if (!x->nb) return true;
  const bool warn = settingOn("l_warn");
  for (int i = 0; x->nb[i]; i++) {
    S_AT* p = x->nb[i];
    // Starting j after i gives each pair once: four neighbours yield at most six angles.
    for (int j = i + 1; x->nb[j]; j++) {
      S_AT* q = x->nb[j];
      if (!takesPart(p) || !takesPart(q) || !altLocsAgree(x, p, q)) continue;
      // A filter of 0 means no filter; otherwise the vertex and both neighbours must carry the
      // bit.
      if (filter && !((x->selMask & filter) && (p->selMask & filter) && (q->selMask & filter))) continue;
      // A repeated or self-referring entry in the list is skipped, with a warning if l_warn is on.
      // Left in, it would ask for an angle between coinciding points, and that failure would end
      // the caller's whole result.
      if (p == q || p == x || q == x) {
        if (warn) wrwarn(" Warning> two identical atoms bonded %s\n", atst(q));
        continue;
      }
      double v = 0;
      if (!angleAt(p, x, q, &v)) return false;
      f(p, q, v);
    }
  }
  return true;
}

int angleTable(S_CMWD* w, int slot) {
  const uint32_t bit = slotBit(slot);
  // Upper limit for the number of rows, 70 for ten selected atoms. Angles found after it is
  // reached are not added.
  const int room = 4 * n_slat(LEVEL_ATOM, slot) + 30;
  KivStringVector a1, a2, a3;
  NumVector<int> counts;
  NumVector<double> b12, b13, angles;
  int rows = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // The selection bit is tested at each level on the way down, so an atom is reached only if its
    // residue, molecule and object carry the bit too.
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        // The chain of atoms can run on past the residue, so the walk also stops when an atom
        // belongs to another one.
        for (S_AT* x = residueAtoms(re); x && x->re == re; x = x->next) {
          if (!(x->selMask & bit) || !x->nb || !*x->nb) continue;
          const int k = neighbourCount(x);
          const KivString xn(atst(x));
          // Filter 0 means that only the vertex x has to be selected; its neighbours may lie
          // outside the selection.
          const bool ok = forBondAngles(x, 0, [&](S_AT* p, S_AT* q, double v) {
            // The test comes before the first append, so the seven columns and the row count grow
            // together and stay equally long.
            if (rows >= room) return;
            a1.append(xn);
            a2.append(KivString(atst(p)));
            a3.append(KivString(atst(q)));
            counts.append(k);
            b12.append(fuatdi(x, p));
            b13.append(fuatdi(x, q));
            angles.append(v * kDegrees);
            rows++;
          });
          if (!ok) return angleWrong();
        }
      }
    }
  }
  VekTable t;
  t.makeInBuffer(rows);
  // Column a1 holds the vertex, and b12 and b13 are its distances to a2 and a3. The angle is
  // therefore a2-a1-a3, which is why the doubleClick command names %a2 %a1 %a3 in that order. The
  // first column that cannot be added ends the chain and the table is refused.
  if (t.isNull() || !t.addSarrayColumn("a1", a1, -1, 0) || !t.addSarrayColumn("a2", a2, -1, 0) ||
      !t.addSarrayColumn("a3", a3, -1, 0) || !t.addIarrayColumn("n", counts, -1, 0) ||
      !t.addRarrayColumn("b12", b12, -1, 0) || !t.addRarrayColumn("b13", b13, -1, 0) ||
      !t.addRarrayColumn("angle", angles, -1, 0) ||
      !t.addSHeader("doubleClick",
                    "as_graph =  %a1 |  %a2 |  %a3 \n \n display as_graph GRAPHICS.hydrogenDisplay=1\n center "
                    "as_graph\n make angle %a2 %a1 %a3 display\n",
                    -1, 0))
    return angleWrong();
  return tableResult(w, t.record());
}

// The smallest bond angle of every selected item at the slot's level; with
// a filter slot (not negative) all three atoms of an angle lie in it.
int smallestAngles(S_CMWD* w, int slot, int filter) {
  const uint32_t bit = slotBit(slot), fbit = filter >= 0 ? slotBit(filter) : 0;
  const int level = sh->slotLevel[slot & 31];
  // The result has one element per selected item of the slot's own level, so the same call gives
  // one number per atom or one per object, depending on how the selection was made.
  const int m = n_slat(level, slot);
  S_VADBAY* r = mkbfdbay1(m > 0 ? m : 0, 0, nullptr);
  if (!r) return angleWrong();
  w->value = r;
  int k = 0;
  auto put = [&](double v) {
    // Values beyond the counted size are dropped, so the walk cannot write past the array if it
    // meets more items than n_slat() counted.
    if (k < r->size) r->pt[k++] = v * kDegrees;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    // Each minimum starts at pi, so an item without a qualifying angle, such as an atom with a
    // single neighbour, reports 180 degrees.
    double obMin = M_PI;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      double mlMin = M_PI;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        double reMin = M_PI;
        for (S_AT* x = residueAtoms(re); x && x->re == re; x = x->next) {
          if (!(x->selMask & bit)) continue;
          double atMin = M_PI;
          // Every angle lowers the minima of its atom, residue, molecule and object at once. Only
          // the one for the requested level is stored, after the item's last atom has been seen,
          // so the results follow tree order.
          const bool ok = forBondAngles(x, fbit, [&](S_AT*, S_AT*, double v) {
            atMin = std::fmin(atMin, v);
            reMin = std::fmin(reMin, v);
            mlMin = std::fmin(mlMin, v);
            obMin = std::fmin(obMin, v);
          });
          if (!ok) return angleWrong();
          if (level == LEVEL_ATOM) put(atMin);
        }
        if (level == LEVEL_RESIDUE) put(reMin);
      }
      if (level == LEVEL_MOLECULE) put(mlMin);
    }
    if (level == LEVEL_OBJECT) put(obMin);
  }
  return 1;
}

// ---- Torsion

int torsionOfSelection(S_CMWD* w, int slot) {
  // As in Angle, one atom reads the stored variable and a group, here of four, is computed from
  // coordinates.
  const int n = n_slat(LEVEL_ATOM, slot);
  if (n == 1) {
    S_AT* a = singleAtom(slot);
    if (!inVekObject(a)) return torsionSelection();
    return degrees(w, a->vk->torsion);
  }
  if (n != 4) return torsionSelection();
  // The four atoms come in tree order, not in the order of the chain, and are passed on like that.
  const std::vector<S_AT*> t = markedAtoms(slot, 4);
  if (t.size() != 4) return torsionSelection();
  double v = 0;
  // Fewer than three bonds among the four atoms, or atoms on a line, give
  // no dihedral: the selection is not one of four consecutive atoms.
  if (!AtomPair::calcBondedDihedralAngle(t.data(), &v, nullptr, false) || !std::isfinite(v))
    return torsionSelection();
  return degrees(w, v);
}

int torsionVariable(S_CMWD* w, int s1, int s2) {
  S_AT* x = singleAtom(s1);
  S_AT* y = singleAtom(s2);
  if (!x || !y) return wrer("[1746] wrong selections in Torsion. each selection must specify a single atom");
  if (!inVekObject(x)) return wrer("[1745] no variables in non VEK object in function Torsion");
  S_AT* child = nullptr;
  // The bond is accepted in either order of the arguments: child is whichever atom has the other
  // as its parent. Only y->vk needs a test, since inVekObject() has already vouched for x.
  if (y->vk && y->vk->parent == x) child = y;
  else if (x->vk->parent == y) child = x;
  else return wrer("[1745] selected atoms are not bonded in Torsion()");
  S_AT* t = nullptr;
  // Looks for the atom that hangs on child and is its own phaseBase, and takes the first one. If
  // child has no such neighbour, there is no variable to select.
  for (S_AT** nb = child->nb; nb && *nb && !t; nb++)
    if ((*nb)->vk && (*nb)->vk->parent == child && (*nb)->vk->phaseBase == *nb) t = *nb;
  if (!t) return wrer("[1745] no torsion in the terminal branch in function Torsion()");
  // The slot is taken only after all checks on the atoms have passed, so a refused call does not
  // use one up.
  const int s = takeVarSlot();
  if (s < 0) return 0;
  zcslva(s);
  if (!fnVarSelectionResult(w, s)) return torsionWrong();
  // Marked last, when the slot has become the word's value; if that step fails, the atom keeps its
  // mask unchanged.
  t->vk->tMask |= slotBit(s);
  return 1;
}

int torsionOfAtoms(S_CMWD* w, int s1, int s2, int s3, int s4) {
  S_AT* a = singleAtom(s1);
  S_AT* b = singleAtom(s2);
  S_AT* c = singleAtom(s3);
  S_AT* d = singleAtom(s4);
  if (!a || !b || !c || !d)
    return wrer("[1746] wrong selections. each selection must specify a single atom in function Torsion(as_1 as_2 "
                "as_3 as_4)");
  double bond = 0, angle = 0, torsion = 0;
  // The torsion follows the order of the arguments and needs no bonds between the atoms, unlike
  // the form with one selection of four. The bond and angle delivered with it are dropped.
  if (!cotoad(a, b, c, d, &bond, &angle, &torsion)) return torsionWrong();
  return degrees(w, torsion);
}

int torsionOfPoints(S_CMWD* w, S_VADBAY* const* p) {
  // All four sizes are checked before any coordinate is read.
  for (int k = 0; k < 4; k++)
    if (p[k]->size != 3) return torsionWrong();
  double bond = 0, angle = 0, torsion = 0;
  if (!xyztoad(p[0]->pt, p[1]->pt, p[2]->pt, p[3]->pt, &bond, &angle, &torsion)) return torsionWrong();
  return degrees(w, torsion);
}

}  // namespace fangle

// The forms are tried in this order and the first match decides: an error from its helper is
// returned and does not lead on to the next form.
int f_aNGLE(S_CMWD* w) {
  using namespace fangle;
  S_VASLAT *a = nullptr, *b = nullptr, *c = nullptr;
  S_VADBAY *x = nullptr, *y = nullptr, *z = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "d(a)", &a)) return angleOfSelection(w, fnSlotOf(a));
  if (gefuar(0, "d(aaa)", &a, &b, &c)) return angleOfAtoms(w, fnSlotOf(a), fnSlotOf(b), fnSlotOf(c));
  if (gefuar(0, "d(DDD)", &x, &y, &z)) return angleOfPoints(w, x, y, z);
  if (gefuar(0, "d(DD)", &x, &y)) return angleOfVectors(w, x, y);
  // Tried before the D(ac) form, whose word is received in k but not looked at here.
  if (gefuar(0, "T(a{table})", &a, &k)) return angleTable(w, fnSlotOf(a));
  if (gefuar(0, "D(ac)", &a, &k)) return smallestAngles(w, fnSlotOf(a), -1);
  if (gefuar(0, "D(aac)", &a, &b, &k)) return smallestAngles(w, fnSlotOf(a), fnSlotOf(b));
  return angleWrong();
}

int f_tORSION(S_CMWD* w) {
  using namespace fangle;
  S_VASLAT *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  S_VADBAY* p[4] = {};
  if (gefuar(0, "d(a)", &a)) return torsionOfSelection(w, fnSlotOf(a));
  // Two selections give a variable selection as the result, not a number like the other forms.
  if (gefuar(0, "v(aa)", &a, &b)) return torsionVariable(w, fnSlotOf(a), fnSlotOf(b));
  if (gefuar(0, "d(aaaa)", &a, &b, &c, &d))
    return torsionOfAtoms(w, fnSlotOf(a), fnSlotOf(b), fnSlotOf(c), fnSlotOf(d));
  if (gefuar(0, "d(DDDD)", &p[0], &p[1], &p[2], &p[3])) return torsionOfPoints(w, p);
  return torsionWrong();
}
