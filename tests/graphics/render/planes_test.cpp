// Display planes: set plane with new, move, names and its legend; copy
// and clear plane with their masks and the surface lists that move.
#include "graphics/render/planes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "tests/graphics/display/dsfixture.h"

namespace planes_test {

using PlanesTest = dsfixture::Ubiquitin;

TEST_F(PlanesTest, SetPlaneNewMoveAndLegend) {
  setLogical("l_info", 1);
  run("set plane new move\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ext->gfPlane, 1);  // plane 1 was never used
  run("display wire\nset plane new move\n");
  EXPECT_EQ(sh->ext->gfPlane, 2);
  EXPECT_EQ(iout(), 2);
  run("set plane 1 off\nset plane 2 on move\n");
  EXPECT_NE(printed.find(" 1[2] 3 4 5 6 7  Legend:  . virgin  - off  + on  # current\n - # . . . . .\n"),
            std::string::npos)
      << printed;
  run("set plane 3 name=\"mine\"\n");  // only renames
  EXPECT_STREQ(sh->ext->gfPlaneName[3], "mine");
  EXPECT_EQ(sh->ext->gfPlanesOn & 0x8, 0);
  run("set plane \"mine\" on\n");
  EXPECT_NE(sh->ext->gfPlanesOn & 0x8, 0);
}

TEST_F(PlanesTest, CopyAndClearPlanes) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  run("display cpk\n");
  // Copying: plane 4 takes word 0, is used and raises the plane count.
  EXPECT_EQ(cpPlane("four", 4, 0), 1);
  EXPECT_EQ(shown(DS_CPK, 4), 683);
  EXPECT_NE(g->gfPlanesUsed & 0x10, 0);
  EXPECT_EQ(g->gfPlanesTop, 5);
  EXPECT_STREQ(g->gfPlaneName[4], "four");
  // The surface list of the first shown plane moves with the copy.
  g->planeLists[1] = 4242;
  EXPECT_EQ(cpPlane(nullptr, 2, 0), 1);
  EXPECT_EQ(g->planeLists[2], 4242u);
  EXPECT_EQ(g->planeLists[1], 0u);
  g->planeLists[2] = 0;
  // Clearing plane 4 removes it from both masks; plane 1 stays used.
  g->gfPlanesOn |= 0x10;
  run("clear plane 4\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(shown(DS_CPK, 4), 0);
  EXPECT_EQ(g->gfPlanesOn & 0x10, 0);
  EXPECT_EQ(g->gfPlanesUsed & 0x10, 0);
  EXPECT_EQ(g->gfPlanesTop, 4);
  g->gfPlane = 1;
  EXPECT_EQ(cpPlane(nullptr, 1, 0x100), 1);
  EXPECT_NE(g->gfPlanesUsed & 0x2, 0);
  EXPECT_EQ(g->gfPlanesOn & 0x2, 0);
  EXPECT_EQ(g->gfPlane, 1);
  EXPECT_EQ(shown(DS_CPK, 0), 0);  // no shown plane holds the cpk now
  // Out of range: the message, nothing changes.
  run("clear plane 8\n");
  EXPECT_NE(reported.find("the target plane number 8 out of range [1:7]"), std::string::npos) << reported;
}

}  // namespace planes_test
