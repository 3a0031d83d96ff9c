// Tests of the shell's name table: lookups and the number fallbacks,
// insertion order and levels, buckets for every kind of first byte,
// deletion with renumbering, renaming, macro-level cleanup, the token
// classifier, the table lookups and the assembly of table variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>  // for mkdir

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace nametable_test {

using ::testing::HasSubstr;

// A shell with small stores filled by hand, so that each test controls
// every entry of the table.
class NameTableTest : public ::testing::Test {
protected:
  // The four scalar stores and the preferences get VK_SCALAR_STORE slots. The array, sequence,
  // table and grob stores get 16, which must agree with the limits set just above their
  // allocation.
  void SetUp() override {
    ASSERT_EQ(createShell(), 1);
    sh->MnArrays = sh->MnSequences = sh->MnTables = sh->MnMacros = 16;
    sh->MnAlignments = sh->MnProfiles = sh->MnMaps = sh->MnGrobs = 16;
    sh->vaii = alloc<S_VAII>(VK_SCALAR_STORE);
    sh->vadb = alloc<S_VADB>(VK_SCALAR_STORE);
    sh->valo = alloc<S_VALO>(VK_SCALAR_STORE);
    sh->vast = alloc<S_VAST>(VK_SCALAR_STORE);
    sh->vapref = alloc<S_VAPREF>(VK_SCALAR_STORE);
    sh->vaiiay = alloc<S_VAIIAY>(16);
    sh->vase = alloc<S_VASE>(16);
    sh->vatb = alloc<S_VATB>(16);
    sh->vagrob = alloc<S_VAGROB>(16);
    sh->aliases = alloc<S_ALIAS>(VK_ALIASES);
    sh->BufferSpace = 4096;
    ASSERT_EQ(itScratch(), 1);
  }
  // The allocation countdown is reset before the shell is deleted, so a test that armed it with
  // vkAllocFailAfter(1) leaves no armed failure to the next one.
  void TearDown() override {
    vkAllocFailAfter(0);
    deleteShell();
  }

  // calloc matters here: a fresh record has an empty name, level 0 and value 0. Tests rely on
  // this, for instance when a new l_warn counts as switched off.
  template <class T>
  static T* alloc(int n) {
    return static_cast<T*>(calloc(n, sizeof(T)));
  }

  // Gives the address of the counter, so that addVar can read and raise it in one step. Kinds
  // without a case give nullptr, which addVar would dereference, so a new kind needs its case here
  // first.
  static int* countOf(int type) {
    switch (type) {
      case WD_INTEGER: return &sh->nIntegers;
      case WD_REAL: return &sh->nReals;
      case WD_LOGICAL: return &sh->nLogicals;
      case WD_STRING: return &sh->nStrings;
      case WD_PREFERENCE: return &sh->nPreferences;
      case WD_IARRAY: return &sh->nIarrays;
      case WD_SEQUENCE: return &sh->nSequences;
      case WD_TABLE: return &sh->nTables;
      case WD_GROB: return &sh->nGrobs;
    }
    return nullptr;
  }

  // A new variable record entered in front of the entries of its name, as
  // the variable creation does; returns its index in the store.
  static int addVar(int type, const char* name, int level = 0) {
    int* count = countOf(type);
    // The old count is the slot of the new record, so indexes run 0, 1, 2 in order of creation
    // within one store.
    int index = (*count)++;
    S_VAANY* r = static_cast<S_VAANY*>(getVarByType(index, type, nullptr));
    strncpy(r->name, name, VA_NAME_MAX);
    // The level has to be in the record before the entry is made, because the table reads it from
    // the byte behind the name (see levelAt).
    r->level = static_cast<signed char>(level);
    // A negative result is the complement of the first entry with this name, otherwise it is the
    // insertion place. With b and d in the table, "d" gives ~1 = -2, turned back into 1, so the
    // new d lands in front of the old one. Levels are not compared here: a test must add the outer
    // variable before the inner one.
    int p = fnimshob(r->name);
    // The record's own name is passed, not the caller's text, since the entry keeps this pointer
    // and later reads both name and level through it.
    EXPECT_EQ(ieimshob(p < 0 ? ~p : p, r->name, type, index), 1);
    return index;
  }

  // S_VAANY gives the part common to the record kinds, name and level. The value needs a cast to
  // the concrete type.
  static S_VAANY* record(int type, int index) {
    return static_cast<S_VAANY*>(getVarByType(index, type, nullptr));
  }

  // Turns the complement form into a plain position, or -1 for a name that is absent. The position
  // holds only until the next insertion, deletion or rename.
  static int positionOf(const char* name) {
    int p = fnimshob(name);
    return p < 0 ? ~p : -1;
  }

  // Copies the texts, so the result stays as it was even when records are renamed or moved
  // afterwards.
  static std::vector<std::string> names() {
    std::vector<std::string> v;
    for (int i = 0; i < sh->nNames; i++) v.push_back(sh->vkshob[i].name);
    return v;
  }

  // Reads past the name to the level byte, so an entry's name must point into a variable record.
  // The signed cast keeps negative levels, such as the -1 that level cleanup leaves behind.
  static int levelAt(int i) {
    const S_VKSHOB& e = sh->vkshob[i];
    return static_cast<signed char>(e.name[VA_NAME_SIZE]);
  }

  // The table's invariants: sorted by name then higher level first, and
  // buckets[c] the first entry whose first byte is at least c.
  static void expectConsistent() {
    // Neighbours may compare equal: two variables with the same name and level are allowed, as
    // after a rename.
    for (int i = 1; i < sh->nNames; i++)
      EXPECT_LE(ceimshob(&sh->vkshob[i - 1], &sh->vkshob[i]), 0)
          << "entries " << i - 1 << " and " << i;
    // Recounts each bucket from scratch. With only "a" and "m" in the table, buckets up to 'a'
    // hold 0, those from 'b' to 'm' hold 1 and all later ones hold 2, which is nNames. The
    // unsigned cast makes a first byte like 0xe9 count as 233 and not as a negative number.
    for (int c = 0; c < 256; c++) {
      int first = 0;
      while (first < sh->nNames &&
             static_cast<unsigned char>(sh->vkshob[first].name[0]) < c)
        first++;
      EXPECT_EQ(sh->buckets[c], first) << "bucket " << c;
    }
  }
};

// ---- fnimna and its number fallbacks

TEST_F(NameTableTest, UnknownNamesFallBackToNumbersOr42) {
  // Type 6 is an integer constant and 8 a real constant. Digits alone give 6, digits with one dot
  // give 8, and even a lone dot counts as 8. A sign, a space, an exponent or a second dot gives
  // 42. "abd" and "ab" show that neither a neighbour nor a prefix of "abc" matches.
  addVar(WD_INTEGER, "abc");
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"", 42},   {"12", 6},   {"007", 6},  {"1.5", 8},  {".5", 8},
               {"5.", 8},  {".", 8},    {"1e5", 42}, {"-1", 42},  {"1.2.3", 42},
               {"abd", 42}, {"ab", 42}, {" 1", 42},  {"+1", 42}};
  for (const Case& c : cases) {
    // -7 is no possible index, so any write to it on a miss would show. Number constants count as
    // misses too.
    int index = -7;
    EXPECT_EQ(fnimna(c.name, &index), c.type) << '"' << c.name << '"';
    EXPECT_EQ(index, -7) << "index written for a miss: " << c.name;
  }
}

