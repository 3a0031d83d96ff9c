// Tests of switching energy terms by their codes: set term and delete term
// through the command loop, the checks of the dc and xr terms, the active
// set in s_out and the information line, and each shell's own flags.
#include "engine/shell/vars/setterm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/energy.h"     // TM_DC, TM_XR
#include "engine/forcefield/energy/termstack.h"  // pushTerms, popTerms
#include "engine/shell/interp/termsel.h"         // s_energyTerms
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace setterm_test {

using testscript::Script;

class SetTermTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  std::string sout() {
    int type = 0;
    const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue("s_out", &type));
    return type == WD_STRING && v && v->vu ? v->vu : "(none)";
  }
  // A map variable of n grid values (a 1024-byte header before them).
  S_VAMP* map(const char* name, long long n) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    m->bytes = 1024 + 4 * n;
    m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    m->layers = 1;
    return m;
  }
};

// Each script starts from vw and el alone; the active set afterwards and
// s_out (left as it was by a failed command).
TEST_F(SetTermTest, CodesSwitchTermsOn) {
  const struct {
    const char* command;
    const char* active;
    const char* out;
    const char* error;
  } cases[] = {
      {"set term \"hb,14\"", "vw,14,hb,el", "vw,14,hb,el", nullptr},
      {"set term \"vw,hb\" only", "vw,hb", "vw,hb", nullptr},
      {"set term only \"ss,to\"", "to,ss", "to,ss", nullptr},
      {"set term \"vw hb\" only", "vw,hb", "vw,hb", nullptr},  // a blank separates
      {"set term \"  [to](ss)=bs|dp\" only", "to,bs,ss,dp", "to,bs,ss,dp", nullptr},
      {"set term \"\" only", "", "", nullptr},
      {"set term \"vw;hb\" only", "", "vw,el", "[2603] unrecognized term \"vw;hb\" in \"set term\" command"},
      // The codes before an unknown one stay switched.
      {"set term \"hb,xx,to\" only", "hb", "vw,el", "[2603] unrecognized term \"xx\" in \"set term\" command"},
      {"set term \"VW\"", "vw,el", "vw,el", "[2603] unrecognized term \"VW\""},
      {"set term \"func\"", "vw,el", "vw,el", "[2603] unrecognized term \"func\""},  // a total
      {"set term \"vw.\"", "vw,el", "vw,el", "[2603] unrecognized term \"vw.\""},
      {"set term \"mmff\"", "vw,el", "vw,el", "[2603] unrecognized term \"mmff\""},  // no group words
      {"set term \"v%n%s\"", "vw,el", "vw,el", "[2603] unrecognized term \"v%n%s\""},  // printed as it is
  };
  for (const auto& c : cases) {
    run("set term \"vw,el\" only\n");
    ASSERT_EQ(sout(), "vw,el");
    run((std::string(c.command) + "\n").c_str());
    EXPECT_STREQ(s_energyTerms(0), c.active) << c.command;
    EXPECT_EQ(sout(), c.out) << c.command;
    if (c.error)
      EXPECT_NE(reported.find(c.error), std::string::npos) << c.command << " reported: " << reported;
    else
      EXPECT_EQ(reported, "") << c.command;
  }
}

TEST_F(SetTermTest, ResultOfTheForm) {
  testshell::errorsOf([] {
    EXPECT_EQ(vkSetTerm(1, 1, "vw,hb"), 1);
    EXPECT_EQ(vkSetTerm(1, 1, "vw;hb"), 0);
    EXPECT_EQ(vkSetTerm(1, 0, nullptr), 0);
    EXPECT_EQ(vkSetTerm(0, 0, nullptr), 1);
  });
}

TEST_F(SetTermTest, MissingCodesGiveTheSyntax) {
  run("set term \"vw\" only\nset term\n");
  EXPECT_NE(reported.find("terms not specified\n Syntax:\n set term [only] \"xx,yy,zz,..\"\n  e.g. set terms "
                          "\"gc\" # adds \"gc\" term\n  terms \"gc,ge,gh,gb,..dc,gp\" require m_gc,m_ge.. maps\n"),
            std::string::npos)
      << reported;
  EXPECT_STREQ(s_energyTerms(0), "vw");
}

TEST_F(SetTermTest, InformationLine) {
  setLogical("l_info", 1);
  const Script scripts[] = {
      {"set term \"vw\" only\n", " Info> \"vw\" term is currently active\n", nullptr},
      {"set term \"hb,el\"\n", " Info> \"vw,hb,el\" terms are currently active\n", nullptr},
      {"delete term\n", " Info> \"\" terms are currently active\n", nullptr},
      {"set term \"xx\"\n", "", "[2603]"},
  };
  CHECK_SCRIPTS(scripts);
}

