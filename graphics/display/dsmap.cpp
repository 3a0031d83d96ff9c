// Maps on screen: the point cloud of a map in coloured value bands (its
// own display list, lowest free of 13 to 76, slightly shifted per list so
// that maps on the same grid stay visible), hiding it, graphics objects
// coloured by interpolated map values, and the box of a shown map.
#include "graphics/display/dsmap.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"
#include "engine/util/matrix.h"
#include "engine/util/splinegrid.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/center.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/pixelsizes.h"

namespace dsmap {

const unsigned kShown = 0x800;
const double kJitter = 0.025;

// Header words (from 0) of the CCP4 layout read here besides the
// statistics (MAP_HEADER_*).
enum { W_NX = 0, W_START = 4, W_INTERVAL = 7, W_CELL = 10, W_SPACEGROUP = 22 };

// A map's grid: sizes, statistics and values, when the block holds them.
struct Grid {
  const void* header = nullptr;
  int nx = 0, ny = 0, nz = 0;
  double min = 0, max = 0, mean = 0, rms = 0;
  int spaceGroup = 0;
  const float* v = nullptr;
  double at(int c, int r, int s) const { return v[(static_cast<long long>(s) * ny + r) * nx + c]; }
};

// The grid of map; false when the map holds none or fewer values than
// its header promises.
bool gridOf(const S_VAMP* m, Grid* g) {
  if (!m || !m->fi || !m->grid || m->bytes < MAP_HEADER) return false;
  g->header = m->fi;
  g->nx = mapHeaderWord(m->fi, W_NX);
  g->ny = mapHeaderWord(m->fi, W_NX + 1);
  g->nz = mapHeaderWord(m->fi, W_NX + 2);
  if (g->nx <= 0 || g->ny <= 0 || g->nz <= 0) return false;
  // The first layer must lie inside the block (in steps: the product of
  // three header words can pass any integer).
  const long long have = (m->bytes - MAP_HEADER) / 4;
  const long long plane = static_cast<long long>(g->nx) * g->ny;
  if (plane > have || g->nz > have / plane) return false;
  g->min = mapHeaderReal(m->fi, MAP_HEADER_MIN);
  g->max = mapHeaderReal(m->fi, MAP_HEADER_MAX);
  g->mean = mapHeaderReal(m->fi, MAP_HEADER_MEAN);
  g->rms = mapHeaderReal(m->fi, MAP_HEADER_RMS);
  g->spaceGroup = mapHeaderWord(m->fi, W_SPACEGROUP);
  g->v = m->grid;
  return true;
}

bool named(const S_VAMP* m) {
  std::less_equal<const S_VAMP*> le;
  return sh->vamp && sh->nMaps > 0 && le(sh->vamp, m) && le(m, sh->vamp + sh->nMaps - 1) && m->name[0];
}

bool nameHas(const S_VAMP* m, const char* part) { return std::strstr(m->name, part) != nullptr; }

// Value bands: band of v is floor((v - lowest) * s), clamped to 0 .. h-1.
struct Bands {
  int h = 0;
  double lowest = 0, s = 1;
  // -1 for a value that lies in no band (not a number).
  int of(double v) const {
    const double x = (v - lowest) * s;
    if (std::isnan(x)) return -1;
    if (x < 0) return 0;
    if (x >= h) return h - 1;
    return static_cast<int>(std::floor(x));
  }
};

// Bands of h over min .. max: s = (h - 1) / (max - min), shifted down by
// half a band (not with one band).
Bands over(int h, double min, double max) {
  Bands b;
  b.h = h;
  if (h <= 1) {
    b.s = 0;
    b.lowest = min;
    return b;
  }
  b.s = (h - 1) / (max - min);
  b.lowest = min - 0.5 / b.s;
  return b;
}

// Bands one rms wide centred on the mean.
Bands aroundMean(int h, const Grid& g) {
  Bands b;
  b.h = h;
  b.s = g.rms > 0 ? 1 / g.rms : 1;
  b.lowest = g.mean - (h / 2.0) / b.s;
  return b;
}

// A range argument of two reals min < max; [lengthCode] or [orderCode]
// for another, which is then disregarded.
bool rangeOf(const S_VADBAY* r, int lengthCode, int orderCode, double* min, double* max, bool equalAllowed) {
  if (!r) return false;
  if (r->size != 2 || !r->pt) {
    wrer("[%d] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded", lengthCode);
    return false;
  }
  *min = r->pt[0], *max = r->pt[1];
  if (*min > *max || (!equalAllowed && *min == *max) || std::isnan(*min) || std::isnan(*max)) {
    wrer("[%d] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded (min>=max)", orderCode);
    return false;
  }
  return true;
}

// The palette index of colour number k of n (0 and below: not drawn, -1).
int rainbowIndex(int k, int n, bool integerStep) {
  if (k <= 0) return -1;
  if (n <= 1) return nkr;
  if (integerStep) return nkr + (k - 1) * (127 / (n - 1));
  return nkr + static_cast<int>((k - 1) * 127.0 / (n - 1));
}

std::vector<int> paletteOf(const std::vector<int>& numbers, bool integerStep) {
  int n = 0;
  for (int k : numbers) n = std::max(n, k);
  std::vector<int> out;
  for (int k : numbers) out.push_back(rainbowIndex(k, n, integerStep));
  return out;
}

// Ten default bands: the extremes coloured, the two middle bands empty,
// reversed for energy-like maps; a map starting at 0 shows its top three.
std::vector<int> defaultNumbers(const S_VAMP* m, const Grid& g) {
  std::vector<int> k;
  if (g.min != 0) {
    k = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8};
    if (nameHas(m, "_ge") || nameHas(m, "_el") || nameHas(m, "_gb"))
      for (int& x : k)
        if (x) x = 9 - x;
  } else {
    k = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
  }
  if (settingOn("l_info")) {
    wrou(" Info> default colors { ");
    for (int x : k) wrou("%d ", x);
    wrou("} [0 is transparent]\n");
  }
  return k;
}

