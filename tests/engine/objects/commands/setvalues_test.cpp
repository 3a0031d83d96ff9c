// Tests of the set forms for plain values through the command loop on 1ubi
// and its tethered VEK copy: b-factors and tether weights, occupancies,
// stick radii, areas, resolutions, chirality flags, chain symbols, headers
// and comments, with their size and range refusals changing nothing.
#include "engine/objects/commands/setvalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/atomextra.h"  // atom_exradius
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace setvalues_test {

class SetValuesTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    readUbiquitin();
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // Residue k (from 1) of the first molecule of the object.
  static S_RE* residue(const char* ob, int k) {
    S_OB* o = object(ob);
    S_RE* re = o && o->firstMol ? o->firstMol->firstRes : nullptr;
    while (re && --k > 0) re = re->next;
    return re;
  }
  static std::vector<S_AT*> atoms(const char* ob, int k) {
    std::vector<S_AT*> v;
    S_RE* re = residue(ob, k);
    for (S_AT* a = re ? residueAtoms(re) : nullptr; a && a->re == re; a = a->next) v.push_back(a);
    return v;
  }
  static S_AT* atom(const char* ob, int k, const char* name) {
    for (S_AT* a : atoms(ob, k))
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  static std::vector<float> bfactors(const char* ob, int first, int last) {
    std::vector<float> v;
    for (int k = first; k <= last; k++)
      for (S_AT* a : atoms(ob, k)) v.push_back(a->bfac);
    return v;
  }
  // The error expected of line, or none.
  void expectReported(const char* error, const char* line) {
    if (error) {
      EXPECT_NE(reported.find(error), std::string::npos) << line << reported;
    } else {
      EXPECT_EQ(reported, "") << line;
    }
  }
  // The tethered VEK copy "n" of 1ubi.
  S_OB* convertUbiquitin() {
    run("convert a_1ubi. tether \"n\"\n");
    S_OB* n = object("n");
    EXPECT_TRUE(n && n->type == 0) << reported;
    return n && n->type == 0 ? n : nullptr;
  }
};

// A residue-level array gives each residue's value to all its atoms and
// counts the atoms; an array of another length changes nothing.
TEST_F(SetValuesTest, BfactorResidueArraySpreadsOverAtoms) {
  const std::vector<float> before = bfactors("1ubi", 1, 11);
  run("set bfactor a_1ubi.a/1:10 {1.,2.,3.}\n");
  EXPECT_NE(reported.find("[2635] non-matching sizes of b-factor residue array (3 elements) and residue selection "
                          "(10 elements)"),
            std::string::npos)
      << reported;
  EXPECT_EQ(bfactors("1ubi", 1, 11), before);
  run("set bfactor a_1ubi.a/1:10 {1.,2.,3.,4.,5.,6.,7.,8.,9.,10.}\n");
  EXPECT_EQ(reported, "");
  int n = 0;
  for (int k = 1; k <= 10; k++)
    for (S_AT* a : atoms("1ubi", k)) {
      EXPECT_FLOAT_EQ(a->bfac, static_cast<float>(k)) << k << " " << a->name;
      n++;
    }
  EXPECT_EQ(integer("i_out"), n);
  EXPECT_NE(printed.find(" Info> " + std::to_string(n) + " bfactor(s) re-set\n"), std::string::npos) << printed;
  const std::vector<float> eleven = bfactors("1ubi", 11, 11);
  EXPECT_TRUE(std::equal(eleven.begin(), eleven.end(), before.end() - eleven.size()));
}

// Without objects nothing is checked and nothing counted.
TEST_F(SetValuesTest, BfactorWithoutObjects) {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  setInteger("i_out", 5);
  run("set bfactor {1.,2.}\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 0);
}

// Atom-level arrays go one value per atom in order; a number sets all; no
// value at all gives the syntax.
TEST_F(SetValuesTest, BfactorAtomsAndNumbers) {
  struct Case {
    const char* line;
    const char* error;
    float n, ca;
  } cases[] = {
      {"set bfactor a_1ubi.a/1/n,ca {7.,8.}\n", nullptr, 7, 8},
      {"set bfactor a_1ubi.a/1/n,ca {1.,2.,3.}\n",
       "[2635] non-matching sizes of b-factor array (3 elements) and atom selection (2 elements)", 7, 8},
      {"set bfactor a_1ubi.a/1/n,ca 4.5\n", nullptr, 4.5, 4.5},
      {"set bfactor a_1ubi.a/1/n,ca\n", "[2636] Syntax: set bfactor <selection> {r|R}", 4.5, 4.5},
  };
  for (const Case& c : cases) {
    run(c.line);
    expectReported(c.error, c.line);
    EXPECT_FLOAT_EQ(atom("1ubi", 1, "n")->bfac, c.n) << c.line;
    EXPECT_FLOAT_EQ(atom("1ubi", 1, "ca")->bfac, c.ca) << c.line;
  }
}

// set weight with a residue array writes the tether targets of the VEK
// copy, leaving the copy's own atoms alone.
TEST_F(SetValuesTest, WeightGoesToTetherTargets) {
  S_OB* n = convertUbiquitin();
  ASSERT_NE(n, nullptr);
  S_AT* ca = atom("n", 2, "ca");
  ASSERT_TRUE(ca && ca->vk && ca->vk->tetherTo);
  const float own = ca->bfac;
  run("set weight a_n.a/1:3 {1.,2.,3.}\n");
  EXPECT_FLOAT_EQ(ca->vk->tetherTo->bfac, 2.0f);
  EXPECT_EQ(ca->bfac, own);
  EXPECT_NE(printed.find(" tether weight(s) re-set\n"), std::string::npos) << printed;
}

// Occupancies: a number is stored unchecked, an array value outside [0,1]
// warns and is stored, a length mismatch changes nothing.
TEST_F(SetValuesTest, Occupancies) {
  struct Case {
    const char* line;
    const char* error;
    bool warns;
    float n, ca;
  } cases[] = {
      {"set occupancy a_1ubi.a/1/n,ca 1.2\n", nullptr, false, 1.2f, 1.2f},
      {"set occupancy a_1ubi.a/1/n,ca {0.5,1.2}\n", nullptr, true, 0.5f, 1.2f},
      {"set occupancy a_1ubi.a/1:4/n,ca {0.3}\n",
       "[2638] non-matching sizes of occupancy array (1 elements) and atom selection (8 elements)", false, 0.5f, 1.2f},
      {"set occupancy a_1ubi.a/1/n,ca\n", "[2639] Syntax: set occupancy <selection> {r|R}", false, 0.5f, 1.2f},
  };
  for (const Case& c : cases) {
    run(c.line);
    if (c.error) expectReported(c.error, c.line);
    EXPECT_EQ(reported.find(" Warning> [315] occupancy must be a real [0,1], not 1.200000\n") != std::string::npos,
              c.warns)
        << c.line << reported;
    EXPECT_FLOAT_EQ(atom("1ubi", 1, "n")->occ, c.n) << c.line;
    EXPECT_FLOAT_EQ(atom("1ubi", 1, "ca")->occ, c.ca) << c.line;
  }
  run("set occupancy a_1ubi.a/1/n,ca 1.\n");
  EXPECT_EQ(integer("i_out"), 2);
}

// Stick radii: residues store hundredths, atoms their extra radius; the
// range [0,1.5] is checked, an array stops at its first bad value.
TEST_F(SetValuesTest, StickRadii) {
  struct Case {
    const char* line;
    const char* error;
    int r1, r2, r3;
  } cases[] = {
      {"set xstick a_1ubi.a/1:3 0.3\n", nullptr, 30, 30, 30},
      {"set stick a_1ubi.a/1:3 1.5\n", nullptr, 150, 150, 150},
      {"set xstick a_1ubi.a/1:3 1.51\n", "[2637] xstick radius must be a real [0,1.5], not 1.510000", 150, 150, 150},
      {"set xstick a_1ubi.a/1:3 -0.1\n", "[2637] xstick radius must be a real [0,1.5], not -0.100000", 150, 150,
       150},
      {"set xstick a_1ubi.a/1:3 {0.1,0.2}\n",
       "[2638] non-matching sizes of xstick radii array (2 elements) and atom selection (3 elements)", 150, 150, 150},
      {"set xstick a_1ubi.a/1:3 {0.1,2.,0.2}\n", "[2637] xstick radius must be a real [0,1.5], not 2.000000", 10,
       150, 150},
      {"set xstick a_1ubi.a/1:3 {0.4,0.5,0.6}\n", nullptr, 40, 50, 60},
  };
  for (const Case& c : cases) {
    run(c.line);
    expectReported(c.error, c.line);
    EXPECT_EQ(residue("1ubi", 1)->stickRadius, c.r1) << c.line;
    EXPECT_EQ(residue("1ubi", 2)->stickRadius, c.r2) << c.line;
    EXPECT_EQ(residue("1ubi", 3)->stickRadius, c.r3) << c.line;
  }
  EXPECT_EQ(integer("i_out"), 3);
  run("set xstick a_1ubi.a/4/ca 0.7\n");
  EXPECT_FLOAT_EQ(atom_exradius(atom("1ubi", 4, "ca")), 0.7f);
  EXPECT_EQ(residue("1ubi", 4)->stickRadius, 0);
}

// Areas: a residue selection zeroes every atom and gives the first the
// value; negative array values are refused there but taken on atoms, and
// an atom array used up gives 0.
TEST_F(SetValuesTest, Areas) {
  for (S_AT* a : atoms("1ubi", 2)) a->area = 9;
  run("set area a_1ubi.a/1:2 {4.,5.}\n");
  std::vector<S_AT*> r2 = atoms("1ubi", 2);
  EXPECT_FLOAT_EQ(r2[0]->area, 5.0f);
  for (size_t k = 1; k < r2.size(); k++) EXPECT_EQ(r2[k]->area, 0.0f) << r2[k]->name;
  EXPECT_NE(printed.find(" Info> 2 accessible residue areas are set\n"), std::string::npos) << printed;

  run("set area a_1ubi.a/1:2 {4.,-1.}\n");
  EXPECT_NE(reported.find("[2573] negative area. Min area=-1.00. Check Area( rs_ type) for the max values"),
            std::string::npos)
      << reported;
  EXPECT_FLOAT_EQ(r2[0]->area, 5.0f);

  run("set area a_1ubi.a/1/n,ca,c {-1.,2.}\n");
  EXPECT_EQ(reported, "");
  EXPECT_FLOAT_EQ(atom("1ubi", 1, "n")->area, -1.0f);
  EXPECT_FLOAT_EQ(atom("1ubi", 1, "ca")->area, 2.0f);
  EXPECT_FLOAT_EQ(atom("1ubi", 1, "c")->area, 0.0f);

  // A residue array used up gives the single value, 0 by default.
  atoms("1ubi", 5)[0]->area = 9;
  run("set area a_1ubi.a/4:5 {3.}\n");
  EXPECT_FLOAT_EQ(atoms("1ubi", 4)[0]->area, 3.0f);
  EXPECT_EQ(atoms("1ubi", 5)[0]->area, 0.0f);

  run("set area a_1ubi.a/3 7.\n");
  EXPECT_NE(printed.find(" Info> 1 accessible residue areas are set to 7.00\n"), std::string::npos) << printed;
  run("set area 7.\n");
  EXPECT_NE(reported.find("[2570] wrong arguments of  set  command"), std::string::npos) << reported;
}

// With tether the atom-level areas go to the tether targets.
TEST_F(SetValuesTest, TetherAreaRadii) {
  ASSERT_NE(convertUbiquitin(), nullptr);
  S_AT* ca = atom("n", 1, "ca");
  ASSERT_TRUE(ca && ca->vk && ca->vk->tetherTo);
  ca->area = 0;
  run("set area a_n.a/1/ca {0.8} tether\n");
  EXPECT_FLOAT_EQ(ca->vk->tetherTo->area, 0.8f);
  EXPECT_EQ(ca->area, 0.0f);
  EXPECT_NE(printed.find(" Info> 1 flat area tether radii are set\n"), std::string::npos) << printed;
  run("set area a_n.a/1/ca {0.6} pharmacophore\n");
  EXPECT_FLOAT_EQ(ca->vk->tetherTo->area, 0.6f);
  EXPECT_NE(printed.find(" Info> 1 pharmacophore tolerance area radii set\n"), std::string::npos) << printed;
  run("set area a_n.a/1/ca {0.4}\n");
  EXPECT_FLOAT_EQ(ca->area, 0.4f);
  EXPECT_FLOAT_EQ(ca->vk->tetherTo->area, 0.6f);
}

TEST_F(SetValuesTest, Resolutions) {
  S_OB* u = object("1ubi");
  const float before = u->resolution;
  struct Case {
    const char* line;
    const char* error;
    float value;
  } cases[] = {
      {"set resolution a_1ubi. 2.5\n", nullptr, 2.5f},
      {"set resolution a_1ubi. {1.,2.}\n",
       "[2635] non-matching sizes of resolution array (2 elements) and object selection (1 elements)", 2.5f},
      {"set resolution a_1ubi. {1.25}\n", nullptr, 1.25f},
      {"set resolution 3.\n", " Syntax:\n set resolution os_ {r_|R_}\n", 1.25f},
      {"set resolution a_1ubi.\n", " Syntax:\n set resolution os_ {r_|R_}\n", 1.25f},
  };
  EXPECT_NE(before, 1.25f);
  for (const Case& c : cases) {
    run(c.line);
    expectReported(c.error, c.line);
    EXPECT_FLOAT_EQ(u->resolution, c.value) << c.line;
  }
}

// Forced flags replace the chirality bits and clear 0x40; geometry gives
// every non-glycine alpha carbon of the VEK copy the same flag.
TEST_F(SetValuesTest, ChiralFlags) {
  S_AT* ca1 = atom("1ubi", 1, "ca");
  ca1->stereo = 0x40 | 0x3;
  run("set chiral a_1ubi.a/1/ca 1\n");
  EXPECT_EQ(ca1->stereo, 1u);
  run("set chiral a_1ubi.a/1/ca 4\n");
  EXPECT_NE(reported.find("chiral flag value 4 out of range 0 to 3"), std::string::npos) << reported;
  EXPECT_EQ(ca1->stereo, 1u);
  run("set chiral\n");
  EXPECT_NE(reported.find(" Syntax:\n set chiral as_ 0|1|2|3 # force it\n"), std::string::npos) << reported;
  // The X-ray object is not a VEK-object: no assignment.
  run("set chiral a_1ubi.a/2/ca\n");
  EXPECT_EQ(atom("1ubi", 2, "ca")->stereo & 3u, 0u);

  ASSERT_NE(convertUbiquitin(), nullptr);
  run("set chiral a_n.a/*/ca 0\n");
  run("set chiral a_n.a/*/ca\n");
  unsigned seen = 0;
  int flagged = 0;
  for (int k = 1; k <= 76; k++) {
    S_AT* ca = atom("n", k, "ca");
    ASSERT_NE(ca, nullptr) << k;
    const unsigned f = ca->stereo & 3u;
    if (!std::strcmp(ca->re->name, "gly")) {
      EXPECT_EQ(f, 0u) << k;
      continue;
    }
    EXPECT_NE(f, 0u) << k;
    seen |= 1u << f;
    flagged++;
  }
  EXPECT_TRUE(seen == 2u || seen == 4u) << seen;
  EXPECT_NE(printed.find(" Info> " + std::to_string(flagged) + " chiral flags re-set\n"), std::string::npos)
      << printed;
}

// A carbon with two methyl-coded neighbours is left as it was.
TEST_F(SetValuesTest, ChiralSkipsTwoMethyls) {
  ASSERT_NE(convertUbiquitin(), nullptr);
  S_AT* cb = nullptr;  // valine's beta carbon: ca, cg1, cg2, hb
  for (int k = 1; k <= 76 && !cb; k++)
    if (S_RE* re = residue("n", k); re && !std::strcmp(re->name, "val")) cb = atom("n", k, "cb");
  ASSERT_NE(cb, nullptr);
  int methyls = 0;
  for (S_AT** p = cb->nb; p && *p; p++) methyls += atomCode(*p) == 111;
  ASSERT_EQ(methyls, 2) << "valine's gamma carbons are expected to carry the methyl code";
  cb->stereo &= ~3u;
  run("set chiral a_n.a/*/cb\n");
  EXPECT_EQ(cb->stereo & 3u, 0u);
}

TEST_F(SetValuesTest, ChainSymbols) {
  struct Case {
    const char* line;
    const char* info;
    char chain;
  } cases[] = {
      {"set chain a_1ubi.a \"b\"\n", " Info> chain symbol for 1 molecule  set to 'b'. Select by a_Cb\n", 'b'},
      {"set chain a_1ubi.a \" \"\n", " Info> chain symbol for 1 molecule  set to ' '. Select by a_C_\n", ' '},
      {"set chain a_1ubi.a \"xyz\"\n", " Info> chain symbol for 1 molecule  set to 'x'. Select by a_Cx\n", 'x'},
      // The selection first: the same form.
      {"set a_1ubi.a chain \"q\"\n", " Info> chain symbol for 1 molecule  set to 'q'. Select by a_Cq\n", 'q'},
      {"set a_1ubi.a chain \"\"\n", " Info> chain symbol for 1 molecule  set to ' '. Select by a_C_\n", ' '},
      {"set a_1ubi.a chain \"xyz\"\n", " Info> chain symbol for 1 molecule  set to 'x'. Select by a_Cx\n", 'x'},
  };
  for (const Case& c : cases) {
    run(c.line);
    EXPECT_EQ(reported, "") << c.line;
    EXPECT_EQ(printed, c.info) << c.line;
    EXPECT_EQ(object("1ubi")->firstMol->chain, c.chain) << c.line;
  }
  run("set chain a_1ubi.a\n");
  EXPECT_NE(reported.find("[2570] wrong arguments of  set  command"), std::string::npos) << reported;
  EXPECT_EQ(object("1ubi")->firstMol->chain, 'x');
  run("set chain a_1ubi.* \"w\"\n");
  EXPECT_NE(printed.find(" molecules set to 'w'. Select by a_Cw\n"), std::string::npos) << printed;
}

TEST_F(SetValuesTest, Headers) {
  S_OB* u = object("1ubi");
  run("set header a_1ubi. \"first\"\n");
  EXPECT_STREQ(u->extText, "first");
  EXPECT_EQ(printed, " Info> header set to 1 object(s)\n");
  sh->cuob = u;
  run("set header \"second\"\n");
  EXPECT_STREQ(u->extText, "second");
  run("set header\n");
  EXPECT_EQ(u->extText, nullptr);
}

// Object comments replace or append without a separator; atom comments set
// the alternate location; other levels and missing strings are refused.
TEST_F(SetValuesTest, SelectionComments) {
  S_OB* u = object("1ubi");
  struct Case {
    const char* line;
    const char* error;
    const char* remark;
  } cases[] = {
      {"set comment a_1ubi. \"abc\"\n", nullptr, "abc"},
      {"set comment a_1ubi. \"def\" append\n", nullptr, "abcdef"},
      {"set comment a_1ubi. \"g\" append\n", nullptr, "abcdefg"},
      {"set comment a_1ubi. \"new\"\n", nullptr, "new"},
      {"set comment a_1ubi.\n", "[2656] string not specified; use: set comment os_ s_comment", "new"},
      {"set comment a_1ubi.a/1 \"x\"\n", "[2657] use OBJECT or ATOM selection: set comment {os_|as_} s_comment",
       "new"},
      {"set comment \"x\"\n", "[2660] Use: set comment { os_ | as_ | seq_ } s_comment", "new"},
  };
  for (const Case& c : cases) {
    run(c.line);
    expectReported(c.error, c.line);
    EXPECT_STREQ(u->remark, c.remark) << c.line;
  }
  run("set comment a_1ubi.a/2/ca,cb \"B\"\n");
  EXPECT_EQ(atom("1ubi", 2, "ca")->altLoc, 'B');
  EXPECT_EQ(atom("1ubi", 2, "cb")->altLoc, 'B');
  EXPECT_NE(atom("1ubi", 2, "n")->altLoc, 'B');
  run("set comment a_1ubi.a/2/ca \"\"\n");
  EXPECT_EQ(atom("1ubi", 2, "ca")->altLoc, ' ');

  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" name=\"u2\" mute\n").c_str());
  ASSERT_NE(object("u2"), nullptr) << reported;
  run("set comment a_*. \"both\"\n");
  EXPECT_NE(reported.find("[2658] select ONE object: set comment os_ s_comment"), std::string::npos) << reported;
  EXPECT_STREQ(u->remark, "new");
}

