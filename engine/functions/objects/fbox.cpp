// Box, Sphere and Gradient: the graphics box and the bounding boxes of
// atoms, graphics objects, boxes and maps; the atoms near atoms, points or
// graphics objects (the search inside the source atoms' own objects is
// done here, the others by the sphere search); and the energy gradient as
// its root-mean-square, per selected free variable, or per atom or residue.
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/science/fsphere.h"
#include "engine/objects/model/fixvars.h"  // S_FEVA
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // mapSizes, takeAtomSlot
#include "engine/shell/vars/vkvars.h"
#include "engine/util/splinegrid.h"  // grtoco

namespace fbox {

const char* const kBoxSyntax =
    " Syntax:\n  Box() => <R_6xyzXYZ> # graphical box defined by 2 opposite corners\n  Box(center|display) => "
    "<R_3xyzCenter>\n  Box( <as> [ <r_margin> ]) => <R_6boundingBox>\n  Box( <grob>|<R_6box> [<r_margin>]) => "
    "<R_6boundingBox>\n  Box( <map> ) => <R_6boundingBox> \n  ";
const char* const kSphereSyntax =
    "Syntax:\n  Sphere(<as_source>|<grob>|<R_3xyz>|<M_3xN_xyz> [<as_target>] [<r_radius>]) => "
    "<as_atomSelection>\n  Sphere(<as_source>|<M_3xN_xyz>   <as_target> <r_radius> residue|molecule|object ) => "
    "<rs|ms|os_selection>\n";
const char* const kGradientSyntax =
    "Syntax: \n  Gradient() => <r_rms_gradient>\n  Gradient(<vs>) => R_grad_vector\n  Gradient(<as>) => "
    "R_atom_grad_lengths\n";

// A fresh Bounds is inside out, minima at +kHuge and maxima at -kHuge, so the first point added
// replaces both ends on each axis.
const double kHuge = 3.4028234663852886e38;

int boxWrong() { return wrer("[1419] wrong arguments in function %s. %s", "Box", kBoxSyntax); }

// A real array of the values as the word's value.
int arrayResult(S_CMWD* w, const double* v, int n, int (*wrong)()) {
  // The caller passes its own reporter because this helper serves both Box and Gradient. When no
  // array can be had, the reporter's result is returned and w keeps its old type and value.
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrong();
  for (int k = 0; k < n; k++) r->pt[k] = v[k];
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

// Minimum x y z, maximum x y z, grown by the margin.
struct Bounds {
  double b[6] = {kHuge, kHuge, kHuge, -kHuge, -kHuge, -kHuge};
  // Collapses both corners onto one point, so later calls of add can only widen the box.
  void start(double x, double y, double z) { b[0] = b[3] = x, b[1] = b[4] = y, b[2] = b[5] = z; }
  void add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; k++) {
      // Two separate tests rather than an else: on a fresh box the first point has to become the
      // minimum and the maximum at once.
      if (p[k] < b[k]) b[k] = p[k];
      if (p[k] > b[3 + k]) b[3 + k] = p[k];
    }
  }
  // Grows b in place, so call it once, after the last point. A margin of 2 turns an x range of 1
  // to 4 into -1 to 6.
  int result(S_CMWD* w, double margin) {
    for (int k = 0; k < 3; k++) b[k] -= margin, b[3 + k] += margin;
    return arrayResult(w, b, 6, boxWrong);
  }
};

int boxKeyword(S_CMWD* w, const S_CMWD* k) {
  double v[6] = {0, 0, 0, 0, 0, 0};
  const double* g = sh->ext ? sh->ext->gbox : v;
  if (k->code == cm_display) {
    // Unless boxOn is set the six zeros from the initializer are the answer; center below does not
    // look at boxOn.
    if (sh->ext && sh->ext->boxOn)
      for (int i = 0; i < 6; i++) v[i] = g[i];
    return arrayResult(w, v, 6, boxWrong);
  }
  if (k->code == cm_center) {
    // Midpoint of the two opposite corners: x limits of 2 and 10 give 6.
    for (int i = 0; i < 3; i++) v[i] = (g[i] + g[3 + i]) / 2;
    return arrayResult(w, v, 3, boxWrong);
  }
  return boxWrong();
}

