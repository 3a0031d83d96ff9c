// The dielectric boundary of the boundary-element electrostatics: building
// it from the skin surface (elements merged into 1 A cells, lumped and
// exact surface atoms, the dense system matrix), the preconditioned
// biconjugate-gradient solver, the solvation and Coulomb energies of the
// current object, and its release.
#include "engine/forcefield/energy/bem.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/varfree.h"  // free_mt
#include "engine/util/vkalloc.h"

namespace bem {

const double kInvTwoPi = 0.15915494309189535;
const double kSqrtPi = 1.7724538509055159;
const double kSolvationFactor = 166.0;  // half the electrostatic constant
const double kCoulombFactor = 332.0;
const double kLumpedScale = 1.05;      // all atoms lumped: the solvation energy's correction
const double kFarEnergy2 = 100.0;      // beyond 10 A an atom's charge sits at its summary element
const double kCellShift = 0.008;       // outward shift of a merged cell, per element sign
const int kMostIterations = 101;
const double kStopError = 0.001;

// Reads the two constants afresh on each call, so a changed setting affects the next energy but
// not a matrix already filled. With the defaults 4 and 78.5, f = 74.5 / 82.5 / (2 pi) = 0.1437 and
// e = -0.1437; equal constants make both 0.
Dielectric dielectric() {
  Dielectric d;
  d.ei = settingReal("dielConst", 4.0);
  d.eo = settingReal("dielConstExtern", 78.5);
  d.f = (d.eo - d.ei) * kInvTwoPi / (d.ei + d.eo);
  d.e = -d.f;
  return d;
}

double length(const S_FLVECT& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }

// The elements of merged surface atom k run from firstElement(k) to its
// summary element endElement(k) (excluded).
int firstElement(int k) { return BU_ATOM_BLOCK * k; }
// After compact the sign of buix marks an exact atom and the magnitude is the end index. Compact
// keeps only atoms with at least one element, so the end is never 0 and the sign is unambiguous
// even for atom 0.
int endElement(int k) { return std::abs(sh->buix[k]); }
bool isExact(int k) { return sh->buix[k] < 0; }

// An unknown code yields a shared dummy value, so callers can write through the result without a
// null test.
double* termValue(const char* code) {
  for (S_TERM* t = sh->terms; t && t->code && *t->code; t++)
    if (!std::strcmp(t->code, code)) return &t->val;
  static double unused;
  return &unused;
}

// The surface atoms of the current object in chain order (the atoms with
// the surface bit), at most nbuat of them.
std::vector<S_AT*> surfaceAtoms() {
  std::vector<S_AT*> atoms;
  const uint32_t bit = slotBit(BU_SURFACE_BIT);
  // The k-th atom collected here belongs to element block k; the pairing rests on chain order
  // alone.
  for (S_AT* a = sh->cuob ? obFirstAtom(sh->cuob) : nullptr; a && static_cast<int>(atoms.size()) < sh->nbuat; a = a->next)
    if (a->selMask & bit) atoms.push_back(a);
  return atoms;
}

// ---- merging the skin surface's elements into cells

struct Cell {
  // While elements are collected p, n and v are plain sums; count turns p into a mean, and sign is
  // the number of positive elements minus the number of negative ones.
  long long key;
  double p[3], n[3];
  double v;
  int count, sign;
};

// Merges the elements of surface atom k (block at 600 k) into cells of
// 1 A cubes and puts a fresh summary element behind them. 0 after [3132].
int mergeAtom(int k, double radius, double probe) {
  // Merges in place: the first pass finds the box, the second sums all elements into local cells,
  // and only then are the results written over the start of the block. The second pass must be
  // complete before the writing starts, since it still reads the old elements.
  const int first = BU_SURFACE_BLOCK * k, end = sh->buix[k];
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (int e = first; e < end; e++) {
    const float c[3] = {sh->cobuun[e].x, sh->cobuun[e].y, sh->cobuun[e].z};
    for (int i = 0; i < 3; i++) lo[i] = std::fmin(lo[i], c[i]), hi[i] = std::fmax(hi[i], c[i]);
  }
  // Cells along x and y: the last cube index plus one, so that cubes at
  // the far edge get keys of their own.
  const long long nx = static_cast<long long>(std::floor(hi[0] - lo[0])) + 1;
  const long long ny = static_cast<long long>(std::floor(hi[1] - lo[1])) + 1;
  Cell cells[BU_MAX_CELLS];
  int nCells = 0;
  for (int e = first; e < end; e++) {
    const S_FLVECT& p = sh->cobuun[e];
    long long gx = static_cast<long long>(std::floor(p.x - lo[0]));
    long long gy = static_cast<long long>(std::floor(p.y - lo[1]));
    long long gz = static_cast<long long>(std::floor(p.z - lo[2]));
    // Numbers the cubes row by row. In a box of 2.3 by 1.4 A, nx is 3 and ny is 2, so cube (2, 1,
    // 1) gets 2 + (1 + 1 * 2) * 3 = 11, a key no other cube shares.
    long long key = gx + (gy + gz * ny) * nx;
    int c = 0;
    while (c < nCells && cells[c].key != key) c++;
    if (c == nCells) {
      if (nCells == BU_MAX_CELLS) return wrer("[3132]  too many full cubes");
      cells[c] = Cell{key, {0, 0, 0}, {0, 0, 0}, 0, 0, 0};
      nCells++;
    }
    Cell& cell = cells[c];
    const S_FLVECT& m = sh->nrbuun[e];
    cell.p[0] += p.x, cell.p[1] += p.y, cell.p[2] += p.z;
    cell.n[0] += m.x, cell.n[1] += m.y, cell.n[2] += m.z;
    cell.v += sh->buel[e];
    cell.count++;
    cell.sign += sh->buel[e] > 0 ? 1 : sh->buel[e] < 0 ? -1 : 0;
  }
  double mean[3] = {0, 0, 0}, nsum[3] = {0, 0, 0}, area = 0;
  for (int c = 0; c < nCells; c++) {
    Cell& cell = cells[c];
    double p[3], n[3];
    for (int i = 0; i < 3; i++) p[i] = cell.p[i] / cell.count, n[i] = cell.n[i];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0) {
      // The cell's centre lies inside the curved patch: move it out, more
      // for convex patches, along its lengthened normal.
      double g = (cell.sign + 2) * kCellShift * (radius / probe) / len;
      // The normal is lengthened first, and the shift then uses the longer one. With sign 3,
      // radius equal to probe and len 2, g = 5 * 0.008 / 2 = 0.02: the normal grows to 2.04 and
      // the centre moves 0.0408 A. A sign below -2 makes g negative and moves the centre inwards.
      for (int i = 0; i < 3; i++) n[i] *= 1 + g, p[i] += g * n[i];
    }
    // The sign is taken out before the power, because pow of a negative base with exponent 1.5 is
    // NaN. A sum of 4 gives 8 * 1.7725 = 14.18, and -4 gives -14.18.
    double v = cell.v > 0 ? std::pow(cell.v, 1.5) * kSqrtPi : -std::pow(-cell.v, 1.5) * kSqrtPi;
    const int e = first + c;
    sh->cobuun[e] = {float(p[0]), float(p[1]), float(p[2])};
    sh->nrbuun[e] = {float(n[0]), float(n[1]), float(n[2])};
    sh->buel[e] = float(v);
    for (int i = 0; i < 3; i++) mean[i] += p[i] / nCells, nsum[i] += float(n[i]);
    // A normal's length serves as the element's area. The lengths are added one by one, since the
    // length of the summed normal would be smaller on a curved patch.
    area += length(sh->nrbuun[e]);
  }
  const int s = first + nCells;
  sh->cobuun[s] = {float(mean[0]), float(mean[1]), float(mean[2])};
  sh->nrbuun[s] = {float(nsum[0]), float(nsum[1]), float(nsum[2])};
  sh->buel[s] = float(area);
  // From here on the block ends at its summary element, which loops over the elements leave out.
  // In the summary buel holds the total area, not the curvature value it holds in the elements
  // before it.
  sh->buix[k] = s;
  return 1;
}