Bands mapBands(const S_VAMP* m, const Grid& g, int h, const S_VADBAY* range, bool sigma) {
  double min = 0, max = 0;
  if (rangeOf(range, 1172, 1173, &min, &max, true)) {
    if (min == max) return over(h, -5, 5);
    return over(h, min, max);
  }
  if (sigma) return aroundMean(h, g);
  if (nameHas(m, "_ge") || nameHas(m, "_el")) return over(h, -5, 5);
  if (nameHas(m, "_gb")) return over(h, -1, 1);
  const double w = std::max(std::fabs(g.min), std::fabs(g.max));
  return over(h, -w, w);
}

void colour(int i) {
  if (i >= 0 && i < KR_SIZE) glColor4f(kr[i].r, kr[i].g, kr[i].b, kr[i].a);
}

int lowestFreeList() {
  for (int n = MAP_FIRST_LIST; n <= MAP_LAST_LIST; n++)
    if (!glIsList(static_cast<GLuint>(n))) return n;
  return 0;
}

// The twelve edges of a box given by its eight corners (corner k has bit
// d set for the far end along direction d).
void boxEdges(const double corner[8][3]) {
  glBegin(GL_LINES);
  for (int k = 0; k < 8; k++)
    for (int d = 0; d < 3; d++)
      if (!(k & (1 << d))) {
        glVertex3dv(corner[k]);
        glVertex3dv(corner[k | (1 << d)]);
      }
  glEnd();
}

// The box of the grid, and the enlarged box of the gc/gh grids.
void drawBox(const S_VAMP* m, const Grid& g, const double origin[3], const double step[3][3]) {
  const bool drawn = settingOn("GRAPHICS.displayMapBox");
  const int far[3] = {g.spaceGroup == 19 ? g.nx - 1 : g.nx, g.ny, g.nz};
  double corner[8][3];
  for (int k = 0; k < 8; k++)
    for (int i = 0; i < 3; i++) {
      corner[k][i] = origin[i];
      for (int d = 0; d < 3; d++)
        if (k & (1 << d)) corner[k][i] += far[d] * step[d][i];
    }
  if (drawn && nkr > 0) {
    colour(nkr + 64);
    boxEdges(corner);
  }
  const bool gh = !std::strcmp(m->name, "m_gh");
  const bool gc = !std::strcmp(m->name, "m_gc") && settingChoice("GRID.gcghExteriorPenalty", 0) != 1;
  if (!drawn || !(gh || gc)) return;
  const double margin = 0.1 + settingReal("GRID.margin", 0);
  double lo[3], hi[3];
  for (int i = 0; i < 3; i++) {
    lo[i] = hi[i] = corner[0][i];
    for (int k = 1; k < 8; k++) lo[i] = std::min(lo[i], corner[k][i]), hi[i] = std::max(hi[i], corner[k][i]);
    lo[i] -= margin, hi[i] += margin;
  }
  double wide[8][3];
  for (int k = 0; k < 8; k++)
    for (int i = 0; i < 3; i++) wide[k][i] = (k & (1 << i)) ? hi[i] : lo[i];
  colour(vkfnkr("red"));
  boxEdges(wide);
}

