// The P212121 structure-factor transforms: factor2map019 and map2factor019
// between the map of NZ/4 + 1 sections along z (an asymmetric region) and
// one octant of factors, with the screw diad along z, mirrored rows along x
// and the real/Hermitian transforms along y; the checks, the work block, the
// map's own axis order and the data-movement steps between the transforms.
#include "engine/maps/sfp19.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/maps/fftkernels.h"
#include "engine/maps/mapcell.h"
#include "engine/maps/screwdiad.h"
#include "engine/maps/sfp1.h"  // sfLimits001
#include "engine/maps/sftransforms.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"

namespace sfp19 {

// The grid and cell of a map header, and the map's axis order.
struct Grid {
  int nx, ny, nz, c;      // grid intervals and the stored sections along z
  float vol;              // cell volume
  int axis[3];            // cell axis (0 x, 1 y, 2 z) of columns, rows, sections
  bool reorder;           // stored in another order than "yxz"
  long long values;       // nx * ny * c
  long long offset;       // bytes from the block's start to the grid pointer
  long long need;         // bytes of the block the work needs
};

// The volume with the cosines in single precision; s is 0 or below for a
// degenerate cell (a NaN passes, as the transforms then show it).
float volume(const void* fi, double* s) {
  const float ca = std::cos(mapHeaderReal(fi, 13)), cb = std::cos(mapHeaderReal(fi, 14)), cg = std::cos(mapHeaderReal(fi, 15));
  const float sf = static_cast<float>(1.0 - static_cast<double>(ca) * ca - static_cast<double>(cb) * cb -
                                      static_cast<double>(cg) * cg + 2.0 * ca * cb * cg);
  *s = sf;
  const double abc = static_cast<double>(mapHeaderReal(fi, 10)) * mapHeaderReal(fi, 11) * mapHeaderReal(fi, 12);
  return static_cast<float>(abc * std::sqrt(static_cast<double>(sf)));
}

// The map's order words into g (ordered: the header has them); all three
// 0, a header without them, is taken as the transforms' own "yxz". 1, or 0
// after [3039].
int readOrder(const void* fi, Grid& g, int* ordered) {
  int seen = 0, zero = 0;
  for (int s = 0; s < 3; s++) {
    const int a = mapHeaderWord(fi, 16 + s);
    if (a == 0) zero++;
    if (a >= 1 && a <= 3) seen |= 1 << (a - 1), g.axis[s] = a - 1;
  }
  *ordered = zero != 3;
  if (zero == 3) {
    g.axis[0] = 2, g.axis[1] = 0, g.axis[2] = 1;
    g.reorder = false;
    return 1;
  }
  if (seen != 7) return wrer("[3039] strange sectioning order (supposed to be like ZYX or YXZ )");
  g.reorder = !(g.axis[0] == 2 && g.axis[1] == 0 && g.axis[2] == 1);
  return 1;
}

// The checks common to both drivers: grid counts for the FFT ([1204] or
// [1202], also for stored counts that are not the quarter cell in a map
// with order words), the cell ([1205] or [1203]), the order ([3039]) and
// the work block in 64 bits from the grid pointer (refused without a
// message, like a failed allocation, when the transforms' int records
// cannot address it).
int check(S_VAMP* m, Grid& g, bool synthesis) {
  const void* fi = m->fi;
  if (!fi || !m->grid) return 0;
  g.offset = reinterpret_cast<const char*>(m->grid) - static_cast<const char*>(fi);
  if (g.offset < 1024 || g.offset > m->bytes) return 0;
  g.nx = mapHeaderWord(fi, 7), g.ny = mapHeaderWord(fi, 8), g.nz = mapHeaderWord(fi, 9);
  const char* fft =
      synthesis ? "[1204] map  %s  doesn't meet FFT requirements" : "[1202] map  %s  doesn't meet FFT requirements";
  if (allowedFFT(g.nx, 2) != g.nx || allowedFFT(g.ny, 2) != g.ny || allowedFFT(g.nz, 4) != g.nz)
    return wrer(fft, m->name);
  g.c = g.nz / 4 + 1;
  double s;
  g.vol = volume(fi, &s);
  if (s <= 0)
    return wrer(synthesis ? "[1205] 3 crystallographic axes in plane" : "[1203] 3 crystallographic axes in plane");
  int ordered = 0;
  if (!readOrder(fi, g, &ordered)) return 0;
  if (ordered) {
    const int want[3] = {g.nx, g.ny, g.c};
    for (int s3 = 0; s3 < 3; s3++)
      if (mapHeaderWord(fi, s3) != want[g.axis[s3]]) return wrer(fft, m->name);
  }
  g.values = static_cast<long long>(g.nx) * g.ny * g.c;
  const long long work = static_cast<long long>(g.nx) * (g.ny + 2) * g.c;
  if (work > INT_MAX / 2) return 0;
  g.need = g.offset + work * 4;
  return 1;
}

// Space for one permuted copy of the stored values, or null (the map
// unchanged) when the page budget or the heap refuses it.
float* takeCopy(const Grid& g) {
  const size_t bytes = static_cast<size_t>(g.values) * 4;
  if (!pageMayAllocate(bytes)) return nullptr;
  return static_cast<float*>(std::malloc(bytes ? bytes : 1));
}

// The work block: a block shorter than g.need (the grid pointer keeps its
// offset, 1024 for a map of one layer) is replaced (synthesis, with
// the IN_FUTURE line) or resized (analysis, the line under l_bug). 1, or 0
// with the map unchanged.
int space(S_VAMP* m, const Grid& g, bool synthesis) {
  if (m->bytes >= g.need) return 1;
  if (synthesis || settingOn("l_bug")) wrou(" IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n");
  if (!pageMayAllocate(static_cast<size_t>(g.need - (m->bytes > 0 ? m->bytes : 0)))) return 0;
  void* fi;
  if (synthesis) {
    fi = std::malloc(static_cast<size_t>(g.need));
    if (!fi) return 0;
    std::memcpy(fi, m->fi, static_cast<size_t>(m->bytes > 0 ? m->bytes : 0));
    std::free(m->fi);
  } else {
    fi = std::realloc(m->fi, static_cast<size_t>(g.need));
    if (!fi) return 0;
  }
  m->fi = fi;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(fi) + g.offset);
  m->bytes = g.need;
  return 1;
}