// Sums the area vectors, which cancel on a closed surface, so buildBoundary can print the total
// before and after merging. It finds a block's start by division, for example 1237 / 600 * 600 =
// 1200, and so works only before compact changes the spacing.
void totalNormal() {
  double t[3] = {0, 0, 0};
  for (int k = 0; k < sh->nbuat; k++)
    for (int e = (sh->buix[k] / BU_SURFACE_BLOCK) * BU_SURFACE_BLOCK; e < sh->buix[k]; e++)
      t[0] += sh->nrbuun[e].x, t[1] += sh->nrbuun[e].y, t[2] += sh->nrbuun[e].z;
  wrou(" Total nr %f %f %f\n", t[0], t[1], t[2]);
}

// Moves every kept atom's block from 600 k to 100 j and numbers the
// unknowns; atoms without elements leave the surface.
void compact(const std::vector<S_AT*>& atoms) {
  int j = 0;
  sh->nsfel = 0;
  for (int k = 0; k < sh->nbuat; k++) {
    // A block whose end equals its start is empty. Clearing the atom's surface bit keeps later
    // walks along the chain in step with the renumbered blocks.
    const int first = BU_SURFACE_BLOCK * k, n = sh->buix[k] - first;
    if (n <= 0) {
      atoms[k]->selMask &= ~slotBit(BU_SURFACE_BIT);
      continue;
    }
    const int to = BU_ATOM_BLOCK * j;
    // The target never lies behind the source, as j <= k, so blocks still to be read stay intact;
    // source and target can overlap, hence memmove. The count n + 1 takes the summary element
    // along.
    std::memmove(&sh->cobuun[to], &sh->cobuun[first], sizeof(S_FLVECT) * (n + 1));
    std::memmove(&sh->nrbuun[to], &sh->nrbuun[first], sizeof(S_FLVECT) * (n + 1));
    std::memmove(&sh->buel[to], &sh->buel[first], sizeof(float) * (n + 1));
    const bool exact = sh->ms_exact && (atoms[k]->selMask & sh->ms_exact);
    sh->buix[j] = exact ? -(to + n) : to + n;
    // An exact atom has one unknown per element, a lumped atom a single one. Three atoms with 5, 8
    // and 12 elements give 25 unknowns when exact and 3 when lumped.
    sh->nsfel += exact ? n : 1;
    j++;
  }
  sh->nbuat = j;
}

