// The P1 structure-factor transforms: synthesis of a whole-cell map from
// packed factors (factor2map001) and analysis of the map into them
// (map2factor001), in place inside the map's block, with the data movement
// between the packed order and the layout of the FFT kernels. The kernels
// work on a "yxz" grid; a map held in another order is reordered into it
// and, after a synthesis, back.
#include "engine/maps/sfp1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/maps/fftkernels.h"
#include "engine/maps/mapcell.h"
#include "engine/maps/sftransforms.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"

namespace sfp1 {

// Header words (from 0).
enum { W_NC = 0, W_NX = 7, W_CELL = 10, W_ANGLES = 13, W_MAPC = 16 };
const long long kHeader = 1024;
// The kernels address lines through int layout records.
const long long kMaxFloats = 0x7fffffffLL;

// The checked geometry of a map: cell grid counts, strides of the stored
// grid along x, y and z, the cell volume.
struct Grid {
  int nx, ny, nz;
  long long stride[3];
  bool yxz;  // stored as the kernels want it
  float volume;
};

// The stored grid's strides along the cell axes from MAPC/MAPR/MAPS: 1, 0
// after [3039] when they do not name each axis once, -1 when the counts
// are not those of the whole cell.
int storedOrder(const S_VAMP* m, Grid* g) {
  int axes[3];
  bool seen[3] = {false, false, false};
  for (int s = 0; s < 3; s++) {
    axes[s] = mapHeaderWord(m->fi, W_MAPC + s) - 1;
    if (axes[s] < 0 || axes[s] > 2 || seen[axes[s]]) {
      wrer("[3039] strange sectioning order (supposed to be like ZYX or YXZ )");
      return 0;
    }
    seen[axes[s]] = true;
  }
  const int n[3] = {g->nx, g->ny, g->nz};
  long long stride = 1;
  for (int s = 0; s < 3; s++) {
    if (mapHeaderWord(m->fi, W_NC + s) != n[axes[s]]) return -1;
    g->stride[axes[s]] = stride;
    stride *= n[axes[s]];
  }
  g->yxz = axes[0] == 2 && axes[1] == 0;
  return 1;
}

// The checks of both drivers: grid counts the FFT accepts (and a whole cell
// in a block that holds it, with line offsets the kernels can address),
// the cell not flat. fftNumber and cellNumber are the messages' numbers.
bool checkMap(const S_VAMP* m, Grid* g, int fftNumber, int cellNumber) {
  g->nx = mapHeaderWord(m->fi, W_NX), g->ny = mapHeaderWord(m->fi, W_NX + 1), g->nz = mapHeaderWord(m->fi, W_NX + 2);
  const int fx = allowedFFT(g->nx, 1), fy = allowedFFT(g->ny, 1), fz = allowedFFT(g->nz, 2);
  const long long wide = static_cast<long long>(g->nx) * g->ny * (static_cast<long long>(g->nz) + 2);
  bool ok = fx == g->nx && fy == g->ny && fz == g->nz && g->nx > 0 && g->ny > 0 && g->nz > 0 && wide <= kMaxFloats;
  if (ok) {
    const long long n = static_cast<long long>(g->nx) * g->ny * g->nz;
    ok = m->bytes >= kHeader + 4 * n;
    const int order = ok ? storedOrder(m, g) : -1;
    if (order == 0) return false;
    ok = order == 1;
  }
  if (!ok) {
    wrer("[%d] map  %s  doesn't meet FFT requirements", fftNumber, m->name);
    return false;
  }
  const float ca = std::cos(mapHeaderReal(m->fi, W_ANGLES)), cb = std::cos(mapHeaderReal(m->fi, W_ANGLES + 1)),
              cg = std::cos(mapHeaderReal(m->fi, W_ANGLES + 2));
  const float s = static_cast<float>(1.0 - static_cast<double>(ca) * ca - static_cast<double>(cb) * cb -
                                     static_cast<double>(cg) * cg + 2.0 * ca * cb * cg);
  if (s <= 0) {
    wrer("[%d] 3 crystallographic axes in plane", cellNumber);
    return false;
  }
  g->volume = static_cast<float>(mapHeaderReal(m->fi, W_CELL) * mapHeaderReal(m->fi, W_CELL + 1) * mapHeaderReal(m->fi, W_CELL + 2) * std::sqrt(double(s)));
  return true;
}

// Floats of a packed array, or -1 beyond 2^60.
long long packedFloats(int maxh, int maxk, int maxl) {
  const double n = 2.0 * (2.0 * maxh + 1) * (2.0 * maxk + 1) * (maxl + 1.0);
  return n > 1152921504606846976.0 ? -1 : static_cast<long long>(n);
}

// The stored grid from into the yxz layout at to (toYxz), or back. For
// each y the x-z plane is moved in tiles, so that neither side is walked
// with a large stride over more lines than the cache holds.
void reorder(const float* from, float* to, const Grid& g, bool toYxz) {
  const long long sx = g.stride[0], sy = g.stride[1], sz = g.stride[2], nz = g.nz;
  const int tile = 16;
  for (int y = 0; y < g.ny; y++)
    for (int x0 = 0; x0 < g.nx; x0 += tile)
      for (int z0 = 0; z0 < g.nz; z0 += tile) {
        const int x1 = std::min(x0 + tile, g.nx), z1 = std::min(z0 + tile, g.nz);
        for (int x = x0; x < x1; x++) {
          const long long o = x * sx + y * sy, w = (static_cast<long long>(y) * g.nx + x) * nz;
          if (toYxz)
            for (int z = z0; z < z1; z++) to[w + z] = from[o + z * sz];
          else
            for (int z = z0; z < z1; z++) to[o + z * sz] = from[w + z];
        }
      }
}

// The packed array of limits (h0, k0, l0) cut to the smaller limits (h, k,
// l) in place, walking up so that nothing is read after it was
// overwritten; entries of the old layout beyond the block's room floats
// (or of negative old limits) read as zero.
void shrink(float* f, long long room, int h0, int k0, int l0, int h, int k, int l) {
  const bool old = h0 >= 0 && k0 >= 0 && l0 >= 0 && packedFloats(h0, k0, l0) >= 0;
  for (int ki = -k; ki <= k; ki++)
    for (int hi = -h; hi <= h; hi++)
      for (int li = 0; li <= l; li++) {
        float re = 0, im = 0;
        if (old) {
          const long long s = sfIndex001(hi, ki, li, h0, k0, l0);
          if (s + 2 <= room) re = f[s], im = f[s + 1];
        }
        const long long t = sfIndex001(hi, ki, li, h, k, l);
        f[t] = re, f[t + 1] = im;
      }
}

// The packed array of limits (h, k, l) spread in place to the larger
// limits (h0, k0, l0), the new entries zero, walking down.
void grow(float* f, int h, int k, int l, int h0, int k0, int l0) {
  for (int ki = k0; ki >= -k0; ki--)
    for (int hi = h0; hi >= -h0; hi--)
      for (int li = l0; li >= 0; li--) {
        float re = 0, im = 0;
        if (std::abs(hi) <= h && std::abs(ki) <= k && li <= l) {
          const long long s = sfIndex001(hi, ki, li, h, k, l);
          re = f[s], im = f[s + 1];
        }
        const long long t = sfIndex001(hi, ki, li, h0, k0, l0);
        f[t] = re, f[t + 1] = im;
      }
}

// Allocates the floats a synthesis needs to put its yxz result back in the
// map's order; null (with nothing changed) when they cannot be had.
float* orderBuffer(const Grid& g) {
  const long long n = static_cast<long long>(g.nx) * g.ny * g.nz;
  return static_cast<float*>(std::malloc(static_cast<size_t>(n) * 4));
}

}  // namespace sfp1

