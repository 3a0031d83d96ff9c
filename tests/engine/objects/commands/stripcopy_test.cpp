// Tests of the strip and copy commands through the command loop: the
// messages of both, a peptide with a stored stack of three conformations
// stripped (coordinates kept, every conformation Cartesian and in place),
// the virtual anchor atoms deleted, a stack stripped of its atom masks,
// graphics objects stripped of normals; copies by name, over a namesake and
// with tethers, and the spare selection slot of the object form given back
// after many copies and after a refused one.
#include "engine/objects/commands/stripcopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"  // vkge
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"  // dtStack
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace stripcopy_test {

// Bit 30 of a stack's flags, expected to be set once the conformations hold plain coordinates
// instead of internal ones.
const unsigned long long kCartesian = 1ULL << 30;

// The result is a flat x, y, z list in atom-chain order, so two lists can be compared only while
// the object keeps its atoms and their order.
std::vector<double> coordinates(const S_OB* ob) {
  std::vector<double> out;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) out.insert(out.end(), {a->x, a->y, a->z});
  return out;
}

int atomCount(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
  // Lists of different length cannot be compared atom by atom; the huge value makes every
  // tolerance check below fail.
  if (a.size() != b.size()) return 1e9;
  double d = 0;
  for (size_t i = 0; i < a.size(); i++) d = std::fmax(d, std::fabs(a[i] - b[i]));
  return d;
}

// Fixture for strip and copy: it adds a peptide built from a sequence string and a way to change
// its shape, so that conformations which differ can be stored and compared later.
class StripCopyTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // Both kinds of message are switched on because the tests compare information lines and
    // warnings.
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    // The working stack is emptied while the shell still exists, before the base class takes it
    // down. The check covers a set-up that failed before there was a shell.
    if (sh) dtStack(sh->ak);
    BuildScriptTest::TearDown();
  }
  // An internal-coordinate peptide named p, current.
  S_OB* peptide() {
    // Information messages are off just for the build, so its own lines stay out of the way.
    setLogical("l_info", 0);
    run("build string \"se ala ala ala\" name=\"p\"\n");
    setLogical("l_info", 1);
    // A fatal assertion cannot be used in a function that returns a value, so a failed build is
    // recorded here and the callers stop on the null result.
    EXPECT_NE(sh->cuob, nullptr) << reported;
    EXPECT_EQ(sh->cuob ? sh->cuob->type : -1, 0);
    return sh->cuob;
  }
  // Turns every free own torsion of the current object by step radians and
  // rebuilds the coordinates.
  void turnTorsions(double step) {
    // Atoms without a vk record have no torsion to turn. Of the others, those with tKind 1 and the
    // lowest bit of tMask set are changed. Steps add up over several calls.
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk && a->vk->tKind == 1 && (a->vk->tMask & 1u)) a->vk->torsion += step;
    // The new torsions have no effect on x, y and z until the rebuild. When it fails, this helper
    // ends but the calling test goes on.
    ASSERT_EQ(vkge(), 1);
    vkcoat();
  }
};

