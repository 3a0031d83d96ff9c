// Tests of the convert command through the command loop: the help text, the
// refusals (two objects, none, an internal-coordinate object, a Ca trace)
// that leave the shell's objects as they were, the tree-template warning,
// and l_minRedraw given back after every way out.
#include "engine/objects/convertcmd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"  // obFirstAtom
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/objects/buildfixture.h"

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
  // 1ubi read under name.
  void readUbiquitinAs(const std::string& name) {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" name=\"" + name + "\" mute\n")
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
  run("convert a_u. tree=\"CC(=O)O\" \"t\"\n");
  EXPECT_NE(reported.find(" Warning> cannot match tree template 'CC(=O)O' for conversion\n"), std::string::npos)
      << reported;
  setLogical("l_warn", 0);
  run("convert a_u. tree=\"CC(=O)O\" \"t2\"\n");
  EXPECT_EQ(reported.find("cannot match tree template"), std::string::npos) << reported;
}

}  // namespace convertcmd_test