int sfLimits001(const S_VAMP* m, int* maxh, int* maxk, int* maxl) {
  int* v[3] = {maxh, maxk, maxl};
  const int was[3] = {*maxh, *maxk, *maxl};
  bool changed = false;
  for (int i = 0; i < 3; i++) {
    const int top = std::max(0, (mapHeaderWord(m->fi, sfp1::W_NX + i) - 1) / 2);
    const int c = std::min(std::max(*v[i], 0), top);
    if (c != *v[i]) *v[i] = c, changed = true;
  }
  if (changed)
    wrwarn(" Warning> [366] MaxHKL corrected from {%d,%d,%d} to {%d,%d,%d}\n", was[0], was[1], was[2], *maxh, *maxk,
           *maxl);
  return changed;
}

void friedel001(float* f, int maxh, int maxk, int maxl) {
  for (int k = 0; k <= maxk; k++)
    for (int h = k ? -maxh : 0; h <= maxh; h++) {
      float* a = f + sfIndex001(h, k, 0, maxh, maxk, maxl);
      float* b = f + sfIndex001(-h, -k, 0, maxh, maxk, maxl);
      const float re = (a[0] + b[0]) / 2, im = (a[1] - b[1]) / 2;
      a[0] = b[0] = re;
      a[1] = im, b[1] = -im;
    }
}

