// make factor: the current map's structure factors (the transform drivers
// of sftransforms.h, in place in the map's grid) into a new table of the
// reflections inside a resolution sphere, or into the rows of an existing
// table; the index limits of a resolution; the real columns added to a
// factor table; the map's group kept equal to defSymGroup.
#include "engine/maps/mkfactor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/pdbheader.h"  // init_m3x3
#include "engine/maps/mapcell.h"  // clInvCell
#include "engine/maps/sfp1.h"  // sfLimits001
#include "engine/maps/sftransforms.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"  // addNewColumn

namespace mkfactor {

// Header words (from 0) of the grid intervals, the cell and the group.
const int kWordNX = 7, kWordCell = 10, kWordGroup = 22;
// The flag word of a structure-factor table.
const unsigned int kFactorTable = 0x1000;
// What a row outside the index limits gets.
const double kMissing = -999.0;

int32_t word(const S_VAMP* m, int i) { return mapHeaderWord(m->fi, i); }
float real(const S_VAMP* m, int i) { return mapHeaderReal(m->fi, i); }

// The index box of the reflections: h from hmin, k from kmin, l from 0.
struct Limits {
  int max[3];
  int group;
  int hmin() const { return group == 19 ? 0 : -max[0]; }
  int kmin() const { return group == 19 ? 0 : -max[1]; }
  bool inside(long long h, long long k, long long l) const {
    return h >= hmin() && h <= max[0] && k >= kmin() && k <= max[1] && l >= 0 && l <= max[2];
  }
  // Float offset of the pair of (h, k, l) in the packed array.
  long long offset(int h, int k, int l) const {
    return group == 19 ? sfIndex019(h, k, l, max[0], max[2]) : sfIndex001(h, k, l, max[0], max[1], max[2]);
  }
};

// The squared reciprocal length of (h, k, l); the public sfRecipSq.
inline double recipSq(const double* t, int h, int k, int l) {
  const double x = h * t[0] + k * t[1] + l * t[2], y = k * t[4] + l * t[5], z = l * t[8];
  return x * x + y * y + z * z;
}

// The floats of the map's block after the header.
long long blockFloats(const S_VAMP* m) { return (m->bytes - 1024) / 4; }

// The pair of a reflection inside the limits; zero beyond the block (the
// driver's packing never reaches there for limits within the grid).
inline void pairOf(const S_VAMP* m, long long floats, const Limits& lim, int h, int k, int l, float* a, float* b) {
  const long long at = lim.offset(h, k, l);
  if (at < 0 || at + 1 >= floats) {
    *a = *b = 0;
    return;
  }
  *a = m->grid[at];
  *b = m->grid[at + 1];
}

// ---- table columns

const S_VAANY* columnRecord(const S_VATB* t, int i) { return static_cast<const S_VAANY*>(t->tb[i]); }

// The column of that kind named table.suffix; -1 when none.
int namedColumn(const S_VATB* t, int kind, const char* suffix) {
  const std::string want = std::string(t->name) + "." + suffix;
  for (int i = 0; t->tb && t->tbty && i < t->nCol; i++)
    if (t->tb[i] && (t->tbty[i] & ~1) == kind && want == columnRecord(t, i)->name) return i;
  return -1;
}

int columnSize(const S_VATB* t, int i) { return static_cast<const S_VAAY*>(t->tb[i])->size; }

// The rows a set of columns can serve: never past the shortest array.
int usableRows(const S_VATB* t, const int* columns, int n) {
  int rows = t->nRow > 0 ? t->nRow : 0;
  for (int i = 0; i < n; i++)
    if (columnSize(t, columns[i]) < rows) rows = columnSize(t, columns[i]) > 0 ? columnSize(t, columns[i]) : 0;
  return rows;
}

// The header HKL when it holds three integers.
const S_VAIIAY* headerHKL(const S_VATB* t) {
  const std::string want = std::string(t->name) + ".HKL";
  for (int i = t->nCol; t->tb && t->tbty && i < t->nCol + t->nHeader; i++) {
    if (!t->tb[i] || (t->tbty[i] & ~1) != WD_IARRAYCONST) continue;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[i]);
    if (want == a->name && a->size == 3 && a->pt) return a;
  }
  return nullptr;
}

