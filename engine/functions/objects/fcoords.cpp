// Xyz, computed inline: coordinates of atoms, residue centres, graphics
// objects, flat arrays, dot surfaces, chemical-group matches and chemicals
// as N x 3 matrices of floats; the Cartesian point of a map grid index;
// fractional and Cartesian coordinates of a crystal cell; affine
// transformations; the axes of a cell. Its failures carry the help text in messages of their
// own rather than the common wrong-arguments message.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "chem/shell/chemfromatoms.h"  // chemical_xyz
#include "chem/smiles/objsearch.h"     // findGroup
#include "engine/forcefield/surface/dotsurface_services.h"  // mkdtsf
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/fusw.h"
#include "engine/maps/spacegroups.h"  // fnSymGroup
#include "engine/objects/commands/geomcmds.h"   // SymmTransformXyz
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"  // bfree
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/varfree.h"   // free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"
#include "engine/util/splinegrid.h"  // grtoco

namespace fcoords {

const char* const kHelp =
    " Syntax:\n Xyz( [<as_|grob_|chem_>] ) => <M_xyz>\n Xyz( <as> residue ) => <M_mean_xyz_per_residue>\n Xyz( "
    "<M_xyz>, <R_3_6cell>, [cell|reverse]) => <M_xyz1_to|from_fractional_coord>\n Xyz( <M_xyz>, <obj_>, "
    "[cell|reverse]) => <M_xyz1_to|from_fractional_coord>\n Xyz( <M_xyz>, <R_12abs_transformation> "
    "[reverse|cell|transform] ) => <M_xyz1_transformed>\n Xyz( <M_xyz>, <i_symm_transformation>, "
    "<s_sym_group>, <R_6_cell|R_9_cell+center> [cell|translate]) => <M_xyz_transformed>  # R_out contains "
    "transformation\n Xyz( <as> <s_smiles>) => <Xyz_match>\n Xyz( <as>, <r_dist>, surface) => "
    "<Xyz_sparse_surface_mesh_at_vwExpand>\n Xyz( <R_x1y1z1x2y2z3...>) => <M_xyz>\n Xyz( <R_6cell> ) => "
    "<M_ABCaxes>\n";

const double kRadians = 0.017453292519943;
const double kRightAngle = 1.5707963267948966;

int help() { return wrer("%s", kHelp); }

int store(S_CMWD* w, S_VAMT* m) {
  w->type = WD_MATRIXCONST;
  w->value = m;
  return 1;
}

// An n x 3 matrix: the empty record of three columns for n = 0.
S_VAMT* rows3(int n) {
  S_VAMT* m = mkbfmt(n, 3);
  if (m && n <= 0) m->cols = 3;
  return m;
}

// The coordinates of the marked atoms of marked objects as floats, in
// tree order, gathered in one walk.
std::vector<float> markedCoordinates(int slot) {
  const uint32_t bit = slotBit(slot);
  std::vector<float> xyz;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      forChainAtoms(ob, [&xyz, bit](const S_AT* a) {
        if (!(a->selMask & bit)) return;
        xyz.push_back(static_cast<float>(a->x));
        xyz.push_back(static_cast<float>(a->y));
        xyz.push_back(static_cast<float>(a->z));
      });
  return xyz;
}

// Forms 1 and 2.
int atoms(S_CMWD* w, int slot, const S_VADBAY* defaults) {
  const std::vector<float> xyz = markedCoordinates(slot);
  const int n = static_cast<int>(xyz.size() / 3);
  if (n == 0 && defaults) {
    if (defaults->size < 3) return help();
    S_VAMT* m = rows3(1);
    if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
    for (int k = 0; k < 3; k++) m->mt[0][k] = static_cast<float>(defaults->pt[k]);
    return store(w, m);
  }
  S_VAMT* m = rows3(n);
  if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = xyz[3 * static_cast<size_t>(i) + k];
  return store(w, m);
}

// Form 4: the centre of each selected residue's selected atoms.
int residueCentres(S_CMWD* w, int slot) {
  int n = n_slat(LEVEL_RESIDUE, slot);
  S_VAMT* m = rows3(n);
  if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
  uint32_t bit = slotBit(slot);
  int i = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re && i < n; re = fnNextRes(re, slot), i++) {
    double s[3] = {0, 0, 0};
    int k = 0;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (a->selMask & bit) s[0] += a->x, s[1] += a->y, s[2] += a->z, k++;
    for (int j = 0; j < 3; j++) m->mt[i][j] = static_cast<float>(k ? s[j] / k : 0);
  }
  return store(w, m);
}

