// The dot surface (mkdtsf): every atom a sphere of its van der Waals
// radius plus the probe vwExpand, carrying one of the eight unit-sphere dot
// sets chosen so that the dot density per area is about the same for all
// atoms; a dot is accessible when no neighbouring sphere holds it. The
// modes count the accessible dots into per-atom areas and the area and
// volume sums (area, volume, born on spheres deepened by mimelDepth, hbond
// on the lone-pair spheres of acceptors), stamp a Gaussian mark of every
// accessible dot into the current map (grid), return the dots (matrix) or
// draw them into per-atom display lists (display).
#include "engine/forcefield/surface/dotsurface_services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/cube.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/acceptors.h"  // calcAcceptorParams
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objgeom.h"    // aftoco
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"         // the dot-surface registry
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/unitsphere.h"

const DotListSink* dotListSink = nullptr;

namespace dotsurface {

enum { kMaxBig = 299, kMaxNeighbours = 4000, kMaxKernelHalf = 64, kMaxDotAtoms = 10000, kFirstDotList = 91 };

// One call's radii, the mode's state and its sums.
struct Frame {
  int mode = 0;
  bool born = false, grid = false, matrix = false, hbond = false, display = false, counts = true;
  int freeFrom = 0;                 // display: registry search start
  double dotSize = 3, lineWidth = 2;
  bool relative = false, sameMolecule = false;
  uint32_t selMask = 0, envMask = 0;
  int level = 1;                    // density level 1 .. 8
  double mimel = 0;                 // added to the dot sphere in the born mode
  std::vector<double> r, r2;        // per type: radius + probe and its square
  double areaSum = 0, volumeSum = 0;
  // grid mode: the map and its kernel of (2h + 1)^3 values
  S_VAMP* map = nullptr;
  int h = -1;
  std::vector<float> kernel;
  // matrix mode: the count word, then up to capacity triples
  float* dots = nullptr;
  long long ndots = 0, capacity = 0;
};

// Values (four floats per point) of dot set k.
long long setValues(int k) { return sh->unitSphereSet[k + 1] - sh->unitSphereSet[k]; }

int typeOf(const S_AT* a) {
  const int t = a->code ? a->code->vdwType : 0;
  return t > 0 && t < sh->nvwty ? t : 0;
}

// Radii of every type; [2063] when there is none or all are zero.
int radii(Frame& f, double probe) {
  const bool ecep = settingOn("l_ecep");
  f.r.assign(sh->vwty && sh->nvwty > 0 ? sh->nvwty : 0, 0.0);
  f.r2.assign(f.r.size(), 0.0);
  double sum = 0;
  for (size_t t = 0; t < f.r.size(); t++) {
    const S_VWTY& w = sh->vwty[t];
    f.r[t] = (ecep ? w.rvw : w.rel) + probe;
    f.r2[t] = f.r[t] * f.r[t];
    sum += w.rvw;
  }
  if (f.r.empty() || !(sum >= 1.1754943508222875e-38))
    return wrer("[2063]  all vw-radii appear to be equal to 0. correct your vek.vwt file");
  return 1;
}

// The Gaussian of the grid mode, width 2 waterRadius in map steps along x.
// A step of zero or one so fine that the kernel would reach more than
// kMaxKernelHalf nodes each way is refused: the kernel's size follows it.
int gridKernel(Frame& f) {
  // Without a current map there is nothing to mark.
  f.map = sh->currentMap;
  if (!f.map || !f.map->fi || !f.map->grid || f.map->bytes < 1024) return 1;
  const int32_t* hd = static_cast<const int32_t*>(f.map->fi);
  const float* hf = static_cast<const float*>(f.map->fi);
  const double step = hd[7] > 0 ? hf[10] / hd[7] : 0;
  const double w = step > 0 ? 2 * settingReal("waterRadius", 1.4) / step : 0;
  if (!(step > 0) || !std::isfinite(w) || w > kMaxKernelHalf)
    return wrer("mkdtsf: the grid step of the current map is out of range");
  f.h = static_cast<int>(std::rint(w)) - 1;
  if (f.h < 0) return 1;  // no kernel: the map stays as it is
  const int n = 2 * f.h + 1;
  f.kernel.resize(static_cast<size_t>(n) * n * n);
  const double s2 = (w / 2) * (w / 2);
  size_t p = 0;
  for (int k = -f.h; k <= f.h; k++)
    for (int j = -f.h; j <= f.h; j++)
      for (int i = -f.h; i <= f.h; i++) f.kernel[p++] = static_cast<float>(std::exp(-(i * i + j * j + k * k) / s2));
  return 1;
}

// Lowers the map around the dot's nearest node to minus the kernel.
void stamp(const Frame& f, const double* q) {
  if (f.h < 0) return;
  int32_t* hd = static_cast<int32_t*>(f.map->fi);
  const float* hf = static_cast<const float*>(f.map->fi);
  const long long n[3] = {hd[0], hd[1], hd[2]};
  double g[3];
  for (int a = 0; a < 3; a++) {
    const double step = hd[7 + a] > 0 ? hf[10 + a] / hd[7 + a] : 0;
    if (!(step > 0)) return;
    g[a] = static_cast<float>(q[a] / step);
  }
  double c[3];  // column, row, section coordinates
  for (int a = 0; a < 3; a++) {
    const int axis = hd[16 + a];
    if (axis < 1 || axis > 3) return;
    c[a] = g[axis - 1] - hd[4 + a];
    if (!(c[a] > 0 && c[a] < n[a])) return;
  }
  // A header that claims more values than the block holds stamps nothing.
  if (n[0] * n[1] * n[2] * 4 + 1024 > f.map->bytes) return;
  const long long c0 = std::llrint(c[0]), r0 = std::llrint(c[1]), s0 = std::llrint(c[2]);
  const int w = 2 * f.h + 1;
  float* v = f.map->grid;
  for (int k = -f.h; k <= f.h; k++) {
    const long long s = s0 + k;
    if (s < 0 || s >= n[2]) continue;
    for (int j = -f.h; j <= f.h; j++) {
      const long long r = r0 + j;
      if (r < 0 || r >= n[1]) continue;
      for (int i = -f.h; i <= f.h; i++) {
        const long long col = c0 + i;
        if (col < 0 || col >= n[0]) continue;
        const float m = -f.kernel[static_cast<size_t>(((k + f.h) * w + (j + f.h)) * w + (i + f.h))];
        float& x = v[(s * n[1] + r) * n[0] + col];
        if (m < x) x = m;
      }
    }
  }
}

double dist2(const S_AT* a, const double* p) {
  const double dx = a->x - p[0], dy = a->y - p[1], dz = a->z - p[2];
  return dx * dx + dy * dy + dz * dz;
}

const S_ML* moleculeOf(const S_AT* a) { return a->re ? a->re->ml : nullptr; }

// One object's big atoms, the largest other radius and the dot set of
// every type.
struct ObjectFrame {
  S_OB* ob = nullptr;
  double T = 0, H = 0;
  std::vector<S_AT*> big;
  std::vector<int> set;  // per type
  S_CUBE grid{};
  bool haveGrid = false;
  ~ObjectFrame() {
    if (haveGrid) bfree(grid.cells);
  }
};

// The mean van der Waals radius of the object's real atoms in slot 0;
// not a number when there is none, so that no atom gets dots. It is
// worked out at every call: a cached NaN would block the object for good.
double meanRadius(const S_OB* ob) {
  double sum = 0;
  long long n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if ((a->selMask & 1u) && !isVirtual(a)) {
      const int t = typeOf(a);
      sum += t ? sh->vwty[t].rvw : 0;
      n++;
    }
  return n ? sum / static_cast<double>(n) : std::nan("");
}

int prepareObject(const Frame& f, ObjectFrame& o, double probe) {
  o.T = 2.5 * (meanRadius(o.ob) + probe);
  for (S_AT* a = obFirstAtom(o.ob); a; a = a->next) {
    const int t = typeOf(a);
    if (!t) continue;
    if (f.r[t] > o.T) {
      if (static_cast<int>(o.big.size()) >= kMaxBig) return wrer("[2064] too many big atoms");
      o.big.push_back(a);
    } else if (f.r[t] > o.H) {
      o.H = f.r[t];
    }
  }
  if (f.born) o.H += f.mimel;
  // The largest atom gets set level - 1; smaller ones keep its density.
  const long long V = setValues(f.level - 1);
  o.set.assign(f.r.size(), 0);
  for (size_t t = 0; t < f.r.size(); t++) {
    const double v = o.H > 0 ? std::floor(f.r2[t] * static_cast<double>(V) / (o.H * o.H)) : 0;
    if (!(v > static_cast<double>(setValues(0)))) continue;
    int k = 1;
    while (k < f.level && static_cast<double>(setValues(k)) < v) k++;
    o.set[t] = k < UNGB_SETS ? k : UNGB_SETS - 1;
  }
  if (!o.big.empty() && settingOn("l_warn"))
    wrwarn(" Warning> [235] mkdtsf: %d 'big' atoms\n", static_cast<int>(o.big.size()));
  if (!(o.H > 0)) return 1;  // no atom of an ordinary size: nothing gets dots
  if (!cubeGrid(o.ob, static_cast<float>(2 * o.H), &o.grid)) return 0;
  o.haveGrid = true;
  return 1;
}

bool inEnv(const Frame& f, const S_AT* x) { return (x->selMask & f.envMask) == f.envMask; }

bool mayHide(const Frame& f, const S_AT* x, const S_AT* a) {
  return inEnv(f, x) && typeOf(x) && (!f.sameMolecule || moleculeOf(x) == moleculeOf(a));
}

int tooDense(S_AT* a) {
  return wrer("[2066] too dense protein around atom %s . Analyze generated conformations\n and make sure "
              "that soft vw is not used with the \"el\" term",
              atst(a));
}

// The bonded prefix of atom a's list: (hbond) the acceptor itself, its
// bonded atoms with a type, and the atoms of its extra neighbour list with
// a hydration type; all in the environment. Their count.
int bondedPrefix(const Frame& f, S_AT* a, bool self, std::vector<S_AT*>& list) {
  list.clear();
  if (self) list.push_back(a);
  for (S_AT** b = a->nb; b && *b; b++)
    if (inEnv(f, *b) && typeOf(*b)) list.push_back(*b);
  if (a->vk)
    for (S_AT** b = a->vk->c2; b && *b; b++)
      if (inEnv(f, *b) && (*b)->code && (*b)->code->hydrationType) list.push_back(*b);
  return static_cast<int>(list.size());
}

// The rest of the list of a sphere at c of radius ra of atom a: big atoms
// and the atoms of the 27 cells around c. -1: the sphere lies inside a big
// atom; 0 after [2066].
int neighbours(const Frame& f, const ObjectFrame& o, S_AT* a, const double* c, double ra, std::vector<S_AT*>& list) {
  for (S_AT* b : o.big) {
    const double d2 = dist2(b, c), rb = f.r[typeOf(b)];
    if (d2 < (rb - ra) * (rb - ra)) return -1;
    if (d2 < (rb + ra) * (rb + ra) && (!f.sameMolecule || moleculeOf(b) == moleculeOf(a))) list.push_back(b);
  }
  if (static_cast<int>(list.size()) > kMaxNeighbours) return tooDense(a);
  int cell[3];
  cubeCell(o.grid, c, cell);
  const S_CUBE& g = o.grid;
  for (int k = std::max(cell[2] - 1, 0); k <= std::min(cell[2] + 1, g.n[2] - 1); k++)
    for (int j = std::max(cell[1] - 1, 0); j <= std::min(cell[1] + 1, g.n[1] - 1); j++)
      for (int i = std::max(cell[0] - 1, 0); i <= std::min(cell[0] + 1, g.n[0] - 1); i++) {
        void* const* p = g.cells + (i + static_cast<long long>(g.n[0]) * (j + static_cast<long long>(g.n[1]) * k)) * g.natcb;
        const long long count = cubeCount(p);
        for (long long m = 1; m <= count; m++) {
          S_AT* x = static_cast<S_AT*>(p[m]);
          if (x == a || !mayHide(f, x, a)) continue;
          const double rx = f.r[typeOf(x)];
          if (!(dist2(x, c) < (rx + ra) * (rx + ra))) continue;
          if (static_cast<int>(list.size()) >= kMaxNeighbours) return tooDense(a);
          list.push_back(x);
        }
      }
  return 1;
}

// Hands an accessible dot to the mode; 0 after [2067].
int useDot(Frame& f, const double* q, const float* u, double area, long long* count) {
  if (f.display) {
    if (dotListSink) dotListSink->vertex(q);
  } else if (f.grid) {
    stamp(f, q);
  } else if (f.matrix) {
    if (f.ndots >= f.capacity) return wrer("[2067] dot buffer full");
    float* d = f.dots + 1 + 3 * f.ndots++;
    d[0] = static_cast<float>(q[0]), d[1] = static_cast<float>(q[1]), d[2] = static_cast<float>(q[2]);
  } else {
    ++*count;
    f.areaSum += area;
    f.volumeSum += (q[0] * u[0] + q[1] * u[1] + q[2] * u[2]) * area;
  }
  return 1;
}

// The dots of one sphere (centre c, radius ra, dot set of atom a's type)
// against the list whose first prefix entries are bonded: the accessible
// area (or fraction) into *value. -1 when inside a big atom, 0 on error.
int sphereDots(Frame& f, const ObjectFrame& o, S_AT* a, const double* c, double ra, std::vector<S_AT*>& list,
               int prefix, double* value) {
  *value = 0;
  const int found = neighbours(f, o, a, c, ra, list);
  if (found <= 0) return found;
  const int s = o.set[typeOf(a)];
  const float* u = sh->unitSphereSet[s];
  const long long N = setValues(s) / 4;
  const double area = N ? 4 * M_PI * ra * ra / static_cast<double>(N) : 0;
  long long total = N, count = 0;
  int cache = -1;  // list index of the atom that hid the previous dot
  for (long long p = 0; p < N; p++, u += 4) {
    const double q[3] = {c[0] + ra * u[0], c[1] + ra * u[1], c[2] + ra * u[2]};
    int hider = -1;
    if (cache >= 0 && f.r2[typeOf(list[cache])] > dist2(list[cache], q)) hider = cache;
    for (int m = 0; hider < 0 && m < static_cast<int>(list.size()); m++)
      if (f.r2[typeOf(list[m])] > dist2(list[m], q)) hider = m;
    if (hider >= 0) {
      cache = hider;
      if (hider < prefix) total--;
      continue;
    }
    if (!useDot(f, q, u, area, &count)) return 0;
  }
  if (f.counts)
    *value = f.relative ? (total > 0 ? static_cast<double>(count) / static_cast<double>(total) : 0)
                        : static_cast<double>(count) * area;
  return 1;
}

// Atom a's dots: one sphere, or in the hbond mode one per acceptor
// direction of an acceptor, placed from its reference atoms.
int atomDots(Frame& f, const ObjectFrame& o, S_AT* a, std::vector<S_AT*>& list);

// Display mode: the atom's registry slot (the first free one from where
// the previous atom's was found, else one more slot) and its list around
// its dots; [2065] when all slots are taken.
int displayDots(Frame& f, const ObjectFrame& o, S_AT* a, std::vector<S_AT*>& list) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  int i = f.freeFrom;
  while (i < g->nDotBalls && g->dotBalls[i]) i++;
  if (i == g->nDotBalls) {
    if (g->nDotBalls >= kMaxDotAtoms) return wrer("[2065] too many dot-surface atoms");
    g->nDotBalls++;
  }
  g->dotBalls[i] = a;
  f.freeFrom = i;
  if (dotListSink) dotListSink->open(kFirstDotList + i, f.dotSize);
  const int t = typeOf(a);
  a->area = 0;
  const int prefix = bondedPrefix(f, a, false, list);
  const double c[3] = {a->x, a->y, a->z};
  double value = 0;
  const int done = sphereDots(f, o, a, c, f.r[t], list, prefix, &value);
  if (dotListSink) dotListSink->close(f.lineWidth);
  return done != 0;
}