// The integer columns h, k, l: 1, or 0 when one is missing.
int hklColumns(const S_VATB* t, int* hkl) {
  const char* const names[3] = {"h", "k", "l"};
  for (int c = 0; c < 3; c++)
    if ((hkl[c] = namedColumn(t, WD_IARRAYCONST, names[c])) < 0) return 0;
  return 1;
}

// The largest absolute h, k and l over the rows of the columns.
void largestIndices(const S_VATB* t, const int* hkl, int* out) {
  const int rows = usableRows(t, hkl, 3);
  for (int c = 0; c < 3; c++) {
    const int* v = static_cast<const S_VAIIAY*>(t->tb[hkl[c]])->pt;
    long long m = 0;
    for (int i = 0; i < rows; i++) m = std::max(m, std::llabs(static_cast<long long>(v[i])));
    out[c] = m > INT_MAX ? INT_MAX : static_cast<int>(m);
  }
}

// A new array variable of that kind (WD_IARRAY or WD_RARRAY) and size;
// its data, null after a message. *record gets the variable.
void* newArray(const std::string& name, int kind, int n, void** record) {
  int index = -1;
  if (!mkshva(name.c_str(), kind, &index) || index < 0) return nullptr;
  const long long count = n > 0 ? n : 1;
  if (kind == WD_IARRAY) {
    S_VAIIAY* a = &sh->vaiiay[index];
    if (!(a->pt = NNEW0(int, count))) return nullptr;
    a->size = n;
    if (record) *record = a;
    return a->pt;
  }
  S_VADBAY* a = &sh->vadbay[index];
  if (!(a->pt = NNEW0(double, count))) return nullptr;
  a->size = n;
  if (record) *record = a;
  return a->pt;
}

// ---- the new table

// Default name of a new table: the current object's, else the current
// map's without its first two characters; "F" before a leading digit.
std::string defaultTableName(const S_VAMP* m) {
  std::string n = sh->cuob ? sh->cuob->name : std::strlen(m->name) > 2 ? m->name + 2 : "";
  if (!n.empty() && n[0] >= '0' && n[0] <= '9') n = "F" + n;
  return n;
}

// The l that can lie inside the sphere for h, k: s^2 is a parabola in l,
// its roots for a slightly wider limit bracket them; each l of the bracket
// still takes the exact test, so the bracket only saves work.
void lBracket(const Limits& lim, const double* t, int h, int k, double limit, int* lo, int* hi) {
  const double x0 = h * t[0] + k * t[1], y0 = k * t[4];
  const double a = t[2] * t[2] + t[5] * t[5] + t[8] * t[8], b = x0 * t[2] + y0 * t[5];
  const double c = x0 * x0 + y0 * y0 - limit * (1 + 1e-9);
  const double disc = b * b - a * c;
  *lo = 0, *hi = lim.max[2];
  if (!(a > 0)) return;
  if (disc < 0) {
    *hi = -1;
    return;
  }
  const double root = std::sqrt(disc), l1 = (-b - root) / a - 1, l2 = (-b + root) / a + 1;
  if (l1 > *lo) *lo = l1 > *hi ? *hi + 1 : static_cast<int>(l1);
  if (l2 < *hi) *hi = l2 < 0 ? -1 : static_cast<int>(l2);
}

// The counted reflections of the enumeration inside the sphere.
long long countSphere(const Limits& lim, const double* t, double limit) {
  long long n = 0;
  for (int h = lim.hmin(); h <= lim.max[0]; h++)
    for (int k = lim.kmin(); k <= lim.max[1]; k++) {
      int lo, hi;
      lBracket(lim, t, h, k, limit, &lo, &hi);
      for (int l = lo; l <= hi; l++)
        if (recipSq(t, h, k, l) <= limit) n++;
    }
  return n;
}

// The new table's columns, made before the map is touched so that an
// allocation failure leaves the map as it was.
struct NewTable {
  S_VATB* t;
  int* h;
  int* k;
  int* l;
  double* fc;
  double* ac;
  double* bc;
};