// Grid point (0, 0, 0) and the steps along columns, rows and sections in
// Cartesian coordinates (the conversion is linear in the indices).
bool gridFrame(const Grid& g, double origin[3], double step[3][3]) {
  if (!grtoco(g.header, origin, 0, 0, 0)) return false;
  double p[3];
  const double unit[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};  // section, row, column arguments
  for (int d = 0; d < 3; d++) {
    if (!grtoco(g.header, p, unit[d][0], unit[d][1], unit[d][2])) return false;
    for (int i = 0; i < 3; i++) step[d][i] = p[i] - origin[i];
  }
  return true;
}

// Cartesian position of grid point (column c, row r, section s).
void gridPoint(const double origin[3], const double step[3][3], int c, int r, int s, double* p) {
  for (int i = 0; i < 3; i++) p[i] = origin[i] + c * step[0][i] + r * step[1][i] + s * step[2][i];
}

void compile(const S_VAMP* m, const Grid& g, int list, const std::vector<int>& palette, const Bands& bands,
             const double origin[3], const double step[3][3]) {
  const int k = list - MAP_FIRST_LIST;
  double jitter[3] = {0, 0, 0};
  if (k > 0) {
    jitter[k % 3] = k % 2 ? kJitter : -kJitter;
    if (settingOn("l_info")) wrou(" Info> adding jitter for map %d %s\n", k, m->name);
  }
  glNewList(static_cast<GLuint>(list), GL_COMPILE);
  glBegin(GL_POINTS);
  int last = -1;
  for (int s = 0; bands.h > 0 && s < g.nz; s++)
    for (int r = 0; r < g.ny; r++)
      for (int c = 0; c < g.nx; c++) {
        const int b = bands.of(g.at(c, r, s));
        if (b < 0) continue;
        const int i = palette[static_cast<size_t>(b)];
        if (i <= 0) continue;
        if (i != last) colour(i), last = i;
        double p[3];
        gridPoint(origin, step, c, r, s, p);
        glVertex3d(p[0] + jitter[0], p[1] + jitter[1], p[2] + jitter[2]);
      }
  glEnd();
  drawBox(m, g, origin, step);
  glEndList();
}

void freeList(S_VAMP* m) {
  if (m->list >= MAP_FIRST_LIST && m->list <= MAP_LAST_LIST && glIsList(static_cast<GLuint>(m->list)))
    glDeleteLists(static_cast<GLuint>(m->list), 1);
  m->list = 0;
}

bool shown(const S_VAMP* m) { return m && (m->dsw[0] & kShown); }

}  // namespace dsmap

using namespace dsmap;

int dsMap(S_VAMP* map, const S_VAIIAY* colours, const S_VADBAY* range, int sigma) {
  Grid g;
  if (!gridOf(map, &g)) return wrer("[1171] no map");
  if (nkr <= 0) rd_krcd(0);
  std::vector<int> numbers;
  if (colours)
    numbers.assign(colours->pt, colours->pt + (colours->pt && colours->size > 0 ? colours->size : 0));
  else
    numbers = defaultNumbers(map, g);
  const std::vector<int> palette = paletteOf(numbers, false);
  const Bands bands = mapBands(map, g, static_cast<int>(palette.size()), range, sigma != 0);
  double origin[3], step[3][3];
  if (!gridFrame(g, origin, step)) return 0;
  // Shown again: its own list is rebuilt, not a second one taken.
  freeList(map);
  const int list = lowestFreeList();
  if (!list) return wrer("[3977] displayed map limit reached. Undisplay some");
  map->list = list;
  compile(map, g, list, palette, bands, origin, step);
  dsMarkWords(map->dsw, kShown);
  return 1;
}

