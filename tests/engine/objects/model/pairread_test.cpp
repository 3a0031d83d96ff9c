// Tests of pair lists read from text files into distance sets (atom tokens,
// residue offsets, name checks and every refusal), of objects renamed in
// every set, of the text forms of sets and references, and of atom names
// saved before a ligand edit and restored after its atoms moved.
#include "engine/objects/model/pairread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "seltree.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace pairread_test {

const std::string kReadOne = " Info> 1 distance pairs successfully read from the file pairs.txt into variable pairs\n";

std::string text(const KivString& s) { return s.isNull() ? "" : s.c_str(); }

class PairReadTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    readPdb("/examples/1hpv.pdb");
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  void readPdb(const std::string& file) {
    run(("read pdb \"" + testsource::sourceDir() + file + "\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  // Writes the pair file and runs "read distance <selection> file <options>".
  void readPairs(const std::string& lines, const std::string& options = "",
                 const std::string& selection = "a_1hpv.") {
    testshell::writeFile(home + "/pairs.txt", lines);
    run(("read distance " + selection + " \"pairs.txt\" " + options + "\n").c_str());
  }
  // The single set of the parray variable name, or null.
  static VekPairDist* set(const char* name) {
    int type = 0;
    S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue(name, &type));
    if (type != WD_PARRAY || !p || p->itemKind != PT_LABEL3D || p->size != 1) return nullptr;
    return static_cast<VekPairDist*>(p->pt[0]);
  }
  static std::string labelOf(const AtomPair& p) {
    return p.label.record() && p.label.record()->text ? p.label.record()->text : "";
  }
};

// One line per case: the atoms it names (as selection names) and its label.
TEST_F(PairReadTest, TokensNameAtomsByMoleculeResidueAndAtom) {
  struct Case {
    const char* line;
    const char* options;
    const char* first;
    const char* second;
    const char* label;
  } cases[] = {
      {"12 45 salt bridge", "", "a_1hpv.a/^T12/ca", "a_1hpv.a/^K45/ca", "salt bridge"},
      {"12/ 12/ca  x", "", "a_1hpv.a/^T12/ca", "a_1hpv.a/^T12/ca", "x"},
      {"/12/ca b/45/n hinge", "", "a_1hpv.a/^T12/ca", "a_1hpv.b/^K45/n", "hinge"},
      {"a/12/ca b/45/n hinge contact", "", "a_1hpv.a/^T12/ca", "a_1hpv.b/^K45/n", "hinge contact"},
      {"b/12/cb 45/n   wide   gap  ", "", "a_1hpv.b/^T12/cb", "a_1hpv.a/^K45/n", "wide   gap  "},
      {"K14 LYS45 lysines", "", "a_1hpv.a/^K14/ca", "a_1hpv.a/^K45/ca", "lysines"},
      {"T-12'' b/K-45/ dashes", "", "a_1hpv.a/^T12/ca", "a_1hpv.b/^K45/ca", "dashes"},
      // The offset is added to the number written.
      {"2 b/35/n offset", "add=10", "a_1hpv.a/^T12/ca", "a_1hpv.b/^K45/n", "offset"},
      {"112 145 back", "add=-100", "a_1hpv.a/^T12/ca", "a_1hpv.a/^K45/ca", "back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    readPairs(std::string(c.line) + "\n", c.options);
    EXPECT_EQ(reported, kReadOne);
    EXPECT_EQ(printed, "");
    VekPairDist* s = set("pairs");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->pairs.size(), 1);
    const AtomPair& p = s->pairs[0];
    ASSERT_EQ(p.atoms.size(), 2);
    EXPECT_EQ(text(s->printAdescr(p.atoms[0])), c.first);
    EXPECT_EQ(text(s->printAdescr(p.atoms[1])), c.second);
    EXPECT_EQ(labelOf(p), c.label);
  }
}

// Residue letters are checked against the residue's name or its one-letter
// code; a mismatch warns (with l_warn) and the pair is made all the same.
TEST_F(PairReadTest, ResidueLettersThatDifferWarnButThePairIsMade) {
  struct Case {
    const char* line;
    std::string warning;  // "" for none
  } cases[] = {
      {"K14 45 x", ""},
      {"k14 lys45 x", ""},
      {"12 45 x", ""},
      {"K12 45 x", " Warning> residue number 12 has a different name: 'thr' vs 'K' (1).\n"},
      {"14 GLY45 x", " Warning> residue number 45 has a different name: 'lys' vs 'GLY' (2).\n"},
      {"LY14 45 x", " Warning> residue number 14 has a different name: 'lys' vs 'LY' (1).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    readPairs(std::string(c.line) + "\n");
    EXPECT_EQ(reported, c.warning + kReadOne);
    VekPairDist* s = set("pairs");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pairs.size(), 1);
  }
  setLogical("l_warn", 0);
  readPairs("K12 45 x\n");
  EXPECT_EQ(reported, kReadOne);
}

TEST_F(PairReadTest, WholeFileGivesDistancePairsWithDefaultsAndTheInformation) {
  readPairs("\n12 45 first\n   \t \n12 45 first\nb/12/n b/45/o second\n");
  EXPECT_EQ(reported, " Info> 3 distance pairs successfully read from the file pairs.txt into variable pairs\n");
  VekPairDist* s = set("pairs");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, ADIST_DISTANCE);
  EXPECT_TRUE(s->cacheValid);
  ASSERT_EQ(s->objects.size(), 1);
  EXPECT_EQ(text(s->objects[0].name), "1hpv");
  ASSERT_EQ(s->pairs.size(), 3);
  // Duplicate lines give duplicate pairs.
  EXPECT_EQ(s->pairs[0].atoms[0].atomIndex, s->pairs[1].atoms[0].atomIndex);
  EXPECT_EQ(s->pairs[0].atoms[1].atomIndex, s->pairs[1].atoms[1].atomIndex);
  for (const AtomPair& p : s->pairs) {
    EXPECT_EQ(p.gfMask, 0xA00u);
    EXPECT_EQ(p.flags, 0u);
    for (const AtomDescr& d : p.atoms) {
      ASSERT_NE(d.atom, nullptr);
      EXPECT_EQ(d.xyz[0], d.atom->x);  // resolved once stored
      EXPECT_EQ(getAtNumInOb(d.atom), d.atomIndex);
    }
  }
  EXPECT_EQ(text(pitemToString(PT_LABEL3D, s, 0)), "distances[3]");
  EXPECT_EQ(text(s->printAdescr(s->pairs[2].atoms[1])), "a_1hpv.b/^K45/o");

  // The name is the file's base name, or name= made a valid shell name.
  testshell::writeFile(home + "/hinge.list.txt", "12 45 a\n");
  run("read distance a_1hpv. \"hinge.list.txt\"\n");
  EXPECT_NE(set("hinge_list"), nullptr) << reported;
  readPairs("12 45 a\n", "name=\"my set\"");
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  VekPairDist* named = set("my_set");
  ASSERT_NE(named, nullptr) << reported;
  EXPECT_EQ(named->pairs.size(), 1);

  // A file of blank lines makes an empty set.
  readPairs("\n  \n", "name=\"empty\"");
  EXPECT_EQ(reported, " Info> 0 distance pairs successfully read from the file pairs.txt into variable empty\n");
  ASSERT_NE(set("empty"), nullptr);
  EXPECT_EQ(set("empty")->pairs.size(), 0);
}

