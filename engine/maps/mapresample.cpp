// Resampling a map onto the grid of another map: the common set-up (the
// source's space group, operators and submap frame), the interpolating
// walk and the smoothing walk with its carbon probe.
#include "engine/maps/mapresample.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/maps/densitymodel.h"
#include "engine/maps/densitywalk.h"
#include "engine/maps/makemap.h"  // kMakeMapUsage
#include "engine/maps/spacegroups.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // vkcr, vkflush
#include "engine/util/mapheader.h"
#include "engine/util/splinegrid.h"

namespace mapresample {

// The values of one layer by the header's counts (0 when a count is not
// positive).
long long layerValues(const void* h) {
  const long long nc = mapHeaderWord(h, 0), nr = mapHeaderWord(h, 1), ns = mapHeaderWord(h, 2);
  return nc > 0 && nr > 0 && ns > 0 ? nc * nr * ns : 0;
}

// Whether the map has a header and its block holds the current layer's
// values: a header whose counts promise more than the block is refused.
bool holdsLayer(const S_VAMP* m) {
  if (!m || !m->fi || !m->grid || m->bytes < 1024) return false;
  const long long at = reinterpret_cast<const char*>(m->grid) - static_cast<const char*>(m->fi);
  return at >= 1024 && at <= m->bytes && layerValues(m->fi) <= (m->bytes - at) / 4;
}

// The common set-up: the source's space group, its operators in use and
// its submap frame. static asks the interpolating resampler for
// defSymGroup untouched; everyone else takes the map's own group.
int setUp(S_VAMP* source, bool useDefault, bool identityOnly, S_DFRAME* f) {
  if (!holdsLayer(source)) return wrer("[3037] no map");
  const int group = useDefault ? static_cast<int>(settingInteger("defSymGroup", 1)) : mapSpaceGroup(source->fi);
  const int nops = Nsym(group, nullptr);
  if (nops < 1) return wrer("Symmetry not found. %s", kMakeMapUsage);
  if (settingOn("l_bug")) wrou("nsym=%d\n", identityOnly ? 1 : nops);
  return densityFrame(source->fi, group, f, 3039, 3040);
}

// The target's layer set to 0; null when the target holds no layer.
float* clearedTarget(S_VAMP* target, long long* n) {
  if (!holdsLayer(target)) {
    wrer("[3037] no map");
    return nullptr;
  }
  *n = layerValues(target->fi);
  std::memset(target->grid, 0, static_cast<size_t>(*n) * sizeof(float));
  return target->grid;
}

// Fractional coordinates in the source cell of target point (s, r, c).
// 0 when the target's axis codes are invalid (after grtoco's message).
int fractional(const void* th, const S_DFRAME& f, int s, int r, int c, double* x) {
  double p[3];
  if (!grtoco(th, p, s, r, c)) return 0;
  for (int i = 0; i < 3; i++) x[i] = f.F[i][0] * p[0] + f.F[i][1] * p[1] + f.F[i][2] * p[2];
  return 1;
}

// The fractional coordinates of a target row's first point and their step
// along the row (the map is linear in the column index).
int rowStart(const void* th, const S_DFRAME& f, int s, int r, double* x, double* dx) {
  double x1[3];
  if (!fractional(th, f, s, r, 0, x) || !fractional(th, f, s, r, 1, x1)) return 0;
  for (int i = 0; i < 3; i++) dx[i] = x1[i] - x[i];
  return 1;
}

// The grid cell of an image along one axis, from its coordinate v
// measured from the first grid point: v wrapped into the cell, its lower
// index and the weight of the upper one. false when the cell or its upper
// neighbour lies outside the submap (non-finite coordinates included).
inline bool axisCell(double v, int N, int count, int* index, int* upper, double* w) {
  if (count < 1) return false;
  double u = v - std::floor(v);
  u *= N;
  if (!(u >= 0 && u <= N)) return false;
  const int k = static_cast<int>(u);
  const int next = k + 1 >= N ? k + 1 - N : k + 1;
  if (k >= count || next >= count) return false;
  *index = k, *upper = next, *w = u - k;
  return true;
}

// One operator's image of a target row: its first point measured from the
// source's first grid point (fractional) and its step along the row.
struct ImageRow {
  double v0[3];
  double dv[3];
};

void imageRow(const S_DFRAME& f, const double* op, const double* x0, const double* dx, ImageRow* row) {
  for (int i = 0; i < 3; i++) {
    const double* r = op + 4 * i;
    row->v0[i] = r[0] * x0[0] + r[1] * x0[1] + r[2] * x0[2] + r[3] - f.lo[i];
    row->dv[i] = r[0] * dx[0] + r[1] * dx[1] + r[2] * dx[2];
  }
}

// The trilinear interpolation of the source at the image of column c;
// false when the image's grid cell is not all inside the submap.
inline bool interpolate(const S_DFRAME& f, const float* src, const ImageRow& row, int c, double* value) {
  int lo[3], hi[3];
  double w[3];
  for (int i = 0; i < 3; i++)
    if (!axisCell(row.v0[i] + c * row.dv[i], f.N[i], f.count[i], &lo[i], &hi[i], &w[i])) return false;
  double sum = 0;
  for (int dz = 0; dz < 2; dz++) {
    const long long z = (dz ? hi[2] : lo[2]) * f.stride[2];
    const double wz = dz ? w[2] : 1 - w[2];
    for (int dy = 0; dy < 2; dy++) {
      const long long yz = z + (dy ? hi[1] : lo[1]) * f.stride[1];
      const double wyz = wz * (dy ? w[1] : 1 - w[1]);
      sum += wyz * ((1 - w[0]) * src[yz + lo[0] * f.stride[0]] + w[0] * src[yz + hi[0] * f.stride[0]]);
    }
  }
  *value = sum;
  return true;
}

// Whether the walk must end before this section: the user's interrupt
// (*stop, a success) or a page out of time (a failure, already reported).
bool halted(bool* failed) {
  *failed = false;
  if (sh->userInterrupt) return true;
  if (pageOutOfTime()) return *failed = true;
  return false;
}

}  // namespace mapresample

