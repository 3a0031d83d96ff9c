// The torsion readers: classic types with their chains of extra entries
// and the phi/psi maps, the Fourier series of named torsions, and the MMFF
// torsion and out-of-plane entries; and the maps' interpolation
// coefficients.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>  // for free, strtod, abs
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace torsions {

const double kDegree = M_PI / 180;

// The second remainder brings negative indices back into 0 to period - 1: wrap(-1, 36) is (-1 +
// 36) % 36 = 35. The period must not be 0, so the callers turn away rows of fewer than two points
// first.
int wrap(int i, int period) { return ((i % period) + period) % period; }

// ntomaps is the index of the last map, not a count, so -1 means no map and the loops up to and
// including ntomaps then do nothing. Clearing tomapsPending as well drops a postponed read or
// coefficient pass.
void freeMaps() {
  for (auto& m : sh->tomaps) {
    free(m.v);
    m = S_VKSHELL_::S_TOMAP{0, 0, nullptr};
  }
  sh->ntomaps = -1;
  sh->tomapsPending = 0;
}

// A classic "tot " record into its type slot or, when that is taken, the
// next extra slot chained behind it; 0 for a bad line, -1 for no room.
// bug: the debug listing is on (looked up once per text, not per line).
int classicRecord(const char* line, int* nextExtra, bool bug) {
  int t = -1, used = 0;
  if (ffScan(line + 4, "%d%n", &t, &used) != 1 || t < 0 || t >= TO_CLASSIC) return 0;
  int slot = t;
  // Later records of a type are inserted directly behind its first one. Three records of type 5
  // take slot 5, TO_CLASSIC and TO_CLASSIC + 1, and the chain runs 5, TO_CLASSIC + 1, TO_CLASSIC;
  // link 0 ends it.
  if (sh->toty[t].defined) {
    if (*nextExtra >= TO_EXTRA_END) return -1;
    slot = (*nextExtra)++;
    sh->toty[slot].link = sh->toty[t].link;
    sh->toty[t].link = slot;
  }
  S_TOTY& e = sh->toty[slot];
  double e0, phase = 0;
  short sign, fold, exact, heavy, pseudo;
  char ref[64] = "";
  int n = ffScan(line + 4 + used, "%lf%hd%hd%hd%hd%hd%63s%lf", &e0, &sign, &fold, &exact, &heavy, &pseudo,
                      ref, &phase);
  // The phase is optional: with seven fields it stays 0, which gives t1 = 1 and t2 = 0 outside the
  // pyramidal types.
  if (n < 7) return 0;
  e.a = e0;
  e.sign = sign;
  e.fold = fold;
  e.exact = exact;
  e.heavy = heavy;
  e.pseudo = pseudo;
  e.reference = ref[0];
  e.angle = phase * kDegree;
  // Types 91-95 hold pyramidal phases: a quartic in the phase instead.
  if (t >= 91 && t <= 95) {
    // t1 and t2 are the x^4 and x^2 coefficients of e0 * (x^2 / p2 - 1)^2, which is zero at plus
    // and minus the phase and e0 at x = 0. With e0 = 2 and p2 = 0.5 they are 8 and -8. A zero
    // phase would divide by zero and gets 0 instead.
    double p2 = e.angle * e.angle;
    e.t1 = p2 != 0 ? e0 / (p2 * p2) : 0;
    e.t2 = -2 * e.t1 * p2;
  } else {
    e.t1 = std::cos(e.angle);
    e.t2 = std::sin(e.angle);
  }
  e.defined = 1;
  // One more than the highest type number seen, whatever gaps lie below it; the extra slots do not
  // raise it because t is used, not slot.
  if (t + 1 > sh->ntoty) sh->ntoty = t + 1;
  if (bug)
    wrou("tot  %3d %7.2f %6d %6d %6d %6d %6d %c %7.2f\n", t, e0, sign, fold, exact, heavy, pseudo, e.reference,
         phase);
  return 1;
}

// The points read so far into the current map.
struct S_MAPREAD {
  int points = 0;
};

// Passes when no map has been opened. It runs when the next map begins and again at the end of the
// text, and code is the error number that tells the two apart.
int mapComplete(const S_MAPREAD& r, int lineNo, int code) {
  if (sh->ntomaps < 0) return 1;
  const auto& m = sh->tomaps[sh->ntomaps];
  if (r.points >= m.n * m.m) return 1;
  return ffClose(1, "[%d] too few points (%d < %d) for map %d\nLine %d, File %s", code, r.points, m.n * m.m,
                 sh->ntomaps, lineNo, ffLabel());
}

int newMap(const char* line, int lineNo, S_MAPREAD* r) {
  if (!mapComplete(*r, lineNo, 3538)) return 0;
  if (sh->ntomaps + 1 >= TO_MAPS)
    return ffClose(1, "[3539] too many torsion maps (mnMaps=%d)\nLine %d, File %s", TO_MAPS, lineNo, ffLabel());
  int n = 0, m = 0;
  if (ffScan(line + 7, "%d%d", &n, &m) != 2)
    return ffClose(1, "[3540] while reading line %d:  %s    : from %s", lineNo, line, ffLabel());
  // The product is formed in 64 bits, since a large n and m would overflow an int before the limit
  // could catch them. The limit also lets later code multiply map.n * map.m as plain ints.
  if (n < 1 || m < 1 || static_cast<long long>(n) * m > 1000000)
    return ffClose(1, "[3541] map size zero or negative: n=%d m=%d\n", n, m);
  long long values = static_cast<long long>(n) * m;
  // One block holds the grid values and, right behind them, the interpolation coefficients: 1 + 6
  // floats per point for a single row, 1 + 16 for a surface. A 36 by 36 map has 1296 values, its
  // coefficients start at index 1296, and the block is 22032 floats.
  float* v = NNEW0(float, values * (n == 1 ? 7 : 17));
  if (!v) return ffClose(1, nullptr);
  // ntomaps moves up only once the memory is there, so it never names an entry without values.
  auto& map = sh->tomaps[++sh->ntomaps];
  map.n = n;
  map.m = m;
  map.v = v;
  r->points = 0;
  return 1;
}

// Adds a line's numbers to the current map, row after row with m values each. A map may spread
// over many lines, as r->points carries the position from one call to the next.
int mapPoints(const char* line, int lineNo, S_MAPREAD* r) {
  if (sh->ntomaps < 0) return ffClose(1, "[3543] too many points for map %d\nLine %d, File %s", 0, lineNo, ffLabel());
  auto& map = sh->tomaps[sh->ntomaps];
  const char* p = line + 5;
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) return 1;
    char* end = nullptr;
    double v = ffStrtod(p, &end);
    if (end == p)
      return ffClose(1, "[3542] can not read point %d from map %d\nLine %d, File %s", r->points, sh->ntomaps, lineNo,
                     ffLabel());
    // Tested before the store, because the next float after the grid already belongs to the
    // coefficients.
    if (r->points >= map.n * map.m)
      return ffClose(1, "[3543] too many points for map %d\nLine %d, File %s", sh->ntomaps, lineNo, ffLabel());
    map.v[r->points++] = static_cast<float>(v);
    p = end;
  }
}

