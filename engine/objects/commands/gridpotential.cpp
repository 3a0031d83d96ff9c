// Grid potential maps: the common frame of mkGridPotential (libraries,
// current-object switch, cube partition, dispatch on the map kind,
// restoring), the helpers of the frame the kinds share (gridframe.h), and
// the count of atomic-property maps.
#include "engine/objects/commands/gridpotential.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/forcefield/energy/energy.h"  // TM_*
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/ictree.h"  // vkge
#include "engine/objects/commands/gridframe.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb, vknoob
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/scratch.h"   // bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"     // vkcr, vkflush
#include "engine/util/mapheader.h"

namespace gridframe {

// Read once per mkGridPotential call into Call::s, so a kind takes its cutoffs and switches from
// one snapshot while its node loop runs.
void readSettings(Settings* s) {
  s->cutoff = settingReal("vwCutoff", 7.5);
  s->water = settingReal("waterRadius", 1.4);
  s->diel = settingReal("dielConst", 4.0);
  s->dielExtern = settingReal("dielConstExtern", 78.5);
  s->maxEl = settingReal("GRID.maxEl", 20.0);
  s->minEl = settingReal("GRID.minEl", -20.0);
  s->maxVw = settingReal("GRID.maxVw", 4.0);
  s->gpRadius = settingReal("GRID.gpGaussianRadius", 1.2);
  s->electro = settingChoice("electroMethod", 1);
  s->info = settingOn("l_info");
  s->warn = settingOn("l_warn");
  s->bug = settingOn("l_bug");
  s->ecep = settingOn("l_ecep");
  s->oldMaps = settingOn("l_oldMaps");
}

// Returns 1 with g filled, or 0 after a message. On failure g may be half filled; g->nodes and
// g->v are set on success alone.
int geometryOf(const S_VAMP* m, Geometry* g) {
  const char* name = m ? m->name : "";
  // The size test comes before the first header read: the header takes the first 1024 bytes of the
  // block and the float values follow it.
  if (!m || !m->fi || m->bytes < 1024) return wrer(" map %s does not hold the grid its header describes", name);
  const void* h = m->fi;
  g->name = m->name;
  g->header = h;
  g->nc = mapHeaderWord(h, 0), g->nr = mapHeaderWord(h, 1), g->ns = mapHeaderWord(h, 2);
  // Counts of up to 2^31 each: their product is formed in steps that
  // cannot wrap.
  long long nodes = 0;
  // The value block must hold every node: a 10 x 10 x 10 grid needs 1000 floats, so bytes must be
  // at least 1024 + 4000 = 5024.
  bool fits = g->nc > 0 && g->nr > 0 && g->ns > 0 &&
              !__builtin_mul_overflow(static_cast<long long>(g->nc), g->nr, &nodes) &&
              !__builtin_mul_overflow(nodes, static_cast<long long>(g->ns), &nodes) &&
              nodes <= (m->bytes - 1024) / 4;
  // The three axis words must be a permutation of 1, 2, 3, else two grid directions would share
  // one q[] entry in nodePosition. Words 3, 1, 2 give axis = {2, 0, 1}: columns run along the
  // third axis, rows along the first, sections along the second.
  bool seen[3] = {false, false, false};
  for (int k = 0; k < 3 && fits; ++k) {
    const int32_t a = mapHeaderWord(h, 16 + k);
    if (a < 1 || a > 3 || seen[a - 1]) fits = false;
    else seen[a - 1] = true, g->axis[k] = a - 1;
  }
  if (!fits) return wrer(" map %s does not hold the grid its header describes", name);
  g->nodes = nodes;
  g->v = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  // The two arrays are indexed differently: start[k] goes with column, row, section, while step[k]
  // goes with the spatial axis (header words 25, 29 and 33). Hence start[k] pairs with
  // step[axis[k]].
  for (int k = 0; k < 3; ++k) g->start[k] = mapHeaderWord(h, 4 + k), g->step[k] = mapHeaderReal(h, 25 + 4 * k);
  return 1;
}

// Equal counts make a node number of one map valid in the other; start, step and axis order take
// no part.
bool sameShape(const Geometry& a, const Geometry& b) { return a.nc == b.nc && a.nr == b.nr && a.ns == b.ns; }

// Sorts the section, row and column numbers into spatial-axis order, then applies the
// upper-triangular matrix of the header. Word 24 tells whether its off-diagonal words 26, 27 and
// 30 count; with zero there only the diagonal is used.
void nodePosition(const Geometry& g, int s, int r, int c, double* p) {
  const void* h = g.header;
  double q[3];
  q[g.axis[2]] = static_cast<double>(g.start[2]) + s;
  q[g.axis[1]] = static_cast<double>(g.start[1]) + r;
  q[g.axis[0]] = static_cast<double>(g.start[0]) + c;
  if (mapHeaderWord(h, 24)) {
    p[0] = mapHeaderReal(h, 25) * q[0] + mapHeaderReal(h, 26) * q[1] + mapHeaderReal(h, 27) * q[2];
    p[1] = mapHeaderReal(h, 29) * q[1] + mapHeaderReal(h, 30) * q[2];
  } else {
    p[0] = mapHeaderReal(h, 25) * q[0];
    p[1] = mapHeaderReal(h, 29) * q[1];
  }
  p[2] = mapHeaderReal(h, 33) * q[2];
}

// Inverts the diagonal form of nodePosition, in column, row, section order. With step 0.5, start
// 10 and pad 0, a coordinate of 6.0 gives 6.0 / 0.5 - 10 = 2, the third node.
void gridCoordinates(const Geometry& g, const double* p, double pad, double* gc) {
  for (int k = 0; k < 3; ++k)
    gc[k] = p[g.axis[k]] / g.step[g.axis[k]] - g.start[k] + pad;
}

// Works on sh->cuob, so the source object must already be current. full0 counts the cells along
// axis 0 with the gap included, because rawCell scales by the full width before it takes the gap
// out.
int buildCube(float edge, Cells* c) {
  if (!cubeGrid(sh->cuob, edge, &c->cube)) return 0;
  c->full0 = c->cube.n[0] + c->cube.gapLength;
  return 1;
}

// Flattens the accepted atoms into one array ordered by cell, axis 0 running fastest. Cell k owns
// atoms first[k] up to but not including first[k + 1]: cells with 2, 0 and 3 accepted atoms give
// first = 0, 2, 2, 5. The extra last entry closes the final cell.
void takeSources(Cells* c, const std::function<bool(const S_AT_*)>& take) {
  const S_CUBE& q = c->cube;
  const long long cells = static_cast<long long>(q.n[0]) * q.n[1] * q.n[2];
  c->first.assign(static_cast<size_t>(cells + 1), 0);
  c->atoms.clear();
  for (long long k = 0; k < cells; ++k) {
    void** cell = q.cells + k * q.natcb;
    c->first[static_cast<size_t>(k)] = static_cast<long long>(c->atoms.size());
    const long long n = cubeCount(cell);
    for (long long i = 1; i <= n; ++i) {
      S_AT_* a = static_cast<S_AT_*>(cell[i]);
      if (a && take(a)) c->atoms.push_back(a);
    }
  }
  c->first[static_cast<size_t>(cells)] = static_cast<long long>(c->atoms.size());
  bfree(q.cells);
  // Clearing the pointer keeps mkGridPotential from freeing the cells a second time; the cube's
  // limits, counts and axes stay in use by rawCell.
  c->cube.cells = nullptr;
}

namespace local {

// The cell index of p along axis k, before clipping: -2 and n + 1 stand
// for every place beyond the grid (and for a position that is no number).
long long rawCell(const S_CUBE& q, int full0, const double* p, int k) {
  const double t = p[0] * q.axis[k][0] + p[1] * q.axis[k][1] + p[2] * q.axis[k][2];
  const long long full = k == 0 ? full0 : q.n[k];
  const double width = q.hi[k] - q.lo[k];
  const double f = width > 0 ? std::floor((t - q.lo[k]) * static_cast<double>(full) / width) : 0;
  // Written as negated comparisons so that a NaN fails the first one and returns -2. Both tests
  // precede the cast, since converting a double outside the integer's range is undefined.
  if (!(f >= -1)) return -2;
  if (!(f <= static_cast<double>(full))) return full + 1;
  long long i = static_cast<long long>(f);
  if (k == 0 && q.gapLength && i > q.gapIndex) i -= q.gapLength;
  return i;
}

}  // namespace local

using local::rawCell;

// Gives index runs into atoms for the cell block around p, at most 3 x 3 = 9, so begin and end
// need nine entries. Cells adjacent along axis 0 are contiguous in atoms, so each row makes one
// run. No distance is tested here.
int Cells::ranges(const double* p, long long* begin, long long* end) const {
  long long lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const long long i = rawCell(cube, full0, p, k);
    lo[k] = i - 1 < 0 ? 0 : i - 1;
    hi[k] = i + 1 > cube.n[k] - 1 ? cube.n[k] - 1 : i + 1;
    // Cell -1 still reaches cell 0 (lo = 0, hi = 0), but -2 gives lo = 0, hi = -1 and the node
    // sees nothing. Beyond the far end, n reaches cell n - 1 and n + 1 reaches none.
    if (lo[k] > hi[k]) return 0;
  }
  const long long n0 = cube.n[0], n1 = cube.n[1];
  int count = 0;
  for (long long k = lo[2]; k <= hi[2]; ++k)
    for (long long j = lo[1]; j <= hi[1]; ++j) {
      const long long row = n0 * (j + n1 * k);
      const long long b = first[static_cast<size_t>(row + lo[0])], e = first[static_cast<size_t>(row + hi[0] + 1)];
      if (b < e) begin[count] = b, end[count] = e, ++count;
    }
  return count;
}

