// Tests of secondary-structure strings on sequences: set sstructure on the
// whole sequence and on ranges (either order, blanks ignored), its
// refusals that leave the sequence as it was, the read-only scratch
// value, and the private extension's ownership when sequences are copied,
// cut, joined and deleted (run under ASan, a shared record would be freed
// twice).
#include "engine/objects/commands/seqsstruct.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/vars/seqextras.h"
#include "tests/engine/testscript.h"

namespace seqsstruct_test {

using testscript::Script;

class SeqSstructureTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  S_VASE* sequence(const char* name, const char* letters) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    s->se = msncpy(letters, -1);
    s->length = static_cast<int>(std::strlen(letters));
    return s;
  }
  S_VASE* find(const char* name) {
    for (int i = 0; i < sh->nSequences; i++)
      if (!std::strcmp(sh->vase[i].name, name)) return &sh->vase[i];
    return nullptr;
  }
  static std::string ss(const S_VASE* s) {
    return s && s->seex && s->seex->ss ? s->seex->ss : "(none)";
  }
};

TEST_F(SeqSstructureTest, WholeAndRangesInEitherOrder) {
  S_VASE* sq = sequence("sq", "ACDEFGHIKL");
  S_VASE* other = sequence("other", "ACDEFGHIKL");
  // Each row runs on what the rows before it left.
  const struct {
    const char* script;
    const char* stored;
  } cases[] = {
      {"set sstructure sq \"HHHH EEE __E\"\n", "HHHHEEE__E"},  // blanks are not counted
      {"set sstructure sq \"GGG\" 3 5\n", "HHGGGEE__E"},
      {"set sstructure sq \"T T\" 9 8\n", "HHGGGEETTE"},        // 9 to 8 is 8 to 9
      {"set sstructure sq \"__________\" 1 10\n", "__________"},  // the whole range is the whole form
      {"set sstructure sq \"B\" 10 10\n", "_________B"},
  };
  for (const auto& c : cases) {
    std::string info = std::string(" Info> sstructure for 'sq' set to '") + c.stored + "'\n";
    Script s{c.script, info.c_str(), nullptr};
    check(&s, 1);
    EXPECT_EQ(ss(sq), c.stored) << c.script;
  }
  EXPECT_TRUE(sq->flags & 0x4000000u);
  // The other sequence kept the shared default.
  EXPECT_EQ(other->seex, nullptr);
  EXPECT_FALSE(other->flags & 0x4000000u);
  run("set sstructure sq \"\"\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(ss(sq), "(none)");
}

TEST_F(SeqSstructureTest, RangeOnASequenceWithoutStringFillsTheRest) {
  S_VASE* s = sequence("s5", "ACDEF");
  run("set sstructure s5 \"HH\" 3 2\n");
  EXPECT_EQ(ss(s), "_HH__") << reported;
}

TEST_F(SeqSstructureTest, RefusalsLeaveTheSequenceAsItWas) {
  S_VASE* sq = sequence("sq", "ACDEFGHIKL");
  run("set sstructure sq \"HHHHHEEEEE\"\n");
  unsigned flags = sq->flags;
  const Script scripts[] = {
      {"set sstructure sq\n", "", "[2571] secondary structure string not specified. Syntax:\n  set <seq> sstructure [from to]\n"},
      {"set sstructure sq \"HHHH\"\n", "", "[2572] ss-string and sequence have different lengths: 4 10."},
      {"set sstructure sq \"HHH\" 11 9\n", "", "[2572] from=9 to=11 out of range [1:10]."},
      {"set sstructure sq \"H\" 0 1\n", "", "[2572] from=0 to=1 out of range [1:10]."},
      {"set sstructure sq \"H H\" 3 5\n", "", "[2572] ss-string and sub-sequence have different lengths: 2 3."},
      {"set sstructure sq[2:4] \"HHH\"\n", "", " trying to assign sstructure to a read-only sequence."},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(ss(sq), "HHHHHEEEEE");
  EXPECT_EQ(sq->flags, flags);
}

// Copies own their extensions: deleting either side leaves the other whole.
TEST_F(SeqSstructureTest, CopiesOwnTheirStrings) {
  sequence("sq", "ACDEF");
  sequence("tail", "GH");
  run("set sstructure sq \"HHEEE\"\nset sstructure tail \"TT\"\n");
  run("cp = sq\ncut = sq[2:4]\njoined = sq // tail\n");
  EXPECT_EQ(reported, "");
  S_VASE* cp = find("cp");
  ASSERT_NE(cp, nullptr);
  EXPECT_NE(cp->seex, find("sq")->seex);
  EXPECT_EQ(ss(cp), "HHEEE");
  EXPECT_EQ(ss(find("cut")), "HEE");
  EXPECT_EQ(ss(find("joined")), "HHEEETT");
  run("delete sq\n");
  EXPECT_EQ(find("sq"), nullptr);
  EXPECT_EQ(ss(find("cp")), "HHEEE");
  run("set sstructure cp \"_\" 1 1\n");
  EXPECT_EQ(ss(find("cp")), "_HEEE");
  run("delete cp cut joined\n");
  EXPECT_EQ(find("cp"), nullptr);
}

TEST_F(SeqSstructureTest, CopyFromAMoleculeKeepsAnExistingString) {
  S_VASE* s = sequence("sq", "AG");
  ASSERT_EQ(vkSetSeqSstructure(s, "EE", 0, 0), 1);
  EXPECT_EQ(copyMolSstructure(s, nullptr), 1);
  EXPECT_EQ(ss(s), "EE");
}

}  // namespace seqsstruct_test