// Every refusal leaves no variable behind.
TEST_F(PairReadTest, BadLinesTokensAndAtomsEndTheCommandWithoutAVariable) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"hello\n", " Error> line 'hello' does not match the format\n"},
      {"12 45 x\n12 45\n", " Error> line '12 45' does not match the format\n"},
      {"averyveryverylongtoken45\n", " Error> line 'averyveryverylong...' does not match the format\n"},
      {"a/999/ca 12 x\n", " Error> atom a/999/ca not found (1).\n"},
      {"12 b/999/n x\n", " Error> atom b/999/n not found (2).\n"},
      {"12 c/12/ca x\n", " Error> atom c/12/ca not found (2).\n"},
      // Molecule names are compared exactly: 1hpv's chains are a and b.
      {"A/12/cb 45 x\n", " Error> atom A/12/cb not found (1).\n"},
      {"12/zz 45 x\n", " Error> atom /12/zz not found (1).\n"},
      {"X12Y 45 x\n", " Error> expression 'X12Y' does not match the format\n"},
      {"12 a/12/ca/more x\n", " Error> expression 'a/12/ca/more' does not match the format\n"},
      {"12 1234567890 x\n", " Error> expression '1234567890' does not match the format\n"},
      {"12 ca x\n", " Error> expression 'ca' does not match the format\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    readPairs(c.lines);
    EXPECT_EQ(reported, c.message);
    EXPECT_EQ(set("pairs"), nullptr);
  }
  // A token far beyond any molecule and atom name is refused whole.
  const std::string huge(5000, 'q');
  readPairs("12 a/12/" + huge + " x\n");
  EXPECT_NE(reported.find(" Error> expression 'a/12/qqq"), std::string::npos) << reported.substr(0, 200);
  EXPECT_LT(reported.size(), 200u);
  EXPECT_EQ(set("pairs"), nullptr);
  // Numbers as written, not with the offset.
  readPairs("a/899/ca 12 x\n", "add=100");
  EXPECT_EQ(reported, " Error> atom a/899/ca not found (1).\n");
}