int mkGridGrid(S_VAMP* target, S_VAMP* source, int options) {
  namespace mr = mapresample;
  S_DFRAME f;
  if (!mr::setUp(source, (options & RESAMPLE_STATIC) != 0, false, &f)) return 0;
  long long n = 0;
  float* out = mr::clearedTarget(target, &n);
  if (!out) return 0;
  const void* th = target->fi;
  const int nc = mapHeaderWord(th, 0), nr = mapHeaderWord(th, 1), ns = mapHeaderWord(th, 2);
  const float* src = source->grid;
  std::vector<mr::ImageRow> rows(static_cast<size_t>(f.nops));
  long long missed = 0, at = 0;
  for (int s = 0; s < ns && n; s++) {
    bool failed;
    if (mr::halted(&failed)) {
      if (failed) return 0;
      break;
    }
    for (int r = 0; r < nr; r++) {
      double x0[3], dx[3];
      if (!mr::rowStart(th, f, s, r, x0, dx)) return 0;
      for (int k = 0; k < f.nops; k++) mr::imageRow(f, f.ops + 12 * k, x0, dx, &rows[k]);
      for (int c = 0; c < nc; c++, at++) {
        double sum = 0;
        int m = 0;
        for (int k = 0; k < f.nops; k++) {
          double v;
          if (mr::interpolate(f, src, rows[k], c, &v)) sum += v, m++;
        }
        if (m) out[at] = static_cast<float>(sum / m);
        else missed++;
      }
    }
  }
  if (missed && settingOn("l_warn"))
    wrwarn(" Warning> [3099] %d (out of %d) map values could not be imputed, because original map was incomplete\n"
           "    Hint> set i_defSymGroup to the space group for this PDB entry and use option static\n",
           static_cast<int>(missed), static_cast<int>(n));
  return 1;
}

int mkGridGridOld(S_VAMP* target, S_VAMP* source, int options) {
  namespace mr = mapresample;
  const bool identityOnly = (options & RESAMPLE_STATIC) != 0;
  S_DFRAME f;
  if (!mr::setUp(source, false, identityOnly, &f)) return 0;
  long long n = 0;
  float* out = mr::clearedTarget(target, &n);
  if (!out) return 0;
  // The probe: a carbon atom of B 20 whose cut-off sees addBfactor and
  // whose Gaussians do not.
  initTableExp();
  S_DPROF p;
  densityProfile(DENS_ROW_C, 20, 1, densityRadius(DENS_ROW_C, 20), &p);
  const void* th = target->fi;
  const int nc = mapHeaderWord(th, 0), nr = mapHeaderWord(th, 1), ns = mapHeaderWord(th, 2);
  const int nuse = identityOnly ? 1 : f.nops;
  const bool bug = settingOn("l_bug");
  const float* src = source->grid;
  long long at = 0;
  for (int s = 0; s < ns && n; s++) {
    if (bug) {
      vkcr();
      wrou(" m_xr...%4.1f%%", s * 100.0 / ns);
      vkflush();
    }
    bool failed;
    if (mr::halted(&failed)) return failed ? 0 : 1;
    for (int r = 0; r < nr; r++)
      for (int c = 0; c < nc; c++, at++) {
        double x[3];
        if (!mr::fractional(th, f, s, r, c, x)) return 0;
        double sum = 0;
        for (int k = 0; k < nuse; k++) {
          const int images = densityImages(f, f.ops + 12 * k, x, p, identityOnly,
                                           [&](long long index, double r2, double, double, double) {
                                             double E[2];
                                             densityTerms(p, r2, E, nullptr);
                                             sum += src[index] * (p.A[0] * E[0] + p.A[1] * E[1]);
                                           });
          if (bug && images > 1) wrou("ntrans=%d for point %d %d %d\n", images, s, r, c);
        }
        out[at] = static_cast<float>(sum);
      }
  }
  return 1;
}
