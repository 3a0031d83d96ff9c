// Tessellation of the solid shapes. Normals point into each shape while
// its triangles wind counter-clockwise seen from outside; the lighting of
// every ball, stick and ring rests on this pairing.
#include "graphics/render/solids.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/vertexarrays.h"
#include "engine/shell/interp/nametable.h"

namespace solids {

// Column-major placement matrix shared by the solids. Each setMatrixAndColor call overwrites it
// and returns a pointer to it, so a caller must use the result before the next call. The side
// columns also carry over: PLACE_MIRROR_FRAME and PLACE_KEEP_FRAME reuse what the previous call
// left here.
double placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const double kTwoPi = 2.0 * M_PI;

int qualitySetting() { return static_cast<int>(settingInteger("GRAPHICS.quality", 5)); }

// RGBA of palette entry i, opaque white when the palette lacks it.
void paletteRgba(int i, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 1.0f;
  // The used-entries limit applies only once nkr is positive; an index outside the table or past
  // the limit keeps the opaque white set above.
  if (i < 0 || i >= KR_SIZE || (nkr > 0 && i >= nkr + nRainbow)) return;
  if (nkr == 0) return;
  out[0] = kr[i].r, out[1] = kr[i].g, out[2] = kr[i].b, out[3] = kr[i].a;
}

}  // namespace solids

using namespace solids;

// Builds a frame whose third column is the axis and fourth the origin. It multiplies the current
// GL matrix without pushing it, so callers that need the old matrix back must push and pop around
// the call.
double* setMatrixAndColor(S_DBVECT_ origin, S_DBVECT_ axis, const float* colour, long flags) {
  double* m = placement;
  double ax = axis.x, ay = axis.y, az = axis.z;
  if (flags & PLACE_NORMALIZE) {
    double l = std::sqrt(ax * ax + ay * ay + az * az);
    // A zero axis stays zero instead of being divided by its length.
    if (l > 0) ax /= l, ay /= l, az /= l;
  }
  if (flags & PLACE_MIRROR_FRAME) {
    // Negating only the second column reverses the frame's handedness about the axis set by the
    // previous call; a second mirrored call undoes it.
    m[4] = -m[4], m[5] = -m[5], m[6] = -m[6];
  } else if (!(flags & PLACE_KEEP_FRAME)) {
    double c1[3];
    // The larger of |ax| and |ay| picks the branch, so the first length cannot be zero. Axis (1,
    // 0, 0) gives c1 = (0, 0, 1) and c2 = (0, -1, 0), and c1 x c2 is the axis again.
    if (std::fabs(ax) > std::fabs(ay)) {
      double l = std::sqrt(ax * ax + az * az);
      c1[0] = -az / l, c1[1] = 0, c1[2] = ax / l;
    } else {
      double l = std::sqrt(ay * ay + az * az);
      if (l > 0)
        c1[0] = 0, c1[1] = -az / l, c1[2] = ay / l;
      else
        c1[0] = 1, c1[1] = 0, c1[2] = 0;  // zero axis: any frame
    }
    double c2[3] = {ay * c1[2] - az * c1[1], az * c1[0] - ax * c1[2], ax * c1[1] - ay * c1[0]};
    // The cross product has the axis's length, so without this an axis that was not normalised
    // would also scale the cross-section.
    double l2 = std::sqrt(c2[0] * c2[0] + c2[1] * c2[1] + c2[2] * c2[2]);
    if (l2 > 0) c2[0] /= l2, c2[1] /= l2, c2[2] /= l2;
    m[0] = c1[0], m[1] = c1[1], m[2] = c1[2];
    m[4] = c2[0], m[5] = c2[1], m[6] = c2[2];
  }
  m[8] = ax, m[9] = ay, m[10] = az;
  m[12] = origin.x, m[13] = origin.y, m[14] = origin.z;
  m[3] = m[7] = m[11] = 0, m[15] = 1;
  // With PLACE_CPU the GL matrix is left alone and the caller applies the returned matrix to its
  // vertices.
  if (!(flags & PLACE_CPU)) glMultMatrixd(m);
  if (colour) {
    if (flags & PLACE_UNLIT) {
      glColor4fv(colour);
    } else {
      float white[4];
      paletteRgba(1, white);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
      // Highlights take palette entry 1, unless shineStyle is "color", when they take the solid's
      // own colour.
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, gfPreferenceIs("shineStyle", "color") ? colour : white);
    }
  }
  return m;
}

