// The contour request of make grob's contour forms and show volume: the
// map (a map argument, the source map of a contoured graphics object, the
// current map) or a potential grid over a selection, the level in sigma
// units or absolute, the index box and the atom filter; and the float
// form of the grid-to-Cartesian conversion.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // atomVdwRadius
#include "engine/forcefield/energy/cellgrid.h"
#include "engine/objects/grob/contour.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vkvars.h"
#include "engine/util/splinegrid.h"

namespace contour {
// vkContourArgs sets this flag and the next on every request, and they stay valid after it
// returns: grContourSolid reads vxPotential to swap triangle corners when a potential is contoured
// at a negative level.
int vxBox = 0;
int vxPotential = 0;
// potentialRequest stores the selection slots here, and mkPotentialLayerCoulomb reads the first to
// pick its atoms, so the request has to be parsed before any potential section is computed.
int contourSlot1 = 0;
int contourSlot2 = 0;
}  // namespace contour

namespace contourargs {

const char kSyntax[] =
    "Syntax:\n   make grob potential [<as1> [<as2>]] [grid=<r_gridStep(.5)>] [margin=<r_(5.)>] "
    "[[field=]<r_value(0.)>] \n       requires 'make boundary'. TAMBOR electrostatic potential calc\n   make grob "
    "m_EDSmap  [<as> ] [solid] [box] [<I_indexBox>[1:6]] [[exact] [field=]<r_sigma>|<r_absValue>] "
    "[margin=<r_(3.)>] [name=<s_>]\n   ";

// Nodes of a potential grid at most: its sections are computed one by one,
// but the walkers' index arrays and the output grow with the grid.
const long long kMaxPotentialNodes = 1LL << 27;

// A map header is one block of 4-byte words that mixes integers and floats, so the index decides
// which of these two readers applies. Words 0-2 are the column, row and section counts, 4-6 the
// start indices, 16-18 the 1-based axis of each; 10-12, 13-15, 21 and 54 are read as floats.
int word(const void* h, int k) { return static_cast<const int32_t*>(h)[k]; }
float real(const void* h, int k) { return static_cast<const float*>(h)[k]; }

// A numeric option (real or integer value), else def.
double optionNumber(int code, double def, bool* present = nullptr) {
  // Integer options are read through the same real member as real ones. The present flag tells a
  // given value that equals def from an absent option.
  S_CMWD* w = geopar(code, WD_REALCONST);
  if (!w) w = geopar(code, WD_INTCONST);
  if (present) *present = w != nullptr;
  return w ? w->real : def;
}

S_VAMP* mapNamed(const char* name) {
  for (int i = 0; i < sh->nMaps; i++)
    if (!std::strcmp(sh->vamp[i].name, name)) return &sh->vamp[i];
  return nullptr;
}

// The number after key in text (from its seventh character on), if any.
bool numberAfter(const char* text, const char* key, double* value) {
  // The length test keeps text + 6 inside the string or on its terminator. When no digits follow
  // the key, atof gives 0 and the result is still true.
  if (std::strlen(text) < 6) return false;
  const char* p = std::strstr(text + 6, key);
  if (!p) return false;
  *value = std::atof(p + std::strlen(key));
  return true;
}

// The map named in a contoured graphics object's comment; its level and
// sigma level when recorded. Null after the message.
S_VAMP* mapOfGrob(const S_VAGROB* g, float* level, bool* fromComment) {
  const char* c = g->comment ? g->comment : "";
  if (std::strncmp(c, "Map: ", 5)) {
    wrer(" grob %s doesn't seem to be made from map", g->name);
    return nullptr;
  }
  char name[128];
  int n = 0;
  // The name ends at the first space or after 127 characters. For "Map: abc Sigma: 1.5 MR: 0.42"
  // the name is abc, the setting mapSigmaLevel becomes 1.5 and the level 0.42.
  for (const char* p = c + 5; *p && *p != ' ' && n < 127; p++) name[n++] = *p;
  name[n] = 0;
  S_VAMP* m = mapNamed(name);
  if (!m) {
    wrer(" missing source map '%s' for grob %s ", name, g->name);
    return nullptr;
  }
  double v;
  if (numberAfter(c, "Sigma: ", &v)) setSettingReal("mapSigmaLevel", v);
  if (numberAfter(c, "MR: ", &v)) *level = static_cast<float>(v), *fromComment = true;
  return m;
}

// Potential mode: a scratch header over the selection's bounding box.
int potentialRequest(ContourRequest* r) {
  // Both are static because r->map keeps pointing at them after the return; the next potential
  // request overwrites them.
  static S_VAMP map;
  static int32_t header[256];
  if (!sh->cuob) return wrer("[554] %s", kSyntax);
  int s1 = gecmsl(-1);
  // Without a selection argument a slot is taken, and its bit is set on the whole current object
  // down to each atom, so the code below handles both cases alike.
  if (s1 < 0) {
    if ((s1 = takeAtomSlot()) < 0) return 0;
    const uint32_t bit = 1u << s1;
    sh->cuob->selMask |= bit;
    for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next) {
      ml->selMask |= bit;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        re->selMask |= bit;
        for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) at->selMask |= bit;
      }
    }
  }
  const int s2 = gecmsl(s1);
  contour::contourSlot1 = s1, contour::contourSlot2 = s2;
  const double grid = optionNumber(cm_grid, 0.5);
  r->margin = optionNumber(cm_margin, 5.0);
  // A potential has no mean or rms to scale by, so its level is always absolute. Here -1 stands
  // for no field option, and gecmdb then supplies the value.
  r->flags |= CONTOUR_EXACT;
  double field = optionNumber(cm_field, -1.0);
  if (field == -1.0) field = gecmdb(0);
  r->level = static_cast<float>(field);
  // Written as a negated comparison so that NaN is refused along with zero and negative steps; the
  // step is a divisor below.
  if (!(grid > 0) || !std::isfinite(grid)) return wrer(" grid step must be positive. %s", kSyntax);
  std::memset(header, 0, sizeof header);
  std::memset(static_cast<void*>(&map), 0, sizeof map);
  map.fi = header;
  // Columns run along x, rows along y and sections along z. Words 25, 29 and 33 are the diagonal
  // of the grid-to-Cartesian matrix; the cleared header leaves its other terms zero, which makes
  // the grid orthogonal.
  header[16] = 1, header[17] = 2, header[18] = 3;
  float* f = reinterpret_cast<float*>(header);
  f[25] = f[29] = f[33] = static_cast<float>(grid);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  const uint32_t bit = 1u << s1;
  bool any = false;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
        if (!(at->selMask & bit)) continue;
        const double x[3] = {at->x, at->y, at->z};
        for (int a = 0; a < 3; a++) lo[a] = std::fmin(lo[a], x[a]), hi[a] = std::fmax(hi[a], x[a]);
        any = true;
      }
  if (!any) return wrer("[555] empty selection in current object %s %s", sh->cuob->name, kSyntax);
  long long n[3], nodes = 1;
  for (int a = 0; a < 3; a++) {
    // The box is widened by the margin and rounded outwards to whole steps. With atoms from 1.2 to
    // 4.1, margin 5 and step 0.5, start is floor(-7.6) = -8 and end is ceil(18.2) = 19, which
    // gives 28 nodes.
    const double start = std::floor((lo[a] - r->margin) / grid), end = std::ceil((hi[a] + r->margin) / grid);
    // The first test also refuses NaN, and the second keeps start within the 32-bit header word.
    if (!(end - start < 1e7) || std::fabs(start) > 1e9) return wrer(" potential grid too large. %s", kSyntax);
    header[4 + a] = static_cast<int32_t>(start);
    n[a] = static_cast<long long>(end - start) + 1;
    nodes *= n[a];
  }
  if (nodes > kMaxPotentialNodes) return wrer(" potential grid too large. %s", kSyntax);
  header[0] = static_cast<int32_t>(n[0]), header[1] = static_cast<int32_t>(n[1]), header[2] = static_cast<int32_t>(n[2]);
  r->map = &map;
  r->i0 = r->j0 = r->k0 = 0;
  // Sections go with i and header word 2, columns with k and word 0. The upper limits are
  // inclusive, hence the - 1.
  r->i1 = header[2] - 1, r->j1 = header[1] - 1, r->k1 = header[0] - 1;
  return 1;
}

