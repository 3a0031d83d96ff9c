// Tests of the sequence store and the conventions every reader shares:
// growth that keeps linked sequences, alignment members and name lookups
// valid, variables made from file names (Orig.name), and the
// reconciliation of identically named entries of one read.
#include "engine/sequence/align/seqstore.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/seqread.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace seqstore_test {

class SeqStoreTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure inside the base SetUp only leaves that call, so it has to be checked here
    // before the logicals are set.
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    // Closes a read that a test may have left open. The loop below then deletes the objects before
    // the base class tears down, and it ends only because dtObject takes the deleted object off
    // the head of sh->firstObject.
    seqReadEnd();
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // Looks a name up among all variables and gives null when it is unknown or belongs to a variable
  // that is not a sequence. The cast comes before the type is known, so the pointer is handed out
  // only after the check.
  S_VASE* named(const char* name) {
    int type = 0;
    S_VASE* s = static_cast<S_VASE*>(fnimnaValue(name, &type));
    return type == WD_SEQUENCE ? s : nullptr;
  }
  // A read of the given (file name, residues) entries as a reader makes
  // them; the number the reconciliation deleted.
  int read(const std::vector<std::pair<const char*, const char*>>& entries) {
    EXPECT_EQ(seqReadBegin(static_cast<int>(entries.size())), 1);
    for (auto& e : entries) {
      bool renamed = false;
      S_VASE* s = seqReadVariable(e.first, &renamed);
      EXPECT_NE(s, nullptr) << e.first;
      // Leaves the loop and not the function, so the reconciliation and seqReadEnd still run and
      // the next read can begin.
      if (!s) break;
      EXPECT_EQ(seqReadStore(s, e.second, static_cast<int>(std::strlen(e.second)), "desc", e.first, renamed), 1);
    }
    // The reconciliation works on the list of the open read, so it comes before seqReadEnd. The
    // output is drained last and holds what the whole read printed.
    int gone = seqReadReconcile();
    seqReadEnd();
    printed = testshell::drain(out);
    return gone;
  }
};

TEST_F(SeqStoreTest, GrowthMovesEveryPointerIntoTheStore) {
  // A sequence linked to a molecule and an alignment of two sequences,
  // both made before the store grows.
  S_OB* ob = seltree::addObject("o", 1, {seltree::Mol{"m", {{"ala", 1, {"ca"}, 0, 'A'}, {"cys", 2, {"ca"}, 0, 'C'}}}});
  // mkmlse gives a number counted from 1, with values above 0 for success, while variable() gives
  // an index from 0. That is why the checks use linked - 1 but plain ia and ib.
  int linked = mkmlse(ob->firstMol, 0, "linked");
  ASSERT_GT(linked, 0);
  int ia = variable("sa", WD_SEQUENCE), ib = variable("sb", WD_SEQUENCE);
  S_VAAL* al = &sh->vaal[variable("al", WD_ALIGNMENT)];
  // The alignment holds raw addresses of records in the store, so growth has to rewrite each of
  // them.
  al->se = NNEW(S_VASE*, 2);
  al->se[0] = &sh->vase[ia];
  al->se[1] = &sh->vase[ib];
  al->nseq = 2;
  const S_VASE* before = sh->vase;
  const int capacity = sh->MnSequences;

  ASSERT_EQ(expand_vase(5000), 1);
  EXPECT_NE(sh->vase, before);
  // The limit is the needed number rounded down to a thousand, plus 2000. With 3 sequences in the
  // store that is 5003, then 5000, then 7000.
  EXPECT_EQ(sh->MnSequences, (sh->nSequences + 5000) / 1000 * 1000 + 2000);
  EXPECT_EQ(testshell::drain(out), " Info> auto-increased the MnSequences limit from " + std::to_string(capacity) + " to " +
                                       std::to_string(sh->MnSequences) + " in order to read all sequences from file " +
                                       sh->gbfina + "\n");
  EXPECT_EQ(ob->firstMol->seq, &sh->vase[linked - 1]);
  EXPECT_STREQ(ob->firstMol->seq->se, "AC");
  EXPECT_EQ(al->se[0], &sh->vase[ia]);
  EXPECT_EQ(al->se[1], &sh->vase[ib]);
  EXPECT_EQ(named("sa"), &sh->vase[ia]);
  EXPECT_EQ(named("linked"), &sh->vase[linked - 1]);
  // Room enough: nothing moves.
  const S_VASE* grown = sh->vase;
  // Rounding down loses at most 999, so the growth above left at least 6001 free places and 100
  // more fit without a move or a message.
  ASSERT_EQ(expand_vase(100), 1);
  EXPECT_EQ(sh->vase, grown);
  EXPECT_EQ(testshell::drain(out), "");
}

