// Residue-library entries into atoms: the atom fields scanned by width, the
// group, parent, exit and extra-bond records, the errors [823] to [827],
// tables that bound codes and types, every built-in entry, a user entry
// that redefines a built-in one, objects built from entries whose
// coordinates follow their variables, the virtual atoms, and the
// formal-charge texts.
#include "engine/objects/build/reslib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/libraryfiles.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace reslib_test {

using seltree::Mol;
using seltree::Res;

// Entries give torsions and angles in degrees while atoms hold radians, so expectations multiply
// by kPi / 180; 113.8 degrees becomes about 1.98618.
const double kPi = 3.141592653589793;

// One "atre" line in the writer's columns.
struct Atre {
  const char* na;
  // lwat names the parent: the 1-based number of an atom earlier in the entry, 0 for the exit atom
  // handed in, or -1 for sh->originAtoms[2]. Atom 2 with lwat 2 or 3 is refused, because a parent
  // has to come before its child.
  int cd, lwat;
  double qu;
  // Equal non-zero group numbers on neighbouring atoms form one group; 0 puts the atom in none.
  int gu;
  const char* tona;
  // The flag character decides whether the variable is free: the tests expect a mask of 1 for '+'
  // and 0 for 'R' or 'V'. The angle and bond flags below work the same way.
  char tofl;
  double tv;
  int tyto;
  const char* anna;
  char anfl;
  double av;
  int tyba;
  const char* bona;
  char bofl;
  double bv;
  int tybl;
  // Left null, the line ends after the bond type and the atom's formal charge reads as 0.
  const char* qfm = nullptr;
};

// With values that fit their columns and no qfm, the line is exactly 88 characters long, which the
// line-length test builds on. There is no blank between the bond flag and the bond length.
std::string atreLine(int n, const Atre& a) {
  char b[256];
  // The widths are minimums, so a value too wide for its column pushes the rest of the line right:
  // a torsion type of -99999 takes six characters instead of two and makes the line four longer.
  std::snprintf(b, sizeof b, "atre %4d %-4s %3d %4d %7.3f %3d %-4s %c %8.3f %2d %-4s %c %7.3f %2d %-4s %c%6.3f %2d", n,
                a.na, a.cd, a.lwat, a.qu, a.gu, a.tona, a.tofl, a.tv, a.tyto, a.anna, a.anfl, a.av, a.tyba, a.bona,
                a.bofl, a.bv, a.tybl);
  std::string s = b;
  if (a.qfm) s += std::string(" ") + a.qfm;
  return s;
}

// Atoms are numbered from 1 in list order, so the numbers in lwat, and in the "lwat" and "exbo"
// lines passed as tail, are vector index plus one. The words "test entry" come back as the type's
// description, by which a test recognises an entry made here.
std::string entry(const char* name, const char* klass, const std::vector<Atre>& atoms, const std::string& tail = "") {
  std::string s = std::string("nare ") + name + "  X " + klass + "     10.0    0.0 test entry\n";
  s += "rem    at na    cd lwat   qu    gu na  fe   vuva   ey na  fe  vuva   ey na  fe  vuva ey qfm\n";
  int n = 1;
  for (const Atre& a : atoms) s += atreLine(n++, a) + "\n";
  return s + tail;
}

// Four atoms of groups 1, 1, 0, 1 hanging 0 (exit), 1, -1 (third root), 2.
std::vector<Atre> fourAtoms() {
  // The rows carry the edge values between them: a torsion type of -1, a charge of -10.000 that
  // fills all seven columns, one fixed torsion, one fixed bond and a single formal charge. Tests
  // also reuse row 0 alone as a plain valid atom, so a change there reaches many of them.
  return {
      {"n", 211, 0, -0.416, 1, "psi", '+', -51.5, 0, "an", '.', 113.8, 2, "bn", '.', 1.301, 16},
      {"hn", 11, 1, 0.272, 1, "fhn", 'R', -180.0, -1, "ahn", '+', 119.0, 2, "bhn", 'V', 1.0, 63, "+1/2"},
      {"ca", 113, -1, -10.0, 0, "omg", '.', 180.0, 3, "aca", '.', 115.8, 2, "bca", '+', 1.47, 19},
      {"c", 121, 2, 0.597, 1, "xi1", '+', 60.0, 12, "ac", '.', 109.6, 1, "bc", '.', 1.529, 10},
  };
}

