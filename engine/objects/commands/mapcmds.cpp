// The make forms that prepare continuous fields. make map potential: the
// box of grid nodes around the source atoms (or the grid of a cell= map),
// the map variables of the requested grid terms with their headers, filled
// by mkGridPotential and stored in the shell's grid-term table; the
// atom-density map when no terms are given; a map resampled onto the box
// when a map is given. make born: Born radii from two accessible surfaces,
// or from the boundary elements with the keyword boundary. make boundary:
// the dielectric boundary.
#include "engine/objects/commands/mapcmds.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/bem.h"
#include "engine/forcefield/energy/energy.h"  // mkSurfaceBorn
#include "engine/forcefield/energy/gridterms.h"
#include "engine/maps/makemap.h"  // vkMkMap
#include "engine/maps/mapresample.h"
#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // vkflush
#include "engine/util/matrix.h"    // clpamp, MAP_HEADER_*

namespace mapcmds {

const char* const kSyntax =
    "Syntax:\n"
    "  make map potential [occupancy|simple] [<s_terms>|\"gb\" [surface]] [<as_source>] [<R_6box>] "
    "[<r_step>(0.5)]\n"
    "  make map potential <m>|<m_XR_oblq> [static] [smooth] [<R_6box>] [<r_step>(0.5)] # interpolation to a new "
    "rect box \n";

// Option bits for mkGridPotential beyond those of gridpotential.h.
const unsigned long long kAppend = 0x1ull;
enum { kBoundaryElement = 3, kGeneralizedBorn = 4 };  // electroMethod
// The largest value block a map may have: its counts are 32-bit words.
const long long kMaxValueBytes = 2147483648LL;

// The grid every map of one command shares: its header, or the values
// it is made from.
struct Box : S_MAPBOX {
  Box() : S_MAPBOX{{0, 0, 0}, {0, 0, 0}, 0.5, 0} {}
  bool copied = false;        // the header is the cell= map's
  unsigned char header[1024];
};

// The shell's source slot (its first energy slot, which mkGridPotential
// reads) for the time of the command: the temporary slot set here goes
// with the command, the caller's slot is given back.
class SourceSlot {
public:
  SourceSlot() : saved_(sh->slat1) {}
  ~SourceSlot() { sh->slat1 = saved_; }
  void set(int slot) { sh->slat1 = slot; }

private:
  int saved_;
};

int wrongArguments() { return wrer("[1959] wrong arguments. %s", kSyntax); }

// A fresh temporary slot of atom level; -1 after "too many a_selections".
int tempSlot() {
  const int slot = takeAtomSlot();
  if (slot >= 0) sh->slotLevel[slot] = LEVEL_ATOM;
  return slot;
}

// The source slot: the whole current object, a copy of a named selection,
// or the given temporary selection itself. -1 after the message.
int sourceSlot() {
  const int given = gecmsl(-1);
  if (given >= 0 && given >= sh->tmpAtomSlot) return given;
  const int slot = tempSlot();
  if (slot < 0) return -1;
  if (given < 0) slcuob(slot);
  else a_copy(slot, given);
  return slot;
}

// The box around the source atoms widened by mapAtomMargin. 0 after the
// message when there is no source atom.
int atomBox(int slot, double* box) {
  const double margin = settingReal("mapAtomMargin", 2.0);
  bool any = false;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) {
      if (!any || p[k] < box[k]) box[k] = p[k];
      if (!any || p[k] > box[3 + k]) box[3 + k] = p[k];
    }
    any = true;
  }
  if (!any) return wrer(" no atoms found. %s", kSyntax);
  for (int k = 0; k < 3; k++) box[k] -= margin, box[3 + k] += margin;
  return 1;
}