int atomDots(Frame& f, const ObjectFrame& o, S_AT* a, std::vector<S_AT*>& list) {
  if (f.display) return displayDots(f, o, a, list);
  const int t = typeOf(a);
  a->area = 0;
  double angle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  const int m = f.hbond ? calcAcceptorParams(a, &angle, &step, &r1, &r2) : 0;
  double value = 0;
  if (m <= 0 || !r1 || !r2) {
    const int prefix = bondedPrefix(f, a, false, list);
    const double c[3] = {a->x, a->y, a->z};
    const int done = sphereDots(f, o, a, c, f.r[t] + (f.born ? f.mimel : 0), list, prefix, &value);
    if (done < 0) return 1;  // inside a big atom: no dots
    if (!done) return 0;
    a->area = static_cast<float>(value);
    return 1;
  }
  const double ra = settingReal("vwExpand", 1.4) + 0.9;
  const double bond = sh->vwty[t].rvw - 0.4;
  double sum = 0;
  for (int k = 1; k <= m; k++) {
    S_AT lp = *a;  // a copy of the acceptor carries the direction's centre
    if (!aftoco(r2, r1, a, &lp, 0, k * step, angle, bond)) return 0;
    const int prefix = bondedPrefix(f, a, true, list);
    const double c[3] = {lp.x, lp.y, lp.z};
    const int done = sphereDots(f, o, a, c, ra, list, prefix, &value);
    if (!done) return 0;
    if (done > 0) sum += value;
  }
  a->area = static_cast<float>(sum);
  return 1;
}

