// Spatial cells of the ball and stick lists. The cells' lists take the
// numbers after the sphere cache (two per cached radius, SPHERE_CACHE_MAX
// of them), SOLID_CELLS_MAX for balls and as many for sticks, then as many
// again for each kind's closed parts and for the closed balls' discs;
// no other list uses them.
#include "graphics/render/solidcells.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/render/spheres.h"

namespace solidcells {

// Items per cell the grid aims at: cells small enough to leave most of a
// scene out of a quarter tile, large enough to keep the calls few.
const double kItemsPerCell = 64;
const int kCellsPerAxis = 8;

std::vector<GF_WINDOW_DATA_EXT::GF_SOLID_CELL>* table(int kind) {
  if (!sh || !sh->ext) return nullptr;
  return kind == SOLID_BALLS ? &sh->ext->ballCells : &sh->ext->stickCells;
}

void freshList(unsigned list) {
  if (glIsList(list)) glDeleteLists(list, 1);
  glNewList(list, GL_COMPILE);
}

// The clip coordinates of the box's eight corners.
void corners(const double* PM, const double* box, double out[8][4]) {
  for (int k = 0; k < 8; ++k) {
    const double p[3] = {box[k & 1 ? 3 : 0], box[k & 2 ? 4 : 1], box[k & 4 ? 5 : 2]};
    for (int r = 0; r < 4; ++r) out[k][r] = PM[r] * p[0] + PM[4 + r] * p[1] + PM[8 + r] * p[2] + PM[12 + r];
  }
}

double det3(const double* m, int a, int b, int c, int r0, int r1, int r2) {
  auto e = [m](int row, int col) { return m[4 * col + row]; };
  return e(r0, a) * (e(r1, b) * e(r2, c) - e(r1, c) * e(r2, b)) -
         e(r0, b) * (e(r1, a) * e(r2, c) - e(r1, c) * e(r2, a)) +
         e(r0, c) * (e(r1, a) * e(r2, b) - e(r1, b) * e(r2, a));
}

double det4(const double* m) {
  // Expansion along the last row.
  return -m[3] * det3(m, 1, 2, 3, 0, 1, 2) + m[7] * det3(m, 0, 2, 3, 0, 1, 2) -
         m[11] * det3(m, 0, 1, 3, 0, 1, 2) + m[15] * det3(m, 0, 1, 2, 0, 1, 2);
}

// List `list` as the calls of the cells that view PM (null: every cell)
// can show, back faces of the closed solids culled in cells no clipping
// plane cuts.
void callCells(int list, const std::vector<GF_WINDOW_DATA_EXT::GF_SOLID_CELL>& cells, const double* PM,
               double margin) {
  freshList(GLuint(list));
  const double d = PM ? det4(PM) : 0;
  // Outward winding is counter-clockwise in model space. Window depth grows
  // away from the eye, so a view that keeps the handedness of (x, y, z)
  // shows the faces towards the eye clockwise; one that turns it (the
  // usual projections, or this system's mirrored modelview under a plain
  // one) counter-clockwise.
  const GLenum front = d < 0 ? GL_CCW : GL_CW;
  bool culling = false;
  auto cullState = [&](bool cull) {
    if (cull == culling) return;
    if (cull) {
      glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
      glFrontFace(front);
      glCullFace(GL_BACK);
      glEnable(GL_CULL_FACE);
    } else {
      glPopAttrib();
    }
    culling = cull;
  };
  for (const auto& c : cells) {
    if (PM && solidBoxOutside(PM, c.box, margin)) continue;
    cullState(false);
    glCallList(c.list);
    if (!c.closedList) continue;
    cullState(PM && d != 0 && solidBoxUnclipped(PM, c.box, 1e-6));
    glCallList(c.closedList);
    // Where the closed solids are whole, their surfaces hide the balls'
    // equatorial discs inside them.
    if (c.insideList && !culling) glCallList(c.insideList);
  }
  cullState(false);
  glEndList();
}

// First list number of a kind's cells (part 0), of their closed parts (1)
// and of the closed balls' discs (2); 0 before the GL set-up numbered the
// sphere cache.
unsigned cellBase(int kind, int part) {
  if (SPHERE_LI_OFF <= 0) return 0;
  return unsigned(SPHERE_LI_OFF + 2 * SPHERE_CACHE_MAX + 2 + (kind + 2 * part) * SOLID_CELLS_MAX);
}

}  // namespace solidcells

using namespace solidcells;

bool solidBoxOutside(const double* PM, const double* box, double margin) {
  double c[8][4];
  corners(PM, box, c);
  for (int axis = 0; axis < 2; ++axis) {
    bool above = true, below = true;
    for (int k = 0; k < 8; ++k) {
      if (c[k][3] <= 0) return false;  // behind the eye: no safe answer
      const double w = c[k][3] * (1 + margin);
      above = above && c[k][axis] > w;
      below = below && c[k][axis] < -w;
    }
    if (above || below) return true;
  }
  return false;
}

