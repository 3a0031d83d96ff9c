// Tests of the shell record's lifetime: emptying a live shell of its user
// data (system settings, protected records and protected objects survive)
// and destroying a shell with everything it owns, over and over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace lifetime_test {

using testshell::ShellTest;

// The record count of every variable store, in one fixed order.
std::vector<int> storeCounts() {
  // The order matters: the user-variable test takes index 10 as the sequence store and indexes 0
  // to 14 as the stores of the kinds in kKinds. A new store belongs after those fifteen, or the
  // constants in that test have to move with it.
  return {sh->nIntegers,  sh->nReals,      sh->nLogicals,  sh->nStrings,    sh->nIarrays,
          sh->nRarrays,   sh->nSarrays,    sh->nParrays,   sh->nMatrices,   sh->nGrobs,
          sh->nSequences, sh->nAlignments, sh->nProfiles,  sh->nMaps,       sh->nTables,
          sh->nPreferences, sh->nAtomSelections, sh->nVarSelections};
}

// The type reported by the lookup is compared before the cast, so a name that is gone or belongs
// to another kind gives null instead of a wrongly typed record.
template <class R>
R* recordOf(const char* name, int wanted) {
  int type = 0;
  void* r = fnimnaValue(name, &type);
  return type == wanted ? static_cast<R*>(r) : nullptr;
}

// A name that no longer exists gives WD_UNKNOWN, which is how the tests tell that a variable was
// deleted.
int kindOf(const char* name) {
  int index = -1;
  return fnimna(name, &index);
}

// Replaces the text of a string record. The shared emptyText does not belong to the record and
// must not be freed; any other old text is released first, so that the helper itself leaks
// nothing.
void setText(S_VAST* s, const char* text) {
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = msncpy(text, -1);
}

// A new variable of kind type; with owned contents for the kinds that own
// any, so that the leak checker sees every block a deletion misses.
S_VAANY* makeVariable(const char* name, int type, unsigned flags = 0) {
  int index = -1;
  EXPECT_EQ(mkshva(name, type, &index), 1) << name;
  // EXPECT_EQ does not stop the function, so a failed creation, which leaves index at -1, has to
  // return here before the index is used.
  if (index < 0) return nullptr;
  S_VAANY* r = static_cast<S_VAANY*>(getVarByType(index, type, nullptr));
  if (!r) return nullptr;
  // The flags are added with OR, which keeps whatever mkshva has already set in the record.
  r->flags |= flags;
  switch (type) {
    case WD_INTEGER: static_cast<S_VAII*>(r)->value = 41; break;
    case WD_REAL: static_cast<S_VADB*>(r)->value = 2.5; break;
    case WD_LOGICAL: static_cast<S_VALO*>(r)->value = 1; break;
    case WD_STRING: setText(static_cast<S_VAST*>(r), "owned text"); break;
    case WD_IARRAY: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(r);
      a->pt = NNEW0(int, 4);
      a->size = 4;
      break;
    }
    case WD_RARRAY: {
      S_VADBAY* a = static_cast<S_VADBAY*>(r);
      a->pt = NNEW0(double, 3);
      // The array owns two blocks, pt and spec, each with three elements to match size.
      a->spec = NNEW0(unsigned char, 3);
      a->size = 3;
      break;
    }
    case WD_SARRAY: {
      S_VASTAY* a = static_cast<S_VASTAY*>(r);
      // Three blocks in all: the pointer array and one for each of its two strings. Freeing only
      // the array would leak the strings.
      a->pt = NNEW0(char*, 2);
      a->pt[0] = msncpy("first", -1);
      a->pt[1] = msncpy("second", -1);
      a->size = 2;
      break;
    }
    case WD_MATRIX: {
      S_VAMT* m = static_cast<S_VAMT*>(r);
      m->mt = reinterpret_cast<float**>(new0_mt(2, 3, sizeof(float)));
      m->rows = 2;
      m->cols = 3;
      break;
    }
    case WD_SEQUENCE: {
      S_VASE* s = static_cast<S_VASE*>(r);
      // The length set below has to match this text: "ACDEF" has 5 letters.
      s->se = msncpy("ACDEF", -1);
      s->de = msncpy("a test sequence", -1);
      s->length = 5;
      break;
    }
    case WD_MAP: {
      S_VAMP* m = static_cast<S_VAMP*>(r);
      // One block holds 1024 bytes followed by 8 floats, and grid points at the first float inside
      // it. Only fi may be freed; grid owns nothing.
      m->fi = NNEW0(char, 1024 + 8 * sizeof(float));
      m->bytes = 1024 + 8 * sizeof(float);
      m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
      break;
    }
    case WD_GROB: {
      S_VAGROB* g = static_cast<S_VAGROB*>(r);
      // Nine floats for three points, so each point takes three.
      g->points = NNEW0(float, 9);
      g->npoints = 3;
      break;
    }
    // Pointer arrays, alignments, profiles and tables come through here and stay as mkshva made
    // them.
    default: break;
  }
  return r;
}