// c = A F A^T for the bicubic patch over one cell.
void bicubic(const double f[4][4], float* c) {
  // Each row of A makes one power of t, from 1 up to t^3, out of the values at both ends and the
  // slopes at both ends. Applied on both sides, it leaves in c[4 * i + j] the factor of t^i * u^j,
  // t running along the map's rows index and u along its columns.
  const double a[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {-3, 3, -2, -1}, {2, -2, 1, 1}};
  double af[4][4] = {};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++) af[i][j] += a[i][k] * f[k][j];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double s = 0;
      for (int k = 0; k < 4; k++) s += af[i][k] * a[j][k];
      c[4 * i + j] = static_cast<float>(s);
    }
}

// A "tot " name line into the next low slot: four names (the first and
// last may be the wildcard "x"), then n, A, the angle in degrees, B and a
// word. 1, 0 after a message (the caller closes the buffer), -1 after a
// bad line (buffer closed).
int nameLine(const char* line, int lineNo, int* slot) {
  char names[4][3];
  int k[4];
  for (int i = 0; i < 4; i++) {
    // The names sit at fixed columns 4, 7, 10 and 13. Only the outer two may be the wildcard,
    // stored as 0 in the key; an unknown name gives a negative index and the error number 2350 + i
    // tells which one it was.
    k[i] = covalent::nameAt(line, 4 + 3 * i, names[i]);
    if ((i == 0 || i == 3) && !std::strcmp(names[i], "x")) k[i] = 0;
    if (k[i] < 0) return wrer("[%d] Unrecognized atom type %s in tot file", 2350 + i, names[i]);
  }
  int n = 0;
  double a = 0, angle = 0, b = 0;
  char word[64] = "";
  // n is a divisor of A: a zero periodicity is refused with the bad line.
  if (std::strlen(line) < 16 || ffScan(line + 16, "%d%lf%lf%lf%63s", &n, &a, &angle, &b, word) != 5 || !n) {
    ffClose(1, "[3549] while reading line %d from %s", lineNo, ffLabel());
    return -1;
  }
  // The slot is raised before use, so with a start of 0 the first name line fills slot 1. The
  // bound keeps these entries below the extra slots at TO_CLASSIC.
  if (++*slot > TO_CLASSIC - 1) return wrer("[2349] Too many torsion types");
  S_TOTY& e = sh->toty[*slot];
  for (int i = 0; i < 4; i++) std::memcpy(e.names[i], names[i], 3);
  e.key = nameTorsionKey(k[0], k[1], k[2], k[3]);
  e.n = n;
  e.a = a / n;
  e.angle = angle * kDegree;
  e.b = std::fabs(b);
  // Unlike the classic records, t1 and t2 here already include the amplitude: n = 2, A = 3 and 180
  // degrees give a = 1.5, t1 = -1.5 and t2 = 0 apart from rounding.
  e.t1 = std::cos(e.angle) * e.a;
  e.t2 = std::sin(e.angle) * e.a;
  e.t3 = 0;
  e.reference = word[0];
  e.defined = 1;
  if (settingOn("l_bug"))
    wrou("toty>  %s_%s_%s_%s %d %d %9.4f %9.4f  %9.4f nu= %d %9.4f %9.4f\n", names[0], names[1], names[2], names[3],
         *slot, n, e.a, e.angle, e.b, e.key, e.t1, e.t2);
  return 1;
}

}  // namespace torsions

