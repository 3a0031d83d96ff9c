// Tests of unique atom names: a table of names for atoms of a hetero
// residue (the whole object is scanned) and of a ubiquitin residue (only
// the residue), and the build atom and rename commands that take them,
// through the command loop on PDB text written in the test's home.
#include "chem/shell/uniquename.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace uniquename_test {

// A PDB text of a chain of bonded atoms (names given, elements their first
// letters) as residue number residue of chain chain, serials from first.
std::string chainRecords(const std::vector<std::string>& names, char chain, int residue, int first) {
  std::string text;
  char line[96];
  for (size_t i = 0; i < names.size(); i++) {
    const char element = static_cast<char>(std::toupper(static_cast<unsigned char>(names[i][0])));
    std::string upper = names[i];
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::snprintf(line, sizeof line, "HETATM%5d  %-3s LIG %c%4d    %8.3f%8.3f%8.3f  1.00  0.00           %c\n",
                  first + static_cast<int>(i), upper.c_str(), chain, residue, 1.5 * static_cast<double>(i), 0.0,
                  10.0 * residue, element);
    text += line;
  }
  for (size_t i = 0; i + 1 < names.size(); i++) {
    std::snprintf(line, sizeof line, "CONECT%5d%5d\n", first + static_cast<int>(i), first + static_cast<int>(i) + 1);
    text += line;
  }
  return text;
}

class UniqueNameTest : public buildfixture::BuildScriptTest {
protected:
  // Object lig: residue 1 of chain a with c1 c2 c7 n1, residue 2 of chain
  // b with c9 (both hetero residues).
  void readLigand() {
    std::string text = chainRecords({"c1", "c2", "c7", "n1"}, 'A', 1, 1) + "TER\n" +
                       chainRecords({"c9", "o"}, 'B', 2, 10) + "END\n";
    testshell::writeFile(home + "/lig.pdb", text);
    run(("read pdb \"" + home + "/lig.pdb\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  static S_AT* atom(const S_OB* ob, int residue, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re && a->re->number == residue && !std::strcmp(a->name, name)) return a;
    return nullptr;
  }
};

TEST_F(UniqueNameTest, NamesContinueAfterTheLargestNumberInUse) {
  readLigand();
  if (HasFatalFailure()) return;
  readUbiquitin();
  if (HasFatalFailure()) return;
  S_OB* lig = nullptr;
  S_OB* ubi = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) (!std::strcmp(ob->name, "lig") ? lig : ubi) = ob;
  ASSERT_TRUE(lig && ubi);
  struct Case {
    S_OB* ob;
    int residue;
    const char* atom;
    const char* name;
    const char* unique;
  } cases[] = {
      {lig, 1, "n1", "c", "c10"},   // hetero: c9 of the other residue counts
      {lig, 1, "c1", "n", "n2"},
      {lig, 1, "c1", "o", "o1"},    // "o" alone carries nothing after the prefix
      {lig, 1, "c1", "C", "C1"},    // the prefix is compared as written
      {lig, 2, "c9", "c", "c8"},    // the atom itself does not count
      {lig, 1, "c7", "cx", "cx1"},
      {lig, 1, "c1", "c12", "c10"}, // the prefix is the leading letters
      {lig, 1, "c1", "7q", "1"},    // no prefix: every other name counts, none with digits first
      {ubi, 1, "ca", "c", "c1"},    // c, ca, cb ... carry no number after the c
      {ubi, 7, "ca", "og", "og2"},  // threonine 7 has og1
      {ubi, 1, "ca", "og", "og1"},  // amino acid: its own residue only, not thr 7's
  };
  for (const Case& c : cases) {
    S_AT* a = atom(c.ob, c.residue, c.atom);
    ASSERT_NE(a, nullptr) << c.atom;
    EXPECT_STREQ(atomUniqueName(a, c.name), c.unique) << c.atom << " " << c.name;
  }
}

TEST_F(UniqueNameTest, BuildAtomAndRenameTakeTheUniqueName) {
  // c1 ... c25 and n1, then c3 deleted: the new carbon is c26, not c3.
  std::vector<std::string> names;
  for (int i = 1; i <= 25; i++) names.push_back("c" + std::to_string(i));
  names.push_back("n1");
  testshell::writeFile(home + "/long.pdb", chainRecords(names, 'A', 1, 1) + "END\n");
  run(("read pdb \"" + home + "/long.pdb\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  run("delete a_long.//c3\n");
  setLogical("l_info", 1);
  run("build atom a_long.//n1 \"N\" 0\n");
  EXPECT_EQ(printed, " Info> 'n1' atom modified to 'n1'\n") << reported;
  run("build atom a_long.//n1 \"C\" 0\n");
  EXPECT_EQ(printed, " Info> 'n1' atom modified to 'c26'\n") << reported;
  setLogical("l_info", 0);
  run("rename a_long.//c26 \"o\" unique\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(atom(sh->firstObject, 1, "o1"), nullptr);
  run("rename a_long.//c1,c2 \"c\" unique\n");
  EXPECT_NE(atom(sh->firstObject, 1, "c26"), nullptr);
  EXPECT_NE(atom(sh->firstObject, 1, "c27"), nullptr);
}

}  // namespace uniquename_test