// One object with a single atomless residue, which read() fills through re. Tests that read
// several entries point re at a new object's residue for each one and delete that object
// afterwards, so that every read starts from an empty residue.
class ResLibTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would run on a shell that did not start.
    if (HasFatalFailure()) return;
    ob = seltree::addObject("r", 0, {Mol{"a", {Res{"ala", 1, {}}}}});
    re = ob->firstMol->firstRes;
    // Differs from originAtoms[2], the parent that lwat -1 gives, so the two cases can be told
    // apart.
    exitAtom = &sh->originAtoms[1];
  }
  void TearDown() override {
    parTextOverride(PT_VEKRES, nullptr);
    ScriptTest::TearDown();
  }
  // Reads text into the residue; pair starts as (exitAtom, none).
  S_AT* read(const std::string& text, int klass = 0) {
    // pair works in both directions: [0] goes in as the atom that lwat 0 hangs on and comes back
    // as the entry's own exit if it has one; [1] goes in as the chain tail and comes back as the
    // last atom read. Resetting both keeps one read from affecting the next.
    pair[0] = exitAtom;
    pair[1] = nullptr;
    return rdResidueText(text.c_str(), static_cast<long long>(text.size()), klass, "tst", pair, re);
  }
  // Follows next until null and pays no heed to residue borders, so on a molecule built with a
  // carried tail it gives the atoms of all residues from the first one on.
  std::vector<S_AT*> chain(S_AT* first) {
    std::vector<S_AT*> v;
    for (S_AT* a = first; a; a = a->next) v.push_back(a);
    return v;
  }
  // Reading the captured text also ends the capture, so CaptureStderr has to be called again
  // before each read whose messages are checked.
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  S_OB* ob = nullptr;
  S_RE* re = nullptr;
  S_AT* exitAtom = nullptr;
  S_AT* pair[2] = {};
};

TEST_F(ResLibTest, AnEntryBecomesAtomsAndRecords) {
  S_AT* first = read(entry("tst", "Amino", fourAtoms(), "lwat    4\nexbo    1    3   15\nexbo    1    4\n"));
  ASSERT_NE(first, nullptr);
  std::vector<S_AT*> a = chain(first);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_STREQ(re->tamm, "ai");
  EXPECT_EQ(pair[0], a[3]);         // the exit atom of "lwat"
  EXPECT_EQ(pair[1], a[3]);         // the new chain tail
  EXPECT_EQ(re->labelAtom, a[2]);   // "ca" of an amino acid
  // Parents: 0 the exit atom passed in, 1 the first atom, -1 the third root.
  EXPECT_EQ(a[0]->vk->parent, exitAtom);
  EXPECT_EQ(a[1]->vk->parent, a[0]);
  EXPECT_EQ(a[2]->vk->parent, &sh->originAtoms[2]);
  EXPECT_EQ(a[3]->vk->parent, a[1]);
  // Groups 1, 1, 0, 1: one leader, none, a new leader.
  EXPECT_EQ(a[0]->vk->auxLink, a[0]);
  // An atom that starts a run points at itself. Atom 4 has group number 1 again, but the 0 of atom
  // 3 ended the first run, so it leads a group of its own.
  EXPECT_EQ(a[1]->vk->auxLink, a[0]);
  EXPECT_EQ(a[2]->vk->auxLink, nullptr);
  EXPECT_EQ(a[3]->vk->auxLink, a[3]);
  // Atom fields.
  EXPECT_EQ(a[0]->code, &sh->atomCodes[211]);
  EXPECT_STREQ(a[1]->name, "hn");
  EXPECT_FLOAT_EQ(a[0]->charge, -0.416f);
  EXPECT_FLOAT_EQ(a[2]->charge, -10.0f);  // the charge touching the parent field
  EXPECT_FLOAT_EQ(a[0]->vk->chargeCopy, -0.416f);
  EXPECT_EQ(a[0]->bfac, 20.0f);
  EXPECT_EQ(a[0]->occ, 1.0f);
  EXPECT_EQ(a[0]->altLoc, ' ');
  EXPECT_EQ(a[0]->fcharge12, 0);  // 17 fields
  // Formal charges are held in twelfths of a unit: 12 / 2 = 6.
  EXPECT_EQ(a[1]->fcharge12, 6);  // +1/2
  EXPECT_EQ(a[0]->re, re);
  // Variables: flags, names, own torsions and phase angles, types.
  EXPECT_EQ(a[0]->vk->tMask, 1u);
  // Bit 30 of stereo repeats the torsion's free flag: set here with '+', clear for the atom with
  // 'R'.
  EXPECT_EQ(a[0]->stereo & (1u << 30), 1u << 30);
  EXPECT_EQ(a[1]->vk->tMask, 0u);  // "R"
  EXPECT_EQ(a[1]->stereo & (1u << 30), 0u);
  EXPECT_EQ(a[1]->vk->aMask, 1u);
  EXPECT_EQ(a[1]->vk->bMask, 0u);  // "V"
  // A phase angle is an offset from the torsion of its phaseBase atom, which expectVariablesHold
  // adds back before it compares dihedrals.
  EXPECT_EQ(a[1]->vk->tKind, 0);   // "fhn" is a phase angle
  for (int i : {0, 2, 3}) EXPECT_EQ(a[static_cast<size_t>(i)]->vk->tKind, 1) << i;
  EXPECT_EQ(a[1]->vk->tNum, 800);  // -1
  EXPECT_EQ(a[0]->vk->tNum, 0);
  EXPECT_EQ(a[3]->vk->aNum, 1);
  EXPECT_EQ(a[3]->vk->bNum, 10);
  EXPECT_STREQ(a[3]->vk->tName, "xi1");
  EXPECT_STREQ(a[3]->vk->aName, "ac");
  EXPECT_STREQ(a[3]->vk->bName, "bc");
  EXPECT_NEAR(a[0]->vk->torsion, -51.5 * kPi / 180, 1e-9);
  EXPECT_NEAR(a[0]->vk->angle, 113.8 * kPi / 180, 1e-9);
  EXPECT_DOUBLE_EQ(a[0]->vk->bond, 1.301);
  // Extra bonds on both atoms, the type in the entry's byte.
  ASSERT_NE(a[0]->vk->c2, nullptr);
  // An extra bond is entered on both partners, and each list ends with a null pointer.
  EXPECT_EQ(a[0]->vk->c2[0], a[2]);
  EXPECT_EQ(a[0]->vk->c2[1], a[3]);
  EXPECT_EQ(a[0]->vk->c2[2], nullptr);
  EXPECT_EQ(a[0]->vk->c2ty, 15u);  // the second has no type word: 0
  EXPECT_EQ(a[2]->vk->c2[0], a[0]);
  EXPECT_EQ(a[2]->vk->c2ty, 15u);
  EXPECT_EQ(a[3]->vk->c2[0], a[0]);
}