// Moves the stored values between the map's own order and "yxz" through
// tmp: toYxz reads the map's order and writes "yxz", else the other way.
void permute(float* data, float* tmp, const Grid& g, bool toYxz) {
  const long long stride[3] = {g.c, static_cast<long long>(g.nx) * g.c, 1};  // x, y, z in "yxz"
  const int count[3] = {g.nx, g.ny, g.c};
  const long long sc = stride[g.axis[0]], sr = stride[g.axis[1]], ss = stride[g.axis[2]];
  const int nc = count[g.axis[0]], nr = count[g.axis[1]], ns = count[g.axis[2]];
  long long i = 0;
  for (int s = 0; s < ns; s++)
    for (int r = 0; r < nr; r++) {
      const long long base = s * ss + r * sr;
      if (toYxz)
        for (int c = 0; c < nc; c++) tmp[base + c * sc] = data[i++];
      else
        for (int c = 0; c < nc; c++) tmp[i++] = data[base + c * sc];
    }
  std::memcpy(data, tmp, static_cast<size_t>(g.values) * 4);
}

// Multiplies the complex values l = 0 to n - 1 of a line by i (sign 1) or
// -i (sign -1).
void timesI(float* line, int n, float sign) {
  for (int l = 0; l < n; l++) {
    const float re = line[2 * l], im = line[2 * l + 1];
    line[2 * l] = -sign * im, line[2 * l + 1] = sign * re;
  }
}

// The parts the space group forces to zero over lines 0 to nh - 1 of
// planes 0 to nk - 1 and values 0 to nl - 1 (line layout, plane stride
// ps, line stride ls): at l = 0 Im for even h and Re for odd h; on k = 0
// by the parity of l; on h = 0 by the parity of k.
void forcedZeros(float* w, long long ps, long long ls, int nh, int nk, int nl) {
  for (int k = 0; k < nk; k++)
    for (int h = 0; h < nh; h++) {
      float* v = w + k * ps + h * ls;
      v[h % 2 ? 0 : 1] = 0;
      if (k == 0)
        for (int l = 0; l < nl; l++) v[2 * l + (l % 2 ? 0 : 1)] = 0;
      if (h == 0)
        for (int l = 0; l < nl; l++) v[2 * l + (k % 2 ? 0 : 1)] = 0;
    }
}

}  // namespace sfp19

