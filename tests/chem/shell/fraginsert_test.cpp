// Tests of fragment insertion and molecule merging: the argument checks
// (nothing changes after them), a chain laid between two target atoms
// (positions, bonds, names counted per element), a two-atom fragment that
// only bonds the targets, targets in two molecules that become one, and
// the merge of selected molecules with its warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "chem/shell/fraginsert.h"
#include "engine/objects/model/objcopy.h"  // ptobna
#include "engine/shell/interp/messages.h"
#include "tests/chem/shell/atomsfixture.h"

namespace fraginsert_test {

using atomsfixture::AtomsTest;
using atomsfixture::atomNamed;
using atomsfixture::moleculeAtoms;
using atomsfixture::PdbAtom;

double distance(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int objectAtoms(const S_OB* ob) {
  int n = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) n += static_cast<int>(moleculeAtoms(ml).size());
  return n;
}

// The atoms of the object in chain order, from its first molecule's first atom.
std::string chainNames(const S_OB* ob) {
  std::string s;
  for (const S_AT* a = residueAtoms(ob->firstMol->firstRes); a; a = a->next) s += std::string(a->name) + " ";
  return s;
}

class FragInsert : public AtomsTest {
protected:
  // Two carbons 3.1 apart, too far to be bonded.
  S_ML* targets() { return readHet("tgt", "TGT", {{" C1 ", ' ', 10, 0, 0}, {" C2 ", ' ', 10, 3.1, 0}}); }
  // A bent chain c1-c2-c3-c4 whose ends lie 3.1 apart.
  S_ML* chain() {
    return readHet("frag", "FRG",
                   {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 0.8, 1.3, 0}, {" C3 ", ' ', 2.3, 1.3, 0}, {" C4 ", ' ', 3.1, 0, 0}});
  }
  // An object of two molecules (a TER between them), one carbon each.
  S_ML* twoMolecules() {
    std::string path = home + "/two.pdb";
    FILE* f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    std::fputs(
        "HETATM    1  C1  AAA A   1      10.000   0.000   0.000  1.00 20.00           C\n"
        "TER\n"
        "HETATM    2  C1  BBB B   2      10.000   3.100   0.000  1.00 20.00           C\n"
        "END\n",
        f);
    std::fclose(f);
    return readFile(path, "two");
  }
  std::string errorOf(int (*f)(S_AT*, S_AT*, S_AT*, S_AT*, unsigned long long), S_AT* t1, S_AT* t2, S_AT* a1,
                      S_AT* a2, int* result) {
    return errorsReported([&] { *result = f(t1, t2, a1, a2, 0); });
  }
};

TEST_F(FragInsert, ChecksRefuseAndChangeNothing) {
  S_ML* t = targets();
  S_ML* f = chain();
  S_ML* other = readHet("other", "OTH", {{" N1 ", ' ', 20, 0, 0}, {" C2 ", ' ', 21.4, 0, 0}});
  ASSERT_TRUE(t && f && other);
  S_AT* t1 = atomNamed(t, "c1");
  S_AT* t2 = atomNamed(t, "c2");
  S_AT* a1 = atomNamed(f, "c1");
  S_AT* a4 = atomNamed(f, "c4");
  ASSERT_TRUE(t1 && t2 && a1 && a4);
  struct Case {
    S_AT *t1, *t2, *a1, *a2;
    const char* error;
  } cases[] = {
      {t1, t2, a1, a1, "attachement atoms must be different"},
      {t1, atomNamed(other, "n1"), a1, a4, "target atoms must be from the same object"},
      {t1, t2, atomNamed(f, "c2"), a4, "attachement atoms must be terminal"},
      {t1, t2, a1, atomNamed(other, "c2"), "attachment atoms must be from the same molecule"},
  };
  const int before = objectAtoms(t->ob);
  for (const Case& k : cases) {
    int result = -1;
    std::string e = errorOf(insertFragment, k.t1, k.t2, k.a1, k.a2, &result);
    EXPECT_EQ(result, 0) << k.error;
    EXPECT_NE(e.find(k.error), std::string::npos) << k.error << ": " << e;
    EXPECT_EQ(objectAtoms(t->ob), before) << k.error;
    EXPECT_EQ(nHeavyNeib(t1, nullptr), 0) << k.error;
  }
}