TEST_F(StripCopyTest, Messages) {
  // No object has been read yet, so strip has nothing to work on.
  run("strip\n");
  EXPECT_NE(reported.find("object"), std::string::npos) << reported;  // the no-object report
  readUbiquitin();
  if (HasFatalFailure()) return;
  // The commands run in this order on one shell and depend on each other: the first copy creates
  // c1, which is why the second is refused and the third needs delete. The same holds for a_copy.,
  // so rows cannot be moved freely.
  struct Case {
    const char* command;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"strip\n", "", "[992] the current object is stripped already"},
      {"strip 5\n", "", "[996] wrong strip command"},
      {"strip a_1ubi.a\n", "", "[994] wrong level of atom selection. Select OBJECT"},
      {"copy a_1ubi. \"c1\"\n", " Info> copying object 'a_1ubi.' to 'a_c1.'\n", nullptr},
      {"copy a_1ubi. \"c1\"\n", "", "[989] object a_c1. already exists. use option 'delete' to overwrite"},
      {"copy a_1ubi. \"c1\" delete\n", " Info> copying object 'a_1ubi.' to 'a_c1.'\n", nullptr},
      {"copy\n", "", "[986] Aren't you forgetting arguments?"},
      {"copy \"x\"\n", "", "[987] wrong copy command"},
      {"copy a_1ubi.a/1:3 \"x\"\n", "", "[988] wrong selection level. Syntax:\n  copy <os1> <s_newObjName>"},
      {"copy a_1ubi. \"VEK\"\n", "", "name 'VEK' is forbidden for molecular objects."},
      {"copy a_1ubi.\n", " Info> copying object 'a_1ubi.' to 'a_copy.'\n", nullptr},
      {"copy a_1ubi. tether\n", "", "[989] object a_copy. already exists"},
      {"copy a_1ubi. tether delete\n", " Info> copying object 'a_1ubi.' to 'a_copy.'\n",
       " Warning> [94] can not tether a non-VEK object. convert it\n"},
      {"copy a_1ubi.a \"m\"\n", " Info> copying molecule(s) to 'a_m.'\n", nullptr},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(printed, c.printed) << c.command;
    // A null entry means that nothing may be reported; otherwise the given text has to occur
    // somewhere in the report.
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    else EXPECT_EQ(reported, "") << c.command;
  }
  const int atoms = atomCount(sh->firstObject);
  std::vector<std::string> names;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) names.push_back(ob->name);
  // Refused copies left no object behind, and a copy with delete replaced its namesake, so c1 and
  // copy appear once each.
  EXPECT_EQ(names, (std::vector<std::string>{"1ubi", "c1", "copy", "m"}));
  EXPECT_EQ(atomCount(sh->firstObject->next), atoms);
  // The last object was copied from molecule a alone, so it has fewer atoms than the source,
  // whereas c1 has the same number.
  EXPECT_LT(atomCount(sh->lastObject), atoms);
  EXPECT_EQ(sh->lastObject->nMol, 1);
}

TEST_F(StripCopyTest, StripAConvertedCopy) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  setLogical("l_info", 0);
  run("convert a_1ubi. \"v\"\n");
  setLogical("l_info", 1);
  ASSERT_NE(sh->lastObject, nullptr);
  ASSERT_EQ(std::string(sh->lastObject->name), "v") << reported;
  // Type 0 is the form that can be stripped; after the strip the object has type 3 and its atoms
  // have lost their vk records.
  ASSERT_EQ(sh->lastObject->type, 0) << reported;
  const std::vector<double> before = coordinates(sh->lastObject);
  run("strip a_v.\n");
  EXPECT_EQ(printed, " Info> 1 object stripped.\n");
  EXPECT_EQ(reported, " Warning> [96] virtual atoms are not deleted. Hint:  delete a_2.//vt* \n");
  EXPECT_EQ(sh->lastObject->type, 3);
  // The comparison is exact: strip drops the internal description but does not recompute the
  // positions.
  EXPECT_EQ(coordinates(sh->lastObject), before);
  for (S_AT* a = obFirstAtom(sh->lastObject); a; a = a->next) ASSERT_EQ(a->vk, nullptr);
}

