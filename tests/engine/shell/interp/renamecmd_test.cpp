// Tests of the rename command through the command loop: the checks on the
// new name in their order, variables, macros, vocabulary words, tables with
// their columns, objects, molecules, residues and atoms of ubiquitin read
// with read pdb, internal-coordinate variables and variable selections,
// the resolution and synthesis-step renaming of sequences, and set name.
#include "engine/shell/interp/renamecmd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/nametable.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace renamecmd_test {

using seltree::Mol;
using seltree::Res;

// Runs rename commands as scripts and looks at the shell's data afterwards. Information lines are
// off and warnings on, so that printed and reported can be compared exactly; a test that checks
// information lines turns them on itself.
class RenameTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // before the shell is used here.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    // Releases what exprvalues::sequence set up for a test, before the base class takes the shell
    // down.
    exprvalues::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  void readUbiquitin(const char* options = "") {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" " + options + "\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  int typeOf(const char* name) { return fnimna(name, nullptr); }
  // Counts from 1 along the object's list and gives null when there are fewer molecules.
  S_ML* molecule(S_OB* ob, int number) {
    S_ML* ml = ob->firstMol;
    for (int i = 1; ml && i < number; i++) ml = ml->next;
    return ml;
  }
  S_RE* residue(int number) { return seltree::residueOf(sh->firstObject, number); }
  S_AT* atom(S_RE* re, const char* name) {
    // The atom list runs on into the next residue, so the loop has to stop as soon as an atom
    // belongs to another one. Without that test a name missing here could be found in a later
    // residue.
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
      if (!std::strcmp(at->name, name)) return at;
    return nullptr;
  }
};

struct Case {
  const char* command;
  const char* reported;  // "" when nothing may be reported
};

// An empty expectation demands complete silence; any other text only has to occur somewhere in the
// report.
void expectReported(const std::string& reported, const Case& c) {
  if (!*c.reported) EXPECT_EQ(reported, "") << c.command;
  else EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << " reported: " << reported;
}

