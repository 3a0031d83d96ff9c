// The transform command (user transformations, crystal symmetry operators
// and the string-array form) and SymmTransformXyz, the symmetry operator
// on a list of points.
#include "engine/objects/commands/geomcmds.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/maps/spacegroups.h"  // fnSymGroup, Nsym
#include "engine/objects/build/ictree.h"   // vkge, vkcoat
#include "engine/objects/commands/geommove.h"
#include "engine/objects/model/objgeom.h"  // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, fnimnaValue
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/molhelp.h"  // clslct
#include "engine/util/vkalloc.h"

namespace geomtransform {

const char* const kSyntax =
    "Syntax:\n transform <as_>|<grob1> <R_12transform>\n transform <as_> <iSymOper> [translate[={x,y,z}]]\n a short "
    "form of R12: R6 = {r11 r22 r33 t1 t2 t3}\n \n transform <sarray> \"toupper\"|\"tolower\"\n";

// Lattice shifts of the 27 neighbour cells, in operator-number order.
const int kCells[27][3] = {
    {0, 0, 0},   {0, 0, 1},  {0, 1, 0},   {0, 1, 1},   {1, 0, 0},   {1, 0, 1},   {1, 1, 0},  {1, 1, 1},  {-1, 0, 0},
    {-1, 1, 0},  {-1, 0, 1}, {-1, 1, 1},  {0, -1, 0},  {0, -1, 1},  {1, -1, 0},  {1, -1, 1}, {-1, -1, 0}, {-1, -1, 1},
    {0, 0, -1},  {1, 0, -1}, {1, 1, -1},  {0, 1, -1},  {-1, 1, -1}, {-1, 0, -1}, {-1, -1, -1}, {0, -1, -1}, {1, -1, -1},
};

// One operator made ready: its fractional form with the lattice shift
// and cell correction, and the floors that chose the correction.
struct SymOp {
  // Its t already contains both lattice and corr, so neither may be added again when the operator
  // is applied.
  geommove::Affine frac;
  int lattice[3] = {0, 0, 0}, corr[3] = {0, 0, 0}, refFloor[3] = {0, 0, 0}, imgFloor[3] = {0, 0, 0};
};

// Operator k (0-based) of the n operators ops; with refFrac its image is
// brought back to the reference point's cell when keepCell is set.
SymOp symOperator(const double* ops, int n, int k, const double* refFrac, bool keepCell) {
  // k counts through the n operators of one cell before moving on to the next cell. With n = 4, k
  // = 5 is operator 1 in cell 1, shift {0,0,1}; k = 108 wraps round to operator 0 in cell 0. k
  // must not be negative, which both callers ensure.
  SymOp s;
  s.frac.fromRow12(ops + 12 * (k % n));
  const int* cell = kCells[(k / n) % 27];
  for (int i = 0; i < 3; i++) s.lattice[i] = cell[i], s.frac.t[i] += cell[i];
  // Without a reference point there is nothing to correct against, so corr and the floors stay
  // zero.
  if (!refFrac) return s;
  double img[3] = {refFrac[0], refFrac[1], refFrac[2]};
  s.frac.point(img);
  for (int i = 0; i < 3; i++) {
    // floor, not a plain cast, because a cast rounds negative values towards zero. For a reference
    // at 0.2 with its image at -0.3 the floors are 0 and -1, so corr is 1 and the image ends at
    // 0.7, in the reference's cell.
    s.refFloor[i] = static_cast<int>(std::floor(refFrac[i]));
    s.imgFloor[i] = static_cast<int>(std::floor(img[i]));
    // The image was computed with the lattice shift included, so the correction takes that shift
    // back as well: lattice + corr comes out the same for an operator whichever neighbour cell its
    // number selects.
    if (keepCell) s.corr[i] = s.refFloor[i] - s.imgFloor[i];
    s.frac.t[i] += s.corr[i];
  }
  return s;
}

void printFloors(const SymOp& s) {
  if (settingOn("l_bug"))
    wrou(" fract> {%d,%d,%d} {%d,%d,%d}\n", s.imgFloor[0], s.imgFloor[1], s.imgFloor[2], s.refFloor[0], s.refFloor[1],
         s.refFloor[2]);
}

// o frac f: the operator on Cartesian coordinates.
geommove::Affine cartesian(const geommove::Affine& frac, const double* o, const double* f) {
  // Read from right to left: f takes a Cartesian point to fractional, frac.r acts there, and o
  // brings it back. Both systems share their origin, so the translation needs o alone.
  geommove::Affine c;
  double rf[9];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      rf[3 * i + j] = 0;
      for (int k = 0; k < 3; k++) rf[3 * i + j] += frac.r[3 * i + k] * f[3 * k + j];
    }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      c.r[3 * i + j] = 0;
      for (int k = 0; k < 3; k++) c.r[3 * i + j] += o[3 * i + k] * rf[3 * k + j];
    }
  geommove::mul3(o, frac.t, c.t);
  return c;
}