int makeTable(const std::string& name, const char* re, const char* im, const Limits& lim, int rows, NewTable& out) {
  int index = -1;
  if (!mkshva(name.c_str(), WD_TABLE, &index) || index < 0) return 0;
  const std::string p = name + ".";
  if (!(out.h = static_cast<int*>(newArray(p + "h", WD_IARRAY, rows, nullptr)))) return 0;
  if (!(out.k = static_cast<int*>(newArray(p + "k", WD_IARRAY, rows, nullptr)))) return 0;
  if (!(out.l = static_cast<int*>(newArray(p + "l", WD_IARRAY, rows, nullptr)))) return 0;
  if (!(out.fc = static_cast<double*>(newArray(p + "fc", WD_RARRAY, rows, nullptr)))) return 0;
  if (!(out.ac = static_cast<double*>(newArray(p + re, WD_RARRAY, rows, nullptr)))) return 0;
  if (!(out.bc = static_cast<double*>(newArray(p + im, WD_RARRAY, rows, nullptr)))) return 0;
  int* max = static_cast<int*>(newArray(p + "HKL", WD_IARRAY, 3, nullptr));
  if (!max) return 0;
  for (int i = 0; i < 3; i++) max[i] = lim.max[i];
  S_VATB* t = &sh->vatb[index];
  const char* const columns[] = {"h", "k", "l", "fc", re, im};
  if (!mkTable(t, 6, columns, kFactorTable) || !selectAllTableRows(t, rows)) return 0;
  out.t = t;
  return 1;
}

// Fills the rows in the enumeration order, h outermost.
void fillTable(const S_VAMP* m, const Limits& lim, const double* t, double limit, int rows, NewTable& n) {
  const long long floats = blockFloats(m);
  int r = 0;
  for (int h = lim.hmin(); h <= lim.max[0] && r < rows; h++)
    for (int k = lim.kmin(); k <= lim.max[1] && r < rows; k++) {
      int lo, hi;
      lBracket(lim, t, h, k, limit, &lo, &hi);
      for (int l = lo; l <= hi && r < rows; l++) {
        if (recipSq(t, h, k, l) > limit) continue;
        float a, b;
        pairOf(m, floats, lim, h, k, l, &a, &b);
        n.h[r] = h, n.k[r] = k, n.l[r] = l;
        n.ac[r] = a, n.bc[r] = b;
        n.fc[r] = std::sqrt(a * a + b * b);
        r++;
      }
    }
}

// ---- an existing table

struct OldTable {
  int rows;
  const int* h;
  const int* k;
  const int* l;
  double* fc;
  double* ac;
  double* bc;
};

// The h, k, l columns and the three real columns (added when missing).
int tableColumns(S_VATB* t, const char* re, const char* im, OldTable& out) {
  int hkl[3];
  if (!hklColumns(t, hkl))
    return wrer("[3050] h, k and/or l columns not found in the table  %s", t->name);
  out.h = static_cast<const S_VAIIAY*>(t->tb[hkl[0]])->pt;
  out.k = static_cast<const S_VAIIAY*>(t->tb[hkl[1]])->pt;
  out.l = static_cast<const S_VAIIAY*>(t->tb[hkl[2]])->pt;
  out.rows = usableRows(t, hkl, 3);
  const char* const names[3] = {"fc", re, im};
  const char* const descriptions[3] = {"amplitude", "Real part", "Im   part"};
  double** data[3] = {&out.fc, &out.ac, &out.bc};
  for (int c = 0; c < 3; c++) {
    const int i = namedColumn(t, WD_RARRAYCONST, names[c]);
    S_VADBAY* given = i >= 0 ? static_cast<S_VADBAY*>(t->tb[i]) : nullptr;
    // A given column shorter than the rows limits the rows written.
    if (given && given->size < out.rows) out.rows = given->size > 0 ? given->size : 0;
    const std::string format = std::string("%s.") + names[c];
    if (!(*data[c] = mkNewCol(t, given, format.c_str(), descriptions[c]))) return 0;
  }
  return 1;
}

void fillRows(const S_VAMP* m, const Limits& lim, OldTable& o) {
  const long long floats = blockFloats(m);
  for (int i = 0; i < o.rows; i++) {
    if (!lim.inside(o.h[i], o.k[i], o.l[i])) {
      o.ac[i] = o.bc[i] = kMissing;
      continue;
    }
    float a, b;
    pairOf(m, floats, lim, o.h[i], o.k[i], o.l[i], &a, &b);
    o.ac[i] = a, o.bc[i] = b;
    o.fc[i] = std::sqrt(a * a + b * b);
  }
}