// modify add through the command loop: four single atoms, then the words.
TEST_F(FragInsert, ModifyAddInsertsThroughTheCommand) {
  struct Case {
    const char* command;
    const char* reported;  // null: no error
    int atoms;             // of object tgt after
  } cases[] = {
      {"modify add a_tgt.//c1 a_tgt.//c2 a_frag.//c1\n", "single atom should be in the 4nd selection", 2},
      {"modify add a_tgt.//c1 a_tgt.//c2 a_frag.//c* a_frag.//c4\n", "single atom should be in the 3nd selection", 2},
      {"modify add a_tgt.//c1 a_tgt.//c2 a_frag.//c1 a_frag.//c1\n", "attachement atoms must be different", 2},
      {"modify add a_tgt.//c1 a_tgt.//c2 a_frag.//c1 a_frag.//c4\n", nullptr, 4},
      {"modify add a_tgt.//c1 a_tgt.//c2 a_frag.//c1 a_frag.//c4 hydrogen\n", nullptr, 14},
  };
  for (const Case& k : cases) {
    S_ML* t = targets();
    ASSERT_TRUE(t && chain());
    run(k.command);
    if (k.reported) EXPECT_NE(reported.find(k.reported), std::string::npos) << k.command << reported;
    else EXPECT_EQ(reported, "") << k.command;
    EXPECT_EQ(objectAtoms(ptobna("tgt")), k.atoms) << k.command;
    run("delete a_tgt. a_frag.\n");
  }
}

TEST_F(FragInsert, HeavyNeighboursCountRealNonHydrogenAtoms) {
  S_ML* f = chain();
  ASSERT_NE(f, nullptr);
  struct Case {
    const char* atom;
    int count;
    const char* last;
  } cases[] = {{"c1", 1, "c2"}, {"c2", 2, "c3"}, {"c4", 1, "c3"}};
  for (const Case& k : cases) {
    S_AT* last = nullptr;
    EXPECT_EQ(nHeavyNeib(atomNamed(f, k.atom), &last), k.count) << k.atom;
    ASSERT_NE(last, nullptr) << k.atom;
    EXPECT_STREQ(last->name, k.last) << k.atom;
  }
}

TEST_F(FragInsert, ChainIsLaidBetweenTheTargets) {
  S_ML* t = targets();
  S_ML* f = chain();
  ASSERT_TRUE(t && f);
  S_AT* t1 = atomNamed(t, "c1");
  S_AT* t2 = atomNamed(t, "c2");
  ASSERT_EQ(insertFragment(t1, t2, atomNamed(f, "c1"), atomNamed(f, "c4"), 0), 1) << reported;
  // Six carbons counted (four of the fragment, two of the targets): the
  // copies of c2 and c3 are c7 and c8, right after the second target.
  EXPECT_EQ(chainNames(t->ob), "c1 c2 c7 c8 ");
  S_AT* c7 = atomNamed(t, "c7");
  S_AT* c8 = atomNamed(t, "c8");
  ASSERT_TRUE(c7 && c8);
  struct Bond {
    S_AT *a, *b;
    double length;
  } bonds[] = {{t1, c7, 1.526}, {c7, c8, 1.5}, {c8, t2, 1.526}};
  for (const Bond& b : bonds) {
    EXPECT_GE(atomsfixture::code(b.a, b.b), 0) << b.a->name << "-" << b.b->name;
    EXPECT_GE(atomsfixture::code(b.b, b.a), 0) << b.b->name << "-" << b.a->name;
    EXPECT_NEAR(distance(b.a, b.b), b.length, 0.01) << b.a->name << "-" << b.b->name;
  }
  EXPECT_EQ(nHeavyNeib(c7, nullptr), 2);
  EXPECT_EQ(c7->re, t1->re);
  EXPECT_EQ(c7->selMask, 1u);
  EXPECT_LT(atomsfixture::code(t1, t2), 0);
  // The fragment is left as it was.
  EXPECT_EQ(moleculeAtoms(f).size(), 4u);
}

