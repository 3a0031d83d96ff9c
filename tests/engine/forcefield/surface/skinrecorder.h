// A recorder in place of the skin patch builds' output (skout): the
// triangles sent to the sink, the colour and strip calls of display mode,
// the improper probe positions stored, and a chain order of the test's
// own. Also a shell fixture with the skin state cleared and the geometry
// helpers the patch tests share.
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_SURFACE_SKINRECORDER_H
#define VKB_TESTS_ENGINE_FORCEFIELD_SURFACE_SKINRECORDER_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skinpatch.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace skinrec {

const double kPi = 3.14159265358979323846;

// One display call: 'c' colour list of atom, 'b' begin, 'v' vertex, 'e' end.
struct Event {
  char kind;
  const S_AT_* atom;
  double x[3], n[3];
};

struct Stored {
  double P[3];
  S_AT_ *a1, *a2, *a3;
};

struct Log {
  std::vector<S_SKTRI> tris;
  std::vector<Event> events;
  std::vector<Stored> stored;
  std::vector<const S_AT_*> chain;  // the chain order skout.before answers by
  int failAfter = -1;               // the sink fails from this triangle on
};
inline Log& log() {
  static Log l;
  return l;
}

inline int triangle(const S_SKTRI& t) {
  if (log().failAfter >= 0 && (int)log().tris.size() >= log().failAfter) return 0;
  log().tris.push_back(t);
  return 1;
}
inline void colour(const S_AT_* a) { log().events.push_back(Event{'c', a, {0, 0, 0}, {0, 0, 0}}); }
inline void begin(int) { log().events.push_back(Event{'b', nullptr, {0, 0, 0}, {0, 0, 0}}); }
inline void vertex(const double* n, const double* x) {
  Event e{'v', nullptr, {x[0], x[1], x[2]}, {n[0], n[1], n[2]}};
  log().events.push_back(e);
}
inline void end() { log().events.push_back(Event{'e', nullptr, {0, 0, 0}, {0, 0, 0}}); }
inline bool before(const S_AT_* a, const S_AT_* b) {
  auto& c = log().chain;
  auto ia = std::find(c.begin(), c.end(), a), ib = std::find(c.begin(), c.end(), b);
  return ia < ib;
}
inline void store(const double* P, S_AT_* a1, S_AT_* a2, S_AT_* a3) {
  log().stored.push_back(Stored{{P[0], P[1], P[2]}, a1, a2, a3});
}

inline double dot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
inline void cross(double* w, const double* u, const double* v) {
  w[0] = u[1] * v[2] - u[2] * v[1];
  w[1] = u[2] * v[0] - u[0] * v[2];
  w[2] = u[0] * v[1] - u[1] * v[0];
}
// Flat area of the triangle of positions x.
inline double area(const double (*x)[3]) {
  double u[3], v[3], w[3];
  for (int i = 0; i < 3; i++) u[i] = x[1][i] - x[0][i], v[i] = x[2][i] - x[0][i];
  cross(w, u, v);
  return std::sqrt(dot(w, w)) / 2;
}

// An atom at x in the first selection, a surface atom when surface.
inline void place(S_AT_* a, const double* x, bool surface) {
  a->x = x[0], a->y = x[1], a->z = x[2];
  a->selMask = 1u | (surface ? SK_SURFACE_FLAG : 0u);
}

// The shell, the skin state cleared, the recorder in place of skout, the
// grid built with every point usable.
class SkinPatchTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    saved = skout;
    skout = S_SKOUT{skinrec::triangle, skinrec::colour, skinrec::begin, skinrec::vertex,
                    skinrec::end, skinrec::before, skinrec::store};
    log() = Log();
    std::memset(static_cast<void*>(&sk), 0, sizeof sk);
    sk.mode = SK_AREA;
    sk.m1 = 1;
    mkbsgb();
    for (S_BSGB& g : bsgb) g.flag = 1;
  }
  void TearDown() override {
    skout = saved;
    ShellOutputTest::TearDown();
  }
  // The current atom a of base radius r at x, probe radius p.
  void current(S_AT_* a, const double* x, double r, double p) {
    sk.at = a;
    for (int i = 0; i < 3; i++) sk.A[i] = x[i];
    a->x = x[0], a->y = x[1], a->z = x[2];
    sk.r = r, sk.p = p, sk.R = r + p;
    sk.p2 = p * p, sk.pinv = p > 0 ? 1 / p : 0;
    sh->sfProbe = p;
  }
  S_SKOUT saved{};
};

}  // namespace skinrec

#endif