TEST_F(RenameTest, WithoutArgumentsOrWithHelpTheSyntaxIsPrinted) {
  for (const char* command : {"rename\n", "rename help\n"}) {
    run(command);
    // rfind from position 0 can match only at the start, so this tests that the output begins with
    // the syntax text.
    EXPECT_EQ(printed.rfind(" Syntax:\n  rename <anything> <s_newName>\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("a_A. used in group unique..\n"), std::string::npos) << printed;
    EXPECT_EQ(reported, "");
  }
}

TEST_F(RenameTest, ChecksOnTheNewNameComeInTheirOrder) {
  variable("i", WD_INTEGER);
  variable("j", WD_INTEGER);
  variable("s", WD_STRING);
  // The two lengths on either side of the limit: 126 characters are accepted at the end of the
  // test, 127 are refused as too long.
  const std::string n126(126, 'n'), n127(127, 'n');
  // A named string, because the case table keeps only its c_str() and the text must live as long
  // as the table.
  const std::string tooLong = "rename s \"" + n127 + "\"\n";
  // Renaming a variable into its own name brings only a warning, while the name of another
  // variable is an error that also states its type. A name starting with a digit is refused
  // outright, but for "a b" the part before the blank is suggested.
  const Case cases[] = {
      {"rename i\n", "[948] wrong arguments. usage: rename from to"},
      {"rename i j s\n", "[948] wrong arguments. usage: rename from to"},
      {"rename i 5\n", "[949] rename: illegal target name"},
      {"rename i \"j\"\n", "[3648] rename: target name 'j' (of type integer   ) already exists"},
      {"rename i \"i\"\n", " Warning> renaming 'i' into itself :-)\n"},
      {"rename i \"12\"\n", "[3649] rename: illegal target name 12 "},
      {"rename i \"5x\"\n", "[3649] rename: illegal target name 5x "},
      {"rename i \"a b\"\n", "[953] illegal name 'a b'. Suggestion: 'a'"},
      {"rename \"abc\" \"zz\"\n", "[952] illegal first argument"},
      {"rename alias \"aka\"\n", "[951] cannot rename  alias.  Use: alias aka alias"},
      {"rename i_out \"my_out\"\n", "[1093] i_out: can not rename a system variable"},
      // The length is tested before the legality: a cut name is not illegal.
      {tooLong.c_str(), "[954] new name \""},
  };
  for (const Case& c : cases) {
    run(c.command);
    expectReported(reported, c);
  }
  // None of the commands above may have changed i or s, not even the one that renames i into
  // itself.
  EXPECT_EQ(typeOf("i"), WD_INTEGER);
  EXPECT_EQ(typeOf("s"), WD_STRING);
  run(("rename s \"" + n126 + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(typeOf(n126.c_str()), WD_STRING);
  EXPECT_EQ(typeOf("s"), WD_UNKNOWN);
}

TEST_F(RenameTest, VariablesMacrosAndVocabularyWords) {
  int i = variable("i", WD_INTEGER);
  // The value is set directly in the record, so that the 5 printed under the name k shows that the
  // record kept its content.
  sh->vaii[i].value = 5;
  run("R_x = {1. 2.}\nrename i \"k\"\nrename R_x \"R_y\"\nprint k, R_y\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "5 1. 2. \n");
  EXPECT_EQ(typeOf("i"), WD_UNKNOWN);
  run("macro mm\nprint \"in mm\"\nendmacro\nrename mm \"nn\"\nnn\n");
  EXPECT_EQ(printed, "in mm \n") << reported;
  EXPECT_EQ(typeOf("mm"), WD_UNKNOWN);
  // A command word answers to its new name only.
  run("rename print \"say\"\nsay \"hello\"\n");
  EXPECT_EQ(printed, "hello \n") << reported;
  // The word print is gone for the rest of this test, so this step has to come last.
  EXPECT_EQ(typeOf("print"), WD_UNKNOWN);
  EXPECT_EQ(typeOf("say"), WD_COMMAND);
}

TEST_F(RenameTest, TablesTakeTheirColumnsAlongAndColumnsKeepTheirTable) {
  exprvalues::table("T", {1, 2}, {0.5, 1.5}, {"a", "b"});
  // The new column name may carry its own table's prefix, so "T.m" means column m, but the prefix
  // of another table is refused, and so is an empty name. The cases build on each other: x becomes
  // y, n becomes m, then T becomes U.
  const Case cases[] = {
      {"rename T.x \"U.y\"\n", "[4027] invalid column name: U.y"},
      {"rename T.x \"\"\n", "[4027] invalid column name: "},
      {"rename T.x \"y\"\n", ""},
      {"rename T.n \"T.m\"\n", ""},
      {"rename T \"U\"\n", ""},
  };
  for (const Case& c : cases) {
    run(c.command);
    expectReported(reported, c);
  }
  // U.s was never renamed by itself, so it shows that the columns move with the table. Neither the
  // old column names nor the old table prefix may still be found.
  for (const char* name : {"U.m", "U.y", "U.s"}) EXPECT_NE(typeOf(name), WD_UNKNOWN) << name;
  for (const char* name : {"T", "T.x", "T.n", "U.x", "T.s"}) EXPECT_EQ(typeOf(name), WD_UNKNOWN) << name;
  EXPECT_EQ(typeOf("U"), WD_TABLE);
}

TEST_F(RenameTest, ObjectsOneAtATimeWithSafeNames) {
  readUbiquitin();
  seltree::addObject("other", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  // With "full" only origName changes: the next command still finds the object as a_1ubi. The
  // plain rename to "ub" then leaves origName at "Ubiquitin". An existing object name and the
  // reserved "LIG" are both refused.
  const Case cases[] = {
      {"rename a_*. \"two\"\n", "[962] more than one object specified"},
      {"rename a_1ubi. \"other\"\n", "[963] cannot rename object: a_other. already exists"},
      {"rename a_1ubi. \"LIG\"\n", "name 'LIG' is forbidden for molecular objects."},
      {"rename a_none. \"x\"\n", "[961] nothing is selected"},
      {"rename a_1ubi. \"Ubiquitin\" full\n", ""},
      {"rename a_1ubi. \"ub\"\n", ""},
  };
  for (const Case& c : cases) {
    run(c.command);
    expectReported(reported, c);
  }
  S_OB* ob = sh->firstObject;
  EXPECT_STREQ(ob->name, "ub");
  EXPECT_STREQ(ob->origName, "Ubiquitin");
  // Long names are cut to 32 characters; whatever a page sends, the name
  // keeps to the object-name characters.
  run(("rename a_ub. \"" + std::string(40, 'q') + "\"\n").c_str());
  EXPECT_EQ(std::string(ob->name), std::string(32, 'q')) << reported;
  for (const char* hostile : {"../../etc", "a/b", "x..y", "a;b c"}) {
    // Builds the selection from the current name, because an accepted rename changes what the next
    // command must select.
    run((std::string("rename a_") + ob->name + ". \"" + hostile + "\"\n").c_str());
    // This holds for both outcomes, a changed new name and a refused one that leaves the old name
    // in place. Dots are allowed one at a time, never two in a row.
    for (const char* p = ob->name; *p; p++) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*p)) || std::strchr("_.-", *p)) << ob->name;
    EXPECT_EQ(std::strstr(ob->name, ".."), nullptr) << ob->name;
    EXPECT_EQ(std::strchr(ob->name, '/'), nullptr) << ob->name;
  }
}

TEST_F(RenameTest, MoleculesGetUniqueNamesAndTheirChain) {
  readUbiquitin();
  S_OB* ob = sh->firstObject;
  // The file gives the protein "a" first, then the waters "wa" and "wa2".
  S_ML* protein = molecule(ob, 1);
  S_ML* water = molecule(ob, 2);
  ASSERT_STREQ(protein->name, "a");
  ASSERT_STREQ(water->name, "wa");
  run("rename a_1ubi.a \"wa2\"\n");
  EXPECT_NE(reported.find(" molecule 'wa2' already exists"), std::string::npos) << reported;
  // A molecule does not clash with itself, so its present name is accepted without a message.
  run("rename a_1ubi.a \"a\"\n");
  EXPECT_EQ(reported, "");
  run("rename a_1ubi.a \"b\"\n");
  EXPECT_STREQ(protein->name, "b");
  // Renaming the protein to a single letter also sets its chain to that letter.
  EXPECT_EQ(protein->chain, 'b');
  run("rename a_1ubi.wa,wa2 \"m\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(water->name, "m");
  // One name for two molecules: the first gets it as typed, the next a number behind it, so "m"
  // and "m1".
  EXPECT_STREQ(molecule(ob, 3)->name, "m1");
  // The water's chain is blank although "m" is a single letter, unlike the protein's after its
  // rename to "b".
  EXPECT_EQ(water->chain, ' ');
  EXPECT_EQ(molecule(ob, 3)->chain, ' ');
}

TEST_F(RenameTest, ResiduesTakeTheLibraryTypeOfTheirKind) {
  readUbiquitin();
  S_RE* first = residue(1);
  ASSERT_STREQ(first->name, "met");
  // Kept to compare pointers, since a residue refers to its library type and the rename has to
  // switch to another entry.
  const S_RETY* met = first->rety;
  run("rename a_1ubi.a/1:2 \"gly\"\n");
  EXPECT_NE(reported.find("[969] more than one residue specified"), std::string::npos) << reported;
  run("rename a_1ubi.a/1 \"glycine\"\n");
  // Residue names are cut to four characters, so "glycine" becomes "glyc". The next command then
  // gives the proper library name.
  EXPECT_STREQ(first->name, "glyc");
  run("rename a_1ubi.a/1 \"gly\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(first->name, "gly");
  ASSERT_NE(first->rety, nullptr);
  EXPECT_STREQ(first->rety->name, "gly");
  EXPECT_NE(first->rety, met);
  // A water type is of another class: the amino acid keeps its type.
  const S_RETY* gly = first->rety;
  run("rename a_1ubi.a/1 \"hoh\"\n");
  EXPECT_STREQ(first->name, "hoh");
  // The name changes even so: name and type can disagree after a rename to another class.
  EXPECT_EQ(first->rety, gly);
  // An array of names is accepted for a residue, and its first element is used for the one
  // selected here.
  run("rename a_1ubi.a/1 {\"ala\" \"cys\"}\n");
  EXPECT_STREQ(first->name, "ala") << reported;
  run("rename i {\"ala\"}\n");
  EXPECT_NE(reported.find("[950] illegal syntax"), std::string::npos) << reported;
}

TEST_F(RenameTest, AtomsAreCutToFourCharactersOrMadeUnique) {
  readUbiquitin();
  S_RE* first = residue(1);
  S_AT* ca = atom(first, "ca");
  S_AT* cb = atom(first, "cb");
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  run("rename a_1ubi.a/1/ca \"calpha\"\n");
  EXPECT_STREQ(ca->name, "calp");
  // The selection has to use "calp", the name left after the cut. With "unique" both atoms get a
  // number, the first one too: c1 and c2, beside the residue's own "c".
  run("rename a_1ubi.a/1/calp,cb \"c\" unique\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(ca->name, "c1");
  EXPECT_STREQ(cb->name, "c2");
}

// rename atom: each selected atom becomes one of the element, named
// uniquely in its residue, with the code of the name's MMFF type. The
// colours go back to unassigned here (no display), for the display to
// give the new element's.
TEST_F(RenameTest, RenameAtomChangesTheElement) {
  readUbiquitin();
  // The information line is part of what is checked here, so it is turned on again after SetUp
  // turned it off.
  setLogical("l_info", 1);
  // The case of the typed element does not matter, but that of the result does: one-letter
  // elements are written small, "N" giving "n1", and two-letter ones with a capital, "CL" giving
  // "Cl1".
  struct Element {
    const char* typed;
    const char* name;  // the new name of the cb of residue k
    int mmff;          // its code's MMFF type; -1: the old code stays
  } elements[] = {
      {"o", "o1", 6}, {"N", "n1", 8}, {"CL", "Cl1", 12}, {"Br", "Br1", 13},
      {"s", "s1", 15}, {"c", "c1", 1},
      // No generic type: renamed, the code stays.
      {"Xx", "Xx1", -1}, {"q", "q1", -1},
  };
  int k = 0;
  for (const Element& e : elements) {
    // Every element gets a residue of its own, 1 to 8, so no earlier change takes a name and each
    // number is 1.
    S_RE* re = residue(++k);
    S_AT* cb = atom(re, "cb");
    ASSERT_NE(cb, nullptr) << k;
    // Any value other than 0 would do: it makes the reset visible further down.
    cb->stickColor = 77;
    const S_ATCD* before = cb->code;
    // Keeps the address of the bond array and its first entry, because both must be the same after
    // the rename: the atom is changed in place, not replaced.
    S_AT* const* bonds = cb->nb;
    const S_AT* firstBond = bonds ? bonds[0] : nullptr;
    run(("rename atom a_1ubi.a/" + std::to_string(k) + "/cb \"" + e.typed + "\"\n").c_str());
    EXPECT_EQ(reported, "") << e.typed;
    EXPECT_STREQ(cb->name, e.name) << e.typed;
    EXPECT_EQ(printed, std::string(" Info> 'cb' atom modified to '") + e.name + "'\n") << e.typed;
    ASSERT_NE(cb->code, nullptr);
    if (e.mmff < 0) {
      // No type belongs to this name, so the atom must still point at the very code it had before.
      EXPECT_EQ(cb->code, before) << e.typed;
    } else {
      EXPECT_EQ(cb->code->mmffType, e.mmff) << e.typed;
    }
    EXPECT_EQ(cb->stickColor, 0) << e.typed;
    // The bonds stay.
    ASSERT_NE(bonds, nullptr);
    EXPECT_EQ(cb->nb, bonds);
    EXPECT_EQ(cb->nb[0], firstBond);
  }
  // A selection: every atom, each name unique in its residue; the default
  // element is carbon.
  run("rename atom a_1ubi.a/13/cg1,cg2,cd1\n");
  EXPECT_EQ(reported, "");
  S_RE* ile = residue(13);
  std::string names;
  for (S_AT* at = residueAtoms(ile); at && at->re == ile; at = at->next) names += std::string(at->name) + " ";
  // The renamed atoms keep their places in the list. The residue already has "c", and the three
  // new carbons are numbered from 1.
  EXPECT_EQ(names, "n ca c o cb c1 c2 c3 ");
  EXPECT_EQ(printed, " Info> 'cg1' atom modified to 'c1'\n Info> 'cg2' atom modified to 'c2'\n"
                     " Info> 'cd1' atom modified to 'c3'\n");
  // A lone string names an element but selects no atoms, and a path to a missing atom selects none
  // either. The element itself must be letters: punctuation, an empty text and a digit are
  // refused.
  const Case refusals[] = {
      {"rename atom \"n\"\n", " Empty selection. Syntax:\n  build atom <as_>"},
      {"rename atom a_1ubi.a/1/zz \"n\"\n", " Empty selection. Syntax:\n"},
      {"rename atom a_1ubi.a/2/ca \"n;x\"\n", " illegal element 'n;x'. Syntax:\n"},
      {"rename atom a_1ubi.a/2/ca \"\"\n", " illegal element ''. Syntax:\n"},
      {"rename atom a_1ubi.a/2/ca \"1\"\n", " illegal element '1'. Syntax:\n"},
  };
  for (const Case& c : refusals) {
    run(c.command);
    expectReported(reported, c);
  }
  EXPECT_STREQ(atom(residue(2), "ca")->name, "ca");
}

// Atoms of internal-coordinate objects keep their element: their codes and
// variables come from the residue library.
TEST_F(RenameTest, RenameAtomRefusesInternalCoordinateObjects) {
  readUbiquitin();
  S_OB* ob = seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  run("rename atom a_k.a/1/ca \"n\"\n");
  EXPECT_NE(reported.find(" can only add atoms in non-VEK object. Syntax:\n"), std::string::npos) << reported;
  // The refused atom has to keep its name, so the check comes before any change.
  EXPECT_STREQ(seltree::atomAt(ob, 1)->name, "ca");
  // One such atom in the selection stops the whole change.
  run("rename atom a_*.a/1/ca \"n\"\n");
  EXPECT_NE(reported.find(" can only add atoms in non-VEK object."), std::string::npos) << reported;
  EXPECT_STREQ(atom(residue(1), "ca")->name, "ca");
}

TEST_F(RenameTest, AtomsOfInternalCoordinateObjectsRenameTheirVariables) {
  // Atoms 0 and 1 are n and ca of the first residue, 2 and 3 those of the second. The names below
  // follow this order, so phi and chi share a residue while psi and omg lie in the other.
  S_OB* ob = seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"ala", 2, {"n", "ca"}}}}});
  const char* names[4][3] = {{"phi", "a1", "b1"}, {"chi", "a2", "b2"}, {"psi", "a3", "b3"}, {"omg", "a4", "b4"}};
  for (int i = 0; i < 4; i++) {
    // Each atom has one record with three variable names, filled here from a row of the table.
    S_VK* vk = seltree::atomAt(ob, i)->vk;
    std::strcpy(vk->tName, names[i][0]);
    std::strcpy(vk->aName, names[i][1]);
    std::strcpy(vk->bName, names[i][2]);
  }
  run("rename a_k.a/1/ca \"cax\"\n");
  EXPECT_NE(reported.find(" Warning: also renaming internal variables belonging to the atom\n"), std::string::npos);
  S_VK* vk = seltree::atomAt(ob, 1)->vk;
  // The new names are c, a or b followed by the atom's new name, so "cax" gives ccax, acax and
  // bcax, whatever the names were before.
  EXPECT_STREQ(vk->tName, "ccax");
  EXPECT_STREQ(vk->aName, "acax");
  EXPECT_STREQ(vk->bName, "bcax");
  run("rename a_k.a/1/n \"nn\" only\n");
  EXPECT_STREQ(seltree::atomAt(ob, 0)->name, "nn");
  // With "only" the atom's name changes but its variables keep theirs.
  EXPECT_STREQ(seltree::atomAt(ob, 0)->vk->tName, "phi");
  // Variable selections: one variable, unique within its residue.
  const Case cases[] = {
      {"rename V_//phi,psi \"x\"\n", "[957] more than one variable selected"},
      {"rename V_//zzz \"x\"\n", "[956] nothing is selected"},
      {"rename V_//phi \"acax\"\n", "[959] name is duplicate within residue"},
      {"rename V_//phi \"psi\"\n", ""},  // psi belongs to the other residue
      {"rename V_//a3 \"angle3\"\n", ""},
  };
  for (const Case& c : cases) {
    run(c.command);
    expectReported(reported, c);
  }
  EXPECT_STREQ(seltree::atomAt(ob, 0)->vk->tName, "psi");
  // Variable names are cut to four characters like atom names, so "angle3" becomes "angl".
  EXPECT_STREQ(seltree::atomAt(ob, 2)->vk->aName, "angl");
}

TEST_F(RenameTest, LinkedSequencesTakeTheSuffixOfTheResolutionOnce) {
  const std::string path = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  // The sequence and the object are read from the same file. The suffix comes from the object's
  // resolution, which is why the test can change it there later on.
  run(("read pdb sequence \"" + path + "\"\n").c_str());
  readUbiquitin();
  ASSERT_EQ(typeOf("1ubi_a"), WD_SEQUENCE) << reported;
  setLogical("l_info", 1);
  run("rename sequence resolution\n");
  EXPECT_EQ(printed, " Info> 1 sequences renamed according to resolution\n") << reported;
  // The suffix is the resolution in tenths, without a decimal point: 1.8 A gives 18.
  EXPECT_EQ(typeOf("1ubi_a18"), WD_SEQUENCE);
  // The name already ends in the suffix, so nothing is renamed and the count is 0.
  run("rename sequence resolution\n");
  EXPECT_EQ(printed, " Info> 0 sequences renamed according to resolution\n");
  // Without resolution nothing happens.
  run("rename sequence\n");
  EXPECT_EQ(printed, "");
  // Outside 0.1 .. 9.9 A the suffix is No, added once.
  for (float r : {0.0f, 10.0f}) {
    sh->firstObject->resolution = r;
    // At 0.0 the first command adds "No" and the second finds it there. At 10.0 the suffix is
    // again "No", so neither command changes anything: counts 1, 0 and then 0, 0.
    run("rename sequence resolution\nrename sequence resolution\n");
    EXPECT_EQ(printed, std::string(" Info> ") + (r == 0 ? "1" : "0") +
                           " sequences renamed according to resolution\n Info> 0 sequences renamed according to "
                           "resolution\n");
  }
  // An earlier suffix is not taken off: the new one goes behind the 18.
  EXPECT_EQ(typeOf("1ubi_a18No"), WD_SEQUENCE);
}

TEST_F(RenameTest, SynthesisStepsOfTheLetters) {
  // The steps offer T, G, C, A over and over, and the count is the step at which the last letter
  // goes on. T comes at 1, 5 and so on: "TT" needs 5, "GT" takes G at 2 and T at 5, "AA" takes 4
  // and 8. The N in "TNA" does not delay the A at 4. Letter case does not matter, and an empty
  // text needs no step.
  const struct {
    const char* letters;
    int steps;
  } cases[] = {{"TGCA", 4}, {"TG", 2}, {"TT", 5}, {"GT", 5}, {"AA", 8}, {"tgca", 4}, {"", 0}, {"TNA", 4}};
  for (const auto& c : cases) EXPECT_EQ(synthesisSteps(c.letters), c.steps) << c.letters;
  exprvalues::sequence("s1", "TGCA");
  exprvalues::sequence("s2", "TT");
  exprvalues::sequence("s3", "AA");
  run("rename sequence=\"steps\"\n");
  EXPECT_EQ(reported, "");
  // The number of steps is put behind an underscore, so s1 with TGCA becomes s1_4.
  for (const char* name : {"s1_4", "s2_5", "s3_8"}) EXPECT_EQ(typeOf(name), WD_SEQUENCE) << name;
}

// Corpus files of Debian packages: the SD file of rdkit-data, whose first
// three rows are named ZINC03814457, ZINC03814459 and ZINC03814460, and the
// seven globins of emboss-test.
const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
const char kGlobins[] = "/usr/share/EMBOSS/test/data/globins.fasta";

// setup is a std::string because some are put together from paths; the other texts are literals,
// which live as long as the program.
struct SetNameCase {
  const char* form;
  std::string setup;    // run first, as the console
  const char* script;   // the form, and what shows its result
  int mode;             // CMFI_AUTO_STARTUP: the form comes from a page
  const char* printed;
  const char* reported;  // a part of what is reported; "" for nothing
};

TEST_F(RenameTest, SetNameNamesChemicalsAndSequences) {
  // Without the corpus files the test fails and names the package to install; it is not skipped.
  ASSERT_EQ(access(kCdk2, R_OK), 0) << kCdk2 << " is missing: install rdkit-data";
  ASSERT_EQ(access(kGlobins, R_OK), 0) << kGlobins << " is missing: install emboss-test";
  // Three chemicals without names. Name(Q) prints each name with a blank behind it, so three
  // unnamed ones show up as three blanks.
  const std::string three = "Q = Chemical({\"CCO\",\"c1ccccc1\",\"CC(=O)O\"})\n";
  const std::string table = std::string("l_info = no\nread table mol \"") + kCdk2 + "\" name=\"cdk\"\n";
  const std::string globins = std::string("l_info = no\nread sequence \"") + kGlobins + "\"\nP = Parray(sequence)\n";
  const char kSyntax[] = "Syntax:\n set name <chemArray> {<S_names>|<s_name>} [i|I]\n set name <seqArray>";
  // Indices count from 1. A list of names is read at the same index as the chemical: {"a","b","c"}
  // with 2 gives the second chemical "b", and the other two stay unnamed. After an error the names
  // must be unchanged, hence the three blanks and HBB_HUMAN. Where every sequence is named "g",
  // the line has eight of them: seven from P and one from P[2].
  const SetNameCase cases[] = {
      {"a name each", three, "set name Q {\"ethanol\",\"benzene\",\"acetic acid\"}\nprint Name(Q)\n", 0,
       "ethanol benzene acetic acid \n", ""},
      {"one name for all", three, "set name Q \"x\"\nprint Name(Q)\n", 0, "x x x \n", ""},
      {"one index", three, "set name Q {\"a\",\"b\",\"c\"} 2\nprint Name(Q)\n", 0, " b  \n", ""},
      {"an index array, newlines made _", three, "set name Q \"a\\nb\" {1,3}\nprint Name(Q)\n", 0, "a_b  a_b \n",
       ""},
      {"the index option", three, "set name Q \"y\" index=3\nprint Name(Q)\n", 0, "  y \n", ""},
      {"the index option with an array", three, "set name Q \"z\" index={1,2}\nprint Name(Q)\n", 0, "z z  \n", ""},
      {"from a page", three, "set name Q \"p\"\nprint Name(Q)\n", CMFI_AUTO_STARTUP, "p p p \n", ""},
      // The table's name column follows its chemicals.
      {"a table's chemicals", table, "set name cdk.mol \"lig\" {1,2}\nprint cdk.NAME_[1:3]\n", 0,
       "lig lig ZINC03814460 \n", ""},
      {"names of another count", three, "set name Q {\"a\",\"b\"}\nprint Name(Q)\n", 0, "   \n",
       "non-matching array dimensions [3 vs 2]"},
      {"an index outside the array", three, "set name Q \"z\" 4\nprint Name(Q)\n", 0, "   \n",
       "index 4 out of range [1:3]"},
      {"no names for chemicals", three, "set name Q\n", 0, "", kSyntax},
      {"a sequence name each", globins, "set name P {\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"}\nprint Name(P)\n", 0,
       "a b c d e f g \n", ""},
      {"one name for every sequence", globins, "set name P \"g\"\nprint Name(P) Name(P[2])\n", 0,
       "g g g g g g g g \n", ""},
      {"sequence names of another count", globins, "set name P {\"a\",\"b\"}\nprint Name(P[1])\n", 0,
       "HBB_HUMAN \n", "sequence and name array sizes do not match (7 vs 2)."},
      {"no names for sequences", globins, "set name P\n", 0, "", "sequence names not specified. Syntax:"},
      {"no array", "", "set name\n", 0, "", "wrong arguments. Syntax:\n set name <chemArray>"},
  };
  for (const SetNameCase& c : cases) {
    run(c.setup.c_str());
    ASSERT_EQ(reported, "") << c.form;
    // Only the form itself runs in the case's mode. The setup ran without it, so a page case still
    // finds its array ready.
    run(c.script, c.mode);
    EXPECT_EQ(printed, c.printed) << c.form;
    if (!*c.reported) EXPECT_EQ(reported, "") << c.form;
    else EXPECT_NE(reported.find(c.reported), std::string::npos) << c.form << " reported: " << reported;
    // Empties the shell for the next case, so that no array, table or sequence carries over. It
    // comes after the checks because each run replaces printed and reported.
    run("delete table\ndelete parray\ndelete sequence\n");
  }
}

}  // namespace renamecmd_test
