// Tests of the set symmetry command through the command loop: cells and
// space groups of objects, biological units of molecules with their
// capacity, the space group of a map and torsion symmetry orders.
#include "engine/objects/commands/setsymmetry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/forcefield/energy/forcefield_services.h"  // S_TOTY
#include "engine/forcefield/energy/libframe.h"             // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/mapfixture.h"
#include "tests/engine/testscript.h"

namespace setsymmetry_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

// Runs set symmetry scripts on small objects built by hand and compares what they leave in the
// object's symmetry record, the map header or the torsion records of the atoms. chains() supplies
// the object for the cell and biological unit tests, and reals() fills a named shell array that
// the scripts then pass by name. Most tests run several commands on the same object without
// resetting it, so later expectations build on earlier runs and the order of the commands matters.
// Refused commands are followed by a check that the earlier state survived.
class SetSymmetryTest : public setscript::SetScriptTest {
protected:
  // Object x with molecules a (chain A), b (chain B) and c (chain given).
  S_OB* chains(char third = 'C') {
    // Only the chain letters differ in a way the tests use. A blank third puts one molecule
    // without a chain identifier beside two good ones.
    Mol a{"a", {Res{"ala", 1, {"n", "ca"}}}, 'A'};
    Mol b{"b", {Res{"gly", 1, {"n", "ca"}}}, 'B'};
    Mol c{"c", {Res{"ser", 1, {"n", "ca"}}}, third};
    return seltree::addObject("x", 1, {a, b, c});
  }
  // The real array variable name with n values 1, 2, 3 ...
  void reals(const char* name, int n) {
    S_VADBAY* a = &sh->vadbay[variable(name, WD_RARRAY)];
    // The old storage is released before the new pointer replaces it, and free accepts a null
    // pointer, so a variable without values works too. The array gets one element more than the
    // size it reports.
    free(a->pt);
    a->pt = static_cast<double*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(double)));
    a->size = n;
    // Counting from 1 lets a test recognise where a copied number came from: element i holds i +
    // 1, so the last of 24 values is 24.
    for (int i = 0; i < n; i++) a->pt[i] = i + 1;
  }
};

TEST_F(SetSymmetryTest, CellAndGroup) {
  struct Case {
    const char* args;
    const char* group;
    int number, setting, z;
    float alpha, gamma;  // degrees
    const char* info;
  };
  // The rows run in order on one object, so each must overwrite all that the row before left: the
  // angles 80 and 120 of the third row must be back at 90 in the fourth. A trailing number
  // replaces the operator count, as 8 does for the 4 of P212121. Number and setting differ where a
  // group has several settings: R3 and H3 are both group 146, but settings 518 and 146, with 3 and
  // 9 operators.
  const Case kCases[] = {
      {"{50.,60.,70.} \"P212121\"", "P212121", 19, 19, 4, 90, 90,
       " Info> assigning P212121 [19] symmetry group to x\n"},
      {"{50.,60.,70.} \"p 21 21 21\" 8", "p 21 21 21", 19, 19, 8, 90, 90,
       " Info> assigning p 21 21 21 [19] symmetry group to x\n"},
      {"{50.,60.,70.,80.,90.,120.} 0", "P1", 1, 1, 1, 80, 120,
       " no space group specified. setting to \"P1\"\n Info> assigning P1 [1] symmetry group to x\n"},
      // The entry's synonyms are dropped so that the name is found again.
      {"{50.,60.,70.} 5", "C121", 5, 5, 4, 90, 90, " Info> assigning C121 [5] symmetry group to x\n"},
      {"{50.,60.,70.} \"F m -3 m\"", "F m -3 m", 225, 225, 192, 90, 90,
       " Info> assigning F m -3 m [225] symmetry group to x\n"},
      {"{50.,60.,70.} \"Fd-3m:1\"", "Fd-3m:1", 227, 529, 192, 90, 90,
       " Info> assigning Fd-3m:1 [227] symmetry group to x\n"},
      {"{50.,60.,70.} \"R3\"", "R3", 146, 518, 3, 90, 90, " Info> assigning R3 [146] symmetry group to x\n"},
      {"{50.,60.,70.} \"H3\"", "H3", 146, 146, 9, 90, 90, " Info> assigning H3 [146] symmetry group to x\n"},
      // Settings beyond entry 530 of the table.
      {"{50.,60.,70.} \"I21\"", "I21", 4, 533, 4, 90, 90, " Info> assigning I21 [4] symmetry group to x\n"},
      {"{50.,60.,70.} \"C1211\"", "C1211", 5, 532, 4, 90, 90, " Info> assigning C1211 [5] symmetry group to x\n"},
  };
  S_OB* x = chains();
  setLogical("l_info", 1);
  for (const Case& c : kCases) {
    run((std::string("set symmetry a_x. ") + c.args + "\n").c_str());
    EXPECT_EQ(reported, "") << c.args;
    EXPECT_EQ(printed, c.info) << c.args;
    // The record is fetched again after each run, so the test does not depend on the command
    // reusing the one from the row before.
    const S_SY* sy = x->symmetry;
    ASSERT_NE(sy, nullptr) << c.args;
    EXPECT_TRUE(sy->valid) << c.args;
    EXPECT_STREQ(sy->group, c.group) << c.args;
    EXPECT_EQ(sy->number, c.number) << c.args;
    EXPECT_EQ(sy->setting, c.setting) << c.args;
    EXPECT_EQ(sy->z, c.z) << c.args;
    EXPECT_FLOAT_EQ(sy->cell[0], 50) << c.args;
    EXPECT_FLOAT_EQ(sy->cell[2], 70) << c.args;
    // Angles are stored in radians, while the command and the table use degrees. The middle angle
    // is compared with a constant because it is 90 in every row.
    EXPECT_NEAR(sy->cell[3] * 180 / M_PI, c.alpha, 1e-4) << c.args;
    EXPECT_NEAR(sy->cell[4] * 180 / M_PI, 90, 1e-4) << c.args;
    EXPECT_NEAR(sy->cell[5] * 180 / M_PI, c.gamma, 1e-4) << c.args;
  }
}