TEST_F(NameTableTest, FoundNamesGiveTypeAndIndex) {
  int a = addVar(WD_INTEGER, "alpha");
  int b = addVar(WD_REAL, "Beta");
  int s = addVar(WD_STRING, "_s1");
  int index = -1;
  EXPECT_EQ(fnimna("alpha", &index), WD_INTEGER);
  EXPECT_EQ(index, a);
  EXPECT_EQ(fnimna("Beta", &index), WD_REAL);
  EXPECT_EQ(index, b);
  EXPECT_EQ(fnimna("_s1", &index), WD_STRING);
  EXPECT_EQ(index, s);
  // The index pointer may be null when only the type is wanted.
  EXPECT_EQ(fnimna("beta", nullptr), 42);  // case matters
  EXPECT_EQ(fnimna("alpha", nullptr), WD_INTEGER);
  expectConsistent();
}

TEST_F(NameTableTest, NamesOf127CharactersAreNotSearched) {
  // 126 characters is the longest name searched. The 127-character name begins with a stored one,
  // so cutting it would give a false hit, yet the answer is 42. The number fallback has no such
  // limit: 200 digits still give 6.
  std::string n126(126, 'q');
  addVar(WD_INTEGER, n126.c_str());
  EXPECT_EQ(fnimna(n126.c_str(), nullptr), WD_INTEGER);
  EXPECT_EQ(fnimna((n126 + "q").c_str(), nullptr), 42);
  EXPECT_EQ(fnimna(std::string(200, '7').c_str(), nullptr), 6);
}

TEST_F(NameTableTest, FnimshobGivesComplementOfFirstEntryOrInsertionPlace) {
  addVar(WD_INTEGER, "b");
  addVar(WD_INTEGER, "d");
  addVar(WD_INTEGER, "d", 2);  // inner d goes in front of the global one
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "d", "d"}));
  // The complement keeps "found at 0" (-1) apart from "insert at 0" (0), which is the answer for
  // "a" and for the empty name.
  EXPECT_EQ(fnimshob("b"), ~0);
  EXPECT_EQ(fnimshob("d"), ~1);
  EXPECT_EQ(levelAt(1), 2);
  EXPECT_EQ(fnimshob("a"), 0);
  EXPECT_EQ(fnimshob("c"), 1);
  EXPECT_EQ(fnimshob("e"), 3);
  EXPECT_EQ(fnimshob(""), 0);
}

// ---- levels

TEST_F(NameTableTest, InnerTemporaryHidesGlobalUntilItsLevelIsDeleted) {
  // The global gets index 0 and the temporary index 1. The temporary is the last record of its
  // store, so its removal moves nothing and the global keeps its index.
  int global = addVar(WD_INTEGER, "a");
  int temp = addVar(WD_INTEGER, "a", 2);
  int index = -1;
  EXPECT_EQ(fnimna("a", &index), WD_INTEGER);
  EXPECT_EQ(index, temp);
  EXPECT_EQ(dtlvimshob(2), 1);
  EXPECT_EQ(fnimna("a", &index), WD_INTEGER);
  EXPECT_EQ(index, global);
  EXPECT_EQ(sh->nNames, 1);
  EXPECT_EQ(sh->nIntegers, 1);
  expectConsistent();
}

TEST_F(NameTableTest, LevelCleanupKeepsOuterNamesAndLowersTheKeptOnes) {
  addVar(WD_INTEGER, "outer", 0);
  int kept = addVar(WD_INTEGER, "kept", 1);  // one below the level: kept
  addVar(WD_INTEGER, "t1", 2);
  addVar(WD_REAL, "t2", 5);
  // Two variables go, at levels 2 and 5, and the result is still 1: it is a success flag, not a
  // count.
  EXPECT_EQ(dtlvimshob(2), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"kept", "outer"}));
  // The new level comes from the argument: 2 - 3 = -1. It is not the variable's old level less 3,
  // which would be -2. "outer", already at level 0, is left alone below.
  EXPECT_EQ(record(WD_INTEGER, kept)->level, -1);  // level - 3
  EXPECT_EQ(record(WD_INTEGER, 0)->level, 0);
}

TEST_F(NameTableTest, LevelCleanupListsTheDeletedNamesUnderInfo) {
  // l_info sits at level 0, so the cleanup it reports on does not remove it. Its value must be 1
  // before the call for the line to be printed.
  int l = addVar(WD_LOGICAL, "l_info");
  static_cast<S_VALO*>(record(WD_LOGICAL, l))->value = 1;
  addVar(WD_INTEGER, "t1", 2);
  addVar(WD_INTEGER, "t2", 5);
  testing::internal::CaptureStdout();
  dtlvimshob(2);
  // Walked from the last entry: t2 (level 5 > 3 is marked), then t1.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Info> t2 (lv=5),t1 temp.variables deleted\n");
  // The switch comes through the cleanup with its value, so the second call below reports as well,
  // this time with the singular wording.
  EXPECT_EQ(static_cast<S_VALO*>(record(WD_LOGICAL, l))->value, 1);

  addVar(WD_INTEGER, "t3", 2);
  testing::internal::CaptureStdout();
  dtlvimshob(2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Info> t3 temp.variable deleted\n");
}

TEST_F(NameTableTest, LevelCleanupSkipsElementsOfTables) {
  addVar(WD_TABLE, "T");
  // T.x and tx share level 2 and the same store. Only the prefix naming an existing table saves
  // T.x, while tx is deleted.
  int col = addVar(WD_IARRAY, "T.x", 2);
  addVar(WD_IARRAY, "tx", 2);
  int l = addVar(WD_LOGICAL, "l_bug");
  static_cast<S_VALO*>(record(WD_LOGICAL, l))->value = 1;
  testing::internal::CaptureStdout();
  dtlvimshob(2);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr(" macro_ret> skipping T.x\n"));
  int index = -1;
  EXPECT_EQ(fnimna("T.x", &index), WD_IARRAY);
  // T.x lies before tx in the store, so deleting tx leaves its index as it was.
  EXPECT_EQ(index, col);
  EXPECT_EQ(fnimna("tx", nullptr), 42);
}

