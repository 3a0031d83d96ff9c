// Tests of the residue-type reader: the "nare" records of the built-in
// library and of user libraries, their offsets into the joined text, the
// growing chain, and the errors and warnings.
#include "engine/forcefield/energy/restypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/engine/libraryfiles.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testshell.h"

namespace restypes_test {

// Feeds a text to rd_rety in place of the built-in library and gathers everything it reports in
// one string, while the tests inspect the resulting chain through sh->retys.
class RetyTest : public testshell::ShellOutputTest {
protected:
  // The replacement text belongs to this test object, so the override is dropped before the object
  // goes away.
  void TearDown() override {
    parTextOverride(PT_VEKRES, nullptr);
    ShellOutputTest::TearDown();
  }
  int read(const std::string& text) {
    // The copy in the member keeps the pointer passed on the next line valid after read returns,
    // until another read replaces it.
    fixture = text;
    parTextOverride(PT_VEKRES, fixture.c_str());
    int r = 0;
    reported = testshell::errorsOf([&] { r = rd_rety(1, FF_SIMPLE); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  void libraries(std::initializer_list<std::string> files) { libraryfiles::setResidueLibraries(files); }
  // Follows i links from the head without a null check, so i may not exceed sh->nretys;
  // type(sh->nretys) is the end record behind the last residue type.
  const S_RETY* type(int i) {
    const S_RETY* t = sh->retys;
    while (i-- > 0) t = t->next;
    return t;
  }
  std::string fixture, reported;
};

// The comment line and the "atom" line produce no record, but their bytes count in the offsets and
// lengths checked below.
const char kLibrary[] =
    "# residue library\n"
    "nare ala  a Amino 124 1000 alanine\n"
    "atom n\n"
    "nare glycine g Amino 89 2500   glycine, no side chain\n"
    "nare hoh  w Water 0 0 water\n";

TEST_F(RetyTest, HeadersOfTheEntries) {
  ASSERT_EQ(read(kLibrary), 1);
  EXPECT_EQ(reported, " Info>    3 residue types read from built-in vekres\n");
  EXPECT_EQ(sh->nretys, 3);
  const S_RETY* ala = type(0);
  EXPECT_STREQ(ala->name, "ala");
  EXPECT_EQ(ala->code, 'a');
  EXPECT_EQ(ala->classIndex, 0);
  EXPECT_FLOAT_EQ(ala->referenceArea, 124);
  // The second number is stored divided by 1000: 1000 gives 1.0, and 2500 gives 2.5 for glycine.
  EXPECT_FLOAT_EQ(ala->value2, 1.0f);
  EXPECT_STREQ(ala->description, "alanine");
  // Offsets of the "nare" lines and the distance to the next one.
  EXPECT_EQ(ala->entry, 18);
  // The "nare ala" line takes 35 bytes with its newline and "atom n" takes 7, so the next "nare"
  // starts at 18 + 42 = 60.
  EXPECT_EQ(ala->length, 35 + 7);
  const S_RETY* gly = type(1);
  // Names are cut to four characters, while the description keeps its inner spaces and comma.
  EXPECT_STREQ(gly->name, "glyc");
  EXPECT_STREQ(gly->description, "glycine, no side chain");
  EXPECT_FLOAT_EQ(gly->value2, 2.5f);
  EXPECT_EQ(type(2)->classIndex, 11);
  EXPECT_EQ(type(3)->classIndex, RETY_UNKNOWN_CLASS);
  EXPECT_EQ(type(3)->entry, -1);
}

TEST_F(RetyTest, UserLibraries) {
  testshell::writeFile(home + "/my.res", "nare his  h Amino 150 1000 user histidine\n");
  // Libraries are named without their .res extension. The missing one only causes a warning, and
  // the read still succeeds.
  libraries({home + "/missing", home + "/my"});
  ASSERT_EQ(read("nare his  h Amino 140 1000 histidine\nnare ala a Amino 124 1000 alanine\n"), 1);
  EXPECT_NE(reported.find(" Warning> [260] user-library \"" + home + "/missing.res\" not found"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find(" Warning> [261] residue type his is defined more than once: #1, #3"),
            std::string::npos)
      << reported;
  EXPECT_EQ(sh->nretys, 3);
  // User records follow the built-in ones, and a repeated name replaces nothing: both his records
  // stay, the user's as the third.
  EXPECT_STREQ(type(2)->description, "user histidine");
  EXPECT_FLOAT_EQ(type(2)->referenceArea, 150);
}

// Each name defined again is reported once, with its first later
// namesake, in the order of the records; names met once stay quiet.
TEST_F(RetyTest, DuplicatesReportedInRecordOrder) {
  ASSERT_EQ(read("nare ser s Amino 1 1 a\nnare ala a Amino 1 1 b\nnare ser s Amino 1 1 c\n"
                 "nare gly g Amino 1 1 d\nnare ala a Amino 1 1 e\nnare ser s Amino 1 1 f\n"),
            1)
      << reported;
  const char* const expected[] = {"ser is defined more than once: #1, #3", "ala is defined more than once: #2, #5",
                                  "ser is defined more than once: #3, #6"};
  size_t at = 0;
  for (const char* e : expected) {
    // Searching from the previous match makes the order of the warnings part of the test.
    size_t found = reported.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << " after offset " << at << " in " << reported;
    at = found;
  }
  EXPECT_EQ(reported.find("gly is defined"), std::string::npos) << reported;
  // ser stands at 1, 3 and 6, so the pairs are 1-3 and 3-6; the first is not paired with the last.
  EXPECT_EQ(reported.find("#1, #6"), std::string::npos) << reported;
}

TEST_F(RetyTest, Errors) {
  EXPECT_EQ(read("nare ala a Amino 124\n"), 0);
  EXPECT_NE(reported.find("[3533] while reading residue type #1 from line 1 of file built-in vekres"),
            std::string::npos)
      << reported;
  EXPECT_EQ(read("nare ala a Amino 124 1000 x\nnare zzz z Protein 1 1 y\nnare gly g Amino 1 1 z\n"), 0);
  EXPECT_NE(reported.find("[2334] unknown residue type Protein"), std::string::npos) << reported;
  // The chain still ends right after what was read before the error.
  EXPECT_EQ(sh->nretys, 1);
  EXPECT_STREQ(type(0)->name, "ala");
  EXPECT_EQ(type(1)->classIndex, RETY_UNKNOWN_CLASS);
  EXPECT_EQ(sh->nLineBufs, 0);
  libraries({});
  // From here on this variable hides the type() helper, so chain checks must come before it.
  int type = 0;
  S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("LIBRARY.res", &type));
  free(a->pt[0]);
  // Pointer and size are cleared together, so the emptied list does not refer to freed memory.
  a->pt[0] = nullptr;
  a->size = 0;
  EXPECT_EQ(read(kLibrary), 0);
  EXPECT_NE(reported.find("[2332] empty list of libraries"), std::string::npos) << reported;
}

TEST_F(RetyTest, ChainGrowsByBlocks) {
  std::string text;
  // Five more records than the starting limit force the chain to grow during the read.
  int n = sh->MnResidueTypes + 5;
  for (int i = 0; i < n; i++) text += "nare r" + std::to_string(i % 1000) + " x Hetatm 1 1 t\n";
  ASSERT_EQ(read(text), 1);
  EXPECT_NE(reported.find(" INFO> Too many residue types. Additonal"), std::string::npos);
  EXPECT_EQ(sh->nretys, n);
  // The name depends on the limit: the last index is MnResidueTypes + 4, which ends in 404 only if
  // the limit ends in 400.
  EXPECT_STREQ(type(n - 1)->name, "r404");
  EXPECT_EQ(type(n)->classIndex, RETY_UNKNOWN_CLASS);
  // A second read reuses the chain without new blocks.
  int blocks = sh->nretyBlocks;
  ASSERT_EQ(read(text), 1);
  EXPECT_EQ(sh->nretyBlocks, blocks);
}

}  // namespace restypes_test