// With hydrogen the molecule is completed with hydrogens; with charge
// MMFF charges replace the values the copies took from the first target,
// in the target's object although the fragment's was read last.
TEST_F(FragInsert, FlagsBuildHydrogensAndTypes) {
  struct Case {
    unsigned long long flags;
    int hydrogens;  // of the object after: butane has ten
    bool charged;
  } cases[] = {{0, 0, false}, {FI_HYDROGEN, 10, false}, {FI_HYDROGEN | FI_TYPE, 10, false}, {FI_CHARGE, 0, true},
               {FI_HYDROGEN | FI_CHARGE, 10, true}};
  int round = 0;
  for (const Case& k : cases) {
    const std::string suffix = std::to_string(round++);
    S_ML* t = readHet(("tgt" + suffix).c_str(), "TGT", {{" C1 ", ' ', 10, 0, 0}, {" C2 ", ' ', 10, 3.1, 0}});
    S_ML* f = chain();
    ASSERT_TRUE(t && f);
    S_AT* t1 = atomNamed(t, "c1");
    t1->charge = 9;
    ASSERT_EQ(insertFragment(t1, atomNamed(t, "c2"), atomNamed(f, "c1"), atomNamed(f, "c4"), k.flags), 1)
        << k.flags << reported;
    int hydrogens = 0;
    for (S_AT* a : moleculeAtoms(t)) hydrogens += a->name[0] == 'h';
    EXPECT_EQ(hydrogens, k.hydrogens) << k.flags << " " << chainNames(t->ob);
    // Typing makes the first target an alkyl carbon (MMFF type 1); the
    // code read from its name alone is the sp2 carbon's (3).
    EXPECT_EQ(t1->code->mmffType, k.flags & (FI_TYPE | FI_CHARGE) ? 1 : 3) << k.flags;
    const S_AT* c7 = atomNamed(t, "c7");
    ASSERT_NE(c7, nullptr);
    if (k.charged) EXPECT_LT(std::fabs(c7->charge), 1) << k.flags;
    else EXPECT_EQ(c7->charge, 9) << k.flags;
  }
}

// Hydrogens as attachment atoms: the carbons behind them are laid onto the
// targets and stand for them, so only the carbon between is copied and
// bonded to both targets.
TEST_F(FragInsert, HydrogenAttachmentsBondThroughTheirCarbons) {
  S_ML* t = readHet("tgt", "TGT", {{" C1 ", ' ', 10, 0, 0}, {" C2 ", ' ', 10, 2.5, 0}});
  S_ML* f = readHet("frag", "FRG",
                    {{" C1 ", ' ', 0, 0, 0},
                     {" C2 ", ' ', 1.25, 0.88, 0},
                     {" C3 ", ' ', 2.5, 0, 0},
                     {" H1 ", ' ', -0.6, -0.8, 0},
                     {" H3 ", ' ', 3.1, -0.8, 0}});
  ASSERT_TRUE(t && f);
  S_AT* t1 = atomNamed(t, "c1");
  S_AT* t2 = atomNamed(t, "c2");
  ASSERT_EQ(nHeavyNeib(atomNamed(f, "h1"), nullptr), 1);
  ASSERT_EQ(insertFragment(t1, t2, atomNamed(f, "h1"), atomNamed(f, "h3"), 0), 1) << reported;
  // Five carbons counted: the copy of c2 is c6.
  EXPECT_EQ(chainNames(t->ob), "c1 c2 c6 ");
  S_AT* c6 = atomNamed(t, "c6");
  ASSERT_NE(c6, nullptr);
  EXPECT_GE(atomsfixture::code(t1, c6), 0);
  EXPECT_GE(atomsfixture::code(t2, c6), 0);
  EXPECT_NEAR(distance(t1, c6), 1.53, 0.01);
  EXPECT_EQ(nHeavyNeib(c6, nullptr), 2);
}

TEST_F(FragInsert, TwoAtomFragmentBondsTheTargets) {
  S_ML* t = targets();
  S_ML* f = readHet("pair", "PAR", {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.5, 0, 0}});
  ASSERT_TRUE(t && f);
  S_AT* t1 = atomNamed(t, "c1");
  S_AT* t2 = atomNamed(t, "c2");
  ASSERT_EQ(insertFragment(t1, t2, atomNamed(f, "c1"), atomNamed(f, "c2"), 0), 1) << reported;
  EXPECT_EQ(atomsfixture::code(t1, t2), 1);
  EXPECT_EQ(objectAtoms(t->ob), 2);
}

