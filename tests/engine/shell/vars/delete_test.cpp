// Tests of the delete command run as console scripts: its syntax text,
// class keywords, names, patterns, dropped words, array elements, objects,
// molecules and atoms, conformations, sequences, history and the refusals
// for a page's script; the rows of a table, the members of an alignment,
// sequences by alphabet and secondary structures on corpus files.
#include "engine/shell/vars/delete.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restraints.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"  // KF_ flags
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/seqextras.h"
#include "tables/shell/vektable.h"  // S_ROW_EX
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace delete_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

// Fixture for console scripts: a test fills the shell's records directly, calls run(), then
// compares the printed and reported texts and looks at what is left in sh.
class DeleteCommandTest : public testscript::ScriptTest {
protected:
  // Information and warning messages start switched off, so a plain deletion can be expected to
  // report an empty string. Tests that check counts or warnings turn l_info or l_warn on
  // themselves.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // Objects are removed while the shell still exists, hence before the base class tears down. The
  // loop ends only because dtObject takes the first object off the list, system objects included:
  // ObjectsByNameAndClass leaves one behind.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  int integer(const char* name, long long value) {
    int i = variable(name, WD_INTEGER);
    sh->vaii[i].value = value;
    return i;
  }
  // A name counts as existing whatever its class, because the type found is ignored.
  bool exists(const char* name) {
    int type = 0;
    return fnimnaValue(name, &type) != nullptr;
  }
  // The shell's stack with n conformations of one atom, conformation k
  // marked by the value k in its first coordinate.
  void fillStack(int n, int current) {
    S_AK* ak = sh->ak;
    // Tests refill the stack after earlier scripts have changed it, so it is emptied before the
    // fields are set anew.
    dtStack(ak);
    ak->nAtoms = 1;
    ak->blocks = confStride(1, 0);
    ak->count = n;
    ak->current = current;
    // The stride is kept as a number of blocks, so it has to be multiplied by CF_BLOCK before it
    // serves as a byte offset.
    size_t stride = static_cast<size_t>(ak->blocks) * CF_BLOCK;
    ak->data = calloc(static_cast<size_t>(n), stride);
    for (int k = 0; k < n; k++) {
      // Marks count from 1, like the conformation numbers in the scripts: five conformations carry
      // 1 to 5. The value goes in by memcpy just behind the header, where stackMarks reads it
      // back.
      double v = k + 1;
      std::memcpy(static_cast<char*>(ak->data) + stride * k + CF_HEADER, &v, sizeof v);
    }
  }
  // Joins the marks into one string, so a stack of five reads "12345" and reads "145" once 2 and 3
  // are gone. Marks must stay below 10 for the digits to be told apart.
  std::string stackMarks() {
    std::string s;
    size_t stride = static_cast<size_t>(sh->ak->blocks) * CF_BLOCK;
    for (int k = 0; k < sh->ak->count; k++) {
      double v;
      std::memcpy(&v, static_cast<char*>(sh->ak->data) + stride * k + CF_HEADER, sizeof v);
      s += std::to_string(static_cast<int>(v));
    }
    return s;
  }
  // Walks the object list in order and separates the names by one blank, with none in front of the
  // first, so an empty list gives an empty string.
  std::string objectNames() {
    std::string s;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) s += std::string(s.empty() ? "" : " ") + ob->name;
    return s;
  }
};

const char kSyntaxHead[] = "Syntax:\n delete <class> [ selection ] [ <class2> .. ]\n delete alias <alias>\n";