TEST_F(SetValuesTest, AppendObjRemarkCreatesAndExtends) {
  S_OB* u = object("1ubi");
  free(u->remark);
  u->remark = nullptr;
  EXPECT_EQ(appendObjRemark(u, "ab"), 1);
  EXPECT_EQ(appendObjRemark(u, ""), 1);
  EXPECT_EQ(appendObjRemark(u, "cd"), 1);
  EXPECT_STREQ(u->remark, "abcd");
}

TEST_F(SetValuesTest, SequenceComments) {
  S_VASE& s = sh->vase[variable("sqc", WD_SEQUENCE)];
  s.length = 4;
  s.se = strdup("MKTA");
  run("s_note = \"\"\n");
  setString("s_note", "one\ntwo");
  run("set comment sqc s_note\n");
  ASSERT_NE(s.de, nullptr) << reported;
  EXPECT_STREQ(s.de, "one two");
  run("set comment sqc \"+\" append\n");
  EXPECT_STREQ(s.de, "one two+");
  run("set comment sqc\n");
  EXPECT_NE(reported.find("[2659] string not specified; use: set comment seq_ s_comment"), std::string::npos)
      << reported;
  EXPECT_STREQ(s.de, "one two+");
}

// Line 0 is the comment; lines 1 to 3 are blank-filled annotations cut at
// the alignment's length; other lines are refused.
TEST_F(SetValuesTest, AlignmentComments) {
  S_VAAL& al = sh->vaal[variable("alc", WD_ALIGNMENT)];
  al.length = 6;
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"set comment alc 0 \"note\"\n", nullptr},
      {"set comment alc 0 \"more\" append\n", nullptr},
      {"set comment alc 1 \"HHH\"\n", nullptr},
      {"set comment alc 2 \"EEEEEEEEE\"\n", nullptr},
      {"set comment alc 4 \"x\"\n", "[3657] line number 4 out of range [1:3]"},
      {"set comment alc 3\n", "[3656] string not specified; use: set comment ali_ s_comment"},
  };
  for (const Case& c : cases) {
    run(c.line);
    expectReported(c.error, c.line);
  }
  EXPECT_STREQ(al.de, "notemore");
  EXPECT_STREQ(al.text1, "HHH   ");
  EXPECT_STREQ(al.text2, "EEEEEE");
  EXPECT_EQ(al.text3, nullptr);
  run("set comment alc 1 \"E\"\n");
  EXPECT_STREQ(al.text1, "E     ");
  // A line left shorter than the alignment is made to its length, not
  // filled past its end.
  al.text3 = strdup("x");
  run("set comment alc 3 \"ab\"\n");
  EXPECT_STREQ(al.text3, "ab    ");
}

}  // namespace setvalues_test
