// Tests of the convert command through the command loop: the help text, the
// refusals (two objects, none, an internal-coordinate object, a Ca trace)
// that leave the shell's objects as they were, the tree-template warning;
// new objects under unique or given names (namesakes replaced), auto in
// place at the same chain position, re-rooting at one atom, a failed
// conversion, a ligand, l_minRedraw given back after every way out, the
// build command's linked form, and a script run by the console program.
#include "engine/objects/model/convertcmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"  // makeVekName
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/chem/model/consolepath.h"  // chemConsolePath
#include "tests/engine/objects/commands/buildfixture.h"

namespace convertcmd_test {

// What identifies the shell's objects: name, type and atom count of each in
// chain order, and the current object's name.
struct Shape {
  std::vector<std::string> names;
  std::vector<int> types, atoms;
  std::string current;
  bool operator==(const Shape& o) const {
    return names == o.names && types == o.types && atoms == o.atoms && current == o.current;
  }
};

Shape shape() {
  Shape s;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    s.names.push_back(ob->name);
    s.types.push_back(ob->type);
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
    s.atoms.push_back(n);
  }
  s.current = sh->cuob ? sh->cuob->name : "";
  return s;
}

std::string describe(const Shape& s) {
  std::string text;
  for (size_t i = 0; i < s.names.size(); i++)
    text += s.names[i] + ":" + std::to_string(s.types[i]) + ":" + std::to_string(s.atoms[i]) + " ";
  return text + "current " + s.current;
}

// Twelve Ca atoms of one chain, which the PDB reader takes as a Ca trace.
std::string caTrace() {
  std::string text;
  for (int i = 1; i <= 12; i++) {
    char line[90];
    std::snprintf(line, sizeof line, "ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           C\n", i, i,
                   3.8 * i, 0.0, 0.0);
    text += line;
  }
  return text + "END\n";
}

class ConvertCmdTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_confirm", 0);
  }
  // 1ubi (or another entry of tests/data/pdb) read under name.
  void readUbiquitinAs(const std::string& name, const char* entry = "1ubi") {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/" + entry + ".pdb\" name=\"" + name +
         "\" mute\n")
            .c_str());
    ASSERT_NE(sh->lastObject, nullptr) << reported;
    ASSERT_EQ(std::string(sh->lastObject->name), name) << reported;
  }
  // A small internal-coordinate peptide; its name.
  std::string peptide() {
    run("build string \"se 0 acet ala cmet\"\n");
    EXPECT_NE(sh->lastObject, nullptr) << reported;
    EXPECT_EQ(sh->lastObject ? sh->lastObject->type : -1, 0);
    return sh->lastObject ? sh->lastObject->name : "";
  }
  void readCaTrace() {
    testshell::writeFile(home + "/trace.pdb", caTrace());
    run(("read pdb \"" + home + "/trace.pdb\" name=\"trace\" mute\n").c_str());
    ASSERT_NE(sh->lastObject, nullptr) << reported;
    ASSERT_EQ(sh->lastObject->type, 8) << reported;
  }
};

TEST_F(ConvertCmdTest, HelpPrintsTheSyntax) {
  run("convert help\n");
  EXPECT_EQ(printed,
            " Syntax:\n  convert [<os_nonVEK>] [auto|charge|exact|heavy|graphic|selection|simple|tether|tree=<s_smiles>] "
            "[<s_objName>] \n  convert <as_vekRootAtom> [sstructure=<as_scaffold>] [auto] # root the vek-tree at <as>\n"
            "  convert <rs_patches> ..\n\n");
  EXPECT_EQ(reported, "");
}