TEST_F(DeleteCommandTest, AloneOrWithHelpPrintsTheSyntax) {
  const Script scripts[] = {
      {"delete\n", "", kSyntaxHead},
      {"delete help\n", "", kSyntaxHead},
      {"delete all compress\n", "", "[2796]"},  // the slide clean-up is the slide show's
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(DeleteCommandTest, ClassKeywordsAndNames) {
  struct Case {
    const char* script;
    bool a, b, s;  // left afterwards
  } cases[] = {
      {"delete integer\n", false, false, true},
      {"delete integer a\n", false, true, true},
      {"delete string a\n", true, true, true},   // a is no string
      {"delete a s\n", false, true, false},      // no class: every default class
      {"delete string\n", true, true, false},
  };
  // Each case starts from the same three variables: two integers that differ only in name, and a
  // string.
  for (const Case& c : cases) {
    integer("a", 1);
    integer("b", 2);
    int si = variable("s", WD_STRING);
    (void)si;
    run(c.script);
    EXPECT_EQ(reported, "") << c.script;
    EXPECT_EQ(exists("a"), c.a) << c.script;
    EXPECT_EQ(exists("b"), c.b) << c.script;
    EXPECT_EQ(exists("s"), c.s) << c.script;
    // Removes whatever the case left over, so that the next round does not meet old variables.
    run("delete integer string\n");
  }
}

TEST_F(DeleteCommandTest, AliasIsTheThirdWordOfTheLine) {
  // The alias is written straight into the next free slot and the count raised with it; nameLength
  // has to agree with the two letters of the name.
  S_ALIAS& a = sh->aliases[sh->nAliases++];
  std::strcpy(a.name, "pp");
  a.nameLength = 2;
  a.text = msncpy("print 1", -1);
  // Taken after the new alias was counted, so a successful deletion gives one less.
  int before = sh->nAliases;
  run("delete alias pp\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->nAliases, before - 1);
  // The same command again finds no such name, which shows that the entry itself went and not just
  // the count.
  run("delete alias pp\n");
  EXPECT_NE(reported.find("[1918] can not find alias name \"pp\""), std::string::npos) << reported;
}

// Either condition alone is enough for a yes: input that does not come from the keyboard, even
// with l_confirm on, or l_confirm off, even with keyboard input.
TEST_F(DeleteCommandTest, ConfirmationAnswersYesOffTheKeyboard) {
  unsigned char reset = 1;
  setLogical("l_confirm", 1);
  sh->keyboardInput = 0;
  EXPECT_EQ(dtConfirm("x", &reset), 'Y');
  setLogical("l_confirm", 0);
  sh->keyboardInput = 1;
  EXPECT_EQ(dtConfirm("x", &reset), 'Y');
  sh->keyboardInput = 0;
}

// A bare name is looked up among the default classes, tables included, while a class keyword
// narrows the search to that class, so an existing table is then reported as nonexisting.
TEST_F(DeleteCommandTest, TablesGoWhole) {
  variable("t", WD_TABLE);
  run("delete t\n");
  EXPECT_EQ(reported, "");
  EXPECT_FALSE(exists("t"));
  variable("u", WD_TABLE);
  run("delete integer u\n");  // the table class is not given
  EXPECT_NE(reported.find("[1086] can not delete nonexisting  u  "), std::string::npos) << reported;
  EXPECT_TRUE(exists("u"));
}

// With the selection option the flag on the record decides: of two integers only b carries
// VA_SELECTED, so a has to survive although its class is named.
TEST_F(DeleteCommandTest, SelectionOptionTakesOnlySelectedRecords) {
  integer("a", 1);
  sh->vaii[integer("b", 2)].flags |= VA_SELECTED;
  run("delete integer selection\n");
  EXPECT_TRUE(exists("a"));
  EXPECT_FALSE(exists("b"));
}

// The pattern matches x1, x2 and xe, but the array without elements is passed over, hence a count
// of 2 and not 3. The second pattern covers the singular wording.
TEST_F(DeleteCommandTest, PatternsCountAndSkipEmptyArrays) {
  setLogical("l_warn", 1);
  integer("x1", 1);
  integer("x2", 2);
  integer("y1", 3);
  int empty = variable("xe", WD_IARRAY);
  (void)empty;
  run("delete \"x*\"\n");
  EXPECT_EQ(reported, "  2 vek-objects deleted\n");
  EXPECT_FALSE(exists("x1"));
  EXPECT_FALSE(exists("x2"));
  EXPECT_TRUE(exists("y1"));
  EXPECT_TRUE(exists("xe"));
  run("delete \"y*\"\n");
  EXPECT_EQ(reported, "  1 vek-object deleted\n");
  // That nothing matched is an information message, not a warning, so it needs l_info and arrives
  // in the printed text.
  setLogical("l_info", 1);
  run("delete \"none*\"\n");
  EXPECT_EQ(printed, " Info> no eligible vek-objects found\n");
}

// The command must hand back the setting as it found it; if l_confirm stayed off, later deletions
// would go ahead without a question.
TEST_F(DeleteCommandTest, MuteRestoresConfirmation) {
  setLogical("l_confirm", 1);
  integer("m1", 1);
  run("delete mute \"m*\"\n");
  EXPECT_FALSE(exists("m1"));
  EXPECT_TRUE(settingOn("l_confirm"));
}

// Once its only word is dropped, the command has no target left. It must then do nothing, and not
// act as if everything had been asked for.
TEST_F(DeleteCommandTest, WrongWordsAreDroppedWithAWarning) {
  setLogical("l_warn", 1);
  integer("a", 1);
  run("delete vselection\n");
  EXPECT_EQ(reported, " Warning> [101] skipping wrong argument vselection in 'delete vselection'\n");
  EXPECT_TRUE(exists("a"));
}

TEST_F(DeleteCommandTest, ArrayElementsWithVariable) {
  // Element numbers count from 1, so removing element 2 of {10, 20, 30, 40} leaves {10, 30, 40}.
  run("I_a = {10, 20, 30, 40}\ndelete variable I_a 2\nprint I_a\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find("10"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("20"), std::string::npos) << printed;
  // Both numbers refer to the array as it was before the command: 1 and 3 of {10, 30, 40} are 10
  // and 40, and 30 remains. Were 10 removed first and the rest renumbered, element 3 would no
  // longer exist.
  run("delete variable I_a {1, 3}\nprint I_a\n");
  EXPECT_EQ(printed.find("10"), std::string::npos) << printed;
  EXPECT_NE(printed.find("30"), std::string::npos) << printed;
}

TEST_F(DeleteCommandTest, ObjectsByNameAndClass) {
  setLogical("l_info", 1);
  seltree::addObject("one", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  seltree::addObject("two", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  seltree::addObject("three", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  // The object just added is the last of the list, so "three" becomes the system object that the
  // wider deletions below must leave alone.
  sh->lastObject->flags |= OB_SYSTEM;
  run("delete a_one.\n");
  EXPECT_EQ(printed, " Info> 1 Object deleted\n");
  EXPECT_EQ(objectNames(), "two three");
  run("delete a_*.a\n");  // a molecule-level word deletes whole objects
  EXPECT_EQ(objectNames(), "three");
  run("delete object\n");
  EXPECT_EQ(printed, " Info> 0 Objects deleted\n");
  EXPECT_EQ(objectNames(), "three");  // system objects stay
}

TEST_F(DeleteCommandTest, MoleculesAndAtoms) {
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  S_OB* ob = seltree::addObject("p", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"gly", 2, {"n", "ca"}}}},
                                        Mol{"b", {Res{"hoh", 3, {"o"}}}}, Mol{"c", {Res{"hoh", 4, {"o"}}}}});
  // Atom indices count from 0 through the whole object, so 1 and 2 are the ca and c of the first
  // residue.
  S_AT* ca = seltree::atomAt(ob, 1);
  S_AT* h = seltree::atomAt(ob, 2);
  // Only the name is changed; together with the bond to ca this makes the atom the hydrogen that
  // must go along with it.
  std::strcpy(h->name, "h");
  seltree::bond(ca, h);
  // The word molecule is dropped with a warning, yet the selection after it still works, and a_p.b
  // names a whole molecule.
  run("delete molecule a_p.b\n");
  EXPECT_EQ(printed, " Info> 1 Molecule deleted\n");
  EXPECT_NE(reported.find("[101] skipping wrong argument molecule"), std::string::npos) << reported;
  EXPECT_EQ(ob->nMol, 2);
  // The hydrogen bonded to the selected atom goes with it.
  run("delete a_p.a/1/ca\n");
  EXPECT_EQ(printed, " Info> 2 atoms deleted\n");
  // The first molecule held n, ca, h of residue 1 and n, ca of residue 2. With ca and h gone, atom
  // 1 is the n of residue 2, so two n stand side by side.
  EXPECT_EQ(std::string(seltree::atomAt(ob, 0)->name), "n");
  EXPECT_EQ(std::string(seltree::atomAt(ob, 1)->name), "n");
  // A residue left empty goes, then the molecule.
  run("delete a_p.c/4/o\n");
  EXPECT_EQ(ob->nMol, 1);
  // This empties the last molecule, and an object without molecules does not stay in the shell
  // either.
  run("delete a_p.a/*/*\n");
  EXPECT_EQ(sh->firstObject, nullptr);
  // The molecule keyword is not taken: alone it leaves nothing to do.
  run("delete molecule\n");
  EXPECT_EQ(reported, " Warning> [101] skipping wrong argument molecule in 'delete molecule'\n");
  run("delete atom\n");
  EXPECT_NE(reported.find("[1084] No atoms selected"), std::string::npos) << reported;
}

// The second argument of addObject is 0 here, which gives a VEK object; the tests that delete
// single atoms pass 1.
TEST_F(DeleteCommandTest, InternalObjectsLoseOnlyWholeMolecules) {
  setLogical("l_warn", 1);
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}, Mol{"b", {Res{"ala", 2, {"n"}}}}});
  run("delete a_v.a/1/ca\n");
  EXPECT_NE(reported.find(" Warning> [104] individual atoms or residues can only be deleted in non-VEK objects.\n"
                          " Warning> For VEK objects: select all atoms, molecules or objects\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(ob->nMol, 2);
  // A selection written down to atom level is accepted when it covers all atoms of a molecule, so
  // b goes where the single atom of a was refused.
  run("delete a_v.b/*/*\n");
  EXPECT_EQ(ob->nMol, 1);
}

// Each case gives the stack size and current number before the script, then the marks and the
// current number expected afterwards. Refused scripts must leave both as they were.
TEST_F(DeleteCommandTest, Conformations) {
  struct Case {
    const char* script;
    int n, current;
    const char* left;
    int currentAfter;
    const char* error;
  } cases[] = {
      {"delete conf 2 3\n", 5, 3, "145", 1, nullptr},
      {"delete conf 4\n", 5, 5, "1235", 4, nullptr},
      {"delete conf 4 9\n", 5, 2, "123", 2, nullptr},  // cut at the end
      {"delete conf 7\n", 5, 2, "12345", 2, nullptr},  // beyond the last
      // An array is sorted and purged of repeats first, then removed from
      // the last: {5, 2} takes 2 and 5, not 2 and the one that was 6.
      {"delete conf {5, 2, 5}\n", 6, 1, "1346", 1, nullptr},
      {"delete conf 0\n", 5, 1, "12345", 1, "[1113] wrong conformation number specified."},
      {"delete conf 3 2\n", 5, 1, "12345", 1, "[1113] wrong conformation number specified."},
      {"delete conf {2, 0}\n", 5, 1, "12345", 1, "[1113] wrong conformation number specified."},
      {"delete conf\n", 5, 1, "12345", 1, "[1112] no conformation number specified."},
  };
  for (const Case& c : cases) {
    fillStack(c.n, c.current);
    run(c.script);
    EXPECT_EQ(stackMarks(), c.left) << c.script;
    // The current number follows its conformation: with 5 current, deleting 4 makes it 4. When the
    // current one goes itself, as 3 does in "delete conf 2 3", the number falls back to 1, the one
    // kept before the range.
    EXPECT_EQ(sh->ak->current, c.currentAfter) << c.script;
    if (c.error) EXPECT_NE(reported.find(c.error), std::string::npos) << c.script << reported;
    else EXPECT_EQ(reported, "") << c.script;
  }
  // Emptied first, so that the next script meets a stack with nothing in it and gets a warning
  // where a wrong number gives an error.
  dtStack(sh->ak);
  run("delete conf 1\n");
  EXPECT_EQ(reported, " Warning> [105] the stack is already empty, nothing to delete.\n");
  fillStack(2, 1);
  // Set to a nonzero value so that the check for 0 below proves a reset.
  sh->ak->reserved = 4;  // the stack's reference conformation number
  run("delete stack\n");
  EXPECT_EQ(sh->ak->count, 0);
  EXPECT_EQ(sh->ak->current, 0);
  EXPECT_EQ(sh->ak->reserved, 0);
  EXPECT_EQ(sh->ak->blocks, 0);
  EXPECT_EQ(sh->ak->data, nullptr);
}

TEST_F(DeleteCommandTest, SequencesByLengthCountAndRule) {
  // Builds a sequence of the given length by repeating the letters, or all A without them. The
  // extra zeroed byte ends the string: "xAAAA" over a length of 10 gives xAAAAxAAAA, which is 20%
  // x.
  auto sequence = [&](const char* name, int length, const char* letters = nullptr) {
    int i = variable(name, WD_SEQUENCE);
    S_VASE& s = sh->vase[i];
    s.length = length;
    s.se = static_cast<char*>(calloc(static_cast<size_t>(length) + 1, 1));
    for (int k = 0; k < length; k++) s.se[k] = letters ? letters[k % std::strlen(letters)] : 'A';
    return i;
  };
  setLogical("l_info", 1);
  sequence("s9", 9);
  sequence("s10", 10);
  sequence("s20", 20);
  sequence("s21", 21);
  // Two numbers are the range of lengths to keep, both ends included: 9 and 21 go, while 10 and 20
  // stay.
  run("delete sequence 10 20\n");
  EXPECT_EQ(printed, " Info> 2 sequences deleted\n");
  EXPECT_FALSE(exists("s9"));
  EXPECT_TRUE(exists("s10"));
  EXPECT_TRUE(exists("s20"));
  EXPECT_FALSE(exists("s21"));
  // A single number is a count taken from the end of the store and not a length. After the step
  // above s20 is the last sequence, so it goes and s10 stays.
  run("delete sequence 1\n");  // the last one of the store
  EXPECT_FALSE(exists("s20"));
  EXPECT_TRUE(exists("s10"));
  // Exactly 20% of x letters is not unknown; more is.
  sequence("x20", 10, "xAAAA");
  sequence("x30", 10, "xxxAAAAAAA");
  run("delete sequence unknown\n");
  EXPECT_TRUE(exists("x20"));
  EXPECT_FALSE(exists("x30"));
  sequence("P53_HUMAN", 5);
  run("delete sequence swiss\n");
  EXPECT_FALSE(exists("P53_HUMAN"));
  EXPECT_TRUE(exists("s10"));
  run("delete sequence \"s*\"\n");
  EXPECT_FALSE(exists("s10"));
  EXPECT_TRUE(exists("x20"));
  run("delete sequence\n");
  EXPECT_EQ(printed, " Info> 0 alignments deleted\n Info> 1 sequence deleted\n");
  EXPECT_FALSE(exists("x20"));
  // System sequences are outside the reach of the plain command, so the two counts meet once all
  // the others are gone.
  EXPECT_EQ(sh->nSequences, sh->nSysSequences);
}

TEST_F(DeleteCommandTest, LinksTethersAndRestraints) {
  setLogical("l_info", 1);
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}, Mol{"b", {Res{"ala", 2, {"n"}}}}});
  // These addresses are only compared, so they need not point to a real sequence or alignment.
  S_VASE* fake = reinterpret_cast<S_VASE*>(&sh->vaii[0]);  // any address stands for a link
  S_VAAL* ali = reinterpret_cast<S_VAAL*>(&sh->vadb[0]);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    ml->seq = fake;
    ml->ali = ali;
  }
  // Two molecules with a sequence and an alignment link each make 4 links. This command takes one,
  // so the next, without a link kind, finds the remaining 3.
  run("delete link a_v.a alignment\n");
  EXPECT_EQ(printed, " Info> 1 link  deleted\n");
  EXPECT_EQ(ob->firstMol->seq, fake);  // only the alignment link went
  EXPECT_EQ(ob->firstMol->ali, nullptr);
  EXPECT_EQ(ob->firstMol->next->ali, ali);
  run("delete link a_v.*\n");
  EXPECT_EQ(printed, " Info> 3 links deleted\n");
  EXPECT_EQ(ob->firstMol->next->seq, nullptr);
  run("delete link\n");
  EXPECT_NE(reported.find("wrong arguments. Syntax:\n  delete link variable"), std::string::npos) << reported;

  S_AT* n = seltree::atomAt(ob, 0);
  // The atom list runs on across molecules, so the atom after ca is the first one of molecule b.
  S_AT* ca = n->next;
  S_AT* n2 = ca->next;
  n->vk->tetherTo = n2;
  ca->vk->tetherTo = n2;
  // Set by hand together with the tether, to show that deleting the tether also clears this bit.
  n->dsw[0] = 0x800;
  ob->firstMol->firstRes->linkedRes = ob->firstMol->next->firstRes;
  // The atom's residue is selected too: its template link goes.
  run("delete tether a_v.a/1/ca\n");
  EXPECT_EQ(printed, " Info> 1 atom tethers deleted, 1 residue tethers deleted\n");
  EXPECT_EQ(ca->vk->tetherTo, nullptr);
  EXPECT_EQ(n->vk->tetherTo, n2);
  EXPECT_EQ(ob->firstMol->firstRes->linkedRes, nullptr);
  ob->firstMol->next->firstRes->linkedRes = ob->firstMol->firstRes;
  // Without a selection the command takes what is left: the atom tether of n and the residue
  // tether just set on molecule b.
  run("delete tether\n");
  EXPECT_EQ(printed, " Info> 1 atom tethers deleted, 1 residue tethers deleted\n");
  EXPECT_EQ(n->dsw[0] & 0x800u, 0u);
  EXPECT_EQ(ob->firstMol->next->firstRes->linkedRes, nullptr);

  // Restraints between two selections: n-n2 goes, n-ca stays.
  n->vk->cn = static_cast<S_CNLI*>(calloc(3, sizeof(S_CNLI)));
  // The list has no count but ends at an entry without partner: three zeroed entries hold two
  // restraints and the end mark.
  n->vk->cn[0].partner = n2;
  n->vk->cn[1].partner = ca;
  run("delete drestraint a_v.a/1/n a_v.b\n");
  EXPECT_EQ(printed, " Info> 1 drestraints deleted\n");
  ASSERT_NE(n->vk->cn, nullptr);
  // The entry that stays moves up into the gap, since a hole at the front would read as the end of
  // the list.
  EXPECT_EQ(n->vk->cn[0].partner, ca);
  EXPECT_EQ(n->vk->cn[1].partner, nullptr);
  run("delete drestraint\n");  // the whole current object
  EXPECT_EQ(n->vk->cn, nullptr);
}