// The converted copy of the matrix's rows in the cell.
int converted(S_CMWD* w, const S_VAMT* in, const double* cell, bool toCartesian) {
  if (in->rows > 0 && in->cols < 3)
    return wrer(" wrong matrix dimension [%d,%d]; coordinate matrix must be [N,3]\n%s", in->rows, in->cols, kHelp);
  S_VAMT* m = rows3(in->rows);
  if (!m) return wrer(" can not allocate matrix\n%s", kHelp);
  if (in->rows > 0 && !calcFractionalCoordinates(cell, m->mt, in->mt, in->rows, toCartesian)) return 0;
  return store(w, m);
}

// Form 3: the cell of the object that holds the selection's first atom.
int withObjectCell(S_CMWD* w, const S_VAMT* in, int slot, const S_CMWD* c) {
  if (c && c->code != cm_cell && c->code != cm_reverse) return help();
  S_AT* first = fnNextAtom(nullptr, slot);
  S_OB* ob = first ? first->re->ml->ob : nullptr;
  if (!ob) return wrer("[3832] Xyz(M os [cell]): object not found\n%s", kHelp);
  if (!ob->symmetry || !ob->symmetry->valid)
    return wrer("[3835] Xyz(M os [cell]): no symmetry for object a_%s.\n%s", ob->name, kHelp);
  double cell[6];
  for (int i = 0; i < 6; i++) cell[i] = ob->symmetry->cell[i];
  return converted(w, in, cell, c != nullptr);
}

// Form 6: a given cell, or a transformation of 12 values.
int withArray(S_CMWD* w, const S_VAMT* in, const S_VADBAY* v, const S_CMWD* c) {
  if (c && c->code != cm_cell && c->code != cm_reverse && c->code != cm_transform) return help();
  if ((c && c->code == cm_transform) || v->size == 12) {
    if (v->size < 12) return help();
    if (in->rows > 0 && in->cols < 3)
      return wrer(" wrong matrix dimension [%d,%d]; coordinate matrix must be [N,3]\n%s", in->rows, in->cols, kHelp);
    S_VAMT* m = rows3(in->rows);
    if (!m) return wrer(" can not allocate matrix\n%s", kHelp);
    const double* t = v->pt;
    for (int i = 0; i < in->rows; i++) {
      double x = in->mt[i][0], y = in->mt[i][1], z = in->mt[i][2];
      for (int r = 0; r < 3; r++)
        m->mt[i][r] = static_cast<float>(t[4 * r] * x + t[4 * r + 1] * y + t[4 * r + 2] * z + t[4 * r + 3]);
    }
    return store(w, m);
  }
  if (v->size != 3 && v->size != 6)
    return wrer("Xyz(M R3_6): {a,b,c} or {a b c alpha beta gamma} expected as the second argument\n%s", kHelp);
  double cell[6] = {v->pt[0], v->pt[1], v->pt[2], kRightAngle, kRightAngle, kRightAngle};
  if (v->size == 6)
    for (int i = 3; i < 6; i++) cell[i] = v->pt[i] * kRadians;
  return converted(w, in, cell, c != nullptr);
}

// Form 5: operator i (from 1) of the named space group on the rows. The
// cell's angles come in degrees (right angles for three values); values
// seven to nine are the reference point; `cell` takes the rows as
// fractional coordinates, `translate` keeps the reference's image in its
// cell.
int symmetryOperator(S_CMWD* w, const S_VAMT* in, int op, const char* group, const S_VADBAY* cell,
                     const S_CMWD* word) {
  if (in->cols != 3)
    return wrer(" wrong matrix dimension [%d,%d]; coordinate matrix must be [N,3]\n%s", in->rows, in->cols, kHelp);
  if (in->rows < 1) return wrer(" empty coordinate matrix\n%s", kHelp);
  if (cell->size != 3 && cell->size != 6 && cell->size != 9)
    return wrer(" Xyz(M ... R3_6): {a,b,c} or {a b c alpha beta gamma} expected as the fourth argument\n%s", kHelp);
  const int setting = fnSymGroup(group, 0);
  if (setting < 1)
    return wrer(" Xyz(M i_trans s_group R_cell): can not find symmetry group %s\n%s", group, kHelp);
  double c[9] = {cell->pt[0], cell->pt[1], cell->pt[2], kRightAngle, kRightAngle, kRightAngle, 0, 0, 0};
  for (int k = 3; k < cell->size; k++) c[k] = k < 6 ? cell->pt[k] * kRadians : cell->pt[k];
  unsigned long long flags = 0;
  if (cell->size == 9) flags |= SYMM_CELL_REFERENCE;
  if (word && word->code == cm_cell) flags |= SYMM_FRACTIONAL;
  if (word && word->code == cm_translate) flags |= SYMM_KEEP_CELL;
  const int n = in->rows;
  std::vector<float> points(3 * static_cast<size_t>(n)), out(points.size());
  for (int r = 0; r < n; r++)
    for (int k = 0; k < 3; k++) points[3 * r + k] = in->mt[r][k];
  if (!SymmTransformXyz(points.data(), n, std::max(op, 1) - 1, setting, c, out.data(), flags))
    return wrer("%s", kHelp);
  S_VAMT* m = rows3(n);
  if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
  for (int r = 0; r < n; r++)
    for (int k = 0; k < 3; k++) m->mt[r][k] = out[3 * r + k];
  return store(w, m);
}