// ---- buckets and insertion

TEST_F(NameTableTest, BucketsHoldForNamesStartingWithEveryByteClass) {
  // The literals are split after some hex escapes because an escape takes in every hex digit that
  // follows: "\x01ctl" would swallow the c and "\xffend" the e. In "\xe9t\xe9" the t is no hex
  // digit and needs no split.
  const char* starts[] = {"\x01" "ctl", "zz",  "9lives", "_u",   "Alpha",
                          ".dot",       "a",   "\xe9t\xe9", "Zed", "\xff" "end",
                          "0zero",      "m.n", "_",      "a.b",  "~tilde"};
  for (const char* n : starts) {
    // All names go into the string store, so the index found later equals the place in this list.
    // Checking after each insertion covers buckets shifted from the front, the middle and the end.
    addVar(WD_STRING, n);
    expectConsistent();
  }
  for (int i = 0; i < static_cast<int>(sizeof starts / sizeof *starts); i++) {
    int index = -1;
    EXPECT_EQ(fnimna(starts[i], &index), WD_STRING) << starts[i];
    EXPECT_EQ(index, i);
  }
  // Names absent in a run, before and after every run.
  for (const char* n : {"\x01", "\x02", "Alpha0", "zz0", "\xfe", "\xff" "f", "`"})
    EXPECT_EQ(fnimna(n, nullptr), 42) << n;
  // Removing them one by one keeps the buckets exact (the last record of
  // the store first, so that no record has to move).
  for (int i = static_cast<int>(sizeof starts / sizeof *starts) - 1; i >= 0; i--) {
    // The position is looked up anew each time, since every deletion shifts the entries behind it.
    ASSERT_EQ(dtimshob(positionOf(starts[i])), 1) << starts[i];
    expectConsistent();
  }
  EXPECT_EQ(sh->nNames, 0);
}

TEST_F(NameTableTest, InsertingAtTheEndKeepsTheLastRunValid) {
  addVar(WD_INTEGER, "a");
  addVar(WD_INTEGER, "m");
  int z = addVar(WD_INTEGER, "zz");  // fnimshob gives nNames
  EXPECT_EQ(positionOf("zz"), 2);
  // The names starting with a byte c lie from buckets[c] up to, but not including, buckets[c + 1].
  // For z that is 2 to 3, so the end bucket has to follow when an entry is added at the very end.
  EXPECT_EQ(sh->buckets[int('z')], 2);
  EXPECT_EQ(sh->buckets[int('z') + 1], 3);
  int index = -1;
  EXPECT_EQ(fnimna("zz", &index), WD_INTEGER);
  EXPECT_EQ(index, z);
  EXPECT_EQ(fnimna("zy", nullptr), 42);
  expectConsistent();
}

TEST_F(NameTableTest, InsertionGrowsTheArray) {
  char buf[16];
  for (int i = 0; i < 700; i++) {
    // 701 is prime, so the 700 products leave distinct remainders: v000, v007 and so on to v700,
    // then v006 for i = 101. Insertions thus land all over the table and not just at its end.
    snprintf(buf, sizeof buf, "v%03d", (i * 7) % 701);
    addVar(WD_INTEGER, buf);
  }
  EXPECT_EQ(sh->nNames, 700);
  // The first block holds 256 entries and each growth doubles it, so 700 names pass through 512
  // and reach 1024.
  EXPECT_GE(sh->capNames, 700);
  expectConsistent();
  for (int i = 0; i < 700; i++) {
    snprintf(buf, sizeof buf, "v%03d", (i * 7) % 701);
    int index = -1;
    ASSERT_EQ(fnimna(buf, &index), WD_INTEGER);
    // The index is the order of creation, unrelated to the entry's place in the sorted table.
    EXPECT_EQ(index, i);
  }
}

TEST_F(NameTableTest, BadPositionsAreReportedAndChangeNothing) {
  addVar(WD_INTEGER, "a");
  // Cleared after addVar, so that a change made by one of the refused calls would show.
  sh->nameTableChanged = 0;
  testing::internal::CaptureStderr();
  // With one entry, insertion accepts positions 0 and 1 and deletion accepts only 0. Each call
  // here uses the nearest value outside its range.
  EXPECT_EQ(ieimshob(-1, sh->vaii[0].name, WD_INTEGER, 0), 0);
  EXPECT_EQ(ieimshob(2, sh->vaii[0].name, WD_INTEGER, 0), 0);
  EXPECT_EQ(dtimshob(1), 0);
  EXPECT_EQ(dtimshob(-1), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("[1356] vek-absurd in ieimshob()"));
  EXPECT_THAT(err, HasSubstr("[1355] vek-absurd in dtimshob()"));
  EXPECT_EQ(sh->nNames, 1);
  EXPECT_EQ(sh->nameTableChanged, 0);
}

TEST_F(NameTableTest, FailedGrowthReportsAndKeepsTheTable) {
  addVar(WD_INTEGER, "first");
  // Filling up to the capacity makes the next insertion the one that has to grow the array.
  while (sh->nNames < sh->capNames) {
    char buf[16];
    snprintf(buf, sizeof buf, "n%04d", sh->nNames);
    addVar(WD_INTEGER, buf);
  }
  int full = sh->nNames;
  S_VKSHOB* before = sh->vkshob;
  // This record is prepared by hand, as addVar expects its insertion to succeed. nIntegers is not
  // raised for it.
  sh->vaii[full].name[0] = 'x';
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ieimshob(full, sh->vaii[full].name, WD_INTEGER, full), 0);
  std::string err = testing::internal::GetCapturedStderr();
  // Growth first tries to enlarge the block and then asks for a fresh one. Both ask for twice the
  // full capacity, and with both refused the two messages appear in that order.
  std::string realloc = "*** NO MORE MEMORY, COMMAND FAILED *** while NREALLOC(sh->vkshob,S_VKSHOB," +
                        std::to_string(2 * full) + ") in ../vkfnwd:";
  std::string nnew = "*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(S_VKSHOB," +
                     std::to_string(2 * full) + ") in ../vkfnwd:";
  ASSERT_THAT(err, HasSubstr(realloc));
  ASSERT_THAT(err, HasSubstr(nnew));
  EXPECT_LT(err.find(realloc), err.find(nnew));
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(sh->nNames, full);
  // The old block must stay in use: entries, pointer and buckets are those from before the
  // attempt, so lookups go on working.
  EXPECT_EQ(sh->vkshob, before);
  EXPECT_EQ(fnimna("first", nullptr), WD_INTEGER);
  expectConsistent();
}

