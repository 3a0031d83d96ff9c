// The build rows that grow objects: the syntax, build atom (adding with
// and without the hydrogens rebuilt, a selected hydrogen, the selection
// and object refusals), build pseudo on a protein, and the generic MMFF
// types of names.
#include "engine/objects/build/buildcmd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace buildcmd_test {

using seltree::Mol;
using seltree::Res;

using buildfixture::distance;

// Helpers that find atoms by walking the shell's live object, so the tests check the tree the
// commands changed rather than only the printed text.
class BuildTest : public buildfixture::BuildScriptTest {
protected:
  // Looks only in the first object, so an object added later in a test is not searched while
  // ubiquitin stays first.
  S_RE* residue(int number) { return seltree::residueOf(sh->firstObject, number); }
  S_AT* atomNamed(S_RE* re, const char* name) {
    // The next chain runs on into the following residues, so the test on a->re ends the search at
    // this residue. Names are compared exactly, case included.
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  // Gives the names in list order with single spaces between them, so one string comparison shows
  // an added, renamed or moved atom.
  std::string namesOf(const S_RE* re) {
    std::string s;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) s += std::string(s.empty() ? "" : " ") + a->name;
    return s;
  }
  int hydrogensOn(const S_AT* a) {
    int n = 0;
    // The neighbour array ends with a null entry and may itself be null, which counts as no
    // hydrogens. A hydrogen is known by a lower-case 'h' at the start of its name.
    for (int k = 0; a->nb && a->nb[k]; k++) n += a->nb[k]->name[0] == 'h';
    return n;
  }
};

TEST_F(BuildTest, SyntaxWithoutWordsOrWithHelp) {
  for (const char* line : {"build\n", "build help\n"}) {
    run(line);
    // Three excerpts are searched for instead of the whole text, so other syntax rows can change
    // without failing this test.
    EXPECT_NE(reported.find("Syntax:\n  build ... [ name=<s> ] # common option if a new object (<os>) is built\n"
                            "  build <seq> | <s_vek3letterSeqFileName> [only|delete] \n"),
              std::string::npos)
        << line << reported;
    EXPECT_NE(reported.find("  build hydrogen chemical <X> \n  build model <seq> <os_template> [<ali>] \n"),
              std::string::npos)
        << line;
    EXPECT_NE(reported.find("function=\"MolLogP(mol)\" name=\"logP\"\n"), std::string::npos) << line;
  }
}

// A new nitrogen on a methyl carbon: the carbon's hydrogens go, the
// nitrogen is bonded 1.4 A away, and both get their hydrogens anew.
TEST_F(BuildTest, AddAtomRebuildsHydrogens) {
  readUbiquitin();
  run("build hydrogen\n");
  // The residue and atom pointers are kept across the build commands, so the test relies on
  // existing atoms staying where they are in memory.
  S_RE* ile = residue(3);
  S_AT* cg2 = atomNamed(ile, "cg2");
  ASSERT_NE(cg2, nullptr);
  ASSERT_EQ(hydrogensOn(cg2), 3);
  // The line with the added atom and its hydrogen counts is expected in the output below, so
  // l_info is set first.
  setLogical("l_info", 1);
  run("build atom a_1ubi.a/3/cg2 \"N\" 1\n");
  EXPECT_EQ(reported, "");
  // The new name is the element letter, the parent's name without its own first letter, and a
  // digit: cg2 with "N" gives ng21. The 4 rebuilt hydrogens are the 2 on the carbon plus the 2 on
  // the nitrogen checked below.
  EXPECT_EQ(printed, " Info> 'n' atom (a_1ubi.a/^I3/ng21) added (3 hydrogens deleted, 4 rebuilt)\n");
  S_AT* n = atomNamed(ile, "ng21");
  ASSERT_NE(n, nullptr) << namesOf(ile);
  EXPECT_EQ(bondType(cg2, n), 1);
  EXPECT_NEAR(distance(cg2, n), 1.4, 1e-9);
  EXPECT_EQ(hydrogensOn(cg2), 2);
  EXPECT_EQ(hydrogensOn(n), 2);
  EXPECT_EQ(n->bfac, 20.0f);
  // simple: the hydrogens stay as they are and none is built.
  S_AT* cd1 = atomNamed(ile, "cd1");
  // The double bond goes onto a carbon that keeps its three hydrogens, so simple does not make
  // room for the new bond.
  run("build atom a_1ubi.a/3/cd1 \"c\" 2 simple\n");
  EXPECT_EQ(printed, " Info> 'c' atom (a_1ubi.a/^I3/cd11) added\n");
  S_AT* c = atomNamed(ile, "cd11");
  ASSERT_NE(c, nullptr) << namesOf(ile);
  EXPECT_EQ(bondType(cd1, c), 2);
  EXPECT_EQ(hydrogensOn(cd1), 3);
  EXPECT_EQ(hydrogensOn(c), 0);
  // A selected hydrogen hands the new atom to its heavy atom.
  S_AT* cb = atomNamed(residue(4), "cb");
  run("build atom a_1ubi.a/4/hb1 \"O\" 1 simple\n");
  // The new atom is expected directly after its heavy atom in the list, so it is found by position
  // and not by name.
  S_AT* o = cb->next;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name[0], 'o') << namesOf(residue(4));
  EXPECT_EQ(bondType(cb, o), 1);
}