TEST_F(SeqStoreTest, ReadOfManySequencesKeepsTheEarlierOnes) {
  S_OB* ob = seltree::addObject("o", 1, {seltree::Mol{"m", {{"gly", 1, {"ca"}, 0, 'G'}}}});
  int linked = mkmlse(ob->firstMol, 0, "before");
  ASSERT_GT(linked, 0);
  std::vector<std::string> names;
  for (int i = 0; i < 5000; i++) names.push_back("g" + std::to_string(i));
  std::vector<std::pair<const char*, const char*>> entries;
  // The pointers are taken only after the last push_back, because a growing vector moves its
  // strings and would leave earlier c_str() results dangling.
  for (auto& n : names) entries.push_back({n.c_str(), "MKV"});
  EXPECT_EQ(read(entries), 0);
  EXPECT_EQ(npseli, 5000);
  EXPECT_EQ(pseli[4999], named("g4999"));
  // The molecule was linked before the read, so its pointer must still meet the record that the
  // name lookup finds.
  EXPECT_EQ(ob->firstMol->seq, named("before"));
  EXPECT_STREQ(named("before")->se, "G");
  EXPECT_STREQ(named("g0")->se, "MKV");
}

TEST_F(SeqStoreTest, TetheredMoleculesKeepTheStoreInPlace) {
  S_OB* ob = seltree::addObject("o", 0, {seltree::Mol{"m", {{"gly", 1, {"ca"}, 0, 'G'}}}});
  variable("held", WD_SEQUENCE);
  S_AT* at = ob->firstMol->firstRes->firstAtom;
  ASSERT_NE(at->vk, nullptr);
  // Any target will do for the tether, so the atom is tied to itself.
  at->vk->tetherTo = at;
  testing::internal::CaptureStderr();
  const int capacity = sh->MnSequences;
  // One more than the whole limit cannot fit however many places are free, so the call has to try
  // to grow and is refused with 0.
  EXPECT_EQ(expand_vase(capacity + 1), 0);
  std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  // The tether is undone before the remaining checks so that TearDown deletes an ordinary object.
  at->vk->tetherTo = nullptr;
  EXPECT_NE(reported.find("[2539] too many sequences in file"), std::string::npos) << reported;
  EXPECT_NE(reported.find("= the current MnSequences limit)"), std::string::npos) << reported;
  EXPECT_EQ(sh->MnSequences, capacity);
}

TEST_F(SeqStoreTest, IdenticalNamesOfOneReadLeaveTheLaterEntry) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> entries;
    int deleted;
    const char* x;      // residues of x afterwards
    const char* info;
  } cases[] = {
      {{{"x", "AAA"}, {"y", "CC"}, {"x", "GGG"}}, 1, "GGG", " Info> 1 sequence have same names and are overwritten\n"},
      {{{"x", "A"}, {"x", "C"}, {"x", "D"}}, 2, "D", " Info> 2 sequences have same names and are overwritten\n"},
      {{{"x", "KK"}}, 0, "KK", ""},
  };
  for (const Case& c : cases) {
    // An x left by the previous case would be taken over by each entry of that name, giving one
    // record and nothing to reconcile, as the last read of this test shows. Deleting it makes the
    // entries of a case separate records.
    if (S_VASE* old = named("x")) dtSequence(static_cast<int>(old - sh->vase));
    EXPECT_EQ(read(c.entries), c.deleted);
    EXPECT_EQ(printed, c.info);
    ASSERT_NE(named("x"), nullptr);
    EXPECT_STREQ(named("x")->se, c.x);
    // The list holds live sequences only, each once.
    for (int i = 0; i < npseli; i++) EXPECT_NE(pseli[i]->name[0], 0);
    // Three entries with one deleted leave two listed, three with two deleted leave one.
    EXPECT_EQ(npseli, static_cast<int>(c.entries.size()) - c.deleted);
  }
  // A name taken over twice in one read is one record, listed once.
  EXPECT_EQ(read({{"x", "M"}, {"x", "W"}}), 0);
  EXPECT_EQ(npseli, 1);
  EXPECT_STREQ(named("x")->se, "W");
}

TEST_F(SeqStoreTest, IllegalNamesKeepTheFileNameInTheDescription) {
  // The bars are not allowed in a variable name and become underscores. Only a renamed entry gets
  // the Orig.name suffix, so ok_1 keeps its description as it was read.
  EXPECT_EQ(read({{"sp|P1|A", "MK"}, {"ok_1", "MK"}}), 0);
  ASSERT_NE(named("sp_P1_A"), nullptr);
  EXPECT_STREQ(named("sp_P1_A")->de, "desc Orig.name: sp|P1|A");
  EXPECT_STREQ(named("ok_1")->de, "desc");
}

}  // namespace seqstore_test
