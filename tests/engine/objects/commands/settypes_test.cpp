// Tests of set type and set charge through the command loop: formal
// charges rounded to twelfths (with the warning beyond 0.01), charge arrays
// used cyclically, added charges and the internal-coordinate copy, atom
// codes by number, array and MMFF94 type with their refusals, renaming by
// element, object and molecule types, variable types, and the MMFF94
// typing and charges of a converted ligand.
#include "engine/objects/commands/settypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"  // MMFFtoCD
#include "engine/forcefield/energy/libframe.h"   // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/forcefield/energy/nbtypes.h"    // S_HDTY
#include "engine/forcefield/energy/vdw.h"        // S_VWTY, S_VWTY05
#include "engine/objects/commands/seqtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace settypes_test {

class SetTypesTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The atoms of an object named name (every atom with "*"), in residues
  // first to last (counted from 1 in tree order; 0: all).
  static std::vector<S_AT*> atoms(const char* ob, const char* name, int first = 0, int last = 0) {
    std::vector<S_AT*> v;
    S_OB* o = object(ob);
    int k = 0;
    for (S_ML* ml = o ? o->firstMol : nullptr; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        ++k;
        if (first && (k < first || k > last)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (!std::strcmp(name, "*") || !std::strcmp(a->name, name) ||
              (name[1] == '*' && a->name[0] == name[0]))
            v.push_back(a);
      }
    return v;
  }
  // The lowest atom code whose element is e.
  static int codeOfElement(const char* e) {
    for (int k = 1; k < 300; k++)
      if (sh->atomCodes[k].defined && !std::strcmp(sh->atomCodes[k].element, e)) return k;
    return -1;
  }
  S_OB* readLigand() {
    const std::string file = testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2";
    run(("read mol2 \"" + file + "\"\n").c_str());
    return sh->lastObject;
  }
};

// The sequence's class as its extension record holds it (0 on the shared
// default record).
int kindOf(const S_VASE& s) { return s.seex ? s.seex->reso : 0; }

// Guesses from the letters' scores: nucleotides when three quarters are
// strong nucleotide letters, proteins by the protein score, else unknown
// with the information line.
TEST_F(SetTypesTest, SequenceTypesGuessed) {
  struct Case {
    const char* letters;
    int kind;
    bool told;
  } cases[] = {{"ACGTTGCA", 2, false},  {"MKTAYIAKQR", 0, false}, {"ACGTNNNNXX", 2, false},
               {"JOJOJ", 13, true},     {"acgu", 2, false},       {"ACGT-ACGT", 2, false},
               {"MKTAYIAK-Q", 13, true}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    const std::string name = "sq" + std::to_string(k++);
    S_VASE& s = sh->vase[variable(name.c_str(), WD_SEQUENCE)];
    s.length = static_cast<int>(std::strlen(c.letters));
    s.se = strdup(c.letters);
    testshell::drain(out);
    EXPECT_EQ(vkSetSeqType_(&s, -1), 1);
    EXPECT_EQ(kindOf(s), c.kind);
    EXPECT_EQ(testshell::drain(out), c.told ? " Info> cannot auto-assign type to sequence " + name + "\n" : "");
  }
}