// Either target may come first in the molecule list: the later molecule
// goes into the earlier one.
TEST_F(FragInsert, TargetsInTwoMoleculesBecomeOne) {
  for (bool swapped : {false, true}) {
    S_ML* t = twoMolecules();
    S_ML* f = chain();
    ASSERT_TRUE(t && f);
    S_OB* ob = t->ob;
    ASSERT_EQ(ob->nMol, 2) << chainNames(ob);
    S_AT* t1 = moleculeAtoms(ob->firstMol)[0];
    S_AT* t2 = moleculeAtoms(ob->firstMol->next)[0];
    if (swapped) std::swap(t1, t2);
    ASSERT_EQ(insertFragment(t1, t2, atomNamed(f, "c1"), atomNamed(f, "c4"), 0), 1) << reported;
    EXPECT_EQ(ob->nMol, 1) << swapped;
    EXPECT_EQ(ob->firstMol->next, nullptr) << swapped;
    EXPECT_EQ(t1->re->ml, ob->firstMol) << swapped;
    EXPECT_EQ(t2->re->ml, ob->firstMol) << swapped;
    // The residues were read as single blocks, which keep their own
    // records; the copies stay in the run of the first target's residue.
    EXPECT_EQ(ob->firstMol->nRes, 2) << swapped;
    // The target carbons are counted from the first target's residue on:
    // one of them when that residue is the later one.
    EXPECT_EQ(chainNames(ob), swapped ? "c1 c1 c6 c7 " : "c1 c7 c8 c1 ");
    EXPECT_EQ(atomNamed(ob->firstMol, "c7")->re, t1->re) << swapped;
    EXPECT_EQ(moleculeAtoms(ob->firstMol).size(), 4u) << swapped;
    EXPECT_EQ(nHeavyNeib(t1, nullptr), 1) << swapped;
    EXPECT_EQ(nHeavyNeib(t2, nullptr), 1) << swapped;
    run("delete a_two. a_frag.\n");
  }
}

TEST_F(FragInsert, MergeMolJoinsSelectedMoleculesOrWarns) {
  setLogical("l_warn", 1);
  S_ML* t = twoMolecules();
  ASSERT_NE(t, nullptr);
  S_OB* ob = t->ob;
  const uint32_t bit = 1u << 5;
  struct Case {
    int selected;  // molecules selected from the first
    int nMol;      // molecules after
    const char* printed;
  } cases[] = {
      {1, 2, " Warning> one molecule, nothing to merge \n"},
      {2, 1, ""},
      {1, 1, " Warning> one molecule, nothing to merge \n"},
  };
  for (const Case& k : cases) {
    ob->selMask |= bit;
    int n = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask = n++ < k.selected ? bit : 0;
    int result = 0;
    EXPECT_EQ(shown([] { return mergeMol(5); }, &result), k.printed) << k.selected;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ob->nMol, k.nMol) << k.selected;
  }
  EXPECT_EQ(ob->firstMol->number, 1);
  EXPECT_EQ(objectAtoms(ob), 2);
  EXPECT_EQ(chainNames(ob), "c1 c1 ");
}

// move molecule through the command loop merges with mergeMol.
TEST_F(FragInsert, MoveMoleculeMergesOrWarns) {
  setLogical("l_warn", 1);
  S_ML* t = twoMolecules();
  ASSERT_NE(t, nullptr);
  const std::string first = t->name, second = t->next->name;
  struct Case {
    std::string command, printed;
    int nMol;
  } cases[] = {
      {"move molecule a_two." + first + "\n", " Warning> one molecule, nothing to merge \n", 2},
      {"move molecule a_two." + first + "," + second + "\n", "", 1},
  };
  for (const Case& k : cases) {
    run(k.command.c_str());
    EXPECT_EQ(printed, k.printed) << k.command;
    EXPECT_EQ(reported, "") << k.command;
    EXPECT_EQ(ptobna("two")->nMol, k.nMol) << k.command;
  }
}

TEST_F(FragInsert, MergeTwoMolNeedsTheSecondAfterTheFirst) {
  S_ML* t = twoMolecules();
  ASSERT_NE(t, nullptr);
  S_OB* ob = t->ob;
  S_ML* first = ob->firstMol;
  S_ML* second = first->next;
  EXPECT_FALSE(mergeTwoMol(second, first));
  EXPECT_EQ(ob->nMol, 2);
  EXPECT_TRUE(mergeTwoMol(first, second));
  EXPECT_EQ(ob->nMol, 1);
  EXPECT_EQ(first->nRes, 2);
}

}  // namespace fraginsert_test