// Fits a periodic cubic through m points whose last repeats the first, so the period is m - 1.
// With m = 37 the slope at point 0 uses points 1 and 35. Slopes are per grid step, and the last
// point starts no interval and gets no coefficients.
void rowCubic(const float* y, int m, float* coef) {
  using torsions::wrap;
  if (m < 2) return;
  int p = m - 1;
  auto d = [&](int i) { return (y[wrap(i + 1, p)] - y[wrap(i - 1, p)]) / 2; };
  for (int i = 0; i + 1 < m; i++) {
    float yi = y[i], yn = y[i + 1], di = d(i), dn = d(i + 1);
    float* c = coef + 6 * i;
    // The value is c0 t^3 + c1 t^2 + c2 t + c3 for t from 0 to 1, and c4 t^2 + c5 t + c2 is its
    // slope. With yi = 1, yn = 3, di = 1 and dn = 2 the first four are -1, 2, 1, 1, which gives 3
    // at t = 1 with slope 2.
    c[0] = 2 * yi - 2 * yn + di + dn;
    c[1] = -3 * yi + 3 * yn - 2 * di - dn;
    c[2] = di;
    c[3] = yi;
    c[4] = 3 * c[0];
    c[5] = 2 * c[1];
  }
}

// Fills the coefficient part of a map's block from its grid values. It needs the block laid out by
// newMap and all points read.
void mkInterpolQf(S_VKSHELL_::S_TOMAP* map) {
  using torsions::wrap;
  int n = map->n, m = map->m;
  const float* y = map->v;
  float* coef = map->v + static_cast<long long>(n) * m;
  if (n == 1) return rowCubic(y, m, coef);
  if (m < 2) return;
  int pn = n - 1, pm = m - 1;
  // Both indices wrap, so the last row and column are taken from the first ones and their stored
  // values are not used. This makes the surface and its slopes join up across the period.
  auto at = [&](int i, int k) { return static_cast<double>(y[wrap(i, pn) * m + wrap(k, pm)]); };
  auto dt = [&](int i, int k) { return (at(i + 1, k) - at(i - 1, k)) / 2; };
  auto du = [&](int i, int k) { return (at(i, k + 1) - at(i, k - 1)) / 2; };
  auto dtu = [&](int i, int k) {
    return (at(i + 1, k + 1) - at(i + 1, k - 1) - at(i - 1, k + 1) + at(i - 1, k - 1)) / 4;
  };
  // Each node's value and derivatives serve the four cells around it:
  // worked out once per node.
  size_t nodes = static_cast<size_t>(n) * static_cast<size_t>(m);
  std::vector<double> v(nodes), vt(nodes), vu(nodes), vtu(nodes);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < m; k++) {
      size_t e = static_cast<size_t>(i) * static_cast<size_t>(m) + static_cast<size_t>(k);
      v[e] = at(i, k);
      vt[e] = dt(i, k);
      vu[e] = du(i, k);
      vtu[e] = dtu(i, k);
    }
  for (int i = 0; i + 1 < n; i++)
    for (int k = 0; k + 1 < m; k++) {
      // a, b, c and d are the cell's corners (i, k), (i, k + 1), (i + 1, k) and (i + 1, k + 1).
      size_t a = static_cast<size_t>(i) * static_cast<size_t>(m) + static_cast<size_t>(k), b = a + 1;
      size_t c = a + static_cast<size_t>(m), d = c + 1;
      const double f[4][4] = {{v[a], v[b], vu[a], vu[b]},
                              {v[c], v[d], vu[c], vu[d]},
                              {vt[a], vt[b], vtu[a], vtu[b]},
                              {vt[c], vt[d], vtu[c], vtu[d]}};
      // Cells are numbered with stride m, not m - 1, so a cell has the index of its first corner;
      // the places for the last row and column stay unfilled.
      torsions::bicubic(f, coef + 16 * (static_cast<long long>(i) * m + k));
    }
}