// ---- the system matrix

// (r.na) |nb| / |r|^3 for r = pa - pb; 0 for coincident points.
double field(int a, int b, double nb) {
  // The normal of a is not of unit length, so the result is already weighted with a's own area;
  // the caller passes b's area as nb and multiplies by the dielectric factor.
  const S_FLVECT &pa = sh->cobuun[a], &pb = sh->cobuun[b], &na = sh->nrbuun[a];
  double rx = double(pa.x) - pb.x, ry = double(pa.y) - pb.y, rz = double(pa.z) - pb.z;
  double r2 = rx * rx + ry * ry + rz * rz;
  if (r2 <= 0) return 0;
  return (rx * na.x + ry * na.y + rz * na.z) * nb / (r2 * std::sqrt(r2));
}

// Rows belong to the element or atom that receives the field, columns to the one that causes it.
// Exact atoms get element by element entries, lumped atoms one entry per pair. unknown[k] is the
// first row and column of atom k.
void fillMatrix(const std::vector<int>& unknown, double cutoff) {
  const Dielectric d = dielectric();
  float** m = sh->bumt;
  std::vector<double> area(BU_ATOM_BLOCK * static_cast<size_t>(sh->nbuat));
  for (size_t e = 0; e < area.size(); e++) area[e] = length(sh->nrbuun[e]);
  for (int k = 0; k < sh->nbuat; k++) {
    const int ka = firstElement(k), ke = endElement(k), u = unknown[k];
    for (int l = 0; l < sh->nbuat; l++) {
      const int la = firstElement(l), le = endElement(l), w = unknown[l];
      if (isExact(k)) {
        for (int a = ka; a < ke; a++)
          for (int b = la; b < le; b++)
            m[u + a - ka][w + b - la] = float(k == l && a == b ? d.f * sh->buel[a] : d.f * field(a, b, area[b]));
        continue;
      }
      // The diagonal of a lumped atom can't be set here; it follows from the column sum once all
      // rows are there.
      if (k == l) continue;
      const S_FLVECT &ps = sh->cobuun[ke], &ns = sh->nrbuun[ke], &pt = sh->cobuun[le];
      double rx = double(ps.x) - pt.x, ry = double(ps.y) - pt.y, rz = double(ps.z) - pt.z;
      double r2 = rx * rx + ry * ry + rz * rz;
      // Distant pairs use the summary elements alone: the summed normal of k and the total area of
      // l. Nearer pairs are summed over all their elements.
      if (r2 > cutoff * cutoff) {
        m[u][w] = float(d.f * (rx * ns.x + ry * ns.y + rz * ns.z) * sh->buel[le] / (r2 * std::sqrt(r2)));
        continue;
      }
      double s = 0;
      for (int a = ka; a < ke; a++) {
        const S_FLVECT &pa = sh->cobuun[a], &na = sh->nrbuun[a];
        for (int b = la; b < le; b++) {
          const S_FLVECT& pb = sh->cobuun[b];
          double x = double(pa.x) - pb.x, y = double(pa.y) - pb.y, z = double(pa.z) - pb.z;
          // Limits the denominator to a distance of 0.1 A, so that nearly touching elements don't
          // dominate the sum. At 0.05 A the squared distance 0.0025 becomes 0.01 and the divisor
          // 0.001.
          double q = std::fmax(0.01, x * x + y * y + z * z);
          s += (x * na.x + y * na.y + z * na.z) * area[b] / (q * std::sqrt(q));
        }
      }
      m[u][w] = float(d.f * s);
    }
    // The area is added after the loop over l, because that loop assigns the diagonal and would
    // overwrite it.
    if (isExact(k))
      for (int a = ka; a < ke; a++) m[u + a - ka][u + a - ka] += float(area[a]);
  }
  // Every lumped column sums to 2 A eo / (ei + eo).
  for (int k = 0; k < sh->nbuat; k++) {
    if (isExact(k)) continue;
    const int u = unknown[k];
    double s = 0;
    for (int v = 0; v < sh->nsfel; v++)
      if (v != u) s += m[v][u];
    // With the default constants the column of an atom of area 20 must sum to 2 * 20 * 78.5 / 82.5
    // = 38.06; if the other rows add up to 15, the diagonal becomes 23.06.
    m[u][u] = float(2 * sh->buel[endElement(k)] * d.eo / (d.eo + d.ei) - s);
  }
}

