// The tether and restraint records: the exact bytes of an empty tether
// record and of a restraint item (built-in types dropped, own types by
// their parameters, bounds reversed with the -1 markers), tethers between
// objects, a target object that is missing, shared own types, objects
// that are not true VEK objects, and hostile items.
#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/rectether.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/recfixture.h"

namespace rectether_test {

using seltree::Mol;
using seltree::Res;
using vkbbuilder::Body;
using vkbbuilder::Project;

// The tests share two small objects: a with atoms 0 to 2 and b with atoms 0 and 1. They either
// link atoms through vk and compare the written bytes, or put a hand-built body into a project and
// read it. The atom numbers in those bodies are indexes into these two residues, so changing a
// residue changes which numbers are out of range.
class RecTetherTest : public recfixture::RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    if (HasFatalFailure()) return;
    // Whatever this call reports is caught and the error text drained, so none of it is left over
    // for a test that looks at captured text.
    testshell::errorsOf([] { rd_cnty(nullptr, 0); });
    testshell::drain(err);
    a = seltree::addObject("a", 0, {Mol{"m", {Res{"ala", 1, {"n", "ca", "c"}}}}});
    b = seltree::addObject("b", 0, {Mol{"m", {Res{"gly", 1, {"n", "ca"}}}}});
  }
  S_AT* at(S_OB* ob, int k) { return seltree::atomAt(ob, k); }
  int restraints(S_AT* x) {
    int n = 0;
    // The list ends at the first entry without a partner, and an atom that has no restraints may
    // have no list at all, so both pointers are tested.
    for (S_CNLI* c = x->vk->cn; c && c->partner; c++) n++;
    return n;
  }
  // The start of a record body for both objects: their count, then their names. Items refer to an
  // object by its place in this list, a being 0 and b being 1.
  Body names() { return Body().i4(2).text("a").text("b"); }
  S_OB* a = nullptr;
  S_OB* b = nullptr;
};

TEST_F(RecTetherTest, EmptyTetherRecordListsTheObjects) {
  write({{45, nullptr}});
  std::string bytes;
  S_VKDIRENTRY e = entry(0, &bytes);
  EXPECT_STREQ(e.name, "tether");
  // With no atom tethered the object list is still written, followed by an item count of 0.
  EXPECT_EQ(bytes, names().i4(0).b);
}

TEST_F(RecTetherTest, TethersBetweenObjects) {
  setLogical("l_warn", 1);
  at(a, 0)->vk->tetherTo = at(b, 1);
  at(b, 0)->vk->tetherTo = at(a, 2);
  write({{45, nullptr}});
  std::string bytes;
  entry(0, &bytes);
  // After the item count 2, each item is object, atom, target object, target atom. The tether from
  // atom 0 of a to atom 1 of b gives 0 0 1 1, and the one from atom 0 of b to atom 2 of a gives 1
  // 0 0 2.
  EXPECT_EQ(bytes, names().i4(2).i4(0).i4(0).i4(1).i4(1).i4(1).i4(0).i4(0).i4(2).b);
  // Both links are cleared first, so the pointers checked after reading can only come from the
  // record.
  at(a, 0)->vk->tetherTo = nullptr;
  at(b, 0)->vk->tetherTo = nullptr;
  EXPECT_EQ(readAll(), 1);
  EXPECT_EQ(at(a, 0)->vk->tetherTo, at(b, 1));
  EXPECT_EQ(at(b, 0)->vk->tetherTo, at(a, 2));
  EXPECT_EQ(testshell::drain(out), "");
  // The target's object is not loaded: that tether is not restored.
  at(a, 0)->vk->tetherTo = nullptr;
  // The record finds its objects by name, so renaming b leaves its entry in the list without a
  // match. The read still succeeds and only warns.
  std::strcpy(b->name, "renamed");
  EXPECT_EQ(readAll(), 1);
  EXPECT_EQ(at(a, 0)->vk->tetherTo, nullptr);
  EXPECT_EQ(testshell::drain(out), " Warning> not all tethers were restored\n");
}