TEST_F(ConvertCmdTest, WithoutObjectsTheCommandFails) {
  run("convert\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
}

// Every refusal reports its message, converts nothing and leaves the
// objects, the current one and l_minRedraw as they were.
TEST_F(ConvertCmdTest, RefusalsChangeNothing) {
  readUbiquitinAs("u");
  readUbiquitinAs("v");
  const std::string vek = peptide();
  readCaTrace();
  struct Case {
    std::string command;
    const char* message;
  } cases[] = {
      {"convert a_u,v.", "[3004]  more than one object selected"},
      {"convert a_u,v. auto", "[3004]  more than one object selected"},
      {"convert a_u.//zzz", "[3005]  no object selected"},
      {"convert a_" + vek + ".", "[3006] this is an VEK object. It does not need conversion"},
      {"convert a_" + vek + ". auto \"x\"", "[3006] this is an VEK object. It does not need conversion"},
      {"convert a_" + vek + ".//c,ca", "[3006] this is an VEK object. It does not need conversion"},
      {"convert a_" + vek + "./1/", "[3006] this is an VEK object. It does not need conversion"},
      {"convert a_trace.", "[3315] this is only a Ca-trace. It can not be converted"},
      {"convert a_trace. auto \"u\"", "[3315] this is only a Ca-trace. It can not be converted"},
  };
  for (int redraw : {1, 0}) {
    setLogical("l_minRedraw", static_cast<unsigned char>(redraw));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      const Shape before = shape();
      run((c.command + "\n").c_str());
      EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
      EXPECT_TRUE(shape() == before) << describe(shape()) << " / " << describe(before);
      EXPECT_EQ(settingOn("l_minRedraw"), redraw != 0);
    }
  }
}

// The current object is converted when no selection is given: the Ca trace
// is refused by name of its type, not by a selection.
TEST_F(ConvertCmdTest, WithoutSelectionTheCurrentObjectIsTaken) {
  readUbiquitinAs("u");
  readCaTrace();
  ASSERT_EQ(std::string(sh->cuob->name), "trace");
  const Shape before = shape();
  run("convert\n");
  EXPECT_NE(reported.find("[3315]"), std::string::npos) << reported;
  EXPECT_TRUE(shape() == before) << describe(shape());
}

TEST_F(ConvertCmdTest, AtomSelectionAnnouncesRootAtoms) {
  readCaTrace();
  setLogical("l_info", 1);
  run("convert a_trace./1/ca\n");
  EXPECT_NE(printed.find(" Info> the ROOT atoms for tree construction will be taken from the provided atom "
                         "selection\n"),
            std::string::npos)
      << printed;
  run("convert a_trace.\n");
  EXPECT_EQ(printed.find("ROOT atoms"), std::string::npos) << printed;
}

TEST_F(ConvertCmdTest, UnmatchedTreeTemplateWarns) {
  readUbiquitinAs("u");
  setLogical("l_warn", 1);
  run("convert a_u. tree=\"CCCl\" \"t\"\n");
  EXPECT_NE(reported.find(" Warning> cannot match tree template 'CCCl' for conversion\n"), std::string::npos)
      << reported;
  setLogical("l_warn", 0);
  run("convert a_u. tree=\"CCCl\" \"t2\"\n");
  EXPECT_EQ(reported.find("cannot match tree template"), std::string::npos) << reported;
}

}  // namespace convertcmd_test

// ---- conversions that succeed

namespace convertcmd_test {

S_OB* named(const char* name) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (std::string(ob->name) == name) return ob;
  return nullptr;
}