TEST_F(NameTableTest, FailedFirstAllocationReportsTheNnewForm) {
  // Without a block there is nothing to enlarge, so only the fresh allocation of 256 entries is
  // tried and reported.
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  strcpy(sh->vaii[0].name, "a");
  EXPECT_EQ(ieimshob(0, sh->vaii[0].name, WD_INTEGER, 0), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("*** NO MORE MEMORY, COMMAND FAILED *** while "
                             "NNEW(S_VKSHOB,256) in ../vkfnwd:"));
  EXPECT_THAT(err, testing::Not(HasSubstr("NREALLOC")));
  EXPECT_EQ(sh->nNames, 0);
}

TEST_F(NameTableTest, AppendModeAppendsAndSortRestoresOrder) {
  // Entered in the normal way, so the buckets are exact for one entry when append mode begins.
  addVar(WD_INTEGER, "m");
  sh->appendMode = 1;
  for (const char* n : {"z", "b", "a"}) {
    int index = sh->nIntegers++;
    strcpy(sh->vaii[index].name, n);
    // Position 0 is passed every time, yet the entries end up behind m: append mode ignores the
    // position.
    ASSERT_EQ(ieimshob(0, sh->vaii[index].name, WD_INTEGER, index), 1);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"m", "z", "b", "a"}));
  EXPECT_EQ(sh->buckets[int('z')], 1);  // untouched while appending
  sh->appendMode = 0;
  // The sort also rebuilds the buckets. Until it has run they describe the table as it was before
  // the appending, so lookups must wait for it.
  EXPECT_EQ(soimshob(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "m", "z"}));
  expectConsistent();
  EXPECT_EQ(fnimna("z", nullptr), WD_INTEGER);
}

TEST_F(NameTableTest, SortOrdersEqualNamesByLevelAndTellsUnderDebug) {
  // The four variables get indexes 0 to 3 in one store, with x at levels 0, 5 and 2 in an order
  // that the sort has to change.
  sh->appendMode = 1;
  const struct {
    const char* name;
    int level;
  } vars[] = {{"x", 0}, {"x", 5}, {"w", 0}, {"x", 2}};
  for (const auto& v : vars) {
    int index = sh->nIntegers++;
    strcpy(sh->vaii[index].name, v.name);
    sh->vaii[index].level = static_cast<signed char>(v.level);
    ieimshob(0, sh->vaii[index].name, WD_INTEGER, index);
  }
  sh->appendMode = 0;
  // The switch is entered by hand at position 0 while the table is still unsorted, because addVar
  // would have to search it first.
  int l = sh->nLogicals++;
  strcpy(sh->valo[l].name, "l_bug");
  sh->valo[l].value = 1;
  ieimshob(0, sh->valo[l].name, WD_LOGICAL, l);  // ends up sorted first
  testing::internal::CaptureStdout();
  soimshob();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(names(), (std::vector<std::string>{"l_bug", "w", "x", "x", "x"}));
  EXPECT_EQ(levelAt(2), 5);
  EXPECT_EQ(levelAt(3), 2);
  EXPECT_EQ(levelAt(4), 0);
  // The second variable of the list: index 1, level 5. The type number 7 is that of an integer
  // variable.
  EXPECT_THAT(out, HasSubstr(" x                    ty=7 \ti=1\tlv=5\n"));
  // The five entities are the four integers and l_bug. Its 'l' is the smallest first byte, so each
  // bucket below it is 0, which gives the full lines of zeros.
  EXPECT_THAT(out, HasSubstr("\n Info> 5 VEK-shell entities sorted in hash-table\n"));
  // 256 buckets, 16 to a line.
  EXPECT_THAT(out, HasSubstr("   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"));
}

// Names about eight bytes long, sharing eight bytes and more, bytes above
// 127, equal names at equal and different levels: the sort gives the
// order of a stable sort by ceimshob, equal entries in their first order.
TEST_F(NameTableTest, SortMatchesAStableSortOnLongSharedAndHighBytes) {
  sh->appendMode = 1;
  const struct {
    const char* name;
    int level;
  } vars[] = {{"GRAPHICS.zoom", 0}, {"GRAPHICS", 0}, {"GRAPHICS.a", 3}, {"GRAPHICS.a", 0},
              {"GRAPHIC", 0},       {"GRAPHICSX", 0}, {"abcdefgh", 0},  {"abcdefg", 0},
              {"abcdefghi", 0},     {"\xe9t\xe9", 0}, {"\xe9", 0},      {"zz", 0},
              {"GRAPHICS.a", 3},    {"abcdefgh", 0},  {"a", 1},         {"a", 0},
              {"GRAPHICS.zoom", 2}, {"\x7f", 0},      {"abcdefgh", 2},  {"GRAPHICS.a", 0},
              {"a\xe9", 0},         {"az", 0},        {"abcdefgh\xe9", 0}, {"abcdefghz", 0}};
  for (const auto& v : vars) {
    int index = sh->nIntegers++;
    strcpy(sh->vaii[index].name, v.name);
    sh->vaii[index].level = static_cast<signed char>(v.level);
    // Appends at the end, so the index of each entry is also its place in the list before sorting.
    ASSERT_EQ(ieimshob(sh->nNames, sh->vaii[index].name, WD_INTEGER, index), 1);
  }
  sh->appendMode = 0;
  // Copies the unsorted entries, pointers included. Equal entries such as GRAPHICS.a at level 3,
  // indexes 2 and 12, can then be told apart by index, and 2 has to stay in front of 12.
  std::vector<S_VKSHOB> expected(sh->vkshob, sh->vkshob + sh->nNames);
  std::stable_sort(expected.begin(), expected.end(),
                   [](const S_VKSHOB& a, const S_VKSHOB& b) { return ceimshob(&a, &b) < 0; });
  ASSERT_EQ(soimshob(), 1);
  ASSERT_EQ(sh->nNames, static_cast<int>(expected.size()));
  for (int i = 0; i < sh->nNames; i++) {
    EXPECT_EQ(sh->vkshob[i].index, expected[i].index) << "entry " << i << " " << sh->vkshob[i].name;
    // This compares the pointers, not the texts: each entry must still point at the name in its
    // own record.
    EXPECT_EQ(sh->vkshob[i].name, expected[i].name) << "entry " << i;
  }
  expectConsistent();
}

// ---- deletion and renumbering