TEST_F(RecTetherTest, RestraintEntriesByKind) {
  ASSERT_NE(sh->sscnty, nullptr);
  ASSERT_GT(sh->ncnty, 3);
  S_CNLI builtIn{};
  // A type from sscnty is a built-in one, and its entry does not reach the record. The next entry
  // points into cnty instead, which is why the table must hold more than three types.
  builtIn.type = &sh->sscnty[0];
  builtIn.partner = at(a, 1);
  S_CNLI own{};
  own.type = &sh->cnty[3];
  own.partner = at(a, 2);
  S_CNLI bounds{};
  bounds.partner = at(a, 1);
  bounds.lo = 1.5f, bounds.up = 2.5f, bounds.w = 4.0f, bounds.form = 3, bounds.active = 1;
  S_CNLI elsewhere{};
  elsewhere.partner = at(b, 0);  // not in the atom's own object
  for (const S_CNLI& c : {builtIn, own, bounds, elsewhere}) ASSERT_EQ(addRestraint(at(a, 0), c), 1);
  write({{53, nullptr}});
  std::string bytes;
  S_VKDIRENTRY e = entry(0, &bytes);
  EXPECT_STREQ(e.name, "drestrain");
  const S_CNTY& t = sh->cnty[3];
  Body want = names();
  // One item for object 0, atom 0, with two entries: of the four restraints added, the built-in
  // type and the partner in b are left out.
  want.i4(1).i4(0).i4(0).i4(2);
  // An entry with a type of its own stores the target atom and then the type's values, lower bound
  // before upper.
  want.i4(2).f8(t.w).f8(t.lo).f8(t.up).f8(t.sharp).f8(t.target2).u1(t.kind).u1(t.defined);
  // An entry without a type has the upper bound 2.5 before the lower 1.5, and -1 in both places
  // where a typed entry has sharp and target2. Form and active take the two closing bytes.
  want.i4(1).f8(4.0).f8(2.5).f8(1.5).f8(-1.0).f8(-1.0).u1(3).u1(1);
  EXPECT_EQ(bytes, want.b);
  deleteRestraints(a);
  // The count is taken before reading, so the check at the end shows that the equal type was found
  // again and not appended.
  int types = sh->ncnty;
  EXPECT_EQ(readAll(), 1);
  ASSERT_EQ(restraints(at(a, 0)), 2);
  const S_CNLI* c = at(a, 0)->vk->cn;
  EXPECT_EQ(c[0].type, &sh->cnty[3]);  // an equal type of the table
  EXPECT_EQ(c[0].partner, at(a, 2));
  EXPECT_EQ(c[1].type, nullptr);
  EXPECT_EQ(c[1].partner, at(a, 1));
  EXPECT_EQ(c[1].lo, 1.5f);
  EXPECT_EQ(c[1].up, 2.5f);
  EXPECT_EQ(c[1].w, 4.0f);
  EXPECT_EQ(c[1].form, 3);
  EXPECT_EQ(c[1].active, 1);
  EXPECT_EQ(sh->ncnty, types);
}

TEST_F(RecTetherTest, AnOwnTypeReadTwiceIsOneTypeRecord) {
  auto entry = [](int target) {
    // Neither of the last two reals is -1 here, so the entry is read as a type and not as plain
    // bounds.
    return Body().i4(target).f8(7).f8(1).f8(2).f8(0.5).f8(9).u1(1).u1(1);
  };
  Body body = names().i4(2);
  // Atom 1 of a is restrained to atom 2, and atom 0 of b to atom 1, with identical type values.
  // The first adds one type to the table and the second must reuse it.
  body.i4(0).i4(1).i4(1).raw(entry(2).b);
  body.i4(1).i4(0).i4(1).raw(entry(1).b);
  Project p;
  p.add("drestrain", 53, body);
  put(p);
  int types = sh->ncnty;
  EXPECT_EQ(readAll(), 1);
  EXPECT_EQ(sh->ncnty, types + 1);
  ASSERT_EQ(restraints(at(b, 0)), 1);
  ASSERT_EQ(restraints(at(a, 1)), 1);
  EXPECT_EQ(at(a, 1)->vk->cn[0].type, at(b, 0)->vk->cn[0].type);
  EXPECT_EQ(at(a, 1)->vk->cn[0].type->target2, 9);
}