// The command form: a keyword gives the class (nucleotide over protein over
// unknown), auto or none guesses, sequence alone covers every named one.
TEST_F(SetTypesTest, SequenceTypesByCommand) {
  S_VASE* a = &sh->vase[variable("myseqa", WD_SEQUENCE)];
  a->length = 4;
  a->se = strdup("MKTA");
  S_VASE* b = &sh->vase[variable("myseqb", WD_SEQUENCE)];
  b->length = 4;
  b->se = strdup("ACGT");
  struct Case {
    const char* line;
    int a, b;
  } cases[] = {{"set type myseqa nucleotide\n", 2, 0},         {"set type myseqa protein\n", 0, 0},
               {"set type myseqa unknown\n", 13, 0},           {"set type myseqa protein nucleotide\n", 2, 0},
               {"set type myseqa unknown protein\n", 0, 0},    {"set type myseqb auto\n", 0, 2},
               {"set type sequence unknown\n", 13, 13},    {"set type sequence\n", 0, 2},
               {"set type myseqa sb nucleotide\n", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    run(c.line);
    int ia = -1, ib = -1;
    ASSERT_EQ(fnimna("myseqa", &ia), WD_SEQUENCE);
    ASSERT_EQ(fnimna("myseqb", &ib), WD_SEQUENCE);
    a = &sh->vase[ia];
    b = &sh->vase[ib];
    EXPECT_EQ(kindOf(*a), c.a);
    EXPECT_EQ(kindOf(*b), c.b);
  }
}

// The parameter tables: radii of listed types (earlier ones kept when a
// later type is out of range), the ECEPP/05 triples, and the hydration
// densities from type 0 for the array's length only.
TEST_F(SetTypesTest, ParameterTables) {
  ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  ASSERT_GT(sh->nvwty, 3);
  ASSERT_GT(sh->nvwty05, 3);
  ASSERT_GT(sh->nhdty, 4);
  run("set type \"vw radii\" {1,2} {1.25,1.5}\n");
  EXPECT_DOUBLE_EQ(sh->vwty[1].rvw, 1.25);
  EXPECT_DOUBLE_EQ(sh->vwty[2].rvw, 1.5);
  run("set type \"vwel radii\" {3} {2.5}\n");
  EXPECT_DOUBLE_EQ(sh->vwty[3].rel, 2.5);
  const double rel2 = sh->vwty[2].rel;
  run(("set type \"vwel radii\" {2," + std::to_string(sh->nvwty) + "} {0.75,1.0}\n").c_str());
  EXPECT_NE(reported.find("[2626] vw type " + std::to_string(sh->nvwty) + " beyond the legal range"),
            std::string::npos)
      << reported;
  EXPECT_DOUBLE_EQ(sh->vwty[2].rel, 0.75);
  EXPECT_NE(rel2, 0.75);

  run("set type \"vwh vekff\" {2} {1000.0} {2.0} {3.0}\n");
  EXPECT_EQ(printed, " Info> 1 vw types reset to specfied parameters\n");
  EXPECT_DOUBLE_EQ(sh->vwty05[2].h[0], 1000.0);
  EXPECT_DOUBLE_EQ(sh->vwty05[2].h[1], 2.0);
  EXPECT_DOUBLE_EQ(sh->vwty05[2].h[2], 3.0);

  const double fourth = sh->hdty[3].apolar, water = sh->hdty[0].water, membrane = sh->hdty[0].membrane;
  run("set type \"apolar\" {0.5,-0.5,1.5}\n");
  EXPECT_DOUBLE_EQ(sh->hdty[0].apolar, 0.5);
  EXPECT_DOUBLE_EQ(sh->hdty[1].apolar, -0.5);
  EXPECT_DOUBLE_EQ(sh->hdty[2].apolar, 1.5);
  EXPECT_DOUBLE_EQ(sh->hdty[3].apolar, fourth);
  EXPECT_DOUBLE_EQ(sh->hdty[0].water, water);
  EXPECT_DOUBLE_EQ(sh->hdty[0].membrane, membrane);
  run("set type \"membrane\" {2.25}\n");
  EXPECT_DOUBLE_EQ(sh->hdty[0].membrane, 2.25);
  run("set type \"atomic\" {-2.25}\n");
  EXPECT_DOUBLE_EQ(sh->hdty[0].water, -2.25);

  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"set type \"vw radii\" {1.5}\n", "[2623] iarray of types not defined"},
      {"set type \"vw radii\" {1}\n", "[2624] rarray of radii not defined"},
      {"set type \"vw radii\" {1,2} {1.5}\n", "[2625] nonmatching sets of types and radii"},
      {"set type \"vw radii\" {0} {1.5}\n", "[2626] vw type 0 beyond the legal range"},
      {"set type \"vw vekff\" {1} {1.0} {2.0}\n", "[2624] rarray of C not defined"},
      {"set type \"vw vekff\" {1} {1.0,2.0} {2.0} {3.0}\n", "[2625] nonmatching sets of types and parameters"},
      {"set type \"vwm vekff\" {0} {1.0} {2.0} {3.0}\n", "[2626] vw type 0 beyond the legal range"},
      {"set type \"apolar\"\n", "[2624] rarray of apolar solvation energy densities not defined"},
      {"set type \"membrane\"\n", "[2624] rarray of atomic solvation energy densities not defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(oecmbf(msncpy(c.line, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
  }
}