TEST_F(NameTableTest, DeletionRenumbersLaterRecordsOfTheSameStore) {
  addVar(WD_INTEGER, "a");
  addVar(WD_INTEGER, "b");
  addVar(WD_INTEGER, "c");
  int r = addVar(WD_REAL, "d");
  addVar(WD_REAL, "e");
  // Close the gap of "a" in the integer store, then drop its entry.
  int position = positionOf("a");
  // The position had to be taken before this move. Afterwards slot 0 reads "b" and slot 1 reads
  // "c", while the entries still hold their old indexes and pointers, so a search would read the
  // wrong names.
  memmove(&sh->vaii[0], &sh->vaii[1], 2 * sizeof(S_VAII));
  sh->nIntegers = 2;
  sh->nameTableChanged = 0;
  // Renumbers the entries of the integer store above index 0: b goes from 1 to 0 and c from 2 to
  // 1, with their name pointers moved along. This is why the store has to be closed up first.
  ASSERT_EQ(dtimshob(position), 1);
  EXPECT_EQ(sh->nameTableChanged, 1);
  int type = 0;
  for (const char* n : {"b", "c"}) {
    S_VAANY* v = static_cast<S_VAANY*>(fnimnaValue(n, &type));
    ASSERT_NE(v, nullptr) << n;
    EXPECT_STREQ(v->name, n);
  }
  int index = -1;
  fnimna("c", &index);
  EXPECT_EQ(index, 1);
  fnimna("d", &index);
  EXPECT_EQ(index, r);  // another store: untouched
  expectConsistent();
}

TEST_F(NameTableTest, DeletedSequencesLeaveTheOthersInPlace) {
  addVar(WD_SEQUENCE, "s1");
  int s2 = addVar(WD_SEQUENCE, "s2");
  int position = positionOf("s1");
  // Clearing the name comes after the position lookup, since the search could no longer find "s1"
  // afterwards.
  sh->vase[0].name[0] = 0;  // a deleted sequence keeps its slot
  ASSERT_EQ(dtimshob(position), 1);
  int index = -1;
  EXPECT_EQ(fnimna("s2", &index), WD_SEQUENCE);
  EXPECT_EQ(index, s2);
  // The entry moved to the front of the table, but still points at slot 1 of the store.
  // Renumbering sequences as integers are renumbered would make it point at the emptied slot.
  EXPECT_EQ(sh->vkshob[0].name, sh->vase[1].name);
}

// ---- renaming

TEST_F(NameTableTest, RenameMovesTheEntryAndWritesTheRecord) {
  addVar(WD_INTEGER, "apple");
  int b = addVar(WD_INTEGER, "banana");
  addVar(WD_INTEGER, "cherry");
  // The first argument is the name inside the record, and the new text is written into it. The
  // same expression therefore names the variable again for the next rename.
  ASSERT_EQ(mvimshob(sh->vaii[b].name, "zebra"), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"apple", "cherry", "zebra"}));
  EXPECT_STREQ(sh->vaii[b].name, "zebra");
  EXPECT_EQ(fnimna("banana", nullptr), 42);
  int index = -1;
  EXPECT_EQ(fnimna("zebra", &index), WD_INTEGER);
  EXPECT_EQ(index, b);
  expectConsistent();
  // The first rename moved the entry towards the end, this one moves it from last to first:
  // capitals sort before small letters by byte value.
  ASSERT_EQ(mvimshob(sh->vaii[b].name, "Aardvark"), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Aardvark", "apple", "cherry"}));
  expectConsistent();
}

TEST_F(NameTableTest, RenameKeepsTheLevelOrderAmongEqualNames) {
  addVar(WD_INTEGER, "a", 0);
  int t = addVar(WD_INTEGER, "t", 2);
  // The renamed variable has level 2 and goes in front of the global a at level 0, so it now hides
  // it.
  ASSERT_EQ(mvimshob(sh->vaii[t].name, "a"), 1);
  EXPECT_EQ(sh->vaii[t].level, 2);  // the level byte stays
  int index = -1;
  EXPECT_EQ(fnimna("a", &index), WD_INTEGER);
  EXPECT_EQ(index, t);  // the inner one comes first
  int g = addVar(WD_INTEGER, "g", 0);
  // Unlike addVar, which puts a new variable in front of its equals, a rename goes behind those of
  // the same level. The order by index becomes 1, 0, 2.
  ASSERT_EQ(mvimshob(sh->vaii[g].name, "a"), 1);
  EXPECT_EQ(sh->vkshob[0].index, t);
  EXPECT_EQ(sh->vkshob[1].index, 0);  // equal levels: after the existing one
  EXPECT_EQ(sh->vkshob[2].index, g);
  expectConsistent();
}

TEST_F(NameTableTest, RenameErrors) {
  addVar(WD_INTEGER, "deep", 5);
  int x = addVar(WD_INTEGER, "x");
  // One byte longer than the name size, so that there is a level byte behind the text. The rest of
  // the array is zero.
  char stray[VA_NAME_SIZE + 1] = "nowhere";
  testing::internal::CaptureStderr();
  EXPECT_EQ(mvimshob(stray, "y"), 0);
  EXPECT_EQ(mvimshob(sh->vaii[x].name, "deep"), 0);  // level 5 > 0 + 3
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("[1358] vek-absurd in mvimshob(): `nowhere' doesn't "
                             "exist and can not be moved to 'y'"));
  EXPECT_THAT(err, HasSubstr("[1359] cannot rename  x  to  deep (already existent)"));
  EXPECT_STREQ(sh->vaii[x].name, "x");
  // The limit is the macro level plus 3. An existing namesake above it blocks the rename. At macro
  // level 3 the limit is 6, so "deep" at level 5 no longer does and the two share a name.
  sh->macroLevel = 3;  // now 5 is not above 3 + 3
  EXPECT_EQ(mvimshob(sh->vaii[x].name, "deep"), 1);
  expectConsistent();
}

// ---- numbered names, settings and preferences

TEST_F(NameTableTest, GreatestNumberAfterAPrefix) {
  for (const char* n : {"tmp3", "tmp12", "tmpx", "tmp", "tm99", "tmq100"})
    addVar(WD_INTEGER, n);
  // Only names whose rest after the prefix is a number count: 3 and 12 here. For "tm" the names
  // with p or q after it drop out and 99 remains.
  EXPECT_EQ(mximshob("tmp"), 12);
  EXPECT_EQ(mximshob("tm"), 99);
  // No match gives 0, whereas an empty prefix gives -1.
  EXPECT_EQ(mximshob("none"), 0);
  EXPECT_EQ(mximshob(""), -1);
  addVar(WD_INTEGER, "tmp99999999999999");  // saturates, does not overflow
  EXPECT_EQ(mximshob("tmp"), 2147483647);
}