TEST_F(ResLibTest, EntriesWithoutExitKeepTheExitAtom) {
  S_AT* first = read(entry("tst", "Hetatm", {fourAtoms()[0]}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pair[0], exitAtom);
  EXPECT_EQ(re->labelAtom, first);  // no "ca" in a hetero entry: the first atom
}

// An exit line before the last atom takes effect at the entry's end: a
// later atom on the exit (lwat 0) hangs on the previous residue's exit,
// not on an atom read after it.
TEST_F(ResLibTest, AnEarlyExitLineWaitsForTheEntryEnd) {
  // This atom keeps lwat 0, and its line is placed after the exit line that names it, so number 2
  // has no atom yet when the exit line is met.
  Atre second = fourAtoms()[0];
  second.na = "ca";
  S_AT* first = read(entry("tst", "Hetatm", {fourAtoms()[0]}, "lwat    2\n" + atreLine(2, second) + "\n"));
  ASSERT_NE(first, nullptr);
  std::vector<S_AT*> a = chain(first);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0]->vk->parent, exitAtom);
  EXPECT_EQ(a[1]->vk->parent, exitAtom);
  EXPECT_EQ(pair[0], a[1]);
}

// Lines are scanned by field widths; a short line ends the read without a
// message.
TEST_F(ResLibTest, AtomLinesNeedAllFieldsAndEightySevenCharacters) {
  Atre a = fourAtoms()[0];
  // A single digit in a two-column field leaves two blanks before it, one of which can be taken
  // out without joining the type to the bond length.
  a.tybl = 6;
  std::string line = atreLine(1, a);  // single-digit bond type: 88 with "%2d"
  ASSERT_EQ(line.size(), 88u);
  std::string l87 = line;
  l87.erase(line.size() - 2, 1);  // the bond type right after one blank
  ASSERT_EQ(l87.size(), 87u);
  std::string l86 = l87;
  l86.erase(11, 1);  // one blank less after the atom name: every field still scans
  ASSERT_EQ(l86.size(), 86u);
  // The last case is 90 characters long, so length alone would let it through; it is cut inside
  // the bond length and has no bond type, and must fail on the missing field.
  struct Case {
    std::string line;
    bool reads;
  } cases[] = {{line, true}, {l87, true}, {l86, false}, {line.substr(0, 84) + "      ", false}};
  for (const Case& c : cases) {
    S_OB* o = seltree::addObject("c", 0, {Mol{"a", {Res{"ala", 1, {}}}}});
    // read() fills whatever re points at, and that residue goes with its object at the end of the
    // pass, so re has to be set again each time.
    re = o->firstMol->firstRes;
    testing::internal::CaptureStderr();
    S_AT* got = read("nare tst  X Amino 1 1 x\n" + c.line + "\n");
    EXPECT_EQ(got != nullptr, c.reads) << c.line.size() << ": " << c.line;
    EXPECT_EQ(messages(), "") << c.line;
    if (got) {
      EXPECT_EQ(got->vk->bNum, 6);
    }
    dtObject(o, 0);
  }
}