// The kinds that a user can own, each with a user name and a name for a
// protected user record.
struct Kind {
  int type;
  const char* user;
  const char* kept;
};
// These are the same fifteen kinds as the first fifteen entries of storeCounts, though grobs stand
// in a different place. The test relies only on the set being equal, with one user and one kept
// record made per kind.
const Kind kKinds[] = {
    {WD_INTEGER, "i_user", "i_kept"},     {WD_REAL, "r_user", "r_kept"},
    {WD_LOGICAL, "l_user", "l_kept"},     {WD_STRING, "s_user", "s_kept"},
    {WD_IARRAY, "I_user", "I_kept"},      {WD_RARRAY, "R_user", "R_kept"},
    {WD_SARRAY, "S_user", "S_kept"},      {WD_PARRAY, "P_user", "P_kept"},
    {WD_MATRIX, "M_user", "M_kept"},      {WD_SEQUENCE, "seq_user", "seq_kept"},
    {WD_ALIGNMENT, "ali_user", "ali_kept"}, {WD_PROFILE, "prf_user", "prf_kept"},
    {WD_MAP, "map_user", "map_kept"},     {WD_GROB, "g_user", "g_kept"},
    {WD_TABLE, "T_user", "T_kept"},
};

// Appends an object to the shell's chain.
S_OB* makeObject(const char* name, unsigned flags) {
  S_OB* ob = NEW0(S_OB);
  // Copying at most one byte less than the array holds leaves the last byte of the zeroed record
  // as the terminator, even for a name that is too long.
  strncpy(ob->name, name, sizeof ob->name - 1);
  ob->flags = flags;
  // An empty chain has no last object, so the first object becomes the head; later ones are linked
  // behind the tail. The number field is not filled in, so the numbers 1 and 2 expected after a
  // deletion come from deleteAll.
  if (sh->lastObject) sh->lastObject->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  sh->cuob = ob;
  return ob;
}

std::vector<std::string> objectNames() {
  std::vector<std::string> names;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) names.push_back(ob->name);
  return names;
}

using LifetimeTest = ShellTest;

