// show volume <map>: the volume above the contour level inside the index
// box, summed over the same five tetrahedra per grid cube as the solid
// contour, so it is the volume the solid's piecewise-linear surface bounds.
#include <cmath>
#include <initializer_list>

#include "engine/forcefield/energy/cellgrid.h"  // volTetra
#include "engine/objects/grob/contour.h"
#include "engine/objects/grob/contourwalk.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"

namespace contourvolume {

// Crossing fractions between the corners of a cube, ids a·4 + b·2 + c of
// the offsets abc (section, row, column) from its lowest corner.
struct Cube {
  float f[8][8];  // crossing fraction from corner to corner, or -1
};

struct VolTetra {
  int v[4];
  int weight;
};
const VolTetra kOdd[5] = {{{7, 5, 6, 3}, 1}, {{5, 6, 0, 4}, 1}, {{6, 3, 0, 2}, 1}, {{3, 5, 0, 1}, 1}, {{6, 5, 0, 3}, 2}};
const VolTetra kEven[5] = {{{7, 5, 4, 1}, 1}, {{7, 6, 2, 4}, 1}, {{7, 3, 1, 2}, 1}, {{0, 4, 1, 2}, 1}, {{7, 4, 2, 1}, 2}};

struct Walk {
  const ContourRequest& r;
  contourwalk::Values v;
  int i = 0;
  float val[8];

  void measure(Cube& c, int from, int to, int j, int k) {
    float f = contourwalk::fraction(val[from], val[to], r.level);
    if (f >= 0 && r.atoms) {
      auto at = [&](int id, int axis) { return (id >> (2 - axis) & 1) - 1.0; };
      float p[3];
      grtocof(r.map->fi, p, i + at(from, 0) + f * (at(to, 0) - at(from, 0)),
              j + at(from, 1) + f * (at(to, 1) - at(from, 1)), k + at(from, 2) + f * (at(to, 2) - at(from, 2)));
      if (!contourKeeps(r.atoms, r.margin, p)) f = -1;
    }
    c.f[from][to] = f;
    c.f[to][from] = f < 0 ? -1 : 1 - f;
  }
  // The diagonal of the face whose corners have bit `fixed` equal to side,
  // measured from the end that plays P; evenHigh: the face's highest
  // corner has an even index sum.
  void diagonal(Cube& c, int fixed, int side, bool evenHigh, int j, int k) {
    const int s = side ? fixed : 0;
    const int u = fixed == 4 ? 2 : 4, w = fixed == 1 ? 2 : 1;  // the face's two free bits, higher first
    if (evenHigh) measure(c, s | u | w, s, j, k);
    else if (fixed == 4) measure(c, s | 2, s | 1, j, k);  // section plane: (j, k-1) to (j-1, k)
    else if (fixed == 2) measure(c, s | 4, s | 1, j, k);  // row plane: (i, k-1) to (i-1, k)
    else measure(c, s | 4, s | 2, j, k);                  // column plane: (i, j-1) to (i-1, j)
  }
  double cube(int j, int k) {
    int above = 0, below = 0;
    for (int id = 0; id < 8; id++) {
      val[id] = v.at(id & 4 ? 0 : 1, j - 1 + (id >> 1 & 1), k - 1 + (id & 1));
      above += val[id] > r.level, below += val[id] < r.level;
    }
    // Strictly on one side: no edge is crossed, every tetrahedron counts
    // whole (weights 1 + 1 + 1 + 1 + 2) or not at all.
    if (above == 8) return 6;
    if (below == 8) return 0;
    Cube c;
    for (int id = 0; id < 8; id++)
      for (int b = 1; b < 8; b <<= 1)
        if (id & b) measure(c, id, id ^ b, j, k);
    const auto even = [](int n) { return (n & 1) == 0; };
    for (int side = 0; side < 2; side++) {
      diagonal(c, 4, side, even(i - 1 + side + j + k), j, k);
      diagonal(c, 2, side, even(i + j - 1 + side + k), j, k);
      diagonal(c, 1, side, even(i + j + k - 1 + side), j, k);
    }
    double sum = 0;
    for (const VolTetra& t : even(i + j + k) ? kEven : kOdd) {
      const int* q = t.v;
      sum += t.weight * volTetra(val[q[0]] > r.level, c.f[q[0]][q[1]], c.f[q[0]][q[2]], c.f[q[0]][q[3]],
                                 c.f[q[2]][q[3]], c.f[q[3]][q[1]], c.f[q[1]][q[2]]);
    }
    return sum;
  }
};

}  // namespace contourvolume

int grVolume() {
  // The show command holds its keywords apart: give the request's back.
  for (int code : {cm_exact, cm_add, cm_box})
    if (sh->keywordGiven[code] && !fncmop(code)) pucmop(code);
  // A potential has no stored values to measure.
  if (sh->keywordGiven[cm_potential] || fncmop(cm_potential))
    return wrer(" volume of a potential is not supported");
  ContourRequest r;
  if (!vkContourArgs(&r)) return 0;
  contourvolume::Walk w{r, contourwalk::Values{&r}, 0, {}};
  double sum = 0;
  for (int i = r.i0 + 1; i <= r.i1; i++) {
    if (sh->interruptRequest) break;
    w.i = i;
    w.v.section(i);
    for (int j = r.j0 + 1; j <= r.j1; j++)
      for (int k = r.k0 + 1; k <= r.k1; k++) sum += w.cube(j, k);
  }
  const float* h = static_cast<const float*>(r.map->fi);
  const double volume = sum / 6 * h[25] * h[29] * h[33];
  setSettingReal("r_out", volume);
  if (settingOn("l_info")) {
    char sigma[64];
    dtoa(sigma, 64, settingReal("mapSigmaLevel", 1.5));
    wrou(" Info> Volume (within margin of %s sigma) =  %f  cubic Angstroms\n", sigma, volume);
  }
  return 1;
}