// Deleting a molecule of an internal-coordinate object takes the
// restraints of the other atoms that name its atoms, as partner or among
// the further atoms; the others stay, and a list left empty goes with its
// display bit.
TEST_F(DeleteCommandTest, DeletedAtomsLeaveNoRestraintsNamingThem) {
  // Molecule b has the single atom n2. Restraints that name it are put on the atoms of molecule a,
  // and then b is deleted.
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}}}, Mol{"b", {Res{"ala", 2, {"n"}}}}});
  S_AT* n = seltree::atomAt(ob, 0);
  S_AT* ca = n->next;
  S_AT* c = ca->next;
  S_AT* n2 = c->next;
  // Adds the entries one by one and sets the display bit by hand. A failed ASSERT leaves only this
  // lambda, not the test.
  auto list = [](S_AT* at, std::vector<S_CNLI> entries) {
    for (const S_CNLI& e : entries) ASSERT_EQ(addRestraint(at, e), 1);
    at->dsw[0] |= 0x1000;
  };
  // A multicentre list: the first group, its end mark, an empty second
  // group and its end.
  auto further = [](std::vector<S_AT*> atoms) {
    // The two extra zeroed slots give the end marks: for one atom the list reads n2, null, null.
    S_AT** more = static_cast<S_AT**>(calloc(atoms.size() + 2, sizeof(S_AT*)));
    for (size_t i = 0; i < atoms.size(); i++) more[i] = atoms[i];
    return more;
  };
  S_CNLI toN2{}, toCa{}, viaN2{}, viaC{};
  toN2.partner = n2;
  toCa.partner = ca;
  // The partner c stays and only the further atom n2 is deleted, so this entry goes only if the
  // further atoms are looked through as well.
  viaN2.partner = c, viaN2.more = further({n2});
  viaC.partner = ca, viaC.more = further({c});
  list(n, {toN2, toCa, viaN2});
  list(ca, {toN2});
  list(c, {viaC});
  run("delete a_v.b/*/*\n");
  ASSERT_EQ(ob->nMol, 1);
  ASSERT_NE(n->vk->cn, nullptr);
  // Of the three entries of n, the first names n2 as partner and the third as further atom. Only
  // the one to ca is left, moved up to the front.
  EXPECT_EQ(n->vk->cn[0].partner, ca);
  EXPECT_EQ(n->vk->cn[1].partner, nullptr);
  EXPECT_EQ(n->dsw[0] & 0x1000u, 0x1000u);
  EXPECT_EQ(ca->vk->cn, nullptr);
  EXPECT_EQ(ca->dsw[0] & 0x1000u, 0u);
  ASSERT_NE(c->vk->cn, nullptr);  // names only atoms that stay
  EXPECT_EQ(c->vk->cn[0].more[0], c);
  // The lists left are sound: deleting them reads no deleted atom.
  setLogical("l_info", 1);
  // One restraint remains on n and one on c, hence the count of 2.
  run("delete drestraint\n");
  EXPECT_EQ(printed, " Info> 2 drestraints deleted\n");
}