int boxOfAtoms(S_CMWD* w, int slot, double margin) {
  Bounds box;
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++) box.add(a->x, a->y, a->z);
  // Must come before result: with no atom added the box would still hold the inverted kHuge
  // limits.
  if (!n) return wrer("[1418] Empty selection in function Box(). %s", kBoxSyntax);
  return box.result(w, margin);
}

// A graphics object without points has no first point to start from.
int boxOfGrob(S_CMWD* w, const S_VAGROB* g, double margin) {
  if (!g->points || g->npoints <= 0) return boxWrong();
  Bounds box;
  const float* p = g->points;
  box.start(p[0], p[1], p[2]);
  // Points are packed as x y z triples, so point k begins at 3k. The loop starts at 1 because
  // point 0 already opened the box.
  for (int k = 1; k < g->npoints; k++) box.add(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
  return box.result(w, margin);
}

int boxOfMap(S_CMWD* w, const S_VAMP* m) {
  int nx = 0, ny = 0, nz = 0;
  mapSizes(m, &nx, &ny, &nz);
  if (!m->fi || nx <= 0 || ny <= 0 || nz <= 0) return boxWrong();
  Bounds box;
  // All eight corners are converted, since in a skewed cell the smallest or largest x, y or z may
  // fall on any of them. The bits of corner choose first or last grid index: corner 5 (binary 101)
  // takes nx - 1, 0 and nz - 1.
  for (int corner = 0; corner < 8; corner++) {
    double p[3];
    const double c = corner & 1 ? nx - 1 : 0, b = corner & 2 ? ny - 1 : 0, a = corner & 4 ? nz - 1 : 0;
    // The indices go in as a, b, c, that is with the nz index first and the nx index last. If one
    // conversion fails the whole call fails, and w is left unset.
    if (!grtoco(m->fi, p, a, b, c)) return 0;
    if (corner == 0) box.start(p[0], p[1], p[2]);
    else box.add(p[0], p[1], p[2]);
  }
  return box.result(w, 0);
}

// ---- Sphere

int sphereWrong() { return wrer("[1641] wrong arguments in function %s. %s", "Sphere", kSphereSyntax); }

// The level option of the keyword word (null: none); another word is
// reported and gives none.
unsigned long long sphereOptions(const S_CMWD* k) {
  if (!k) return 0;
  if (k->code == cm_residue) return SPHERE_RESIDUE;
  if (k->code == cm_molecule) return SPHERE_MOLECULE;
  if (k->code == cm_object) return SPHERE_OBJECT;
  // The 0 that follows means "no level option", not failure: callers pass it straight on and the
  // search still runs.
  wrer("unrecognized Sphere option. Hint: use object|molecule|residue");
  return 0;
}

double defaultRadius() { return settingReal("selectSphereRadius", 5.0); }

int sphereOfGrob(S_CMWD* w, const S_VAGROB* g, int target, double r) {
  // A null point array is passed with a count of 0, whatever npoints says. Target 0 is what
  // f_sPHERE_ hands down when no target selection was given.
  return f_sPHERE(w, g->points, g->points ? g->npoints : 0, nullptr, target, 0, r);
}

int sphereOfMatrix(S_CMWD* w, const S_VAMT* m, int target, double r, const S_CMWD* k) {
  if (m->cols != 3) return wrer("[1638] M_3xN of coordinates was expected in function Sphere(). %s", kSphereSyntax);
  // The rows are flattened into x y z triples, row i at 3i to 3i + 2. The cast comes before the
  // multiplication so that the size is not computed in int.
  std::vector<float> p(static_cast<size_t>(m->rows) * 3);
  for (int i = 0; i < m->rows; i++)
    for (int c = 0; c < 3; c++) p[3 * static_cast<size_t>(i) + c] = m->mt[i][c];
  const unsigned long long options = sphereOptions(k);
  return f_sPHERE(w, p.data(), m->rows, nullptr, target, options, r);
}

int sphereOfPoint(S_CMWD* w, const S_VADBAY* v, int target, double r) {
  if (v->size != 3) return wrer("[1639] R_3 of center coordinates was expected in function Sphere().%s", kSphereSyntax);
  // The sphere search takes float points, so the doubles of the array are narrowed here.
  const float p[3] = {static_cast<float>(v->pt[0]), static_cast<float>(v->pt[1]), static_cast<float>(v->pt[2])};
  return f_sPHERE(w, p, 1, nullptr, target, 0, r);
}

int sphereOfAtoms(S_CMWD* w, int source, int target, double r, const S_CMWD* k) {
  // Read before the atoms are collected, so an unknown keyword is reported even when the source
  // turns out to be empty.
  const unsigned long long options = sphereOptions(k);
  std::vector<float> p, radii;
  for (S_AT* a = fnNextAtom(nullptr, source); a; a = fnNextAtom(a, source)) {
    p.push_back(static_cast<float>(a->x));
    p.push_back(static_cast<float>(a->y));
    p.push_back(static_cast<float>(a->z));
    // A negative radius asks for a radius per atom. radii grows in step with p, so radii[i]
    // belongs to the point at p[3i]; for r >= 0 it stays empty and null is passed instead.
    if (r < 0) radii.push_back(static_cast<float>(vdwRadius(a)));
  }
  // An empty source is no error: its own slot is returned as the result, which is then an empty
  // selection.
  if (p.empty()) return fnSelectionResult(w, source);
  const int n = static_cast<int>(p.size() / 3);
  return f_sPHERE(w, p.data(), n, r < 0 ? radii.data() : nullptr, target, options, r);
}

// Within each object that holds source atoms: the source atoms and every
// atom of the object within r of one of them.
int sphereInObjects(S_CMWD* w, int source, double r) {
  const int s = takeAtomSlot();
  if (s < 0) return 0;
  // Starting from a copy puts the source atoms in the result before any distance is measured. The
  // level is forced to atoms because the loops below mark single atoms, whatever level the source
  // had.
  a_copy(s, source);
  sh->slotLevel[s] = LEVEL_ATOM;
  if (!fnSelectionResult(w, s)) return wrer("[1636] out of buffer in function %s", "Sphere");
  // src is only read and bit only written. Atoms found on the way therefore never become sources
  // themselves, and the selection cannot spread from neighbour to neighbour.
  const uint32_t src = slotBit(source), bit = slotBit(s);
  const double r2 = r * r;
  std::vector<const S_AT*> atoms;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // Relies on the source being marked on its objects as well as on its atoms; an object without
    // the mark is passed over whole.
    if (!(ob->selMask & src)) continue;
    atoms.clear();
    forChainAtoms(ob, [&atoms, src](const S_AT* a) {
      if (a->selMask & src) atoms.push_back(a);
    });
    if (atoms.empty()) continue;
    auto within = [&atoms, r2](const S_AT* a) {
      for (const S_AT* b : atoms) {
        const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
        if (dx * dx + dy * dy + dz * dz <= r2) return true;
      }
      return false;
    };
    // With three source atoms or fewer, testing each atom directly costs at most three distances,
    // so the centroid filter below is left out.
    if (atoms.size() <= 3) {
      forChainAtoms(ob, [&within, bit](S_AT* a) {
        if (within(a)) a->selMask |= bit;
      });
      continue;
    }
    // Only atoms within R + r of the centroid can be near a source atom.
    double g[3] = {0, 0, 0};
    for (const S_AT* a : atoms) g[0] += a->x, g[1] += a->y, g[2] += a->z;
    for (double& c : g) c /= static_cast<double>(atoms.size());
    double big = 0;
    // big ends as the squared distance from the centroid to the farthest source atom.
    for (const S_AT* a : atoms) {
      const double dx = a->x - g[0], dy = a->y - g[1], dz = a->z - g[2];
      big = std::fmax(big, dx * dx + dy * dy + dz * dz);
    }
    // The root is taken before r is added, because squares do not add up: big = 9 and r = 5 give a
    // reach of 8 and a reach2 of 64.
    const double reach = std::sqrt(big) + r, reach2 = reach * reach;
    forChainAtoms(ob, [&within, &g, reach2, bit](S_AT* a) {
      // Source atoms carry the bit from the copy and need no test.
      if (a->selMask & bit) return;
      const double dx = a->x - g[0], dy = a->y - g[1], dz = a->z - g[2];
      // One distance to the centroid discards far atoms; only the rest pay for the loop over all
      // source atoms in within.
      if (dx * dx + dy * dy + dz * dz <= reach2 && within(a)) a->selMask |= bit;
    });
  }
  // The loops above set bits on atoms only, so this runs once, after the last object, to bring the
  // levels above the atoms into line.
  a_ascend(s);
  return 1;
}