// Formal charges are stored in twelfths; a value further than 0.01 from a
// twelfth warns with the rounded text.
TEST_F(SetTypesTest, FormalChargeRoundsToTwelfths) {
  readUbiquitin();
  struct Case {
    const char* value;
    int twelfths;
    bool warns;
  } cases[] = {{"0.34", 4, false}, {"0.3", 4, true},   {"-1", -12, false}, {"0.5", 6, false},
               {"-0.3", -4, true}, {"0.25", 3, false}, {"2", 24, false},   {"0.04", 0, true},
               // Beyond the field's signed byte the charge is held at its bound.
               {"20", 127, false}, {"-11", -128, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    run((std::string("set formal charge a_1ubi.//ca ") + c.value + "\n").c_str());
    std::vector<S_AT*> ca = atoms("1ubi", "ca");
    ASSERT_EQ(ca.size(), 76u);
    for (S_AT* a : ca) ASSERT_EQ(a->fcharge12, c.twelfths) << a->re->name;
    EXPECT_EQ(integer("i_out"), 76);
    EXPECT_EQ(reported.find(" Warning> [314] formal charge ") != std::string::npos, c.warns) << reported;
  }
}

TEST_F(SetTypesTest, FormalChargeWarningText) {
  readUbiquitin();
  run("set formal charge a_1ubi.//ca 0.3\n");
  EXPECT_NE(reported.find(" Warning> [314] formal charge 0.300 rounded to the closest e/12 value (+1/3)\n"),
            std::string::npos)
      << reported;
  run("set formal charge a_1ubi.//n 0.5\n");
  run("set formal charge a_1ubi.//n -0.25 add\n");
  for (S_AT* a : atoms("1ubi", "n")) ASSERT_EQ(a->fcharge12, 3);
}

// An array is used cyclically, for partial and for formal charges (the
// array values rounded without a warning).
TEST_F(SetTypesTest, ChargeArraysCycle) {
  readUbiquitin();
  run("set charge a_1ubi./1:5/ca {0.1,-0.2}\n");
  std::vector<S_AT*> ca = atoms("1ubi", "ca", 1, 5);
  ASSERT_EQ(ca.size(), 5u);
  const float want[] = {0.1f, -0.2f, 0.1f, -0.2f, 0.1f};
  for (size_t i = 0; i < ca.size(); i++) EXPECT_FLOAT_EQ(ca[i]->charge, want[i]) << i;
  EXPECT_EQ(integer("i_out"), 5);
  run("set charge a_1ubi./1:5/ca {1.0,2.0,3.0} add\n");
  const float added[] = {1.1f, 1.8f, 3.1f, 0.8f, 2.1f};
  for (size_t i = 0; i < ca.size(); i++) EXPECT_FLOAT_EQ(ca[i]->charge, added[i]) << i;
  run("set formal charge a_1ubi./1:5/ca {0.3,-1.0}\n");

  EXPECT_EQ(reported.find("[314]"), std::string::npos) << reported;
  const int formal[] = {4, -12, 4, -12, 4};
  for (size_t i = 0; i < ca.size(); i++) EXPECT_EQ(ca[i]->fcharge12, formal[i]) << i;
}

TEST_F(SetTypesTest, ChargeErrors) {
  readUbiquitin();
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"set charge a_1ubi.//ca\n", "[2622] new charge not defined"},
      {"set formal a_1ubi.//ca 1\n", "[2570] wrong arguments of  set  command"},
      {"set mmff a_1ubi.//ca\n", "[2570] wrong arguments of  set  command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(oecmbf(msncpy(c.line, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
  }
}

