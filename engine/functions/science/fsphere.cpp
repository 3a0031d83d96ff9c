// The sphere search behind the built-in Sphere: the source points are
// binned into a grid of cubes no smaller than the radius, and each target
// atom is tested only against the points of its own and the 26
// neighbouring cubes; a grid that would hold many more cubes than points
// gives way to a scan of all points behind a bounding-sphere filter.
#include "engine/functions/science/fsphere.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/functions/objects/fnsel.h"  // fnSelectionResult
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot

namespace fsphere {

int levelOf(unsigned long long options) {
  if (options & SPHERE_OBJECT) return LEVEL_OBJECT;
  if (options & SPHERE_MOLECULE) return LEVEL_MOLECULE;
  if (options & SPHERE_RESIDUE) return LEVEL_RESIDUE;
  return LEVEL_ATOM;
}

struct Search {
  const float* p = nullptr;
  int n = 0;
  const float* radii = nullptr;  // null: plain mode
  float r2 = 0;
  // The grid: lo corner, cube edge, cell counts, point lists per cell.
  bool grid = false;
  float lo[3] = {0, 0, 0};
  float edge = 5;
  int nx = 0, ny = 0, nz = 0;
  std::vector<std::vector<int>> cells;
  // Scan mode: the centroid of the points and the filter radius squared.
  double g[3] = {0, 0, 0};
  double filter2 = 0;

  bool nearPoint(int k, float x, float y, float z, float ra) const {
    const float dx = p[3 * k] - x, dy = p[3 * k + 1] - y, dz = p[3 * k + 2] - z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!radii) return d2 <= r2;
    const float s = radii[k] + ra;
    return d2 / (s * s) <= r2;
  }

  int cellIndex(float v, int axis) const { return static_cast<int>((v - lo[axis]) / edge); }

  bool near(const S_AT* a) const {
    const float x = static_cast<float>(a->x), y = static_cast<float>(a->y), z = static_cast<float>(a->z);
    const float ra = radii ? static_cast<float>(vdwRadius(a)) : 0.0f;
    if (!grid) {
      const double dx = a->x - g[0], dy = a->y - g[1], dz = a->z - g[2];
      if (dx * dx + dy * dy + dz * dz > filter2) return false;
      for (int k = 0; k < n; k++)
        if (nearPoint(k, x, y, z, ra)) return true;
      return false;
    }
    const int ix = cellIndex(x, 0), iy = cellIndex(y, 1), iz = cellIndex(z, 2);
    for (int i = std::max(ix - 1, 0); i <= std::min(ix + 1, nx - 1); i++)
      for (int j = std::max(iy - 1, 0); j <= std::min(iy + 1, ny - 1); j++)
        for (int l = std::max(iz - 1, 0); l <= std::min(iz + 1, nz - 1); l++)
          for (int k : cells[(static_cast<size_t>(i) * ny + j) * nz + l])
            if (nearPoint(k, x, y, z, ra)) return true;
    return false;
  }
};

// The grid of the points when it has fewer than ten cubes per point, else
// the scan filter (with its warning).
void prepare(Search& s, double r) {
  float mn[3], mx[3];
  for (int a = 0; a < 3; a++) mn[a] = mx[a] = s.p[a];
  for (int k = 1; k < s.n; k++)
    for (int a = 0; a < 3; a++) {
      const float v = s.p[3 * k + a];
      if (std::isnan(mn[a]) || v < mn[a]) mn[a] = v;
      if (std::isnan(mx[a]) || v > mx[a]) mx[a] = v;
    }
  const double m = settingReal("TOOLS.minSphereCubeSize", 5);
  const double edge = std::fmax(r, m > 1 ? m : 5);
  s.edge = static_cast<float>(edge);
  double count[3];
  bool finite = true;
  for (int a = 0; a < 3; a++) {
    s.lo[a] = mn[a] - 0.01f;
    const float hi = mx[a] + 0.01f;
    count[a] = std::floor((hi - s.lo[a]) / s.edge + 1);
    finite = finite && std::isfinite(count[a]);
  }
  // The cube count in doubles: a huge box must not wrap an integer.
  if (finite && count[0] * count[1] * count[2] < 10.0 * s.n) {
    s.grid = true;
    s.nx = static_cast<int>(count[0]), s.ny = static_cast<int>(count[1]), s.nz = static_cast<int>(count[2]);
    s.cells.assign(static_cast<size_t>(s.nx) * s.ny * s.nz, std::vector<int>());
    for (int k = 0; k < s.n; k++) {
      const int i = s.cellIndex(s.p[3 * k], 0), j = s.cellIndex(s.p[3 * k + 1], 1), l = s.cellIndex(s.p[3 * k + 2], 2);
      if (i < 0 || j < 0 || l < 0 || i >= s.nx || j >= s.ny || l >= s.nz) continue;  // not-a-number points
      s.cells[(static_cast<size_t>(i) * s.ny + j) * s.nz + l].push_back(k);
    }
    return;
  }
  if (settingOn("l_warn"))
    wrwarn(" Warning> too large dimensions or too many cubes. Switching to the old slower mode. Hint: increase the "
           "TOOLS.minSphereCubeSize (%.2f) or move sparse atoms closer :-)\n",
           m);
  for (int k = 0; k < s.n; k++)
    for (int a = 0; a < 3; a++) s.g[a] += s.p[3 * k + a];
  for (double& v : s.g) v /= s.n;
  double far2 = 0;
  for (int k = 0; k < s.n; k++) {
    double d2 = 0;
    for (int a = 0; a < 3; a++) d2 += (s.p[3 * k + a] - s.g[a]) * (s.p[3 * k + a] - s.g[a]);
    if (d2 > far2) far2 = d2;
  }
  const double f = s.radii ? 4 : r;
  s.filter2 = (std::sqrt(far2) + f) * (std::sqrt(far2) + f);
  // Non-finite points leave no usable filter: every atom is tested.
  if (!std::isfinite(s.filter2)) s.filter2 = HUGE_VAL;
}

}  // namespace fsphere

int f_sPHERE(S_CMWD* w, const float* points, int n, const float* radii, int target, unsigned long long options,
             double r) {
  using namespace fsphere;
  const int s = takeAtomSlot();
  if (s < 0) return 0;
  sh->slotLevel[s] = LEVEL_ATOM;
  if (r < 0) r = -r;
  if (w && !fnSelectionResult(w, s)) return wrer("[1637] out of buffer in function %s", "Sphere");
  zcslat(s);
  const int level = levelOf(options);
  const uint32_t t = slotBit(target), bit = slotBit(s);
  Search search;
  search.p = points;
  search.n = n;
  search.radii = radii;
  search.r2 = static_cast<float>(r * r);
  if (n > 0) prepare(search, r);
  for (S_OB* ob = n > 0 ? sh->firstObject : nullptr; ob; ob = ob->next) {
    if (!(ob->selMask & t)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & t)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & t)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!(a->selMask & t) || !search.near(a)) continue;
          if (level == LEVEL_ATOM) {
            a->selMask |= bit;
            continue;
          }
          if (level == LEVEL_RESIDUE) re->selMask |= bit;
          else if (level == LEVEL_MOLECULE) ml->selMask |= bit;
          else ob->selMask |= bit;
          break;
        }
        if (level == LEVEL_MOLECULE && (ml->selMask & bit)) break;
        if (level == LEVEL_OBJECT && (ob->selMask & bit)) break;
      }
      if (level == LEVEL_OBJECT && (ob->selMask & bit)) break;
    }
  }
  sh->slotLevel[s] = level;
  a_propagate(level, s);
  a_ascend(s);
  return 1;
}