int atomCount(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

class ConvertRunTest : public ConvertCmdTest {
protected:
  void SetUp() override {
    ConvertCmdTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  std::string sout() { return settingText("s_out"); }
};

// Without a name the new object gets a unique name made from the source's;
// the source stays as it was.
TEST_F(ConvertRunTest, NewObjectUnderAUniqueName) {
  readUbiquitinAs("ub");
  const Shape before = shape();
  const std::string fresh = makeVekName("ub", -1, KF_molecule | KF_unique);
  ASSERT_NE(fresh, "ub");
  run("convert a_ub.\n");
  S_OB* made = named(fresh.c_str());
  ASSERT_NE(made, nullptr) << reported << printed;
  EXPECT_EQ(made->type, 0);
  EXPECT_EQ(made, sh->lastObject);
  EXPECT_EQ(made, sh->cuob);
  EXPECT_EQ(sout(), fresh);
  char line[160];
  std::snprintf(line, sizeof line, " Info> object a_ub. converted to a_%s. (s_out) with rmsd of %.2f (r_out)\n ",
                fresh.c_str(), settingReal("r_out", -1));
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  Shape after = shape();
  after.names.pop_back(), after.types.pop_back(), after.atoms.pop_back();
  after.current = before.current;
  EXPECT_TRUE(after == before) << describe(after);
}

// A name, given plainly or by name=, names the new object; an object of
// that name is replaced without a question.
TEST_F(ConvertRunTest, NamedTargetsReplaceTheirNamesakes) {
  struct Case {
    const char* command;
    const char* target;
  } cases[] = {{"convert a_ub. \"u1\"", "u1"}, {"convert a_ub. name=\"u2\"", "u2"}, {"convert a_ub. \"other\"", "other"}};
  readUbiquitinAs("ub");
  readUbiquitinAs("other");
  const int source = named("ub")->type;
  ASSERT_NE(source, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    int before = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) before++;
    const bool existed = named(c.target) != nullptr;
    run((std::string(c.command) + "\n").c_str());
    S_OB* made = named(c.target);
    ASSERT_NE(made, nullptr) << reported;
    EXPECT_EQ(made->type, 0);
    EXPECT_EQ(sout(), c.target);
    int after = 0, namesakes = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) after++, namesakes += std::string(ob->name) == c.target;
    EXPECT_EQ(namesakes, 1);
    EXPECT_EQ(after, before + (existed ? 0 : 1));
    EXPECT_EQ(named("ub")->type, source);
  }
}

// auto converts in place: the same name at the same place in the chain,
// the other objects untouched, l_minRedraw as before. Three residues of
// 1ubi keep the regularisation short.
TEST_F(ConvertRunTest, AutoConvertsInPlace) {
  readUbiquitinAs("first", "tripep");
  readUbiquitinAs("ub", "tripep");
  readUbiquitinAs("last", "tripep");
  for (int redraw : {1, 0}) {
    SCOPED_TRACE(redraw);
    setLogical("l_minRedraw", static_cast<unsigned char>(redraw));
    sh->minrd = 1;
    if (redraw == 0) run("convert a_first. auto\n");
    else run("convert a_ub. auto\n");
    EXPECT_EQ(settingOn("l_minRedraw"), redraw != 0);
    // The regularisation's windows left the redraw switch as they found
    // l_minRedraw: off while the conversion ran.
    EXPECT_EQ(sh->minrd, 0);
    const Shape s = shape();
    EXPECT_EQ(s.names, (std::vector<std::string>{"first", "ub", "last"})) << describe(s);
    const std::string which = redraw ? "ub" : "first";
    EXPECT_EQ(named(which.c_str())->type, 0) << reported;
    EXPECT_NE(named("last")->type, 0);
    EXPECT_NE(printed.find(" Info> object a_" + which + ". converted in place\n "), std::string::npos) << printed;
    EXPECT_EQ(sout(), which);
    EXPECT_EQ(named("convertinplace"), nullptr);
  }
}

// An atom of an internal-coordinate object roots its tree anew, in place.
TEST_F(ConvertRunTest, OneAtomReRootsInPlace) {
  readUbiquitinAs("first", "tripep");
  readUbiquitinAs("ub", "tripep");
  run("convert a_ub. auto\n");
  ASSERT_EQ(named("ub")->type, 0) << reported;
  const int atoms = atomCount(named("ub"));
  std::set<const S_AT*> old;
  for (S_AT* a = obFirstAtom(named("ub")); a; a = a->next) old.insert(a);
  run("convert a_ub./2/ca\n");
  S_OB* ub = named("ub");
  ASSERT_NE(ub, nullptr) << reported;
  EXPECT_EQ(ub->type, 0);
  EXPECT_EQ(atomCount(ub), atoms);
  EXPECT_EQ(shape().names, (std::vector<std::string>{"first", "ub"}));
  // No tether is left naming an atom of the object that went.
  for (S_AT* a = obFirstAtom(ub); a; a = a->next) {
    EXPECT_EQ(old.count(a), 0u);
    if (a->vk) {
      EXPECT_EQ(old.count(a->vk->tetherTo), 0u) << a->name;
    }
  }
  EXPECT_EQ(sout(), "ub");
}

