// Feedback picking on a real GL context: the strict 10-pixel tolerance and
// its growth when zoomed in, depth order and ties, three passes over
// 25,000 candidates, clipped points, what the CPU screen in front of
// feedback must keep, which atoms are candidates, and rectangle and lasso
// selection into as_graph by mode and level; ligand bonds by their
// segments on the screen.
#include "chem/shell/ligand.h"  // LIGAND_MARK
#include "engine/shell/interp/gfstate.h"
#include "graphics/render/cursors.h"
#include "engine/shell/interp/interp_pending.h"
#include "graphics/render/pick.h"

#include "graphics/render/graphics_services.h"

#include "tests/graphics/render/glfixture.h"
#include "tests/graphics/render/dsfeedback.h"

#include <cstdlib>

#include "engine/shell/vars/vkvars.h"

namespace pick_gui_test {

using glfixture::GlTest;

// The pointer at the window centre, in GL window coordinates.
const int kX = 160, kY = 120;

class PickTest : public GlTest {};

TEST_F(PickTest, ToleranceIsStrictAndGrowsWhenZoomedIn) {
  struct Case {
    double scale;      // pixels per Angstrom = 160 x scale
    double offset;     // pixels from the pointer
    bool picked;
  } cases[] = {
      {0.25, 9.9, true},  {0.25, 10, false},  // 40 px/A: ordinary zoom
      {0.25, 0, true},    {0.3125, 9.9, true}, {0.3125, 10, false},  // 50 px/A still ordinary
      {1.25, 19.9, true}, {1.25, 20, false},  // 200 px/A: radius 20
  };
  std::vector<S_AT*> a = atoms(1);
  for (const Case& c : cases) {
    loadView(c.scale);
    place(a[0], c.offset / (160 * c.scale), 0, 0);
    S_AT* hit = vkPickAtom(kX, kY, nullptr, 0, nullptr);
    EXPECT_EQ(hit != nullptr, c.picked) << c.scale << " " << c.offset;
    EXPECT_EQ(sh->ext->pickedAtom, hit);
  }
  // Diagonal distances count as well: 6 and 8 pixels make 10.
  loadView(0.25);
  place(a[0], 0, 0, 0);
  EXPECT_EQ(vkPickAtom(kX + 6, kY + 8, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(vkPickAtom(kX + 6, kY + 7, nullptr, 0, nullptr), a[0]);
}

TEST_F(PickTest, NearerDepthWinsAndTiesKeepTheFirst) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(3);
  // Identity projection: depth (z + 1) / 2 of the scaled model z.
  place(a[0], 0, 0, 1);
  place(a[1], 0.1, 0, -2);
  place(a[2], 0, 0.1, 0);
  EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, nullptr), a[1]);
  place(a[1], 0, 0, 0);
  place(a[2], 0, 0, 0);
  EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, nullptr), a[1]);
  // An atom behind the far plane or in front of the near one is clipped.
  place(a[0], 0, 0, 5);
  place(a[1], 0, 0, -5);
  place(a[2], 0, 0, 4.5);
  EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, nullptr), nullptr);
  // A pointer where no atom is: none, and the picked atom is forgotten.
  place(a[2], 0, 0, 0);
  EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, nullptr), a[2]);
  EXPECT_EQ(vkPickAtom(10, 10, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(sh->ext->pickedAtom, nullptr);
}

TEST_F(PickTest, ThreePassesOverTwentyFiveThousandCandidates) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(25000);
  ASSERT_EQ(a.size(), 25000u);
  for (S_AT* at : a) place(at, 0, 0, 0.8);  // depth 0.6
  struct Case {
    int nearest;  // index of the nearest atom
  } cases[] = {{5000}, {20000}, {24999}, {10898}, {10899}};
  for (const Case& c : cases) {
    for (S_AT* at : a) at->z = 0.8;
    place(a[c.nearest], 0, 0, -0.8);
    // Decoys a little further away, in every pass.
    place(a[100], 0, 0, -0.4);
    place(a[15000], 0, 0, -0.6);
    place(a[23000], 0, 0, -0.7);
    if (c.nearest == 100 || c.nearest == 15000 || c.nearest == 23000) continue;
    EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, nullptr), a[c.nearest]) << c.nearest;
  }
  setLogical("l_bug", 1);
  testshell::drain(out);
  vkPickAtom(kX, kY, nullptr, 0, nullptr);
  setLogical("l_bug", 0);
  std::string trace = testshell::drain(out);
  EXPECT_NE(trace.find(" vkPickAtom> FEEDBACKBUFSIZE=65400 le=65394 (ipt=10899)\n"),
            std::string::npos)
      << trace.substr(0, 400);
  EXPECT_NE(trace.find("le=19212 (ipt=3202)\n"), std::string::npos) << trace.substr(0, 400);
  size_t passes = 0;
  for (size_t at = trace.find("FEEDBACKBUFSIZE"); at != std::string::npos;
       at = trace.find("FEEDBACKBUFSIZE", at + 1))
    passes++;
  EXPECT_EQ(passes, 3u);
}