// ---- Gradient

int gradientWrong() { return wrer("[1483] wrong arguments in function %s. %s", "Gradient", kGradientSyntax); }

int gradientOfVariables(S_CMWD* w, int vslot) {
  S_OB* ob = sh->cuob;
  if (!ob || ob->type != 0) return wrer("[1481] the current object must have VEK-type");
  const uint32_t bit = slotBit(vslot);
  // The derivative of each free variable where the last evaluation put it.
  std::unordered_map<const double*, double> derivative;
  // The key is the address of the variable itself, the same address as the bond, angle or torsion
  // field looked up below. Entries lacking a value or a place are left out.
  for (int k = 0; k < sh->nvafe; k++)
    if (sh->vafe[k].value && sh->vafe[k].place) derivative[sh->vafe[k].value] = *sh->vafe[k].place;
  int n = 0;
  // Each atom adds up to three to the size, one for each of its bond, angle and torsion marked in
  // the slot, whether free or fixed.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk) n += ((a->vk->bMask & bit) != 0) + ((a->vk->aMask & bit) != 0) + ((a->vk->tMask & bit) != 0);
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return gradientWrong();
  // Fixed variables count in the size but have no gradient: they stay 0.
  for (int k = 0; k < n; k++) r->pt[k] = 0;
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    const struct {
      uint32_t mask;
      const double* value;
    } vars[3] = {{a->vk->bMask, &a->vk->bond}, {a->vk->aMask, &a->vk->angle}, {a->vk->tMask, &a->vk->torsion}};
    for (const auto& v : vars) {
      // Bit 0 of the mask tells a free variable. k moves only for free ones, so their values are
      // packed at the front in atom order, bond before angle before torsion: free, fixed, free
      // with derivatives 0.5 and -2 gives 0.5, -2, 0.
      if (!(v.mask & bit) || !(v.mask & 1u) || k >= n) continue;
      auto it = derivative.find(v.value);
      // A free variable that the last evaluation did not list gets 0 but still takes up its place.
      r->pt[k++] = it == derivative.end() ? 0 : it->second;
    }
  }
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