void inf001(float* data, int nzh, int nx, int ny, int maxl, int maxk, int maxh) {
  friedel001(data, maxh, maxk, maxl);
  const long long row = 2LL * (maxl + 1), plane = (2LL * maxh + 1) * row;
  const long long nz = 2LL * nzh, wrow = nz, wplane = static_cast<long long>(nx) * nz;
  // Planes k = 0 .. maxk first, then -maxk .. -1.
  std::rotate(data, data + maxk * plane, data + (2LL * maxk + 1) * plane);
  for (int p = 2 * maxk; p >= 0; p--) {
    const long long q = p <= maxk ? p : ny + p - (2 * maxk + 1);
    float* to = data + q * wplane;
    for (int r = 2 * maxh; r >= 0; r--) {
      std::memmove(to + r * wrow, data + p * plane + r * row, static_cast<size_t>(row) * 4);
      std::memset(to + r * wrow + row, 0, static_cast<size_t>(wrow - row) * 4);
    }
    std::memset(to + (2LL * maxh + 1) * wrow, 0, static_cast<size_t>(wplane - (2LL * maxh + 1) * wrow) * 4);
  }
  if (ny > 2 * maxk + 1)
    std::memset(data + (maxk + 1LL) * wplane, 0, static_cast<size_t>((ny - 2LL * maxk - 1) * wplane) * 4);
}

void re3001(float* data, int nzh, int nx, int ny, int maxl, int maxh, float* scratch) {
  if (maxh == 0) return;
  const long long row = 2LL * (maxl + 1), wrow = 2LL * nzh, wplane = static_cast<long long>(nx) * wrow;
  for (int q = 0; q < ny; q++) {
    float* p = data + q * wplane;
    for (int r = 0; r <= 2 * maxh; r++) std::memcpy(scratch + r * row, p + r * wrow, static_cast<size_t>(row) * 4);
    for (int r = maxh + 1; r < nx - maxh; r++) std::memset(p + r * wrow, 0, static_cast<size_t>(row) * 4);
    for (int h = -maxh; h <= maxh; h++) {
      const long long to = h < 0 ? nx + h : h;
      std::memcpy(p + to * wrow, scratch + (h + maxh) * row, static_cast<size_t>(row) * 4);
    }
  }
}

void re2001(float* data, int nzh1, int nx, int ny, int maxl, int maxh, float* scratch) {
  if (maxh == 0) return;
  const long long row = 2LL * (maxl + 1), wrow = 2LL * nzh1, wplane = static_cast<long long>(nx) * wrow;
  for (int q = 0; q < ny; q++) {
    float* p = data + q * wplane;
    for (int h = -maxh; h <= maxh; h++) {
      const long long from = h < 0 ? nx + h : h;
      std::memcpy(scratch + (h + maxh) * row, p + from * wrow, static_cast<size_t>(row) * 4);
    }
    for (int r = 0; r <= 2 * maxh; r++) std::memcpy(p + r * wrow, scratch + r * row, static_cast<size_t>(row) * 4);
  }
}

void ouf001(float* data, int nzh1, int nx, int ny, int maxl, float g, int maxk, int maxh) {
  const long long row = 2LL * (maxl + 1), plane = (2LL * maxh + 1) * row;
  const long long wrow = 2LL * nzh1, wplane = static_cast<long long>(nx) * wrow;
  // Planes 0 .. maxk and ny - maxk .. ny - 1 packed in that order; every
  // row moves down or stays, and later rows lie above it.
  for (int p = 0; p <= 2 * maxk; p++) {
    const long long q = p <= maxk ? p : ny + p - (2 * maxk + 1);
    for (int r = 0; r <= 2 * maxh; r++) {
      float* to = data + p * plane + r * row;
      std::memmove(to, data + q * wplane + r * wrow, static_cast<size_t>(row) * 4);
      for (long long i = 0; i < row; i += 2) to[i] *= g, to[i + 1] *= -g;
    }
  }
  std::rotate(data, data + (maxk + 1LL) * plane, data + (2LL * maxk + 1) * plane);
  friedel001(data, maxh, maxk, maxl);
}

void ind001(float* data, int nx, int ny, int nz) {
  for (long long j = static_cast<long long>(nx) * ny - 1; j >= 0; j--) {
    std::memmove(data + j * (nz + 2), data + j * nz, static_cast<size_t>(nz) * 4);
    data[j * (nz + 2) + nz] = data[j * (nz + 2) + nz + 1] = 0;
  }
}

void pri001(const float* in, float* out, long long n, float factor) {
  for (long long i = n - 1; i >= 0; i--) out[i] = in[i] * factor;
}