// While no pKa model loads, set charge formal auto answers with the
// missing model and keeps the formal charges it was given.
TEST_F(SetTypesTest, FormalAutoWithoutModelsKeepsTheCharges) {
  readUbiquitin();
  run("set charge formal a_1ubi.//nz 1\n");
  std::vector<S_AT*> nz = atoms("1ubi", "nz");
  ASSERT_FALSE(nz.empty());
  for (const char* line : {"set charge formal auto a_1ubi.\n", "set charge formal auto\n"}) {
    run(line);
    EXPECT_NE(reported.find("Cannot find MolpKaAcid model\n"), std::string::npos) << line << reported;
    for (S_AT* a : nz) EXPECT_EQ(a->fcharge12, 12) << line;
  }
}

// A partial charge of an internal-coordinate object is kept in its
// variables' record too; the energy reads that copy.
TEST_F(SetTypesTest, ChargeOfVekObjectReachesItsCopy) {
  run("build string \"se 0 acet ala cmet\" name=\"p\"\n");
  ASSERT_NE(object("p"), nullptr) << reported;
  run("set charge a_p.//c* 0.5\n");
  run("set charge a_p.//c* -0.125 add\n");
  std::vector<S_AT*> c = atoms("p", "c*");
  ASSERT_FALSE(c.empty());
  for (S_AT* a : c) {
    ASSERT_NE(a->vk, nullptr);
    EXPECT_FLOAT_EQ(a->charge, 0.375f) << a->name;
    EXPECT_FLOAT_EQ(a->vk->chargeCopy, 0.375f) << a->name;
  }
}

