// The fixture of the grid potential map tests: libraries loaded, small
// receptors built in code (atoms with names, codes, charges and places),
// map variables with the header the map command writes, and the value of a
// map at a node.
#ifndef VKB_TESTS_ENGINE_OBJECTS_COMMANDS_GRIDPOTENTIALFIXTURE_H
#define VKB_TESTS_ENGINE_OBJECTS_COMMANDS_GRIDPOTENTIALFIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"  // TM_*
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom, isVirtual, atomCode
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace gridpotentialfixture {

struct Atom {
  const char* name;
  int code;
  double x, y, z;
  double q = 0;
};

using Point = std::array<double, 3>;

inline double dist2(const Atom& a, const Point& p) {
  return (a.x - p[0]) * (a.x - p[0]) + (a.y - p[1]) * (a.y - p[1]) + (a.z - p[2]) * (a.z - p[2]);
}

class GridMapTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    sh->slat1 = 0;
  }
  void TearDown() override {
    if (S_GRTERM* t = grTermTable())
      for (int r = 0; r < GR_ROWS; ++r)
        for (S_VAMP*& m : t[r].maps) m = nullptr;
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // One molecule of one residue holding the atoms, of the object kind
  // given (0: an internal-coordinate object), made current.
  S_OB* receptor(const std::vector<Atom>& atoms, int kind = 1, const char* name = "rec") {
    std::vector<const char*> names;
    for (const Atom& a : atoms) names.push_back(a.name);
    S_OB* ob = seltree::addObject(name, kind, {seltree::Mol{"m", {seltree::Res{"res", 1, names, 1}}}});
    for (size_t i = 0; i < atoms.size(); ++i) {
      S_AT* at = seltree::atomAt(ob, static_cast<int>(i));
      at->code = &sh->atomCodes[atoms[i].code];
      at->x = atoms[i].x, at->y = atoms[i].y, at->z = atoms[i].z;
      at->charge = static_cast<float>(atoms[i].q);
    }
    // Read with coordinates: slot 0 up to the object.
    ob->selMask |= 1u, ob->firstMol->selMask |= 1u, ob->firstMol->firstRes->selMask |= 1u;
    return ob;
  }
  // A map of nc x nr x ns nodes from node first (in steps) on, with the
  // header of the map command; its values set to fill.
  S_VAMP* box(const char* name, std::array<int, 3> first, std::array<int, 3> n, double step, float fill = 0) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    const long long nodes = 1LL * n[0] * n[1] * n[2];
    m->bytes = 1024 + 4 * nodes;
    m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
    m->layers = 1;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int32_t* w = static_cast<int32_t*>(m->fi);
    float* f = static_cast<float*>(m->fi);
    for (int k = 0; k < 3; ++k) {
      w[k] = n[k], w[4 + k] = first[k], w[7 + k] = n[k], w[16 + k] = k + 1;
      f[10 + k] = static_cast<float>(n[k] * step);
      f[13 + k] = static_cast<float>(M_PI / 2);
      f[25 + 4 * k] = static_cast<float>(step);
    }
    w[3] = 2;
    for (long long i = 0; i < nodes; ++i) m->grid[i] = fill;
    return m;
  }
  // The one-node map "m_1" at p (a multiple of step).
  S_VAMP* at(const Point& p, double step = 0.5, const char* name = "m_1") {
    return box(name, {static_cast<int>(std::lround(p[0] / step)), static_cast<int>(std::lround(p[1] / step)),
                      static_cast<int>(std::lround(p[2] / step))},
               {1, 1, 1}, step);
  }
  static float value(const S_VAMP* m, int c, int r = 0, int s = 0) {
    const int32_t* w = static_cast<const int32_t*>(m->fi);
    return m->grid[c + w[0] * (r + static_cast<long long>(w[1]) * s)];
  }
  static void slot(int row, int k, S_VAMP* m) { grTermTable()[row].maps[k] = m; }
  void setReal(const char* name, double v) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = v;
  }
  void setChoice(const char* name, int choice) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_PREFERENCE) << name;
    p->current = choice;
  }
  // mkGridPotential with what it printed and reported kept.
  int make(int kind, S_VAMP* m, unsigned long long flags = 0) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int r = mkGridPotential(kind, m, flags);
    const std::string stdoutText = testing::internal::GetCapturedStdout();
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out) + stdoutText;
    return r;
  }
  // Van der Waals radius of a code's type and the ECEPP/2 pair of two types.
  static double rvwOf(int code) { return sh->vwty[sh->atomCodes[code].vdwType].rvw; }
  static const S_VWSQ& pair(int probe, int type) { return vwsqPairs()[probe * sh->nvwty + type]; }
};

}  // namespace gridpotentialfixture

#endif