// One line per element of every lumped atom (its number from 1, position,
// normal). Page input writes only into the viewer's private directory.
int writeBoundaryFile() {
  std::string path = "boundary.dat";
  if (pageInput()) {
    if (!*pagePrivateDir() && !pageMakePrivateDir()) return wrer("[3136] can't open file boundary.dat");
    // The directory is put in front before the permission test, so the test sees the very path
    // that is opened.
    path = std::string(pagePrivateDir()) + path;
    if (!pageMayWrite(path.c_str())) return 0;
  }
  FILE* fp = std::fopen(path.c_str(), "w");
  if (!fp) return wrer("[3136] can't open file boundary.dat");
  for (int k = 0; k < sh->nbuat; k++) {
    if (isExact(k)) continue;
    for (int e = firstElement(k); e < endElement(k); e++)
      std::fprintf(fp, " %d %f %f %f %f %f %f\n", k + 1, sh->cobuun[e].x, sh->cobuun[e].y, sh->cobuun[e].z,
                   sh->nrbuun[e].x, sh->nrbuun[e].y, sh->nrbuun[e].z);
  }
  std::fclose(fp);
  return 1;
}

}  // namespace bem

// Releases the whole boundary and leaves null pointers and zero counts, so it can be called
// repeatedly, without a boundary or without a shell. It returns 1 even during clean-up after an
// error; failing callers therefore return their own 0 after it.
int dtBoundary() {
  if (!sh) return 1;
  free(sh->cobuun);
  free(sh->nrbuun);
  free(sh->buel);
  free(sh->buix);
  if (sh->bumt) free_mt(sh->bumt);
  free(sh->buunve);
  free(sh->fu);
  sh->cobuun = sh->nrbuun = nullptr;
  sh->buel = nullptr;
  sh->buix = nullptr;
  sh->bumt = nullptr;
  sh->buunve = nullptr;
  sh->fu = nullptr;
  sh->fuPoints = 0;
  sh->nbuat = sh->nsfel = 0;
  sh->vx_fast = 0;
  return 1;
}

int mkbuun(int slot, int exactSlot) {
  // Must come before the flag is set, as the release resets vx_fast to 0.
  dtBoundary();
  sh->vx_fast = 1;
  // A negative exactSlot means that all surface atoms are lumped.
  sh->ms_exact = exactSlot >= 0 ? slotBit(exactSlot) : 0;
  // Without an object the skin would be empty and the system of size 0.
  if (vknoob()) return 0;
  if (!mkmlsf(slot, slot, 119, 0)) return dtBoundary(), 0;
  return bem::buildBoundary();
}