// Atom codes by number, by MMFF94 type and by array, with the range and
// count refusals; an error leaves the codes unchanged.
TEST_F(SetTypesTest, AtomCodesByNumberAndArray) {
  readUbiquitin();
  std::vector<S_AT*> ca = atoms("1ubi", "ca", 1, 3);
  ASSERT_EQ(ca.size(), 3u);
  run("set type a_1ubi./1:3/ca 7\n");
  for (S_AT* a : ca) EXPECT_EQ(a->code, &sh->atomCodes[7]);
  EXPECT_NE(printed.find(" Info> 3 atom types set\n"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_out"), 3);
  run("set type a_1ubi./1:3/ca {5,6,8}\n");
  EXPECT_EQ(ca[0]->code, &sh->atomCodes[5]);
  EXPECT_EQ(ca[1]->code, &sh->atomCodes[6]);
  EXPECT_EQ(ca[2]->code, &sh->atomCodes[8]);
  const int mmff1 = MMFFtoCD(1);
  ASSERT_GT(mmff1, 0);
  run("set mmff type a_1ubi./1:3/ca 1\n");
  for (S_AT* a : ca) EXPECT_EQ(a->code, &sh->atomCodes[mmff1]);
  run("set type mmff a_1ubi./1:3/ca {1,1,1}\n");
  for (S_AT* a : ca) EXPECT_EQ(a->code, &sh->atomCodes[mmff1]);

  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"set type a_1ubi./1:3/ca 500\n", "[2633] type beyond allowed range [1:500]"},
      {"set type a_1ubi./1:3/ca -1\n", "[2633] type beyond allowed range [1:500]"},
      {"set type mmff a_1ubi./1:3/ca 200\n", "[2633] type beyond allowed range [1:199]"},
      {"set type a_1ubi./1:3/ca {5,6}\n", "[2629] different number of atoms and types"},
      {"set type a_1ubi./1:3/ca {5,6,500}\n", "[2630] type beyond allowed range [0:500]"},
      {"set type mmff a_1ubi./1:3/ca {5,6,200}\n", "[2630] type beyond allowed range [0:199]"},
      {"set type a_1ubi./1:3 7\n", "[2632] set type rs_  is not active yet"},
      {"set type a_1ubi./1:3 {7,7,7}\n", "[2628] set type rs_  I_ is not active yet"},
      {"set type a_1ubi./1:3/ca\n", "[2631] new type not defined"},
      {"set type\n", " Syntax:\n set type <sequence>"},
      {"set type 7\n", "[2634] what are you talking about?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(oecmbf(msncpy(c.line, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    for (S_AT* a : ca) EXPECT_EQ(a->code, &sh->atomCodes[mmff1]);
  }
}

// With rename the atom's name takes the new element's letters as the code
// stores them: one for one, a second letter inserted or removed.
TEST_F(SetTypesTest, RenameFollowsTheElement) {
  readUbiquitin();
  const int carbon = codeOfElement("C"), chlorine = codeOfElement("Cl"), sulphur = codeOfElement("S");
  ASSERT_GT(carbon, 0);
  ASSERT_GT(sulphur, 0);
  ASSERT_GT(chlorine, 0);
  struct Case {
    const char* atom;  // in residue 1 (methionine)
    int code;
    const char* name;
  } cases[] = {{"ca", sulphur, "Sa"}, {"cb", chlorine, "Clb"}, {"sd", carbon, "Cd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atom);
    std::vector<S_AT*> a = atoms("1ubi", c.atom, 1, 1);
    ASSERT_EQ(a.size(), 1u);
    run((std::string("set type rename a_1ubi./1/") + c.atom + " " + std::to_string(c.code) + "\n").c_str());
    EXPECT_STREQ(a[0]->name, c.name);
    EXPECT_EQ(a[0]->code, &sh->atomCodes[c.code]);
  }
  // Without rename the name stays.
  std::vector<S_AT*> n = atoms("1ubi", "n", 2, 2);
  run(("set type a_1ubi./2/n " + std::to_string(sulphur) + "\n").c_str());
  EXPECT_STREQ(n[0]->name, "n");
}

// Without an atom selection a number is the parameter type of the
// selected variables of internal-coordinate objects; other objects and
// the other kinds of variable keep theirs.
TEST_F(SetTypesTest, VariableTypes) {
  run("build string \"AVL\" name=\"v\"\n");
  ASSERT_NE(object("v"), nullptr) << reported;
  run("set type v_v.//phi 999\n");
  int torsions = 0;
  for (S_AT* a = obFirstAtom(object("v")); a; a = a->next) {
    torsions += a->vk->tNum == 999;
    EXPECT_NE(a->vk->aNum, 999);
    EXPECT_NE(a->vk->bNum, 999);
  }
  EXPECT_EQ(torsions, 3);
  EXPECT_EQ(printed, " Info> 3 variable types set\n");
  EXPECT_EQ(integer("i_out"), 3);
}

// Object types by prefix of the lowered name; an internal-coordinate
// object keeps its type with the strip warning.
TEST_F(SetTypesTest, ObjectTypes) {
  readUbiquitin();
  S_OB* u = object("1ubi");
  ASSERT_NE(u, nullptr);
  struct Case {
    const char* text;
    int type;
  } cases[] = {{"x-ray structure", 1}, {"NMR", 2},    {"Model", 3},          {"electron", 4}, {"Fiber", 5},
               {"Neutron", 7},         {"Ca-trace", 8}, {"Simplified", 9}, {"Pharmacophore", 10},
               {"ph4", 10},            {"XRAY", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    run((std::string("set type a_1ubi. \"") + c.text + "\"\n").c_str());
    EXPECT_EQ(u->type, c.type) << reported;
  }
  run("set type a_1ubi. \"model\"\n");
  EXPECT_EQ(printed, " Info> 1 object  assigned to Model type\n");
  run("build string \"AVL\" name=\"v\"\n");
  ASSERT_NE(object("v"), nullptr);
  run("set type a_v,1ubi. \"nmr\"\n");
  EXPECT_EQ(object("v")->type, 0);
  EXPECT_EQ(u->type, 2);
  EXPECT_NE(reported.find(" Warning> can not change type of an VEK object v  use strip\n"), std::string::npos)
      << reported;
  run("set type a_1ubi. \"quark\"\n");
  EXPECT_NE(reported.find(" type quark not recognized, use \"X-Ray\""), std::string::npos) << reported;
  EXPECT_EQ(u->type, 2);
}

// Molecule letters at molecule level; '0' clears; another letter is an
// object type and fails unrecognised.
TEST_F(SetTypesTest, MoleculeTypes) {
  readUbiquitin();
  S_ML* ml = object("1ubi")->firstMol;
  run("set type a_1ubi.* \"W\"\n");
  EXPECT_EQ(ml->type, 'W');
  run("set type a_1ubi.* \"0\"\n");
  EXPECT_EQ(ml->type, 0);
  run("set type a_1ubi.* \"Q\"\n");
  EXPECT_NE(reported.find(" type q not recognized"), std::string::npos) << reported;
  run("set type a_1ubi./1 \"W\"\n");
  EXPECT_NE(reported.find(" wrong selection level. Use: set type ms_ <type_char>"), std::string::npos) << reported;
  EXPECT_EQ(ml->type, 0);
}

// The MMFF94 forms on a converted ligand: automatic types with charges,
// the same through set mmff charge, and charges summing to the formal
// charge.
TEST_F(SetTypesTest, MmffTypesAndChargesOfAConvertedLigand) {
  S_OB* lig = readLigand();
  ASSERT_NE(lig, nullptr) << reported;
  const std::string source = lig->name;
  run(("convert a_" + source + ".\n").c_str());
  S_OB* v = sh->lastObject;
  ASSERT_NE(v, lig) << reported;
  ASSERT_EQ(v->type, 0);
  const std::string name = v->name;
  run(("set type mmff a_" + name + ". charge\n").c_str());
  int n = 0, h = 0;
  double total = 0, formal = 0;
  std::vector<float> charges;
  for (S_AT* a = obFirstAtom(v); a; a = a->next) {
    if (isVirtual(a)) continue;
    n++;
    h += a->name[0] == 'h';
    EXPECT_GT(a->code->mmffType, 0) << a->name;
    total += a->charge;
    formal += a->fcharge12 / 12.0;
    charges.push_back(a->charge);
    EXPECT_FLOAT_EQ(a->vk->chargeCopy, a->charge) << a->name;
  }
  ASSERT_GT(n, 0);
  EXPECT_NEAR(total, formal, 1e-3);
  EXPECT_NE(printed.find(" Info> MMFF types for " + std::to_string(n) + " atoms (incl. " + std::to_string(h) +
                         " hydrogens) and charges set\n"),
            std::string::npos)
      << printed;
  run(("set charge a_" + name + ". 0\n").c_str());
  run(("set mmff charge a_" + name + ".\n").c_str());
  size_t k = 0;
  for (S_AT* a = obFirstAtom(v); a; a = a->next)
    if (!isVirtual(a)) {
      EXPECT_FLOAT_EQ(a->charge, charges[k++]) << a->name;
    }
  run(("set charge a_" + name + ". 0\n").c_str());
  run(("set charge mmff a_" + name + ".\n").c_str());
  k = 0;
  for (S_AT* a = obFirstAtom(v); a; a = a->next)
    if (!isVirtual(a)) {
      EXPECT_FLOAT_EQ(a->charge, charges[k++]) << a->name;
    }
}

}  // namespace settypes_test
