// Maps from structure factors through the command loop: restore map after
// make factor and make map factor against numpy's synthesis (P1 maps in
// both orders, the P212121 quarter), rows outside the limits and real-array
// arguments, the limits cut to the grid, the refusals of make map factor,
// restore and make transform (the maps left as they were), restore distance
// and factor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/maps/factorfixture.h"

namespace mapfactor_test {

using factorfixture::FactorTest;
using testscript::Script;

class MapFactorTest : public FactorTest {
protected:
  // Our map (nzs sections of z stored) against a comparison of
  // factorref.py: the largest difference, then the statistics of the
  // header against the reference's.
  void expectMap(const S_VAMP* m, const std::string& args, double tolerance) {
    auto v = reference(args);
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(v[0].size(), 5u);
    EXPECT_LT(v[0][0], tolerance);
    const int words[4] = {19, 20, 21, 54};
    for (int i = 0; i < 4; i++) EXPECT_NEAR(real(m, words[i]), v[0][1 + i], tolerance) << "statistic " << i;
  }
  static std::string zCount(const S_VAMP* m) {
    for (int s = 0; s < 3; s++)
      if (word(m, 16 + s) == 3) return std::to_string(word(m, s));
    return "0";
  }
};

// make factor then restore map {3 3 3}: the map filtered to the index box,
// as numpy filters it; make map factor of the 148 rows: numpy's synthesis
// of the rows and their Friedel mates; both for "yxz" and "zyx" maps.
TEST_F(MapFactorTest, RestoreAndSynthesisInP1) {
  oneCarbon();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* order : {" \"yxz\"", ""}) {
    SCOPED_TRACE(order);
    const std::string make = std::string("make map {10. 10. 10.} 0.5 a_one.") + order + " name=\"m_y\"\n";
    run(make.c_str());
    S_VAMP* m = map("m_y");
    ASSERT_NE(m, nullptr) << reported;
    const std::string rho = rawMap(m, "rho.raw");
    run("make factor m_y \"f1\" 2.6 delete\nrestore map {3 3 3}\n");
    EXPECT_EQ(reported, "");
    m = map("m_y");
    expectMap(m, "boxfilter " + rho + " 20 20 20 3 3 3 " + rawMap(m, "ours.raw") + " 20", 1e-4);

    run(make.c_str());
    setLogical("l_info", 1);
    // The second time without arguments: the current factor table and map.
    run(*order ? "make factor m_y \"f1\" 2.6 delete\nmake map factor f1 m_y\n"
               : "make factor m_y \"f1\" 2.6 delete\nmake map factor\n");
    setLogical("l_info", 0);
    EXPECT_NE(printed.find(" Info> map m_y calculated from str.factor components f1.ac and f1.bc\n"), std::string::npos)
        << printed;
    m = map("m_y");
    expectMap(m, "synthesis " + cellArgs(m) + " " + rowsFile(table("f1"), "rows.txt", true) + " " +
                     rawMap(m, "ours.raw") + " 20",
              1e-4);
  }
  // Deleting the current factor table leaves none.
  const Script gone[] = {{"delete f1\nmake map factor\n", "", "[3051] no Sfactors found"}};
  CHECK_SCRIPTS(gone);
}

// The P212121 quarter: restore map after make factor filters the whole
// cell of the four images, make map factor of the 51 octant rows equals the
// P1 synthesis of the expanded cell's rows, over the stored sections.
TEST_F(MapFactorTest, RestoreAndSynthesisOfTheQuarter) {
  fourCarbons();
  ASSERT_FALSE(HasFatalFailure());
  run("make map {10. 10. 10.} 0.5 a_four. name=\"m_full\"\nmake factor m_full \"fp\" 2.6\n");
  const S_VAMP* full = map("m_full");
  ASSERT_NE(full, nullptr) << reported;
  run("make map {10. 10. 10.} 0.5 a_four. name=\"m_full\"\n");
  const std::string rho = rawMap(map("m_full"), "full.raw"), cell = cellArgs(map("m_full"));
  const std::string p1rows = rowsFile(table("fp"), "p1rows.txt", true);
  dtObject(sh->firstObject, KF_simple);
  oneCarbon();
  ASSERT_FALSE(HasFatalFailure());
  setInteger("defSymGroup", 19);
  run("make map {10. 10. 10.} 0.5 a_one. name=\"m_q\"\nmake factor m_q \"f19\" 2.6\nrestore map {3 3 3}\n");
  EXPECT_EQ(reported, "");
  S_VAMP* m = map("m_q");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(zCount(m), "6");
  expectMap(m, "boxfilter " + rho + " 20 20 20 3 3 3 " + rawMap(m, "ours.raw") + " 6", 1e-4);

  run("make map factor f19 m_q\n");
  EXPECT_EQ(reported, "");
  m = map("m_q");
  expectMap(m, "synthesis " + cell + " " + p1rows + " " + rawMap(m, "ours.raw") + " 6", 1e-4);
}