// Merges, compacts, checks the size, then allocates and fills the matrix. Each failure releases
// everything built so far, so no half-made boundary is left for en_bem.
int bem::buildBoundary() {
  using namespace bem;
  const bool info = settingOn("l_info");
  if (info) totalNormal();
  // Collected before compact, which lowers nbuat and clears surface bits; mergeAtom and compact
  // both index this list by the old block number.
  std::vector<S_AT*> atoms = surfaceAtoms();
  // A block with a single element isn't merged; compact copies it together with the entry already
  // behind it.
  for (int k = 0; k < sh->nbuat; k++)
    if (sh->buix[k] - BU_SURFACE_BLOCK * k > 1 && !mergeAtom(k, atomVdwRadius(atoms[k]), sh->sfProbe))
      return dtBoundary(), 0;
  if (info) totalNormal();
  compact(atoms);
  if (info) {
    wrou(" Info> new number of surface atoms = %d\n", sh->nbuat);
    if (sh->ms_exact) wrou(" Info> number of surface elements = %d\n", sh->nsfel);
  }
  if (sh->nbuat > BU_MAX_SURFACE_ATOMS) {
    wrer("[3133] too many surface atoms (%d)", sh->nbuat);
    return dtBoundary(), 0;
  }
  // Shrinks the arrays to 100 places per atom, which is possible only after compact has moved the
  // blocks together.
  const long long kept = static_cast<long long>(BU_ATOM_BLOCK) * sh->nbuat;
  if (!NREALLOC(sh->cobuun, S_FLVECT, kept) || !NREALLOC(sh->nrbuun, S_FLVECT, kept)) return dtBoundary(), 0;
  // The system couples exact with exact and lumped with lumped atoms only.
  int exact = 0;
  for (int k = 0; k < sh->nbuat; k++) exact += isExact(k);
  if (exact && exact < sh->nbuat) {
    wrer("[3134] not implemented");
    wrer("[3135] not impemented");
    return dtBoundary(), 0;
  }
  std::vector<int> unknown(sh->nbuat);
  for (int k = 0, u = 0; k < sh->nbuat; k++) {
    // The running sum gives each atom its first unknown: exact atoms with 5, 8 and 12 elements
    // start at 0, 5 and 13, lumped atoms at 0, 1 and 2.
    unknown[k] = u;
    u += isExact(k) ? endElement(k) - firstElement(k) : 1;
  }
  sh->bumt = reinterpret_cast<float**>(new_mt(sh->nsfel, sh->nsfel, sizeof(float)));
  if (!sh->bumt) return dtBoundary(), 0;
  for (int u = 0; u < sh->nsfel; u++) std::memset(sh->bumt[u], 0, sizeof(float) * sh->nsfel);
  // The half Angstrom is added to the setting, so the default cutoff for element sums is 8 A.
  fillMatrix(unknown, settingReal("vwCutoff", 7.5) + 0.5);
  if (settingOn("l_bug") && !writeBoundaryFile()) return dtBoundary(), 0;
  return 1;
}

// ---- the solver

void atimes(const double* x, double* y, int n, int transposed) {
  // Computes y = A x, or y = A^T x when transposed. Both forms walk the matrix row by row; the
  // transposed one adds into y and so has to clear it first. x and y must not overlap.
  float** m = sh->bumt;
  if (transposed) {
    for (int i = 0; i < n; i++) y[i] = 0;
    for (int j = 0; j < n; j++) {
      const float* row = m[j];
      const double xj = x[j];
      for (int i = 0; i < n; i++) y[i] += row[i] * xj;
    }
    return;
  }
  for (int i = 0; i < n; i++) {
    const float* row = m[i];
    double s = 0;
    for (int j = 0; j < n; j++) s += row[j] * x[j];
    y[i] = s;
  }
}

// Preconditions with the matrix diagonal. A diagonal matrix equals its transpose, so the last
// argument is ignored; a zero on the diagonal passes the value through instead of dividing.
void asolv(const double* x, double* y, int n, int) {
  for (int i = 0; i < n; i++) y[i] = sh->bumt[i][i] != 0 ? x[i] / sh->bumt[i][i] : x[i];
}

// Kinds below 4 give the Euclidean length, others the largest magnitude, which is what pbcg asks
// for.
double snrm(const double* v, int kind, int n) {
  if (kind < 4) {
    double s = 0;
    for (int i = 0; i < n; i++) s += v[i] * v[i];
    return std::sqrt(s);
  }
  double most = 0;
  for (int i = 0; i < n; i++) most = std::fmax(most, std::fabs(v[i]));
  return most;
}