// ---- the command

struct Request {
  S_VAMP* map;
  S_VATB* table;  // given table, else null
  std::string name;
  std::string re, im;
  bool resolutionGiven;
  double d;
  Limits lim;
};

// Steps 1 to 3: the map, the table or the new table's name, the columns.
int arguments(Request& r) {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  r.map = sh->currentMap;
  if (w && static_cast<S_VAMP*>(w->value) != sh->currentMap)
    return wrer("[3044a] the map is not current. Use first: set map %s\n", static_cast<S_VAMP*>(w->value)->name);
  if (!r.map || !r.map->fi || r.map->bytes < 1024 + 4) return wrer("[3044] no map loaded");
  r.table = gecmtb(nullptr);
  if (!r.table) {
    const char* given = gecmst(nullptr);
    r.name = given ? given : defaultTableName(r.map);
    int index = -1;
    if (fnimna(r.name.c_str(), &index) == WD_TABLE && index >= 0) {
      if (!gecmop(cm_delete)) return wrer("[3821] table %s already exists", r.name.c_str());
      if (!dtTable(index, 1)) return 0;
      if (fnimna(r.name.c_str(), &index) == WD_TABLE) return wrer("[3821] table %s already exists", r.name.c_str());
    }
  }
  const char* re = gecmst("ac");
  r.re = re ? re : "ac";
  const char* im = gecmst("bc");
  r.im = im ? im : "bc";
  // Three columns of one name would share one array, freed under the others.
  if (!r.table && (r.re == r.im || r.re == "fc" || r.im == "fc"))
    return wrer(" the columns fc, %s and %s of a new factor table need three names", r.re.c_str(), r.im.c_str());
  return 1;
}

// Step 4: the index limits by precedence.
int limits(Request& r) {
  r.resolutionGiven = false;
  if (S_CMWD* n = gecmnu()) {
    r.d = n->real;
    r.resolutionGiven = true;
    if (!maxhkl(r.map, r.lim.max, r.d)) return 0;
    if (settingOn("l_info"))
      wrou(" Info> min.resolution %f gives maxHKL={%d,%d,%d}\n", r.d, r.lim.max[0], r.lim.max[1], r.lim.max[2]);
    return 1;
  }
  if (S_VAIIAY* a = gecmiiay()) {
    if (a->size == 3 && a->pt) {
      for (int i = 0; i < 3; i++) {
        if (a->pt[i] < 0) return wrer("[3045] for new factors I_3_maxHKL or r_minResolution was expected");
        r.lim.max[i] = a->pt[i];
      }
      return 1;
    }
  }
  if (!r.table) return wrer("[3045] for new factors I_3_maxHKL or r_minResolution was expected");
  if (headerHKL(r.table)) return sfTableLimits(r.table, nullptr, r.lim.max), 1;
  int hkl[3];
  if (!hklColumns(r.table, hkl)) return wrer("[3046] h, k, and/or l columns not found in the table  %s", r.table->name);
  sfTableLimits(r.table, hkl, r.lim.max);
  return 1;
}

// Step 8: the sphere of the limits when no resolution was given.
int sphereLimit(const Request& r, const double* t, double* limit) {
  // The cell comes as floats (right angles as 1.5707964): a relative
  // margin far below any physical meaning keeps the reflections that lie
  // on the sphere inside it.
  const double margin = 1 + 1e-6;
  if (r.resolutionGiven) {
    *limit = margin / (r.d * r.d);
    return 1;
  }
  const double x = std::max({r.lim.max[0] * t[0], r.lim.max[1] * t[4], r.lim.max[2] * t[8]});
  if (!(x > 0)) return wrer("[3049] vek-absurd in vkMkFactor, determining resolution");
  if (settingOn("l_info"))
    wrou(" Info> maxHKL={%d,%d,%d} gives min.resolution %.3f\n", r.lim.max[0], r.lim.max[1], r.lim.max[2], 1 / x);
  *limit = x * x * margin;
  return 1;
}