// Form 9: vertices or vertex normals.
int grobPoints(S_CMWD* w, const S_VAGROB* g, bool normals) {
  const float* p = normals ? g->norm : g->points;
  if (normals && !p) return wrer(" this grob has no normals");
  int n = p ? g->npoints : 0;
  S_VAMT* m = rows3(n);
  if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = p[3 * i + k];
  return store(w, m);
}

// Form 10.
int flatArray(S_CMWD* w, const S_VADBAY* v) {
  if (v->size % 3 != 0)
    return wrer(" The number of coordinates must be a multiple of 3\n Syntax: Xyz(V_x1y1z1x2y2z3...)");
  int n = v->size / 3;
  S_VAMT* m = rows3(n);
  if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = static_cast<float>(v->pt[3 * i + k]);
  return store(w, m);
}

// Form 11: the rows A, B and C of the cell's axes.
int cellAxes(S_CMWD* w, const S_VADBAY* v) {
  if (v->size != 6) return wrer(" R_6 cell expected");
  double a = v->pt[0], b = v->pt[1], c = v->pt[2];
  double ca = std::cos(v->pt[3] * kRadians), cb = std::cos(v->pt[4] * kRadians);
  double cg = std::cos(v->pt[5] * kRadians), sg = std::sin(v->pt[5] * kRadians);
  double g = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (g <= 0 || sg == 0) return wrer("[1410] 3 crystallographic axes are in the same plane. %s", kHelp);
  S_VAMT* m = rows3(3);
  if (!m) return wrer("can not allocate Xyz matrix\n%s", kHelp);
  const double rows[3][3] = {{a, 0, 0}, {b * cg, b * sg, 0}, {c * cb, c * (ca - cb * cg) / sg, c * std::sqrt(g) / sg}};
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = static_cast<float>(rows[i][k]);
  return store(w, m);
}

// Form 8: the dots of the selection's accessible surface (mkdtsf, matrix
// mode), thinned to a spacing of about d when d is not 0: a dot closer
// than 0.8 d to a kept one is dropped, one closer than d is near. exact
// compares every pair and settles the near dots among themselves.
int dotSurface(S_CMWD* w, int slot, double d, bool exact) {
  void* out = nullptr;
  const int made = mkdtsf(slot, slot, cm_matrix, 0, &out);
  const float* dots = static_cast<const float*>(out);
  const long long n = made && dots ? static_cast<long long>(dots[0]) : 0;
  if (n <= 0) {
    if (out) bfree(out);
    return help();
  }
  const float* q = dots + 1;
  enum : char { CANDIDATE, KEPT, NEAR, DROPPED };
  std::vector<char> state(static_cast<size_t>(n), d != 0 ? CANDIDATE : KEPT);
  std::vector<double> closest(static_cast<size_t>(n), HUGE_VAL);
  const double limit = d * d, close = 0.64 * limit;
  auto dist2 = [q](long long i, long long j) {
    double s = 0;
    for (int k = 0; k < 3; k++) s += (double(q[3 * i + k]) - q[3 * j + k]) * (double(q[3 * i + k]) - q[3 * j + k]);
    return s;
  };
  for (long long i = 0; d != 0 && i < n; i++) {
    if (state[i] != CANDIDATE) continue;
    state[i] = KEPT;
    for (long long j = exact ? 0 : i + 1; j < n; j++) {
      if (j == i || (state[j] != CANDIDATE && state[j] != NEAR)) continue;
      const double r2 = dist2(i, j);
      if (r2 < close) state[j] = DROPPED;
      else if (r2 < limit) state[j] = NEAR, closest[j] = std::min(closest[j], r2);
    }
  }
  for (long long i = 0; exact && i < n; i++) {
    if (state[i] != NEAR) continue;
    for (long long j = 0; j < n; j++) {
      if (j == i || state[j] != NEAR || !(dist2(i, j) < limit)) continue;
      if (closest[i] <= closest[j]) {
        state[i] = DROPPED;
        break;
      }
      state[j] = DROPPED;
    }
  }
  long long rows = 0;
  for (long long i = 0; i < n; i++) rows += state[i] == KEPT || (exact && state[i] == NEAR);
  S_VAMT* m = rows > INT_MAX ? nullptr : rows3(static_cast<int>(rows));
  if (!m) {
    bfree(out);
    return wrer("can not allocate Xyz matrix\n%s", kHelp);
  }
  int r = 0;
  for (long long i = 0; i < n; i++) {
    if (state[i] != KEPT && !(exact && state[i] == NEAR)) continue;
    for (int k = 0; k < 3; k++) m->mt[r][k] = q[3 * i + k];
    r++;
  }
  bfree(out);
  return store(w, m);
}