int inf019(float* w, int c2, int nx2, int np, int maxl, int maxk, int maxh) {
  if (maxh + 1 > nx2 || maxk + 1 > np || maxl + 1 > c2)
    return wrer("[1206] maxHKL is too big for FFT (>{%d,%d,%d})", nx2 - 1, np - 1, c2 - 1);
  const long long ls = 2LL * c2, ps = ls * nx2, row = 2LL * (maxl + 1);
  std::memset(w + (maxk + 1) * ps, 0, static_cast<size_t>((np - maxk - 1) * ps) * 4);
  long long f = (static_cast<long long>(maxk) + 1) * (maxh + 1) * row;  // end of the packed rows
  for (int k = maxk; k >= 0; k--)
    for (int h = nx2 - 1; h >= 0; h--) {
      float* d = w + k * ps + h * ls;
      if (h > maxh) {
        std::memset(d, 0, static_cast<size_t>(ls) * 4);
        continue;
      }
      f -= row;
      std::memmove(d, w + f, static_cast<size_t>(row) * 4);
      std::memset(d + row, 0, static_cast<size_t>(ls - row) * 4);
    }
  if (f != 0) wrou(" shoot> d!=f\n");
  sfp19::forcedZeros(w, ps, ls, nx2, np, c2);
  if (maxh >= 1)
    for (int k = 0; k <= maxk; k++)
      for (int h = 1; h <= maxh; h += 2) sfp19::timesI(w + k * ps + h * ls, c2, 1.f);
  return 1;
}

int re3019(float* w, int c2, int nx, int nk, int maxh) {
  const int c = c2 / 2, nz2 = 2 * (c - 1);
  const long long ls = 2LL * c2, ps = static_cast<long long>(c2) * nx, half = static_cast<long long>(c) * nx;
  float* s = static_cast<float*>(banew(static_cast<size_t>(ps) * 4));
  if (!s) return 0;
  std::memset(s, 0, static_cast<size_t>(ps) * 4);
  for (int k = 0; k < nk; k++) {
    float* p = w + k * ps;
    const float sigma = k % 2 ? -1.f : 1.f;
    for (int h = 1; h <= maxh; h += 2) sfp19::timesI(p + h * ls, c2, -1.f);
    for (int h = 0; h <= maxh; h++) {
      const float* line = p + h * ls;
      float* r = s + 2LL * h * c;
      for (int z = 0; z < c; z++) r[2 * z] = line[2 * z], r[2 * z + 1] = line[2 * z + 1];
      if (h == 0) continue;
      float* m = s + 2LL * (nx - h) * c;
      for (int z = 0; z < c; z++)
        m[2 * z] = sigma * line[2 * (nz2 - z)], m[2 * z + 1] = sigma * line[2 * (nz2 - z) + 1];
    }
    for (long long i = 0; i < half; i++) p[i] = s[2 * i], p[half + i] = s[2 * i + 1];
  }
  bfree(s);
  return 1;
}

int re2019(float* w, int c2, int nx, int nk, int maxh) {
  const int c = c2 / 2, nz2 = 2 * (c - 1);
  const long long ls = 2LL * c2, ps = static_cast<long long>(c2) * nx, half = static_cast<long long>(c) * nx;
  float* s = static_cast<float*>(banew(static_cast<size_t>(ps) * 4));
  if (!s) return 0;
  for (int k = 0; k < nk; k++) {
    float* p = w + k * ps;
    const float sigma = k % 2 ? -1.f : 1.f;
    for (long long i = 0; i < half; i++) s[2 * i] = p[i], s[2 * i + 1] = p[half + i];
    std::memset(p, 0, static_cast<size_t>(ps) * 4);
    for (int h = 0; h <= maxh; h++) {
      float* line = p + h * ls;
      const float* r = s + 2LL * h * c;
      const float* m = s + 2LL * (h ? nx - h : 0) * c;
      for (int z = 0; z < c; z++) line[2 * z] = r[2 * z], line[2 * z + 1] = r[2 * z + 1];
      for (int z = c; z <= nz2; z++)
        line[2 * z] = sigma * m[2 * (nz2 - z)], line[2 * z + 1] = sigma * m[2 * (nz2 - z) + 1];
      if (h % 2) sfp19::timesI(line, c2, 1.f);
    }
  }
  bfree(s);
  return 1;
}