// R_out gets the 12 values of m; 0 after the allocation message.
int storeRout(const geommove::Affine& m) {
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  // A missing R_out, or one of another type, is not an error. The type must be checked before r is
  // used, because the pointer was cast without knowing what it points to.
  if (!r || type != WD_RARRAY) return 1;
  if (r->size != 12 || !r->pt) {
    if (!NREALLOC(r->pt, double, 12)) return 0;
    r->size = 12;
  }
  // spec is set to null straight after the free, so that no pointer to released memory stays in
  // the variable.
  free(r->spec);
  r->spec = nullptr;
  m.toRow12(r->pt);
  return 1;
}

int storeIout(const int* v) {
  int type = 0;
  auto* r = static_cast<S_VAIIAY*>(fnimnaValue("I_out", &type));
  if (!r || type != WD_IARRAY) return 1;
  if (r->size != 12 || !r->pt) {
    void* p = vkRealloc(r->pt, sizeof(int), 12, "sh->vaiiay[ 0].pt", "int", __FILE__, __LINE__);
    // The result is checked before it replaces r->pt, so a failed reallocation leaves the variable
    // with its old pointer and size.
    if (!p) return 0;
    r->pt = static_cast<int*>(p);
    r->size = 12;
  }
  std::memcpy(r->pt, v, 12 * sizeof(int));
  return 1;
}

// transform <sarray> [method]: every element lowered, raised or trimmed.
int transformStrings(S_VASTAY* a) {
  // Without a method word the strings are lowered.
  const char* method = gecmst(nullptr);
  int how = 0;
  if (!method || !std::strcmp(method, "tolower")) how = 0;
  else if (!std::strcmp(method, "toupper")) how = 1;
  else if (!std::strcmp(method, "trim")) how = 2;
  else return wrer(" unrecognized transformation method \"%s\"", method);
  for (int i = 0; i < a->size; i++) {
    char* s = a->pt[i];
    if (!s) continue;
    if (how == 2) {
      // Inner blanks are kept: "  a b " has from = 2 and n = 5, so 3 characters move to the front
      // and "a b" remains. A string of blanks alone ends with from = n and becomes empty. The
      // ranges can overlap, hence memmove.
      size_t from = 0, n = std::strlen(s);
      while (from < n && std::isspace(static_cast<unsigned char>(s[from]))) from++;
      while (n > from && std::isspace(static_cast<unsigned char>(s[n - 1]))) n--;
      std::memmove(s, s + from, n - from);
      s[n - from] = 0;
      continue;
    }
    // The casts matter for characters above 127: where char is signed they would reach toupper and
    // tolower as negative values, which those functions do not accept.
    for (; *s; s++) *s = static_cast<char>(how ? std::toupper(static_cast<unsigned char>(*s)) : std::tolower(static_cast<unsigned char>(*s)));
  }
  return 1;
}

// The user transformation: 12 values, or 6 read as r11 t1 r22 t2 r33 t3.
int userTransform(geommove::Affine* m) {
  S_VADBAY* v = gecmdbay();
  if (!v) return wrer("[3837] transformation vector not defined\n%s", kSyntax);
  if (v->size == 12) {
    m->fromRow12(v->pt);
  } else if (v->size == 6) {
    // Clears the identity's diagonal and the off-diagonal terms, so the short form can scale or
    // flip along the axes but not mix them. {1, 0, -1, 0.5, -1, 0} gives x, 0.5 - y, -z, with
    // determinant +1: a half turn.
    for (double& x : m->r) x = 0;
    m->r[0] = v->pt[0], m->t[0] = v->pt[1], m->r[4] = v->pt[2], m->t[1] = v->pt[3], m->r[8] = v->pt[4],
    m->t[2] = v->pt[5];
  } else {
    return wrer("[2032] wrong vector length (n=%d). 6- or 12-component transformation vector expected\n%s", v->size,
                kSyntax);
  }
  // The checks below warn and never refuse. A determinant of 1.005 passes silently, -1 is
  // announced as a mirror and 8 as a distortion.
  const double d = m->det();
  if (!settingOn("l_warn")) return 1;
  if (std::fabs(std::fabs(d) - 1) > 0.01)
    wrwarn(" Warning> [2033] user-provided transformation matrix is not unimodular and it distorts the object scale: "
           "Det(M)=%f\n",
           d);
  else if (d < 0)
    wrwarn(" Warning> [217] user-provided sym.operation is mirror\n");
  return 1;
}

