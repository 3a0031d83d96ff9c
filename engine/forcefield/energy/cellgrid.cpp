// The skew matrix, grid-index limits and tetrahedron volumes of maps.
#include "engine/forcefield/energy/cellgrid.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/mapheader.h"
#include "engine/util/splinegrid.h"  // MAPW_SKEWED, MAPW_SKWMAT

namespace cellgrid {

// Cosines of the cell angles and the volume factor D of the cell.
struct Cell {
  double a, b, c, ca, cb, cg, sg, d;
  int n[3];
};
// d is the squared ratio of the cell volume to a*b*c: 1 for right angles, 0.75 for 90, 90 and 120
// degrees (cg = -0.5), 0 when the axes share a plane. Callers test it before they divide by
// sqrt(d) or sg.
Cell cellOf(const void* h) {
  Cell k;
  k.a = mapHeaderReal(h, MAPH_CELL), k.b = mapHeaderReal(h, MAPH_CELL + 1), k.c = mapHeaderReal(h, MAPH_CELL + 2);
  k.ca = std::cos(mapHeaderReal(h, MAPH_ANGLES)), k.cb = std::cos(mapHeaderReal(h, MAPH_ANGLES + 1));
  k.cg = std::cos(mapHeaderReal(h, MAPH_ANGLES + 2)), k.sg = std::sin(mapHeaderReal(h, MAPH_ANGLES + 2));
  k.d = 1 - k.ca * k.ca - k.cb * k.cb - k.cg * k.cg + 2 * k.ca * k.cb * k.cg;
  for (int i = 0; i < 3; i++) k.n[i] = mapHeaderWord(h, MAPH_NX + i);
  return k;
}

}  // namespace cellgrid

int mkSKWMAT(void* header) {
  using namespace cellgrid;
  Cell k = cellOf(header);
  // The tolerance absorbs float rounding: the cosine of pi/2 stored as a float is about 4e-8, not
  // 0.
  int skewed = std::fabs(k.ca) + std::fabs(k.cb) + std::fabs(k.cg) > 1e-6 ? 1 : 0;
  // Since d never exceeds sg squared, passing this test also keeps the divisions by sg below away
  // from zero. It comes before the first write to the header.
  if (k.d < 1e-6) return wrer("[564] 3 crystallographic axes in plane");
  setMapHeaderWord(header, MAPW_SKEWED, skewed);
  if (!skewed) {
    for (int i = 0; i < 3; i++) setMapHeaderReal(header, MAPH_ANGLES + i, 1.5707964f);
    k.ca = k.cb = k.cg = 0;
    k.sg = 1;
    k.d = 1;
  }
  // A grid without intervals along an axis gives a zero column.
  double ua = k.n[0] ? k.a / k.n[0] : 0, ub = k.n[1] ? k.b / k.n[1] : 0, uc = k.n[2] ? k.c / k.n[2] : 0;
  // Column j is the Cartesian step of one grid interval along cell axis j, with a along x and b in
  // the xy plane. With b = 60, 60 intervals and gamma 120 degrees, the second column is (-0.5,
  // 0.866, 0).
  const double m[3][3] = {{ua, ub * k.cg, uc * k.cb},
                          {0, ub * k.sg, uc * (k.ca - k.cb * k.cg) / k.sg},
                          {0, 0, uc * std::sqrt(k.d) / k.sg}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) setMapHeaderReal(header, MAPW_SKWMAT + 3 * i + j, static_cast<float>(m[i][j]));
  return 1;
}