TEST_F(StripCopyTest, StripWithThreeConformationStack) {
  S_OB* ob = peptide();
  if (!ob) return;
  std::vector<std::vector<double>> confs;
  // The steps add up to turns of 0.3, 0.8 and -0.1 from the built shape. The further step of 0.2
  // leads to 0.1, so the present shape differs from all three stored ones and cannot be mistaken
  // for one of them.
  for (double step : {0.3, 0.5, -0.9}) {
    turnTorsions(step);
    confs.push_back(coordinates(ob));
    ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  }
  turnTorsions(0.2);
  const std::vector<double> present = coordinates(ob);
  ASSERT_TRUE(storeStackInOb(ob, sh->ak));
  // With the working stack gone, the conformations that strip converts can come only from the copy
  // stored in the object.
  dtStack(sh->ak);
  run("strip\n");
  EXPECT_EQ(printed, " Info> current object stripped and converted to a smaller Model object\n");
  EXPECT_EQ(reported, " Warning> [95] virtual atoms are not deleted. Hint:   delete a_//vt* \n");
  EXPECT_EQ(ob->type, 3);
  EXPECT_LT(largestDifference(coordinates(ob), present), 1e-6);
  // The stack is loaded into a local record, which the test has to empty itself with dtStack.
  S_AK stack{};
  ASSERT_TRUE(loadStackFromOb(ob, &stack, KF_mute));
  EXPECT_EQ(stack.count, 3);
  EXPECT_TRUE(stack.flags & kCartesian);
  for (int i = 0; i < 3 && i < stack.count; i++) {
    ASSERT_EQ(loadConf(&stack, i, CONF_NO_REDRAW), 1) << reported;
    // Loading a conformation writes it into the object's atoms, so the object's coordinates are
    // what is compared. The small tolerance allows for the conversion from torsions to Cartesian
    // positions.
    EXPECT_LT(largestDifference(coordinates(ob), confs[static_cast<size_t>(i)]), 1e-6) << i;
  }
  dtStack(&stack);
  run("strip\n");
  EXPECT_NE(reported.find("[992] the current object is stripped already"), std::string::npos);
}

TEST_F(StripCopyTest, StripVirtualAtoms) {
  S_OB* ob = peptide();
  if (!ob) return;
  const int atoms = atomCount(ob);
  // Two neighbouring entries of the atom code table are looked for, vt1 and the one behind it,
  // which fits the two atoms expected to vanish.
  const S_ATCD* vt1 = sh->atomCodes + VK_FIRST_VIRTUAL + 2;
  // The peptide has to start with such an atom; otherwise the checks after the strip would pass
  // without testing anything.
  ASSERT_EQ(obFirstAtom(ob)->code, vt1);
  run("strip virtual\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(atomCount(ob), atoms - 2);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    EXPECT_NE(a->code, vt1);
    EXPECT_NE(a->code, vt1 + 1);
    // The neighbour list ends with a null pointer, and the pointer to the list may itself be null.
    for (S_AT** p = a->nb; p && *p; p++) EXPECT_NE((*p)->re, nullptr) << a->name;  // no bond to a deleted atom
  }
}

TEST_F(StripCopyTest, StripStackOfAtomMasks) {
  S_OB* ob = peptide();
  if (!ob) return;
  run("strip stack\n");
  EXPECT_EQ(reported, " Warning> stack already doesn't contain atom mask\n");
  // Storing the first conformation with masks makes the stack wide; the second one is stored into
  // that same stack without asking for masks.
  ASSERT_EQ(storeConf(sh->ak, -1, CONF_MASKS), 1);
  turnTorsions(0.4);
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  const std::vector<double> second = coordinates(ob);
  const int wide = sh->ak->blocks;
  run("strip stack\n");
  EXPECT_EQ(printed, " Info> stack was stripped of the atom mask");
  EXPECT_FALSE(sh->ak->flags & AK_MASKS);
  // The stride must shrink to that of a conformation without masks, or later reads would start at
  // the wrong place.
  EXPECT_EQ(sh->ak->blocks, confStride(sh->ak->nAtoms, 0));
  EXPECT_LT(sh->ak->blocks, wide);
  // The object is turned away from the stored shape so that the load has to bring it back.
  turnTorsions(-1.0);
  // Index 1 is the telling one: it starts one stride into the stack, so it has to be moved when
  // the stride shrinks, while index 0 stays at the start.
  ASSERT_EQ(loadConf(sh->ak, 1, CONF_NO_REDRAW), 1);
  EXPECT_LT(largestDifference(coordinates(ob), second), 1e-6);
}