// Operator number k (1-based) of ob's space group in Cartesian form,
// with the reference point (Cartesian, may be null) kept in its cell.
int operatorTransform(const S_OB* ob, int k, const double* ref, geommove::Affine* m) {
  const char* name = ob ? ob->name : "";
  const S_SY* sy = ob ? ob->symmetry : nullptr;
  if (!sy || !sy->valid) return wrer("[2028] no Cell info for  a_%s.\n%s", name, kSyntax);
  // A stored setting of 1 or more wins; otherwise the setting is looked up from the group name.
  const int setting = sy->setting >= 1 ? sy->setting : fnSymGroup(sy->group, 0);
  const double* ops = nullptr;
  const int n = Nsym(setting, &ops);
  if (n < 1 || !ops) return wrer("[2029] unknown sym.group \"%s\" in object a_%s.\n%s", sy->group, name, kSyntax);
  if (settingOn("l_bug")) wrou(" debug> sym.group \"%s\", iGroup=%d  Nof.symmetries=%d\n", sy->group, setting, n);
  double cell[6], o[9], f[9];
  for (int i = 0; i < 6; i++) cell[i] = sy->cell[i];
  if (!geommove::cellMatrices(cell, o, f))
    return wrer("[2030] wrong cell. 3 crystallographic axes co-planar.\n%s", kSyntax);
  double refFrac[3];
  if (ref) geommove::mul3(f, ref, refFrac);
  // The command counts operators from 1 and symOperator from 0. Asking to keep the cell has no
  // effect when there is no reference point.
  const SymOp s = symOperator(ops, n, k - 1, ref ? refFrac : nullptr, true);
  if (ref) printFloors(s);
  *m = cartesian(s.frac, o, f);
  // o and f are inverses, so their determinants cancel and d equals the determinant of the
  // fractional operator. A value far from 1 in size is reported, but m is still handed back and
  // the result is 1.
  const double d = m->det();
  if (std::fabs(std::fabs(d) - 1) > 0.01)
    wrer("[2034] REPORT TO OrVanta: bad sym.operation #%d in space group #%s): Det(M)=%f", k, sy->group, d);
  return 1;
}

// The selected atoms of the current internal-coordinate object under a
// mirror or scaling: with every variable free, the atoms are transformed
// and their variables taken from the new coordinates; then the old
// selection of free variables comes back and the tree is rebuilt.
int mirrorInternal(S_OB* ob, int slot, const geommove::Affine& m) {
  // Reflection reverses torsions and scaling changes bond lengths, so moving the molecule as a
  // rigid body cannot reproduce either; the variables themselves have to be measured again.
  const uint32_t bit = slotBit(slot);
  struct Masks {
    S_AT* a;
    uint32_t t, an, b;
  };
  std::vector<Masks> saved;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    // The old masks are saved before the low bit is set in them. From here on, every way out of
    // the function has to pass through restore, or the user's choice of free variables is lost.
    saved.push_back({a, a->vk->tMask, a->vk->aMask, a->vk->bMask});
    a->vk->tMask |= 1u, a->vk->aMask |= 1u, a->vk->bMask |= 1u;
  }
  auto restore = [&] {
    for (const Masks& s : saved) s.a->vk->tMask = s.t, s.a->vk->aMask = s.an, s.a->vk->bMask = s.b;
  };
  if (!vkge()) return restore(), 0;
  vkcoat();
  std::vector<S_AT*> moved;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if ((a->selMask & bit) && a->vk) {
      double p[3] = {a->x, a->y, a->z};
      m.point(p);
      a->x = p[0], a->y = p[1], a->z = p[2];
      moved.push_back(a);
    }
  // Torsions as measured, before any is turned into a phase. The second loop below overwrites
  // torsion in place, so a master's full value must be read from here and not from the atom.
  std::unordered_map<const S_AT*, double> absolute;
  for (S_AT* a : moved) {
    S_AT* c = a->vk->parent;
    S_AT* b = c && c->vk ? c->vk->parent : nullptr;
    S_AT* z = b && b->vk ? b->vk->parent : nullptr;
    // A torsion needs three ancestors. Atoms too close to the root of the tree to have them keep
    // their variables as they are.
    if (!c || !b || !z) continue;
    cotoad(z, b, c, a, &a->vk->bond, &a->vk->angle, &a->vk->torsion);
    absolute[a] = a->vk->torsion;
  }
  // Phase angles count from their master's torsion again.
  for (S_AT* a : moved) {
    const S_AT* master = a->vk->phaseBase;
    if (a->vk->tKind != 0 || !master || master == a || !master->vk || !absolute.count(a)) continue;
    // A master that was not measured above supplies its current torsion instead. Example: a master
    // at 60 and an atom at 180 have phase 120; mirrored to -60 and -180, the phase becomes -120.
    auto it = absolute.find(master);
    a->vk->torsion = absolute[a] - (it != absolute.end() ? it->second : master->vk->torsion);
  }
  vkcoat();
  // The masks go back before vkge, so that the final tree is built with the original free
  // variables.
  restore();
  if (!vkge()) return 0;
  vkcoat();
  return 1;
}