double gradientLength(const S_AT* a) {
  // Atoms without variables or without a stored gradient count as length 0, so they keep their
  // place in the result.
  const double* g = a->vk ? a->vk->grad : nullptr;
  return g ? std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) : 0;
}

int gradientOfAtoms(S_CMWD* w, int slot) {
  S_OB* ob = sh->cuob;
  if (!ob || ob->type != 0) return wrer("[1482] Gradient(as): energy gradient does not exist for non-VEK objects");
  const uint32_t bit = slotBit(slot);
  std::vector<double> v;
  // An atom-level selection gives one number per atom; any higher level gives one per residue.
  if (sh->slotLevel[slot] == LEVEL_ATOM) {
    for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) v.push_back(gradientLength(a));
  } else {
    for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
      double sum = 0;
      int n = 0;
      // The atom chain runs on into the next residue, hence the test on a->re. Only marked atoms
      // enter the mean: lengths 3 and 5 give 4.
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (a->selMask & bit) sum += gradientLength(a), n++;
      // A residue with no marked atom yields 0 rather than being dropped, so the array stays
      // parallel to the selected residues.
      v.push_back(n ? sum / n : 0);
    }
  }
  return arrayResult(w, v.data(), static_cast<int>(v.size()), gradientWrong);
}

}  // namespace fbox