// The cylinder is built along local z, centred on the origin from -length/2 to length/2. With a
// grob, the local geometry is copied there and origin, axis, colour and flags play no part.
void drawCylinder3d(const float* colour, int quality, S_VAGROB* grob, long flags, double radius, double length,
                    S_DBVECT_ origin, S_DBVECT_ axis) {
  VertexArray va(grob ? VA_KEEP : 0, 1024);
  if (!grob) {
    double* m = setMatrixAndColor(origin, axis, colour, flags | PLACE_NORMALIZE);
    if (flags & PLACE_CPU) va.setMatrixSimple(m);
  }
  // Thin cylinders count as radius 0.25 so they stay round: radius 0.09 at quality 5 gives
  // floor(7.85) = 7, hence 8 sides.
  int n = static_cast<int>(std::floor(quality * kTwoPi * std::max(radius, 0.25)));
  int count = std::max(n + 1, 3);
  std::vector<float> c(static_cast<size_t>(count)), s(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    double t = kTwoPi * i / count;
    c[i] = static_cast<float>(std::cos(t)), s[i] = static_cast<float>(std::sin(t));
  }
  float r = static_cast<float>(radius), h = static_cast<float>(length / 2);
  va.glBegin(GL_TRIANGLE_FAN);  // bottom cap, normal into the solid
  va.glNormal3f(0, 0, 1);
  va.glVertex3f(0, 0, -h);
  // The angle runs backwards so that this cap winds counter-clockwise seen from below; j % count
  // closes the fan on exactly the vertex it began with.
  for (int j = count; j >= 0; j--) {
    va.glNormal3f(0, 0, 1);
    va.glVertex3f(r * c[j % count], r * s[j % count], -h);
  }
  va.glEnd();
  va.glBegin(GL_TRIANGLE_FAN);  // top cap
  va.glNormal3f(0, 0, -1);
  va.glVertex3f(0, 0, h);
  for (int i = 0; i <= count; i++) {
    va.glNormal3f(0, 0, -1);
    va.glVertex3f(r * c[i % count], r * s[i % count], h);
  }
  va.glEnd();
  va.glBegin(GL_QUAD_STRIP);  // side
  for (int i = 0; i <= count + 1; i++) {
    int k = i % count;
    va.glNormal3f(-c[k], -s[k], 0);
    va.glVertex3f(r * c[k], r * s[k], -h);
    va.glNormal3f(-c[k], -s[k], 0);
    va.glVertex3f(r * c[k], r * s[k], h);
  }
  va.glEnd();
  if (grob)
    va.copyToGrob(grob);
  else
    va.renderSolid();
}

// The base lies at the origin and the apex at height along the axis. Detail follows the
// GRAPHICS.quality setting: radius 0.2 at quality 5 gives 12 segments, and 4 is the least.
void drawCone3d(const float* colour, int, void*, double radius, double height, S_DBVECT_ origin, S_DBVECT_ axis) {
  VertexArray va(0, 1024);
  setMatrixAndColor(origin, axis, colour, PLACE_NORMALIZE);
  int n = static_cast<int>(std::floor(kTwoPi * radius * 2 * qualitySetting()));
  if (n <= 3) n = 4;
  float r = static_cast<float>(radius), h = static_cast<float>(height);
  va.glBegin(GL_TRIANGLE_FAN);  // mantle
  va.glNormal3f(0, 0, h);
  va.glVertex3f(0, 0, h);
  for (int i = 0; i <= n; i++) {
    double t = kTwoPi * i / n;
    float ct = static_cast<float>(std::cos(t)), st = static_cast<float>(std::sin(t));
    va.glNormal3f(-ct, -st, 0);
    va.glVertex3f(r * ct, r * st, 0);
  }
  va.glEnd();
  va.glBegin(GL_TRIANGLE_FAN);  // base
  va.glNormal3f(0, 0, 1);
  va.glVertex3f(0, 0, 0);
  for (int i = 0; i <= n; i++) {
    double t = kTwoPi * i / n;
    va.glVertex3f(r * static_cast<float>(std::cos(t)), r * static_cast<float>(std::sin(t)), 0);
    va.glNormal3f(0, 0, 1);
  }
  va.glEnd();
  va.renderSolid();
}