// The map of map mode. Null after the message.
S_VAMP* requestedMap(float* level, bool* fromComment) {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  if (w) return static_cast<S_VAMP*>(w->value);
  if ((w = fncmar(WD_GROBCONST, 0)) || (w = fncmar(WD_GROB, 0)))
    return mapOfGrob(static_cast<S_VAGROB*>(w->value), level, fromComment);
  // Only the current map has its header tested here; vkContourArgs tests the header and grid of
  // whichever map is returned.
  if (!sh->currentMap || !sh->currentMap->fi) {
    wrer("[556] no map loaded. %s", kSyntax);
    return nullptr;
  }
  return sh->currentMap;
}

// In sigma mode the level is mean + rms * sigma: mean 0.1, rms 0.2 and sigma 1.5 give 0.4. In
// exact mode the number is the level itself.
void readLevel(ContourRequest* r, bool fromComment) {
  const void* h = r->map->fi;
  double value = 0;
  bool present = false;
  value = optionNumber(cm_field, 0, &present);
  if (present) {
  } else if (S_CMWD* w = gecmnu()) value = w->real, present = true;
  const bool add = gecmop(cm_add), exact = gecmop(cm_exact);
  const double mean = real(h, 21), rms = real(h, 54);
  if (exact) {
    r->flags |= CONTOUR_EXACT;
    // A level taken from a graphics object's comment is kept; otherwise the mean is the level when
    // no number is given.
    if (!add && !fromComment) r->level = static_cast<float>(mean);
    if (present) {
      if (add) r->level = static_cast<float>(r->level + value), r->flags |= CONTOUR_ADD;
      else r->level = static_cast<float>(value);
    }
    // The absolute level is stored back in sigma units, so a later request without a number starts
    // from it: level 0.5 with mean 0.1 and rms 0.2 stores 2. A flat map has rms 0 and leaves the
    // setting alone.
    if (rms != 0) setSettingReal("mapSigmaLevel", (r->level - mean) / rms);
    return;
  }
  double sigma = settingReal("mapSigmaLevel", 1.5);
  if (present) {
    // Steps accumulate over requests because the sum is stored: from 1.5, adding 0.5 gives 2.0,
    // and adding 0.5 again gives 2.5.
    if (add) sigma += value, r->flags |= CONTOUR_ADD;
    else sigma = value;
    setSettingReal("mapSigmaLevel", sigma);
  }
  r->level = static_cast<float>(mean + rms * sigma);
}