// A shell whose deletions found no restraint says nothing of another
// shell's restraints.
TEST_F(DeleteCommandTest, AnotherShellWithoutRestraintsLeavesThisOnesAlone) {
  S_OB* ob = seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n"}}}}, Mol{"b", {Res{"ala", 2, {"n"}}}}});
  S_AT* n = seltree::atomAt(ob, 0);
  S_CNLI toN2{};
  toN2.partner = n->next;
  ASSERT_EQ(addRestraint(n, toN2), 1);
  // The global sh is about to move to a new shell, so the first one has to be remembered here.
  S_VKSHELL_* first = sh;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  S_OB* other = seltree::addObject("w", 0, {Mol{"a", {Res{"ala", 1, {"n"}}}}, Mol{"b", {Res{"ala", 2, {"n"}}}}});
  dtMolecule(other->firstMol->next, 0);  // a walk of this shell finds none
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  deleteShell();
  // The first shell has to be current again before one of its molecules is deleted.
  sh = first;
  dtMolecule(ob->firstMol->next, 0);
  // The walk over the other shell found nothing to remove. If that result were remembered across
  // shells, this list would stay and name a deleted atom.
  EXPECT_EQ(n->vk->cn, nullptr);
}

TEST_F(DeleteCommandTest, Hydrogens) {
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  S_OB* ob = seltree::addObject("h", 1, {Mol{"a", {Res{"ala", 1, {"n", "h", "ca", "ha"}}}}, Mol{"w", {Res{"hoh", 2, {"h1"}}}}});
  // The bonds are there so that the test can see them go: once h is deleted, n must have no
  // neighbour left.
  seltree::bond(seltree::atomAt(ob, 0), seltree::atomAt(ob, 1));
  seltree::bond(seltree::atomAt(ob, 2), seltree::atomAt(ob, 3));
  run("delete hydrogen\n");
  // These are h and ha of the first molecule and h1, which has no bond and is alone in its
  // molecule.
  EXPECT_EQ(printed, " Info> 3 atoms deleted\n");
  EXPECT_EQ(ob->nMol, 1);  // the molecule of one hydrogen went with it
  EXPECT_EQ(seltree::atomAt(ob, 0)->nb[0], nullptr);
  EXPECT_STREQ(seltree::atomAt(ob, 1)->name, "ca");
  run("delete hydrogen\n");
  EXPECT_EQ(reported, " Warning> [106] no hydrogens found for deletion\n");
  // The new object is of the VEK kind, so the same command without arguments now ends in a
  // refusal.
  seltree::addObject("v", 0, {Mol{"a", {Res{"ala", 1, {"n", "h"}}}}});
  run("delete hydrogen\n");
  EXPECT_NE(reported.find("[1122] cannot delete hydrogens from an VEK object. Hint: strip a_"), std::string::npos)
      << reported;
}