int transform(S_VAMP* m, const Limits& lim) {
  return lim.group == 19 ? map2factor019(m, lim.max[0], lim.max[1], lim.max[2])
                         : map2factor001(m, lim.max[0], lim.max[1], lim.max[2]);
}

}  // namespace mkfactor

int maxhklv(int* out, double a, double b, double c, double alpha, double beta, double gamma, double d) {
  if (!(d >= 1e-6)) return wrer("[3041] you call %f a resolution?!", d);
  if (a * b * c == 0) return wrer("[3042] zero map cell dimension(s)");
  const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
  const double A = d / a, B = d / b, C = d / c;
  const double m11 = (1 - ca * ca) * A * A, m22 = (1 - cb * cb) * B * B, m33 = (1 - cg * cg) * C * C;
  const double m12 = (ca * cb - cg) * A * B, m13 = (ca * cg - cb) * A * C, m23 = (cb * cg - ca) * B * C;
  const double v2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  const double cross = 2 * m12 * m23 * m13;
  const double u1 = m11 - (m22 * m13 * m13 + m33 * m12 * m12 - cross) / (m22 * m33 - m23 * m23);
  const double u2 = m22 - (m33 * m12 * m12 + m11 * m23 * m23 - cross) / (m33 * m11 - m13 * m13);
  const double u3 = m33 - (m22 * m13 * m13 + m11 * m23 * m23 - cross) / (m22 * m11 - m12 * m12);
  if (!(u1 > 0) || !(u2 > 0) || !(u3 > 0) || !(v2 > 0))
    return wrer("[3043] 3 crystallographic axes in plane (in maxHKL)");
  const double u[3] = {u1, u2, u3};
  for (int i = 0; i < 3; i++) {
    const double q = std::floor(std::sqrt(v2 / u[i]));
    // A resolution far below the cell would give indices beyond int.
    out[i] = q < INT_MAX ? static_cast<int>(q) : INT_MAX;
  }
  return 1;
}

int maxhkl(const S_VAMP* m, int* out, double d) {
  namespace mf = mkfactor;
  const int c = mf::kWordCell;
  return maxhklv(out, mf::real(m, c), mf::real(m, c + 1), mf::real(m, c + 2), mf::real(m, c + 3),
                 mf::real(m, c + 4), mf::real(m, c + 5), d);
}

double sfRecipSq(const double* t, int h, int k, int l) { return mkfactor::recipSq(t, h, k, l); }

int sfRecipMatrix(const S_VAMP* m, double* t) {
  namespace mf = mkfactor;
  double cell[6], inv[6];
  for (int i = 0; i < 6; i++) cell[i] = mf::real(m, mf::kWordCell + i);
  if (!clInvCell(cell, inv, 0)) return 0;
  return init_m3x3(t, inv[0], inv[1], inv[2], inv[3], inv[4], inv[5]);
}

int sfColumn(const S_VATB* t, int kind, const char* suffix) { return mkfactor::namedColumn(t, kind, suffix); }

int sfRows(const S_VATB* t, const int* columns, int n) { return mkfactor::usableRows(t, columns, n); }

int sfHklColumns(const S_VATB* t, int* hkl) { return mkfactor::hklColumns(t, hkl); }

void sfTableLimits(const S_VATB* t, const int* hkl, int* max) {
  if (const S_VAIIAY* given = mkfactor::headerHKL(t)) {
    for (int i = 0; i < 3; i++) max[i] = static_cast<int>(std::min(std::llabs(given->pt[i]), 2147483647LL));
    return;
  }
  for (int i = 0; i < 3; i++) max[i] = 0;
  if (hkl) mkfactor::largestIndices(t, hkl, max);
}

int sfBoxFits(const S_VAMP* m, const int* max, int group) {
  namespace mf = mkfactor;
  const double h = group == 19 ? max[0] + 1.0 : 2.0 * max[0] + 1;
  const double k = group == 19 ? max[1] + 1.0 : 2.0 * max[1] + 1;
  const double floats = 2 * h * k * (max[2] + 1.0);
  const double values = static_cast<double>(mf::word(m, 0)) * mf::word(m, 1) * mf::word(m, 2);
  if (floats <= values && values * 4 <= static_cast<double>(m->bytes - 1024)) return 1;
  if (group == 19) return wrer("[1202] map  %s  doesn't meet FFT requirements", m->name);
  return wrer("[1212] map  %s  doesn't meet FFT requirements", m->name);
}