// The CPU screen in front of feedback keeps every point feedback would
// take: under perspective (points behind the eye, between it and the near
// plane, the edge of the pick circle), in a viewport off the origin, with
// a user clip plane and far from the model origin.
TEST_F(PickTest, ScreenedPickFindsWhatFeedbackFinds) {
  // Frustum 2 wide at distance 1, eye 5 from the origin: 32 pixels per
  // unit at z = 0, pick radius sqrt(100 x 3.2) = 17.89 pixels.
  auto perspective = [] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -5);
  };
  auto ortho = [] { loadView(0.25); };
  auto farAway = [] {
    loadView(0.25);
    glTranslated(-5000, 3000, -1);
  };
  auto clipNear = [] {
    loadView(0.25);
    const double plane[4] = {0, 0, 1, 0};  // keeps eye z >= 0
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
  };
  auto quarterViewport = [] {
    loadView(0.25);
    glViewport(0, 0, glfixture::kWidth / 2, glfixture::kHeight / 2);
  };
  struct Case {
    const char* what;
    void (*view)();
    double at[2][3];  // two atoms, in chain order
    int x, y;
    int picked;  // index, -1 for none
  } cases[] = {
      {"in front of the eye", perspective, {{3, 3, 0}, {0, 0, 0}}, kX, kY, 1},
      {"behind the eye, alone", perspective, {{0, 0, 10}, {3, 3, 0}}, kX, kY, -1},
      {"behind the eye, one in front", perspective, {{0, 0, 10}, {0, 0, 0}}, kX, kY, 1},
      {"nearer than the near plane", perspective, {{0, 0, 4.5}, {0, 0, 0}}, kX, kY, 1},
      {"nearer of two in depth", perspective, {{0, 0, 0}, {0.1, 0, 2}}, kX, kY, 1},
      {"inside the perspective circle", perspective, {{17.8 / 32, 0, 0}, {3, 3, 0}}, kX, kY, 0},
      {"outside the perspective circle", perspective, {{17.95 / 32, 0, 0}, {3, 3, 0}}, kX, kY, -1},
      {"far from the origin, inside", farAway, {{5000 + 9.9 / 40, -3000, 1}, {0, 0, 0}}, kX, kY, 0},
      {"far from the origin, outside", farAway, {{5000 + 10.1 / 40, -3000, 1}, {0, 0, 0}}, kX, kY, -1},
      {"nearer one clipped by a plane", clipNear, {{0, 0, -2}, {0, 0, 1}}, kX, kY, 1},
      {"viewport off the window centre", quarterViewport, {{3, 3, 0}, {0, 0, 0}}, kX / 2, kY / 2, 1},
      {"window centre outside that viewport", quarterViewport, {{3, 3, 0}, {0, 0, 0}}, kX, kY, -1},
      {"ordinary view", ortho, {{3, 3, 0}, {0.1, 0, 0}}, kX, kY, 1},
  };
  std::vector<S_AT*> a = atoms(2);
  for (const Case& c : cases) {
    c.view();
    for (int i = 0; i < 2; i++) place(a[i], c.at[i][0], c.at[i][1], c.at[i][2]);
    S_AT* hit = vkPickAtom(c.x, c.y, nullptr, 0, nullptr);
    EXPECT_EQ(hit, c.picked < 0 ? nullptr : a[c.picked]) << c.what;
    glDisable(GL_CLIP_PLANE0);
    glViewport(0, 0, glfixture::kWidth, glfixture::kHeight);
  }
  // The first pick after a drawn frame (overlays and all) finds the atom
  // under the pointer though it is not the first in the chain.
  loadView(0.25);
  place(a[0], 3, 3, 0);
  place(a[1], 0, 0, 0);
  vkRedraw(1);
  loadView(0.25);
  EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, nullptr), a[1]);
}