namespace torsions {
int readMaps();
}

// Hands out the maps ready for interpolation. tomapsPending is 2 while the map lines are still
// unread, 1 when the points are there without coefficients, and 0 when nothing is left to do; a
// state of 2 passes through both steps in one call.
const S_VKSHELL_::S_TOMAP* torsionMaps() {
  // Start-up read the types alone: the maps come from the text now.
  if (sh->tomapsPending == 2) {
    // Cleared before the read, so a failed read is not repeated at every call; the table is then
    // returned with no maps in it.
    sh->tomapsPending = 0;
    if (torsions::readMaps()) sh->tomapsPending = 1;
  }
  if (sh->tomapsPending) {
    sh->tomapsPending = 0;
    for (int k = 0; k <= sh->ntomaps; k++) mkInterpolQf(&sh->tomaps[k]);
  }
  return sh->tomaps;
}

// The sum and the absolute difference are the same for a torsion read from either end: 1 2 3 4 and
// 4 3 2 1 both give 102 and 403, so with c = 0 the key is (505 + 20000 * 301) * 6 = 36123030. Keys
// stay distinct and within an int for types up to 99 and c from 0 to 5.
int mmffTorsionKey(int c, int t1, int t2, int t3, int t4) {
  int a = 100 * t1 + t2, b = 100 * t4 + t3;
  return ((a + b) + 20000 * std::abs(a - b)) * 6 + c;
}

// Direction does not matter here either: indices 1 2 3 4 give p = 258 and q = 1027, hence 1285 +
// 65536 * 769 = 50398469, and so does 4 3 2 1. The arithmetic is unsigned because the product can
// pass the int range.
int nameTorsionKey(int a, int b, int c, int d) {
  unsigned int p = 256u * static_cast<unsigned>(a) + static_cast<unsigned>(b);
  unsigned int q = 256u * static_cast<unsigned>(d) + static_cast<unsigned>(c);
  unsigned int diff = p > q ? p - q : q - p;
  return static_cast<int>(p + q + 65536u * diff);
}

// t2 keeps its own place while the other three may come in any order: their sum, smallest and
// largest fix the middle one. For t1 = 3, t2 = 2, t3 = 1, t4 = 5 the key is (9 + 300 * 105) * 100
// + 2 = 3150902. The sum stays below 300 for types up to 99.
int mmffOopKey(int t1, int t2, int t3, int t4) {
  int lo = t1 < t3 ? t1 : t3, hi = t1 < t3 ? t3 : t1;
  if (t4 < lo) lo = t4;
  if (t4 > hi) hi = t4;
  return (t1 + t3 + t4 + 300 * (100 * lo + hi)) * 100 + t2;
}

