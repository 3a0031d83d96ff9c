// display trajectory in a real GL window: the display command reaches the
// playback, the window closed refuses it, center leaves the view centred
// on the displayed atoms of the last step, and a steering selection that
// moves rigidly keeps its shape on the screen (the model-view's rotation
// undoes its motion).
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace dstraj_gui_test {

class DsTrajGuiTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
    run("build string \"ml a\\nse 0 acet ala ala ala ala ala cmet\\n\" name=\"pep\"\ndisplay\n");
    ob = sh->cuob;
    ASSERT_NE(ob, nullptr) << reported;
    setLogical("l_warn", 1);
    // The phi of the first alanine free: what follows it turns rigidly.
    int k = 0;
    for (S_RE* re = ob->firstMol->firstRes; re && !phi; re = re->next, k++)
      for (S_AT* a = re->firstAtom; a && a->re == re && k == 1; a = a->next)
        if (a->vk && !std::strcmp(a->vk->tName, "phi")) phi = a;
    ASSERT_NE(phi, nullptr);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int v = 0; v < 3; v++) setVarFree(a, v, false);
    setVarFree(phi, 0, true);
    ASSERT_EQ(vkge(), 1);
    const double p0 = phi->vk->torsion;
    path = home + "/g.trj";
    for (int f = 0; f < 3; f++) {
      phi->vk->torsion = p0 + f * 0.6;
      run(("store frame \"" + path + "\"\n").c_str());
    }
    run("store frame write\n");
    phi->vk->torsion = p0;
    vkcoat();
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, 0);
    GlTest::TearDown();
  }
  void run(const char* text) {
    ASSERT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    while (sh->inputDepth > 0) czcmfi();
  }
  // The CA atoms of the last three alanines, which the phi turns rigidly.
  std::vector<S_AT*> tail() {
    std::vector<S_AT*> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!std::strcmp(a->name, "ca")) v.push_back(a);
    if (v.size() > 3) v.erase(v.begin(), v.end() - 3);
    return v;
  }
  S_OB* ob = nullptr;
  S_AT* phi = nullptr;
  std::string path, printed, reported;
};

TEST_F(DsTrajGuiTest, PlaysThroughTheDisplayCommand) {
  run(("display trajectory \"" + path + "\" 1. 10.\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find("   2 ( 6) ey"), std::string::npos) << printed;
  sh->graphicsActive = 0;
  run(("display trajectory \"" + path + "\"\n").c_str());
  EXPECT_NE(reported.find("[1136] display your molecule first."), std::string::npos) << reported;
  sh->graphicsActive = 1;
}

// The view ends as the center command leaves it for the last step.
TEST_F(DsTrajGuiTest, CenterOnTheShownAtoms) {
  sh->ext->centre[0] = sh->ext->centre[1] = sh->ext->centre[2] = 100;
  run(("display trajectory \"" + path + "\" center\n").c_str());
  EXPECT_EQ(reported, "");
  const float c[3] = {sh->ext->centre[0], sh->ext->centre[1], sh->ext->centre[2]}, size = sh->ext->size;
  EXPECT_LT(std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]), 50);
  run("center\n");
  for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(sh->ext->centre[i], c[i]) << i;
  EXPECT_FLOAT_EQ(sh->ext->size, size);
}

TEST_F(DsTrajGuiTest, SteeringKeepsTheSelectionsShape) {
  std::vector<S_AT*> ca = tail();
  ASSERT_EQ(ca.size(), 3u);
  std::vector<double> start;
  for (S_AT* a : ca) start.insert(start.end(), {a->x, a->y, a->z});
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  char sel[64];
  std::snprintf(sel, sizeof sel, "a_pep./%d,%d,%d/ca", ca[0]->re->number, ca[1]->re->number, ca[2]->re->number);
  run(("display trajectory \"" + path + "\" " + sel + " 1. 3.\n").c_str());
  EXPECT_EQ(reported, "");
  const std::vector<double> m = matrix(GL_MODELVIEW_MATRIX);
  // The turned differences brought back by the model-view's rotation.
  double moved = 0, off = 0;
  for (int i = 1; i < 3; i++) {
    const double d[3] = {ca[i]->x - ca[0]->x, ca[i]->y - ca[0]->y, ca[i]->z - ca[0]->z};
    for (int r = 0; r < 3; r++) {
      const double was = start[3 * i + r] - start[r];
      const double seen = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
      moved += std::fabs(d[r] - was);
      off += std::fabs(seen - was);
    }
  }
  EXPECT_GT(moved, 0.5);
  EXPECT_LT(off, 1e-3);
}

}  // namespace dstraj_gui_test
