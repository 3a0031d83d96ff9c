// Display lists replayed in GL_3D_COLOR feedback and read back in model
// coordinates: the view is the fixture's (identity projection, modelview
// scaled by s), so window coordinates invert exactly. Bonds are made in
// code on atoms read from PDB text.
#ifndef VKB_TESTS_GRAPHICS_RENDER_DSFEEDBACK_H
#define VKB_TESTS_GRAPHICS_RENDER_DSFEEDBACK_H

#include <cmath>
#include <vector>

#include <GL/gl.h>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "tests/graphics/render/glfixture.h"

namespace dsfeedback {

struct Vertex {
  double x, y, z;
  float rgba[4];
};
struct Prim {
  GLenum kind;  // GL_POINT_TOKEN, GL_LINE_TOKEN (resets too) or GL_POLYGON_TOKEN
  std::vector<Vertex> v;
};

// Scale of the view: model coordinates within +-1/s are in the window.
const double kScale = 0.1;

inline Vertex toModel(const float* f) {
  Vertex v;
  v.x = (f[0] / (glfixture::kWidth / 2.0) - 1) / kScale;
  v.y = (f[1] / (glfixture::kHeight / 2.0) - 1) / kScale;
  v.z = (2 * f[2] - 1) / kScale;
  for (int i = 0; i < 4; ++i) v.rgba[i] = f[3 + i];
  return v;
}

// Identity projection, modelview scaled by kScale.
inline void view() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScaled(kScale, kScale, kScale);
}

// Calls list (or runs draw) in feedback mode with the lighting off.
template <class Draw>
std::vector<Prim> replay(Draw draw) {
  view();
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glDisable(GL_CLIP_PLANE0);
  std::vector<float> buf(1 << 22);
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const int n = glRenderMode(GL_RENDER);
  glPopAttrib();
  std::vector<Prim> out;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buf[i++]);
    Prim p;
    int count = 0;
    if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
        token == GL_COPY_PIXEL_TOKEN) {
      p.kind = GL_POINT_TOKEN, count = 1;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      p.kind = GL_LINE_TOKEN, count = 2;
    } else if (token == GL_POLYGON_TOKEN) {
      p.kind = GL_POLYGON_TOKEN, count = static_cast<int>(buf[i++]);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
      continue;
    } else {
      ADD_FAILURE() << "feedback token " << token;
      break;
    }
    for (int k = 0; k < count; ++k, i += 7) p.v.push_back(toModel(&buf[i]));
    if (token != GL_BITMAP_TOKEN && token != GL_DRAW_PIXEL_TOKEN && token != GL_COPY_PIXEL_TOKEN)
      out.push_back(p);
  }
  return out;
}

inline std::vector<Prim> replayList(unsigned list) {
  return replay([list] {
    if (glIsList(list)) glCallList(list);
  });
}

inline std::vector<Prim> only(const std::vector<Prim>& all, GLenum kind) {
  std::vector<Prim> out;
  for (const Prim& p : all)
    if (p.kind == kind) out.push_back(p);
  return out;
}

// Triangles of non-zero area (display lists may join strips with
// degenerate ones).
inline size_t solidTriangles(const std::vector<Prim>& all) {
  size_t n = 0;
  for (const Prim& p : all) {
    if (p.kind != GL_POLYGON_TOKEN || p.v.size() < 3) continue;
    const Vertex &a = p.v[0], &b = p.v[1], &c = p.v[2];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    n += cx * cx + cy * cy + cz * cz > 1e-14;
  }
  return n;
}

inline bool near(const Vertex& v, double x, double y, double z, double eps = 1e-3) {
  return std::fabs(v.x - x) < eps && std::fabs(v.y - y) < eps && std::fabs(v.z - z) < eps;
}
inline bool near(const Vertex& v, const S_AT* a, double eps = 1e-3) { return near(v, a->x, a->y, a->z, eps); }

// Bond a-b with code on both atoms.
inline void bond(S_AT* a, S_AT* b, unsigned code) {
  ASSERT_EQ(growBondBlock(a->re, a, b, code), 1);
  if (b->re != a->re) {
    ASSERT_EQ(growBondBlock(b->re, b, a, code), 1);
  }
}

// Takes every bond off the atoms (the reader's distance bonds).
inline void unbond(const std::vector<S_AT*>& atoms) {
  for (S_AT* a : atoms)
    while (a->nb && a->nb[0]) dropBondEntry(a, a->nb[0]);
}

}  // namespace dsfeedback

#endif