namespace torsions {

// The classic torsion text: its "tot " records, and its maps unless maps
// is false, when they are left for torsionMaps (tomapsPending 2).
int readClassic(unsigned long long flags, bool maps) {
  ffLibName("LIBRARY.tot");
  if (!sh->toty) return 0;
  freeMaps();
  // classicRecord takes a defined slot as occupied, so entries left from an earlier load would
  // push the new records into the extra slots.
  for (int i = 0; i < TO_EXTRA_END; i++) {
    sh->toty[i].defined = 0;
    sh->toty[i].link = 0;
  }
  sh->ntoty = 0;
  if (!ffOpenText(parText(PT_VEKTOT), parTextLabel(PT_VEKTOT))) return 0;
  int lineNo = 0, nextExtra = TO_CLASSIC;
  S_MAPREAD r;
  const bool bug = settingOn("l_bug");
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "tot ")) {
      int k = classicRecord(line, &nextExtra, bug);
      if (k < 0) return ffClose(1, "[3537] while reading line %d from %s. Too many extra types", lineNo, ffLabel());
      if (!k) return ffClose(1, "[3537] while reading line %d from %s", lineNo, ffLabel());
    } else if (!maps) {
      continue;
    } else if (ffRecord(line, "tompsz ")) {
      if (!newMap(line, lineNo, &r)) return 0;
    } else if (ffRecord(line, "tomp ")) {
      if (!mapPoints(line, lineNo, &r)) return 0;
    }
  }
  // The last map has no following size line to check it, so its point count is tested here. With
  // the maps skipped there is no open map and the test passes.
  if (!mapComplete(r, lineNo, 3544)) return 0;
  // A load from inside the engine (start-up's among them) leaves the
  // maps' coefficients for their first use.
  if (!maps)
    sh->tomapsPending = 2;
  else if (flags & FF_SIMPLE)
    sh->tomapsPending = 1;
  else
    for (int k = 0; k <= sh->ntomaps; k++) mkInterpolQf(&sh->tomaps[k]);
  if (sh->ntomaps < 0) return ffClose(0, " Info> %4d torsion types read from %s", sh->ntoty, ffLabel());
  return ffClose(0, " Info> %4d torsion types and %d torsion maps read from %s", sh->ntoty, sh->ntomaps + 1,
                 ffLabel());
}

// The map lines alone of the classic torsion text, for a load that left
// them; quiet. 0 after a reported failure, the maps then released.
int readMaps() {
  // The shared text buffer's fields are put back on success and failure alike, because torsionMaps
  // can trigger this read while a caller has another text open.
  char* bf = sh->gbfibf;
  char* po = sh->gbfipo;
  long long ln = sh->gbfiln;
  int ok = ffOpenText(parText(PT_VEKTOT), parTextLabel(PT_VEKTOT));
  int lineNo = 0;
  S_MAPREAD r;
  for (char* line; ok && (line = ffLine(&lineNo));) {
    if (ffRecord(line, "tompsz ")) ok = newMap(line, lineNo, &r);
    else if (ffRecord(line, "tomp ")) ok = mapPoints(line, lineNo, &r);
  }
  // The order matters: a failing helper has already closed the buffer, so the plain close is
  // reached only when everything before it succeeded.
  if (ok) ok = mapComplete(r, lineNo, 3544) && ffClose(0, nullptr);
  if (!ok) freeMaps();
  sh->gbfibf = bf;
  sh->gbfipo = po;
  sh->gbfiln = ln;
  return ok;
}

}  // namespace torsions

int rd_toty_old(const char*, unsigned long long flags) { return torsions::readClassic(flags, true); }

int rd_toty_startup(const char*, unsigned long long flags) { return torsions::readClassic(flags, false); }

int rd_nwtoty(const char*, unsigned long long) {
  ffLibName("LIBRARY.tor");
  // The table is allocated at the first load and then reused, later loads overwriting the series
  // they name.
  if (!sh->nwtoty && !(sh->nwtoty = NNEW0(S_NWTOTY, NWTO_SERIES))) return 0;
  if (!ffOpenText(parText(PT_VEKTOR), parTextLabel(PT_VEKTOR))) return 0;
  int lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (line[0] == '*') continue;
    int t = -1;
    if (ffScan(line, "%d", &t) != 1) continue;
    if (t < 0 || t >= NWTO_SERIES)
      return ffClose(1, "[2355]  Max Number (%d) of Torsion types exceeded", NWTO_SERIES);
    S_NWTOTY& s = sh->nwtoty[t];
    double v[13];
    char hash = 0;
    char res[64] = "", tor[64] = "";
    unsigned long c0 = 0, c1 = 0;
    ffScan(line, "%d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %c %63s %63s %lu %lu", &t, &v[0], &v[1],
                &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &hash, res, tor,
                &c0, &c1);
    s.a0 = v[0];
    // After the constant v[0] the coefficients come in pairs: k = 0 takes v[1] and v[2], k = 5
    // takes v[11] and v[12].
    for (int k = 0; k < 6; k++) {
      s.a[k] = v[1 + 2 * k];
      s.b[k] = v[2 + 2 * k];
    }
    std::snprintf(s.residue, sizeof s.residue, "%.4s", res);
    std::snprintf(s.torsion, sizeof s.torsion, "%.10s", tor);
    s.count[0] = c0;
    s.count[1] = c1;
    sh->lastNwtoty = t;
  }
  return ffClose(0, " Info> %4d vekff torsion types read from %s", sh->lastNwtoty, ffLabel());
}