// Solves A x = b for the matrix in sh->bumt. The incoming x is ignored and replaced by b over the
// diagonal as the starting guess. If the work space can't be had, x stays as it was, and solveSign
// learns of it through sh->noMemory.
void pbcg(int n, double* x, const double* b) {
  if (n <= 0) return;
  if (n == 1) {
    x[0] = b[0] / sh->bumt[0][0];
    return;
  }
  double* work = NNEW(double, 8LL * n);
  if (!work) return;
  double *r = work, *rr = r + n, *z = rr + n, *zz = z + n, *p = zz + n, *pp = p + n, *q = pp + n, *qq = q + n;
  asolv(b, x, n, 0);
  atimes(x, r, n, 0);
  // The second residual rr starts as a copy of r and is then carried along with the transposed
  // matrix.
  for (int i = 0; i < n; i++) r[i] = b[i] - r[i], rr[i] = r[i];
  asolv(r, z, n, 0);
  double znrm = snrm(z, 4, n), rhoPrev = 1;
  const bool info = settingOn("l_info");
  for (int iter = 1; iter <= bem::kMostIterations; iter++) {
    asolv(rr, zz, n, 1);
    double rho = 0;
    for (int i = 0; i < n; i++) rho += z[i] * rr[i];
    // An exact residual (rho 0) has nothing left to correct, and a
    // vanishing denominator would only spread NaN through x.
    if (rho == 0) break;
    if (iter == 1) {
      for (int i = 0; i < n; i++) p[i] = z[i], pp[i] = zz[i];
    } else {
      double beta = rho / rhoPrev;
      for (int i = 0; i < n; i++) p[i] = beta * p[i] + z[i], pp[i] = beta * pp[i] + zz[i];
    }
    rhoPrev = rho;
    atimes(p, q, n, 0);
    double den = 0;
    for (int i = 0; i < n; i++) den += q[i] * pp[i];
    if (den == 0 || !std::isfinite(den)) break;
    double alpha = rho / den;
    atimes(pp, qq, n, 1);
    for (int i = 0; i < n; i++) x[i] += alpha * p[i], r[i] -= alpha * q[i], rr[i] -= alpha * qq[i];
    asolv(r, z, n, 0);
    double old = znrm;
    znrm = snrm(z, 4, n);
    // The error estimate divides by the change of the norm, so it is skipped when the norm has
    // hardly moved.
    if (std::fabs(old - znrm) > 1e-14 * znrm) {
      // Estimates the remaining error of x from the last step. If znrm falls from 0.2 to 0.1,
      // alpha is 0.5 and the largest p is 0.002, err is 0.001; with a largest x of 2 the relative
      // error is 0.0005 and the loop ends.
      double err = znrm / std::fabs(old - znrm) * std::fabs(alpha) * snrm(p, 4, n);
      double xnrm = snrm(x, 4, n);
      if (err <= 0.5 * xnrm) {
        err /= xnrm;
        if (info) {
          wrou(" Info> PBCG: iter=%d err=%4.1f%%\n", iter, 100 * err);
          std::fflush(sh->fpou ? sh->fpou : stdout);
        }
        if (err <= bem::kStopError) break;
      }
    }
  }
  free(work);
}

// ---- energies