void drawTorus3d(const float* colour, int quality, S_VAGROB* grob, double majorRadius, double tubeRadius,
                 S_DBVECT_ origin, S_DBVECT_ axis) {
  VertexArray va(grob ? VA_KEEP : 0, 1024);
  if (!grob) setMatrixAndColor(origin, axis, colour, PLACE_NORMALIZE);
  // Segments round the ring come in sixes, at least 18, and round the tube in twos, at least 8. At
  // quality 5 a major radius of 1 gives 36, while a tube radius of 0.0625 falls back to 8.
  int N = 6 * static_cast<int>(std::floor(kTwoPi * majorRadius * quality / 5));
  if (N < 18) N = 18;
  int M = 2 * static_cast<int>(std::floor(kTwoPi * tubeRadius * quality / 5));
  if (M < 8) M = 8;
  double R = static_cast<float>(majorRadius), r = tubeRadius;
  // phi runs round the ring and psi round the tube, measured from local +z; the normal points
  // towards the tube's centre line.
  auto put = [&](double phi, double psi) {
    double cf = std::cos(phi), sf = std::sin(phi), cp = std::cos(psi), sp = std::sin(psi);
    va.glNormal3f(static_cast<float>(-sp * cf), static_cast<float>(-sp * sf), static_cast<float>(-cp));
    va.glVertex3f(static_cast<float>((R + r * sp) * cf), static_cast<float>((R + r * sp) * sf),
                  static_cast<float>(r * cp));
  };
  for (int i = 0; i < N; i++) {
    double phi0 = kTwoPi * i / N, phi1 = kTwoPi * (i + 1) / N;
    va.glBegin(GL_TRIANGLE_STRIP);
    put(phi0, kTwoPi);
    put(phi1, kTwoPi);
    // psi decreases so that, with phi0 put before phi1, the strip winds counter-clockwise seen
    // from outside.
    for (int j = M - 1; j >= 0; j--) {
      double psi = kTwoPi * j / M;
      put(phi0, psi);
      put(phi1, psi);
    }
    va.glEnd();
  }
  if (grob)
    va.copyToGrob(grob);
  else
    va.renderSolid();
}

namespace solids {

// A spheroid with half-axis A across and C along local z; theta is measured from the +z pole.
struct Ellipsoid {
  double A, C;
  VertexArray* va;
  bool normals;
  void put(double theta, double phi) const {
    double st = std::sin(theta), ct = std::cos(theta), sf = std::sin(phi), cf = std::cos(phi);
    double x = A * st * cf, y = A * st * sf, z = C * ct;
    if (normals) {
      float n[3];
      // At theta 0 the general formula would divide zero by zero, so the pole's normal is set
      // directly. At M_PI the sine is tiny but not zero, and the general branch still yields a
      // normal along +z.
      if (static_cast<float>(x) == 0 && static_cast<float>(y) == 0) {
        n[0] = n[1] = 0;
        n[2] = z > 0 ? -1.0f : z < 0 ? 1.0f : -0.0f;
      } else {
        double nx = -C * st * cf * A * st, ny = -C * st * sf * A * st, nz = -A * ct * A * st;
        double l = std::sqrt(nx * nx + ny * ny + nz * nz);
        n[0] = static_cast<float>(nx / l), n[1] = static_cast<float>(ny / l), n[2] = static_cast<float>(nz / l);
      }
      va->glNormal3f(n[0], n[1], n[2]);
    }
    va->glVertex3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  }
};

}  // namespace solids