int unds_map(S_VAMP* map) {
  if (!map) return wrer("[1174] no map");
  if (!named(map)) return wrer("[1175] Can only work with named maps");
  if (!map->list) return 1;  // not shown: hidden already
  if (map->list < MAP_FIRST_LIST || map->list > MAP_LAST_LIST) return wrer(" unknown map list");
  freeList(map);
  dsClearShown(map->dsw, kShown);
  return 1;
}

int undsMap(S_VAMP* map) {
  const int r = unds_map(map);
  vkRedraw(1);
  return r;
}

S_VAMP* gecmmap() {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  return w ? static_cast<S_VAMP*>(w->value) : nullptr;
}

unsigned int mapDisplayBits(const S_VAMP* map) { return map ? map->dsw[0] : 0; }

void callMapLists() {
  // The lists hold no sizes: their points and box lines take the map width
  // here, at the sample scale of the frame they are drawn in.
  const double lineWidth = settingReal("lineWidth", 2), width = settingReal("GRAPHICS.mapLineWidth", 1) * lineWidth;
  bool sized = false;
  for (int i = 0; sh->vamp && i < sh->nMaps; i++) {
    const S_VAMP* m = &sh->vamp[i];
    if (!shown(m) || m->list < MAP_FIRST_LIST || m->list > MAP_LAST_LIST || !glIsList(static_cast<GLuint>(m->list)))
      continue;
    if (!sized) gfLineWidth(width), gfPointSize(width), sized = true;
    glCallList(static_cast<GLuint>(m->list));
  }
  if (sized) gfLineWidth(lineWidth), gfPointSize(lineWidth);
}

// ---- graphics objects coloured by a map

namespace dsmap {

// The grid as an orthogonal box: index along each axis of a Cartesian
// point, from the start index and the step cell edge / interval.
struct Ortho {
  double start[3], step[3];
  bool set(const Grid& g) {
    for (int d = 0; d < 3; d++) {
      const int interval = mapHeaderWord(g.header, W_INTERVAL + d);
      const double cell = mapHeaderReal(g.header, W_CELL + d);
      if (interval <= 0 || !(cell > 0) || !std::isfinite(cell)) return false;
      step[d] = cell / interval;
      start[d] = mapHeaderWord(g.header, W_START + d) * step[d];
    }
    return true;
  }
};

// The trilinear value at p when p lies strictly inside the grid.
bool interpolate(const Grid& g, const Ortho& o, const float* p, double* value) {
  const int size[3] = {g.nx, g.ny, g.nz};
  int i[3];
  double f[3];
  for (int d = 0; d < 3; d++) {
    const double x = (p[d] - o.start[d]) / o.step[d];
    if (!(x > 0 && x < size[d] - 1)) return false;
    i[d] = static_cast<int>(std::floor(x));
    f[d] = x - i[d];
  }
  double v = 0;
  for (int k = 0; k < 8; k++) {
    const int dc = k & 1, dr = (k >> 1) & 1, ds = (k >> 2) & 1;
    const double w = (dc ? f[0] : 1 - f[0]) * (dr ? f[1] : 1 - f[1]) * (ds ? f[2] : 1 - f[2]);
    if (w != 0) v += w * g.at(i[0] + dc, i[1] + dr, i[2] + ds);
  }
  *value = v;
  return true;
}

// The colour index the vertex colours start from: the shown part's.
int shownColour(const S_VAGROB* o) {
  if (o->display[0] & GROB_SOLID) return o->krsolid;
  if (o->display[0] & GROB_WIRE) return o->krwire;
  if (o->display[0] & GROB_DOTS) return o->krdot;
  return o->krsolid;
}

bool vertexColours(S_VAGROB* o) {
  if (o->kr) return true;
  if (o->npoints <= 0) return true;
  o->kr = NNEW(float, 3LL * o->npoints);
  if (!o->kr) return false;
  const int c = shownColour(o);
  const bool valid = nkr > 0 && c < KR_SIZE;
  for (int i = 0; i < o->npoints; i++) {
    o->kr[3 * i] = valid ? kr[c].r : 0.9f;
    o->kr[3 * i + 1] = valid ? kr[c].g : 0.9f;
    o->kr[3 * i + 2] = valid ? kr[c].b : 0.9f;
  }
  return true;
}

}  // namespace dsmap

