// The built-in function Map: a new map cut from a source map as a box of
// grid index limits, the box around selected atoms or the whole unit cell,
// its points outside the source filled from the symmetry-equivalent points
// of the source under the operators of its space group that keep the axes
// (sign changes and translations only).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/cellgrid.h"  // calcMapIndexLimits
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"  // isKeywordOf
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/maps/spacegroups.h"         // Nsym
#include "engine/objects/model/selslots.h"   // n_slat
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"  // clpamp

namespace fmap {

const char kHelp[] =
    "Syntax: \n Map(<map> <I_3_6_iLimits> [simple] ) => <map> # see also: make map potential <m> <R_6box> ..\n "
    "Map(<map> cell ) => <map_inUnitCell>\n";

// Header words (32-bit, 0-based).
enum { NC = 0, NR = 1, NS = 2, NCSTART = 4, NRSTART = 5, NSSTART = 6, NX = 7, MAPC = 16, MAPR = 17, MAPS = 18, ISPG = 22 };

int wrongArguments() { return wrer("[1517] wrong arguments in Map. %s", kHelp); }

int32_t word(const S_VAMP* m, int i) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * i, 4);
  return v;
}

void setWord(S_VAMP* m, int i, int32_t v) { std::memcpy(static_cast<char*>(m->fi) + 4 * i, &v, 4); }

// The box: starts and sizes along sections, rows, columns.
struct Box {
  int start[3], size[3];
};

// One usable operator in storage order (sections, rows, columns).
struct Op {
  int sign[3];
  long long shift[3];
};

// Non-negative remainder: boxes far from the source give negative sums.
long long mod(long long a, long long n) {
  const long long r = a % n;
  return r < 0 ? r + n : r;
}

// The operators of the source's group that keep the axes, in grid units
// of the storage axes; false after [1513] or [1514].
bool operators(const S_VAMP* src, const int axis[3], const long long sampling[3], std::vector<Op>* out) {
  const int group = word(src, ISPG) == 0 ? 1 : word(src, ISPG);
  const double* ops = nullptr;
  const int n = Nsym(group, &ops);
  if (n < 1 || !ops) return wrer("[1513] Map(..): unknown sym.group #%d", group), false;
  for (int k = 0; k < n; k++) {
    const double* o = ops + 12 * k;
    bool diagonal = true;
    for (int i = 0; i < 3 && diagonal; i++)
      for (int j = 0; j < 3; j++) {
        const double v = o[4 * i + j];
        if (i == j ? std::fabs(std::fabs(v) - 1) > 1e-9 : std::fabs(v) > 1e-9) diagonal = false;
      }
    if (!diagonal) {
      if (settingOn("l_warn"))
        wrwarn("[1515] Map(..): cannot expand map in sym.group #%d (with rotation axes higher than 2). Hoping for "
               "P1 density\n",
               group);
      out->resize(1);
      return true;
    }
    Op op;
    for (int s = 0; s < 3; s++) {
      const int a = axis[s];  // cell axis 0 X, 1 Y, 2 Z along storage axis s
      op.sign[s] = o[4 * a + a] < 0 ? -1 : 1;
      const double exact = o[4 * a + 3] * static_cast<double>(sampling[s]);
      op.shift[s] = std::llround(exact);
      if (std::fabs(exact - static_cast<double>(op.shift[s])) > 0.01 && settingOn("l_warn"))
        wrwarn(a == 0   ? " Warning> [161] Nx of the source map is not consistent with its sym.group %d (with coeff. %.3f)\n"
               : a == 1 ? " Warning> [162] Ny of the source map is not consistent with its sym.group %d (with coeff. %.3f)\n"
                        : " Warning> [163] Nz of the source map is not consistent with its sym.group %d (with coeff. %.3f)\n",
               group, o[4 * a + 3]);
    }
    out->push_back(op);
  }
  return true;
}