// Transforms the atoms of every object with the slot bit.
int transformObjects(int slot, const geommove::Affine& m) {
  // Within 0.01 of +1 the map is taken as a rigid motion, which leaves bonds, angles and torsions
  // inside a molecule unchanged. Mirrors and scalings fail this test and take the longer way in
  // objects of type 0; other types have their coordinates moved directly in both cases.
  const bool proper = std::fabs(m.det() - 1) <= 0.01;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot)) || !geommove::hasMarkedMolecule(ob, slot)) continue;
    // The placing variables are freed first, because makeCurrent is what rebuilds the tree. A
    // failure here ends the loop, and objects already transformed stay transformed.
    if (!geommove::unfixSelected(ob, slot, true, false) || !geommove::makeCurrent(ob)) return 0;
    if (proper || ob->type != 0)
      geommove::moveMarkedAtoms(ob, slot, m);
    else if (!mirrorInternal(ob, slot, m))
      return 0;
  }
  return 1;
}

// The first object holding an atom of the slot.
S_OB* objectOfSlot(int slot) {
  S_AT* a = fnNextAtom(nullptr, slot);
  return a && a->re && a->re->ml ? a->re->ml->ob : nullptr;
}

// A null ob counts as 0, which lets vkTransform report an empty selection without a separate test.
int selectedAtomsIn(const S_OB* ob, int slot) {
  int n = 0;
  for (const S_AT* a = ob ? obFirstAtom(ob) : nullptr; a; a = a->next)
    if (a->selMask & slotBit(slot)) n++;
  return n;
}

}  // namespace geomtransform