TEST_F(LifetimeTest, FreshShellLosesNothingButTheProjectName) {
  // Both passes use the same shell, so this also checks that a second deleteAll finds nothing more
  // to remove. The value of l_info must come back unchanged whether it was off or on.
  for (unsigned char info : {0, 1}) {
    S_VALO* lInfo = recordOf<S_VALO>("l_info", WD_LOGICAL);
    ASSERT_NE(lInfo, nullptr);
    lInfo->value = info;
    S_VAST* project = recordOf<S_VAST>("s_currentProject", WD_STRING);
    ASSERT_NE(project, nullptr);
    setText(project, "demo.icb");
    std::vector<int> before = storeCounts();

    EXPECT_EQ(deleteAll(0), 1);

    EXPECT_EQ(storeCounts(), before);
    // The records are looked up again instead of reusing the earlier pointers, so the test does
    // not depend on where a record lies after the deletion.
    lInfo = recordOf<S_VALO>("l_info", WD_LOGICAL);
    ASSERT_NE(lInfo, nullptr);
    EXPECT_EQ(lInfo->value, info);
    project = recordOf<S_VAST>("s_currentProject", WD_STRING);
    ASSERT_NE(project, nullptr);
    // The project name has to end as an empty text, not as a null pointer; the string comparison
    // below needs a valid pointer too.
    ASSERT_NE(project->vu, nullptr);
    EXPECT_STREQ(project->vu, "");
    EXPECT_EQ(sh->shellTeardown, 0);
  }
}

TEST_F(LifetimeTest, SystemSettingsKeepTheirChangedValues) {
  S_VAII* quality = recordOf<S_VAII>("GRAPHICS.quality", WD_INTEGER);
  S_VALO* warn = recordOf<S_VALO>("l_warn", WD_LOGICAL);
  S_VADB* real = &sh->vadb[0];
  S_VAST* text = &sh->vast[0];
  ASSERT_NE(quality, nullptr);
  ASSERT_NE(warn, nullptr);
  // The names are copied because they are needed after deleteAll, when these record pointers may
  // no longer refer to the same variables.
  std::string realName = real->name, textName = text->name;
  // The project name is the one string that deleteAll empties on a fresh shell, so it cannot stand
  // for a setting that keeps its changed text.
  ASSERT_NE(textName, "s_currentProject");
  quality->value = 9;
  warn->value = 0;
  real->value = -7.25;
  setText(text, "changed by the user");
  // Two ordinary variables show that the deletion really ran; without them a deleteAll that did
  // nothing would pass.
  makeVariable("i_user", WD_INTEGER);
  makeVariable("s_user", WD_STRING);

  EXPECT_EQ(deleteAll(0), 1);

  quality = recordOf<S_VAII>("GRAPHICS.quality", WD_INTEGER);
  warn = recordOf<S_VALO>("l_warn", WD_LOGICAL);
  real = recordOf<S_VADB>(realName.c_str(), WD_REAL);
  text = recordOf<S_VAST>(textName.c_str(), WD_STRING);
  ASSERT_TRUE(quality && warn && real && text);
  EXPECT_EQ(quality->value, 9);
  EXPECT_EQ(warn->value, 0);
  EXPECT_EQ(real->value, -7.25);
  EXPECT_STREQ(text->vu, "changed by the user");
  EXPECT_EQ(kindOf("i_user"), WD_UNKNOWN);
  EXPECT_EQ(kindOf("s_user"), WD_UNKNOWN);
}

TEST_F(LifetimeTest, UserVariablesGoProtectedOnesStay) {
  std::vector<int> before = storeCounts();
  // The user record is made before the kept one, so in each store it lies in the slot just below.
  // Deleting it therefore forces a choice between moving the kept record down and leaving a hole.
  for (const Kind& k : kKinds) {
    makeVariable(k.user, k.type);
    makeVariable(k.kept, k.type, VA_PROTECTED);
  }
  S_VAST* keptText = recordOf<S_VAST>("s_kept", WD_STRING);
  ASSERT_NE(keptText, nullptr);

  EXPECT_EQ(deleteAll(0), 1);

  for (const Kind& k : kKinds) {
    EXPECT_EQ(kindOf(k.user), WD_UNKNOWN) << k.user;
    EXPECT_EQ(kindOf(k.kept), k.type) << k.kept;
  }
  // The first fifteen stores (the kinds above) hold the kept record more
  // than at start. The sequence store is not compacted: the user
  // sequence's slot below the kept one stays as a hole with an empty name.
  std::vector<int> after = storeCounts();
  const size_t kSequenceStore = 10, kKindStores = 15;
  for (size_t i = 0; i < after.size(); i++) {
    // Two records are added to each of these stores and one is deleted. A compacted store that
    // began with 5 records ends with 6, while the sequence store would end with 7 because its hole
    // still counts. The last three stores get no records here and must not change.
    int grown = i >= kKindStores ? 0 : i == kSequenceStore ? 2 : 1;
    EXPECT_EQ(after[i], before[i] + grown) << "store " << i;
  }
  // The old count is the index of the first record added, which was the user sequence.
  EXPECT_STREQ(sh->vase[before[kSequenceStore]].name, "");
  keptText = recordOf<S_VAST>("s_kept", WD_STRING);
  ASSERT_NE(keptText, nullptr);
  // The kept string must still own its text after the record below it was removed, and not only
  // keep its name.
  EXPECT_STREQ(keptText->vu, "owned text");
  EXPECT_NE(keptText->flags & VA_PROTECTED, 0u);
}