// One axis of a six-number box, clamped to 0 .. last; true when clamped.
bool boxAxis(long long start, long long delta, int* lo, int* hi) {
  // On entry *hi holds the axis's last index. The start is held to last - 1 so that one grid cube
  // can remain: with last 9, start 12 and delta 5 the box becomes 8 .. 9, while start 2 and delta
  // 3 give 2 .. 4.
  const int last = *hi;
  long long a = start < last - 1 ? start : last - 1;
  bool clamped = a != start;
  if (a < 0) a = 0, clamped = true;
  *lo = static_cast<int>(a);
  if (a + delta <= last) {
    long long b = a + delta - 1;
    // A delta of zero or less leaves a single index, which vkContourArgs then refuses.
    if (b < a) b = a, clamped = true;
    *hi = static_cast<int>(b);
  }
  return clamped;
}

// Atoms of every selected object in the slot: the filter and their range.
int selectionBox(ContourRequest* r, int slot) {
  // Static because r->atoms points into it after the return; the next call replaces the contents.
  static std::vector<S_AT*> atoms;
  atoms.clear();
  r->margin = optionNumber(cm_margin, 0.5);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  const uint32_t bit = 1u << slot;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
          if (!(at->selMask & bit)) continue;
          const double rad = atomVdwRadius(at) + r->margin, x[3] = {at->x, at->y, at->z};
          for (int a = 0; a < 3; a++) lo[a] = std::fmin(lo[a], x[a] - rad), hi[a] = std::fmax(hi[a], x[a] + rad);
          atoms.push_back(at);
        }
  }
  if (atoms.empty()) return wrer("[558] empty selection. %s", kSyntax);
  // contourKeeps stops at this null. It is appended before data() is taken, since push_back may
  // move the storage.
  atoms.push_back(nullptr);
  r->atoms = atoms.data();
  const void* h = r->map->fi;
  for (int a = 0; a < 3; a++)
    if (std::fabs(real(h, 13 + a) - M_PI / 2) > 0.01) return 1;  // oblique: the filter only
  for (int a = 0; a < 3; a++) {
    // Converts Cartesian lengths to grid units, intervals over cell length: 100 intervals over 50
    // units make x = 10 index 20. This holds for right-angled cells only, hence the return above.
    const double s = word(h, 7 + a) / static_cast<double>(real(h, 10 + a));
    lo[a] *= s, hi[a] *= s;
  }
  int* box[3][2] = {{&r->k0, &r->k1}, {&r->j0, &r->j1}, {&r->i0, &r->i1}};  // columns, rows, sections
  for (int d = 0; d < 3; d++) {
    const int axis = word(h, 16 + d) - 1;
    if (axis < 0 || axis > 2) continue;
    const long long start = word(h, 4 + d);
    // The range becomes relative to the map's first node: 20.4 .. 35.2 with start 10 gives 10 ..
    // 26. A range below the map ends with last = -1 and one above it with first = last, and
    // vkContourArgs refuses both.
    const double a = std::floor(lo[axis]) - start, b = std::ceil(hi[axis]) - start;
    int* first = box[d][0];
    int* last = box[d][1];
    *first = static_cast<int>(std::fmax(0, std::fmin(*last, a)));
    *last = static_cast<int>(std::fmin(*last, std::fmax(-1.0, b)));
  }
  return 1;
}