bool solidBoxUnclipped(const double* PM, const double* box, double margin) {
  double c[8][4];
  corners(PM, box, c);
  for (int k = 0; k < 8; ++k) {
    const double w = c[k][3];
    if (w <= 0 || !(std::fabs(c[k][2]) < w * (1 - margin))) return false;
  }
  return true;
}

void compileSolidCells(int list, int kind, const std::vector<SolidItem>& items, const float* specular,
                       const std::function<bool(size_t)>& draw) {
  auto* cells = table(kind);
  const unsigned base = cellBase(kind, 0), closedBase = cellBase(kind, 1), insideBase = cellBase(kind, 2);
  if (cells) {
    for (const auto& c : *cells)
      for (unsigned l : {c.list, c.closedList, c.insideList})
        if (l && glIsList(l)) glDeleteLists(l, 1);
    cells->clear();
  }
  if (!cells || base == 0) {
    // Without the GL set-up's list numbers: everything in the one list.
    freshList(GLuint(list));
    if (specular) solidBatchBegin(specular);
    for (size_t i = 0; i < items.size(); ++i) draw(i);
    if (specular) solidBatchEnd();
    glEndList();
    return;
  }
  // The grid over the items' centres: about kItemsPerCell items a cell.
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const SolidItem& it : items)
    for (int k = 0; k < 3; ++k) {
      const double m = 0.5 * (it.lo[k] + it.hi[k]);
      lo[k] = std::min(lo[k], m), hi[k] = std::max(hi[k], m);
    }
  int dims[3] = {1, 1, 1};
  if (items.size() > kItemsPerCell) {
    const double target = std::min<double>(SOLID_CELLS_MAX, std::max(1.0, items.size() / kItemsPerCell));
    double ext[3];
    for (int k = 0; k < 3; ++k) ext[k] = std::max(hi[k] - lo[k], 1e-3);
    const double edge = std::cbrt(ext[0] * ext[1] * ext[2] / target);
    for (int k = 0; k < 3; ++k) dims[k] = std::min(kCellsPerAxis, std::max(1, int(std::ceil(ext[k] / edge))));
  }
  std::vector<std::vector<size_t>> members(size_t(dims[0]) * dims[1] * dims[2]);
  for (size_t i = 0; i < items.size(); ++i) {
    int at[3];
    for (int k = 0; k < 3; ++k) {
      const double m = 0.5 * (items[i].lo[k] + items[i].hi[k]);
      const double f = hi[k] > lo[k] ? (m - lo[k]) / (hi[k] - lo[k]) : 0;
      at[k] = std::min(dims[k] - 1, std::max(0, int(f * dims[k])));
    }
    members[size_t(at[0]) + size_t(dims[0]) * (at[1] + size_t(dims[1]) * at[2])].push_back(i);
  }
  for (const auto& m : members) {
    if (m.empty()) continue;
    GF_WINDOW_DATA_EXT::GF_SOLID_CELL c;
    c.list = base + unsigned(cells->size());
    c.closedList = c.insideList = 0;
    for (int k = 0; k < 3; ++k) c.box[k] = HUGE_VAL, c.box[3 + k] = -HUGE_VAL;
    freshList(c.list);
    if (specular) solidBatchBegin(specular);
    for (size_t i : m) {
      // Only the batch winds every solid outwards: the closed items'
      // triangles go apart into the cell's second list.
      const SolidBatchMark mark = solidBatchMark();
      if (draw(i) && specular) solidBatchSetApart(mark);
      for (int k = 0; k < 3; ++k)
        c.box[k] = std::min(c.box[k], items[i].lo[k]), c.box[3 + k] = std::max(c.box[3 + k], items[i].hi[k]);
    }
    const bool apart = specular && solidBatchDrawOpen();
    glEndList();
    if (apart) {
      c.closedList = closedBase + unsigned(cells->size());
      freshList(c.closedList);
      const bool inside = solidBatchDrawApart();
      glEndList();
      if (inside) {
        c.insideList = insideBase + unsigned(cells->size());
        freshList(c.insideList);
        solidBatchDrawApartInside();
        glEndList();
      }
    }
    if (specular) solidBatchEnd();
    cells->push_back(c);
  }
  callCells(list, *cells, nullptr, 0);
}

void solidCellsView(const double* PM, double margin) {
  if (!sh || !sh->ext) return;
  if (!sh->ext->ballCells.empty()) callCells(LIST_BALLS, sh->ext->ballCells, PM, margin);
  if (!sh->ext->stickCells.empty()) callCells(LIST_STICKS, sh->ext->stickCells, PM, margin);
}