TEST_F(BuildTest, AddAtomSelectsItWithSelect) {
  readUbiquitin();
  run("build atom a_1ubi.a/5/cg1 \"S\" 1 simple select\n");
  EXPECT_EQ(reported, "");
  const int slot = sh->vaslat[0].slot;
  ASSERT_GT(slot, 0);
  S_AT* s = atomNamed(residue(5), "sg11");
  ASSERT_NE(s, nullptr) << namesOf(residue(5));
  int marked = 0;
  // Shifting the mask by the slot number leaves that selection's bit. A sum of 1 over the object
  // means the parent cg1 is not marked along with the new atom.
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) marked += (a->selMask >> slot) & 1u;
  EXPECT_EQ(marked, 1);
  EXPECT_TRUE(s->selMask & slotBit(slot));
  EXPECT_TRUE(residue(5)->selMask & slotBit(slot));  // raised to the residue
}

TEST_F(BuildTest, AddAtomRefusals) {
  readUbiquitin();
  // A second object for the a_k. row, which must be refused because of the object and not because
  // its selection is empty.
  seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  const struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"build atom a_1ubi.a/3/cg1,cg2 \"N\" 1\n",
       " more than one atom selected. Syntax:\n  build atom <as_> <s_Element> <i_bondType> [simple] # adds atom\n"
       "  build atom <as_> <s_Element> 0 [simple]            # changes name and type\n"},
      {"build atom a_k.a/1/ca \"N\" 1\n", " can only add atoms in non-VEK object. Syntax:\n"},
      {"build atom a_1ubi.a/3/zz \"N\" 1\n", " Empty selection. Syntax:\n"},
      {"build atom \"N\" 1\n", " Empty selection. Syntax:\n"},
      {"build atom a_1ubi.a/3/cg1 \"N2\" 1\n", " illegal element 'N2'. Syntax:\n"},
      {"build atom a_1ubi.a/3/cg1 \"N\" 16\n", " illegal bond type 16. Syntax:\n"},
  };
  // Taken once and compared after the last row, so a refused command that still added or renamed
  // an atom in residue 3 is noticed.
  const std::string before = namesOf(residue(3));
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
  }
  EXPECT_EQ(namesOf(residue(3)), before);
}

// build pseudo on a protein without a tree: every peptide carbonyl gets two
// pseudo-atoms 140 degrees from its carbon, the count printed whatever
// l_info says.
TEST_F(BuildTest, PseudoAtomsOfAProtein) {
  readUbiquitin();
  setLogical("l_info", 0);
  run("build pseudo\n");
  EXPECT_EQ(reported, "");
  // Keeps the text from the last Info mark onward, so earlier output does not disturb the exact
  // comparison.
  const std::string last = printed.substr(printed.rfind(" Info> "));
  int built = 0;
  // Counts over the whole object, while the loop below starts at the first molecule and skips some
  // oxygens, so the two counts are not compared with each other.
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) built += atomCode(a) == 310;
  EXPECT_EQ(last, " Info> " + std::to_string(built) + " HB acceptor pseudo-atom(s) built\n");
  int carbonyls = 0;
  for (S_RE* re = sh->firstObject->firstMol->firstRes; re; re = re->next) {
    S_AT* o = atomNamed(re, "o");
    S_AT* c = atomNamed(re, "c");
    if (!o || !c || atomCode(o) != 81) continue;
    carbonyls++;
    std::vector<S_AT*> v;
    // The pseudo-atoms follow their oxygen directly in the atom list, and the first atom with
    // another code ends the run.
    for (S_AT* x = o->next; x && atomCode(x) == 310; x = x->next) v.push_back(x);
    ASSERT_EQ(v.size(), 2u) << rest(re);
    for (S_AT* x : v) {
      double bond = 0, ang = 0;
      // Gives the distance from o to x and the angle at o between c and x, in radians, hence the
      // conversion to degrees below.
      cotoap(c, o, x, &bond, &ang);
      EXPECT_NEAR(bond, 1.7, 1e-9);
      EXPECT_NEAR(ang * 180 / M_PI, 140, 1e-6) << rest(re);
    }
  }
  // Without this the test would pass even if no residue got past the filter above.
  EXPECT_GT(carbonyls, 70);
}

TEST_F(BuildTest, GenericMmffTypeOfNames) {
  const struct {
    const char* name;
    // Case decides the element: "Cl1" gives 12, but "cl1" gives 1, the same as "c". Likewise "B1"
    // gives 0 and "b1" gives 8, the same as "n". Names that match nothing, and the empty name,
    // give 0.
    int type;
  } cases[] = {{"Cl1", 12}, {"cl1", 1}, {"Br", 13}, {"B1", 0}, {"b1", 8}, {"n", 8},   {"c", 1},  {"f", 11},
               {"h1", 5},   {"i", 14},  {"o", 6},   {"p", 25},  {"s", 15}, {"Fe", 0}, {"x1", 0}, {"", 0}};
  for (const auto& c : cases) {
    S_AT a{};
    // Copies at most 4 characters and adds no terminator to a name that long. The names here have
    // at most 3, so the rest is filled with zeros.
    std::strncpy(a.name, c.name, 4);
    EXPECT_EQ(fnMMFFty_generic(&a), c.type) << c.name;
  }
  EXPECT_EQ(fnMMFFty_generic(nullptr), 0);
}

}  // namespace buildcmd_test