namespace bem {

// Adds the field of one charge at x to the right-hand side. The normals carry the areas, so a
// lumped atom receives the sum over its elements. perAtom gives exact atoms a single unknown too;
// b must then be laid out that way.
void addField(double q, const double* x, double scale, double* b, bool perAtom) {
  for (int k = 0, u = 0; k < sh->nbuat; k++) {
    const bool own = !perAtom && isExact(k);
    for (int e = firstElement(k); e < endElement(k); e++) {
      const S_FLVECT &p = sh->cobuun[e], &n = sh->nrbuun[e];
      double rx = p.x - x[0], ry = p.y - x[1], rz = p.z - x[2];
      double r2 = rx * rx + ry * ry + rz * rz;
      if (r2 > 0) b[u] += scale * q * (rx * n.x + ry * n.y + rz * n.z) / (r2 * std::sqrt(r2));
      if (own) u++;
    }
    if (!own) u++;
  }
}

// Right-hand side of every unknown for the charges of the sign wanted
// (+1 or -1). Returns the sum of those charges.
double chargeField(const std::vector<S_AT*>& charged, int sign, double scale, double* b, bool perAtom, int n) {
  double total = 0;
  for (int u = 0; u < n; u++) b[u] = 0;
  for (S_AT* a : charged) {
    const double q = a->charge;
    // A zero charge belongs to neither sign and is skipped in both passes.
    if (!(sign > 0 ? q > 0 : q < 0)) continue;
    total += q;
    const double x[3] = {a->x, a->y, a->z};
    addField(q, x, scale, b, perAtom);
  }
  return total;
}

void listVector(const char* title, const double* v, int n) {
  wrou("%s\n", title);
  for (int i = 0; i < n; i++) wrou("%f ", v[i]);
  wrou("\n");
}

// The total induced charge sum of density times area over the elements.
double inducedCharge(const double* sigma, bool perAtom) {
  double t = 0;
  for (int k = 0, u = 0; k < sh->nbuat; k++) {
    const bool own = !perAtom && isExact(k);
    for (int e = firstElement(k); e < endElement(k); e++) {
      // For a lumped atom u stays put within the loop, so its one density is multiplied by each
      // element's area in turn.
      t += sigma[u] * length(sh->nrbuun[e]);
      if (own) u++;
    }
    if (!own) u++;
  }
  return t;
}

// Solves for the charges of one sign and scales the densities so that
// their total obeys Gauss's law; adds them to sigma. 0 after an allocation
// failure.
int solveSign(const std::vector<S_AT*>& charged, int sign, double factor, double* sigma, bool perAtom, int n) {
  // The signs are solved separately because a neutral molecule taken as a whole would have total
  // 0, and with it a correction factor of 0.
  const Dielectric d = dielectric();
  std::vector<double> b(n), x(n);
  double total = chargeField(charged, sign, factor / d.ei, b.data(), perAtom, n);
  // Without charges of this sign there is nothing to add, which counts as success.
  if (total == 0) return 1;
  const bool bug = settingOn("l_bug");
  if (bug) listVector("charge field vector:", b.data(), n);
  // Cleared first, so that an earlier allocation failure isn't taken for one in pbcg.
  sh->noMemory = 0;
  pbcg(n, x.data(), b.data());
  if (sh->noMemory) return 0;
  if (bug) listVector("charge density vector:", x.data(), n);
  double t = inducedCharge(x.data(), perAtom);
  // Scales the induced charge to -total * (eo - ei) / (ei * eo). With the default constants and
  // total 1 the target is -0.2373; if the solver's densities sum to -0.25, c is 0.949.
  double c = t != 0 ? -(total / t) * (d.eo - d.ei) / (d.ei * d.eo) : 0;
  if (settingOn("l_info")) wrou(sign > 0 ? " Positive correction> %f\n" : " Negative correction> %f\n", c);
  for (int u = 0; u < n; u++) sigma[u] += c * x[u];
  return 1;
}

// The reaction potential of the densities at x: summary elements beyond
// 10 A, elements otherwise.
double reactionAt(const double* sigma, const double* x, bool perAtom) {
  // u has to advance past an atom's unknowns in the far and the near branch alike, or all later
  // atoms would read the wrong densities. An atom whose summary is 12 A away has d2 = 144 > 100
  // and counts as one point charge.
  double phi = 0;
  for (int k = 0, u = 0; k < sh->nbuat; k++) {
    const bool own = !perAtom && isExact(k);
    const int s = endElement(k);
    const S_FLVECT& c = sh->cobuun[s];
    double dx = c.x - x[0], dy = c.y - x[1], dz = c.z - x[2];
    double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > kFarEnergy2) {
      double charge = 0;
      if (own) {
        for (int e = firstElement(k); e < s; e++) charge += sigma[u++] * length(sh->nrbuun[e]);
      } else {
        charge = sigma[u++] * sh->buel[s];
      }
      phi += charge / std::sqrt(d2);
      continue;
    }
    for (int e = firstElement(k); e < s; e++) {
      const S_FLVECT& p = sh->cobuun[e];
      double rx = p.x - x[0], ry = p.y - x[1], rz = p.z - x[2];
      double r = std::sqrt(rx * rx + ry * ry + rz * rz);
      if (r > 0) phi += sigma[u] * length(sh->nrbuun[e]) / r;
      if (own) u++;
    }
    if (!own) u++;
  }
  return phi;
}

// An atom must carry all bits of mask, here the selection's bit and bit 0.
std::vector<S_AT*> atomsOf(unsigned mask) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = sh->cuob ? obFirstAtom(sh->cuob) : nullptr; a; a = a->next)
    if ((a->selMask & mask) == mask) atoms.push_back(a);
  return atoms;
}

// Each pair is visited once, as j starts behind i, even when both atoms are in both selections. At
// ei = 4, charges 0.5 and -0.5 at 5 A give 332 / 4 * (-0.25 / 5) = -4.15.
double coulomb(double ei) {
  const uint32_t c = slotBit(sh->slat1) | 1u, bset = slotBit(sh->slat2) | 1u;
  double s = 0;
  for (S_AT* i = sh->cuob ? obFirstAtom(sh->cuob) : nullptr; i; i = i->next) {
    if (!(i->selMask & 1u) || isVirtual(i)) continue;
    const bool ic = (i->selMask & c) == c, ib = (i->selMask & bset) == bset;
    if (!ic && !ib) continue;
    for (S_AT* j = i->next; j; j = j->next) {
      if (isVirtual(j)) continue;
      const bool jc = (j->selMask & c) == c, jb = (j->selMask & bset) == bset;
      if (!((ic && jb) || (ib && jc))) continue;
      double dx = i->x - j->x, dy = i->y - j->y, dz = i->z - j->z;
      double r = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (r > 0) s += double(i->charge) * j->charge / r;
    }
  }
  return kCoulombFactor / ei * s;
}

}  // namespace bem