int calcMapIndexLimits(const S_VAMP* map, int n, const double* points, int* lower, int* upper) {
  using namespace cellgrid;
  const void* h = map->fi;
  Cell k = cellOf(h);
  if (k.d <= 0 || k.sg == 0) return wrer("[1410] 3 crystallographic axes of %s are in the same plane.", map->name);
  int axis[3] = {mapHeaderWord(h, MAPH_MAPC + 2), mapHeaderWord(h, MAPH_MAPC + 1), mapHeaderWord(h, MAPH_MAPC)};  // sections, rows, columns
  for (int s = 0; s < 3; s++)
    if (axis[s] < 1 || axis[s] > 3)
      return wrer(" assertion failed. index beyond range %d %d %d\n", axis[0], axis[1], axis[2]);
  const double sd = std::sqrt(k.d);
  // The limits start inverted, so the first point sets both ends; with no point or atom at all,
  // lower stays above upper and the result is still 1.
  long long lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  // Applies the inverse of the mkSKWMAT matrix, solved from z upwards, and widens the limits
  // outwards to whole indices: a grid coordinate of 3.4 gives 3 and 4.
  auto cover = [&](double x, double y, double z) {
    double u = (x - y * k.cg / k.sg + z * (k.ca * k.cg - k.cb) / (k.sg * sd)) / k.a;
    double v = (y + z * (k.cb * k.cg - k.ca) / sd) / (k.b * k.sg);
    double w = z * k.sg / (k.c * sd);
    const double g[3] = {u * k.n[0], v * k.n[1], w * k.n[2]};
    for (int i = 0; i < 3; i++) {
      double f = std::floor(g[i]), c = std::ceil(g[i]);
      // The value is bounded before the cast because converting an out-of-range double to an
      // integer is undefined.
      if (f < lo[i]) lo[i] = f < INT32_MIN ? INT32_MIN : static_cast<long long>(f);
      if (c > hi[i]) hi[i] = c > INT32_MAX ? INT32_MAX : static_cast<long long>(c);
    }
  };
  if (points) {
    for (int p = 0; p < n; p++) cover(points[3 * p], points[3 * p + 1], points[3 * p + 2]);
  } else if (n >= 0 && n < VK_SLOTS) {
    // An atom counts only if its object, molecule and residue carry the slot's bit as well; a
    // clear bit skips the whole branch.
    uint32_t bit = 1u << n;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        if (!(ml->selMask & bit)) continue;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          if (!(re->selMask & bit)) continue;
          for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next)
            if (at->selMask & bit) cover(at->x, at->y, at->z);
        }
      }
    }
  }
  double r = settingReal("mapAtomMargin", 2.0);
  // Angstrom become whole intervals, rounded towards zero: 2.0 over a 50 Angstrom edge with 60
  // intervals is 2.4, so 2.
  int margin[3] = {static_cast<int>(r * k.n[0] / k.a), static_cast<int>(r * k.n[1] / k.b),
                   static_cast<int>(r * k.n[2] / k.c)};
  if (settingOn("l_info"))
    wrou(" Margins: R=%.2fA a=%.2f b=%.2f c=%.2f mrx=%d ,mry=%d ,mrz=%d;\n", r, k.a, k.b, k.c, margin[0], margin[1],
         margin[2]);
  auto clamp = [](long long v) { return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
  for (int s = 0; s < 3; s++) {
    // Limits and margins are held by cell axis, the output by map axis. With column, row and
    // section codes 1, 2, 3, lower[0] comes from c.
    int i = axis[s] - 1;
    lower[s] = clamp(lo[i] - margin[i]);
    upper[s] = clamp(hi[i] + margin[i]);
  }
  return 1;
}

// Edges a, b and c start at one corner and end at corners 1, 2 and 3; d runs from 2 to 3, e from 3
// to 1, f from 1 to 2. A nonzero flag asks for the part holding the shared starting corner. A cut
// through three edges takes off a corner, as a*b*c (0.125 at the midpoints); one through four
// edges leaves an opposite pair uncrossed.
double volTetra(int flag, float a, float b, float c, float d, float e, float f) {
  const bool ca = a >= 0, cb = b >= 0, cc = c >= 0, cd = d >= 0, ce = e >= 0, cf = f >= 0;
  auto absurd = [](const char* text) {
    if (settingOn("l_bug")) wrer("%s", text);
    return 0.0;
  };
  float v;
  if (!ca && !cd) {
    // With a and d uncrossed, anything short of all four other edges counts as an uncut
    // tetrahedron, wholly on the starting corner's side.
    if (!(cb && cc && ce && cf)) return flag ? 1.0 : 0.0;
    v = b * c + f * ((1 - e) + (e - b) * c);
    return flag ? v : 1.0 - v;
  }
  if (cd && !ca) {
    if (cb && cf) v = (1 - b) * (1 - f) * d;
    else if (ce && cc) v = (1 - c) * (1 - d) * e;
    else return absurd("[567] absurd in volTetra: case d&!a");
    return flag ? 1.0 - v : v;
  }
  if (ca && cd) {
    if (cb && ce) v = a * b + e * ((1 - d) + (d - a) * b);
    else if (cc && cf) v = a * c + d * ((1 - f) + (f - c) * a);
    else return absurd("[565] absurd in volTetra: case a&d");
    return flag ? v : 1.0 - v;
  }
  if (cb && cc) {
    v = a * b * c;
    return flag ? v : 1.0 - v;
  }
  if (ce && cf) {
    v = (1 - a) * (1 - e) * f;
    return flag ? 1.0 - v : v;
  }
  return absurd("[566] absurd in volTetra: case a&!d");
}
