// The pickers with no objects to look at.
#include "graphics/render/pick.h"

#include <gtest/gtest.h>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace pick_test {

class NoObjects : public testshell::ShellTest {};

TEST_F(NoObjects, PickersAnswerNothingAtOnce) {
  EXPECT_EQ(vkPickAtom(10, 10, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(vkPickAtomUnproject(10, 10, 0, nullptr), nullptr);
  EXPECT_EQ(vkPickLigandAtom(10, 10), nullptr);
  EXPECT_EQ(vkPickGrob(10, 10, 0), nullptr);
  EXPECT_EQ(vkPickLabel(10, 10), -1);
  EXPECT_EQ(vkPickBox(10, 10), -1);
  // No feedback buffer was made for them.
  EXPECT_EQ(sh->ext->feedback, nullptr);
}

}  // namespace pick_test