int rd_toty(const char*, unsigned long long) {
  ffLibName("LIBRARY.mmtot");
  if (!sh->toty) return 0;
  if (!ffOpenText(parText(PT_MMFFTOT), parTextLabel(PT_MMFFTOT))) return 0;
  // The whole text is lowered before any line is split off, so record words, atom names and the
  // wildcard are all compared in lower case.
  for (long long i = 0; i < sh->gbfiln; i++)
    sh->gbfibf[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(sh->gbfibf[i])));
  sh->totyOop = 0;
  int lineNo = 0, slot = -1, nameSlot = 0;
  // Enlarges the table at the first MMFF record and only then; a slot of 0 or more shows that it
  // has been done. The added part is zeroed, and the entries below TO_EXTRA_END are left alone.
  auto start = [&]() {
    if (slot >= 0) return 1;
    S_TOTY* t = static_cast<S_TOTY*>(vkRealloc(sh->toty, sizeof(S_TOTY), TO_MMFF_END, "sh->toty", "S_TOTY",
                                               __FILE__, __LINE__));
    if (!t) return 0;
    std::memset(t + TO_EXTRA_END, 0, sizeof(S_TOTY) * (TO_MMFF_END - TO_EXTRA_END));
    sh->toty = t;
    slot = TO_EXTRA_END;
    return 1;
  };
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "tot ")) {
      int k = torsions::nameLine(line, lineNo, &nameSlot);
      if (k < 0) return 0;
      if (!k) return ffClose(1, nullptr);
      continue;
    }
    int torsion = ffRecord(line, "totm ");
    if (!torsion && !ffRecord(line, "oopm ")) continue;
    if (!start()) return ffClose(1, nullptr);
    if (slot >= TO_MMFF_END) return ffClose(1, "[2349] Too many torsion types");
    S_TOTY& e = sh->toty[slot];
    int c, t1, t2, t3, t4;
    double v1, v2, v3;
    if (torsion) {
      if (ffScan(line + 5, "%d%d%d%d%d%lf%lf%lf", &c, &t1, &t2, &t3, &t4, &v1, &v2, &v3) != 8)
        return ffClose(1, "[3550] while reading line %d from %s", lineNo, ffLabel());
      e.t1 = v1 / 2;
      e.t2 = v2 / 2;
      e.t3 = v3 / 2;
      e.key = mmffTorsionKey(c, t1, t2, t3, t4);
    } else {
      if (ffScan(line + 5, "%d%d%d%d%lf", &t1, &t2, &t3, &t4, &v1) != 5)
        return ffClose(1, "[3551] while reading line %d from %s", lineNo, ffLabel());
      // The first out-of-plane entry marks where the torsions end, so the text must list its totm
      // records before its oopm records. 0 can mean "none yet" because these slots start at
      // TO_EXTRA_END.
      if (!sh->totyOop) sh->totyOop = slot;
      e.a = v1 * MMFF_ANGLE_FACTOR;
      e.key = mmffOopKey(t1, t2, t3, t4);
    }
    e.defined = 1;
    slot++;
  }
  // Torsions fill TO_EXTRA_END up to totyOop and out-of-plane entries totyOop up to totyEnd, both
  // ends exclusive. Three totm and two oopm records give offsets 3 and 5; a missing kind leaves an
  // empty range.
  sh->totyEnd = slot < 0 ? TO_EXTRA_END : slot;
  if (!sh->totyOop) sh->totyOop = sh->totyEnd;
  sh->ntotyMmff = sh->totyEnd - TO_EXTRA_END;
  return ffClose(0, " Info> %4d torsion and %4d out-of-plane bending types read from %s", sh->totyOop - TO_EXTRA_END,
                 sh->totyEnd - sh->totyOop, ffLabel());
}

// Clearing the pointer lets rd_nwtoty allocate the series again. The type table sh->toty is not
// released here.
void freeCovalentTypes() {
  torsions::freeMaps();
  free(sh->nwtoty);
  sh->nwtoty = nullptr;
}