TEST_F(ResLibTest, BadRecordsAreErrors) {
  std::vector<Atre> two = {fourAtoms()[0], fourAtoms()[0]};
  // Copies two valid atoms and lets f spoil atom i alone, so that each text has one reason to be
  // refused.
  auto with = [&](int i, auto f) {
    std::vector<Atre> v = two;
    f(v[static_cast<size_t>(i)]);
    return entry("tst", "Amino", v);
  };
  // The variable-type messages print torsion, angle and bond type in that order, so "0 2 100"
  // blames the bond. With two atoms read, exit numbers 3, 0 and x name no atom; the "exbo" lines
  // lack a partner, name atom 3, name atom 0, or bond atom 2 to itself.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"nare tst  X Amino 1 1 x\nrem nothing\n", "[824] empty residue tst \n"},
      {"nare tst  X Amino 1 1 x\nnare atre 1\natre    1\n", "[824] empty residue tst \n"},
      {with(1, [](Atre& a) { a.lwat = 2; }), "[825] wrong lwat connectivity in residue tst"},
      {with(1, [](Atre& a) { a.lwat = 3; }), "[825] wrong lwat connectivity in residue tst"},
      {with(0, [](Atre& a) { a.lwat = -2; }), "[825] wrong lwat connectivity in residue tst"},
      {with(1, [](Atre& a) { a.cd = 500; }), "[825] wrong atom code 500 in residue tst"},
      {with(1, [](Atre& a) { a.cd = -1; }), "[825] wrong atom code -1 in residue tst"},
      {with(1, [](Atre& a) { a.tybl = 100; }), "[825] wrong variable types 0 2 100 in residue tst"},
      {with(1, [](Atre& a) { a.tyba = 300; }), "[825] wrong variable types 0 300 16 in residue tst"},
      {with(1, [](Atre& a) { a.tyto = -99999; }), "[825] wrong variable types -99999 2 16 in residue tst"},
      {with(1, [](Atre& a) { a.tyto = 1300; }), "[825] wrong variable types 1300 2 16 in residue tst"},
      {entry("tst", "Amino", two, "lwat    3\n"), "[826] wrong lwat"},
      {entry("tst", "Amino", two, "lwat    0\n"), "[826] wrong lwat"},
      {entry("tst", "Amino", two, "lwat    x\n"), "[826] wrong lwat"},
      {entry("tst", "Amino", two, "exbo    1\n"), "[827] error while reading extra bonds from tst"},
      {entry("tst", "Amino", two, "exbo    1    3   1\n"), "[827] error while reading extra bonds from tst"},
      {entry("tst", "Amino", two, "exbo    0    1   1\n"), "[827] error while reading extra bonds from tst"},
      {entry("tst", "Amino", two, "exbo    2    2   1\n"), "[827] error while reading extra bonds from tst"},
  };
  for (const Case& c : cases) {
    S_OB* o = seltree::addObject("c", 0, {Mol{"a", {Res{"ala", 1, {}}}}});
    re = o->firstMol->firstRes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(c.text), nullptr) << c.text;
    EXPECT_NE(messages().find(c.error), std::string::npos) << c.text;
    dtObject(o, 0);  // the residue owns what was read
  }
}

TEST_F(ResLibTest, FifthExtraBondKeepsItsPartnerWithoutType) {
  std::vector<Atre> six(6, fourAtoms()[0]);
  for (Atre& a : six) a.lwat = 0;
  std::string tail;
  for (int j = 2; j <= 6; j++) tail += "exbo    1    " + std::to_string(j) + "   " + std::to_string(10 + j) + "\n";
  S_AT* first = read(entry("tst", "Amino", six, tail));
  ASSERT_NE(first, nullptr);
  int n = 0;
  while (first->vk->c2[n]) n++;
  EXPECT_EQ(n, 5);
  // Types are packed one byte per bond in the order of c2, lowest byte first. Partners 2 to 5
  // bring types 12 to 15 and fill the 32 bits, giving 0x0F0E0D0C; type 16 of the fifth bond has no
  // byte left.
  EXPECT_EQ(first->vk->c2ty, 12u | 13u << 8 | 14u << 16 | 15u << 24);
}

