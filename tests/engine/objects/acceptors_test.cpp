// The lone-pair rule of acceptors: the cases by name and coordination, the
// peptide oxygen's wider angle, and the "strange" warnings of atoms whose
// bonding fits no case (only with l_warn).
#include "engine/objects/acceptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/engine/objects/seltree.h"
#include "tests/engine/testscript.h"

namespace acceptors_test {

using seltree::Mol;
using seltree::Res;

class AcceptorTest : public testscript::ScriptTest {
protected:
  void warn(bool on) {
    int type = 0;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    ASSERT_TRUE(v && type == WD_LOGICAL);
    v->value = on ? 1 : 0;
  }
};

TEST_F(AcceptorTest, CentresByNameAndBonding) {
  // x0 - x1 - x2: the acceptor is x1 or x2, renamed per case.
  const struct {
    const char* name;  // of the acceptor
    int at;            // its place, 1 (two bonds) or 2 (one bond)
    int code;          // its atom code, 0 to keep the fixture's
    int centres;
    double angle;  // degrees
    const char* warning;
  } cases[] = {
      {"o", 2, 0, 2, 120, nullptr},
      {"o", 2, 81, 2, 140, nullptr},  // peptide oxygen
      {"n", 2, 0, 1, 179, nullptr},
      {"n", 1, 0, 1, 120, nullptr},
      {"c", 2, 0, 0, 120, nullptr},
      {"o", 1, 0, 0, 120, nullptr},  // an ether class this atom code is not
  };
  for (const auto& c : cases) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"x0", "x1", "x2"}}}}});
    S_AT *a0 = seltree::atomAt(ob, 0), *a1 = seltree::atomAt(ob, 1), *a2 = seltree::atomAt(ob, 2);
    seltree::bond(a0, a1);
    seltree::bond(a1, a2);
    a1->x = 1.5, a2->x = 2.5, a2->y = 1;
    S_AT* acc = c.at == 1 ? a1 : a2;
    std::snprintf(acc->name, sizeof acc->name, "%s", c.name);
    if (c.code) acc->code = &sh->atomCodes[c.code];
    double angle = 0, step = 0;
    S_AT *r1 = nullptr, *r2 = nullptr;
    EXPECT_EQ(calcAcceptorParams(acc, &angle, &step, &r1, &r2), c.centres) << c.name << c.at << " " << c.code;
    EXPECT_NEAR(angle * 180 / M_PI, c.angle, 1e-9) << c.name << c.at;
    if (c.centres) {
      EXPECT_EQ(r1, a1 == acc ? a0 : a1) << c.name << c.at;
      EXPECT_NE(r2, nullptr);
    }
    dtObject(ob, 0);
  }
}

TEST_F(AcceptorTest, StrangeAtomsWarnWithLWarn) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"n", "c", "o"}}}}});
  S_AT *n = seltree::atomAt(ob, 0), *c = seltree::atomAt(ob, 1), *o = seltree::atomAt(ob, 2);
  double angle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  warn(true);
  // A nitrogen without neighbours: [74].
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(n, &angle, &step, &r1, &r2), 0);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find(" Warning> [74] strange nitrogen a_t.m/^A1/n, no acceptor centers built\n"), std::string::npos) << e;
  // A terminal oxygen on an atom with no other neighbour: [71]; a nitrogen
  // on it: [76].
  seltree::bond(c, o);
  seltree::bond(n, c);
  c->nb[0] = o, c->nb[1] = nullptr;  // c keeps only o
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(o, &angle, &step, &r1, &r2), 0);
  e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[71] strange oxygen a_t.m/^A1/o"), std::string::npos) << e;
  c->nb[0] = n;
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(n, &angle, &step, &r1, &r2), 0);
  e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[76] strange nitrogen a_t.m/^A1/n"), std::string::npos) << e;
  // Without l_warn nothing is said.
  warn(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(n, &angle, &step, &r1, &r2), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr() + testshell::drain(err), "");
  dtObject(ob, 0);
}

}  // namespace acceptors_test