// Returns one flag per entry of atoms, set for the cell block spanned by the box and widened by
// one cell, as ranges() does for a node. Needs takeSources first; hbond uses it to skip placing
// centres.
std::vector<char> Cells::nearBox(const Geometry& g) const {
  // The cells of the nodes run between those of the box's corners: the
  // projections are linear and the cell index follows them monotonically.
  long long lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    double p[3];
    // The bits of corner pick the far end of each direction: corner 5 is the last section, first
    // row and last column.
    nodePosition(g, corner & 4 ? g.ns - 1 : 0, corner & 2 ? g.nr - 1 : 0, corner & 1 ? g.nc - 1 : 0, p);
    for (int k = 0; k < 3; ++k) {
      const long long i = rawCell(cube, full0, p, k);
      if (!corner || i < lo[k]) lo[k] = i;
      if (!corner || i > hi[k]) hi[k] = i;
    }
  }
  std::vector<char> seen(atoms.size(), 0);
  for (int k = 0; k < 3; ++k) {
    lo[k] = lo[k] - 1 < 0 ? 0 : lo[k] - 1;
    hi[k] = hi[k] + 1 > cube.n[k] - 1 ? cube.n[k] - 1 : hi[k] + 1;
    if (lo[k] > hi[k]) return seen;
  }
  const long long n0 = cube.n[0], n1 = cube.n[1];
  for (long long k = lo[2]; k <= hi[2]; ++k)
    for (long long j = lo[1]; j <= hi[1]; ++j) {
      const long long row = n0 * (j + n1 * k);
      for (long long i = first[static_cast<size_t>(row + lo[0])]; i < first[static_cast<size_t>(row + hi[0] + 1)]; ++i)
        seen[static_cast<size_t>(i)] = 1;
    }
  return seen;
}