// The new map of the box, each point the mean (sum with simple) of the
// source points equivalent to it.
int cut(S_CMWD* w, const S_VAMP* src, Box box, bool simple) {
  const long long nc = word(src, NC), nr = word(src, NR), ns = word(src, NS);
  if (nc < 1 || nr < 1 || ns < 1 || src->bytes < 1024 + 4 * nc * nr * ns) return wrongArguments();
  const int code = 100 * word(src, MAPS) + 10 * word(src, MAPR) + word(src, MAPC);
  if (code != 123 && code != 132 && code != 213 && code != 231 && code != 312 && code != 321)
    return wrer("[1514] Map(..): bad sectioning info in the map %s", src->name);
  const int axis[3] = {word(src, MAPS) - 1, word(src, MAPR) - 1, word(src, MAPC) - 1};
  long long sampling[3];
  for (int s = 0; s < 3; s++) sampling[s] = word(src, NX + axis[s]);
  if (sampling[0] < 1 || sampling[1] < 1 || sampling[2] < 1) return wrongArguments();
  for (int s = 0; s < 3; s++)
    if (box.size[s] < 0) return wrongArguments();
  std::vector<Op> ops;
  if (!operators(src, axis, sampling, &ops)) return 0;
  const long long points = 1LL * box.size[0] * box.size[1] * box.size[2];
  const long long bytes = 4 * points + 1024;
  S_VAMP* m = mkbfmp(bytes, 1);
  if (!m) return wrer("[1516] Map(): couldn't allocate %.2fMb for a new map", bytes / 1048576.0);
  std::memcpy(m->fi, src->fi, 1024);
  setWord(m, NC, box.size[2]);
  setWord(m, NR, box.size[1]);
  setWord(m, NS, box.size[0]);
  setWord(m, NCSTART, box.start[2]);
  setWord(m, NRSTART, box.start[1]);
  setWord(m, NSSTART, box.start[0]);
  const long long srcStart[3] = {word(src, NSSTART), word(src, NRSTART), word(src, NCSTART)};
  for (Op& op : ops)
    for (int s = 0; s < 3; s++) op.shift[s] += 10 * sampling[s] + op.sign[s] * box.start[s] - srcStart[s];
  const long long dim[3] = {ns, nr, nc};
  // Per operator and storage axis, the source index of every box index
  // (-1 outside the source): the inner loop then only looks up.
  std::vector<std::vector<long long>> index(ops.size() * 3);
  for (size_t o = 0; o < ops.size(); o++)
    for (int a = 0; a < 3; a++) {
      std::vector<long long>& v = index[3 * o + a];
      v.resize(static_cast<size_t>(box.size[a]));
      for (long long i = 0; i < box.size[a]; i++) {
        const long long x = mod(i * ops[o].sign[a] + ops[o].shift[a], sampling[a]);
        v[static_cast<size_t>(i)] = x < dim[a] ? x : -1;
      }
    }
  // A source larger than the cell holds copies of a point one cell apart.
  const bool repeats = dim[0] > sampling[0] || dim[1] > sampling[1] || dim[2] > sampling[2];
  const float* g = src->grid;
  float* out = m->grid;
  for (long long i = 0; i < box.size[0]; i++)
    for (long long j = 0; j < box.size[1]; j++) {
      for (long long k = 0; k < box.size[2]; k++) {
        double sum = 0;
        long long count = 0;
        for (size_t o = 0; o < ops.size(); o++) {
          const long long q = index[3 * o][static_cast<size_t>(i)], r = index[3 * o + 1][static_cast<size_t>(j)],
                          c = index[3 * o + 2][static_cast<size_t>(k)];
          if (q < 0 || r < 0 || c < 0) continue;
          if (!repeats) {
            sum += g[(q * nr + r) * nc + c];
            count++;
            continue;
          }
          for (long long a = q; a < dim[0]; a += sampling[0])
            for (long long b = r; b < dim[1]; b += sampling[1])
              for (long long e = c; e < dim[2]; e += sampling[2]) {
                sum += g[(a * nr + b) * nc + e];
                count++;
              }
        }
        *out++ = static_cast<float>(simple ? sum : count ? sum / static_cast<double>(count) : 0);
      }
    }
  clpamp(m);
  w->type = WD_MAPCONST;
  w->value = m;
  return 1;
}

}  // namespace fmap

int f_mAP(S_CMWD* w) {
  using namespace fmap;
  void* m = nullptr;
  S_VAIIAY* limits = nullptr;
  S_CMWD* key = nullptr;
  S_VASLAT* sel = nullptr;
  Box box = {{0, 0, 0}, {0, 0, 0}};
  const bool plain = gefuar(0, "m(mI)", &m, &limits);
  if (plain || gefuar(0, "m(mIc)", &m, &limits, &key)) {
    const int n = limits->pt ? limits->size : 0;
    if (n != 3 && n != 6) return wrongArguments();
    for (int s = 0; s < 3; s++) {
      box.start[s] = n == 6 ? limits->pt[s] : 0;
      box.size[s] = limits->pt[n == 6 ? 3 + s : s];
    }
    const bool simple = !plain && isKeywordOf(key, "simple");
    return cut(w, static_cast<S_VAMP*>(m), box, simple);
  }
  if (gefuar(0, "m(m{cell})", &m, &key)) {
    const S_VAMP* src = static_cast<S_VAMP*>(m);
    const int axis[3] = {word(src, MAPS) - 1, word(src, MAPR) - 1, word(src, MAPC) - 1};
    for (int s = 0; s < 3; s++) box.size[s] = axis[s] >= 0 && axis[s] < 3 ? word(src, NX + axis[s]) : 0;
    return cut(w, src, box, false);
  }
  if (gefuar(0, "m(ma)", &m, &sel)) {
    const int slot = fnSlotOf(sel);
    if (n_slat(4, slot) < 1) return wrongArguments();
    int lower[3], upper[3];
    if (!calcMapIndexLimits(static_cast<S_VAMP*>(m), slot, nullptr, lower, upper)) return 0;
    for (int s = 0; s < 3; s++) box.start[s] = lower[s], box.size[s] = upper[s] - lower[s];
    return cut(w, static_cast<S_VAMP*>(m), box, false);
  }
  return wrongArguments();
}