// An integer array comes before a real array, and that before a selection. Unusable arrays leave
// the whole map as the box; only an empty selection fails.
int readBox(ContourRequest* r) {
  if (S_VAIIAY* a = gecmiiay()) {
    if (a->size != 6 || !a->pt) {
      wrer("[557] Iarray ignored (must contain 6 numbers: i0,j0,k0, di,dj,dk). %s", kSyntax);
      return 1;
    }
    const int* v = a->pt;
    bool clamped = boxAxis(v[0], v[3], &r->i0, &r->i1);
    // The call stands before || clamped so that short-circuiting cannot skip the clamping of this
    // axis.
    clamped = boxAxis(v[1], v[4], &r->j0, &r->j1) || clamped;
    clamped = boxAxis(v[2], v[5], &r->k0, &r->k1) || clamped;
    if (clamped)
      wrwarn(" index box clamped to the map: {%d %d %d, %d %d %d}", r->i0, r->j0, r->k0, r->i1 - r->i0 + 1,
             r->j1 - r->j0 + 1, r->k1 - r->k0 + 1);
    return 1;
  }
  if (S_VADBAY* a = gecmdbay()) {
    if (settingOn("l_warn")) wrou(" R_6box argument ignored (unfinished for oblique cells \n");
    int lo[3], hi[3];
    if (!a->pt || a->size < 3 || !calcMapIndexLimits(r->map, a->size / 3, a->pt, lo, hi)) return 1;
    int* f[3] = {&r->i0, &r->j0, &r->k0};
    int* l[3] = {&r->i1, &r->j1, &r->k1};
    for (int d = 0; d < 3; d++) {
      const int last = *l[d];
      *f[d] = lo[d] < 0 ? 0 : lo[d] > last ? last : lo[d];
      *l[d] = hi[d] > last ? last : hi[d] < 0 ? 0 : hi[d];
    }
    return 1;
  }
  const int slot = gecmsl(-1);
  if (slot >= 0) return selectionBox(r, slot);
  return 1;
}

}  // namespace contourargs

int vkContourArgs(ContourRequest* r) {
  namespace ca = contourargs;
  // Clearing comes first: the flags are built up with |=, the lower box limits stay 0 unless
  // changed, and null atoms mean no filter.
  std::memset(r, 0, sizeof *r);
  contour::vxBox = gecmop(cm_box);
  contour::vxPotential = gecmop(cm_potential);
  if (contour::vxPotential) {
    if (!ca::potentialRequest(r)) return 0;
  } else {
    bool fromComment = false;
    if (!(r->map = ca::requestedMap(&r->level, &fromComment))) return 0;
    const void* h = r->map->fi;
    if (!h || !r->map->grid || ca::word(h, 0) < 1 || ca::word(h, 1) < 1 || ca::word(h, 2) < 1)
      return wrer("[556] no map loaded. %s", ca::kSyntax);
    // The header's counts come from a file: the grid must hold them.
    const long long nodes = 1LL * ca::word(h, 0) * ca::word(h, 1) * ca::word(h, 2);
    // The 1024 bytes are the header and each value takes 4: a map of 100 x 100 x 100 nodes needs
    // 4001024 bytes.
    if (nodes > (r->map->bytes - 1024) / 4) return wrer(" map %s holds fewer values than its header counts", r->map->name);
    ca::readLevel(r, fromComment);
    // Has to precede readBox, which takes these limits as the last valid indices to clamp against.
    r->i1 = ca::word(h, 2) - 1, r->j1 = ca::word(h, 1) - 1, r->k1 = ca::word(h, 0) - 1;
    if (!ca::readBox(r)) return 0;
  }
  // Each axis needs two different indices, since surfaces and volumes are built from cubes between
  // neighbouring nodes.
  if (!(r->i0 < r->i1 && r->j0 < r->j1 && r->k0 < r->k1))
    return wrer("[559] map is not determined in the vicinity of the selected fragment. %s", ca::kSyntax);
  if (settingOn("l_info"))
    wrou(" Info> IndexBox(corner,delta) = {%d %d %d, %d %d %d}. Abs contouring level=%.2f.\n If this level is wrong, "
         "try to separate numbers by commas or use the 'exact' option\n",
         r->i0, r->j0, r->k0, r->i1 - r->i0 + 1, r->j1 - r->j0 + 1, r->k1 - r->k0 + 1, r->level);
  return 1;
}