bool isSource(const S_AT_* a, unsigned bit) { return (a->selMask & bit) && !isVirtual(a); }

// Returns false when the work should stop. The test runs whether or not the progress line is
// printed.
bool section(const Settings& s, const char* label, double percent) {
  if (s.info) {
    vkcr();
    wrou(" %s...%4.1f%%", label, percent);
    vkflush();
  }
  return !(sh->userInterrupt || pageOutOfTime());
}

void doneLine(const Settings& s, const char* label) {
  if (!s.info) return;
  vkcr();
  wrou(" %s... done \n", label);
  vkflush();
}

// Type 0 stands for no usable type: a missing code, a number outside the table or no table at all.
// rvw and rvwel answer 0 for it.
int vdwTypeOf(const S_AT_* a) {
  const int t = a->code ? a->code->vdwType : 0;
  return t > 0 && t < sh->nvwty && sh->vwty ? t : 0;
}
double rvw(int type) { return type > 0 && type < sh->nvwty && sh->vwty ? sh->vwty[type].rvw : 0; }
double rvwel(int type) { return type > 0 && type < sh->nvwty && sh->vwty ? sh->vwty[type].rel : 0; }

// A missing companion is no error: the result is 1 with *map null and g untouched, so the caller
// must test *map before using g.
int companion(int row, int slot, const Geometry& like, S_VAMP** map, Geometry* g) {
  S_GRTERM* t = grTermTable();
  *map = t ? t[row].maps[slot] : nullptr;
  if (!*map) return 1;
  if (!geometryOf(*map, g)) return 0;
  if (!sameShape(like, *g)) return wrer(" map %s does not match the grid of map %s", g->name, like.name);
  return 1;
}

}  // namespace gridframe