TEST_F(SetSymmetryTest, OperatorCounts) {
  struct Case {
    int setting, count;
  };
  // The count belongs to the setting and not to the group number: 146 gives 9 and 518 gives 3, the
  // values of H3 and R3 above. Settings outside the table, such as 0, -1 and 535, give 0.
  const Case kCases[] = {{0, 0},  {-1, 0},  {535, 0},  {1, 1},     {2, 2},    {4, 2},   {5, 4},    {19, 4},
                         {47, 8}, {69, 32}, {139, 32}, {146, 9},   {148, 18}, {167, 36}, {191, 24}, {225, 192},
                         {229, 96}, {230, 96}, {518, 3}, {533, 4}, {531, 2}};
  for (const Case& c : kCases) EXPECT_EQ(symOperatorCount(c.setting), c.count) << c.setting;
}

TEST_F(SetSymmetryTest, CellErrorsChangeNothing) {
  S_OB* x = chains();
  // An array is read as a cell with 3 or 6 values and as transformations with a multiple of 12, so
  // 4 and 13 values fit neither. Number 231 is one past the last of the 230 space groups.
  const Script scripts[] = {
      {"set symmetry a_x.a/1/ca {50.,60.,70.} \"P212121\"\n", "",
       "[2578] select objects for cryst symmetry and molecules for biomt.\n Syntax: \n  set symmetry <os>"},
      {"set symmetry a_x. \"P212121\"\n", "", "[2578] real array not specified.  Syntax: "},
      {"set symmetry a_x. {1.,2.,3.,4.,5.,6.,7.,8.,9.,10.,11.,12.,13.}\n", "",
       "[2579] R_3_or_6cell expected for crystal symmetry, R_12n for biomt\n Syntax:"},
      {"set symmetry a_x. {1.,2.,3.,4.}\n", "", "[2579] R_3_or_6cell expected"},
      {"set symmetry a_x. {50.,60.,70.} \"Q99\"\n", "", " group 'Q99' not found\n Syntax:"},
      {"set symmetry a_x. {50.,60.,70.} 231\n", "", " space group '' not found"},
  };
  CHECK_SCRIPTS(scripts);
  // The object started without a record, so a null pointer here shows that no refused command
  // created one, not even those whose cell was valid and whose group was not.
  EXPECT_EQ(x->symmetry, nullptr);
}

TEST_F(SetSymmetryTest, BiologicalUnitsAppendAndReplace) {
  S_OB* x = chains();
  setLogical("l_info", 1);
  // A transformation takes 12 numbers, so 24 values make two and 12 make one.
  reals("R_two", 24);
  reals("R_one", 12);
  run("set symmetry a_x.a R_two\n");
  EXPECT_EQ(printed, " Info> assigning 2 biological transformations to chains 'A'\n");
  run("set symmetry append a_x.b,c R_one\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> appending 1 biological transformation to chains 'BC'\n");
  ASSERT_NE(x->symmetry, nullptr);
  const S_BIOSY* bio = x->symmetry->bio;
  ASSERT_NE(bio, nullptr);
  ASSERT_EQ(bio->nUnits, 2);
  EXPECT_STREQ(bio->units[0], "A");
  EXPECT_STREQ(bio->units[1], "BC");
  // values holds the index of each unit's first transformation. The first unit takes 0 and 1, so
  // the second starts at 2, and the total is 3.
  EXPECT_EQ(bio->values[0], 0);
  EXPECT_EQ(bio->values[1], 2);
  EXPECT_EQ(bio->nMatrices, 3);
  EXPECT_EQ(bio->matrices[23], 24);  // the last value of the first unit
  EXPECT_EQ(bio->matrices[24], 1);   // the second unit follows it
  EXPECT_EQ(bio->matrices[35], 12);
  // Without append the record starts again.
  run("set symmetry a_x.a,b R_one\n");
  // The pointer is read again because a run without append starts the record anew, and the old
  // address need not stay valid.
  bio = x->symmetry->bio;
  ASSERT_EQ(bio->nUnits, 1);
  EXPECT_STREQ(bio->units[0], "AB");
  EXPECT_EQ(bio->nMatrices, 1);
  // An object selection takes the chains of all its molecules.
  run("set symmetry a_x. R_one\n");
  EXPECT_STREQ(x->symmetry->bio->units[0], "ABC");
  // A new cell drops the biological units.
  run("set symmetry a_x. {50.,60.,70.} \"P1\"\n");
  EXPECT_EQ(x->symmetry->bio, nullptr);
}