// Grid counts of the box for the step; a default step grows while the map
// has more than 20,000,000 nodes. Sizes are counted in 64 bits and a value
// block above 2 GiB is refused. 1, or 0 after the message.
int gridOf(const double* box, bool stepGiven, S_MAPBOX& b) {
  double count[3], nodes = 0;
  for (int pass = 0;; pass++) {
    nodes = 1;
    for (int k = 0; k < 3; k++) {
      const double first = std::floor(box[k] / b.step);
      count[k] = std::ceil(box[3 + k] / b.step) + 1 - first;
      if (!(count[k] >= 1)) return wrongArguments();
      b.first[k] = first >= INT_MIN && first <= INT_MAX ? static_cast<int>(first) : 0;
      nodes *= count[k];
    }
    if (stepGiven || nodes <= 2e7 || pass >= 8) break;
    b.step *= std::cbrt(nodes / 1.8e7);
    if (settingOn("l_warn"))
      wrwarn(" Warning> [449] increasing the default step size to %.2f for %d-node map.\n  Specify the step size "
             "explicitly to override the default of 0.5\n",
             b.step, nodes <= INT_MAX ? static_cast<int>(nodes) : INT_MAX);
  }
  const double bytes = nodes * 4;
  if (!(bytes > 0) || bytes > static_cast<double>(kMaxValueBytes) || std::floor(box[0] / b.step) < INT_MIN ||
      std::floor(box[1] / b.step) < INT_MIN || std::floor(box[2] / b.step) < INT_MIN) {
    const double kb = bytes / 1024;
    return wrer("[1957] can not allocate memory to make map (size %lldKb), %s",
                kb < 9.2e18 ? static_cast<long long>(kb) : LLONG_MAX, kSyntax);
  }
  for (int k = 0; k < 3; k++) b.n[k] = static_cast<int>(count[k]);
  b.bytes = static_cast<long long>(bytes);
  return 1;
}

// The grid of a cell= map: its header and one layer of its values. 1, or
// 0 after the message.
int cellGrid(const S_VAMP* cell, Box& b) {
  if (!cell->fi || cell->bytes < 1024) return wrongArguments();
  const int32_t* hd = static_cast<const int32_t*>(cell->fi);
  const float* hf = static_cast<const float*>(cell->fi);
  double nodes = 1;
  for (int k = 0; k < 3; k++) {
    if (hd[k] < 1) return wrongArguments();
    b.n[k] = hd[k];
    nodes *= hd[k];
  }
  if (nodes * 4 > static_cast<double>(kMaxValueBytes))
    return wrer("[1957] can not allocate memory to make map (size %lldKb), %s", static_cast<long long>(nodes * 4 / 1024),
                kSyntax);
  b.bytes = static_cast<long long>(nodes) * 4;
  b.step = hd[7] > 0 ? hf[10] / hd[7] : 0;
  // A copy: making the new map may free the cell map's block.
  std::memcpy(b.header, cell->fi, sizeof b.header);
  b.copied = true;
  return 1;
}

// The header of a new rectangular box.
void fillHeader(void* fi, const S_MAPBOX& b) {
  std::memset(fi, 0, 1024);
  int32_t* w = static_cast<int32_t*>(fi);
  float* f = static_cast<float*>(fi);
  for (int k = 0; k < 3; k++) {
    w[k] = b.n[k];
    w[4 + k] = b.first[k];
    w[7 + k] = b.n[k];
    f[10 + k] = static_cast<float>(b.n[k] * b.step);
    f[13 + k] = static_cast<float>(M_PI / 2);
    w[16 + k] = k + 1;
  }
  w[3] = 2;
  w[24] = 0;
  f[25] = f[29] = f[33] = static_cast<float>(b.step);
}

// The map variable name (made or reused) with a zeroed value block and the
// box's header; null after the message.
S_VAMP* makeMap(const char* name, const Box& b) {
  int index = -1;
  if (!mkshva(name, WD_MAP, &index) || index < 0) return nullptr;
  S_VAMP* m = &sh->vamp[index];
  void* fi = std::calloc(1, static_cast<size_t>(1024 + b.bytes));
  if (!fi) {
    wrer("[1958] can not allocate memory to make map (size %lldKb)", b.bytes / 1024);
    dtMap(index);
    return nullptr;
  }
  if (b.copied) std::memcpy(fi, b.header, 1024);
  else fillHeader(fi, b);
  std::free(m->fi);
  m->fi = fi;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(fi) + 1024);
  m->bytes = 1024 + b.bytes;
  m->layers = 1;
  return m;
}

// The named map variable, or null.
S_VAMP* findMap(const char* name) {
  int type = 0;
  void* v = name ? fnimnaValue(name, &type) : nullptr;
  return type == WD_MAP ? static_cast<S_VAMP*>(v) : nullptr;
}