TEST_F(DeleteCommandTest, ConformationsOfAnObjectsStack) {
  S_OB* ob = seltree::addObject("s", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  fillStack(3, 1);
  ASSERT_TRUE(storeStackInOb(ob, sh->ak));
  // The object keeps its own stack, and the shell's is emptied so that the command can only work
  // on the stored one.
  dtStack(sh->ak);
  run("delete conf a_s. 2\n");
  EXPECT_EQ(reported, "");
  S_AK back{};
  // The stored stack is read into a local one to count it: 3 conformations less number 2 leave 2.
  // The local stack has its own data and is released below.
  ASSERT_TRUE(loadStackFromOb(ob, &back, KF_mute));
  EXPECT_EQ(back.count, 2);
  dtStack(&back);
  run("delete conf a_s. 1 2\n");  // emptied: the stack leaves the object
  EXPECT_EQ(ob->storedStack, nullptr);
  // No object has this name, so the empty selection is reported and nothing falls back to the
  // shell's own stack.
  run("delete conf a_none. 1\n");
  EXPECT_NE(reported.find("empty selection provided"), std::string::npos) << reported;
}

// Corpus files of Debian packages: the SD file of rdkit-data (47 rows; ids
// and clusters as RDKit reads them) and the globin and DNA files of
// emboss-test.
const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
const char kGlobinsMsf[] = "/usr/share/EMBOSS/test/data/globins.msf";
const char kGlobinsFasta[] = "/usr/share/EMBOSS/test/data/globins.fasta";
const char kDnaFasta[] = "/usr/share/EMBOSS/test/data/dna.m-fasta";

// Separate from its base so that the tests on hand-made data run without the corpus files.
class DeletePartsTest : public DeleteCommandTest {
protected:
  // A failed ASSERT in SetUp keeps the test body from running, so a missing file shows up as a
  // message naming the package and not as a wrong result.
  void SetUp() override {
    DeleteCommandTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(access(kCdk2, R_OK), 0) << kCdk2 << " is missing: install rdkit-data";
    for (const char* f : {kGlobinsMsf, kGlobinsFasta, kDnaFasta})
      ASSERT_EQ(access(f, R_OK), 0) << f << " is missing: install emboss-test";
  }
  // The data a row starts from, read by the trusted console.
  std::string readTable() { return std::string("read table mol \"") + kCdk2 + "\" name=\"cdk\"\n"; }
  std::string readAlignment() { return std::string("read alignment \"") + kGlobinsMsf + "\"\n"; }
  std::string readSequences() {
    return std::string("read sequence \"") + kDnaFasta + "\"\nread sequence \"" + kGlobinsFasta + "\"\n";
  }
};

// One row of the test below: the setup brings in the data, the script carries the deletion
// together with the print that shows what is left.
struct PartCase {
  const char* form;
  std::string setup;    // run first, as the console
  const char* script;   // the form, and what shows its result
  int mode;             // CMFI_AUTO_STARTUP: the form comes from a page
  const char* printed;
  const char* reported;  // a part of what is reported; "" for nothing
};

// The expected counts follow from the data: 47 table rows less the two of cluster 2 give 45, and
// the 3 DNA and 7 globin sequences make 10. Sequences taken out of the alignment still count in
// the shell, hence the 7 there.
TEST_F(DeletePartsTest, RowsMembersAlphabetsAndSecondaryStructures) {
  const char kGlobins[] = "HBB_HUMAN HBB_HORSE HBA_HUMAN HBA_HORSE MYG_PHYCA GLB5_PETMA LGB2_LUPLU \n";
  const PartCase cases[] = {
      // Rows 2 and 3 are the cluster 2 ones; the others keep their order.
      {"rows of a comparison", readTable(), "delete cdk.Cluster == 2\nprint Nof(cdk.mol) cdk.id[1:4]\n", 0,
       "45 ZINC03814457 ZINC00023543 ZINC03814458 ZINC01641925 \n", ""},
      {"rows of a comparison, from a page", readTable(), "delete cdk.Cluster == 2\nprint Nof(cdk.mol) cdk.id[1:4]\n",
       CMFI_AUTO_STARTUP, "45 ZINC03814457 ZINC00023543 ZINC03814458 ZINC01641925 \n", ""},
      {"one row", readTable(), "delete cdk[1]\nprint Nof(cdk.id) cdk.id[1]\n", 0, "46 ZINC03814459 \n", ""},
      {"listed rows with the class keyword", readTable(),
       "delete table cdk[{1,3}]\nprint Nof(cdk.Cluster) cdk.id[1:2]\n", 0, "45 ZINC03814459 ZINC00023543 \n", ""},
      // Every row of a subset empties the table, which stays.
      {"every row of a subset", readTable(), "delete cdk.Cluster > 0\nprint Exist(cdk) Nof(cdk.id)\n", 0,
       "yes 0 \n", ""},
      {"no row matches", readTable(), "delete cdk.Cluster == 99\nprint Nof(cdk.id)\n", 0, "47 \n", ""},
      {"a row outside the table", readTable(), "delete cdk[48]\nprint Nof(cdk.id)\n", 0, "47 \n",
       "[2195] index 48 of table cdk out of range [1:47]"},
      {"rows without the table class", readTable(), "delete integer cdk[1]\nprint Nof(cdk.id)\n", 0, "47 \n",
       "[1086] can not delete nonexisting  cdk  "},
      // The sequences leave the alignment, not the shell.
      {"members of an alignment", readAlignment(),
       "delete globins only HBA_HUMAN MYG_PHYCA\nprint Name(globins)\nprint Nof(sequence)\n", 0,
       "HBB_HUMAN HBB_HORSE HBA_HORSE GLB5_PETMA LGB2_LUPLU \n7 \n", ""},
      {"more members than the alignment has", readAlignment() + "delete globins only HBA_HUMAN\n",
       "delete globins only HBB_HUMAN HBB_HORSE HBA_HUMAN HBA_HORSE MYG_PHYCA GLB5_PETMA LGB2_LUPLU\n"
       "print Nof(globins) Nof(sequence)\n",
       0, "6 7 \n", "too many sequences"},
      {"only without members", readAlignment(), "delete globins only\nprint Nof(globins)\n", 0, "7 \n",
       "wrong arguments in dtSeqsFromAlignment"},
      {"nucleotide sequences", readSequences(), "delete sequence nucleotide\nprint Name(sequence)\n", 0, kGlobins,
       ""},
      {"protein sequences", readSequences(), "delete sequence protein\nprint Name(sequence)\n", 0,
       "FASTAM1 FASTAM2 FASTAM3 \n", ""},
      {"peptide sequences", readSequences(), "delete sequence peptide\nprint Name(sequence)\n", 0,
       "FASTAM1 FASTAM2 FASTAM3 \n", ""},
      {"secondary structure of one sequence", readSequences(),
       "l_info = yes\ndelete sstructure HBA_HUMAN\nl_info = no\nprint Nof(sequence)\n", 0,
       " Info> 1 sstructure  deleted\n10 \n", ""},
      {"secondary structure of every sequence", readSequences(),
       "l_info = yes\ndelete sequence sstructure\nl_info = no\nprint Nof(sequence)\n", 0,
       " Info> 10 sstructures deleted\n10 \n", ""},
  };
  for (const PartCase& c : cases) {
    run(c.setup.c_str());
    // Stops at a failed setup, since the deletion would otherwise be judged on missing data. The
    // setup runs without the mode of the case, so only the form itself counts as a page's script.
    ASSERT_EQ(reported, "") << c.form;
    run(c.script, c.mode);
    EXPECT_EQ(printed, c.printed) << c.form;
    // An empty expectation is compared in full, because find("") succeeds in any text and would
    // let an unexpected message pass.
    if (!*c.reported) EXPECT_EQ(reported, "") << c.form;
    else EXPECT_NE(reported.find(c.reported), std::string::npos) << c.form << " reported: " << reported;
    // Clears sequences and tables, as the next case reads its data under the same names.
    run("delete sequence\ndelete table\n");
  }
}

// The labels of the rows kept go with them.
TEST_F(DeletePartsTest, RowLabelsFollowTheirRows) {
  run(readTable().c_str());
  int index = -1;
  ASSERT_EQ(fnimna("cdk", &index), WD_TABLE);
  S_VATB* t = &sh->vatb[index];
  // The row records are allocated here, before their labels are set directly.
  ASSERT_TRUE(VekTable(t).allocRowex());
  ASSERT_NE(t->rowex, nullptr);
  S_ROW_EX* rows = static_cast<S_ROW_EX*>(t->rowex);
  // Indices count from 0: rows 1 and 2 are deleted, so the label of row 3 must arrive at row 1 and
  // the unset one of row 4 at row 2. The pointer is read again after the command, so the records
  // have to be moved up in place.
  rows[0].label = rows[3].label = 3;  // rows 2 and 3 are of cluster 2
  run("delete cdk.Cluster == 2\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(t->nRow, 45);
  EXPECT_EQ(rows[0].label, 3);
  EXPECT_EQ(rows[1].label, 3);
  EXPECT_EQ(rows[2].label, 0);
}

// The texts themselves go: one named sequence, then every one.
TEST_F(DeletePartsTest, SecondaryStructureTextsGo) {
  run(readSequences().c_str());
  // Returns "(none)" when the sequence itself is missing. A null result therefore means that the
  // sequence is there without a text, and the checks below cannot pass because the sequence was
  // deleted.
  auto ss = [&](const char* name) -> const char* {
    int index = -1;
    if (fnimna(name, &index) != WD_SEQUENCE) return "(none)";
    const S_SEEX* x = sh->vase[index].seex;
    return x ? x->ss : nullptr;
  };
  // The texts carry one letter per residue, 141 and 146, and use different letters so that one
  // cannot be taken for the other.
  const std::string helix(141, 'H'), strand(146, 'E');
  run(("set sstructure HBA_HUMAN \"" + helix + "\"\nset sstructure HBB_HUMAN \"" + strand + "\"\n").c_str());
  ASSERT_EQ(reported, "");
  ASSERT_NE(ss("HBA_HUMAN"), nullptr);
  run("delete sstructure HBA_HUMAN\n");
  EXPECT_EQ(ss("HBA_HUMAN"), nullptr);
  EXPECT_STREQ(ss("HBB_HUMAN"), strand.c_str());
  run("delete sequence sstructure\n");
  EXPECT_EQ(ss("HBB_HUMAN"), nullptr);
  EXPECT_EQ(sh->nSequences - sh->nSysSequences, 10);  // the sequences stay
}

// The selected sequences leave the alignment; the others stay in it.
TEST_F(DeletePartsTest, SelectedSequencesLeaveTheAlignment) {
  run(readAlignment().c_str());
  // The two names are not neighbours in the alignment, so the five left must close up around both
  // gaps and keep their order.
  for (const char* name : {"HBA_HUMAN", "HBB_HORSE"}) {
    int index = -1;
    ASSERT_EQ(fnimna(name, &index), WD_SEQUENCE);
    sh->vase[index].flags |= VA_SELECTED;
  }
  run("delete globins selection\nprint Name(globins)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "HBB_HUMAN HBA_HORSE MYG_PHYCA GLB5_PETMA LGB2_LUPLU \n");
}

// The cases mark out the rule: capitals with a single underscore pass, a u as second letter is
// accepted, and "Vu" passes even without an underscore. Another small letter, a second underscore
// or no underscore at all fails.
TEST_F(DeleteCommandTest, SwissNames) {
  struct Case {
    const char* name;
    bool swiss;
  } cases[] = {{"P53_HUMAN", true}, {"Vu", true},       {"VuX", true}, {"p53_HUMAN", false},
               {"PUMA", false},     {"AuB_C", true},    {"AB_C_D", false}, {"Ab_C", false}};
  for (const Case& c : cases) EXPECT_EQ(isSwiss(c.name), c.swiss) << c.name;
}

TEST_F(DeleteCommandTest, DirectoryRemovalIsRefusedToPages) {
  // The private directory exists during the test, so the refusal is about the path named and not
  // about a page having no directory.
  ASSERT_EQ(pageMakePrivateDir(), 1);
  run("delete directory \"/tmp\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252] /tmp: a script from a web page cannot write this file"), std::string::npos)
      << reported;
  pageRemovePrivateDir();
}

TEST_F(DeleteCommandTest, SessionDropsHistoryAndMacros) {
  setLogical("l_info", 1);
  // All lines go in as one script, so the macro is defined and history exists when the last line
  // runs. The number in front of "lines" is left unchecked.
  run("macro m\nprint 1\nendmacro\nprint 2\ndelete session\n");
  EXPECT_NE(printed.find("lines and all macros deleted\n"), std::string::npos) << printed;
  EXPECT_EQ(sh->nMacros, 0);
}

}  // namespace delete_test
