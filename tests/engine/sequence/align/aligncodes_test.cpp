// Residue codes and the per-position opening penalties, plain and raised
// for buried residues of a linked molecule.
#include "engine/sequence/align/aligncodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace {

// Checks the residue code table and the opening penalties that pdgpoe writes for each position.
// The code tests need no shell; the penalty tests run on a fixture that sets gapFunction, builds a
// small peptide and links its first molecule to a sequence held by the fixture. A test then sets
// areas by hand and reads the penalties back through a guarded array. Shell identity, object type
// and reference areas are shared state, so whatever a test changes is put back.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEST(AlignCodes, SentinelsHaveTheirBitPatterns) {
  // Both sentinels are finite: this one is about -1.7e38, exactly half of the next, which is the
  // lowest float.
  EXPECT_EQ(bits(kAlignMinusInf), 0xFEFFFFFFu);
  EXPECT_EQ(bits(kAlignWorst), 0xFF7FFFFFu);
}

TEST(AlignCodes, EveryByteHasItsCode) {
  // The bytes next to the letters matter: '[' is 'A' + 26 and '{' is 'a' + 26, so both give 26,
  // while '@' and '`' just before the letters give 23. 0xC1 is 'A' with the high bit set and must
  // not pass for an A.
  struct Case {
    unsigned char c;
    int code;
  } cases[] = {{'A', 0}, {'a', 0}, {'Z', 25}, {'z', 25}, {'c', 2}, {'*', 26}, {'-', 26}, {'[', 26},
               {'{', 26}, {'x', 23}, {'.', 23}, {' ', 23}, {'@', 23}, {'`', 23}, {']', 23}, {'0', 23},
               {0x80, 23}, {0xC1, 23}, {0xFF, 23}};
  for (const Case& k : cases) EXPECT_EQ(residueCode(k.c), k.code) << int(k.c);
}

TEST(AlignCodes, FutrseWritesCodesInOrderWithoutTerminator) {
  char buffer[6];
  // 99 is no residue code, so any write beyond the four codes shows.
  std::memset(buffer, 99, sizeof buffer);
  EXPECT_EQ(futrse("Ac-x", buffer), buffer);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 26);
  EXPECT_EQ(buffer[3], 23);
  EXPECT_EQ(buffer[4], 99);  // untouched: no terminator
  // Bytes above 127 read unsigned: no negative index into the table.
  const char high[] = {'\xE9', 'b', 0};
  futrse(high, buffer);
  EXPECT_EQ(buffer[0], 23);
  EXPECT_EQ(buffer[1], 1);
}

class OpeningPenaltyTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    savedIdentity = sh->cmIdentity;
    sh->cmIdentity = 1;
    run("gapFunction = {3., 0.5}\n");
    se.length = 3;
    se.se = letters;
  }
  void TearDown() override {
    // se dies with the fixture, so no molecule may keep pointing to it.
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (ml->seq == &se) ml->seq = nullptr;
    for (auto& r : savedReference) r.first->referenceArea = r.second;
    sh->cmIdentity = savedIdentity;
    BuildScriptTest::TearDown();
  }
  // A peptide ace-ala-gly-ala-nme whose first molecule is linked to se.
  S_ML* linkedPeptide() {
    run("build string \"ml a\\nse 0 acet ala gly ala cmet\\n\" name=\"pep\"\n");
    if (!sh->firstObject || !sh->firstObject->firstMol) return nullptr;
    S_ML* ml = sh->firstObject->firstMol;
    // pdgpoe is handed only the sequence; this pointer is what ties the molecule's residues to it.
    ml->seq = &se;
    return ml;
  }
  // The n-th residue that is an amino acid.
  S_RE* amino(S_ML* ml, int n) {
    // n drops only at residues of class 0, because the class test comes first; the end caps are
    // passed over uncounted.
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->rety && re->rety->classIndex == 0 && n-- == 0) return re;
    return nullptr;
  }
  void setArea(S_RE* re, float area, float reference) {
    savedReference.push_back({re->rety, re->rety->referenceArea});
    re->rety->referenceArea = reference;
    re->area = area;
  }
  std::vector<float> penalties(int n) {
    // The extra last element is a guard: it must still hold -7 after the call.
    std::vector<float> v(n + 1, -7);
    pdgpoe(nullptr, v.data(), n, &se);
    EXPECT_EQ(v[n], -7) << "wrote past n";
    v.resize(n);
    return v;
  }
  double savedIdentity = 1;
  char letters[4] = "AGA";
  S_VASE se{};
  std::vector<std::pair<S_RETY*, float>> savedReference;
};

TEST_F(OpeningPenaltyTest, UnlinkedSequenceGetsTheUniformPenaltyScaledByIdentity) {
  EXPECT_EQ(penalties(3), (std::vector<float>{3, 3, 3}));
  sh->cmIdentity = 2;
  EXPECT_EQ(penalties(3), (std::vector<float>{6, 6, 6}));
  EXPECT_FLOAT_EQ(gapExtensionPenalty(), 1.0f);
}