// Puts solvation plus Coulomb energy into the term "el", but only the solvation part into r_out
// and the surface area into r_2out. The charges of the solvation part come from slat1 alone; slat2
// matters only for the Coulomb pairs. Without a boundary the Coulomb part is still computed.
int en_bem(int store) {
  using namespace bem;
  const Dielectric d = dielectric();
  const bool info = settingOn("l_info");
  double* el = termValue("el");
  // Reset before the first exit, so a refused or failed run doesn't leave the results of an
  // earlier one.
  setSettingReal("r_out", 0);
  setSettingReal("r_2out", 0);
  *el = 0;
  if (sh->bumt && !sh->vx_fast) return wrer(BU_INVERTED);
  if (d.ei == d.eo) {
    if (info) wrou(" Info> dielConst==dielConstExtern, only Coulomb term will be calculated\n");
  } else if (sh->bumt && sh->nsfel > 0) {
    const unsigned mask = slotBit(sh->slat1) | 1u;
    std::vector<S_AT*> charged = atomsOf(mask);
    const int n = sh->nsfel;
    std::vector<double> sigma(n, 0.0);
    // Both calls add to the same sigma, which therefore starts at zero.
    if (!solveSign(charged, 1, d.e, sigma.data(), false, n) || !solveSign(charged, -1, d.e, sigma.data(), false, n))
      return 0;
    double qsum = 0;
    bool anyCharge = false;
    // anyCharge is kept apart from qsum, since the charges of a neutral selection cancel but still
    // have a solvation energy.
    for (S_AT* a : charged) qsum += a->charge, anyCharge |= a->charge != 0;
    if (anyCharge) {
      double u = 0;
      for (S_AT* a : charged) {
        if (a->charge == 0) continue;
        const double x[3] = {a->x, a->y, a->z};
        u += a->charge * reactionAt(sigma.data(), x, false);
      }
      double solv = kSolvationFactor * u;
      // Equal counts mean one unknown per surface atom, as when all atoms are lumped.
      if (sh->nbuat == sh->nsfel) solv *= kLumpedScale;
      if (info) wrou(" Solvation energy      = %f (r_out)\n", solv);
      *el = solv;
      setSettingReal("r_out", solv);
    }
    // Induced charge per surface atom, stored on the charged atoms.
    const uint32_t surface = slotBit(BU_SURFACE_BIT);
    std::vector<double> atomCharge(sh->nbuat, 0.0);
    for (int k = 0, u = 0; k < sh->nbuat; k++) {
      if (isExact(k)) {
        for (int e = firstElement(k); e < endElement(k); e++) atomCharge[k] += sigma[u++] * length(sh->nrbuun[e]);
      } else {
        atomCharge[k] = sigma[u++] * sh->buel[endElement(k)];
      }
    }
    int k = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      const bool onSurface = (a->selMask & surface) && k < sh->nbuat;
      if ((a->selMask & mask) == mask) a->brad = store && onSurface ? float(d.ei * atomCharge[k]) : 0.0f;
      // k counts surface atoms in chain order, which matches the blocks because compact cleared
      // the bit of dropped atoms. It advances for atoms outside the selection too.
      if (onSurface) k++;
    }
    double area = 0, induced = 0;
    for (int j = 0; j < sh->nbuat; j++) {
      for (int e = firstElement(j); e < endElement(j); e++) area += length(sh->nrbuun[e]);
      // Multiplied by ei for the listing, the sum can be compared with the atomic charge: when
      // both sign corrections have taken effect it is -qsum * (1 - ei / eo), or -0.949 qsum with
      // the defaults.
      induced += atomCharge[j];
    }
    setSettingReal("r_2out", area);
    if (info) {
      wrou(" Total envelope area   = %f (r_2out)\n", area);
      if (anyCharge) {
        wrou(" Total envelope charge = %f\n", d.ei * induced);
        wrou(" Total atomic charge   = %f\n", qsum);
      }
    }
  }
  const double ec = coulomb(d.ei);
  if (info) wrou(" Coulomb energy        = %f\n", ec);
  *el += ec;
  return 1;
}