namespace gridpotential {

using gridframe::Call;

// The object the call made current, put back on every way out with its
// internal coordinates rebuilt as they were made when it was left.
struct Switch {
  S_OB* saved = nullptr;
  // Kept apart from saved, which may rightly be null when no object was current. Without a switch
  // the destructor leaves the internal coordinates alone.
  bool switched = false;
  void to(S_OB* ob) {
    if (!ob || ob == sh->cuob) return;
    saved = sh->cuob;
    switched = true;
    enter(ob);
  }
  static void enter(S_OB* ob) {
    sh->cuob = ob;
    if (ob && ob->type == 0) vkge();
  }
  ~Switch() {
    if (switched) enter(saved);
  }
};

// Null when any parent link is missing, which Switch::to takes as nothing to do.
S_OB* objectOf(const S_AT* a) { return a && a->re && a->re->ml ? a->re->ml->ob : nullptr; }

// The cube edge of a kind.
float cubeEdge(int kind, double cutoff) {
  if (kind == GP_DENSITY) return 5.0f;
  // With a cutoff of 7.5 these two kinds get an edge of 15, the remaining ones 7.5; density
  // ignores the cutoff.
  if (kind == TM_EL || kind == TM_GE) return static_cast<float>(2 * cutoff);
  return static_cast<float>(cutoff);
}

// Must list the same kinds as dispatch. One missing here is refused as unknown; one missing there
// returns 0 without a message.
bool knownKind(int kind) {
  switch (kind) {
    case GP_DENSITY: case TM_EL: case TM_GH: case TM_GC: case TM_GB:
    case TM_GE: case TM_GS: case TM_GP: case GP_ACCESS: return true;
    default: return false;
  }
}

int dispatch(int kind, Call& c) {
  switch (kind) {
    case GP_DENSITY: return gridkinds::density(c);
    case TM_EL: return gridkinds::coulomb(c);
    case TM_GH: case TM_GC: return gridkinds::vdw(kind, c);
    case TM_GB: return gridkinds::hbond(c);
    case TM_GE: return c.s.electro == 4 ? gridkinds::bornElectrostatic(c) : gridkinds::electrostatic(c);
    case TM_GS: return gridkinds::hydrophobic(c);
    case TM_GP: return gridkinds::property(c);
    case GP_ACCESS: return gridkinds::access(c);
    default: return 0;
  }
}

int unknownKind(int kind) {
  char code[16];
  if (kind >= 0 && kind < VK_N_TERMS && sh->terms) std::snprintf(code, sizeof code, "%s", sh->terms[kind].code);
  else std::snprintf(code, sizeof code, "%d", kind);
  return wrer("[1960] vek-absurd in mkGridPotential: term=%s", code);
}

}  // namespace gridpotential

int mkGridPotential(int kind, S_VAMP* map, unsigned long long flags) {
  namespace gp = gridpotential;
  if (!sh || vknolb(1, 0)) return 0;
  gridframe::Call c{};
  c.map = map;
  c.flags = flags;
  c.slot = sh->slat1 & 31;
  gridframe::readSettings(&c.s);
  gp::Switch current;
  // The first source atom decides the object. This has to precede vknoob, buildCube and the kinds,
  // which work on the current object; an empty slot leaves it as it is.
  current.to(gp::objectOf(fnNextAtom(nullptr, c.slot)));
  if (vknoob()) return 0;
  if (!gridframe::geometryOf(map, &c.g)) return 0;
  // Formed in double, so large counts cannot overflow: 1,000,000 nodes and 9 atoms make 9e6 and
  // bring the hint.
  const double pairs = static_cast<double>(c.g.nodes) * n_slat(LEVEL_ATOM, c.slot);
  if (pairs > 8e6 && c.s.warn && c.s.info)
    wrou("     Hints: 1. interrupt with ^\\;  2. decrease the box;  3. increase the r_gridStep argument\n");
  if (!gridframe::buildCube(gp::cubeEdge(kind, c.s.cutoff), &c.cells)) return 0;
  const int ok = gp::knownKind(kind) ? gp::dispatch(kind, c) : gp::unknownKind(kind);
  // Covers kinds that did not hand the cells to takeSources, and stands before the failure return
  // so that neither outcome leaks them.
  if (c.cells.cube.cells) bfree(c.cells.cube.cells);
  if (!ok) return 0;
  // An interrupted map counts as made; a flag left set would make the next section() call stop at
  // once.
  sh->userInterrupt = 0;
  // The label (words 56 on, 800 bytes) names the map.
  char* label = static_cast<char*>(map->fi) + 224;
  std::memset(label, 0, 800);
  std::memcpy(label, map->name, strnlen(map->name, sizeof map->name));
  return 1;
}

int n_gp_maps() {
  if (!sh || !sh->atomCodes) return 1;
  int top = -1;
  const int n = sh->natcd < VK_ATOM_CODES ? sh->natcd : VK_ATOM_CODES;
  for (int code = 0; code < n; ++code) {
    const S_ATCD_& a = sh->atomCodes[code];
    if (!a.defined) continue;
    // Scans down only to the best index so far, so top never falls. If the highest nonzero weight
    // of any defined code is prop[2], top is 2 and the result 3.
    for (int k = 6; k > top; --k)
      if (a.prop[k] != 0) top = k;
  }
  // With no weight set top stays -1, and the count is raised from 0 to 1.
  return top + 1 > 0 ? top + 1 : 1;
}
