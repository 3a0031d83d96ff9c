// Tests of tethers and self-tethers through the set and delete commands:
// a built ubiquitin tethered to the read one by the residue pairing, the
// refusals of Cartesian first selections and of one object, the origin and
// one-atom forms, the exact form and its unequal counts, similar and unlike
// residues, methyl hydrogens with and without chirality, and the
// self-tether points from vectors, matrices, targets and coordinates.
#include "engine/objects/commands/tethers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace tethers_test {

// One letter per residue, 76 in all. The expected counts of 76 below rest on this length, with one
// CA per residue.
const char kUbiquitin[] = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

// Each test runs script lines through the shell, then checks two things: the text and i_out that
// the command left, and the tetherTo or tetherPoint fields in the atoms' vk records. Reading the
// records directly catches a command that reports the right count but ties the wrong atoms.
class TethersTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before the shell is used.
    if (HasFatalFailure()) return;
    // Both switches are on because the tests look for Info and Warning lines in the output.
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The assertion leaves only this helper when the object is missing. The failure is recorded, but
  // the calling test runs on.
  void build(const char* sequence, const char* name) {
    run((std::string("build string \"") + sequence + "\" name=\"" + name + "\"\n").c_str());
    ASSERT_NE(object(name), nullptr) << reported;
  }
  // The atom of the object's n-th residue (tree order) with that name.
  S_AT* atom(const char* ob, int residue, const char* name) {
    // Residues are counted from 1 within the first molecule, whatever their own numbers are. An
    // unknown object, a count past the end or an absent name gives nullptr, which most callers
    // dereference at once.
    S_OB* o = object(ob);
    int k = 0;
    for (S_RE* re = o ? o->firstMol->firstRes : nullptr; re; re = re->next)
      if (++k == residue)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  static int tethered(const S_OB* ob) {
    int n = 0;
    // Atoms without a vk record count as untethered, so the sum also works on objects that have
    // none.
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += a->vk && a->vk->tetherTo;
    return n;
  }
  int slotOf(const char* selection) {
    int index = -1;
    // The name table gives selections by index only.
    EXPECT_EQ(fnimna(selection, &index), WD_ASELECTION) << selection;
    // A failed lookup leaves index at -1. The expectation above does not stop the helper, so the
    // check keeps the table from being read at -1.
    return index < 0 ? -1 : sh->vaslat[index].slot;
  }
};

TEST_F(TethersTest, BuiltUbiquitinIsTetheredResidueByResidueToTheReadOne) {
  readUbiquitin();
  build(kUbiquitin, "u1");
  run("set tether a_u1.//ca a_1ubi.//ca\n");
  EXPECT_NE(printed.find(" Info> 76 tethers imposed\n"), std::string::npos) << printed << reported;
  EXPECT_EQ(integer("i_out"), 76);
  S_OB* u1 = object("u1");
  EXPECT_EQ(tethered(u1), 76);
  EXPECT_TRUE(u1->flags & TZ_CHANGED);
  // Every CA points to the CA of the residue of the same number and kind.
  for (S_AT* a = obFirstAtom(u1); a; a = a->next) {
    // Here vk is read without a null check, which relies on each atom of a built object having its
    // record.
    if (!a->vk->tetherTo) continue;
    const S_AT* t = a->vk->tetherTo;
    EXPECT_STREQ(t->name, "ca");
    EXPECT_STREQ(a->re->name, t->re->name);
  }
  // Entries 0 and 1 hold the two sides of the last pairing. Their sizes must agree, since the next
  // command uses them as its own pair.
  EXPECT_EQ(n_slat(LEVEL_ATOM, sh->vaslat[0].slot), 76);
  EXPECT_EQ(n_slat(LEVEL_ATOM, sh->vaslat[1].slot), 76);
  // The out selections themselves as the pair, replacing the tethers.
  run("set tether as_out as2_out only\n");
  EXPECT_EQ(integer("i_out"), 76) << reported;
  EXPECT_EQ(tethered(u1), 76);
  // only replaces: the backbone nitrogens alone remain.
  run("set tether a_u1.//n a_1ubi.//n only\n");
  // If the 76 CA tethers had survived, this count would be i_out plus 76.
  EXPECT_EQ(tethered(u1), integer("i_out"));
  EXPECT_GT(integer("i_out"), 70);
}