int surfaceOf(Frame& f, S_OB* ob, double probe) {
  ObjectFrame o;
  o.ob = ob;
  if (!prepareObject(f, o, probe)) return 0;
  if (!o.haveGrid) return 1;
  std::vector<S_AT*> list;
  list.reserve(64);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const int t = typeOf(a);
    if ((a->selMask & f.selMask) != f.selMask || !t || !(f.r[t] < o.T)) continue;
    if (!atomDots(f, o, a, list)) return 0;
  }
  return 1;
}

// Display set-up: the registry made on first use; atoms already in it
// keep their lists and leave selSlot (none when it is negative).
int registry(Frame& f, int selSlot) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g->dotBalls) {
    g->dotBalls = static_cast<S_AT**>(std::calloc(kMaxDotAtoms, sizeof(S_AT*)));
    g->nDotBalls = 0;
    if (!g->dotBalls) return wrer("mkdtsf: cannot allocate the dot-surface registry");
  }
  for (int i = 0; selSlot >= 0 && i < g->nDotBalls; i++)
    if (g->dotBalls[i]) g->dotBalls[i]->selMask &= ~slotBit(selSlot);
  f.dotSize = settingReal("GRAPHICS.surfaceDotSize", 3.0);
  f.lineWidth = settingReal("lineWidth", 2.0);
  return 1;
}