int krGrobsMap(S_VAGROB* const* grobs, int n) {
  S_VAMP* map = gecmmap();
  if (!map) map = sh->currentMap;
  Grid g;
  if (!gridOf(map, &g)) return wrer("[1176] no map");
  if (nkr <= 0) rd_krcd(0);
  std::vector<int> palette;
  if (const S_VAIIAY* a = gecmiiay()) {
    palette = paletteOf(std::vector<int>(a->pt, a->pt + (a->pt && a->size > 0 ? a->size : 0)), true);
  } else {
    if (settingOn("l_info"))
      wrou(" Info> default: color {0 0 0 0 0,0 0 0 3 10} (blue 3..4 Sigma, red >4 Sigma)\n");
    palette = {-1, -1, -1, -1, -1, -1, -1, -1, nkr + 28, nkr + 127};
  }
  int blend = -1;
  if (S_CMWD* w = gecmar(WD_UNKNOWN)) {
    blend = vkfnkr(static_cast<const char*>(w->value));
    if (blend < 0 || blend >= KR_SIZE) return 0;
  }
  const int e = static_cast<int>(palette.size());
  Bands bands = aroundMean(e, g);
  double min = 0, max = 0;
  if (rangeOf(gecmdbay(), 1177, 1178, &min, &max, false)) bands = over(e, min, max);
  Ortho o;
  const bool box = o.set(g);
  for (int k = 0; k < n; k++) {
    S_VAGROB* grob = grobs[k];
    if (!grob || grob->npoints <= 0 || !grob->points) continue;
    if (!vertexColours(grob)) return 0;
    for (int i = 0; box && e > 0 && i < grob->npoints; i++) {
      double v;
      if (!interpolate(g, o, grob->points + 3 * i, &v)) continue;
      const int b = bands.of(v);
      if (b < 0) continue;
      const int c = palette[static_cast<size_t>(b)];
      if (c <= 0 || c >= KR_SIZE) continue;
      float* rgb = grob->kr + 3 * i;
      const float to[3] = {kr[c].r, kr[c].g, kr[c].b};
      if (blend < 0) {
        std::memcpy(rgb, to, sizeof to);
        continue;
      }
      const float from[3] = {kr[blend].r, kr[blend].g, kr[blend].b};
      const double keep = (nkr - c + 127) / 127.0, take = (c - nkr) / 127.0;
      for (int j = 0; j < 3; j++) rgb[j] = static_cast<float>(rgb[j] * keep + from[j] * take);
    }
  }
  return 1;
}

int krGrobMap(S_VAGROB* grob) { return krGrobsMap(&grob, 1); }

// ---- the box of a shown map

namespace dsmap {

void extend(const double* p, bool rotated) {
  if (!rotated) {
    gfExtendBox(p[0], p[1], p[2]);
    return;
  }
  const double* M = mtStatic;
  gfExtendBox(M[0] * p[0] + M[4] * p[1] + M[8] * p[2], M[1] * p[0] + M[5] * p[1] + M[9] * p[2],
              M[2] * p[0] + M[6] * p[1] + M[10] * p[2]);
  ndsgfat++;
}

}  // namespace dsmap

void ctMap(S_VAMP* map) {
  Grid g;
  double origin[3], step[3][3];
  if (!shown(map) || !gridOf(map, &g) || !gridFrame(g, origin, step)) return;
  double p[3];
  gridPoint(origin, step, 0, 0, 0, p);
  extend(p, false);
  gridPoint(origin, step, g.nx - 1, g.ny - 1, g.nz - 1, p);
  extend(p, false);
}

void ctMapStatic(S_VAMP* map) {
  Grid g;
  double origin[3], step[3][3];
  if (!shown(map) || !gridOf(map, &g) || !gridFrame(g, origin, step)) return;
  for (int k = 0; k < 8; k++) {
    double p[3];
    gridPoint(origin, step, k & 1 ? g.nx - 1 : 0, k & 2 ? g.ny - 1 : 0, k & 4 ? g.nz - 1 : 0, p);
    extend(p, true);
  }
}