// Deleting a map moves the later records down: every slot of the table
// is looked up again by its name.
void relinkSlots(S_GRTERM* t) {
  for (int r = 0; r < GR_ROWS; r++)
    for (int k = 0; k < GR_MAPS; k++)
      if (t[r].maps[k]) t[r].maps[k] = findMap(t[r].names[k]);
}

void deleteMap(S_VAMP* m) {
  if (m) dtMap(static_cast<int>(m - sh->vamp));
}

// Deletes the maps of the row (from the last) and clears its slots.
void deleteRow(S_GRTERM* t, S_GRTERM& row) {
  for (int k = GR_MAPS - 1; k >= 0; k--) {
    S_VAMP* m = row.maps[k] ? findMap(row.names[k]) : nullptr;
    row.maps[k] = nullptr;
    deleteMap(m);
  }
  relinkSlots(t);
}

void infoMap(const char* format, const char* name, const Box& b) {
  if (!settingOn("l_info")) return;
  wrou(format, name, b.step, b.n[0], b.n[1], b.n[2], b.n[0] * b.n[1] * b.n[2]);
  vkflush();
}

// The map forms with one map of their own: the atom density (kind 0).
int densityMap(const char* name, const Box& b) {
  S_VAMP* m = makeMap(name, b);
  if (!m) return 0;
  if (!mkGridPotential(GP_DENSITY, m, 0)) {
    deleteMap(findMap(name));
    return 0;
  }
  clpamp(m);
  infoMap(" Info> Map '%s' created. GridStep=%.2f Dimensions: %d %d %d, Size=%d\n", name, b);
  return 1;
}

// The resampling form: the map of the box filled from the source map by
// interpolation, or with smooth by the probe overlap; deleted when that
// fails. A target named as its source takes the source's block away first
// (making the target would free it) and gives it back on failure. A map
// replaced loses the density fit's model sigma of its old grid.
int resampledMap(const char* name, S_VAMP* from, const Box& b) {
  const int options = gecmop(cm_static) ? RESAMPLE_STATIC : 0;
  const bool smooth = gecmop(cm_smooth);
  const bool same = findMap(name) == from;
  S_VAMP held = *from;
  if (same) from->fi = nullptr, from->grid = nullptr, from->bytes = 0;
  S_VAMP* m = makeMap(name, b);
  S_VAMP* src = same ? &held : from;
  if (m && (smooth ? mkGridGridOld(m, src, options) : mkGridGrid(m, src, options))) {
    if (same) std::free(held.fi);
    // The density fit's model sigma was taken on the old grid (its work
    // block went with the old content).
    m->modelSigma = 0;
    clpamp(m);
    infoMap(" Info> Map '%s' created. GridStep=%.2f Dimensions: %d %d %d, Size=%d\n", name, b);
    return 1;
  }
  if (!same) {
    if (m) deleteMap(findMap(name));
    return 0;
  }
  S_VAMP* back = findMap(name);
  if (!back) {
    std::free(held.fi);
    return 0;
  }
  std::free(back->fi);
  back->fi = held.fi, back->grid = held.grid, back->bytes = held.bytes, back->layers = held.layers;
  return 0;
}

// How many maps row r makes.
int mapsOfRow(int r, unsigned long long flags, int method) {
  if (r == GR_GE) return method == kGeneralizedBorn ? 3 : 1;
  if (r == GR_GP) {
    const int n = n_gp_maps();
    return n < 1 ? 1 : n > GR_MAPS ? GR_MAPS : n;
  }
  if (r == GR_GC) return (flags & GP_SIMPLE) ? 1 : 2;
  return 1;
}

// The boundary-element electrostatics once on the source atoms, so that
// the ge map sees the induced charges.
int boundaryCharges(int source) {
  dtBoundary();
  const int ok = mkbuun(source) && en_bem(1);
  dtBoundary();
  return ok;
}