TEST_F(PickTest, WhichAtomsAreCandidates) {
  loadView(0.25);
  struct Case {
    const char* name;
    uint32_t atomDisplay, residueDisplay;
    bool inGraph;
    bool picked;
  } cases[] = {
      {"c", 0x1, 0, false, true},         // wire
      {"c", 0x8000, 0, false, false},     // only the 0x8000 representation
      {"c", 0, 0, false, false},          // not shown
      {"ca", 0, 0x20000, false, true},    // ribbon anchor of a ribbon residue
      {"c5*", 0, 0x20000, false, true},
      {"cb", 0, 0x20000, false, false},   // not an anchor
      {"cb", 0, 0x10000, true, true},     // in as_graph: any residue representation
      {"cb", 0x8000, 0, true, true},      // in as_graph: any atom representation
      {"cb", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    std::vector<S_AT*> a = readPdb(glfixture::atomLine(1, c.name, "ala", 1));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_STREQ(a[0]->name, c.name);
    a[0]->dsw[0] = c.atomDisplay;
    a[0]->re->dsw[0] = c.residueDisplay;
    if (c.inGraph) a[0]->selMask |= slotBit(6);
    EXPECT_EQ(vkPickAtom(kX, kY, nullptr, 0, sh->lastObject) == a[0], c.picked)
        << c.name << " " << std::hex << c.atomDisplay << " " << c.residueDisplay;
  }
}

TEST_F(PickTest, RectangleSelectionByModeAndLevel) {
  loadView(0.25);
  // Two residues of three atoms; residue 1 has two atoms inside the box,
  // with an outside atom between them; residue 2 is outside.
  std::string text;
  for (int i = 0; i < 6; i++) text += glfixture::atomLine(i + 1, "c", "ala", i / 3 + 1);
  std::vector<S_AT*> a = readPdb(text);
  ASSERT_EQ(a.size(), 6u);
  for (S_AT* at : a) at->dsw[0] = 1;
  place(a[0], 0, 0, 0);
  place(a[1], 2, 0, 0);  // 80 px right: outside
  place(a[2], 0.1, 0.1, 0);
  for (int i = 3; i < 6; i++) place(a[i], -2, -2, 0);
  const int level = 2, toggle = 3;  // residue level, "toggle" mode
  setPreference("GRAPHICS.selectionLevel", level);
  setPreference("GRAPHICS.selectionMode", toggle);
  ASSERT_EQ(selectByBox(kX - 20, kY - 20, kX + 20, kY + 20, 0), 1);
  EXPECT_TRUE(a[0]->re->selMask & slotBit(6));  // flipped once: on
  EXPECT_TRUE(inGraph(a[0]));
  EXPECT_TRUE(inGraph(a[1]));  // the whole residue, through the propagation
  EXPECT_FALSE(inGraph(a[3]));
  // Toggled again: off.
  selectByBox(kX + 20, kY + 20, kX - 20, kY - 20, 0);
  EXPECT_FALSE(inGraph(a[0]));

  // "new" at atom level keeps only what is inside; complemented it acts as
  // "toggle" and does not clear the slot first.
  setPreference("GRAPHICS.selectionLevel", 3);
  setPreference("GRAPHICS.selectionMode", 0);
  a[4]->selMask |= slotBit(6);
  selectByBox(kX - 20, kY - 20, kX + 20, kY + 20, 0);
  EXPECT_TRUE(inGraph(a[0]));
  EXPECT_FALSE(inGraph(a[1]));
  EXPECT_TRUE(inGraph(a[2]));
  EXPECT_FALSE(inGraph(a[4]));
  a[4]->selMask |= slotBit(6);
  selectByBox(kX - 20, kY - 20, kX + 20, kY + 20, 1);
  EXPECT_FALSE(inGraph(a[0]));
  EXPECT_FALSE(inGraph(a[2]));
  EXPECT_TRUE(inGraph(a[4]));
  // "remove".
  setPreference("GRAPHICS.selectionMode", 2);
  a[0]->selMask |= slotBit(6);
  selectByBox(kX - 20, kY - 20, kX + 20, kY + 20, 0);
  EXPECT_FALSE(inGraph(a[0]));
  EXPECT_TRUE(inGraph(a[4]));
}

TEST_F(PickTest, LassoKeepsThePointsInsideThePolygon) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(3);
  place(a[0], 0, 0, 0);              // (160, 120)
  place(a[1], 0.375, 0.375, 0);      // (175, 135): inside the box, outside the triangle
  place(a[2], 0.25, -0.25, 0);       // (170, 110): inside both
  setPreference("GRAPHICS.selectionLevel", 3);
  setPreference("GRAPHICS.selectionMode", 0);
  const int triangle[6] = {140, 100, 190, 100, 140, 150};
  selectByLasso(140, 100, 190, 150, 6, triangle, 0);
  EXPECT_TRUE(inGraph(a[0]));
  EXPECT_FALSE(inGraph(a[1]));
  EXPECT_TRUE(inGraph(a[2]));
}