// Form 7: one row per match of the chemical group. The search removes the
// atoms it matched from the slot it is given, so it works on a copy and
// the caller's selection stays whole.
int groupMatches(S_CMWD* w, int slot, const char* group) {
  int work = takeAtomSlot();
  if (work < 0) return 0;
  a_copy(work, slot);
  double* centres = nullptr;
  int n = 0;
  if (!findGroup(work, group ? group : "", &centres, &n)) return help();
  S_VAMT* m = rows3(n);
  if (!m) return help();
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = static_cast<float>(centres[3 * i + k]);
  return store(w, m);
}

// Form 12: the atom coordinates of the one chemical of the parray.
int chemicalAtoms(S_CMWD* w, const S_VAPTAY* p) {
  if (!p || !p->pt || p->size != 1 || !p->pt[0]) return help();
  S_VAMT heap{};
  if (!chemical_xyz(static_cast<const ChemicalData*>(p->pt[0]), &heap)) return help();
  S_VAMT* m = rows3(heap.rows);
  if (!m) {
    free_mt(heap.mt);
    return wrer("can not allocate Xyz matrix\n%s", kHelp);
  }
  for (int i = 0; i < heap.rows; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = heap.mt[i][k];
  free_mt(heap.mt);
  return store(w, m);
}

// Form 13: the Cartesian point of grid indices (section i, row j,
// column k) of the map.
int gridPoint(S_CMWD* w, const S_VAMP* map, int i, int j, int k) {
  if (!map || !map->fi) return help();
  double p[3] = {0, 0, 0};
  if (!grtoco(map->fi, p, i, j, k)) return 0;
  S_VADBAY* r = mkbfdbay(3);
  if (!r) return help();
  for (int d = 0; d < 3; d++) r->pt[d] = p[d];
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

}  // namespace fcoords

int fnXyz(S_CMWD* w) {
  using namespace fcoords;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_VAMT* m = nullptr;
  S_VADBAY* v = nullptr;
  S_CMWD* c = nullptr;
  S_VAGROB* g = nullptr;
  const char* text = nullptr;
  void* any = nullptr;
  double d = 0;
  int i = 0, j = 0, k = 0;
  if (gefuar(0, "M(a)", &a)) return atoms(w, fnSlotOf(a), nullptr);
  if (gefuar(0, "M(aD)", &a, &v)) return atoms(w, fnSlotOf(a), v);
  if (gefuar(0, "M(Ma)", &m, &a)) return withObjectCell(w, m, fnSlotOf(a), nullptr);
  if (gefuar(0, "M(Mac)", &m, &a, &c)) return withObjectCell(w, m, fnSlotOf(a), c);
  if (gefuar(0, "M(ac)", &a, &c)) {
    if (c->code != cm_residue) return fnWrongArguments(name, "");
    return residueCentres(w, fnSlotOf(a));
  }
  if (gefuar(0, "M(MisD)", &m, &i, &text, &v)) return symmetryOperator(w, m, i, text, v, nullptr);
  if (gefuar(0, "M(MisDc)", &m, &i, &text, &v, &c)) {
    if (c->code != cm_cell && c->code != cm_translate) return help();
    return symmetryOperator(w, m, i, text, v, c);
  }
  if (gefuar(0, "M(MD)", &m, &v)) return withArray(w, m, v, nullptr);
  if (gefuar(0, "M(MDc)", &m, &v, &c)) return withArray(w, m, v, c);
  if (gefuar(0, "M(as)", &a, &text)) return groupMatches(w, fnSlotOf(a), text);
  if (gefuar(0, "M(adc)", &a, &d, &c))
    return c->code == cm_surface || c->code == cm_exact ? dotSurface(w, fnSlotOf(a), d, c->code == cm_exact) : help();
  if (gefuar(0, "M(g)", &g)) return grobPoints(w, g, false);
  if (gefuar(0, "M(gc)", &g, &c)) return c->code == cm_gradient ? grobPoints(w, g, true) : help();
  if (gefuar(0, "M(D)", &v)) return flatArray(w, v);
  if (gefuar(0, "M(Dc)", &v, &c)) return c->code == cm_axis ? cellAxes(w, v) : help();
  if (gefuar(0, "M(X)", &any)) return chemicalAtoms(w, static_cast<const S_VAPTAY*>(any));
  if (gefuar(0, "D(miii)", &any, &i, &j, &k)) return gridPoint(w, static_cast<const S_VAMP*>(any), i, j, k);
  return help();
}