TEST_F(RecTetherTest, ObjectsThatAreNotVekObjectsGiveNoItems) {
  S_OB* pdb = seltree::addObject("p", 1, {Mol{"m", {Res{"ala", 1, {"n", "ca"}}}}});
  at(a, 0)->vk->tetherTo = at(a, 1);
  // The list of objects to write ends with a null pointer. b is not in it, so p takes number 1 in
  // the record, named there although it has no item.
  S_OB* list[] = {a, pdb, nullptr};
  write({{45, nullptr, 1, list}});
  std::string bytes;
  entry(0, &bytes);
  EXPECT_EQ(bytes, Body().i4(2).text("a").text("p").i4(1).i4(0).i4(0).i4(0).i4(1).b);
}

TEST_F(RecTetherTest, HostileItems) {
  // Two outcomes are told apart. A number out of range in a complete body skips that item, warns
  // and still returns 1; a count or item that runs past the end of the body returns 0. For
  // example, atom 3 of a is the first number beyond its three atoms.
  const struct {
    const char* what;
    int kind;
    Body body;
    int read;
    const char* printed;
  } cases[] = {
      {"object number past the list", 45, names().i4(1).i4(2).i4(0).i4(0).i4(0), 1,
       " Warning> not all tethers were restored\n"},
      {"atom past its object", 45, names().i4(1).i4(0).i4(3).i4(1).i4(0), 1,
       " Warning> not all tethers were restored\n"},
      {"negative atom", 45, names().i4(1).i4(0).i4(-1).i4(1).i4(0), 1, " Warning> not all tethers were restored\n"},
      {"target past its object", 53,
       names().i4(1).i4(0).i4(0).i4(1).i4(9).f8(1).f8(2).f8(3).f8(-1).f8(-1).u1(0).u1(1), 1,
       " Warning> not all distant restaints were restored\n"},
      {"items past the end", 45, names().i4(0x7fffffff).i4(0).i4(0).i4(1).i4(0), 0, ""},
      {"entries past the end", 53, names().i4(1).i4(0).i4(0).i4(0x7fffffff), 0, ""},
      {"names past the end", 45, Body().i4(0x10000000).text("a"), 0, ""},
      {"cut item", 45, names().i4(1).i4(0).i4(0).i4(1), 0, ""},
  };
  setLogical("l_warn", 1);
  for (const auto& c : cases) {
    Project p;
    p.add(c.kind == 45 ? "tether" : "drestrain", c.kind, c.body);
    put(p);
    // Output from before this read is thrown away, so the text compared below belongs to this case
    // alone.
    testshell::drain(out);
    EXPECT_EQ(readAll(), c.read) << c.what;
    std::string shown = testshell::drain(out);
    if (c.read) {
      EXPECT_EQ(shown, c.printed) << c.what;
    }
    // Two atoms are checked in each object because b has no more than two.
    for (S_OB* ob : {a, b})
      for (int k = 0; k < 2; k++) {
        EXPECT_EQ(at(ob, k)->vk->tetherTo, nullptr) << c.what;
        EXPECT_EQ(at(ob, k)->vk->cn, nullptr) << c.what;
      }
  }
  // A restraint item of an atom without internal coordinates fails the
  // record before anything is linked.
  S_OB* pdb = seltree::addObject("p", 1, {Mol{"m", {Res{"ala", 1, {"n", "ca"}}}}});
  Project p;
  Body body = Body().i4(2).text("a").text("p").i4(2);
  // This first item is valid by itself, so a reader that linked items as it went would leave a
  // restraint on atom 0 of a when the second one fails.
  body.i4(0).i4(0).i4(1).i4(1).f8(1).f8(2).f8(3).f8(-1).f8(-1).u1(0).u1(1);
  body.i4(1).i4(0).i4(1).i4(1).f8(1).f8(2).f8(3).f8(-1).f8(-1).u1(0).u1(1);
  p.add("drestrain", 53, body);
  put(p);
  EXPECT_EQ(readAll(), 0);
  EXPECT_EQ(at(a, 0)->vk->cn, nullptr);
  (void)pdb;
}

}  // namespace rectether_test