TEST_F(NameTableTest, PreferenceWords) {
  int p = addVar(WD_PREFERENCE, "errorAction");
  S_VAPREF* pref = &sh->vapref[p];
  const char* words[] = {"none", "break", "exit", "quit"};
  for (int i = 0; i < 4; i++) pref->items[i] = words[i];
  pref->nItems = 4;
  EXPECT_EQ(fnPrefItem(pref, "none"), 0);
  EXPECT_EQ(fnPrefItem(pref, "quit"), 3);
  EXPECT_EQ(fnPrefItem(pref, "Quit"), -1);
  // Only slots 0 to 3 are filled and the others are null from calloc, so the lookup must cope with
  // those too.
  pref->nItems = 99;  // a broken count never reads past the 26 slots
  EXPECT_EQ(fnPrefItem(pref, "absent"), -1);
}

// ---- records by type

TEST_F(NameTableTest, RecordsByTypeAndIndex) {
  addVar(WD_INTEGER, "s0");
  addVar(WD_INTEGER, "u1");
  // Indexes below this count are system variables: 0 is one, 1 is not.
  sh->nSysIntegers = 1;
  int isSystem = -1;
  EXPECT_EQ(getVarByType(1, WD_INTEGER, &isSystem), &sh->vaii[1]);
  EXPECT_EQ(isSystem, 0);
  // A constant type shares the store of its variable type, so both spellings lead to the same
  // record.
  EXPECT_EQ(getVarByType(0, WD_INTCONST, &isSystem), &sh->vaii[0]);
  EXPECT_EQ(isSystem, 1);
  // No logical exists yet and slot 3 is still given: the bound is the size of the store, not the
  // number of variables in use.
  EXPECT_EQ(getVarByType(3, WD_LOGCONST, nullptr), &sh->valo[3]);
  for (int type : {int(WD_CONTROL), int(WD_UNKNOWN), int(WD_OPTION), -1}) {
    // Set to -1 again each round, so that the 0 is seen to be written even when no record is
    // found.
    isSystem = -1;
    EXPECT_EQ(getVarByType(0, type, &isSystem), nullptr) << type;
    EXPECT_EQ(isSystem, 0);
  }
  EXPECT_EQ(getVarByType(-1, WD_INTEGER, nullptr), nullptr);
  EXPECT_EQ(getVarByType(VK_SCALAR_STORE, WD_INTEGER, nullptr), nullptr);
  EXPECT_EQ(getVarByType(0, WD_MAP, nullptr), nullptr);  // no such store
}

TEST_F(NameTableTest, ValueLookupOnlyForVariableKinds) {
  int i = addVar(WD_INTEGER, "n");
  addVar(WD_GROB, "g");
  int type = -1;
  EXPECT_EQ(fnimnaValue("n", &type), &sh->vaii[i]);
  EXPECT_EQ(type, WD_INTEGER);
  // The type is reported even where no value is given, so a caller can tell a grob or a number
  // constant from an unknown name.
  EXPECT_EQ(fnimnaValue("g", &type), nullptr);
  EXPECT_EQ(type, WD_GROB);
  EXPECT_EQ(fnimnaValue("12", &type), nullptr);
  EXPECT_EQ(type, WD_INTCONST);
  EXPECT_EQ(fnimnaValue("n", nullptr), &sh->vaii[i]);
}

// ---- vkfnty and vkfnwd

TEST_F(NameTableTest, NameOfGivenLengthAndType) {
  strcpy(sh->aliases[0].name, "sys");
  sh->aliases[0].nameLength = 3;
  strcpy(sh->aliases[1].name, "DIRSEP");
  sh->aliases[1].nameLength = 6;
  sh->nAliases = 2;
  int x = addVar(WD_INTEGER, "xy");
  // Only the given length counts: the first 3 characters of the text are "sys". The stored name
  // must have exactly that length, so "sy" does not match.
  EXPECT_EQ(vkfnty(WD_ALIAS, "sys and more", 3), 0);
  EXPECT_EQ(vkfnty(WD_ALIAS, "DIRSEP", 6), 1);
  EXPECT_EQ(vkfnty(WD_ALIAS, "sy", 2), -1);
  EXPECT_EQ(vkfnty(WD_INTEGER, "xyz", 2), x);
  EXPECT_EQ(vkfnty(WD_REAL, "xy", 2), -1);
  EXPECT_EQ(vkfnty(WD_INTEGER, "xyz", 3), -1);
  std::string n126(126, 'k');
  int k = addVar(WD_INTEGER, n126.c_str());
  // A length over 126 is cut to 126 before the search, so 129 characters find the name. fnimna, in
  // contrast, finds nothing for such a name.
  EXPECT_EQ(vkfnty(WD_INTEGER, (n126 + "kkk").c_str(), 129), k);
}

TEST_F(NameTableTest, TokenClassification) {
  int v = addVar(WD_REAL, "volume");
  S_CMWD word{};
  // vkfnwd writes its answer through this pointer, so it must be set before the first call.
  sh->classifiedWord = &word;
  struct Case {
    const char* token;
    int length;
    int result, type;
    long code;
    // The code field depends on the outcome: the index for a variable, the whole part for a number
    // (1 for 1.5, 2500 for 2.5e3), the token length for an unknown word. An exponent is accepted
    // only along with a dot, so 1e5 is unknown. inf, nan and 0x1f are forms that strtod would take
    // but the classifier does not.
    double real;
  } cases[] = {
      {"volume", 6, 1, WD_REAL, v, 0},   {"volumes", 6, 1, WD_REAL, v, 0},
      {"12", 2, 1, 6, 12, 12},           {"-7", 2, 1, 6, -7, -7},
      {"1.5", 3, 1, 8, 1, 1.5},          {"5.", 2, 1, 8, 5, 5},
      {".25", 3, 1, 8, 0, 0.25},         {"2.5e3", 5, 1, 8, 2500, 2500},
      {"1e5", 3, 0, 42, 3, 0},           {"12abc", 5, 0, 42, 5, 0},
      {"abc", 3, 0, 42, 3, 0},           {"1.5x", 4, 0, 42, 4, 0},
      {"inf", 3, 0, 42, 3, 0},           {"nan", 3, 0, 42, 3, 0},
      {"0x1f", 4, 0, 42, 4, 0},          {".", 1, 0, 42, 1, 0},
  };
  for (const Case& c : cases) {
    // Wiped and marked undetermined each round, so that no field can pass with the result of the
    // token before.
    word = S_CMWD{};
    word.notDetermined = 1;
    EXPECT_EQ(vkfnwd(c.token, c.length), c.result) << c.token;
    EXPECT_EQ(word.type, c.type) << c.token;
    EXPECT_EQ(word.code, c.code) << c.token;
    if (c.type == 6 || c.type == 8) {
      EXPECT_DOUBLE_EQ(word.real, c.real) << c.token;
      EXPECT_EQ(word.notDetermined, 0) << c.token;
    }
    ASSERT_NE(word.value, nullptr);
    // The stored text is a copy cut to the given length: "volumes" with length 6 leaves "volume".
    EXPECT_EQ(std::string(static_cast<char*>(word.value)),
              std::string(c.token, c.length));
    EXPECT_EQ(isbfcm(word.value), 1);
  }
}