int factor2map001(S_VAMP* m, int maxh, int maxk, int maxl, unsigned char scale) {
  sfp1::Grid g;
  if (!sfp1::checkMap(m, &g, 1214, 1215)) return 0;
  const int h0 = maxh, k0 = maxk, l0 = maxl;
  const bool clamped = sfLimits001(m, &maxh, &maxk, &maxl);
  float* back = nullptr;
  if (!g.yxz && !(back = sfp1::orderBuffer(g))) return 0;
  float* scratch = static_cast<float*>(banew(static_cast<size_t>(2 * maxh + 1) * (maxl + 1) * 8));
  if (!scratch) {
    std::free(back);
    return 0;
  }
  float* data = m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + sfp1::kHeader);
  if (clamped) sfp1::shrink(data, (m->bytes - sfp1::kHeader) / 4, h0, k0, l0, maxh, maxk, maxl);
  const int nx = g.nx, ny = g.ny, nz = g.nz;
  const int all = nx * ny * nz;
  inf001(data, nz / 2, nx, ny, maxl, maxk, maxh);
  const int dy[5] = {(2 * maxh + 1) * nz, nx * nz, nz, 2 * maxl + 2, 2};
  int ok = cmplft(data - 1, data, ny, dy);
  if (ok) {
    re3001(data, nz / 2, nx, ny, maxl, maxh, scratch);
    const int dx[5] = {all, nz, nx * nz, 2 * maxl + 2, 2};
    ok = cmplft(data - 1, data, nx, dx);
  }
  if (ok) {
    const int dz[5] = {all, 2, all, all, nz};
    ok = hermft(data - 1, data, nz / 2, dz);
  }
  bfree(scratch);
  if (ok && scale) pri001(data, data, all, 1.f / g.volume);
  if (ok && back) {
    std::memcpy(back, data, static_cast<size_t>(all) * 4);
    sfp1::reorder(back, data, g, false);
  }
  std::free(back);
  return ok;
}

int map2factor001(S_VAMP* m, int maxh, int maxk, int maxl) {
  sfp1::Grid g;
  if (!sfp1::checkMap(m, &g, 1212, 1213)) return 0;
  const int h0 = maxh, k0 = maxk, l0 = maxl;
  const bool clamped = sfLimits001(m, &maxh, &maxk, &maxl);
  const int nx = g.nx, ny = g.ny, nz = g.nz;
  const long long t = static_cast<long long>(nx) * ny * (nz + 2);
  // The caller reads the factors in the layout of its own limits.
  long long floats = t;
  const bool spread = clamped && h0 >= 0 && k0 >= 0 && l0 >= 0;
  if (spread) {
    const long long p = sfp1::packedFloats(h0, k0, l0);
    if (p < 0) return 0;
    floats = std::max(floats, p);
  }
  const long long need = sfp1::kHeader + 4 * floats;
  float* scratch = static_cast<float*>(banew(static_cast<size_t>(2 * maxh + 1) * (maxl + 1) * 8));
  if (!scratch) return 0;
  if (m->bytes < need || !g.yxz) {
    if (m->bytes < need && settingOn("l_bug")) wrou(" IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n");
    const long long bytes = std::max(need, m->bytes);
    char* fi = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!fi) {
      bfree(scratch);
      return 0;
    }
    if (g.yxz) {
      std::memcpy(fi, m->fi, static_cast<size_t>(m->bytes));
    } else {
      std::memcpy(fi, m->fi, sfp1::kHeader);
      sfp1::reorder(reinterpret_cast<const float*>(static_cast<const char*>(m->fi) + sfp1::kHeader),
                    reinterpret_cast<float*>(fi + sfp1::kHeader), g, true);
    }
    std::free(m->fi);
    m->fi = fi;
    m->bytes = bytes;
  }
  float* data = m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + sfp1::kHeader);
  const int w = nz + 2, tt = static_cast<int>(t);
  ind001(data, nx, ny, nz);
  const int dz[5] = {tt, 2, tt, tt, w};
  int ok = realft(data - 1, data, nz / 2, dz);
  if (ok) {
    const int dx[5] = {tt, w, nx * w, 2 * maxl + 2, 2};
    ok = cmplft(data - 1, data, nx, dx);
  }
  if (ok) {
    re2001(data, w / 2, nx, ny, maxl, maxh, scratch);
    const int dy[5] = {(2 * maxh + 1) * w, nx * w, w, 2 * maxl + 2, 2};
    ok = cmplft(data - 1, data, ny, dy);
  }
  bfree(scratch);
  if (!ok) return 0;
  const float gs = g.volume / static_cast<float>(static_cast<long long>(nx) * ny * nz);
  ouf001(data, w / 2, nx, ny, maxl, gs, maxk, maxh);
  if (spread) sfp1::grow(data, maxh, maxk, maxl, h0, k0, l0);
  return 1;
}