TEST_F(PairReadTest, SelectionMustNameExactlyOneObject) {
  readPdb("/tests/data/pdb/1ubi.pdb");
  testshell::writeFile(home + "/pairs.txt", "12 45 x\n");
  const std::string syntax = "Syntax:\n read distance a_mol <s_file> [name=<s_name>] [delete] [add=<i_offs>]\n";
  struct Case {
    const char* command;
    std::string message;
  } cases[] = {
      {"read distance a_*. \"pairs.txt\"\n", " Error> [4064] more than one object specified." + syntax + "\n"},
      {"read distance \"pairs.txt\"\n", " Error> as_ is required. " + syntax + "\n\n"},
      {"read distance a_1hpv.a/999 \"pairs.txt\"\n", " Error> [4064] object not specified." + syntax + "\n"},
      {"read distance a_1hpv. \"nosuch.txt\"\n", " Error> [2779] Residue pairs \"nosuch.txt\" not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    run(c.command);
    EXPECT_EQ(reported, c.message);
    EXPECT_EQ(set("pairs"), nullptr);
    EXPECT_EQ(set("nosuch"), nullptr);
  }
  // Residue 12 of 1ubi's only chain: the selection's own object is read.
  run("read distance a_1ubi. \"pairs.txt\"\n");
  VekPairDist* s = set("pairs");
  ASSERT_NE(s, nullptr) << reported;
  EXPECT_EQ(text(s->printAdescr(s->pairs[0].atoms[0])).rfind("a_1ubi.", 0), 0u);
}

// A web page's script reads no local file outside what it may read, nor
// the output of a command; nothing is made.
TEST_F(PairReadTest, PageScriptsReadNoOutsideFileOrPipe) {
  testshell::writeFile(home + "/pairs.txt", "12 45 x\n");
  struct Case {
    std::string command;
    const char* refusal;
  } cases[] = {
      {"read distance a_1hpv. \"" + home + "/pairs.txt\"\n", "pairs.txt: a script from a web page cannot read this file"},
      {"read distance a_1hpv. \"x\" unix cat " + home + "/pairs.txt\n", "failed to read Residue pairs from pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    run(c.command.c_str(), CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find(c.refusal), std::string::npos) << reported;
    EXPECT_EQ(set("pairs"), nullptr);
    EXPECT_EQ(set("x"), nullptr);
  }
}

// name= deletes an existing pair variable at once, so a file failing on
// its second line leaves no variable of that name.
TEST_F(PairReadTest, NamedVariableIsDeletedBeforeTheFileIsRead) {
  readPairs("12 45 x\n", "name=\"dp\"");
  ASSERT_NE(set("dp"), nullptr);
  readPairs("12 45 x\nbroken\n", "name=\"dp\" delete");
  EXPECT_EQ(reported, " Error> line 'broken' does not match the format\n");
  int index = -1;
  EXPECT_NE(fnimna("dp", &index), WD_PARRAY);
  // Without name= a failed read keeps the variable of the file's name.
  readPairs("12 45 x\n");
  ASSERT_NE(set("pairs"), nullptr);
  readPairs("broken\n");
  EXPECT_NE(set("pairs"), nullptr);
}

// Renaming an object renames its slot in every set that has one; other
// sets keep their slots and their caches.
TEST_F(PairReadTest, RenamingAnObjectRenamesItsSlotInEverySet) {
  readPdb("/tests/data/pdb/1ubi.pdb");
  readPairs("12 45 x\n13 46 y\n", "name=\"one\"");
  readPairs("12 45 x\n", "name=\"two\"");
  readPairs("12 45 x\n", "name=\"other\"", "a_1ubi.");
  ASSERT_NE(set("one"), nullptr);
  ASSERT_NE(set("other"), nullptr);
  run("rename a_1hpv. \"hp\"\n");
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  for (const char* name : {"one", "two"}) {
    SCOPED_TRACE(name);
    VekPairDist* s = set(name);
    EXPECT_EQ(text(s->objects[0].name), "hp");
    EXPECT_FALSE(s->cacheValid);
    EXPECT_TRUE(s->checkObjhashValidity());
    int slot = -1;
    EXPECT_TRUE(s->objHash.find(KivString("hp"), &slot));
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(s->objHash.find(KivString("1hpv")));
    // The pairs find the object under its new name.
    s->prepareCoordinates();
    for (const AtomPair& p : s->pairs) EXPECT_EQ(p.flags & APB_ATOMS_MISSING, 0u);
    EXPECT_EQ(text(s->printAdescr(s->pairs[0].atoms[0])), "a_hp.a/^T12/ca");
  }
  VekPairDist* o = set("other");
  EXPECT_EQ(text(o->objects[0].name), "1ubi");
  EXPECT_TRUE(o->cacheValid);
  EXPECT_FALSE(o->renameObject(KivString("nosuch"), KivString("x")));
  EXPECT_TRUE(o->cacheValid);
}

TEST_F(PairReadTest, TextFormsOfReferences) {
  readPairs("12 45 x\n");
  VekPairDist* s = set("pairs");
  ASSERT_NE(s, nullptr);
  AtomDescr fixed;
  fixed.obIndex = -1;
  fixed.xyz[0] = 1.25;
  fixed.xyz[1] = -2.0;
  fixed.xyz[2] = 1e6;
  AtomDescr none;
  AtomDescr huge;
  huge.obIndex = -1;
  huge.xyz[0] = huge.xyz[1] = huge.xyz[2] = -1e300;
  AtomDescr unresolved = s->pairs[0].atoms[0];
  unresolved.atom = nullptr;
  AtomDescr strange;
  strange.obIndex = -7;
  struct Case {
    const char* what;
    AtomDescr d;
    std::string text;
  } cases[] = {
      {"fixed point", fixed, "(1.25,-2.00,1000000.00)"},
      {"no atom", none, "null"},
      {"other negative slot", strange, "null"},
      {"resolved", s->pairs[0].atoms[1], "a_1hpv.a/^K45/ca"},
      {"unresolved", unresolved, "1hpv.//" + std::to_string(unresolved.atomIndex + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(s->printAdescr(c.d)), c.text);
  }
  EXPECT_GT(text(s->printAdescr(huge)).size(), 900u);
  // The object deleted: its slot names no object any more.
  run("delete a_1hpv.\n");
  EXPECT_EQ(text(s->printAdescr(unresolved)), "?.//" + std::to_string(unresolved.atomIndex + 1));
}

// Ligand objects built in code: one molecule of one residue whose atoms
// are named as given, flagged as the ligand.
class LigandNamesTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setString("LIGAND.selection", "a_lig.");
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  static S_OB* object(const char* name, std::vector<const char*> atoms, bool ligand) {
    S_OB* ob = seltree::addObject(name, 1, {seltree::Mol{"m", {seltree::Res{"lig", 1, atoms}}}});
    if (ligand) ob->firstMol->flags |= NODE_LIGAND;
    return ob;
  }
  static AtomDescr ref(int slot, int position) {
    AtomDescr d;
    d.obIndex = slot;
    d.atomIndex = position;
    return d;
  }
  // A restraint set in the parray variable "cn": pairs (ligand atom,
  // receptor atom) for the given ligand positions.
  static VekPairDist* restraints(S_OB* lig, S_OB* rec, std::vector<int> ligandAtoms) {
    VekPairDist* s = new VekPairDist();
    s->type = ADIST_DRESTRAINT;
    int l = s->qAddObject(lig), r = s->qAddObject(rec);
    int k = 0;
    for (int a : ligandAtoms) s->qAddPair(AtomPair(ref(l, a), ref(r, k++), Vek2DLabel(), 0xA00));
    EXPECT_NE(makeShellParray1(s, PT_LABEL3D, KivString("cn"), 0), static_cast<unsigned int>(-1));
    return s;
  }
  static std::vector<std::string> names(VekPairDist* s, int reference) {
    std::vector<std::string> out;
    for (const AtomPair& p : s->pairs) {
      const AtomDescr& d = p.atoms[reference];
      out.push_back(d.atom ? d.atom->name : "-");
    }
    return out;
  }
};

TEST_F(LigandNamesTest, RestoringRepointsLigandAtomsByNameAndDropsLostOnes) {
  struct Case {
    const char* what;
    std::vector<const char*> after;  // the ligand's atoms after the edit
    std::vector<std::string> ligand;  // the pairs' ligand atoms after the restore
    std::vector<std::string> receptor;
  } cases[] = {
      {"atoms reordered", {"o1", "c3", "n2", "c1"}, {"c1", "n2", "o1"}, {"r0", "r1", "r2"}},
      {"unchanged", {"c1", "n2", "c3", "o1"}, {"c1", "n2", "o1"}, {"r0", "r1", "r2"}},
      // n2 is gone: its restraint goes, the next keeps its own name.
      {"one atom renamed", {"o1", "c3", "x9", "c1"}, {"c1", "o1"}, {"r0", "r2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S_OB* rec = object("rec", {"r0", "r1", "r2"}, false);
    S_OB* lig = object("lig", {"c1", "n2", "c3", "o1"}, true);
    VekPairDist* s = restraints(lig, rec, {0, 1, 3});
    EXPECT_EQ(saveCnAtomNames(), 1);
    EXPECT_FALSE(s->cacheValid);
    ASSERT_EQ(s->savedAtomNames.size(), 3);
    EXPECT_EQ(text(s->savedAtomNames[1][0]), "n2");
    EXPECT_EQ(text(s->savedAtomNames[1][1]), "r1");
    // The ligand edited: the same atom count in a new order.
    dtObject(lig, KF_simple);
    object("lig", c.after, true);
    EXPECT_EQ(restoreCnAtomNames(), 1);
    EXPECT_TRUE(s->cacheValid);
    EXPECT_EQ(names(s, 0), c.ligand);
    EXPECT_EQ(names(s, 1), c.receptor);
    for (const AtomPair& p : s->pairs) EXPECT_EQ(p.flags & APB_ATOMS_MISSING, 0u);
    run("delete cn\n");
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

TEST_F(LigandNamesTest, RestoreNeedsOneSavedEntryPerPairAndALigand) {
  S_OB* rec = object("rec", {"r0", "r1", "r2"}, false);
  S_OB* lig = object("lig", {"c1", "n2", "c3"}, true);
  VekPairDist* s = restraints(lig, rec, {0, 1});
  // Nothing saved yet: the restore refuses and changes nothing.
  EXPECT_FALSE(s->restoreFromAtomNames());
  EXPECT_EQ(s->pairs.size(), 2);
  s->saveAtomNames();
  s->qAddPair(AtomPair(ref(0, 2), ref(1, 2), Vek2DLabel(), 0xA00));
  EXPECT_FALSE(s->restoreFromAtomNames());
  EXPECT_EQ(s->pairs.size(), 3);
  // Without the ligand setting no slot is the ligand: references stay.
  s->saveAtomNames();
  setString("LIGAND.selection", "");
  dtObject(lig, KF_simple);
  object("lig", {"c3", "n2", "c1"}, true);
  EXPECT_TRUE(s->restoreFromAtomNames());
  EXPECT_EQ(names(s, 0), (std::vector<std::string>{"c3", "n2", "c1"}));
  // A ligand whose atom count changed keeps its slot's counts: its pairs
  // are marked missing, never guessed.
  setString("LIGAND.selection", "a_lig.");
  s->saveAtomNames();
  for (S_OB* o = sh->firstObject; o;) {
    S_OB* next = o->next;
    if (o != rec) dtObject(o, KF_simple);
    o = next;
  }
  object("lig", {"c1", "n2", "c3", "o4"}, true);
  EXPECT_TRUE(s->restoreFromAtomNames());
  ASSERT_EQ(s->pairs.size(), 3);
  for (const AtomPair& p : s->pairs) EXPECT_NE(p.flags & APB_ATOMS_MISSING, 0u);
  // Saving names of references without atoms stores null names.
  s->saveAtomNames();
  EXPECT_TRUE(s->savedAtomNames[0][0].isNull());
  EXPECT_EQ(text(s->savedAtomNames[0][1]), "r0");
}

TEST_F(LigandNamesTest, NameMapsAndResidueLookups) {
  EXPECT_TRUE(atnumMap(nullptr).isNull());
  S_OB* ob = seltree::addObject("two", 1,
                                {seltree::Mol{"a", {seltree::Res{"ala", 5, {"n", "ca", "ca"}}}},
                                 seltree::Mol{"b", {seltree::Res{"gly", 5, {"n", "ca"}}, seltree::Res{"gly", 6, {"ca"}}}},
                                 seltree::Mol{"A", {seltree::Res{"ser", 5, {"cb"}}}}});
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask = 1;
  KivMap<KivString, int> map = atnumMap(ob);
  EXPECT_EQ(map.count(), 3);
  EXPECT_EQ(map.find(KivString("ca")).value(), 5);  // the last ca
  EXPECT_EQ(map.find(KivString("n")).value(), 3);
  struct Case {
    const char* what;
    unsigned int mask;
    int number;
    const char* atom;
    const char* molecule;
    int found;  // -1: none
  } cases[] = {
      {"any molecule, first ca", 1, 5, "ca", nullptr, 1},
      {"empty molecule name is any", 1, 5, "ca", "", 1},
      {"named molecule", 1, 5, "ca", "b", 4},
      {"named molecule, next residue", 1, 6, "ca", "b", 5},
      {"no such residue", 1, 7, "ca", nullptr, -1},
      {"no such molecule", 1, 5, "ca", "c", -1},
      {"upper-case molecule", 1, 5, "cb", "A", 6},
      {"molecule names compared exactly", 1, 5, "cb", "a", -1},
      {"names compared exactly", 1, 5, "CA", nullptr, -1},
      {"mask shares no bit", 2, 5, "ca", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int number = -5;
    S_AT* a = findAtomByRenu(ob, c.mask, c.number, c.atom, c.molecule, &number);
    EXPECT_EQ(a != nullptr, c.found >= 0);
    EXPECT_EQ(number, c.found >= 0 ? c.found : 0);
    if (a) {
      EXPECT_EQ(getAtNumInOb(a), c.found);
    }
  }
}

}  // namespace pairread_test