TEST_F(SetSymmetryTest, BlankChainChangesNothing) {
  // Molecule c gets the blank chain and b keeps a good one, so the append below selects one of
  // each.
  S_OB* x = chains(' ');
  reals("R_one", 12);
  // This valid run creates the record that the refused append must leave alone.
  run("set symmetry a_x.a R_one\n");
  run("set symmetry append a_x.b,c R_one\n");
  EXPECT_NE(reported.find("illegal or empty chain identifier ' '. Use: set chain <ms> <chain>"), std::string::npos)
      << reported;
  ASSERT_NE(x->symmetry, nullptr);
  // Still one unit: the good chain of b was not added on its own before the blank one of c stopped
  // the command.
  EXPECT_EQ(x->symmetry->bio->nUnits, 1);
  EXPECT_EQ(x->symmetry->bio->nMatrices, 1);
}

// The record holds 12 groups and 64 transformations; a unit beyond them is
// refused and the record stays as it was.
TEST_F(SetSymmetryTest, BiologicalUnitCapacity) {
  S_OB* x = chains();
  reals("R_one", 12);
  // The sizes sit on both sides of the limit of 64: 60 + 5 = 65 must be refused, and 60 + 4 = 64
  // must just fit.
  reals("R_sixty", 60 * 12);
  reals("R_five", 5 * 12);
  reals("R_four", 4 * 12);
  run("set symmetry a_x.a R_sixty\n");
  run("set symmetry append a_x.a R_five\n");
  EXPECT_NE(reported.find("at most 12 groups and 64 transformations; x has 1 and 60"), std::string::npos) << reported;
  // This pointer is used again after the next append, so the test relies on append extending the
  // record in place.
  const S_BIOSY* bio = x->symmetry->bio;
  EXPECT_EQ(bio->nUnits, 1);
  EXPECT_EQ(bio->nMatrices, 60);
  run("set symmetry append a_x.a R_four\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(bio->nMatrices, 64);
  // Index 64 * 12 - 1 = 767 is the last number of the full record, and it must be the 48th and
  // last value of R_four.
  EXPECT_EQ(bio->matrices[64 * 12 - 1], 48);
  run("set symmetry a_x.a R_one\n");
  // One unit from the run above and eleven appends make 12. Repeating molecule a is fine, since
  // each append counts as a new group even for the same chain.
  for (int i = 1; i < 12; i++) run("set symmetry append a_x.a R_one\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(x->symmetry->bio->nUnits, 12);
  run("set symmetry append a_x.a R_one\n");
  EXPECT_NE(reported.find("at most 12 groups"), std::string::npos) << reported;
  EXPECT_EQ(x->symmetry->bio->nUnits, 12);
  // With only 12 of 64 transformations in use, the refusal can come from the group limit alone.
  EXPECT_EQ(x->symmetry->bio->nMatrices, 12);
}

TEST_F(SetSymmetryTest, MapGroup) {
  S_VAMP* m = &sh->vamp[variable("mp", WD_MAP)];
  mapfixture::fillMap(m, 2, 2, 2, 1);
  // The header is read as an array of ints, and the group number is its 23rd word. The pointer is
  // taken once, so the command must write into this same header.
  const int* ispg = static_cast<const int*>(m->fi) + 22;
  const Script scripts[] = {
      {"set symmetry mp 19\n", "", nullptr},
      {"set symmetry mp 231\n", "", "[2580] Group number missing or wrong\n Syntax:"},
      {"set symmetry mp\n", "", "[2580] Group number missing or wrong"},
  };
  CHECK_SCRIPTS(scripts);
  // The value 19 comes from the first script and must outlive the two refusals after it.
  EXPECT_EQ(*ispg, 19);
  // Zero is a valid group number for a map and must not be mistaken for a missing one, which is
  // refused above.
  run("set symmetry mp 0\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(*ispg, 0);
}

TEST_F(SetSymmetryTest, TorsionOrders) {
  // This runs before the test adds an object, so the torsion form has nothing to work on.
  const Script none[] = {{"set symmetry 3\n", "", " Syntax: \n  set symmetry <os>"}};
  CHECK_SCRIPTS(none);
  seltree::addObject("nv", 1, {Mol{"m", {Res{"ala", 1, {"n"}}}}});
  const Script nonVek[] = {{"set symmetry 3\n", "", "[2581] current object is non-VEK\n Syntax:"}};
  CHECK_SCRIPTS(nonVek);
  // The second argument is 0 here and 1 above: this object has the torsion records written below,
  // while the other is refused as non-VEK.
  S_OB* ob = seltree::addObject("v", 0, {Mol{"m", {Res{"ala", 1, {"n", "ca", "c", "o"}}}}});
  S_AT* a[4];
  int k = 0;
  for (S_AT* at = ob->firstMol->firstRes->firstAtom; at && k < 4; at = at->next) a[k++] = at;
  // Later lines index all four entries, so a shorter chain of atoms must stop the test here.
  ASSERT_EQ(k, 4);
  // Free own torsion, free phase, fixed own torsion, free 2-fold torsion.
  const signed char kinds[4] = {1, 0, 1, 2};
  const uint32_t masks[4] = {1, 1, 2, 1};
  for (int i = 0; i < 4; i++) a[i]->vk->tKind = kinds[i], a[i]->vk->tMask = masks[i];
  const Script bad[] = {{"set symmetry 0\n", "", "[2582] You call  \"0\"  a symmetry? (use 1 2 3 6 ...)\n Syntax:"}};
  CHECK_SCRIPTS(bad);
  run("set symmetry 3\n");
  EXPECT_EQ(reported, "");
  // Only atoms with a nonzero kind and mask 1 take the order: the first goes from 1 to 3 and the
  // last from 2 to 3. The phase stays 0 and the fixed torsion stays 1.
  const signed char after[4] = {3, 0, 1, 3};
  for (int i = 0; i < 4; i++) EXPECT_EQ(a[i]->vk->tKind, after[i]) << i;
  // Without a number the order goes back to 1, under the same conditions.
  run("set symmetry\n");
  const signed char reset[4] = {1, 0, 1, 1};
  for (int i = 0; i < 4; i++) EXPECT_EQ(a[i]->vk->tKind, reset[i]) << i;
}

// exact, heavy and pseudo take the orders of each torsion's type; phases
// and torsions outside the mask keep theirs.
TEST_F(SetSymmetryTest, TorsionOrdersOfTheTypes) {
  // The torsion types come from the library, so it has to be loaded before sh->toty is searched.
  ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  ASSERT_NE(sh->toty, nullptr);
  int type = -1;
  for (int i = 0; i < sh->ntoty && i < 400 && type < 0; i++) {
    const S_TOTY& t = sh->toty[i];
    // The orders must be positive, since a kind of 0 marks a phase, and not all equal, or the
    // three keywords could not be told apart. Two of them may still agree.
    if (t.exact > 0 && t.heavy > 0 && t.pseudo > 0 && (t.exact != t.heavy || t.heavy != t.pseudo)) type = i;
  }
  ASSERT_GE(type, 0) << "no torsion type with distinct orders";
  const S_TOTY& t = sh->toty[type];
  S_OB* ob = seltree::addObject("v", 0, {Mol{"m", {Res{"ala", 1, {"n", "ca", "c"}}}}});
  S_AT* a = ob->firstMol->firstRes->firstAtom;
  S_AT* b = a->next;
  S_AT* c = b->next;
  // All three atoms share the type, so only kind and mask decide which of them change.
  for (S_AT* at : {a, b, c}) at->vk->tNum = static_cast<uint16_t>(type), at->vk->tMask = 1;
  a->vk->tKind = 1;
  b->vk->tKind = 0;  // a phase
  c->vk->tKind = 5;
  c->vk->tMask = 2;  // fixed
  struct Case {
    const char* keyword;
    int order;
  };
  const Case kCases[] = {{"heavy", t.heavy}, {"pseudo", t.pseudo}, {"exact", t.exact}};
  // The kinds are not reset between keywords, so each run must replace the order set by the one
  // before, while b and c must come through all three unchanged.
  for (const Case& k : kCases) {
    run((std::string("set symmetry ") + k.keyword + "\n").c_str());
    EXPECT_EQ(reported, "") << k.keyword;
    EXPECT_EQ(a->vk->tKind, k.order) << k.keyword;
    EXPECT_EQ(b->vk->tKind, 0) << k.keyword;
    EXPECT_EQ(c->vk->tKind, 5) << k.keyword;
  }
}

}  // namespace setsymmetry_test