TEST_F(PickTest, RayPickerTakesTheAtomNearestTheViewer) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(3);
  place(a[0], 0, 0, 0);
  place(a[1], 0.1, 0, -1);
  place(a[2], 3, 0, -2);  // 120 px away: beyond 40 pixels of the ray
  // Identity projection: model z -4 is the near plane, +4 the far one.
  EXPECT_EQ(vkPickAtomUnproject(kX, kY, 0, nullptr), a[1]);
  place(a[1], 0.1, 0, 1);
  EXPECT_EQ(vkPickAtomUnproject(kX, kY, 0, nullptr), a[0]);
  // Beyond the far plane nothing is taken.
  place(a[0], 0, 0, 4.5);
  place(a[1], 0, 0, 5);
  EXPECT_EQ(vkPickAtomUnproject(kX, kY, 0, nullptr), nullptr);
}

TEST_F(PickTest, TorsionToolMouseOverShowsTheCursorAndRestoresTheAtoms) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(2);
  place(a[0], 0, 0, 0);
  place(a[1], 1, 1, 0);
  a[1]->dsw[0] = 0x81;  // its own torsion label is shown
  // The viewer has drawn its first frame before the pointer moves over it.
  // Without the overlays: after a frame that drew them, this fixture's
  // first feedback vertex comes back far off in y (not seen in a window
  // of the host), which is a matter for the overlay drawing, not for the
  // torsion tool.
  for (GF_IMAGE_SLOT& slot : sh->ext->images) slot.visible = 0;
  vkRedraw(1);
  gfDefineCursor(0);
  // y from the top: the window centre.
  EXPECT_EQ(torsToolMouseOver(kX, glfixture::kHeight - kY, sh->lastObject), 1);
  EXPECT_EQ(currentGfCursor, 4);
  EXPECT_EQ(a[0]->dsw[0], 1u);
  EXPECT_EQ(a[1]->dsw[0], 0x81u);
  // Still over it: nothing changes; away from it: cursor 0.
  EXPECT_EQ(torsToolMouseOver(kX, glfixture::kHeight - kY, sh->lastObject), 1);
  EXPECT_EQ(torsToolMouseOver(10, 10, sh->lastObject), 0);
  EXPECT_EQ(currentGfCursor, 0);
  S_AT* first = a[0];
  S_AT* second = a[1];
  EXPECT_EQ(vkPickLigandBond(kX, kY, &first, &second), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

void setText(const char* name, const char* text) {
  int type = 0;
  auto* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  ASSERT_EQ(type, WD_STRING) << name;
  if (s->vu != sh->emptyText) free(s->vu);
  s->vu = msncpy(text, -1);
}

TEST_F(PickTest, LigandBondWithinFivePixelsOfItsSegment) {
  // 40 pixels an Angstrom across, 30 up: the bond runs from x 140 to 180
  // at y 120.
  loadView(0.25);
  std::vector<S_AT*> a = atoms(6);
  dsfeedback::unbond(a);
  place(a[0], -0.5, 0, 0);
  place(a[1], 0.5, 0, 0);
  dsfeedback::bond(a[0], a[1], 1);
  // Far away, and one seen end on under the pointer's second spot.
  place(a[2], 3, 3, 0);
  place(a[3], 3.5, 3, 0);
  dsfeedback::bond(a[2], a[3], 1);
  place(a[4], -3, -3, -1);
  place(a[5], -3, -3, 1);
  dsfeedback::bond(a[4], a[5], 1);
  S_ML* ml = a[0]->re->ml;
  setText("LIGAND.selection", "a_t.");
  struct Case {
    int x, y;
    bool picked;
  } cases[] = {
      {160, 124, true},  {160, 126, false}, {160, 116, true}, {150, 114, false},  // 4 and 6 pixels off
      {185, 120, true},  {186, 120, false}, {135, 120, true}, {134, 120, false},  // beyond the ends
      {40, 30, false},  // on the bond seen end on
  };
  for (const Case& c : cases) {
    S_AT* first = a[5];
    S_AT* second = a[5];
    EXPECT_EQ(vkPickLigandBond(c.x, c.y, &first, &second), c.picked ? 1 : 0) << c.x << " " << c.y;
    EXPECT_EQ(first, c.picked ? a[0] : nullptr) << c.x << " " << c.y;
    EXPECT_EQ(second, c.picked ? a[1] : nullptr) << c.x << " " << c.y;
  }
  EXPECT_TRUE(ml->selMask & LIGAND_MARK);
  // Of two bonds within reach the nearer wins: the second 3 pixels up.
  place(a[2], -0.5, 0.1, 0);
  place(a[3], 0.5, 0.1, 0);
  S_AT* first = nullptr;
  S_AT* second = nullptr;
  EXPECT_EQ(vkPickLigandBond(160, 122, &first, &second), 1);
  EXPECT_EQ(first, a[2]);
  EXPECT_EQ(vkPickLigandBond(160, 121, &first, nullptr), 1);
  EXPECT_EQ(first, a[0]);
  // Another molecule as the ligand, or no ligand setting: nothing.
  setText("LIGAND.selection", "a_t.other");
  EXPECT_EQ(vkPickLigandBond(160, 120, &first, &second), 0);
  EXPECT_FALSE(ml->selMask & LIGAND_MARK);
  setText("LIGAND.selection", "");
  EXPECT_EQ(vkPickLigandBond(160, 120, &first, &second), 0);
  EXPECT_EQ(first, nullptr);
}

}  // namespace pick_gui_test