// The matrix mode's buffer: room for more dots than the atoms can carry
// is never needed, so the capacity is bounded by the atoms' dot count.
int dotBuffer(Frame& f, int selSlot, double probe, void** out) {
  const double A = n_slat(LEVEL_ATOM, selSlot);
  const double V = static_cast<double>(setValues(f.level - 1));
  const double most = A * static_cast<double>(setValues(UNGB_SETS - 1) / 4);
  double c = probe > 0 ? std::pow(A, 0.66) * 80 * V / (4 * M_PI * probe * probe) : most;
  if (!(c < most)) c = most;
  f.capacity = static_cast<long long>(c);
  f.dots = static_cast<float*>(banew(static_cast<size_t>(1 + 3 * f.capacity) * sizeof(float)));
  if (!f.dots) return 0;
  f.dots[0] = 0;
  if (out) *out = f.dots;
  return 1;
}

}  // namespace dotsurface

int mkdtsf(int selSlot, int envSlot, int mode, unsigned long long flags, void** out) {
  using dotsurface::Frame;
  if (!sh || !unitSphereReady()) return 0;
  // The window record, made at start-up, keeps the display lists.
  if (mode == cm_display && !sh->ext) return wrer("[2055] vek-absurd in mkdtsf");
  Frame f;
  f.mode = mode;
  f.born = mode == cm_born;
  f.grid = mode == cm_grid;
  f.matrix = mode == cm_matrix;
  f.hbond = mode == cm_hbond;
  f.display = mode == cm_display;
  f.counts = !f.grid && !f.matrix && !f.display;
  f.relative = settingChoice("accessMethod", 0) == 1;  // "relative surface"
  f.sameMolecule = (flags & DTSF_SAME_MOLECULE) != 0;
  f.selMask = slotBit(selSlot) | 1u;
  f.envMask = slotBit(envSlot) | 1u;
  f.mimel = settingReal("mimelDepth", 0.5);
  const double probe = f.display ? settingReal("GRAPHICS.surfaceProbeRadius", 1.4) : settingReal("vwExpand", 1.4);
  if (!dotsurface::radii(f, probe)) return 0;
  if (f.grid && !dotsurface::gridKernel(f)) return 0;
  if (f.display && !dotsurface::registry(f, selSlot)) return 0;
  const long long level =
      f.display ? settingInteger("GRAPHICS.surfaceDotDensity", 10) : settingInteger("surfaceAccuracy", 3);
  f.level = level < 1 ? 1 : level > UNGB_SETS ? UNGB_SETS : static_cast<int>(level);
  if (f.matrix && !dotsurface::dotBuffer(f, selSlot, probe, out)) return 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if ((ob->selMask & f.selMask) == f.selMask && !dotsurface::surfaceOf(f, ob, probe)) {
      if (f.matrix) {  // a failed call leaves no buffer behind
        bfree(f.dots);
        if (out) *out = nullptr;
      }
      return 0;
    }
  if (f.matrix) f.dots[0] = static_cast<float>(f.ndots);
  if (mode == cm_volume) setSettingReal("r_out", f.volumeSum / 3);
  if (mode == cm_area) setSettingReal("r_out", f.areaSum);
  return 1;
}