TEST_F(OpeningPenaltyTest, SingleValueGapFunctionHasNoExtension) {
  run("gapFunction = {2.}\n");
  EXPECT_FLOAT_EQ(gapOpenPenalty(), 2.0f);
  EXPECT_EQ(gapExtensionPenalty(), 0.0f);
}

// Zero area alone does not raise a penalty: the test sets no reference area here, whereas against
// a reference of 100 it doubles.
TEST_F(OpeningPenaltyTest, LinkedMoleculeWithoutAreasKeepsTheUniformPenalty) {
  S_ML* ml = linkedPeptide();
  ASSERT_NE(ml, nullptr) << reported;
  ASSERT_EQ(sh->firstObject->type, 0);
  for (S_RE* re = ml->firstRes; re; re = re->next) re->area = 0;
  EXPECT_EQ(penalties(3), (std::vector<float>{3, 3, 3}));
}

TEST_F(OpeningPenaltyTest, BuriedResiduesRaiseTheirPenalty) {
  S_ML* ml = linkedPeptide();
  ASSERT_NE(ml, nullptr) << reported;
  for (S_RE* re = ml->firstRes; re; re = re->next) re->area = 0;
  // ala (relative area 0.1), gly exposed (0.5), ala fully buried.
  S_RE* a0 = amino(ml, 0);
  S_RE* a1 = amino(ml, 1);
  S_RE* a2 = amino(ml, 2);
  ASSERT_TRUE(a0 && a1 && a2);
  setArea(a0, 10, 100);
  setArea(a1, 50, 100);
  a2->area = 0;
  setLogical("l_warn", 1);
  std::vector<float> v = penalties(3);
  // The expected factors fit 2 - 4 * area / reference: 2 - 4 * 0.1 = 1.6 here, and 2 for area 0.
  EXPECT_FLOAT_EQ(v[0], 3 * 1.6f);
  // At 0.5 the same formula would give 0; the factor does not fall below 1.
  EXPECT_FLOAT_EQ(v[1], 3);
  EXPECT_FLOAT_EQ(v[2], 6);
  std::string said = testshell::drain(out) + testshell::drain(err);
  EXPECT_NE(said.find(" Warning> [30] in a_pep.a gapOpen is  doubled for buried residues"), std::string::npos)
      << said;
  // At exactly a quarter of the reference area the factor is 1.
  a0->area = 25;
  EXPECT_FLOAT_EQ(penalties(3)[0], 3);
}

TEST_F(OpeningPenaltyTest, ResiduesOfOtherKindsTakeNoPosition) {
  S_ML* ml = linkedPeptide();
  ASSERT_NE(ml, nullptr) << reported;
  for (S_RE* re = ml->firstRes; re; re = re->next) re->area = 0;
  S_RE* a0 = amino(ml, 0);
  S_RE* a1 = amino(ml, 1);
  S_RE* a2 = amino(ml, 2);
  ASSERT_TRUE(a0 && a1 && a2);
  setArea(a1, 10, 100);  // would be buried, but is a hetero group here
  // The last ala is buried; it takes position 1 once gly stops counting.
  setArea(a2, 0, 100);
  // A changed copy leaves the shared type alone. It is local, so the residue gets its own type
  // back before the test ends.
  S_RETY hetero = *a1->rety;
  hetero.classIndex = RETY_HETERO_CLASS;
  S_RETY* saved = a1->rety;
  a1->rety = &hetero;
  std::vector<float> v = penalties(3);
  a1->rety = saved;
  EXPECT_FLOAT_EQ(v[0], 6);  // ala shares its type, buried
  EXPECT_FLOAT_EQ(v[1], 6);
  // Only two amino acids still count, so the third position keeps the plain 3.
  EXPECT_FLOAT_EQ(v[2], 3);
}

TEST_F(OpeningPenaltyTest, ShortArrayIsNeverWrittenPastItsEnd) {
  S_ML* ml = linkedPeptide();
  ASSERT_NE(ml, nullptr) << reported;
  for (S_RE* re = ml->firstRes; re; re = re->next) re->area = 0;
  S_RE* a1 = amino(ml, 1);
  ASSERT_TRUE(a1);
  // The buried gly belongs to position 1, just where the guard lies when n is 1.
  setArea(a1, 0, 100);
  std::vector<float> v = penalties(1);
  EXPECT_EQ(v, (std::vector<float>{3}));
}

TEST_F(OpeningPenaltyTest, ConvertedObjectsAreNotSearched) {
  S_ML* ml = linkedPeptide();
  ASSERT_NE(ml, nullptr) << reported;
  for (S_RE* re = ml->firstRes; re; re = re->next) re->area = 0;
  // With type 0 this residue would double position 0 to 6.
  setArea(amino(ml, 0), 0, 100);
  int savedType = sh->firstObject->type;
  sh->firstObject->type = 1;
  std::vector<float> v = penalties(3);
  sh->firstObject->type = savedType;
  EXPECT_EQ(v, (std::vector<float>{3, 3, 3}));
}

}  // namespace