// Rows of a table of given parts: l = -1 is not placed, the table's ac and
// bc win over real-array arguments, limits beyond the grid are cut.
TEST_F(MapFactorTest, RowsPlacedAndLimitsCut) {
  run("make map {10. 10. 10.} {20 20 20} name=\"m_e\"\n");
  S_VATB* t = csvTable("tp", "h,k,l,ac,bc\n1,0,0,3.5,1.25\n0,2,1,2.,0.5\n0,0,-1,50.,0.\n");
  ASSERT_NE(t, nullptr);
  run("make map factor tp m_e {1. 1. 1.} {2. 2. 2.}\n");
  EXPECT_EQ(reported, "");
  S_VAMP* m = map("m_e");
  testshell::writeFile(home + "/placed.txt", "1 0 0 3.5 1.25\n0 2 1 2 0.5\n");
  expectMap(m, "synthesis " + cellArgs(m) + " " + home + "/placed.txt " + rawMap(m, "ours.raw") + " 20", 1e-6);

  // Two real arrays stand for missing ac and bc.
  csvTable("tn", "h,k,l\n1,0,0\n0,2,1\n0,0,-1\n");
  run("make map factor tn m_e {3.5 2. 50.} {1.25 0.5 0.}\n");
  EXPECT_EQ(reported, "");
  expectMap(map("m_e"), "synthesis " + cellArgs(m) + " " + home + "/placed.txt " + rawMap(map("m_e"), "ours.raw") + " 20",
            1e-6);

  setLogical("l_info", 1);
  run("restore map {100 100 100}\n");
  EXPECT_EQ(reported, " Warning> [366] MaxHKL corrected from {100,100,100} to {9,9,9}\n");
  run("make map factor tp m_e {100 100 100}\n");
  EXPECT_EQ(reported, " Warning> [366] MaxHKL corrected from {100,100,100} to {9,9,9}\n");
}

// Refusals, each before any map changes.
TEST_F(MapFactorTest, Refusals) {
  const Script empty[] = {
      {"make map factor\n", "", "[3051] no Sfactors found"},
      {"restore map {3 3 3}\n", "", "[3063] no map loaded"},
      {"make transform\n", "", "[3058] no map loaded"},
      {"restore\n", "", "[3062] restore what?"},
  };
  CHECK_SCRIPTS(empty);
  csvTable("tn", "h,k,l\n1,0,0\n");
  csvTable("tx", "x,k,l\n1,0,0\n");
  const Script nomap[] = {
      {"make map factor tn\n", "", "[3052] no map present. Hint: create empty map first! ( make map a_!* [...parameters...])"},
  };
  CHECK_SCRIPTS(nomap);
  run("make map {10. 10. 10.} {20 20 20} name=\"m_a\"\nmake map {10. 10. 10.} {20 20 20} name=\"m_e\"\n");
  S_VAMP* m = map("m_e");
  ASSERT_NE(m, nullptr) << reported;
  for (int i = 0; i < 8000; i++) m->grid[i] = static_cast<float>(i % 7);
  const std::vector<float> before(m->grid, m->grid + 8000);
  const Script cases[] = {
      {"make map factor tx m_e\n", "", "[3053] h, k, and/or l columns not found in the table  tx"},
      {"make map factor tn m_e\n", "",
       "[3054] please indicate 2 real arrays of Real and Im parts of structure factors\n\t(default tn.ac and tn.bc were "
       "not found)"},
      {"make map factor tn m_e {1. 2.} {1.}\n", "",
       "[3055] 1st array (Real part) has incompatible length [2] with the str.factors table [1]"},
      {"make map factor tn m_e {1.} {1. 2.}\n", "",
       "[3056] 2nd array (Im   part) has incompatible length [2] with the str.factors table [1]"},
      {"restore map\n", "", "[3064] Iarray expected (must contain 3 numbers: maxh,maxk,maxl)"},
      {"restore map {3 3}\n", "", "[3064] Iarray expected (must contain 3 numbers: maxh,maxk,maxl)"},
      {"restore\n", "", "[3062] restore what?"},
      {"make transform m_e\n", "", "[3060] Syntax: make transform map_in map_out\n\tHint:  map_out=map_in  and retry"},
      {"make transform m_a m_e\n", "", "[3061] ...patience! It is not here yet"},
      {"make transform m_e m_a\n", "", "[3061] ...patience! It is not here yet"},
  };
  CHECK_SCRIPTS(cases);
  m = map("m_e");
  EXPECT_EQ(std::memcmp(m->grid, before.data(), before.size() * sizeof(float)), 0);
  EXPECT_EQ(word(m, 22), 1);

  // Maps of group 4: each command refuses and defSymGroup follows the map.
  setWord(m, 22, 4);
  const Script group[] = {
      {"make map factor tn m_e {1.} {1.}\n", "",
       "[3057] only sym.groups 1 and 19 (P1 and P212121) are supported currently.\n"
       "        Hint: downgrade to either, and set defSymGroup"},
      {"restore map {3 3 3}\n", "",
       "[3065] only sym.groups 1 and 19 (P1 and P212121) are supported currently.\n"
       "        Hint: downgrade to either, and set defSymGroup"},
      {"make transform m_e m_a\n", "", "[3059] only sym.group 1 may be used\n\tHint: set  defSymGroup=1"},
  };
  CHECK_SCRIPTS(group);
  EXPECT_EQ(integer("defSymGroup"), 4);
  EXPECT_EQ(std::memcmp(map("m_e")->grid, before.data(), before.size() * sizeof(float)), 0);
  setInteger("defSymGroup", 1);
}

// restore distance hands over to the restraint atoms' names, restore
// factor to one evaluation of the X-ray term, which needs a map.
TEST_F(MapFactorTest, RestoreDistanceAndFactor) {
  const Script cases[] = {
      {"restore distance\n", "", nullptr},
      {"restore factor\n", "", "[3067] (current) map is necessary for XR energy term"},
  };
  CHECK_SCRIPTS(cases);
}

}  // namespace mapfactor_test