// A failed allocation ends the read; what the residue holds then goes
// with it, and blocks it never took are freed at once.
TEST_F(ResLibTest, AFailedAllocationEndsTheRead) {
  // In the order the reader allocates: failing allocation n must produce a message with names[n -
  // 1]. An allocation added to the reader or moved within it shifts this list.
  const char* names[] = {"S_AT", "S_VK", "pre->mm", "pre->tamm", "c2"};
  for (int n = 1; n <= 5; n++) {
    S_OB* o = seltree::addObject("c", 0, {Mol{"a", {Res{"ala", 1, {}}}}});
    re = o->firstMol->firstRes;
    // Armed only after the object exists, so that the count covers the read alone, and switched
    // off again before anything else allocates.
    vkAllocFailAfter(n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(entry("tst", "Amino", fourAtoms(), "exbo    1    3   15\n")), nullptr) << n;
    vkAllocFailAfter(0);
    EXPECT_NE(messages().find(names[n - 1]), std::string::npos) << n;
    // Up to the fourth failure the residue has taken no atoms. At the fifth, the extra-bond list,
    // it already owns them, and deleting the object has to release them.
    if (n <= 4) {
      EXPECT_TRUE(!re->tamm || !re->tamm[0]) << n;
      EXPECT_EQ(re->firstAtom, nullptr) << n;
    } else {
      EXPECT_STREQ(re->tamm, "ai");
    }
    dtObject(o, 0);
  }
}

// ---- the libraries ----------------------------------------------------------

class LibraryTest : public ResLibTest {
protected:
  void SetUp() override {
    ResLibTest::SetUp();
    if (HasFatalFailure()) return;
    // Builds the list of residue types from the libraries. A test that changes the library files
    // has to call it again before the new entries can be found.
    ASSERT_EQ(rd_rety(0, KF_simple), 1);
  }
  void libraries(std::initializer_list<std::string> files) { libraryfiles::setResidueLibraries(files); }
  // A new residue of the test object.
  S_RE* newResidue(const char* name) {
    S_RE* r = NEW0(S_RE);
    r->ml = ob->firstMol;
    std::strncpy(r->name, name, 4);
    r->number = 99;
    // Walking the address of the link instead of the residue makes an empty list need no special
    // case, which buildChain relies on after it removes the only residue. Being linked here, the
    // new residue is owned by the test object.
    S_RE** tail = &ob->firstMol->firstRes;
    while (*tail) tail = &(*tail)->next;
    *tail = r;
    return r;
  }
  // Counts the atom lines straight from the library text, independently of the reader. A length of
  // 0 or less means the entry runs to the end of the text; the match can start with a newline
  // because the header line comes before any atom.
  int atreLines(const S_RETY* t) {
    const char* text = parText(PT_VEKRES);
    std::string e(text + t->entry, static_cast<size_t>(t->length > 0 ? t->length : std::strlen(text + t->entry)));
    int n = 0;
    for (size_t p = 0; (p = e.find("\natre ", p)) != std::string::npos; p++) n++;
    return n;
  }
};

TEST_F(LibraryTest, EveryBuiltInEntryReads) {
  int types = 0;
  // The walk stops at the first type of unknown class, which is not an entry to read.
  for (const S_RETY* t = sh->retys; t && t->classIndex != RETY_UNKNOWN_CLASS; t = t->next) {
    types++;
    S_RE* r = newResidue(t->name);
    // A null tail for every type keeps the chains apart, so chain() counts the atoms of this entry
    // only.
    S_AT* p[2] = {&sh->originAtoms[2], nullptr};
    testing::internal::CaptureStderr();
    S_AT* first = rdResidue(t->name, p, r);
    EXPECT_EQ(messages(), "") << t->name;
    ASSERT_NE(first, nullptr) << t->name;
    EXPECT_EQ(static_cast<int>(chain(first).size()), atreLines(t)) << t->name;
  }
  // Pins the size of the built-in library; adding or removing an entry there means changing this
  // number.
  EXPECT_EQ(types, 201);
}