namespace dotsmooth {

using dotsurface::dist2;
using dotsurface::moleculeOf;
using dotsurface::setValues;
using dotsurface::typeOf;

const double kReach = 1.5;  // how far beyond a sphere an atom still pulls a dot

// One call: the probe-widened radii and the last dot drawn.
struct Call {
  uint32_t sel = 0, env = 0;
  bool sameMolecule = false;
  std::vector<double> r, r2;
  bool haveLast = false;
  double last[3] = {0, 0, 0};
  double dotSize = 3, lineWidth = 2;
};

// One object: big atoms, the largest other radius, dot sets and the grid.
struct Object {
  S_OB* ob = nullptr;
  double T = 0, H = 0;
  std::vector<S_AT*> big;
  std::vector<int> set;
  S_CUBE grid{};
  bool haveGrid = false;
  ~Object() {
    if (haveGrid) bfree(grid.cells);
  }
};

int radii(Call& c, double probe) {
  c.r.assign(sh->vwty && sh->nvwty > 0 ? sh->nvwty : 0, 0.0);
  c.r2.assign(c.r.size(), 0.0);
  double sum = 0;
  for (size_t t = 0; t < c.r.size(); t++) {
    c.r[t] = sh->vwty[t].rvw + probe;
    c.r2[t] = c.r[t] * c.r[t];
    sum += sh->vwty[t].rvw;
  }
  if (c.r.empty() || !(sum >= 1.1754943508222875e-38))
    return wrer("[2068]  all vw-radii appear to be equal to 0. correct your vek.vwt file");
  return 1;
}

// Mean radius over the real atoms (no slot-0 test here).
double meanRadius(const S_OB* ob) {
  double sum = 0;
  long long n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (!isVirtual(a)) {
      const int t = typeOf(a);
      sum += t ? sh->vwty[t].rvw : 0;
      n++;
    }
  return n ? sum / static_cast<double>(n) : std::nan("");
}

int prepare(const Call& c, Object& o) {
  o.T = 2.5 * meanRadius(o.ob);
  for (S_AT* a = obFirstAtom(o.ob); a; a = a->next) {
    const int t = typeOf(a);
    if (!t) continue;
    if (c.r[t] > o.T) {
      if (static_cast<int>(o.big.size()) >= dotsurface::kMaxBig) return wrer("[2069] too many big atoms");
      o.big.push_back(a);
    } else if (c.r[t] > o.H) {
      o.H = c.r[t];
    }
  }
  // Dot density of set 7 on the largest atom, whatever the settings.
  const long long V7 = setValues(UNGB_SETS - 1);
  o.set.assign(c.r.size(), UNGB_SETS - 1);
  for (size_t t = 0; t < c.r.size() && o.H > 0; t++) {
    const double v = std::floor(c.r2[t] * static_cast<double>(V7) / (o.H * o.H));
    for (int k = 0; k < UNGB_SETS; k++)
      if (static_cast<double>(setValues(k)) >= v) {
        o.set[t] = k;
        break;
      }
  }
  if (!o.big.empty() && settingOn("l_warn"))
    wrwarn(" Warning> [235] mkdtsf: %d 'big' atoms\n", static_cast<int>(o.big.size()));
  if (!(o.H > 0)) return 1;
  if (!cubeGrid(o.ob, static_cast<float>(2 * (o.H + kReach)), &o.grid)) return 0;
  o.haveGrid = true;
  return 1;
}

bool mayHide(const Call& c, const S_AT* x, const S_AT* a) {
  return (x->selMask & c.env) && typeOf(x) && (!c.sameMolecule || moleculeOf(x) == moleculeOf(a));
}

// Big atoms and grid atoms within reach of atom a's sphere: -1 when a
// lies inside a big atom, 0 after [2071].
int neighbours(const Call& c, const Object& o, S_AT* a, double ra, std::vector<S_AT*>& list) {
  list.clear();
  const double p[3] = {a->x, a->y, a->z};
  for (S_AT* b : o.big) {
    const double d2 = dist2(b, p), rb = c.r[typeOf(b)];
    if (d2 < (rb - ra) * (rb - ra)) return -1;
    if (d2 < (rb + ra + kReach) * (rb + ra + kReach) && (!c.sameMolecule || moleculeOf(b) == moleculeOf(a)))
      list.push_back(b);
  }
  int cell[3];
  cubeCell(o.grid, p, cell);
  const S_CUBE& g = o.grid;
  for (int k = std::max(cell[2] - 1, 0); k <= std::min(cell[2] + 1, g.n[2] - 1); k++)
    for (int j = std::max(cell[1] - 1, 0); j <= std::min(cell[1] + 1, g.n[1] - 1); j++)
      for (int i = std::max(cell[0] - 1, 0); i <= std::min(cell[0] + 1, g.n[0] - 1); i++) {
        void* const* q = g.cells + (i + static_cast<long long>(g.n[0]) * (j + static_cast<long long>(g.n[1]) * k)) * g.natcb;
        const long long count = cubeCount(q);
        for (long long m = 1; m <= count; m++) {
          S_AT* x = static_cast<S_AT*>(q[m]);
          if (x == a || !mayHide(c, x, a)) continue;
          const double reach = c.r[typeOf(x)] + ra + kReach;
          if (!(dist2(x, p) < reach * reach)) continue;
          if (static_cast<int>(list.size()) >= dotsurface::kMaxNeighbours)
            return wrer("[2071] too dense protein around atom %s . Analyze generated conformations\n and make sure "
                        "that soft vw is not used with the \"el\" term",
                        atst(a));
          list.push_back(x);
        }
      }
  return 1;
}

// Pushes dot q off the crevice its close atoms form: 1 with q moved onto
// the relaxed place, 0 when it does not settle within 50 moves.
bool relax(const Call& c, const std::vector<S_AT*>& close, double* q) {
  for (int move = 0; move < 50; move++) {
    double g[3] = {0, 0, 0}, s = 0;
    for (const S_AT* x : close) {
      const double w = c.r2[typeOf(x)] + kReach * kReach - dist2(x, q);
      if (!(w > 0)) continue;
      g[0] += w * (q[0] - x->x), g[1] += w * (q[1] - x->y), g[2] += w * (q[2] - x->z);
      s += w * w;
    }
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (s <= 5.0625) {
      if (len > 0)
        for (int k = 0; k < 3; k++) q[k] -= 0.015 * g[k] / len;
      return true;
    }
    if (!(len > 0)) return false;  // pulled evenly from all sides: no way out
    for (int k = 0; k < 3; k++) q[k] += 0.03 * g[k] / len;
  }
  return false;
}

double dist2Points(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

void emit(Call& c, const double* q) {
  if (dotListSink) dotListSink->vertex(q);
  c.haveLast = true;
  c.last[0] = q[0], c.last[1] = q[1], c.last[2] = q[2];
}

// The dots of atom a into its open list.
int atomDots(Call& c, const Object& o, S_AT* a, std::vector<S_AT*>& list, std::vector<S_AT*>& close) {
  const int t = typeOf(a);
  const double ra = c.r[t];
  const int found = neighbours(c, o, a, ra, list);
  if (found <= 0) return found < 0;
  const int s = o.set[t];
  const float* u = sh->unitSphereSet[s];
  const long long N = setValues(s) / 4;
  const S_AT* cache = nullptr;
  auto hides = [&c](const S_AT* x, const double* q) { return c.r2[typeOf(x)] > dist2(x, q); };
  for (long long p = 0; p < N; p++, u += 4) {
    double q[3] = {a->x + ra * u[0], a->y + ra * u[1], a->z + ra * u[2]};
    const S_AT* hider = cache && hides(cache, q) ? cache : nullptr;
    for (S_AT** b = a->nb; !hider && b && *b; b++)
      if (((*b)->selMask & c.env) && typeOf(*b) && hides(*b, q)) hider = *b;
    close.clear();
    for (size_t m = 0; !hider && m < list.size(); m++) {
      if (hides(list[m], q)) hider = list[m];
      else if (dist2(list[m], q) < (c.r[typeOf(list[m])] + kReach) * (c.r[typeOf(list[m])] + kReach))
        close.push_back(list[m]);
    }
    if (hider) {
      cache = hider;
      continue;
    }
    if (close.empty()) {
      emit(c, q);
      continue;
    }
    close.push_back(a);
    if (!relax(c, close, q)) continue;
    if (c.haveLast && dist2Points(q, c.last) < 0.01) continue;
    emit(c, q);
  }
  return 1;
}

int objectDots(Call& c, S_OB* ob) {
  Object o;
  o.ob = ob;
  if (!prepare(c, o)) return 0;
  if (!o.haveGrid) return 1;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  for (int i = 0; i < g->nDotBalls; i++)
    if (g->dotBalls[i]) g->dotBalls[i]->selMask &= ~c.sel;
  std::vector<S_AT*> list, close;
  int from = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const int t = typeOf(a);
    if (!(a->selMask & c.sel) || !t || !(c.r[t] < o.T)) continue;
    while (from < g->nDotBalls && g->dotBalls[from]) from++;
    if (from == g->nDotBalls) {
      if (g->nDotBalls >= dotsurface::kMaxDotAtoms) return wrer("[2070] too many dot-surface atoms");
      g->nDotBalls++;
    }
    g->dotBalls[from] = a;
    if (dotListSink) dotListSink->open(dotsurface::kFirstDotList + from, c.dotSize);
    const int done = atomDots(c, o, a, list, close);
    if (dotListSink) dotListSink->close(c.lineWidth);
    if (!done) return 0;
  }
  return 1;
}

}  // namespace dotsmooth

int mkdtsf_smooth(int selSlot, int envSlot, unsigned long long flags) {
  if (!sh || !unitSphereReady()) return 0;
  // The window record, made at start-up, keeps the display lists.
  if (!sh->ext) return wrer("[2050] vek-absurd in mkdtsf_smooth");
  dotsmooth::Call c;
  c.sel = slotBit(selSlot);
  c.env = slotBit(envSlot);
  c.sameMolecule = (flags & DTSF_SAME_MOLECULE) != 0;
  const double probe = (flags & DTSF_SMOOTH_PROBE) ? settingReal("GRAPHICS.surfaceProbeRadius", 1.4)
                                                   : settingReal("vwExpand", 1.4);
  if (!dotsmooth::radii(c, probe)) return 0;
  dotsurface::Frame f;
  if (!dotsurface::registry(f, -1)) return 0;
  c.dotSize = f.dotSize, c.lineWidth = f.lineWidth;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (!dotsmooth::objectDots(c, ob)) return 0;
  return 1;
}