// The accessibility map m_ga beside a Coulomb-type ge map when the terms
// ask for sf.
int accessibilityMap(S_GRTERM* t, const Box& b) {
  S_GRTERM& row = t[GR_GE];
  S_VAMP* m = makeMap(row.names[1], b);
  if (!m) return 0;
  row.maps[1] = m;
  if (!mkGridPotential(GP_ACCESS, m, 0)) {
    row.maps[1] = nullptr;
    deleteMap(findMap(row.names[1]));
    relinkSlots(t);
    return 0;
  }
  clpamp(m);
  if (settingOn("l_info")) {
    const float* hf = static_cast<const float*>(m->fi);
    wrou(" Info> Map %s created. GridStep=%.2f Dimensions: %d %d %d, Size=%d, Mean=%.1f Rms=%.1f\n", row.names[1],
         b.step, b.n[0], b.n[1], b.n[2], b.n[0] * b.n[1] * b.n[2], hf[MAP_HEADER_MEAN], hf[MAP_HEADER_RMS]);
    vkflush();
  }
  return 1;
}

void rowInfo(const S_GRTERM& row, int r, int made, int method, const Box& b) {
  if (!settingOn("l_info")) return;
  const int size = b.n[0] * b.n[1] * b.n[2];
  if (r == GR_GE && method == kGeneralizedBorn) {
    wrou(" Info> Maps %s %s %s created. GridStep=%.2f Dimensions: %d %d %d, Size=%d\n", row.names[0], row.names[1],
         row.names[2], b.step, b.n[0], b.n[1], b.n[2], size);
  } else if (r == GR_GC) {
    const bool two = made == 2;
    wrou(" Info> %s %s %s created. GridStep=%.2f Dimensions: %d %d %d, Size=%d\n", two ? "Maps" : "Map",
         row.names[0], two ? row.names[1] : "", b.step, b.n[0], b.n[1], b.n[2], size);
  } else {
    wrou(" Info> Map %s created. GridStep=%.2f Dimensions: %d %d %d, Size=%d\n", row.names[0], b.step, b.n[0], b.n[1],
         b.n[2], size);
  }
  vkflush();
}

// One row of the grid-term table: its maps made (last first), the
// boundary charges for ge, the fill, the statistics and the info line.
int potentialRow(S_GRTERM* t, int r, unsigned long long flags, int method, int source, const Box& b) {
  S_GRTERM& row = t[r];
  const int made = mapsOfRow(r, flags, method);
  // The row's slots hold only this command's maps, so that a failure
  // deletes nothing older.
  for (int k = 0; k < GR_MAPS; k++) row.maps[k] = nullptr;
  for (int k = made - 1; k >= 0; k--) {
    S_VAMP* m = makeMap(row.names[k], b);
    if (!m) return deleteRow(t, row), 0;
    row.maps[k] = m;
  }
  // A failed boundary leaves no maps of zero values behind.
  if (r == GR_GE && method == kBoundaryElement && !boundaryCharges(source)) return deleteRow(t, row), 0;
  if (!mkGridPotential(row.term, row.maps[0], flags)) return deleteRow(t, row), 0;
  if (!(r == GR_GH && (flags & GP_GHGC)))
    for (int k = 0; k < made; k++) clpamp(row.maps[k]);
  if (r == GR_GC && (flags & GP_GHGC) && t[GR_GH].maps[0]) clpamp(t[GR_GH].maps[0]);
  rowInfo(row, r, made, method, b);
  return 1;
}

int potentialMaps(const char* terms, unsigned long long flags, int source, const Box& b) {
  if (settingOn("l_warn")) {
    if (std::strstr(terms, "vw")) wrwarn(" Warning> making an electron density map ( \"vw\" ). Do you mean \"gc\"?\n");
    if (std::strstr(terms, "el"))
      wrwarn(" Warning> the \"el\" map is q/r. Do you mean \"ge\" for distance dependent el (q/r^2)?\n");
  }
  if (std::strstr(terms, "gc") && std::strstr(terms, "gh")) flags |= GP_GHGC;
  S_GRTERM* t = grTermTable();
  if (!t) return 0;
  const int method = settingChoice("electroMethod", 1);
  for (int r = 0; r < GR_ROWS; r++) {
    const char* code = sh->terms ? sh->terms[t[r].term].code : nullptr;
    if (!code || !*code || !std::strstr(terms, code)) continue;
    if (!potentialRow(t, r, flags, method, source, b)) return 0;
    if (r == GR_GE && method != kGeneralizedBorn && std::strstr(terms, "sf") && !accessibilityMap(t, b)) return 0;
  }
  return 1;
}

// The map argument of the resampling form, or null.
S_VAMP* mapArgument() {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  return w ? static_cast<S_VAMP*>(w->value) : nullptr;
}

