// Tests of the library dispatch and the reading frame around it: chains
// that stop, keywords without readers, the caller's line buffer kept
// through nested readers, the parameter forms of the read command run as
// scripts, and the tables start-up leaves for their first use.
#include "engine/forcefield/energy/libraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/forcefield/energy/covalent.h"  // torsionMaps, rd_toty_old
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/nbtypes.h"  // freeNonbondedTypes
#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/pmf.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vrestrainty.h"  // freeVariableRestraintTypes
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace libraries_test {

using testshell::drain;

class LibraryTest : public testshell::ShellOutputTest {
protected:
  std::string reported(int (*f)()) {
    std::string e = testshell::errorsOf(f);
    return e + drain(err);
  }
};

TEST_F(LibraryTest, KeywordWithoutReadersReadsNothing) {
  std::string e = testshell::errorsOf([] { EXPECT_EQ(rdLibrary(nullptr, cm_sequence, FF_SIMPLE), 0); });
  EXPECT_EQ(e + drain(err) + drain(out), "");
}

TEST_F(LibraryTest, AllChainStopsAtTheFirstFailingReader) {
  // The first reader finds no matrix in its text; the chain stops there and
  // the restraint types stay unread.
  parTextOverride(PT_VEKCMP, "# no matrix\n");
  std::string e = testshell::errorsOf([] { EXPECT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 0); });
  parTextOverride(PT_VEKCMP, nullptr);
  e += drain(err);
  EXPECT_NE(e.find("[3528]"), std::string::npos) << e;
  EXPECT_EQ(sh->cnty, nullptr);
  EXPECT_EQ(sh->nLineBufs, 0);
}

TEST_F(LibraryTest, CallersBufferSurvivesNestedReaders) {
  ASSERT_NE(bstropen("first\nsecond\nthird\n"), nullptr);
  ASSERT_STREQ(bgets(), "first");
  char* bf = sh->gbfibf;
  char* po = sh->gbfipo;
  long long ln = sh->gbfiln;
  std::string name = sh->gbfina;
  // A reader that succeeds, one that fails inside its text and one that
  // fails before it has a buffer (a missing file): each leaves the caller's
  // buffer as it was, never freed.
  parTextOverride(PT_VEKCNT, "global 1 1 1 1\nglobal x\n");
  testshell::errorsOf([] {
    EXPECT_EQ(rdLibrary(nullptr, cm_drestraint, FF_SIMPLE), 0);
    parTextOverride(PT_VEKCNT, nullptr);
    EXPECT_EQ(rdLibrary(nullptr, cm_drestraint, FF_SIMPLE), 1);
  });
  std::string missing = home + "/none.pmf";
  testshell::errorsOf([&] { EXPECT_EQ(rd_pmf(missing.c_str()), 0); });
  EXPECT_EQ(sh->gbfibf, bf);
  EXPECT_EQ(sh->gbfipo, po);
  EXPECT_EQ(sh->gbfiln, ln);
  EXPECT_EQ(sh->gbfina, name);
  EXPECT_STREQ(bgets(), "second");
  drain(err);
}

TEST_F(LibraryTest, FrameNestsAndRefusesTooDeep) {
  ASSERT_EQ(ffOpenText("outer\n", "outer text"), 1);
  ASSERT_EQ(ffOpenText("inner\n", "inner text"), 1);
  EXPECT_STREQ(ffLabel(), "inner text");
  EXPECT_STREQ(bgets(), "inner");
  EXPECT_EQ(ffClose(0, nullptr), 1);
  EXPECT_STREQ(ffLabel(), "outer text");
  EXPECT_STREQ(bgets(), "outer");
  EXPECT_EQ(ffClose(1, "[9] failed in %s", "outer"), 0);
  EXPECT_EQ(sh->nLineBufs, 0);
  EXPECT_EQ(sh->gbfibf, nullptr);
  // Beyond the depth of the saved buffers a reader refuses to start.
  std::string e = testshell::errorsOf([] {
    for (int k = 0; k < S_VKSHELL_::FF_LINEBUF_DEPTH; k++) EXPECT_EQ(ffOpenText("x\n", "t"), 1);
    EXPECT_EQ(ffOpenText("x\n", "t"), 0);
    for (int k = 0; k < S_VKSHELL_::FF_LINEBUF_DEPTH; k++) ffClose(0, nullptr);
  });
  EXPECT_NE(e.find("nested too deeply"), std::string::npos) << e;
  EXPECT_EQ(sh->nLineBufs, 0);
  drain(err);
}

class ReadScriptTest : public testscript::ScriptTest {};

TEST_F(ReadScriptTest, ParameterFormsOfRead) {
  testshell::writeFile(home + "/t.pmf", "pmft 0 1\npmfh 0 1 2\npmf 1 0 1 2\n");
  std::string pmfLine = "read pmf \"" + home + "/t\"\n";
  const testscript::Script scripts[] = {
      {"read drestraint type\n", "",
       " Info>   38 distance restraint types (last #20) loaded from built-in vekcnt"},
      {"read library drestraint\n", "", " Info>   38 distance restraint types"},
      {"read drestraint type mute\n", "", nullptr},
      {"read drestraint type only\nprint l_info\n", "yes \n", " Info>   38"},
      {"read library sequence\n", "", nullptr},
      {"read library charge\n", "", " Info>   98x98 bond charge increment parameters read from built-in vekbci"},
      {"read library\n", "", " Info> 1 23x23 comp_matrix `gonnet' read from built-in vekcmp (Scale= 4.5058"},
      // The string is taken: nothing is left over for a warning.
      {"read library mmff \"x\"\n", "", " Info> 2342 bond angle parameters read from built-in mmffbbt"},
      {pmfLine.c_str(), "", " Info>    1 PMF types read from "},
      {"read\n", "", "[2315] read what? Syntax:\n  read <what> <s_file> [<options>]. \n"},
      {"read frobnicate\n", "", "[2319] unrecognized argument   frobnicate"},
      {"read pdb \"x\"\n", "", "[3102] pdb-file x or x not found"},
      {"read 5\n", "", "[2320] wrong first argument in read command"},
  };
  sh->natcd = 1;
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->npmfty, 2);
  EXPECT_FLOAT_EQ(sh->pmf[1][1], 2.0f);
}