void drawEllipsoid3d(const float* colour, int quality, S_VAGROB* grob, long flags, double A, double C,
                     S_DBVECT_ origin, S_DBVECT_ axis) {
  VertexArray va(grob ? VA_KEEP : 0, 1024);
  if (!grob) {
    double* m = setMatrixAndColor(origin, axis, colour, flags | PLACE_NORMALIZE);
    if (flags & PLACE_CPU) va.setMatrixSimple(m);
  }
  // NT counts steps round a full meridian circle, so pole to pole takes nb = NT / 2 bands. With A
  // = C = 1 at quality 5, NL and NT are 24 and nb is 12; both counts are multiples of four, at
  // least 8.
  int fl = static_cast<int>(std::floor(kTwoPi * A * quality / 5));
  int ft = static_cast<int>(std::floor(kTwoPi * C * quality / 5));
  int NL = fl > 1 ? 4 * fl : 8, NT = ft > 1 ? 4 * ft : 8, nb = NT / 2;
  // PLACE_UNLIT selects the line form, which is sent without normals.
  bool wire = (flags & PLACE_UNLIT) != 0;
  Ellipsoid e{A, C, &va, !wire};
  auto phi = [&](int i) { return kTwoPi * i / NL; };
  auto theta = [&](int j) { return kTwoPi * j / NT; };
  if (!wire) {
    va.glBegin(GL_TRIANGLES);
    for (int i = 0; i < NL; i++) e.put(0, phi(0)), e.put(theta(1), phi(i)), e.put(theta(1), phi(i + 1));
    va.glEnd();
    va.glBegin(GL_TRIANGLES);
    for (int i = 0; i < NL; i++)
      e.put(M_PI, phi(0)), e.put(theta(nb - 1), phi(i + 1)), e.put(theta(nb - 1), phi(i));
    va.glEnd();
    for (int i = 0; i < NL; i++) {
      va.glBegin(GL_TRIANGLE_STRIP);
      // The repeated first vertex makes an empty triangle that shifts the strip's alternation;
      // without it the band would wind clockwise seen from outside.
      e.put(theta(1), phi(i + 1)), e.put(theta(1), phi(i)), e.put(theta(1), phi(i + 1));
      for (int j = 2; j <= nb - 1; j++) e.put(theta(j), phi(i)), e.put(theta(j), phi(i + 1));
      va.glEnd();
    }
  } else {
    for (int i = 0; i < NL; i++) {
      va.glBegin(GL_LINE_LOOP);
      e.put(0, phi(0)), e.put(theta(1), phi(i)), e.put(theta(1), phi(i + 1));
      va.glEnd();
    }
    for (int i = 0; i < NL; i++) {
      va.glBegin(GL_LINE_LOOP);
      e.put(M_PI, phi(0)), e.put(theta(nb - 1), phi(i + 1)), e.put(theta(nb - 1), phi(i));
      va.glEnd();
    }
    for (int m = 1; m <= NL; m++) {
      va.glBegin(GL_LINES);
      // Vertices pair up as separate lines: a meridian piece from theta(j + 1) to theta(j), then a
      // parallel piece from phi(m) to phi(m - 1).
      for (int j = 1; j <= NT - 2; j++) {
        e.put(theta(j + 1), phi(m - 1)), e.put(theta(j), phi(m - 1));
        e.put(theta(j), phi(m)), e.put(theta(j), phi(m - 1));
      }
      va.glEnd();
    }
  }
  if (grob)
    va.copyToGrob(grob);
  else
    va.render();
}

// Draws at once, without a vertex array, in the plane across the axis, and leaves the GL matrix
// multiplied. A null colour keeps the current one; radius 0.5 at quality 5 gives 31 segments, and
// 18 is the least.
void drawCircle3d(const float* colour, int, double radius, S_DBVECT_ origin, S_DBVECT_ axis) {
  setMatrixAndColor(origin, axis, colour, PLACE_UNLIT | PLACE_NORMALIZE);
  int n = static_cast<int>(std::floor(kTwoPi * radius * 2 * qualitySetting()));
  if (n <= 17) n = 18;
  if (colour) glColor4fv(colour);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; i++) {
    double t = kTwoPi * i / n;
    glVertex3f(static_cast<float>(radius * std::sin(t)), static_cast<float>(radius * std::cos(t)), 0);
  }
  glEnd();
}

void drawStick3d(int colour, int list, S_DBVECT_ origin, S_DBVECT_ vector) {
  glPushMatrix();
  float rgba[4];
  paletteRgba(colour, rgba);
  // Without PLACE_NORMALIZE the vector's length stays in the third column, so the list's shape is
  // stretched along z by that length while its cross-section keeps its size.
  setMatrixAndColor(origin, vector, rgba, 0);
  // The sign is tested before the cast, since a negative number would turn into a large list name;
  // when the list does not exist nothing is drawn.
  if (list > 0 && glIsList(static_cast<GLuint>(list))) glCallList(static_cast<GLuint>(list));
  glPopMatrix();
}