S_VAMP* cellOption() {
  S_CMWD* w = geopar(cm_cell, WD_MAPCONST);
  if (!w) w = geopar(cm_cell, WD_MAP);
  return w ? static_cast<S_VAMP*>(w->value) : nullptr;
}

}  // namespace mapcmds

int mapBoxGrid(const double* box, int stepGiven, S_MAPBOX* grid) { return mapcmds::gridOf(box, stepGiven != 0, *grid); }

void mapBoxHeader(void* header, const S_MAPBOX* grid) { mapcmds::fillHeader(header, *grid); }

int vkMkMapPot() {
  namespace mc = mapcmds;
  // make map without potential: the model density map of the atoms.
  if (!gecmop(cm_potential)) return vkMkMap();
  unsigned long long flags = 0;
  if (gecmop(cm_occupancy)) flags |= GP_OCCUPANCY;
  if (gecmop(cm_simple)) flags |= GP_SIMPLE;
  if (gecmop(cm_surface)) flags |= GP_SURFACE;
  if (gecmop(cm_append)) flags |= mc::kAppend;
  const char* name = geopst(cm_name);
  S_VAMP* cell = mc::cellOption();
  const char* given = gecmst("");
  char terms[256];
  std::strncpy(terms, given ? given : "", sizeof terms - 1);
  terms[sizeof terms - 1] = '\0';
  S_VAMP* map = mc::mapArgument();
  if (gecmop(cm_help) || (!sh->cuob && !map)) return mc::wrongArguments();

  mc::SourceSlot source;
  const int slot = mc::sourceSlot();
  if (slot < 0) return 0;
  source.set(slot);
  const uint32_t bit = slotBit(slot);
  if (!map)
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (!(a->selMask & 1u)) a->selMask &= ~bit;

  mc::Box b;
  if (S_VADBAY* box = gecmdbay()) {
    if (box->size != 6) return wrer(" wrong box dimensions [1:%d]. %s", box->size, mc::kSyntax);
    const double step = gecmdb(0);
    const bool stepGiven = step > 1.1754943508222875e-32;
    if (stepGiven) b.step = step;
    if (!mc::gridOf(box->pt, stepGiven, b)) return 0;
  } else if (cell) {
    if (!mc::cellGrid(cell, b)) return 0;
  } else {
    double around[6];
    if (!mc::atomBox(slot, around)) return 0;
    const double step = gecmdb(0);
    const bool stepGiven = step > 1.1754943508222875e-32;
    if (stepGiven) b.step = step;
    if (!mc::gridOf(around, stepGiven, b)) return 0;
  }
  if (map) return mc::resampledMap(name && *name ? name : "m_xr", map, b);
  if (!terms[0]) return mc::densityMap(name && *name ? name : "m_atoms", b);
  return mc::potentialMaps(terms, flags, slot, b);
}

namespace mapcmdborn {

// The next atom-selection word's slot, else a temporary slot holding the
// whole current object; -1 after "too many a_selections".
int atomsOrObject() {
  const int given = gecmsl(-1);
  if (given >= 0) return given;
  const int slot = takeAtomSlot();
  if (slot < 0) return -1;
  sh->slotLevel[slot] = LEVEL_ATOM;
  slcuob(slot);
  return slot;
}

// The shell's source slot (its first energy slot, which the boundary's
// Born radii read too) set while the command runs; the caller's is given
// back.
class SlotFor {
public:
  SlotFor(int& field, int slot) : field_(field), saved_(field) { field = slot; }
  ~SlotFor() { field_ = saved_; }

private:
  int& field_;
  int saved_;
};

}  // namespace mapcmdborn

int vkMkbuun() {
  dtBoundary();
  const int slot = mapcmdborn::atomsOrObject();
  if (slot < 0) return 0;
  return mkbuun(slot);
}

int vkMkBorn() {
  using namespace mapcmdborn;
  const int a = atomsOrObject();
  if (a < 0) return 0;
  if (gecmop(cm_boundary)) {
    dtBoundary();
    SlotFor source(sh->slat1, a);
    const int ok = mkbuun(a) && mkBornRadii();
    dtBoundary();
    return ok;
  }
  const int b = gecmsl(a);
  SlotFor source(sh->slat1, b);
  return mkSurfaceBorn(a, b);
}