// delete term switches off what it names, everything without codes; only
// switches nothing off first.
TEST_F(SetTermTest, DeleteSwitchesTermsOff) {
  const struct {
    const char* command;
    const char* active;
    const char* error;
  } cases[] = {
      {"delete term \"vw,el\"", "14,hb,to,ss", nullptr},
      {"delete term \"el\" only", "vw,14,hb,to,ss", nullptr},
      {"delete term", "", nullptr},
      {"delete term \"to,yy\"", "vw,14,hb,el,ss", "[2603] unrecognized term \"yy\" in \"set term\" command"},
  };
  for (const auto& c : cases) {
    run("set term \"vw,14,hb,el,to,ss\" only\n");
    run((std::string(c.command) + "\n").c_str());
    EXPECT_STREQ(s_energyTerms(0), c.active) << c.command;
    if (c.error)
      EXPECT_NE(reported.find(c.error), std::string::npos) << c.command << " reported: " << reported;
    else
      EXPECT_EQ(reported, "") << c.command;
  }
  run("delete term\n");
  EXPECT_EQ(sout(), "");
}

// Without a map dc goes off and the form goes on: the other codes stay.
TEST_F(SetTermTest, DensityTermWithoutMap) {
  ASSERT_EQ(sh->currentMap, nullptr);
  run("set term \"vw,dc\" only\n");
  EXPECT_NE(reported.find("[2604] No map (specified or current) for active \"dc\" term"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->terms[TM_DC].active, 0);
  EXPECT_EQ(sout(), "vw");
  testshell::errorsOf([] { EXPECT_EQ(vkSetTerm(1, 1, "dc"), 1); });
}

TEST_F(SetTermTest, DensityTermWorkArray) {
  S_VAMP* a = map("a", 10);
  S_VAMP* b = map("b", 20);
  ASSERT_EQ(sh->currentMap, b);  // the map made last
  run("set term \"dc\" only\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->terms[TM_DC].active, 1);
  ASSERT_NE(b->buffer1, nullptr);
  EXPECT_EQ(a->buffer1, nullptr);
  void* work = b->buffer1;
  run("set term \"vw\"\n");
  EXPECT_EQ(b->buffer1, work);  // made once
  // A map argument becomes the current map.
  run("set term \"dc\" a\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->currentMap, a);
  EXPECT_NE(a->buffer1, nullptr);
  EXPECT_EQ(sout(), "vw,dc");
  // Assigning over a map releases the work array of its old grid (the
  // sanitizer pass sees a leak otherwise); the source keeps its own.
  run("b = a\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(b->buffer1, nullptr);
  EXPECT_NE(a->buffer1, nullptr);
}

// A map without its header block gives no work array: the allocation
// message with the negative count, and failure.
TEST_F(SetTermTest, DensityTermOnAnEmptyMap) {
  S_VAMP* e = &sh->vamp[variable("e", WD_MAP)];
  ASSERT_EQ(sh->currentMap, e);
  std::string errors = testshell::errorsOf([] { EXPECT_EQ(vkSetTerm(1, 1, "dc"), 0); });
  EXPECT_NE(errors.find("NNEW(float,-256)"), std::string::npos) << errors;
  EXPECT_EQ(e->buffer1, nullptr);
}

TEST_F(SetTermTest, XrayTermWithoutFactors) {
  run("set term \"xr,vw\" only\n");
  EXPECT_NE(reported.find("[2605] No struct.factors (specified or current) for active \"xr\" or \"rf\" terms"),
            std::string::npos)
      << reported;
  EXPECT_EQ(sh->terms[TM_XR].active, 0);
  EXPECT_EQ(sout(), "vw");
}

TEST_F(SetTermTest, OutAllocationFailure) {
  std::string errors = testshell::errorsOf([] {
    vkAllocFailAfter(1);
    EXPECT_EQ(vkSetTerm(1, 1, "vw,hb"), 0);
    vkAllocFailAfter(0);
  });
  EXPECT_NE(errors.find("sh->vast[72].vu"), std::string::npos) << errors;
  EXPECT_STREQ(s_energyTerms(0), "vw,hb");
}

// Two viewers' shells: set term and a run's saved flags in one leave the
// other's terms and the starting table alone.
TEST_F(SetTermTest, EachShellKeepsItsOwnTerms) {
  run("set term \"vw,hb\" only\n");
  S_VKSHELL_* first = sh;
  sh = nullptr;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  S_VKSHELL_* second = sh;
  second->fpou = out;
  second->fper = err;
  EXPECT_STREQ(s_energyTerms(0), "vw,14,hb,el,to,ss");
  pushTerms(second->terms);
  run("set term \"dp\" only\n");
  EXPECT_STREQ(s_energyTerms(0), "dp");

  sh = first;
  EXPECT_STREQ(s_energyTerms(0), "vw,hb");
  pushTerms(first->terms);
  run("set term \"el\" only\n");
  sh = second;
  popTerms(second->terms);
  EXPECT_STREQ(s_energyTerms(0), "vw,14,hb,el,to,ss");
  sh = first;
  EXPECT_STREQ(s_energyTerms(0), "el");
  popTerms(first->terms);
  EXPECT_STREQ(s_energyTerms(0), "vw,hb");
  EXPECT_EQ(terms_[TM_VW].active, 1);
  EXPECT_EQ(terms_[TM_DP].active, 0);

  sh = second;
  second->fpou = second->fper = nullptr;
  EXPECT_EQ(deleteShell(), 1);
  sh = first;
}

}  // namespace setterm_test