void grtocof(const void* header, float* point, double i, double j, double k) {
  double p[3] = {0, 0, 0};
  grtoco(header, p, i, j, k);
  for (int a = 0; a < 3; a++) point[a] = static_cast<float>(p[a]);
}

bool contourKeeps(S_AT* const* atoms, double margin, const float* point) {
  for (; *atoms; atoms++) {
    const S_AT* at = *atoms;
    const double r = atomVdwRadius(at) + margin;
    const double dx = static_cast<float>(point[0] - at->x), dy = static_cast<float>(point[1] - at->y),
                 dz = static_cast<float>(point[2] - at->z);
    if (dx * dx + dy * dy + dz * dz < r * r) return true;
  }
  return false;
}

// Returns null for missing or empty text and an empty string when no sigma is recorded; otherwise
// up to seven characters in a static buffer that the next call overwrites.
char* getGrobSigma(const char* text, int* exact) {
  static char buffer[8];
  std::memset(buffer, 0, sizeof buffer);
  if (exact) *exact = 0;
  if (!text || !*text) return nullptr;
  if (exact) *exact = std::strstr(text, "Exact") != nullptr;
  const char* p = std::strstr(text, "Sigma: ");
  if (!p) return buffer;
  p += 7;
  int n = 0;
  for (; n < 7 && p[n]; n++) {
    // A blank ends the number except in first place, where it is copied.
    if (n > 0 && (p[n] == ' ' || p[n] == '\t' || p[n] == '\n' || p[n] == '\r')) break;
    buffer[n] = p[n];
  }
  buffer[n] = 0;
  return buffer;
}

float* mkPotentialLayerCoulomb(const void* header, int i) {
  // Two halves, so the previous section stays available to the walkers.
  static std::vector<float> layers;
  const int nc = contourargs::word(header, 0), nr = contourargs::word(header, 1);
  if (nc < 1 || nr < 1 || !sh->cuob) return nullptr;
  const size_t n = static_cast<size_t>(nc) * nr;
  // Even sections use the first half and odd ones the second, so sections have to be requested in
  // order for the other half to hold the previous one. Section 0 or a changed size clears both.
  if (i == 0 || layers.size() != 2 * n) layers.assign(2 * n, 0.f);
  float* layer = layers.data() + (i & 1) * n;
  const uint32_t bit = 1u << contour::contourSlot1;
  std::vector<const S_AT*> atoms;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next)
        if (at->selMask & bit) atoms.push_back(at);
  for (int j = 0; j < nr; j++)
    for (int k = 0; k < nc; k++) {
      double p[3] = {0, 0, 0};
      grtoco(header, p, i, j, k);
      float& v = layer[static_cast<size_t>(j) * nc + k];
      v = 0;
      for (const S_AT* at : atoms) {
        const double dx = p[0] - at->x, dy = p[1] - at->y, dz = p[2] - at->z;
        double d2 = dx * dx + dy * dy + dz * dz;
        // A node on top of an atom would divide by zero; it is treated as 0.001 away, so a charge
        // of 0.5 adds 500.
        if (d2 < 1.1754943508222875e-32) d2 = 1e-6;
        v += static_cast<float>(at->charge / std::sqrt(d2));
      }
    }
  return layer;
}