// l_minRedraw comes back after a conversion that fails: a chain of
// carbonyl atoms only is skipped, which leaves nothing to convert.
TEST_F(ConvertRunTest, FailedConversionRestoresMinRedraw) {
  std::string text;
  int serial = 1;
  for (int r = 1; r <= 6; r++)
    for (const char* atom : {" C  ", " O  "}) {
      char line[90];
      std::snprintf(line, sizeof line, "ATOM  %5d %s ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           %c\n", serial++,
                    atom, r, 3.8 * r, atom[1] == 'O' ? 1.2 : 0.0, 0.0, atom[1]);
      text += line;
    }
  testshell::writeFile(home + "/co.pdb", text + "END\n");
  run(("read pdb \"" + home + "/co.pdb\" name=\"co\" mute\n").c_str());
  ASSERT_NE(named("co"), nullptr) << reported;
  const Shape before = shape();
  setLogical("l_minRedraw", 1);
  run("convert a_co. auto\n");
  EXPECT_NE(reported.find("can not convert object  a_co."), std::string::npos) << reported;
  EXPECT_TRUE(settingOn("l_minRedraw"));
  EXPECT_TRUE(shape() == before) << describe(shape());
}

TEST_F(ConvertRunTest, LigandConvertsCloseToItsSource) {
  run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2\" name=\"lig\"\n").c_str());
  ASSERT_NE(named("lig"), nullptr) << reported;
  run("convert a_lig. \"c\"\n");
  ASSERT_NE(named("c"), nullptr) << reported;
  EXPECT_EQ(named("c")->type, 0);
  EXPECT_LT(settingReal("r_out", 1), 0.01);
}

// build with a selection: a Cartesian object is converted, an
// internal-coordinate one copied, under name= (default "mod").
TEST_F(ConvertRunTest, BuildFromASelectedObject) {
  readUbiquitinAs("ub");
  run("build a_ub.\n");
  S_OB* mod = named("mod");
  ASSERT_NE(mod, nullptr) << reported;
  EXPECT_EQ(mod->type, 0);
  const int atoms = atomCount(mod);
  run("build a_mod. name=\"copy\"\n");
  S_OB* copy = named("copy");
  ASSERT_NE(copy, nullptr) << reported;
  EXPECT_EQ(copy->type, 0);
  EXPECT_EQ(atomCount(copy), atoms);
  EXPECT_NE(named("ub")->type, 0);
}

}  // namespace convertcmd_test

// ---- the console program

namespace convertcmd_test {

class ConvertConsoleTest : public testshell::ShellOutputTest {};

// A user's script in the console: 1ubi read from the working folder and
// converted under a name of its own.
TEST_F(ConvertConsoleTest, ScriptConvertsUbiquitin) {
  const std::string console = chemConsolePath();
  ASSERT_NE(console, "") << "the console program vkb is not built (ninja vkb)";
  testshell::writeFile(home + "/1ubi.pdb", testshell::readFile(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb"));
  testshell::writeFile(home + "/script.vek", "read pdb \"1ubi.pdb\"\nconvert a_1ubi. \"u1\"\nprint s_out\n");
  std::string errors;
  const std::string out = testshell::runIn(home, "'" + console + "' script.vek </dev/null", &errors);
  EXPECT_NE(out.find(" Info> object a_1ubi. converted to a_u1. (s_out) with rmsd of 0.00 (r_out)\n"), std::string::npos)
      << out << errors;
  EXPECT_NE(out.find("\n u1 \n"), std::string::npos) << out;
  EXPECT_EQ(errors.find("Error>"), std::string::npos) << errors;
}

}  // namespace convertcmd_test

namespace convertcmd_test {

// The first atom of the object's tree after its virtual atoms.
const S_AT* treeRoot(const S_OB* ob) {
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk && a->vk->parent && a->vk->parent->code && a->code &&
        a->vk->parent->code - sh->atomCodes >= VK_FIRST_VIRTUAL && a->code - sh->atomCodes < VK_FIRST_VIRTUAL)
      return a;
  return nullptr;
}

TEST_F(ConvertRunTest, LigandTreeReRootedAtAnAtom) {
  run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2\" name=\"lig\"\n").c_str());
  run("convert a_lig. auto\n");
  S_OB* lig = named("lig");
  ASSERT_NE(lig, nullptr) << reported;
  ASSERT_EQ(lig->type, 0) << reported;
  const S_AT* before = treeRoot(lig);
  ASSERT_NE(before, nullptr);
  EXPECT_STRNE(before->name, "c20");
  const Shape shapeBefore = shape();
  run("convert a_lig.//c20\n");
  lig = named("lig");
  ASSERT_NE(lig, nullptr) << reported;
  EXPECT_EQ(lig->type, 0);
  const S_AT* after = treeRoot(lig);
  ASSERT_NE(after, nullptr) << reported;
  EXPECT_STREQ(after->name, "c20") << reported;
  EXPECT_TRUE(shape() == shapeBefore) << describe(shape());
  EXPECT_EQ(sout(), "lig");
}

}  // namespace convertcmd_test