TEST_F(LibraryTest, AnUnknownResidueNamesTheHint) {
  S_RE* r = newResidue("zzz");
  S_AT* p[2] = {&sh->originAtoms[2], nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(rdResidue("zzz", p, r), nullptr);
  std::string e = messages();
  EXPECT_NE(e.find("[823] residue  zzz  is not present in the residue libraries "), std::string::npos) << e;
  EXPECT_NE(e.find("  Hint> use command: write library [append] \"usr\" rs_this_residue   OR  convert\n"
                   "        OR replace or get rid of unimportant residues"),
            std::string::npos)
      << e;
  // Without a name the residue's own type is used; none: [823] with its name.
  testing::internal::CaptureStderr();
  EXPECT_EQ(rdResidue(nullptr, p, r), nullptr);
  EXPECT_NE(messages().find("[823] residue  zzz  is not present"), std::string::npos);
}

TEST_F(LibraryTest, AUserEntryRedefinesABuiltInOne) {
  std::string path = home + "/mine.res";
  Atre second = fourAtoms()[3];
  // The copied row has lwat 2, which in this two-atom entry would make the atom its own parent.
  second.lwat = 1;
  testshell::writeFile(path, entry("ala", "Amino", {fourAtoms()[0], second}));
  libraries({path});
  ASSERT_EQ(rd_rety(0, KF_simple), 1);
  const S_RETY* t = furety("ala");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->description, "test entry");  // the later definition
  S_RE* r = newResidue("ala");
  S_AT* p[2] = {&sh->originAtoms[2], nullptr};
  S_AT* first = rdResidue("ala", p, r);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(chain(first).size(), 2u);
  // The residue's own type gives the same entry.
  S_RE* own = newResidue("ala");
  own->rety = const_cast<S_RETY*>(t);
  S_AT* q[2] = {&sh->originAtoms[2], nullptr};
  EXPECT_EQ(chain(rdResidue(nullptr, q, own)).size(), 2u);
}