TEST_F(LifetimeTest, ProtectedObjectsSurviveAndAreRenumbered) {
  // The unprotected objects stand at the head, in the middle and at the tail, so one call
  // exercises all three ways of unlinking from the chain.
  makeObject("first", 0);
  makeObject("kept", OB_SYSTEM);
  makeObject("third", 0);
  makeObject("also_kept", OB_SYSTEM);
  makeObject("fifth", 0);

  EXPECT_EQ(deleteAll(0), 1);

  EXPECT_EQ(objectNames(), (std::vector<std::string>{"kept", "also_kept"}));
  ASSERT_NE(sh->firstObject, nullptr);
  EXPECT_EQ(sh->firstObject->number, 1);
  EXPECT_EQ(sh->firstObject->next->number, 2);
  // The old tail, "fifth", is deleted, so lastObject has to move back to the last survivor;
  // makeObject appends through this pointer.
  EXPECT_EQ(sh->lastObject, sh->firstObject->next);
  EXPECT_NE(sh->cuob, nullptr);
}

TEST_F(LifetimeTest, TeardownTakesSystemRecordsAndEveryObject) {
  makeObject("kept", OB_SYSTEM);
  makeVariable("I_kept", WD_IARRAY, VA_PROTECTED);
  int integers = sh->nIntegers;

  // With KF_virtual neither OB_SYSTEM nor VA_PROTECTED saves anything, and shellTeardown is set.
  EXPECT_EQ(deleteAll(KF_virtual), 1);

  EXPECT_EQ(sh->shellTeardown, 1);
  EXPECT_EQ(sh->firstObject, nullptr);
  EXPECT_EQ(sh->nStrings, 0);
  EXPECT_EQ(sh->nIarrays, 0);
  EXPECT_EQ(sh->nSarrays, 0);
  // Integers, reals and logicals go with their stores.
  EXPECT_EQ(sh->nIntegers, integers);
}

TEST_F(LifetimeTest, ProjectLockIsReleasedInBothModes) {
  // The plain mode has to come first: the KF_virtual pass strips the shell of its system records,
  // after which it is no longer an ordinary live shell.
  for (unsigned long long options : {0ULL, static_cast<unsigned long long>(KF_virtual)}) {
    sh->projectLock = 0x1234;
    sh->projectLockText = msncpy("locked by a page", -1);
    deleteAll(options);
    EXPECT_EQ(sh->projectLock, 0u) << options;
    EXPECT_EQ(sh->projectLockText, nullptr) << options;
  }
}