TEST_F(StripCopyTest, StripGrobNormals) {
  int with = variable("g_n", WD_GROB), without = variable("g_p", WD_GROB);
  S_VAGROB* g = &sh->vagrob[with];
  g->npoints = 1;
  g->points = static_cast<float*>(calloc(3, sizeof(float)));
  // Only g_n gets normals. The command names both objects, but the message may mention just this
  // one, and g_p alone gives no message.
  g->norm = static_cast<float*>(calloc(3, sizeof(float)));
  S_VAGROB* plain = &sh->vagrob[without];
  plain->npoints = 1;
  plain->points = static_cast<float*>(calloc(3, sizeof(float)));
  run("strip g_n g_p\n");
  EXPECT_EQ(printed, " Info> grob g_n is stripped of normals\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->vagrob[with].norm, nullptr);
  run("strip g_p\n");
  EXPECT_EQ(printed, "");
}

TEST_F(StripCopyTest, CopyWithTethers) {
  S_OB* ob = peptide();
  if (!ob) return;
  run("copy a_p. \"q\" tether\n");
  EXPECT_EQ(reported, "");
  S_OB* copy = sh->lastObject;
  ASSERT_EQ(std::string(copy->name), "q");
  const int n = atomCount(ob);
  EXPECT_NE(printed.find(" Info> " + std::to_string(n) + " tethers from a_p. to the a_q. object atoms set"),
            std::string::npos)
      << printed;
  // Both atom chains are walked in step, which pairs an atom with its copy. The tether is kept in
  // the source atom and points at the copy.
  for (S_AT *a = obFirstAtom(ob), *b = obFirstAtom(copy); a && b; a = a->next, b = b->next) {
    ASSERT_EQ(a->vk->tetherTo, b);
    EXPECT_EQ(a->dsw[0] & 0x800u, 0u);
  }
  // A second copy with tethers redirects the source atoms to the new object, and display also sets
  // the 0x800 bit, which stayed clear before.
  run("copy a_p. \"r\" tether display\n");
  EXPECT_EQ(obFirstAtom(ob)->vk->tetherTo, obFirstAtom(sh->lastObject));
  EXPECT_EQ(obFirstAtom(ob)->dsw[0] & 0x800u, 0x800u);
}

// The object form without a selection takes a spare slot for the current
// object; it comes back after every copy and after a refused one.
TEST_F(StripCopyTest, SpareSlotGivenBack) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  setLogical("l_info", 0);
  // The command is put together by hand as a linked list, verb, name and option, so vkCopyObject
  // can be called directly and the slot counter read around it.
  S_CMWD verb{}, name{}, option{};
  verb.type = WD_COMMAND;
  verb.code = cm_copy;
  char text[] = "c1";
  S_VAST record{};
  record.vu = text;
  const int start = sh->tmpAtomSlot;
  for (int i = 0; i < 40; i++) {
    // The words are set up afresh in each round, so a round does not depend on what the previous
    // call did to the list.
    verb.next = &name;
    name = S_CMWD{};
    name.type = WD_STRCONST;
    name.value = &record;
    name.prev = &verb;
    name.next = &option;
    option = S_CMWD{};
    option.type = WD_COMMAND;
    // From the second round on c1 exists already, so the copy succeeds only with the delete
    // option.
    option.code = cm_delete;
    option.prev = &name;
    sh->command = &verb;
    // Without a selection the current object is the one copied, so the source is made current
    // again before each call.
    sh->cuob = sh->firstObject;
    testing::internal::CaptureStderr();
    int done = vkCopyObject();
    // All output is collected even on success, which empties the streams for the next round and
    // gives a failed one its explanation.
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    ASSERT_EQ(done, 1) << i << " " << said;
    EXPECT_EQ(sh->tmpAtomSlot, start) << i;
  }
  // Without delete the copy is refused; the slot is back all the same.
  name = S_CMWD{};
  name.type = WD_STRCONST;
  name.value = &record;
  name.prev = &verb;
  // The list now ends at the name, with no option behind it, and c1 is still there from the loop.
  verb.next = &name;
  sh->command = &verb;
  sh->cuob = sh->firstObject;
  EXPECT_EQ(vkCopyObject(), 0);
  EXPECT_EQ(sh->tmpAtomSlot, start);
  // Getting the counter back is not enough: the bits of the last three slots up to start must also
  // be clear in the mask of every object, or the next user of a slot would find objects selected.
  for (int slot = start; slot > start - 3; slot--)
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) EXPECT_EQ(ob->selMask & (1u << slot), 0u) << slot;
  // The command words are local to this test, so the shell must not keep a pointer to them after
  // it ends.
  sh->command = nullptr;
  testshell::drain(err);
}

}  // namespace stripcopy_test