// A library file changed after the types were read: the stale offset is
// not read.
TEST_F(LibraryTest, AStaleOffsetIsNotRead) {
  std::string path = home + "/mine.res";
  testshell::writeFile(path, entry("zzz", "Hetatm", {fourAtoms()[0]}));
  libraries({path});
  ASSERT_EQ(rd_rety(0, KF_simple), 1);
  // The new text moves the entry 12 characters on and renames it, while the type list is left as
  // it was: zzz is still found among the types, but no zzz entry stands at its offset.
  testshell::writeFile(path, "rem shifted\n" + entry("yyy", "Hetatm", {fourAtoms()[0]}));
  S_RE* r = newResidue("zzz");
  S_AT* p[2] = {&sh->originAtoms[2], nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(rdResidue("zzz", p, r), nullptr);
  EXPECT_NE(messages().find("[823] residue  zzz  is not present"), std::string::npos);
}

// ---- built objects -----------------------------------------------------------

namespace {

struct Q3 {
  double x, y, z;
};
Q3 pos(const S_AT* a) { return {a->x, a->y, a->z}; }
Q3 minus(Q3 a, Q3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dotp(Q3 a, Q3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Q3 crossp(Q3 a, Q3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// IUPAC dihedral p0-p1-p2-p3.
double dihedral(Q3 p0, Q3 p1, Q3 p2, Q3 p3) {
  Q3 b1 = minus(p1, p0), b2 = minus(p2, p1), b3 = minus(p3, p2);
  // Both arguments carry the same positive factor, so atan2 gives the signed angle over the full
  // circle, where an arc cosine would lose the sign. For (1,0,0), (0,0,0), (0,0,1), (0,1,1) they
  // are 1 and 0, which gives +90 degrees.
  return std::atan2(std::sqrt(dotp(b2, b2)) * dotp(b1, crossp(b2, b3)), dotp(crossp(b1, b2), crossp(b2, b3)));
}

}  // namespace

// Tests call buildChain, then coordinates, then expectVariablesHold, which measures the placed
// atoms and compares them with the variables they were placed from.
class BuiltTest : public LibraryTest {
protected:
  // vt1, vt2 and the residues, chained as a molecule built from a sequence.
  void buildChain(std::initializer_list<const char*> names) {
    // The fixture's empty residue goes first (it has no blocks in use).
    S_RE* empty = ob->firstMol->firstRes;
    ob->firstMol->firstRes = empty->next;
    free(empty->mm);
    free(empty->tamm);
    free(empty);
    // Carried through all residues: each one hangs on the exit left by the one before and is
    // linked behind its last atom. The virtual atoms come first, so the first residue hangs on
    // vt2.
    S_AT* p[2] = {&sh->originAtoms[2], nullptr};
    bool firstResidue = true;
    for (const char* n : names) {
      S_RE* r = newResidue(n);
      if (firstResidue) {
        ASSERT_NE(rdVtResidue(p, r), nullptr);
      }
      ASSERT_NE(rdResidue(n, p, r), nullptr) << n;
      firstResidue = false;
    }
    atoms = chain(ob->firstMol->firstRes->firstAtom);
    mkadat(ob);
    sh->cuob = ob;
  }
  // As the build does: coordinates from every variable free, then the
  // library's free set and the tree built around those coordinates.
  void coordinates() {
    // The tree is last made with the library's own flags, so the vkcoat() after this call places
    // the atoms again through that reduced tree, and the checks cover its result rather than that
    // of the all-free pass.
    placefree::placeWithAllFree(atoms);
    vkcoat();
  }
  // Measuring a dihedral takes three ancestors of every atom. The first atoms of the molecule find
  // theirs among the origin atoms.
  void expectVariablesHold(const char* label) {
    for (S_AT* a : atoms) {
      S_AT* p = a->vk->parent;
      S_AT* g = p->vk->parent;
      S_AT* gg = g->vk->parent;
      Q3 u = minus(pos(a), pos(p)), w = minus(pos(g), pos(p));
      double d = std::sqrt(dotp(u, u));
      // A distance has no sign, so the stored bond is compared by its absolute value.
      EXPECT_NEAR(d, std::fabs(a->vk->bond), 1e-5) << label << " " << atst(a);
      EXPECT_NEAR(std::acos(dotp(u, w) / (d * std::sqrt(dotp(w, w)))), a->vk->angle, 1e-5) << label << " " << atst(a);
      double phi = a->vk->torsion + (a->vk->tKind == 0 ? a->vk->phaseBase->vk->torsion : 0);
      // The remainder brings the difference into the range from -pi to pi: 179.9 against -179.9
      // degrees differs by 359.8, which counts as -0.2.
      EXPECT_NEAR(std::remainder(dihedral(pos(gg), pos(g), pos(p), pos(a)) - phi, 2 * kPi), 0, 1e-5)
          << label << " " << atst(a);
    }
  }
  void TearDown() override {
    // sh can be null when SetUp failed. The body list is freed while the shell still exists, and
    // pointer and count are cleared together so that the base TearDown meets no stale list.
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    LibraryTest::TearDown();
  }
  std::vector<S_AT*> atoms;
};

TEST_F(BuiltTest, CoordinatesHaveTheLibraryGeometry) {
  buildChain({"ala", "ser", "phe", "pro", "gly"});
  coordinates();
  expectVariablesHold("built");
  // Freeing one fixed torsion of the ring makes one more body, which turns
  // as one.
  S_AT* cb = nullptr;
  for (S_AT* a : atoms)
    if (!std::strcmp(a->name, "ce1") && !std::strcmp(a->re->name, "phe")) cb = a;
  ASSERT_NE(cb, nullptr);
  // The torsion has to start fixed; were it free already, setting the bit would change nothing and
  // the body count could not rise by one.
  ASSERT_EQ(cb->vk->tMask & 1, 0u);
  int bodies = sh->nrb;
  cb->vk->tMask |= 1;
  // Bodies follow from the free flags, so a changed flag needs the tree made again. A changed
  // value, as in the turn by 1.1 radians (about 63 degrees) below, needs only vkcoat().
  ASSERT_EQ(vkge(), 1);
  EXPECT_EQ(sh->nrb, bodies + 1);
  cb->vk->torsion += 1.1;
  vkcoat();
  expectVariablesHold("chi1 turned");
}

TEST_F(BuiltTest, VirtualAtomsStartTheMolecule) {
  S_RE* r = newResidue("ala");
  // An existing atom is passed as the tail, so that the linking in both directions can be checked.
  S_AT* last = &sh->originAtoms[1];
  S_AT* p[2] = {&sh->originAtoms[2], last};
  S_AT* before = last->next;
  S_AT* vt1 = rdVtResidue(p, r);
  ASSERT_NE(vt1, nullptr);
  S_AT* vt2 = vt1->next;
  EXPECT_EQ(p[0], vt2);
  EXPECT_EQ(p[1], vt2);
  EXPECT_EQ(last->next, vt1);
  EXPECT_EQ(vt1->prev, last);
  EXPECT_EQ(vt2->next, nullptr);
  EXPECT_EQ(r->labelAtom, vt1);
  EXPECT_STREQ(r->tamm, "ai");
  EXPECT_STREQ(vt1->name, "vt1");
  EXPECT_STREQ(vt2->name, "vt2");
  EXPECT_EQ(vt1->code, &sh->atomCodes[302]);
  EXPECT_EQ(vt2->code, &sh->atomCodes[303]);
  EXPECT_EQ(vt1->vk->parent, &sh->originAtoms[2]);
  EXPECT_EQ(vt2->vk->parent, vt1);
  // Compared exactly, hence the shortened constant: kPi / 180 differs from it in the last digits
  // and would not match.
  EXPECT_EQ(vt1->vk->torsion, 180 * 0.017453292519943);
  EXPECT_EQ(vt2->vk->angle, 90 * 0.017453292519943);
  EXPECT_EQ(vt2->vk->bond, 1.0);
  EXPECT_STREQ(vt2->vk->bName, "bvt2");
  EXPECT_EQ(vt1->vk->aNum, 50);
  EXPECT_EQ(vt1->vk->bNum, 40);
  EXPECT_EQ(vt1->vk->bMask, 1u);
  EXPECT_EQ(vt2->vk->bMask, 0u);
  EXPECT_EQ(vt2->vk->tMask & vt2->vk->aMask, 1u);
  EXPECT_EQ(vt2->vk->tKind, 1);
  EXPECT_EQ(vt1->bfac, 20.0f);
  // The origin atom's chain goes back as it was.
  last->next = before;
}

TEST_F(BuiltTest, AFailedVirtualResidueLeavesNothing) {
  for (int n = 1; n <= 4; n++) {
    S_RE* r = newResidue("ala");
    S_AT* p[2] = {&sh->originAtoms[2], nullptr};
    vkAllocFailAfter(n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rdVtResidue(p, r), nullptr) << n;
    vkAllocFailAfter(0);
    std::string e = messages();
    const char* names[] = {"S_AT", "S_VK", "pre->mm", "pre->tamm"};
    EXPECT_NE(e.find(names[n - 1]), std::string::npos) << e;
    EXPECT_EQ(r->tamm == nullptr || r->tamm[0] == 0, true) << n;
    // A failed call leaves the pair as it was, so the caller still holds the earlier exit and
    // tail.
    EXPECT_EQ(p[0], &sh->originAtoms[2]);
    EXPECT_EQ(p[1], nullptr);
  }
}

// ---- formal charges -------------------------------------------------------------

TEST_F(ResLibTest, FormalChargeTexts) {
  // Charges in twelfths, written in four characters. Whole numbers and fractions with a one-digit
  // numerator get the readable form: 54 / 12 is +9/2. The rest fall back to p or m with the raw
  // count: 66 / 12 would be 11/2 and becomes p66, and 120, a charge of 10, becomes p120.
  struct Case {
    int q;
    const char* text;
  } cases[] = {{0, " 0  "}, {24, "+2  "}, {-12, "-1  "}, {6, "+1/2"}, {-4, "-1/3"}, {3, "+1/4"},
               {2, "+1/6"}, {5, "p5  "}, {-7, "m7  "},  {120, "p120"}, {-120, "m120"}, {108, "+9  "},
               {66, "p66 "}, {54, "+9/2"}, {127, "p127"}, {-127, "m127"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(qfm2st(c.q), c.text) << c.q;
    EXPECT_EQ(st2qfm(c.text), c.q) << c.text;
  }
  for (int q = -127; q <= 127; q++) EXPECT_EQ(st2qfm(qfm2st(q)), q) << q;
  // Reading accepts more than is written: texts without padding, and "+10", which is written as
  // "p120".
  struct Read {
    const char* text;
    int q;
  } reads[] = {{"+1/2", 6}, {"-2", -24}, {"p5", 5}, {"m5", -5}, {"+2/3", 8}, {"-3/4", -9}, {"+10", 120}};
  for (const Read& r : reads) EXPECT_EQ(st2qfm(r.text), r.q) << r.text;
  // [2936] stands for a form that cannot be read, [2937] for a value beyond 127 twelfths: +11
  // would be 132. Numbers too long for an integer must also end as [2937] instead of wrapping into
  // the range.
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {{"+1/5", "[2936] bad formal charge description \"+1/5\""},
             {"+1/", "[2936] bad formal charge description \"+1/\""},
             {"+11", "[2937] bad formal charge description \"+11\""},
             {"p128", "[2937] bad formal charge description \"p128\""},
             {"m99999999999999999999", "[2937] bad formal charge description"},
             {"-99999999999999999999/2", "[2937] bad formal charge description"}};
  for (const Bad& b : bad) {
    testing::internal::CaptureStderr();
    // 0 is also the valid neutral charge, so only the message tells a failure apart.
    EXPECT_EQ(st2qfm(b.text), 0) << b.text;
    EXPECT_NE(messages().find(b.error), std::string::npos) << b.text;
  }
}

}  // namespace reslib_test