TEST_F(ReadScriptTest, InfoOffPrintsNothingOnSuccess) {
  setLogical("l_info", 0);
  const testscript::Script scripts[] = {
      {"read drestraint type\n", "", nullptr},
      {"read library drestraint\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->ncnty, 21);
}

// The start-up load leaves the variable restraint types and the bond
// charge increments for their first use, which reads them without a word.
class DeferredLibraryTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    ASSERT_EQ(vknolb(1, 0), 0);
    ASSERT_EQ(drain(err) + drain(out), "");
    ASSERT_EQ(sh->rsty, nullptr);
    ASSERT_EQ(sh->bci, nullptr);
  }
};

TEST_F(DeferredLibraryTest, FirstUsesReadTheRestraintTypesQuietly) {
  const testscript::Script scripts[] = {
      {"print Nof( vrestraint type )\n", "167 \n", nullptr},
      // Read once: the listing finds them as they are.
      {"print Nof( vrestraint type )\n", "167 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->nrsty, 167);
  EXPECT_EQ(sh->vrestraintTypesDeferred, 0);
}

TEST_F(DeferredLibraryTest, CommandsThatNeedTheRestraintTypesFindThem) {
  setLogical("l_info", 0);
  run("build string \"se ala his trp\"\nconvert\n");
  setLogical("l_info", 1);
  run("set vrestraint a_/1 mute\nprint i_out\n");
  EXPECT_EQ(printed, "9 \n");
  EXPECT_EQ(reported, "");
}

TEST_F(DeferredLibraryTest, ChargesAreThoseOfTheIncrementsReadAtOnce) {
  setLogical("l_info", 0);
  run("build string \"se ala his trp\"\nconvert\nset type mmff\n");
  setLogical("l_info", 1);
  run("set charge mmff\nprint Charge( a_1.1/1:5 )\n");
  const std::string deferred = printed;
  EXPECT_EQ(reported.find("bond charge increment"), std::string::npos) << reported;
  EXPECT_EQ(sh->nbci, 98);
  run("read library charge mute\nset charge mmff\nprint Charge( a_1.1/1:5 )\n");
  EXPECT_EQ(printed, deferred);
  // The residues' charges: the first residue's terminal nitrogen, built
  // with one hydrogen, is an anionic nitrogen of two single bonds (MMFF94
  // type 62, formal charge -1). Without the increments the residues would
  // keep their formal charges, -1, 0 and 0.
  EXPECT_EQ(deferred, "-0.94 0. -0.06 \n");
}

// The torsion types come with start-up, their maps at the first use, the
// same maps with the same coefficients as a load that reads them at once.
TEST_F(DeferredLibraryTest, TorsionMapsAreReadAtTheirFirstUse) {
  EXPECT_GT(sh->ntoty, 0);
  EXPECT_EQ(sh->ntomaps, -1);
  const S_VKSHELL_::S_TOMAP* maps = torsionMaps();
  ASSERT_EQ(sh->ntomaps, 2);
  EXPECT_EQ(drain(err) + drain(out), "");
  std::vector<std::vector<float>> lazy;
  for (int k = 0; k <= sh->ntomaps; k++) {
    const S_VKSHELL_::S_TOMAP& m = maps[k];
    ASSERT_NE(m.v, nullptr);
    long long n = static_cast<long long>(m.n) * m.m * (m.n == 1 ? 7 : 17);
    lazy.emplace_back(m.v, m.v + n);
  }
  ASSERT_EQ(rd_toty_old(nullptr, FF_SIMPLE), 1);
  maps = torsionMaps();
  ASSERT_EQ(sh->ntomaps, 2);
  for (int k = 0; k <= sh->ntomaps; k++) {
    const S_VKSHELL_::S_TOMAP& m = maps[k];
    long long n = static_cast<long long>(m.n) * m.m * (m.n == 1 ? 7 : 17);
    EXPECT_EQ(std::vector<float>(m.v, m.v + n), lazy[static_cast<size_t>(k)]) << "map " << k;
  }
}

TEST_F(DeferredLibraryTest, ReadingOrReleasingATableEndsItsDeferral) {
  run("read library vrestraint mute\n");
  EXPECT_EQ(sh->vrestraintTypesDeferred, 0);
  EXPECT_EQ(sh->nrsty, 167);
  run("read library charge mute\n");
  EXPECT_EQ(sh->chargeIncrementsDeferred, 0);
  EXPECT_EQ(sh->nbci, 98);
  // Released tables are not read again behind the caller's back.
  freeVariableRestraintTypes();
  freeNonbondedTypes();
  EXPECT_EQ(ffNeedVrestraintTypes(), 1);
  EXPECT_EQ(ffNeedChargeIncrements(), 1);
  EXPECT_EQ(sh->rsty, nullptr);
  EXPECT_EQ(sh->bci, nullptr);
}

}  // namespace libraries_test