TEST_F(LifetimeTest, ConformationStackIsEmptied) {
  ASSERT_NE(sh->ak, nullptr);
  // The pointer is kept across the call on purpose: deleteAll empties the stack record but does
  // not free it, so its fields can still be read.
  S_AK* ak = sh->ak;
  ak->count = 3;
  ak->current = 2;
  ak->blocks = 4;
  // The block is sized as count times blocks times 248 bytes, here 3 * 4 * 248 = 2976, to agree
  // with the fields set above.
  ak->data = malloc(3 * 4 * 248);
  EXPECT_EQ(deleteAll(0), 1);
  EXPECT_EQ(ak->count, 0);
  EXPECT_EQ(ak->current, 0);
  EXPECT_EQ(ak->blocks, 0);
  EXPECT_EQ(ak->data, nullptr);
}

// A shell with everything start-up and a session give it: the leak checker
// sees whatever deleteShell leaves behind.
class FullShellTest : public testscript::ScriptTest {};

TEST_F(FullShellTest, DeleteShellLeavesNoShell) {
  // The script leaves behind a macro with parameters, a finished loop, and an integer and a string
  // variable, so deleteShell has more to release than the records made below.
  run("macro two i_n s_t\nprint s_t i_n\nendmacro\n"
      "two 3 \"x\"\n"
      "for i = 1 2\nprint i\nendfor\n"
      "i_a = 4\ns_b = \"text\"\n");
  for (const Kind& k : kKinds) {
    makeVariable(k.user, k.type);
    makeVariable(k.kept, k.type, VA_PROTECTED);
  }
  makeObject("one", 0);
  makeObject("two", OB_SYSTEM);
  sh->projectLockText = msncpy("lock", -1);
  ASSERT_EQ(oecmbf(msncpy("print 1\nprint 2\n", -1), 0), 1);
  // Without a history entry the deletion of the history would go untested, so the test stops here
  // if the list is empty.
  ASSERT_NE(sh->historyFirst, nullptr);

  // With both stream pointers null, deleteShell cannot reach the output and error streams through
  // the shell.
  sh->fpou = nullptr;
  sh->fper = nullptr;
  EXPECT_EQ(deleteShell(), 1);
  EXPECT_EQ(sh, nullptr);
}

TEST_F(LifetimeTest, TwentyCreateDeleteCycles) {
  // createShell and deleteShell work on the global sh, so the fixture's own shell is set aside and
  // put back at the end for its TearDown.
  S_VKSHELL_* fixture = sh;
  sh = nullptr;
  for (int cycle = 0; cycle < 20; cycle++) {
    ASSERT_EQ(createShell(), 1);
    ASSERT_NE(sh, nullptr);
    // createShell alone leaves the stores empty; the system records appear only with vkit.
    EXPECT_EQ(sh->nStrings, 0);
    EXPECT_EQ(sh->shellTeardown, 0);
    ASSERT_EQ(vkit(), 1) << cycle;
    makeVariable("s_cycle", WD_STRING);
    // The protected matrix, and the system object of the odd cycles, must go as well: deleteShell
    // honours no protection.
    makeVariable("M_cycle", WD_MATRIX, VA_PROTECTED);
    makeObject("cycle", cycle % 2 ? static_cast<unsigned>(OB_SYSTEM) : 0u);
    // Cycles 0, 3, 6 and so on up to 18 empty the live shell first, so deletion is tried both on a
    // full shell and on one already emptied.
    if (cycle % 3 == 0) {
      EXPECT_EQ(deleteAll(0), 1);
    }
    EXPECT_EQ(deleteShell(), 1);
    EXPECT_EQ(sh, nullptr);
  }
  sh = fixture;
}

// The host deletes a shell whose start-up failed: nothing was allocated.
TEST_F(LifetimeTest, DeleteShellOfAnUnstartedShell) {
  S_VKSHELL_* fixture = sh;
  sh = nullptr;
  // Without vkit the shell has no system records, and deleteShell must cope with stores that were
  // never filled.
  ASSERT_EQ(createShell(), 1);
  EXPECT_EQ(deleteShell(), 1);
  EXPECT_EQ(sh, nullptr);
  sh = fixture;
}

}  // namespace lifetime_test