int f_bOX(S_CMWD* w) {
  S_CMWD* k = nullptr;
  S_VASLAT* a = nullptr;
  S_VAGROB* g = nullptr;
  S_VADBAY* v = nullptr;
  S_VAMP* m = nullptr;
  // Keeps its 0 for the forms without a number.
  double margin = 0;
  // The patterns are tried in turn and the first that fits decides. The letters in parentheses
  // stand for the pointers that follow: c keyword, a atom selection, g graphics object, d number,
  // D real array, m map.
  if (gefuar(0, "D()")) {
    double b[6] = {0, 0, 0, 0, 0, 0};
    if (sh->ext)
      for (int i = 0; i < 6; i++) b[i] = sh->ext->gbox[i];
    return fbox::arrayResult(w, b, 6, fbox::boxWrong);
  }
  if (gefuar(0, "D(c)", &k)) return fbox::boxKeyword(w, k);
  if (gefuar(0, "D(a)", &a) || gefuar(0, "D(ad)", &a, &margin)) return fbox::boxOfAtoms(w, fnSlotOf(a), margin);
  if (gefuar(0, "D(g)", &g) || gefuar(0, "D(gd)", &g, &margin)) return fbox::boxOfGrob(w, g, margin);
  if (gefuar(0, "D(Dd)", &v, &margin)) {
    if (v->size != 6) return fbox::boxWrong();
    fbox::Bounds box;
    // The two corners may come in any order, since add sorts each axis: 5 0 0 and 1 2 3 become 1 0
    // 0 5 2 3.
    box.start(v->pt[0], v->pt[1], v->pt[2]);
    box.add(v->pt[3], v->pt[4], v->pt[5]);
    return box.result(w, margin);
  }
  if (gefuar(0, "D(m)", &m)) return fbox::boxOfMap(w, m);
  return fbox::boxWrong();
}

int f_sPHERE_(S_CMWD* w) {
  using namespace fbox;
  S_VAGROB* g = nullptr;
  S_VAMT* m = nullptr;
  S_VADBAY* v = nullptr;
  S_VASLAT* a = nullptr;
  S_VASLAT* t = nullptr;
  S_CMWD* k = nullptr;
  // Set before the matching, so that forms without a radius search with the default.
  double r = defaultRadius();
  if (gefuar(0, "a(g)", &g) || gefuar(0, "a(gd)", &g, &r)) return sphereOfGrob(w, g, 0, r);
  if (gefuar(0, "a(ga)", &g, &t) || gefuar(0, "a(gad)", &g, &t, &r)) return sphereOfGrob(w, g, fnSlotOf(t), r);
  if (gefuar(0, "a(M)", &m) || gefuar(0, "a(Md)", &m, &r)) return sphereOfMatrix(w, m, 0, r, nullptr);
  if (gefuar(0, "a(Ma)", &m, &t) || gefuar(0, "a(Mad)", &m, &t, &r)) return sphereOfMatrix(w, m, fnSlotOf(t), r, nullptr);
  // A level keyword is accepted only when both target and radius are given; the shorter forms pass
  // null for it.
  if (gefuar(0, "a(Madc)", &m, &t, &r, &k)) return sphereOfMatrix(w, m, fnSlotOf(t), r, k);
  if (gefuar(0, "a(D)", &v) || gefuar(0, "a(Dd)", &v, &r)) return sphereOfPoint(w, v, 0, r);
  if (gefuar(0, "a(Da)", &v, &t) || gefuar(0, "a(Dad)", &v, &t, &r)) return sphereOfPoint(w, v, fnSlotOf(t), r);
  if (gefuar(0, "a(aa)", &a, &t) || gefuar(0, "a(aad)", &a, &t, &r))
    return sphereOfAtoms(w, fnSlotOf(a), fnSlotOf(t), r, nullptr);
  if (gefuar(0, "a(aadc)", &a, &t, &r, &k)) return sphereOfAtoms(w, fnSlotOf(a), fnSlotOf(t), r, k);
  // A single selection without a target is searched only inside its own objects, not by f_sPHERE.
  if (gefuar(0, "a(a)", &a) || gefuar(0, "a(ad)", &a, &r)) return sphereInObjects(w, fnSlotOf(a), r);
  return sphereWrong();
}

int f_gRADIENT(S_CMWD* w) {
  S_VASLVA* v = nullptr;
  S_VASLAT* a = nullptr;
  if (gefuar(0, "d()")) {
    w->code = 0;
    // Hands back the stored value; no energy is evaluated here.
    w->real = sh->gradRms;
    w->notDetermined = 0;
    return 1;
  }
  if (gefuar(0, "D(v)", &v)) return fbox::gradientOfVariables(w, fnSlotOf(v));
  if (gefuar(0, "D(a)", &a)) return fbox::gradientOfAtoms(w, fnSlotOf(a));
  return fbox::gradientWrong();
}