TEST_F(NameTableTest, OverlongTokenIsCutForTheSearchAndWarned) {
  std::string n126(126, 'w');
  int w = addVar(WD_INTEGER, n126.c_str());
  int l = addVar(WD_LOGICAL, "l_warn");
  S_CMWD word{};
  sh->classifiedWord = &word;
  // 126 + 5 = 131 characters. The first 126 are a stored name, so the cut token is found.
  std::string token = n126 + "extra";
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkfnwd(token.c_str(), static_cast<int>(token.size())), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // l_warn is off
  EXPECT_EQ(word.type, WD_INTEGER);
  EXPECT_EQ(word.code, w);
  static_cast<S_VALO*>(record(WD_LOGICAL, l))->value = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkfnwd(token.c_str(), static_cast<int>(token.size())), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " Warning> [146] token  " + token + "  is too long, truncated to 126 chars, "
            "variable found\n");
  // The cut applies to the search alone: the word keeps all 131 characters.
  EXPECT_EQ(static_cast<char*>(word.value), token);
}

// ---- tables

class TableTest : public NameTableTest {
protected:
  void SetUp() override {
    NameTableTest::SetUp();
    t = addVar(WD_TABLE, "T");
    // The dot sorts before T, so "TT.a" follows the whole run of "T." names. It also takes integer
    // index 0, which makes T.h index 1.
    addVar(WD_INTEGER, "TT.a");  // another table's element
    a = addVar(WD_IARRAY, "T.a");
    b = addVar(WD_IARRAY, "T.b");
    h = addVar(WD_INTEGER, "T.h");
    g = addVar(WD_REAL, "T.g");
  }
  int t, a, b, h, g;
};

TEST_F(TableTest, AssemblesGivenColumnsThenHeadersInNameOrder) {
  // Suffixes are given without the "T." and against name order, so that the caller's order of
  // columns can be told from the sorted order of headers.
  const char* suffixes[] = {"b", "a"};
  ASSERT_EQ(mkTable(&sh->vatb[t], 2, suffixes, 9), 1);
  S_VATB& tb = sh->vatb[t];
  EXPECT_EQ(tb.nCol, 2);
  EXPECT_EQ(tb.nHeader, 2);
  EXPECT_EQ(tb.flags, 9u);
  ASSERT_NE(tb.tb, nullptr);
  // Columns and headers share one array: slots 0 and 1 are the columns, and the headers follow
  // from slot nCol on. The slots point at the records themselves, not at copies.
  EXPECT_EQ(tb.tb[0], &sh->vaiiay[b]);
  EXPECT_EQ(tb.tb[1], &sh->vaiiay[a]);
  EXPECT_EQ(tb.tb[2], &sh->vadb[g]);  // "T.g" sorts before "T.h"
  EXPECT_EQ(tb.tb[3], &sh->vaii[h]);
  EXPECT_EQ(tb.tbty[0], WD_IARRAYCONST);
  EXPECT_EQ(tb.tbty[2], WD_REALCONST);
  EXPECT_EQ(tb.tbty[3], WD_INTCONST);
}

TEST_F(TableTest, SettingsTableTakesEveryElementAsHeader) {
  ASSERT_EQ(mkTable(&sh->vatb[t], 0, nullptr, 9), 1);
  S_VATB& tb = sh->vatb[t];
  EXPECT_EQ(tb.nCol, 0);
  EXPECT_EQ(tb.nHeader, 4);
  std::vector<std::string> cols;
  // Reading a record pointer as text works because the name is the first member of each record.
  for (int i = 0; i < 4; i++) cols.push_back(static_cast<const char*>(tb.tb[i]));
  EXPECT_EQ(cols, (std::vector<std::string>{"T.a", "T.b", "T.g", "T.h"}));
  // Assembling again replaces the arrays (the old ones are freed).
  const char* suffixes[] = {"a"};
  // T.a becomes the only column and the other three elements become headers. The reference tb
  // remains valid, as the table's record stays where it is and only its arrays are replaced.
  ASSERT_EQ(mkTable(&sh->vatb[t], 1, suffixes, 1), 1);
  EXPECT_EQ(tb.nCol, 1);
  EXPECT_EQ(tb.nHeader, 3);
}

TEST_F(TableTest, AssemblyErrors) {
  int u = addVar(WD_TABLE, "U");
  // The first suffix is valid, so the failure comes after one column has already been matched.
  const char* bad[] = {"a", "nope"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkTable(&sh->vatb[u], 0, nullptr, 9), 0);
  EXPECT_EQ(mkTable(&sh->vatb[t], 2, bad, 9), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("[1852] no elements found for assembling into the table U"));
  EXPECT_THAT(err, HasSubstr("[1853] bad array T.nope [nope] in the table T"));
  EXPECT_EQ(sh->vatb[t].tb, nullptr);  // nothing kept from the failed attempt
}

TEST_F(TableTest, DebugListsTheColumns) {
  int l = addVar(WD_LOGICAL, "l_bug");
  sh->valo[l].value = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(mkTable(&sh->vatb[t], 0, nullptr, 9), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " TB> T.a\n TB> T.b\n TB> T.g\n TB> T.h\n");
}

