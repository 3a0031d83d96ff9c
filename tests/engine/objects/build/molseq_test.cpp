// Tests of the sequence of a molecule: the class that wins, letters and
// their stand-in X, names (selection-like, with resolution, made unique),
// the comment, a matching linked sequence kept, and a molecule without
// amino acids or nucleotides.
#include "engine/objects/build/molseq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace molseq_test {

using seltree::Mol;
using seltree::Res;

class MolSeqTest : public testscript::ScriptTest {
protected:
  // The base set-up may fail fatally, and then the shell is not touched here. Warnings are
  // switched on because later tests search the reported text for them.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
  }
  // Objects go before the base class tears down, while the shell still exists; sh is tested
  // because a failed set-up may leave it null.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // One molecule of residues given as class and code.
  S_ML* molecule(const char* object, const char* name, const std::vector<std::pair<int, char>>& residues, int kind = 1) {
    std::vector<Res> res;
    // Residues are numbered from 1 and hold one atom each; in the pair, first is the class and
    // second the letter code.
    int n = 1;
    for (auto& r : residues) res.push_back(Res{"res", n++, {"x"}, r.first, r.second});
    return seltree::addObject(object, kind, {Mol{name, res}})->firstMol;
  }
  // mkmlse returns a position counted from 1, with 0 for no sequence, so position 1 is vase[0].
  S_VASE* made(int r) { return r > 0 ? &sh->vase[r - 1] : nullptr; }
  // Call this only after CaptureStderr, since it ends that capture; it joins the captured text
  // with what the shell wrote to err.
  std::string warnings() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
};

TEST_F(MolSeqTest, TheClassOfMoreThanHalfMakesTheSequence) {
  struct Case {
    std::vector<std::pair<int, char>> residues;
    const char* letters;
  } cases[] = {
      {{{0, 'A'}, {2, 'G'}, {0, 'c'}, {2, 'T'}, {0, 'W'}}, "ACW"},  // 3 amino, 2 nucleotides
      {{{2, 'A'}, {0, 'K'}, {2, 'c'}, {2, 'U'}}, "ACU"},            // 1 amino, 3 nucleotides
      {{{0, 'M'}, {2, 'G'}, {2, 'C'}, {0, 'K'}}, "MK"},             // 2 and 2: amino acids
      {{{0, 'A'}, {0, '*'}, {1, 'Q'}, {0, 'g'}}, "AXG"},            // no letter, other class
  };
  int k = 0;
  for (const Case& c : cases) {
    S_ML* ml = molecule("o", ("m" + std::to_string(k++)).c_str(), c.residues);
    S_VASE* s = made(mkmlse(ml, 0, nullptr));
    ASSERT_NE(s, nullptr) << c.letters;
    // Codes come out in upper case: in the last case A, * and g give A, X and G, while Q of class
    // 1 is left out.
    EXPECT_STREQ(s->se, c.letters);
    EXPECT_EQ(s->length, static_cast<int>(std::string(c.letters).size()));
    EXPECT_EQ(ml->seq, s);
  }
}

TEST_F(MolSeqTest, NamesAndComment) {
  S_ML* a = molecule("a", "1", {{0, 'A'}});
  // A molecule named 1 is joined to its object name by x, one named a by an underscore.
  EXPECT_STREQ(made(mkmlse(a, 0, nullptr))->name, "ax1");
  S_ML* crn = molecule("crn", "a", {{0, 'T'}, {0, 'T'}});
  crn->ob->remark = msncpy("crambin\nsecond line", -1);
  S_VASE* s = made(mkmlse(crn, 0, nullptr));
  EXPECT_STREQ(s->name, "crn_a");
  EXPECT_STREQ(s->de, "crambin");
  // Taken names get the highest number after them plus one.
  crn->seq = nullptr;
  EXPECT_STREQ(made(mkmlse(crn, 0, nullptr))->name, "crn_a1");
  // The link must be cleared before each call, or the sequence already linked would match and be
  // returned without a new name.
  crn->seq = nullptr;
  EXPECT_STREQ(made(mkmlse(crn, 0, nullptr))->name, "crn_a2");
  crn->ob->resolution = 1.5f;
  crn->seq = nullptr;
  // With the second argument 1 the resolution joins the name, 1.5 as 15.
  EXPECT_STREQ(made(mkmlse(crn, 1, nullptr))->name, "crn_a15");
  crn->seq = nullptr;
  // The highest number after crn_a is now 15, so the next is 16 and not 3.
  EXPECT_STREQ(made(mkmlse(crn, 0, nullptr))->name, "crn_a16");
  crn->ob->resolution = 0;
  crn->seq = nullptr;
  // A resolution of 0 is written as No.
  EXPECT_STREQ(made(mkmlse(crn, 1, nullptr))->name, "crn_aNo");
  crn->seq = nullptr;
  EXPECT_STREQ(made(mkmlse(crn, 0, "given"))->name, "given");
}

TEST_F(MolSeqTest, AMatchingLinkedSequenceStays) {
  S_ML* ml = molecule("o", "m", {{0, 'A'}, {0, 'C'}});
  int first = mkmlse(ml, 0, nullptr);
  ASSERT_GT(first, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkmlse(ml, 0, nullptr), first);
  EXPECT_NE(warnings().find("[457] matching sequence 'o_m' already linked to a_o.m"), std::string::npos);
  EXPECT_EQ(ml->seq, made(first));
  // Other letters make a new one.
  ml->firstRes->rety = seltree::typeOf(0, 'W');
  // The letters come from the residue types, so changing the first type turns AC into WC and the
  // linked sequence no longer matches.
  int second = mkmlse(ml, 0, nullptr);
  EXPECT_NE(second, first);
  EXPECT_STREQ(made(second)->se, "WC");
}

TEST_F(MolSeqTest, NoAminoAcidsOrNucleotidesNoSequence) {
  // Classes 1 and 4 count neither as amino acids nor as nucleotides.
  S_ML* ml = molecule("o", "lig", {{1, 'X'}, {4, 'X'}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkmlse(ml, 0, nullptr), 0);
  EXPECT_NE(warnings().find(" Warning> [52] no amino/nucl residues in molecule lig ; no sequence formed\n"),
            std::string::npos);
  EXPECT_EQ(ml->seq, nullptr);
}

}  // namespace molseq_test
