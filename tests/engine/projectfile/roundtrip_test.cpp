// Project round trips, one row per record kind the writer emits with the
// shell that carries it (tests/engine/projectfile/tripfixture.h): saved,
// emptied, read back and saved again, the second file equals the first
// byte for byte and the shell lists as it did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "base/values/numvector.h"
#include "engine/forcefield/energy/restraints.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/legacyrecords.h"
#include "tests/engine/projectfile/mapfixture.h"
#include "tests/engine/projectfile/stackfixture.h"
#include "tests/engine/projectfile/tripfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"

namespace roundtrip_test {

namespace ev = exprvalues;

using tripfixture::Extra;

// Joins the save and reload check of Trip with the conformation stack helpers. The row lambdas are
// not members of this class and reach the fixture through a pointer to it, so whatever they call
// must be public; the using declaration does that for makeStack.
class RoundTripTest : public tripfixture::Trip<stackfixture::StackTest> {
public:
  // What the rows of the table make their shells with.
  using StackTest::makeStack;
};

// An object record of any form read into the shell.
void enter(const std::string& record) {
  // The failed assertion leaves this function only. The calling row carries on, and the test loop
  // notices the failure afterwards.
  bool read = false;
  S_OB* ob = object_from_bin(static_cast<int>(record.size()), record.data(), nullptr, nullptr, 0, &read);
  ASSERT_NE(ob, nullptr);
}

// One row per record kind, with the shell that carries it.
struct Row {
  // Names the row in failure messages and is also handed to trip.
  const char* what;
  // The record kind number the row is about. Several rows may share one, as the different forms of
  // objects do with 37.
  int kind;
  // Builds the shell contents through the test it is given, before anything is saved.
  std::function<void(RoundTripTest*)> make;
  // Further records, by kind and sometimes by name, passed on to trip. Rows that need none leave
  // it out and get an empty list.
  std::vector<Extra> extra = {};
};

// The rows run one after another in a single shell: each builds its contents, goes through trip
// and is then deleted. A new record kind needs a new row only, as long as its lambda leaves
// nothing behind that "delete all" does not remove.
TEST_F(RoundTripTest, EveryRecordKind) {
  const Row rows[] = {
      {"integers", 7, [](RoundTripTest* t) { t->run("k = 5\nbig = 2147483648\nneg = -2147483648\n"); }},
      {"reals", 9, [](RoundTripTest* t) { t->run("r = 2.25\ntiny = 1e-300\n"); }},
      {"strings", 11, [](RoundTripTest* t) { t->run("s = \"a<b> text\"\nempty = \"\"\n"); }},
      {"integer arrays", 13, [](RoundTripTest*) { ev::iarray("ia", {1, -2, 3}); }},
      {"real arrays", 15, [](RoundTripTest*) { ev::rarray("ra", {1.5, -0.25, 4}, {0, 2, 3}); }},
      {"string arrays", 17, [](RoundTripTest*) { ev::sarray("sa", {"x", "", "yz"}); }},
      {"logicals", 19, [](RoundTripTest* t) { t->run("lo = yes\nno2 = no\n"); }},
      {"matrices", 21, [](RoundTripTest*) { ev::matrix("mx", 2, 3); }},
      {"sequences", 23, [](RoundTripTest*) { ev::sequence("seq1", "ACDEFG"); }},
      {"alignments", 25,
       [](RoundTripTest*) {
         S_VASE* a = ev::sequence("sa1", "ACD");
         S_VASE* b = ev::sequence("sb1", "AD");
         // Three alignment positions, with -1 for a gap: ACD stands over A-D, so the second
         // member's residue 1 falls under the first one's residue 2.
         ev::alignment("al", {a, b}, {{0, 1, 2}, {0, -1, 1}});
       }},
      {"maps", 29, [](RoundTripTest* t) { mapfixture::fillMap(&sh->vamp[t->variable("mp", WD_MAP)], 3, 2, 2, 1); }},
      {"graphics objects", 31,
       [](RoundTripTest* t) { grobfixture::fillEverything(&sh->vagrob[t->variable("fixture", WD_GROB)]); }},
      {"tables of array columns", 33, [](RoundTripTest*) { ev::table("T", {1, 2}, {0.5, 1.5}, {"a", "b"}); }},
      {"tables with header values and an object-array column", 33,
       [](RoundTripTest* t) {
         // Starts from a table with three columns of two rows and extends it by hand to four
         // columns and six header values.
         S_VATB* tb = ev::table("T", {1, 2}, {0.5, 1.5}, {"a", "b"});
         // Two elements to match the table's two rows, the second one null so that an empty slot
         // is also written and read.
         ev::parray("T.o", PT_IVECTOR, {new NumVector<int>(3, 7), nullptr});
         t->run("T.k = 5\nT.w = 2.5\nT.txt = \"head\"\nT.yes = yes\n");
         ev::matrix("lone", 1, 2);  // a matrix of its own before the header
         ev::matrix("T.mx", 2, 2);
         ev::iarray("T.hi", {9});
         // The order matters: T.o comes first so that it lands directly behind the three existing
         // columns, and the six header values follow it.
         const char* members[] = {"T.o", "T.k", "T.w", "T.txt", "T.yes", "T.mx", "T.hi"};
         int n = 3 + 7;
         // Both arrays grow from 3 to 10 places together, and realloc keeps the three columns
         // already there. Every place added must be filled by the loop below.
         tb->tb = static_cast<void**>(realloc(tb->tb, sizeof(void*) * n));
         tb->tbty = static_cast<int*>(realloc(tb->tbty, sizeof(int) * n));
         for (int i = 0; i < 7; i++) {
           int type = 0;
           // The members are looked up by name, so this has to come after all seven have been
           // made.
           tb->tb[3 + i] = fnimnaValue(members[i], &type);
           // The table keeps the type code with its lowest bit cleared, not the code as the lookup
           // returns it.
           tb->tbty[3 + i] = type & ~1;
         }
         // The counts split the one array: places 0 to 3 are columns and 4 to 9 are headers. Their
         // sum has to stay equal to the 10 places allocated above.
         tb->nCol = 4;
         tb->nHeader = 6;
       }},
      {"object arrays", 41,
       [](RoundTripTest*) {
         ev::collection("coll", {{"one", 1}, {"two", 2}});
       }},
      {"pair-distance sets", 41,
       [](RoundTripTest* t) {
         // The sets need an object to refer to, so the structure is read before they are built.
         t->readPdb("1ubi.pdb");
         VekPairDist* angles = new VekPairDist();
         angles->type = ADIST_ANGLE;
         // The object is added before the pair, whose atoms name it by index 0.
         angles->qAddObject(sh->firstObject);
         AtomDescr d;
         d.obIndex = 0;
         // An angle takes three atoms. The same one is used for all three, since the row tests
         // storage and not geometry.
         AtomPair p(d, d, d, 0x201);
         p.setLabelText(KivString("bend"));
         angles->qAddPair(p);
         VekPairDist* distances = new VekPairDist();
         distances->type = ADIST_DISTANCE;
         distances->qAddObject(sh->firstObject);
         AtomDescr e = d;
         e.atomIndex = 5;
         // A distance takes two atoms, here differing only in atom index, and has an empty label
         // where the angle has a text.
         distances->qAddPair(AtomPair(d, e, Vek2DLabel(), 0xA00));
         // The null between the two sets makes the trip cover an empty slot in the middle of an
         // object array.
         ev::parray("angles", PT_LABEL3D, {angles, nullptr, distances});
       }},
      {"molecular objects", 37, [](RoundTripTest* t) { t->readPdb("1ubi.pdb"); }},
      {"objects read from the short record form", 37,
       [](RoundTripTest*) { enter(legacyrecords::ShortRecord().bytes()); }},
      {"objects read from the old record form", 37,
       [](RoundTripTest*) { enter(legacyrecords::oldRecord(1, {1.0f, 0.5f}, "old one")); }},
      {"internal-coordinate objects", 37,
       [](RoundTripTest* t) {
         seltree::addObject("ic", 0, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
         t->settle();
       }},
      {"conformation stack", 44,
       [](RoundTripTest* t) { t->makeStack(2, {{0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 2, 1}}, {-3.5, -1.0}); }},
      {"tethers", 45,
       [](RoundTripTest* t) {
         S_OB* a = seltree::addObject("a", 0, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
         S_OB* b = seltree::addObject("b", 0, {seltree::Mol{"m", {seltree::Res{"gly", 1, {"n", "ca"}}}}});
         // The tether crosses from one object to the other, so the record has to restore both
         // object numbers as well as the atoms.
         seltree::atomAt(a, 0)->vk->tetherTo = seltree::atomAt(b, 1);
         t->settle();
       }},
      {"distance restraints", 53,
       [](RoundTripTest* t) {
         S_OB* a = seltree::addObject("a", 0, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
         S_CNLI bounds{};
         // The partner is in the atom's own object; a restraint to another object would not be
         // written, and the row would have nothing to compare.
         bounds.partner = seltree::atomAt(a, 2);
         bounds.lo = 1.5f, bounds.up = 2.5f, bounds.w = 4.0f, bounds.form = 3, bounds.active = 1;
         // A failure here ends the lambda only, and the loop stops the test after make returns.
         ASSERT_EQ(addRestraint(seltree::atomAt(a, 0), bounds), 1);
         t->settle();
       }},
      {"current object", 54, [](RoundTripTest* t) { t->readPdb("1ubi.pdb"); }},
      {"shown objects", 37,
       [](RoundTripTest* t) {
         t->readPdb("1ubi.pdb");
         sh->ext->gfPlanesOn = 0x0b;
         sh->ext->gfPlanesUsed = 0x0a;
         int k = 0;
         // Only the atoms of the first residue are changed, with periods 3, 5 and 7 so that the
         // settings combine differently. Atom 0 is a stick with a label and colour 0, atom 5 a
         // wire with a label and colour 5, atom 6 a stick without a new label and colour 6.
         for (S_AT* at = sh->firstObject->firstMol->firstRes->firstAtom; at; at = at->next, k++) {
           at->dsw[1] = k % 3 == 0 ? DS_STICK : DS_WIRE;
           if (k % 5 == 0) at->dsw[3] = DS_LABEL;
           // Element 0 is the union of the other two, so it is set after both of them.
           at->dsw[0] = at->dsw[1] | at->dsw[3];
           at->stickColor = static_cast<unsigned char>(k % 7);
         }
         // Unlike the atoms, every residue of the first molecule is changed, all to the same
         // ribbon and colour.
         for (S_RE* re = sh->firstObject->firstMol->firstRes; re; re = re->next) {
           re->dsw[1] = re->dsw[0] = DS_RIBBON;
           re->ribbonColor = 4;
         }
       }},
      {"named atom selections", 50,
       [](RoundTripTest* t) {
         t->readPdb("1ubi.pdb");
         t->run("as_x = a_1ubi.*/1,2\n");
       }},
      {"named variable selections", 51,
       [](RoundTripTest* t) { sh->vaslva[t->variable("vs_x", WD_VSELECTION)].slot = 3; },
       {{51, "vs_x"}}},
      {"preferences", 35,
       [](RoundTripTest*) {
         // The lookup returns an untyped pointer and no type is asked for, so the cast relies on
         // this name being a preference.
         static_cast<S_VAPREF*>(fnimnaValue("GRAPHICS.rainbowBarStyle", nullptr))->current = 1;
       },
       {{35, "GRAPHICS.rainbowBarStyle"}}},
      {"view", 43, [](RoundTripTest*) {}, {{43}}},
      {"window parameters", 46, [](RoundTripTest*) {}, {{46}}},
      {"graphic labels", 47, [](RoundTripTest*) {}, {{47}}},
      {"settings", 48, [](RoundTripTest*) {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.make(this);
    // An assertion that fails inside make returns from the lambda alone. Without this check trip
    // would run on a half-built shell; with it the remaining rows are skipped too.
    if (HasFatalFailure()) return;
    trip(r.what, r.kind, r.extra);
    // Rows reuse names such as T, a and the 1ubi structure, so each has to start without what the
    // one before it made.
    run("delete all\n");
  }
}

}  // namespace roundtrip_test