namespace convertcmd_test {

// Re-rooting an object that is tethered to its Cartesian source: the new
// tree's tethers go on to that source, not to the object replaced.
TEST_F(ConvertRunTest, ReRootingPassesTethersOn) {
  run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2\" name=\"lig\"\n").c_str());
  run("convert a_lig. \"c\" tether\n");
  ASSERT_NE(named("c"), nullptr) << reported;
  int tethered = 0;
  for (S_AT* a = obFirstAtom(named("c")); a; a = a->next) tethered += a->vk && a->vk->tetherTo;
  ASSERT_GT(tethered, 0);
  run("convert a_c.//c5\n");
  S_OB* c = named("c");
  ASSERT_NE(c, nullptr) << reported;
  EXPECT_STREQ(treeRoot(c)->name, "c5");
  int passed = 0;
  for (S_AT* a = obFirstAtom(c); a; a = a->next)
    if (a->vk && a->vk->tetherTo) {
      EXPECT_EQ(a->vk->tetherTo->re->ml->ob, named("lig")) << a->name;
      EXPECT_STREQ(a->vk->tetherTo->name, a->name);
      passed++;
    }
  EXPECT_EQ(passed, tethered);
}

// rerootObjectInPlace does the same for one atom; it answers true also
// when the conversion fails.
TEST_F(ConvertRunTest, RerootObjectInPlace) {
  run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2\" name=\"lig\"\n").c_str());
  run("convert a_lig. auto\n");
  ASSERT_EQ(named("lig")->type, 0) << reported;
  S_AT* target = nullptr;
  for (S_AT* a = obFirstAtom(named("lig")); a; a = a->next)
    if (std::string(a->name) == "n3") target = a;
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(rerootObjectInPlace(target));
  ASSERT_NE(named("lig"), nullptr);
  EXPECT_STREQ(treeRoot(named("lig"))->name, "n3");
  EXPECT_EQ(shape().names, (std::vector<std::string>{"lig"}));
  EXPECT_TRUE(rerootObjectInPlace(nullptr));
}

}  // namespace convertcmd_test

namespace convertcmd_test {

// buildLinked with a slot that marks no object makes nothing.
TEST_F(ConvertRunTest, BuildLinkedNeedsAMarkedObject) {
  readUbiquitinAs("ub", "tripep");
  const int slot = 27;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->selMask &= ~(1u << slot);
  const Shape before = shape();
  EXPECT_FALSE(buildLinked(slot, "nothing"));
  EXPECT_TRUE(shape() == before) << describe(shape());
  named("ub")->selMask |= 1u << slot;
  EXPECT_TRUE(buildLinked(slot, "something"));
  ASSERT_NE(named("something"), nullptr);
  EXPECT_EQ(named("something")->type, 0);
}

}  // namespace convertcmd_test
