// Tests of deleting one variable: store compaction with repaired names,
// command words, macro bindings and table columns; the protection rules;
// sequence holes; the per-kind refusals; aliases; element deletions; what
// the window is told when a shown graphics object, map, image array or
// pair-distance set goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/displaycalls.h"
#include "tests/engine/testshell.h"

namespace vardelete_test {

using testshell::drain;
using testshell::errorsOf;

// Fills the shell's stores with small named records, deletes them through the dt functions and
// checks what everything else that pointed into those stores sees afterwards. Most stores are
// compact arrays, so a deletion shifts later records down; command words, macro bindings, table
// columns and the current table must then point to the new places. The helpers here create
// records, build a command by hand and look values up by name. An index or record address kept by
// a test describes a place, not a variable, so after a deletion it may refer to the next record.
// The later fixture adds an active window and recorded display calls.
class VarDelete : public testshell::ShellOutputTest {
protected:
  // The type check precedes the write, so a name that is missing or not a logical is never written
  // through. The fatal assertion leaves only this helper, not the calling test.
  void setLogical(const char* name, bool on) {
    int type = WD_UNKNOWN;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    v->value = on ? 1 : 0;
  }
  // The returned index stays valid until a record before it in the same compacted store is
  // deleted.
  int make(const char* name, int type) {
    int index = -1;
    EXPECT_EQ(nwshva(name, type, &index), 1) << name;
    return index;
  }
  // Records made one after the other take adjacent places, which is why the tests can address the
  // second and third as a + 1 and a + 2.
  int integer(const char* name, long long value) {
    int i = make(name, WD_INTEGER);
    sh->vaii[i].value = value;
    return i;
  }
  // Links n words of the pool as the current command.
  S_CMWD* command(int n) {
    S_CMWD* w = sh->wordPool;
    for (int i = 0; i < n; i++) {
      // Each word is reset before linking, so nothing survives from earlier use of the pool. With
      // n = 3 the prev links are null, w[0], w[1] and the next links are w[1], w[2], null.
      w[i] = S_CMWD{};
      w[i].prev = i ? &w[i - 1] : nullptr;
      w[i].next = i + 1 < n ? &w[i + 1] : nullptr;
    }
    sh->wordCount = n;
    sh->command = w;
    return w;
  }
  // Searches by name on every call, so it finds a record wherever a deletion has moved it.
  int valueOf(const char* name) {
    int index = -1;
    EXPECT_EQ(fnimna(name, &index), WD_INTEGER) << name;
    return static_cast<int>(sh->vaii[index].value);
  }
};

// Of the places a, a + 1 and a + 2 the middle one goes: del_a stays, and del_c moves from a + 2 to
// a + 1 with its value and name.
TEST_F(VarDelete, MiddleRecordMovesTheTailDown) {
  int a = integer("del_a", 1);
  integer("del_b", 2);
  integer("del_c", 3);
  int before = sh->nIntegers;
  ASSERT_EQ(dtInteger(a + 1), 1);
  EXPECT_EQ(sh->nIntegers, before - 1);
  EXPECT_EQ(fnimna("del_b", nullptr), WD_UNKNOWN);
  EXPECT_EQ(valueOf("del_a"), 1);
  EXPECT_EQ(valueOf("del_c"), 3);
  int index = -1;
  fnimna("del_c", &index);
  EXPECT_EQ(index, a + 1);
  // The vacated last record is empty.
  EXPECT_EQ(sh->vaii[before - 1].name[0], '\0');
}

// The command word refers to the record before the deleted one. Its address must come through
// unchanged, since no record follows that could move.
TEST_F(VarDelete, LastRecordMovesNothing) {
  int a = integer("del_a", 1);
  int b = integer("del_b", 2);
  S_CMWD* w = command(2);
  w[1].type = WD_INTCONST;
  w[1].value = &sh->vaii[a];
  ASSERT_EQ(dtInteger(b), 1);
  EXPECT_EQ(w[1].value, &sh->vaii[a]);
  EXPECT_EQ(valueOf("del_a"), 1);
  // The hand-built words are taken off the shell again before the fixture is torn down.
  sh->wordCount = 0;
  sh->command = nullptr;
}

// Deleting place a unlinks w[1], whose record is gone, and lowers the other addresses by one
// record: w[2] goes from a + 2 to a + 1 and w[3] from a + 1 to a. Both type codes of an integer
// word have to be followed.
TEST_F(VarDelete, CommandWordsFollowTheirRecords) {
  int a = integer("del_a", 1);
  integer("del_b", 2);
  integer("del_c", 3);
  S_CMWD* w = command(4);
  w[0].type = WD_COMMAND;
  w[1].type = WD_INTCONST;          // the record to delete
  w[1].value = &sh->vaii[a];
  w[2].type = WD_INTCONST;          // a later record
  w[2].value = &sh->vaii[a + 2];
  w[3].type = WD_INTEGER;           // an indexed word keeps the odd code
  w[3].value = &sh->vaii[a + 1];
  ASSERT_EQ(dtInteger(a), 1);
  EXPECT_EQ(w[0].next, &w[2]);
  EXPECT_EQ(w[2].prev, &w[0]);
  EXPECT_EQ(w[2].value, &sh->vaii[a + 1]);
  EXPECT_STREQ(static_cast<S_VAII*>(w[2].value)->name, "del_c");
  EXPECT_STREQ(static_cast<S_VAII*>(w[3].value)->name, "del_b");
  sh->wordCount = 0;
  sh->command = nullptr;
}

// After the deletion del_b occupies place a. If the second word stayed linked with its old
// address, a command working through its words would delete del_b as well, so one call must unlink
// both.
TEST_F(VarDelete, NameTwiceInOneCommandIsDeletedOnce) {
  int a = integer("del_a", 1);
  integer("del_b", 2);
  S_CMWD* w = command(3);
  w[0].type = WD_COMMAND;
  for (int i = 1; i < 3; i++) {
    w[i].type = WD_INTCONST;
    w[i].value = &sh->vaii[a];
  }
  int before = sh->nIntegers;
  // Address and type are passed as the word holds them, the way a word-driven deletion addresses
  // its record.
  ASSERT_EQ(dtAll(w[1].value, w[1].type), 1);
  EXPECT_EQ(w[0].next, nullptr);  // both words referred to the record
  EXPECT_EQ(sh->nIntegers, before - 1);
  EXPECT_EQ(valueOf("del_b"), 2);
  sh->wordCount = 0;
  sh->command = nullptr;
}

// A constant from scratch memory has the same type code as a stored integer, but its address lies
// outside the store. The repair must therefore go by address range and leave both the pointer and
// the link alone.
TEST_F(VarDelete, ScratchValuesAreNotStoredVariables) {
  int a = integer("del_a", 1);
  integer("del_b", 2);
  S_CMWD* w = command(2);
  S_VAII* constant = static_cast<S_VAII*>(banew0(sizeof(S_VAII)));
  ASSERT_NE(constant, nullptr);
  w[1].type = WD_INTCONST;
  w[1].value = constant;
  ASSERT_EQ(dtInteger(a), 1);
  EXPECT_EQ(w[1].value, constant);
  EXPECT_EQ(w[0].next, &w[1]);
  sh->wordCount = 0;
  sh->command = nullptr;
}

// Three bindings cover the three outcomes: the one to the deleted record loses its pointer and its
// lowest flag bit, the one to a later record moves from a + 2 to a + 1, and the one with a string
// type stays as it is although its address lies among the integers.
TEST_F(VarDelete, MacroBindingsFollowAndLoseTheirRecords) {
  int a = integer("del_a", 1);
  integer("del_b", 2);
  integer("del_c", 3);
  S_FLOWLEVEL& L = sh->levels[1];
  L.kind = FLOW_MACRO_BODY;
  L.bindings = static_cast<S_MAVAAK*>(calloc(3, sizeof(S_MAVAAK)));
  L.nBindings = 3;
  L.bindings[0] = {"x", 2, WD_INTCONST, 1, &sh->vaii[a]};
  L.bindings[1] = {"", 2, WD_INTCONST, 1, &sh->vaii[a + 2]};  // kept its name
  L.bindings[2] = {"s", 2, WD_STRCONST, 0, &sh->vaii[a + 1]};  // another kind
  sh->levelDepth = 1;
  ASSERT_EQ(dtInteger(a), 1);
  EXPECT_EQ(L.bindings[0].variable, nullptr);
  EXPECT_EQ(L.bindings[0].bindFlags & 1, 0);
  EXPECT_EQ(L.bindings[1].variable, &sh->vaii[a + 1]);
  EXPECT_STREQ(static_cast<S_VAII*>(L.bindings[1].variable)->name, "del_c");
  EXPECT_EQ(L.bindings[2].variable, &sh->vaii[a + 1]);
  sh->levelDepth = 0;
}

// Refusing a system variable is not a failure: the call returns 1, the count stays, and the
// warning appears only while l_warn is on.
TEST_F(VarDelete, SystemVariableIsRefused) {
  // Place 0 is a system record only if the shell has some, so the test stops here otherwise.
  ASSERT_GT(sh->nSysIntegers, 0);
  int before = sh->nIntegers;
  std::string name = sh->vaii[0].name;
  for (bool warn : {false, true}) {
    setLogical("l_warn", warn);
    // Discards earlier output, because the text is compared for equality below rather than
    // searched.
    drain(err);
    EXPECT_EQ(dtInteger(0), 1);
    EXPECT_EQ(sh->nIntegers, before);
    std::string text = drain(err) + drain(out);
    std::string expected = warn ? " Warning> [1093] " + name + ": can not delete a system variable\n" : "";
    EXPECT_EQ(text, expected) << warn;
  }
  // The protected bit makes a user record a system variable.
  int p = integer("del_p", 1);
  sh->vaii[p].flags |= VA_PROTECTED;
  EXPECT_EQ(dtInteger(p), 1);
  EXPECT_EQ(valueOf("del_p"), 1);
}

// Inside a function only the function's own variables can be deleted; an outer one is skipped with
// a warning and a result of 1.
TEST_F(VarDelete, EnclosingVariableStaysInsideFunction) {
  // Made before macroLevel is raised, so it belongs to the level outside the function. Creating it
  // after the next lines would make it local and deletable.
  int g = integer("del_g", 1);
  setLogical("l_warn", true);
  sh->macroLevel = 3;
  sh->innermostMacro = 1;
  sh->levels[1].macroFlags = 1;
  int local = integer("del_local", 2);
  drain(err);
  EXPECT_EQ(dtInteger(g), 1);
  EXPECT_EQ(drain(err), " Warning> skipping global variable 'del_g' deletion inside function\n");
  EXPECT_EQ(valueOf("del_g"), 1);
  EXPECT_EQ(dtInteger(local), 1);
  EXPECT_EQ(fnimna("del_local", nullptr), WD_UNKNOWN);
  // The simulated function call is undone so that the teardown starts from the outermost level
  // again.
  sh->macroLevel = 0;
  sh->innermostMacro = 0;
  sh->levels[1].macroFlags = 0;
}

// One string owns two heap texts, the other points to the shell's shared empty text. Freeing the
// shared one would break every other holder of that pointer.
TEST_F(VarDelete, StringsFreeTheirTextsButNotTheSharedEmptyOne) {
  int s = make("del_s", WD_STRING);
  sh->vast[s].vu = msncpy("text", -1);
  sh->vast[s].aux = msncpy("aux", -1);
  int e = make("del_e", WD_STRING);
  sh->vast[e].vu = const_cast<char*>(sh->emptyText);
  // The later record goes first: deleting s would shift this one down and make the index e stale.
  EXPECT_EQ(dtString(e), 1);
  EXPECT_EQ(dtString(s), 1);  // the leak checker sees both texts freed
  EXPECT_EQ(fnimna("del_s", nullptr), WD_UNKNOWN);
}

// Unlike the integer store, this one is not compacted: a deleted record becomes a nameless hole,
// later indexes stay valid, and the count shrinks only when the end of the store is empty.
TEST_F(VarDelete, SequencesLeaveHolesThatAreReused) {
  int a = make("del_sa", WD_SEQUENCE);
  int b = make("del_sb", WD_SEQUENCE);
  int c = make("del_sc", WD_SEQUENCE);
  sh->vase[b].se = msncpy("ACD", -1);
  sh->vase[b].length = 3;
  ASSERT_EQ(dtSequence(b), 1);
  EXPECT_EQ(sh->vase[b].name[0], '\0');
  EXPECT_EQ(sh->vase[b].se, nullptr);
  EXPECT_EQ(sh->nSequences, c + 1);
  int index = -1;
  EXPECT_EQ(fnimna("del_sc", &index), WD_SEQUENCE);
  EXPECT_EQ(index, c);  // no record moved
  EXPECT_EQ(dtSequence(b), 1);  // a hole is left alone
  // A full store hands out the hole.
  int saved = sh->MnSequences;
  // Setting the capacity to the current count leaves no room at the end, so the new sequence has
  // to take the hole at b.
  sh->MnSequences = sh->nSequences;
  EXPECT_EQ(make("del_sd", WD_SEQUENCE), b);
  sh->MnSequences = saved;
  ASSERT_EQ(dtSequence(b), 1);
  // Holes at the end leave the count.
  ASSERT_EQ(dtSequence(c), 1);
  // With b already a hole, deleting c empties two places at the end, and the count drops past
  // both, from c + 1 to a + 1.
  EXPECT_EQ(sh->nSequences, a + 1);
  EXPECT_NE(errorsOf([] { dtSequence(-1); }).find("[1103] vek-absurd in dtSequence"), std::string::npos);
}

// These cases are real failures, with a result of 0 and a numbered message, in contrast to
// protected variables, which are skipped with a result of 1.
TEST_F(VarDelete, RefusalsAndRangeErrorsOfSpecialKinds) {
  // Guarantees that place 2 exists, since its name is read next and becomes part of an expected
  // message.
  ASSERT_GE(sh->nAtomSelections, 3);
  std::string name2 = sh->vaslat[2].name;
  // The operations are plain function pointers, so the lambdas cannot capture anything; values
  // found at run time can only go into the message.
  struct Case { int (*op)(); std::string message; };
  const Case cases[] = {
      {[] { return dtAselect(2); }, "[1108] can not delete  " + name2},
      {[] { return dtAselect(999); }, "[1109] dtAselect> vek-absurd"},
      {[] { return dtVselect(999); }, "[1110] dtVselect> vek-absurd"},
      {[] { return dtProfile(-1); }, "[1105] dtProfile> vek-absurd"},
      {[] { return dtAlignment(999999); }, "[1104] vek-absurd in dtAlignment"},
      {[] { return dtAll(sh, 42); }, "[1088] vek-absurd in dtAll"},
      {[] { return kmvali(sh->vaii, -1, WD_INTEGER, 0, sizeof(S_VAII)); },
       "[1115] wrong delete command: two arguments are identical"},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the 0 checked below came from the call.
    int result = -1;
    std::string text = errorsOf([&] { result = c.op(); });
    EXPECT_EQ(result, 0) << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
  if (sh->nSysPreferences > 0) {
    std::string text = errorsOf([] { EXPECT_EQ(dtPreference(0), 0); });
    EXPECT_NE(text.find("[1099]"), std::string::npos);
  }
}

// Deletion by address accepts a null pointer as nothing to do, and keeps a system record without a
// warning. None of the calls may write to the error stream.
TEST_F(VarDelete, DeleteByAddress) {
  drain(err);
  EXPECT_EQ(dtAll(nullptr, WD_INTEGER), 1);
  int before = sh->nIntegers;
  EXPECT_EQ(dtAll(&sh->vaii[0], WD_INTEGER), 1);  // system record: silently kept
  EXPECT_EQ(sh->nIntegers, before);
  int r = make("del_r", WD_REAL);
  EXPECT_EQ(dtAll(&sh->vadb[r], WD_REALCONST), 1);  // either code of the pair
  EXPECT_EQ(fnimna("del_r", nullptr), WD_UNKNOWN);
  EXPECT_EQ(drain(err), "");
}

TEST_F(VarDelete, SelectionsAndInfoLine) {
  int s = make("del_sel", WD_ASELECTION);
  setLogical("l_info", true);
  // Clears the output collected so far, so the line found below must come from this deletion.
  drain(out);
  EXPECT_EQ(dtAselect(s), 1);
  EXPECT_NE(drain(out).find(" Info> named selection 'del_sel' deleted\n"), std::string::npos);
  EXPECT_EQ(fnimna("del_sel", nullptr), WD_UNKNOWN);
}

// The whole first word has to match: "zqx" does not find the alias "zq", whereas "zq  further
// words" does, and a blank argument names no alias.
TEST_F(VarDelete, Aliases) {
  ASSERT_NE(sh->aliases, nullptr);
  int n = sh->nAliases;
  // The new alias is written into the first free place behind the existing ones and becomes
  // visible only when nAliases is raised.
  S_ALIAS& a = sh->aliases[n];
  strcpy(a.name, "zq");
  a.nameLength = 2;
  a.text = msncpy("list", -1);
  sh->nAliases = n + 1;
  std::string text = errorsOf([] { EXPECT_EQ(dtAlias("zqx"), 0); });
  EXPECT_NE(text.find("[1918] can not find alias name \"zqx\""), std::string::npos);
  EXPECT_EQ(dtAlias("zq  further words"), 1);
  EXPECT_EQ(sh->nAliases, n);
  text = errorsOf([] { EXPECT_EQ(dtAlias(" "), 0); });
  EXPECT_NE(text.find("[1917] what alias are you talking about?"), std::string::npos);
}

// A table of the given columns (record, first code) with nCol arrays.
void setColumns(S_VATB* t, std::vector<std::pair<void*, int>> columns, int nCol) {
  // The list holds the array columns first and the header values after them. Three entries with
  // nCol = 2 therefore give two arrays and one header.
  int n = static_cast<int>(columns.size());
  t->tb = static_cast<void**>(calloc(n, sizeof(void*)));
  t->tbty = static_cast<int*>(calloc(n, sizeof(int)));
  for (int i = 0; i < n; i++) {
    t->tb[i] = columns[i].first;
    t->tbty[i] = columns[i].second;
  }
  t->nCol = nCol;
  t->nHeader = n - nCol;
}

// Gives the record n zeroed elements on the heap. The returned pointer names a place in the store,
// so after a deletion it may show another array.
S_VAIIAY* iarray(int index, int n) {
  S_VAIIAY* a = &sh->vaiiay[index];
  a->pt = static_cast<int*>(calloc(n, sizeof(int)));
  a->size = n;
  return a;
}

// Deleting a column must update both the store and the table's own list. The row count follows the
// arrays that remain: 5 with both, 3 once the five-element array is gone, 0 without arrays, when
// the row mask is released too.
TEST_F(VarDelete, TableColumnsLeaveTheirTable) {
  int t = make("tdel", WD_TABLE);
  int c1 = make("tdel.a", WD_IARRAY);
  int c2 = make("tdel.b", WD_IARRAY);
  int h = make("tdel.h", WD_INTEGER);
  iarray(c1, 5);
  iarray(c2, 3);
  S_VATB* tb = &sh->vatb[t];
  setColumns(tb, {{&sh->vaiiay[c1], WD_IARRAYCONST}, {&sh->vaiiay[c2], WD_IARRAYCONST},
                  {&sh->vaii[h], WD_INTCONST}}, 2);
  tb->nRow = 5;
  tb->ms = static_cast<int*>(calloc(5, sizeof(int)));
  // tdel.b moves into the place of tdel.a, so the table entry for it must change from c2 to c1,
  // and the later call with c1 deletes tdel.b.
  ASSERT_EQ(dtIarray(c1), 1);
  ASSERT_EQ(tb->nCol, 1);
  EXPECT_EQ(tb->tb[0], &sh->vaiiay[c1]);  // tdel.b moved into the slot
  EXPECT_STREQ(static_cast<S_VAANY*>(tb->tb[0])->name, "tdel.b");
  EXPECT_EQ(tb->nRow, 3);
  EXPECT_TRUE(tb->flags & VA_MODIFIED);
  ASSERT_EQ(dtInteger(h), 1);  // a header: the row count stays
  EXPECT_EQ(tb->nHeader, 0);
  EXPECT_EQ(tb->nRow, 3);
  ASSERT_EQ(dtIarray(c1), 1);  // the only array column
  EXPECT_EQ(tb->nCol, 0);
  EXPECT_EQ(tb->nRow, 0);
  EXPECT_EQ(tb->ms, nullptr);
}

// The column array disappears with its table. Because tone lies before ttwo, the current table's
// record moves down one place, and currentTable has to follow it.
TEST_F(VarDelete, TableDeletionTakesItsColumnsAndMovesCurrent) {
  int t1 = make("tone", WD_TABLE);
  int c = make("tone.a", WD_IARRAY);
  iarray(c, 2);
  setColumns(&sh->vatb[t1], {{&sh->vaiiay[c], WD_IARRAYCONST}}, 1);
  int t2 = make("ttwo", WD_TABLE);
  ASSERT_EQ(sh->currentTable, &sh->vatb[t2]);
  int arrays = sh->nIarrays;
  ASSERT_EQ(dtTable(t1, 1), 1);
  EXPECT_EQ(sh->nIarrays, arrays - 1);
  EXPECT_EQ(fnimna("tone.a", nullptr), WD_UNKNOWN);
  EXPECT_EQ(sh->currentTable, &sh->vatb[sh->nTables - 1]);
  EXPECT_STREQ(sh->currentTable->name, "ttwo");
}

// An index outside the array changes nothing and still returns 1.
TEST_F(VarDelete, ArrayElements) {
  int i = make("del_ia", WD_IARRAY);
  S_VAIIAY* a = iarray(i, 4);
  for (int k = 0; k < 4; k++) a->pt[k] = 10 * k;
  struct Case { int element; std::vector<int> left; };
  // The cases build on each other: removing element 1 leaves 0, 20, 30; removing element 2 of that
  // leaves 0, 20; removing element 0 leaves 20.
  const Case cases[] = {{-1, {0, 10, 20, 30}}, {4, {0, 10, 20, 30}}, {1, {0, 20, 30}},
                        {2, {0, 20}}, {0, {20}}};
  for (const Case& c : cases) {
    EXPECT_EQ(dtIarrayElement(i, c.element), 1);
    EXPECT_EQ(std::vector<int>(a->pt, a->pt + a->size), c.left) << c.element;
  }
  int r = make("del_ra", WD_RARRAY);
  S_VADBAY* d = &sh->vadbay[r];
  d->pt = static_cast<double*>(calloc(3, sizeof(double)));
  d->spec = static_cast<unsigned char*>(calloc(3, 1));
  d->size = 3;
  // Value and special code sit in two parallel arrays. After element 0 goes, both must have moved
  // from place 2 to place 1, or the code would mark the wrong number.
  d->pt[2] = 2.5;
  d->spec[2] = DB_ND;
  EXPECT_EQ(dtRarrayElement(r, 0), 1);
  ASSERT_EQ(d->size, 2);
  EXPECT_EQ(d->pt[1], 2.5);
  EXPECT_EQ(d->spec[1], DB_ND);
}

// A list of elements is accepted only as a whole: it must be strictly increasing and inside the
// array, otherwise nothing is removed and the result is still 1. The indexes refer to the array
// before the deletion, so 0, 2, 4 of "abcde" leaves "bd".
TEST_F(VarDelete, StringArrayElements) {
  int s = make("del_sa", WD_SARRAY);
  S_VASTAY* a = &sh->vastay[s];
  const char* texts[] = {"a", "b", "c", "d", "e"};
  a->pt = static_cast<char**>(calloc(5, sizeof(char*)));
  for (int k = 0; k < 5; k++) a->pt[k] = msncpy(texts[k], -1);
  a->size = 5;
  auto content = [&] {
    std::string t;
    for (int k = 0; k < a->size; k++) t += a->pt[k];
    return t;
  };
  struct Case { std::vector<int> list; const char* left; };
  const Case cases[] = {
      {{1, 1}, "abcde"},   // not strictly increasing
      {{3, 1}, "abcde"},
      {{0, 5}, "abcde"},   // outside the array
      {{}, "abcde"},       // nothing listed
      {{0, 2, 4}, "bd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dtSarrayElements(s, static_cast<int>(c.list.size()), c.list.data()), 1);
    EXPECT_EQ(content(), c.left);
  }
  EXPECT_TRUE(a->flags & VA_MODIFIED);
  // Cleared so that the check below proves that deleting a single element sets the flag itself.
  a->flags = 0;
  EXPECT_EQ(dtSarrayElement(s, 0), 1);
  EXPECT_EQ(content(), "d");
  EXPECT_TRUE(a->flags & VA_MODIFIED);
  // System arrays are protected element by element as well.
  if (sh->nSysSarrays > 0 && sh->vastay[0].size > 0) {
    int size = sh->vastay[0].size;
    EXPECT_EQ(dtSarrayElement(0, 0), 1);
    EXPECT_EQ(sh->vastay[0].size, size);
  }
}

// Deletions while a graphics window is (or is not) active: the display
// calls are recorded, none happens before the deletion.
class DeleteShown : public VarDelete {
protected:
  // The window is switched on only after the base setup, and the record of display calls is then
  // emptied, so each test starts with an empty list.
  void SetUp() override {
    VarDelete::SetUp();
    if (HasFatalFailure()) return;
    sh->graphicsActive = 1;
    displaycalls::reset();
  }
  void TearDown() override {
    displaycalls::reset();
    // The window is marked inactive before the base teardown runs; sh may be null here.
    if (sh) sh->graphicsActive = 0;
    VarDelete::TearDown();
  }
};

// Each row runs twice, first through dtGrobNoRedraw, then through dtGrob. Both report whether the
// object was shown, but only dtGrob with an active window draws and marks the remaining objects
// for recompiling. Smooth or edited bits alone do not count as shown.
TEST_F(DeleteShown, AGraphicsObjectOnScreenRedrawsOnceAndTheOthersAreRecompiled) {
  const struct {
    unsigned display;
    int active;
    bool redraw;  // through dtGrob
    int shown;
  } cases[] = {
      {GROB_WIRE, 1, true, 1},        {GROB_SOLID | GROB_SMOOTH, 1, true, 1}, {GROB_DOTS, 1, true, 1},
      {0, 1, false, 0},               {GROB_SMOOTH | GROB_EDITED, 1, false, 0},
      {GROB_WIRE, 0, false, 1},  // no window: told, not drawn
  };
  for (const auto& c : cases) {
    for (int redraws = 0; redraws < 2; redraws++) {
      make("del_g1", WD_GROB);
      int index = make("del_g2", WD_GROB);
      make("del_g3", WD_GROB);
      sh->vagrob[index].display[0] = c.display;
      sh->graphicsActive = static_cast<unsigned char>(c.active);
      displaycalls::reset();
      // Neither 0 nor 1, so a call that leaves the argument unset is noticed.
      int shown = -1;
      EXPECT_EQ(redraws ? dtGrob(index, &shown) : dtGrobNoRedraw(index, &shown), 1);
      EXPECT_EQ(shown, c.shown) << std::hex << c.display;
      const bool drawn = redraws && c.redraw;
      EXPECT_EQ(displaycalls::calls, drawn ? "lists f7fff;redraw;" : "") << std::hex << c.display << " " << redraws;
      // The object that moved into the deleted place needs lists of its own
      // number; so does every other one.
      for (const char* name : {"del_g1", "del_g3"}) {
        int i = -1;
        ASSERT_EQ(fnimna(name, &i), WD_GROB) << name;
        EXPECT_EQ((sh->vagrob[i].display[0] & GROB_RECOMPILE) != 0, drawn) << name;
        // Also clears the neighbours away so that the next round can create the same names; the
        // null argument shows that the shown result is optional.
        EXPECT_EQ(dtGrobNoRedraw(i, nullptr), 1);
      }
    }
  }
}

// The edited bit decides, not whether the object is drawn: an edited object switches the box off
// even without a wire display, while a wire object that is not edited leaves it on.
TEST_F(DeleteShown, TheObjectTheBoxSurroundsTakesTheBoxAlong) {
  const struct {
    unsigned display;
    unsigned char boxOn, boxAfter;
  } cases[] = {{GROB_EDITED | GROB_WIRE, 1, 0}, {GROB_EDITED, 1, 0}, {GROB_WIRE, 1, 1}, {GROB_EDITED, 0, 0}};
  for (const auto& c : cases) {
    int index = make("del_boxed", WD_GROB);
    sh->vagrob[index].display[0] = c.display;
    sh->ext->boxOn = c.boxOn;
    EXPECT_EQ(dtGrobNoRedraw(index, nullptr), 1);
    EXPECT_EQ(sh->ext->boxOn, c.boxAfter) << std::hex << c.display << " " << int(c.boxOn);
  }
}

// The kind of item selects the refresh: images redo the background, 3D labels one group of lists,
// and sequences nothing. Without an active window no call is made.
TEST_F(DeleteShown, ImageArraysRefreshTheBackgroundAndDistanceSetsTheirLists) {
  const struct {
    int itemKind;
    int active;
    const char* calls;
  } cases[] = {
      {PT_IMAGE, 1, "background;redraw;"}, {PT_LABEL3D, 1, "lists 1000;redraw;"}, {PT_IMAGE, 0, ""},
      {PT_LABEL3D, 0, ""},                 {PT_SEQUENCE, 1, ""},
  };
  for (const auto& c : cases) {
    int index = make("del_p", WD_PARRAY);
    sh->vaptay[index].itemKind = c.itemKind;
    sh->graphicsActive = static_cast<unsigned char>(c.active);
    // The refresh looks at the arrays that remain: this one is gone.
    int arraysAtRefresh = -1;
    // Runs during the redraw and notes the count at that moment, which must already be one lower.
    displaycalls::atRedraw = [&] { arraysAtRefresh = sh->nParrays; };
    const int before = sh->nParrays;
    EXPECT_EQ(dtParray(index), 1);
    EXPECT_EQ(displaycalls::calls, c.calls) << c.itemKind << " " << c.active;
    if (*c.calls) {
      EXPECT_EQ(arraysAtRefresh, before - 1);
    }
    displaycalls::reset();
  }
}

// The order is the reverse of that for image arrays: the map is switched off and redrawn while its
// record still exists, and removed afterwards. Only rows with bit 0x800 and an active window
// expect the redraw; 0x1 alone does not.
TEST_F(DeleteShown, AShownMapIsUndisplayedBeforeItGoes) {
  const struct {
    unsigned dsw0;
    int active;
    const char* calls;
  } cases[] = {{0x800, 1, "redraw;"}, {0x800 | 0x1, 1, "redraw;"}, {0x1, 1, ""}, {0, 1, ""}, {0x800, 0, ""}};
  for (const auto& c : cases) {
    int index = make("del_m", WD_MAP);
    sh->vamp[index].dsw[0] = c.dsw0;
    sh->vamp[index].dsw[1] = c.dsw0;
    sh->graphicsActive = static_cast<unsigned char>(c.active);
    // At the redraw the map is still in its store, no longer shown.
    bool present = false;
    // Starts with all bits set, so the comparison with 0 fails if the redraw never looked at the
    // map.
    unsigned shownThen = ~0u;
    displaycalls::atRedraw = [&] {
      int i = -1;
      present = fnimna("del_m", &i) == WD_MAP;
      // The two display words are combined, so the bit left in either of them would be caught.
      if (present) shownThen = (sh->vamp[i].dsw[0] | sh->vamp[i].dsw[1]) & 0x800;
    };
    EXPECT_EQ(dtMap(index), 1);
    EXPECT_EQ(fnimna("del_m", nullptr), WD_UNKNOWN);
    EXPECT_EQ(displaycalls::calls, c.calls) << std::hex << c.dsw0 << " " << c.active;
    if (*c.calls) {
      EXPECT_TRUE(present);
      EXPECT_EQ(shownThen, 0u);
    }
    displaycalls::reset();
  }
}

}  // namespace vardelete_test