TEST_F(TethersTest, NonVekFirstSelectionsAndOneObjectAreRefused) {
  readUbiquitin();
  build("MQI", "p");
  // The refusals of a non-VEK object share one text, so the bracketed number tells which form
  // refused: one selection or the residue form, a single target atom, or a pairing of many atoms.
  const testscript::Script scripts[] = {
      {"set tether a_1ubi.//ca\n", "", "[2618] can not tether a non-VEK object"},
      {"set tether a_1ubi.//ca a_p.//ca residue\n", "", "[2618] can not tether a non-VEK object"},
      {"set tether a_1ubi.//ca a_p./2/ca\n", "", "[2619] can not tether a non-VEK object"},
      {"set tether a_1ubi.//ca a_p.//ca\n", "", "[2620] can not tether a non-VEK object"},
      {"set tether a_p.//ca a_p.//c\n", "", "[2620a] can not set tether between atoms of the same object a_p."},
      {"set tether\n", "", "[2616] at least one selection is required in this command"},
      {"set tether a_p.//zz\n", "", "[2617] empty 1st selection"},
      {"set tether a_p.//ca a_1ubi.//zz\n", "", "[2617] the 2nd selection is empty"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(tethered(object("p")), 0);
  // A single target atom of the same object: each pair refused with the
  // warning, none made.
  run("set tether a_p.//ca a_p./1/c\n");
  EXPECT_EQ(tethered(object("p")), 0);
  size_t warnings = 0;
  // Stepping one character past each hit keeps the search from finding the same warning again.
  for (size_t at = 0; (at = reported.find("forbidden tether: two atoms reside in the same object", at)) != std::string::npos;
       at++)
    warnings++;
  // MQI has three CA atoms, and each one is refused separately against the C of residue 1.
  EXPECT_EQ(warnings, 3u) << reported;
  EXPECT_NE(printed.find(" Info> 0 tethers imposed\n"), std::string::npos) << printed;
}

TEST_F(TethersTest, OneSelectionTethersToTheOriginAndOneAtomTakesAll) {
  readUbiquitin();
  build("AGA", "p");
  run("set tether a_p.//ca\n");
  EXPECT_NE(reported.find(" Warning> [309] tethering to the origin..\n"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_out"), 3);
  // The last of the shell's origin atoms is the one that stands at 0,0,0.
  const S_AT* origin = &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  EXPECT_EQ(atom("p", 3, "ca")->vk->tetherTo, origin);
  // A sum of squares is exactly zero only when all three coordinates are zero.
  EXPECT_EQ(origin->x * origin->x + origin->y * origin->y + origin->z * origin->z, 0.0);
  // Without the word only, a new target still takes the place of the old one, because an atom
  // holds a single tetherTo pointer.
  run("set tether a_p.//ca a_1ubi./5/ca\n");
  EXPECT_NE(reported.find(" Warning> [310] tethering to  "), std::string::npos) << printed;
  EXPECT_EQ(integer("i_out"), 3);
  EXPECT_EQ(atom("p", 3, "ca")->vk->tetherTo->re->number, 5);
}

TEST_F(TethersTest, ExactPairsInOrderAndRefusesUnequalCounts) {
  build("AAAAA", "p");
  build("AAAA", "q");
  // In exact mode the k-th atoms of both selections pair whatever their residue numbers: residues
  // 2, 3, 4, 5 of p go to 1, 2, 3, 4 of q.
  run("set tether a_p./2:5/ca a_q.//ca exact\n");
  EXPECT_EQ(integer("i_out"), 4) << printed << reported;
  EXPECT_EQ(atom("p", 1, "ca")->vk->tetherTo, nullptr);
  EXPECT_EQ(atom("p", 2, "ca")->vk->tetherTo, atom("q", 1, "ca"));
  EXPECT_EQ(atom("p", 5, "ca")->vk->tetherTo, atom("q", 4, "ca"));
  // The pairing refuses unequal atom counts in exact mode: nothing changes.
  const struct {
    const char* line;
    const char* counts;
  } unequal[] = {{"set tether a_p.//ca a_q.//ca exact\n", "(5 and 4)"},
                 {"set tether a_p./1:2/ca a_q./1:3/ca exact only\n", "(2 and 3)"}};
  for (const auto& c : unequal) {
    run(c.line);
    EXPECT_NE(reported.find(std::string("[1588] number of atoms ") + c.counts + " in   exact   mode must be equal"),
              std::string::npos)
        << reported;
    EXPECT_NE(reported.find(" Warning> [311] no tethers imposed\n"), std::string::npos) << reported;
    // The four tethers of the first command survive both refusals. The second line carries only,
    // so this also shows that unequal counts are refused before old tethers are cleared.
    EXPECT_EQ(tethered(object("p")), 4);
  }
}

TEST_F(TethersTest, SimilarResiduesTetherAllNamesUnlikeOnlyTheBackbone) {
  build("ADA", "d");
  build("ANA", "n");
  // D and N pair: side-chain atoms of the same name follow the backbone.
  run("set tether a_d./2 a_n./2\n");
  EXPECT_GT(integer("i_out"), 6) << printed << reported;
  EXPECT_EQ(atom("d", 2, "cg")->vk->tetherTo, atom("n", 2, "cg"));
  EXPECT_EQ(atom("d", 2, "od1")->vk->tetherTo, atom("n", 2, "od1"));
  // Asparagine has no od2, so this atom finds no partner of its name and stays free although its
  // residue is paired.
  EXPECT_EQ(atom("d", 2, "od2")->vk->tetherTo, nullptr);

  build("AGA", "g");
  build("AWA", "w");
  // Residues of different numbers do not pair at all.
  run("set tether a_g./2 a_w./3\n");
  EXPECT_NE(reported.find(" Warning> [311] no tethers imposed\n"), std::string::npos) << printed;
  EXPECT_EQ(tethered(object("g")), 0);
  // Paired by hand, G against W keeps to the backbone names.
  run("as1 = a_g./2\nas2 = a_w./2\n");
  int s1 = slotOf("as1"), s2 = slotOf("as2");
  S_AT* a = fnNextAtom(nullptr, s1);
  S_AT* b = fnNextAtom(nullptr, s2);
  ASSERT_TRUE(a && b);
  int count = 0;
  // Both atom pointers are passed by address and moved on past the paired residue. Each selection
  // holds a single residue, so both end as nullptr.
  ASSERT_EQ(tetherTwoRes(&a, &b, s1, s2, 0, 0, &count, 0, 0, 0), 1);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  int backbone = 0;
  for (S_AT* x = residueAtoms(atom("g", 2, "ca")->re); x && x->re == atom("g", 2, "ca")->re; x = x->next) {
    if (!x->vk->tetherTo) continue;
    backbone++;
    // The commas around the name force a whole-entry match; without them "c" would also be found
    // inside "ca".
    EXPECT_TRUE(std::strstr(",ca,c,n,o,ha,hn,", (std::string(",") + x->name + ",").c_str())) << x->name;
    EXPECT_STREQ(x->vk->tetherTo->name, x->name);
  }
  // No atom of g had a tether before this call, so the atoms found in the walk must equal the
  // count the call gave back.
  EXPECT_EQ(count, backbone);
  EXPECT_GE(count, 5);
  // Exact mode wants as many atoms on the second side.
  run("as3 = a_w./2/n,ca\n");
  // The earlier call used up both pointers, so they are fetched again.
  a = fnNextAtom(nullptr, s1);
  b = fnNextAtom(nullptr, slotOf("as3"));
  ASSERT_TRUE(a && b);
  // The whole glycine stands against two atoms, n and ca, and with the exact argument set to 1 the
  // call returns 0.
  EXPECT_EQ(tetherTwoRes(&a, &b, s1, slotOf("as3"), 0, 0, &count, 1, 0, 0), 0);
}

TEST_F(TethersTest, MethylHydrogensFollowUnlessChiral) {
  build("AAA", "p");
  build("AAA", "q");
  run("set tether a_p./3/cb a_q./3/cb hydrogen\n");
  // One selected carbon gives four tethers: cb itself and its three hydrogens.
  EXPECT_EQ(integer("i_out"), 4) << printed << reported;
  for (const char* h : {"hb1", "hb2", "hb3"}) EXPECT_EQ(atom("p", 3, h)->vk->tetherTo, atom("q", 3, h)) << h;
  run("set tether a_p./3/ca a_q./3/ca hydrogen\n");
  EXPECT_EQ(integer("i_out"), 2);  // the alpha hydrogen too
  // The tethers are wiped by hand so that the null check at the end can only reflect the last
  // command.
  for (S_AT* a = obFirstAtom(object("p")); a; a = a->next) a->vk->tetherTo = nullptr;
  // Marking the target's carbon alone is enough: the next command ties cb and leaves its hydrogens
  // out, so i_out falls from 4 to 1.
  atom("q", 3, "cb")->stereo |= 1;
  run("set tether a_p./3/cb a_q./3/cb hydrogen\n");
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(atom("p", 3, "hb1")->vk->tetherTo, nullptr);
}

TEST_F(TethersTest, SelfTetherPoints) {
  build("AAA", "p");
  const testscript::Script errors[] = {
      {"set selftether a_p./3/ca {1.,2.}\n", "", " wrong coordinate vector n=2 (expected {x,y,z})"},
  };
  CHECK_SCRIPTS(errors);
  run("set selftether a_p./3/ca {1.,2.,3.}\n");
  EXPECT_NE(printed.find(" Info> 1 selftethers set in 1 object \n"), std::string::npos) << printed << reported;
  const float* point = atom("p", 3, "ca")->vk->tetherPoint;
  EXPECT_EQ(point[0], 1.f);
  EXPECT_EQ(point[2], 3.f);
  // The values fill the matrix row by row, giving the points 4,5,6 and 7,8,9.
  matrix("M", 2, 3, {4, 5, 6, 7, 8, 9});
  run("set selftether a_p./3/n,ca,c M\n");
  EXPECT_NE(reported.find(" Warning> too many atoms for matrix. 3 vs 2\n"), std::string::npos) << printed;
  // Rows go to the selected atoms in order: n takes the first, ca the second, replacing its
  // earlier 1,2,3, and c is left without one.
  EXPECT_EQ(atom("p", 3, "n")->vk->tetherPoint[0], 4.f);
  EXPECT_EQ(atom("p", 3, "ca")->vk->tetherPoint[2], 9.f);
  EXPECT_EQ(atom("p", 3, "c")->vk->tetherPoint[0], 0.f);
  // Without a selection: the whole current object.
  run("set selftether M\n");
  EXPECT_NE(reported.find(" Warning> too many atoms for matrix. 35 vs 2\n"), std::string::npos) << reported;
  matrix("M2", 2, 2, {1, 2, 3, 4});
  run("set selftether a_p./3/c M2\n");
  // The number of columns is what is refused here; a row must hold x, y and z.
  EXPECT_NE(reported.find(" wrong coordinate matrix [2,2] (expected [n,3])"), std::string::npos) << reported;
  // Own coordinates, only clearing the rest of the object.
  S_AT* c = atom("p", 3, "c");
  run("set selftether a_p./3/c only\n");
  // The point is stored in single precision, so the coordinate is rounded the same way before the
  // exact comparison.
  EXPECT_EQ(c->vk->tetherPoint[1], static_cast<float>(c->y));
  EXPECT_EQ(atom("p", 3, "n")->vk->tetherPoint[0], 0.f);
  run("delete selftether a_p./3/c\n");
  EXPECT_NE(printed.find(" Info> 1 selftethers cleared in 1 object \n"), std::string::npos) << printed << reported;
  run("delete selftether a_p.\n");
  // Nothing is left to clear: only had removed the other points and the previous delete took the
  // one on c. The object is still counted.
  EXPECT_NE(printed.find(" Info> 0 selftethers cleared in 1 object \n"), std::string::npos) << printed;
}

TEST_F(TethersTest, SelfTetherFromTargets) {
  build("AAA", "p");
  build("AAA", "q");
  // Only ca has a tether target, so of the two selected atoms one gets a point, copied from the
  // target's position, and c is passed over.
  run("set tether a_p./3/ca a_q./3/ca exact\nset selftether a_p./3/ca,c tether\n");
  EXPECT_NE(printed.find(" Info> 1 selftethers set in 1 object \n"), std::string::npos) << printed << reported;
  EXPECT_EQ(atom("p", 3, "ca")->vk->tetherPoint[0], static_cast<float>(atom("q", 3, "ca")->x));
  EXPECT_EQ(atom("p", 3, "c")->vk->tetherPoint[0], 0.f);
}

TEST_F(TethersTest, AppendExtendsToTheOneHeavyNeighbourWithAll) {
  build("AAA", "p");
  build("AAA", "q");
  run("set tether append a_p./3\n");
  EXPECT_NE(reported.find("[3909] no tethers found in p"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 0);
  run("set tether a_p./3/cb a_q./3/cb\nset tether append a_p./3/cb\n");
  EXPECT_NE(printed.find(" Info> 0 additional tethers imposed\n"), std::string::npos) << printed << reported;
  // The one heavy neighbour of cb is ca on both sides, so the tether spreads from cb to ca;
  // without all, the same line added none.
  run("set tether append all a_p./3/cb\n");
  EXPECT_NE(printed.find(" Info> 1 additional tether imposed\n"), std::string::npos) << printed << reported;
  EXPECT_EQ(atom("p", 3, "ca")->vk->tetherTo, atom("q", 3, "ca"));
  // The methyl carbon's hydrogens are three: no single one to follow.
  run("set tether append a_p./3/hb1,hb2,hb3\n");
  EXPECT_EQ(integer("i_out"), 0);
  run("set tether append all a_p./3/cb mute\n");
  // Info lines are switched on in SetUp, so the missing line is the work of mute.
  EXPECT_EQ(printed.find("additional"), std::string::npos) << printed;
}

TEST_F(TethersTest, ResidueFormReplacesTheTethersOfEachResidue) {
  build("ADA", "p");
  build("ANA", "q");
  // All three CA atoms start on the same target, q's residue 3, so any tether the residue form
  // replaces is seen to move.
  run("set tether a_p.//ca a_q./3/ca\n");
  run("set tether a_p./1:2 a_q./1:2 residue\n");
  EXPECT_EQ(atom("p", 1, "ca")->vk->tetherTo, atom("q", 1, "ca"));
  EXPECT_EQ(atom("p", 2, "cg")->vk->tetherTo, atom("q", 2, "cg"));
  EXPECT_EQ(atom("p", 3, "ca")->vk->tetherTo, atom("q", 3, "ca"));  // not in the form's residues
  run("set tether a_p.//ca residue\n");
  EXPECT_NE(reported.find(" need two selections"), std::string::npos) << reported;
}

}  // namespace tethers_test