TEST_F(TableTest, TableAndElementLookups) {
  const char* suffixes[] = {"a", "b"};
  ASSERT_EQ(mkTable(&sh->vatb[t], 2, suffixes, 9), 1);
  // Only the part up to the dot is looked up, so the element need not exist. Without a dot, or
  // with nothing in front of it, the answer is -1.
  EXPECT_EQ(vkfntb("T.anything"), t);
  EXPECT_EQ(vkfntb("T"), -1);
  EXPECT_EQ(vkfntb("TT.a"), -1);  // TT is no table
  EXPECT_EQ(vkfntb(".a"), -1);
  int column = 99;
  EXPECT_EQ(vkfntbel(sh->vaiiay[b].name, &column), t);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(vkfntbel(sh->vaii[h].name, &column), -1);  // a header
  // This lookup takes in the headers, and the column it gives counts across both parts: a 0, b 1,
  // T.g 2, T.h 3.
  EXPECT_EQ(vkfntbhdel(sh->vaii[h].name, &column), t);
  EXPECT_EQ(column, 3);
  // The match is by address and not by text, so a caller has to pass the name inside the record.
  char copy[] = "T.a";  // same text, not the record
  EXPECT_EQ(vkfntbel(copy, &column), -1);
  EXPECT_EQ(vkfntbelna("T.b", &column), t);
  EXPECT_EQ(column, 1);
  // The table is found although the element is not: the result is the table's index and only the
  // column is -1. Callers must check both.
  EXPECT_EQ(vkfntbelna("T.x", &column), t);
  EXPECT_EQ(column, -1);
  EXPECT_EQ(vkfntbelna("Q.x", &column), -1);
}

// ---- start-up

TEST_F(NameTableTest, StartupFillsEveryKindAndCountsMismatches) {
  const char* commands[] = {"zap", "alpha", ""};
  const char* functions[] = {"Abs", ""};
  const char* controls[] = {"if", "endif", ""};
  const char* ariths[] = {"=", "+=", ""};
  const char* bools[] = {"no", "yes"};
  // The last slot of this list and of the function list stays null, while the control and
  // arithmetic lists end with an empty string. The two logical words have no end mark.
  sh->commandWords = static_cast<char**>(calloc(3, sizeof(char*)));
  for (int i = 0; i < 2; i++) sh->commandWords[i] = strdup(commands[i]);
  sh->functionWords = static_cast<char**>(calloc(2, sizeof(char*)));
  sh->functionWords[0] = strdup(functions[0]);
  sh->controlWords = controls;
  sh->arithWords = ariths;
  sh->boolWords = bools;
  sh->nIntegers = 1;
  strcpy(sh->vaii[0].name, "count");
  sh->nSequences = 2;
  strcpy(sh->vase[1].name, "seq");  // slot 0 is an empty (deleted) sequence
  testing::internal::CaptureStderr();
  // The mismatch is reported, but start-up still succeeds and fills the table.
  EXPECT_EQ(itimshob(), 1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("[1354] vek-absurd in itimshob"));
  // 2 commands, 1 function, 2 controls, 2 arithmetic words, 1 integer, 1 sequence and 2 logical
  // words make 11. The nameless sequence slot gets no entry.
  EXPECT_EQ(sh->nNames, 11);
  expectConsistent();
  int index = -1;
  EXPECT_EQ(fnimna("zap", &index), WD_COMMAND);
  // The index is the place in the word list, not in the sorted table: zap is 0 although alpha
  // sorts before it.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(fnimna("alpha", &index), WD_COMMAND);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(fnimna("Abs", &index), WD_FUNCTION);
  EXPECT_EQ(fnimna("endif", &index), WD_CONTROL);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(fnimna("+=", &index), WD_ARITH);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(fnimna("count", &index), WD_INTEGER);
  EXPECT_EQ(fnimna("seq", &index), WD_SEQUENCE);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(fnimna("yes", &index), WD_LOGCONST);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(fnimna("no", &index), WD_LOGCONST);
  EXPECT_EQ(index, 0);
  // Room is left for at least twice the 11 names entered.
  EXPECT_GE(sh->capNames, 22);
}

// A shell made by the real start-up: the whole vocabulary, the system
// variables and the settings tables.
class StartedShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "nametable_home";
    // The result is not checked, as the directory may be there already from an earlier test. The
    // variables are set before the shell is created, so start-up sees this directory as its home.
    mkdir(dir_.c_str(), 0700);
    setenv("HOME", dir_.c_str(), 1);
    setenv("TMPDIR", dir_.c_str(), 1);
    ASSERT_EQ(createShell(), 1);
    sh->embedded = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int ok = vkit();
    // Both captures end before the assertion, so a failed start can print what the shell said.
    startOut_ = testing::internal::GetCapturedStdout() +
                testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << startOut_;
  }
  void TearDown() override { deleteShell(); }
  std::string dir_, startOut_;
};

TEST_F(StartedShellTest, VocabularyAndVariablesAreFound) {
  // Stops at the first pair out of order, because the lookups below rely on a sorted table.
  for (int i = 1; i < sh->nNames; i++)
    ASSERT_LE(ceimshob(&sh->vkshob[i - 1], &sh->vkshob[i]), 0) << i;
  struct Case {
    const char* name;
    int type, index;
  } cases[] = {{"alias", WD_COMMAND, 66}, {"xplor", WD_COMMAND, 321},
               {"Abs", WD_FUNCTION, 0},   {"Xyz", WD_FUNCTION, 191},
               {"endfor", WD_CONTROL, 6}, {"//=", WD_ARITH, 5},
               {"yes", WD_LOGCONST, 1},   {"no", WD_LOGCONST, 0}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(fnimna(c.name, &index), c.type) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  int type = 0;
  const S_VAII* timeout = static_cast<const S_VAII*>(fnimnaValue("HTTP.timeout", &type));
  ASSERT_NE(timeout, nullptr);
  EXPECT_EQ(type, WD_INTEGER);
  EXPECT_EQ(timeout->value, 1000);
  EXPECT_EQ(fnimna("as_out", nullptr), WD_ASELECTION);
  EXPECT_EQ(fnimna("as_save", nullptr), 42);
}

TEST_F(StartedShellTest, SettingsTableHoldsEveryElementOfItsCategory) {
  // Any text after the dot would do, since only the table's name is looked up.
  int t = vkfntb("HTTP.x");
  ASSERT_GE(t, 0);
  const S_VATB& http = sh->vatb[t];
  // Counted by going through the whole name table, independently of how the table variable was
  // assembled.
  int expected = 0;
  for (int i = 0; i < sh->nNames; i++)
    if (strncmp(sh->vkshob[i].name, "HTTP.", 5) == 0) expected++;
  // Guards the checks below: with no or few HTTP names they would hold without showing much.
  EXPECT_GT(expected, 5);
  EXPECT_EQ(http.nCol + http.nHeader, expected);
  for (int i = 0; i < expected; i++)
    EXPECT_EQ(strncmp(static_cast<const char*>(http.tb[i]), "HTTP.", 5), 0);
  int column = -1;
  // The record pointer doubles as the address of its name, which this lookup compares with the
  // table's slots.
  EXPECT_EQ(vkfntbhdel(static_cast<const char*>(fnimnaValue("HTTP.timeout", nullptr)), &column), t);
}

}  // namespace nametable_test