int sfSyncGroup(S_VAMP* m) {
  namespace mf = mkfactor;
  int g = mf::word(m, mf::kWordGroup);
  if (g) {
    setSettingInteger("defSymGroup", g);
  } else {
    const long long s = settingInteger("defSymGroup", 1);
    g = s >= INT_MIN && s <= INT_MAX ? static_cast<int>(s) : 0;
    setMapHeaderWord(m->fi, mf::kWordGroup, g);
  }
  return g;
}

double* mkNewCol(S_VATB* t, S_VADBAY* column, const char* format, const char* description) {
  if (column) return column->pt;
  char name[VA_NAME_SIZE + 128];
  std::snprintf(name, sizeof name, format, t->name);
  // The table's own name for the column: what follows "table.".
  const size_t n = std::strlen(t->name);
  const char* own = !std::strncmp(name, t->name, n) && name[n] == '.' ? name + n + 1 : name;
  S_VADBAY* a = static_cast<S_VADBAY*>(addNewColumn(t, WD_RARRAY, KivString(own), -1, nullptr));
  if (!a || !a->pt) return nullptr;
  if (settingOn("l_info"))
    wrou(" Info> rarray %s[1:%d] will be the folder of %s of the calculated factors\n", a->name, a->size,
         description);
  return a->pt;
}

// The text is the same for every command; the number is each one's own.
#define VKB_GROUP_HINT \
  " only sym.groups 1 and 19 (P1 and P212121) are supported currently.\n        Hint: downgrade to either, and set %s"
int sfGroupRefused(int number) {
  switch (number) {
    case 3057: return wrer("[3057]" VKB_GROUP_HINT, "defSymGroup");
    case 3065: return wrer("[3065]" VKB_GROUP_HINT, "defSymGroup");
    default: return wrer("[3048]" VKB_GROUP_HINT, "defSymGroup");
  }
}
#undef VKB_GROUP_HINT

int vkMkFactor() {
  namespace mf = mkfactor;
  mf::Request r{};
  if (!mf::arguments(r) || !mf::limits(r)) return 0;
  S_VAMP* m = r.map;
  r.lim.group = sfSyncGroup(m);
  sfLimits001(m, &r.lim.max[0], &r.lim.max[1], &r.lim.max[2]);
  if (r.lim.group != 1 && r.lim.group != 19) return sfGroupRefused(3048);
  if (!sfBoxFits(m, r.lim.max, r.lim.group)) return 0;
  double t[9];
  if (!sfRecipMatrix(m, t)) return 0;
  double limit = 0;
  if (!mf::sphereLimit(r, t, &limit)) return 0;

  // Everything that can fail for want of memory comes before the map is
  // transformed.
  mf::NewTable fresh{};
  mf::OldTable old{};
  int rows = 0;
  if (r.table) {
    if (!mf::tableColumns(r.table, r.re.c_str(), r.im.c_str(), old)) return 0;
    rows = old.rows;
  } else {
    // Within the map's values the count stays far below the int range.
    rows = static_cast<int>(std::min(mf::countSphere(r.lim, t, limit), 2147483647LL));
    if (!mf::makeTable(r.name, r.re.c_str(), r.im.c_str(), r.lim, rows, fresh)) return 0;
  }
  if (!mf::transform(m, r.lim)) return 0;
  S_VATB* table = r.table;
  if (table) {
    mf::fillRows(m, r.lim, old);
    table->flags |= mf::kFactorTable;
  } else {
    mf::fillTable(m, r.lim, t, limit, rows, fresh);
    table = fresh.t;
  }
  sh->currentTable = table;
  std::snprintf(sh->factorTable, sizeof sh->factorTable, "%s", table->name);
  if (settingOn("l_info"))
    wrou(" Info> %d reflections Re and Im components calculated in Rarrays %s.%s and %s.%s\n", rows, table->name,
         r.re.c_str(), table->name, r.im.c_str());
  if (settingOn("l_warn")) wrwarn(" Warning> [367] map  %s values redefined\n", m->name);
  return 1;
}