int vkTransform() {
  const char* syn = geomtransform::kSyntax;
  if (fncmop(cm_string) || fncmop(cm_sarray)) {
    gecmop(cm_string), gecmop(cm_sarray);
    if (S_VASTAY* a = gecmstay()) return geomtransform::transformStrings(a);
  }
  if (!geommove::somethingToMove()) return wrer("[2026] nothing to transform. %s", syn);
  const std::vector<S_VAGROB*> grobs = geommove::namedGrobs();
  // given keeps the difference between no selection (-1) and slot 0, which slot alone would lose;
  // both work on slot 0, but a selection that was given must contain atoms.
  const int given = gecmsl(-1);
  const int slot = given < 0 ? 0 : given;
  S_OB* ob = sh->cuob;
  if (given >= 0) {
    ob = geomtransform::objectOfSlot(slot);
    if (!ob) return wrer("[2027] empty selection. %s", syn);
  }
  const int k = gecmii(0);
  double refPoint[3];
  bool hasRef = false;
  // With translate={x,y,z} the point comes from the command, and with a bare translate from the
  // selected atoms. An array of fewer than three values leaves hasRef false, so the operator is
  // applied without cell correction.
  if (S_CMWD* w = geopar(cm_translate, WD_RARRAYCONST)) {
    const S_VADBAY* r = static_cast<const S_VADBAY*>(w->value);
    if (r && r->size >= 3) {
      for (int i = 0; i < 3; i++) refPoint[i] = r->pt[i];
      hasRef = true;
    }
  } else if (gecmop(cm_translate)) {
    // clslct derives the reference point from the slot's atoms in ob, so there has to be at least
    // one.
    if (!geomtransform::selectedAtomsIn(ob, slot))
      return wrer("[2031] no atoms selected in  a_%s.\n%s", ob ? ob->name : "", syn);
    clslct(slot, ob, &refPoint[0], &refPoint[1], &refPoint[2]);
    hasRef = true;
  }
  geommove::Affine m;
  // k is 0 when no number was given, and the matrix is then expected in the command instead.
  if (k > 0) {
    if (!geomtransform::operatorTransform(ob, k, hasRef ? refPoint : nullptr, &m)) return 0;
  } else if (!geomtransform::userTransform(&m)) {
    return 0;
  }
  // Tested before anything is moved, so a refused command leaves objects and graphics as they
  // were.
  if (gecmop(cm_copy))
    return wrer("[2035] transform copy  is temporarily desactivated.\n\tHint: copy your object, then transform");
  for (S_VAGROB* g : grobs) geommove::moveGrob(g, m, true);
  int ok = 1;
  // Naming a graphics object without a selection moves that object alone. Atoms move as well when
  // the selection's slot number is above 0.
  if (grobs.empty() || given > 0) {
    // transformObjects switches the current object as it goes, so the previous one is put back
    // even after a failure.
    S_OB* keep = sh->cuob;
    ok = geomtransform::transformObjects(slot, m);
    if (!geommove::makeCurrent(keep)) ok = 0;
  }
  // Runs even when ok is 0, because graphics objects or some of the atoms may have moved by then.
  geommove::redraw();
  if (!geomtransform::storeRout(m)) return 0;
  return ok;
}

int SymmTransformXyz(const float* points, int n, int op, int setting, const double* cell, float* out,
                     unsigned long long flags) {
  using namespace geomtransform;
  const double* ops = nullptr;
  const int count = Nsym(setting, &ops);
  if (count < 1 || !ops || op < 0) return 0;
  double o[9], f[9];
  if (!geommove::cellMatrices(cell, o, f)) return wrer("[3830] 3 crystallographic axes in plane");
  const bool fractional = flags & SYMM_FRACTIONAL;
  const bool fromCell = flags & SYMM_CELL_REFERENCE;
  double ref[3] = {0, 0, 0};
  if (fromCell) {
    for (int i = 0; i < 3; i++) ref[i] = cell[6 + i];
  } else {
    // Dividing inside the loop means n = 0 never divides and leaves the reference at the origin.
    for (int p = 0; p < n; p++)
      for (int i = 0; i < 3; i++) ref[i] += points[3 * p + i] / n;
  }
  if (!fractional) geommove::mul3(f, ref, ref);
  // A reference point taken from the cell array implies keeping the cell, whether or not
  // SYMM_KEEP_CELL is set.
  const SymOp s = symOperator(ops, count, op, ref, fromCell || (flags & SYMM_KEEP_CELL));
  printFloors(s);
  // m works in the same coordinates as the points, so R_out holds a fractional operator when
  // SYMM_FRACTIONAL is set.
  const geommove::Affine m = fractional ? s.frac : cartesian(s.frac, o, f);
  for (int p = 0; p < n; p++) {
    // The point is copied before out is written, so out may be the same array as points.
    float q[3] = {points[3 * p], points[3 * p + 1], points[3 * p + 2]};
    m.point(q);
    for (int i = 0; i < 3; i++) out[3 * p + i] = q[i];
  }
  int iout[12];
  for (int i = 0; i < 3; i++) {
    // The net whole-cell shift added to the tabulated operator. With lattice z = 1, image floor 1
    // and reference floor 0, corr is -1 and the net shift 0.
    iout[i] = s.corr[i] + s.lattice[i];
    iout[3 + i] = s.imgFloor[i];
    iout[6 + i] = s.refFloor[i];
    iout[9 + i] = s.lattice[i];
  }
  // out is complete by now, so a 0 from here concerns the variables alone. If I_out cannot be
  // stored, R_out is not attempted.
  return storeIout(iout) && storeRout(m);
}
