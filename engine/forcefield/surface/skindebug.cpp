// The skin's debugging drawings of contact circles and arcs, and the weak
// least forms of the list-5 drawing calls for programs without the
// display library.
#include "engine/forcefield/surface/skindebug.h"

#include <cmath>

#include "engine/forcefield/surface/skingeom.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"

__attribute__((weak)) void skdlOpen() {}
__attribute__((weak)) void skdlClose() {}
__attribute__((weak)) void skdlColor(int) {}
__attribute__((weak)) void skdlBegin(int) {}
__attribute__((weak)) void skdlVertex(double, double, double) {}
__attribute__((weak)) void skdlEnd() {}

namespace skindebug {

// The list protocol shared by the three drawings: 1 when a figure is to
// be drawn, 0 after opening or closing.
int protocol(const char* text) {
  if (text && text[0] == 'i') {
    skdlOpen();
    return 0;
  }
  if (text && text[0] == 'c') {
    skdlClose();
    vkRedraw(1);
    return 0;
  }
  return 1;
}

inline void turn(const double* r0, const double* r1, const double* r2, double* x) {
  double a = r0[0] * x[0] + r0[1] * x[1] + r0[2] * x[2];
  double b = r1[0] * x[0] + r1[1] * x[1] + r1[2] * x[2];
  double c = r2[0] * x[0] + r2[1] * x[1] + r2[2] * x[2];
  x[0] = a, x[1] = b, x[2] = c;
}

// Steps s' about the rotation until it comes within about 6 degrees of
// e', then ends exactly at c + e. A step count beyond limit reports msg.
void arc(const double* c, int k, const double* o, const double* s, const double* e,
         const double* axis, double alpha, int limit, const char* msg) {
  double a[3] = {c[0] + o[0], c[1] + o[1], c[2] + o[2]};
  double x[3] = {s[0] - o[0], s[1] - o[1], s[2] - o[2]};
  double ep[3] = {e[0] - o[0], e[1] - o[1], e[2] - o[2]};
  double lim = 0.994 * (x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  double r0[3], r1[3], r2[3];
  clromt(r0, r1, r2, axis[0], axis[1], axis[2], alpha);
  skdlColor(k);
  skdlBegin(1);
  skdlVertex(a[0] + x[0], a[1] + x[1], a[2] + x[2]);
  int count = 0;
  while (ep[0] * x[0] + ep[1] * x[1] + ep[2] * x[2] <= lim) {
    if (++count > limit) {
      wrer("%s", msg);
      break;
    }
    turn(r0, r1, r2, x);
    skdlVertex(a[0] + x[0], a[1] + x[1], a[2] + x[2]);
  }
  skdlVertex(c[0] + e[0], c[1] + e[1], c[2] + e[2]);
  skdlEnd();
}

// v scaled to unit length; 0 for a zero vector.
int unit(const double* v, double* u) {
  double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(n > 0)) return 0;
  u[0] = v[0] / n, u[1] = v[1] / n, u[2] = v[2] / n;
  return 1;
}

}  // namespace skindebug

void gf_3dring(const char* text, const double* c, int k, double r, const double* v) {
  if (!skindebug::protocol(text)) return;
  double g = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  double rest = r * r - g;
  double axis[3];
  // A plane that misses the sphere (or has no normal) has no circle.
  if (rest < 0 || !skindebug::unit(v, axis)) return;
  double rho[3];
  if (std::fabs(v[0]) > std::fabs(v[1])) {
    double f = std::sqrt(rest / (v[2] * v[2] + v[0] * v[0]));
    rho[0] = -v[2] * f, rho[1] = 0, rho[2] = v[0] * f;
  } else {
    double den = v[2] * v[2] + v[1] * v[1];
    if (!(den > 0)) return;
    double f = std::sqrt(rest / den);
    rho[0] = 0, rho[1] = -v[2] * f, rho[2] = v[1] * f;
  }
  double r0[3], r1[3], r2[3];
  clromt(r0, r1, r2, axis[0], axis[1], axis[2], 0.1);
  skdlColor(k);
  skdlBegin(1);
  for (int i = 0; i < 64; i++) {
    skdlVertex(c[0] + v[0] + rho[0], c[1] + v[1] + rho[1], c[2] + v[2] + rho[2]);
    skindebug::turn(r0, r1, r2, rho);
  }
  skdlEnd();
}

void gf_3darc(const char* text, const double* c, int k, int m, const double* o,
              const double* s, const double* e) {
  if (!skindebug::protocol(text)) return;
  double axis[3] = {0, 0, 0};
  skindebug::unit(o, axis);
  double alpha = m * 0.1;
  int limit = m ? (int)(2 * 3.14159265358979323846 / std::fabs(alpha)) + 1 : 0;
  skindebug::arc(c, k, o, s, e, axis, alpha, limit, "[2048] gf_3darc> infinite loop");
}

void gf_3darc1(const char* text, const double* c, int k, const double* o, const double* s,
               const double* e) {
  if (!skindebug::protocol(text)) return;
  double sp[3] = {s[0] - o[0], s[1] - o[1], s[2] - o[2]};
  double ep[3] = {e[0] - o[0], e[1] - o[1], e[2] - o[2]};
  double n[3] = {sp[1] * ep[2] - sp[2] * ep[1], sp[2] * ep[0] - sp[0] * ep[2],
                 sp[0] * ep[1] - sp[1] * ep[0]};
  double axis[3] = {0, 0, 0};
  skindebug::unit(n, axis);
  skindebug::arc(c, k, o, s, e, axis, 0.1, 63, "[2049] gf_3darc> infinite loop");
}