void ouf019(float* w, int c2, int nx2, int nk, int maxl, int maxh, float g) {
  const long long ls = 2LL * c2, ps = ls * nx2, row = 2LL * (maxl + 1);
  for (int k = 0; k < nk; k++)
    for (int h = 0; h <= maxh; h++) {
      float* v = w + k * ps + h * ls;
      if (h % 2) sfp19::timesI(v, maxl + 1, -1.f);
      for (int l = 0; l <= maxl; l++) v[2 * l] *= g, v[2 * l + 1] *= -g;
    }
  sfp19::forcedZeros(w, ps, ls, maxh + 1, nk, maxl + 1);
  long long d = 0;
  for (int k = 0; k < nk; k++)
    for (int h = 0; h <= maxh; h++, d += row) std::memmove(w + d, w + k * ps + h * ls, static_cast<size_t>(row) * 4);
}

void pri019(const float* v, int c, int nx, int ny, float* dst, float factor) {
  const long long n = static_cast<long long>(c) * nx * ny;
  for (long long i = 0; i < n; i++) dst[i] = v[i] * factor;
}

void ind019(const float*, float*, int, int, int) {}

int factor2map019(S_VAMP* m, int maxh, int maxk, int maxl, unsigned char scale) {
  sfp19::Grid g{};
  if (!sfp19::check(m, g, true)) return 0;
  sfLimits001(m, &maxh, &maxk, &maxl);
  float* tmp = g.reorder ? sfp19::takeCopy(g) : nullptr;
  if (g.reorder && !tmp) return 0;
  if (!sfp19::space(m, g, true)) return std::free(tmp), 0;
  float* data = m->grid;
  const int c = g.c, nx = g.nx, ny = g.ny, c2 = 2 * c;
  int ok = inf019(data, c2, nx / 2, ny / 2 + 1, maxl, maxk, maxh);
  const int dz[5] = {c2 * nx * (maxk + 1), 2, c2 * nx, (maxh + 1) * 2 * c2, 2 * c2};
  ok = ok && sdiad(data - 1, data, g.nz / 2, dz);
  ok = ok && re3019(data, c2, nx, maxk + 1, maxh);
  const int dx[5] = {c2 * nx * (maxk + 1), c, c2 * nx, c, 1};
  ok = ok && cmplft(data - 1, data - 1 + c * nx, nx, dx);
  const int dy[5] = {c * nx * (ny + 2), c2 * nx, c * nx * (ny + 2), c * nx, 1};
  ok = ok && hermft(data - 1, data - 1 + c * nx, ny / 2, dy);
  if (ok && scale) pri019(data, c, nx, ny, data, 1.f / g.vol);
  if (ok && g.reorder) sfp19::permute(data, tmp, g, false);
  std::free(tmp);
  return ok;
}

int map2factor019(S_VAMP* m, int maxh, int maxk, int maxl) {
  sfp19::Grid g{};
  if (!sfp19::check(m, g, false)) return 0;
  sfLimits001(m, &maxh, &maxk, &maxl);
  float* tmp = g.reorder ? sfp19::takeCopy(g) : nullptr;
  if (g.reorder && !tmp) return 0;
  if (!sfp19::space(m, g, false)) return std::free(tmp), 0;
  float* data = m->grid;
  if (g.reorder) sfp19::permute(data, tmp, g, true);
  std::free(tmp);
  const int c = g.c, nx = g.nx, ny = g.ny, c2 = 2 * c;
  ind019(data, data, c, nx, ny);
  const int dy[5] = {c * nx * (ny + 2), c2 * nx, c * nx * (ny + 2), c * nx, 1};
  if (!realft(data - 1, data - 1 + c * nx, ny / 2, dy)) return 0;
  const int dx[5] = {(maxk + 1) * c2 * nx, c, c2 * nx, c, 1};
  if (!cmplft(data - 1, data - 1 + c * nx, nx, dx)) return 0;
  if (!re2019(data, c2, nx, maxk + 1, maxh)) return 0;
  const int dz[5] = {(maxk + 1) * c2 * nx, 2, c2 * nx, (maxh + 1) * 2 * c2, 2 * c2};
  if (!inv21(data - 1, data, g.nz / 2, dz)) return 0;
  const float gf = static_cast<float>(2.0 * g.vol / (static_cast<double>(nx) * ny * g.nz));
  ouf019(data, c2, nx / 2, maxk + 1, maxl, maxh, gf);
  return 1;
}
