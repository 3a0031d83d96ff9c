// Tests of virtual string arrays: elements read through a small index file
// from one or three database files, in the four entry forms, and every
// refusal of a description or an entry that would divide by zero, seek
// before a file, read outside an entry or overrun the scratch space.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/cmfile.h"
#include "engine/shell/indexdb_services.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vardelete.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vsarray.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/exprvalues.h"
#include "tests/engine/testscript.h"

namespace vsarray_test {

using testscript::Script;
using testscript::ScriptTest;

// One index entry: the combined offset C, the adjustment S, the length L.
struct EntryDef {
  long long c;
  unsigned s, l;
};

class VsarrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    dir = home + "/db/";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  }
  // Big-endian bytes of v in n bytes.
  static std::string be(unsigned long long v, int n) {
    std::string b;
    for (int k = n - 1; k >= 0; k--) b += static_cast<char>((v >> (8 * k)) & 0xff);
    return b;
  }
  // Writes the index file: a header of h bytes, then entries of e bytes in
  // the form of (wide, f).
  void writeIndex(const std::vector<EntryDef>& entries, int e, int h, bool wide, int f) {
    std::string b(static_cast<size_t>(h), 'H');
    for (const EntryDef& d : entries) {
      std::string entry(static_cast<size_t>(e), '\0');
      std::string c = be(static_cast<unsigned long long>(d.c), wide ? 8 : 4);
      entry.replace(0, c.size(), c);
      int unit = wide ? 4 : 2;
      if (f) entry.replace(f, 2 * unit, be(d.s, unit) + be(d.l, unit));
      else entry.replace(6, unit, be(d.l, unit));
      b += entry;
    }
    testshell::writeFile(dir + "x.idx", b);
  }
  // A virtual string array "va" over the database: its view in the
  // array's link (the shell frees it with the array).
  S_VASTAY* view(int entries, int kind, int f) {
    index.indexPath = indexPath.c_str();
    index.fileNames = names;
    index.extension = ".dat";
    dbPathText = dir;
    index.dbPath = dbPathText.c_str();
    db.nEntries = entries;
    db.index = &index;
    S_VASTAY* a = exprvalues::newVariable<S_VASTAY>("va", WD_SARRAY);
    a->size = -1;
    S_DBVIEW* v = NNEW0(S_DBVIEW, 1);
    v->kind = kind;
    v->lengthOffset = f;
    v->db = &db;
    a->link = v;
    return a;
  }
  void describe(int e, int h, bool wide, int n) {
    index.entrySize = e;
    index.headerSize = h;
    index.wide = wide ? 1 : 0;
    index.nFiles = n;
  }
  std::string dir, dbPathText;
  std::string indexPath = "";
  const char* names[3] = {"a", "b", "c"};
  S_DBINDEX index{};
  S_TEXTDB db{};
};

// One database file: the byte offset is C itself.
TEST_F(VsarrayTest, OneDatabaseFile) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", "hello world!");
  writeIndex({{6, 0, 5}, {0, 0, 5}, {11, 0, 1}, {3, 0, 0}}, 8, 4, false, 0);
  describe(8, 4, false, 1);
  view(4, 4, 0);
  const Script scripts[] = {
      {"print va[1] va[2] va[3]\n", "world hello ! \n", nullptr},
      {"print va[4] + \"|\"\n", "| \n", nullptr},  // length 0: the empty string
      {"print va[{3,1,1}]\n", "! world world \n", nullptr},
      {"print va[0]\n", "", "[2191] index 0 of array va out of range [1:4]"},
      {"print va[5]\n", "", "[2191] index 5 of array va out of range [1:4]"},
      {"print va[{1,9}]\n", "", "[2211] -member #2 of index array (index=9) is out of range [1:4]"},
      // A view standing alone is left over.
      {"print va\n", "", "[2140]  virtual array(s) ignored in print va"},
  };
  CHECK_SCRIPTS(scripts);
}

// Three database files: file C mod 3, byte C / 3 + S, in each entry form.
TEST_F(VsarrayTest, ThreeFilesInEveryEntryForm) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", "AAAAaaaa");
  testshell::writeFile(dir + "b.dat", "BBBBbbbb");
  testshell::writeFile(dir + "c.dat", "CCCCcccc");
  struct Form {
    int e, h, f;
    bool wide;
  } forms[] = {{8, 0, 0, false}, {12, 2, 4, false}, {16, 3, 8, true}};
  for (const Form& form : forms) {
    // C = 3 * 1 + k selects file k at byte 1 (+ S).
    std::vector<EntryDef> entries = {{3 + 1, form.f ? 3u : 0u, 2}, {3 + 2, 0, 3}, {3 + 0, 0, 1}, {12 + 1, 0, 1}};
    writeIndex(entries, form.e, form.h, form.wide, form.f);
    describe(form.e, form.h, form.wide, 3);
    view(4, 5, form.f);
    run(form.f ? "print va[1] va[2] va[3] va[4]\n" : "print va[{1,2,3,4}]\n");
    EXPECT_EQ(reported, "") << form.e;
    EXPECT_EQ(printed, form.f ? "bb CCC A b \n" : "BB CCC A b \n") << form.e;
    int kind = WD_UNKNOWN;
    S_VASTAY* old = static_cast<S_VASTAY*>(fnimnaValue("va", &kind));
    ASSERT_EQ(kind, WD_SARRAY);
    free(old->link);
    old->link = nullptr;
    old->size = 0;
    int i = -1;
    ASSERT_EQ(fnimna("va", &i), WD_SARRAY);
    ASSERT_EQ(dtSarray(i), 1);
  }
}

// Wide entries without a length offset keep L at byte 6, over the low
// half of C: such an entry's C has those bits clear.
TEST_F(VsarrayTest, WideEntriesWithTheLengthAtSix) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", std::string(65536, '.') + "xyz");
  writeIndex({{65536, 0, 3}}, 10, 0, true, 0);
  describe(10, 0, true, 1);
  view(1, 4, 0);
  run("print va[1]\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "xyz \n");
}

TEST_F(VsarrayTest, FilesThatCannotBeOpened) {
  indexPath = dir + "missing.idx";
  describe(8, 0, false, 3);
  view(2, 4, 0);
  run("print va[1]\n");
  EXPECT_NE(reported.find("index file \"" + dir + "missing.idx\" not found"), std::string::npos) << reported;
  indexPath = dir + "x.idx";
  index.indexPath = indexPath.c_str();
  writeIndex({{2, 0, 1}, {0, 0, 1}}, 8, 0, false, 0);
  testshell::writeFile(dir + "a.dat", "a");
  run("print va[1]\n");  // file 2: c.dat
  EXPECT_NE(reported.find("database file \"" + dir + "c.dat\" not found"), std::string::npos) << reported;
  run("print va[2]\n");
  EXPECT_EQ(printed, "a \n");
}

// Descriptions and entries from outside are checked before they are used.
TEST_F(VsarrayTest, HostileDescriptionsAndEntries) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", "abc");
  std::string fault = "[2256] while reading index file \"" + dir + "x.idx\" ";
  struct Case {
    const char* what;
    std::vector<EntryDef> entries;
    int e, h, f, n, kind;
    bool wide;
    std::string message;
  } cases[] = {
      {"no database files", {{0, 0, 1}}, 8, 0, 0, 0, 4, false, fault},
      {"negative file count", {{0, 0, 1}}, 8, 0, 0, -3, 4, false, fault},
      {"negative offset", {{0xFFFFFFF0LL, 0, 1}}, 8, 0, 0, 1, 4, false, fault},
      {"negative wide offset", {{-16, 0, 1}}, 10, 0, 0, 1, 4, true, fault},
      {"length field beyond the entry", {{0, 0, 1}}, 6, 0, 0, 1, 4, false, fault},
      {"adjustment beyond the entry", {{0, 0, 1}}, 8, 0, 6, 1, 4, false, fault},
      {"negative length offset", {{0, 0, 1}}, 8, 0, -2, 1, 4, false, fault},
      {"no entry size", {{0, 0, 1}}, 0, 0, 0, 1, 4, false, fault},
      {"negative header", {{0, 0, 1}}, 8, -8, 0, 1, 4, false, fault},
      {"entry beyond the file", {{0, 0, 1}}, 8, 64, 0, 1, 4, false, fault},
      {"wide length beyond the scratch", {{0, 0, 0xFFFFFFF0u}}, 10, 0, 0, 1, 4, true,
       "[2252] out of buffer space in cmpSarrayEqString()"},
      {"view of another kind", {{0, 0, 1}}, 8, 0, 0, 1, 3, false, "[2248] bogus vt sarray type"},
  };
  for (const Case& c : cases) {
    // The file holds sound entries; the description is what is wrong.
    writeIndex(c.entries, c.wide ? 10 : 8, 0, c.wide, 0);
    describe(c.e, c.h, c.wide, c.n);
    S_VASTAY* a = view(1, c.kind, c.f);
    run("print va[1]\n");
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.what << " reported: " << reported;
    EXPECT_EQ(printed, "") << c.what;
    run("print va[{1}]\n");
    EXPECT_FALSE(reported.empty()) << c.what;
    free(a->link);
    a->link = nullptr;
    a->size = 0;
    int i = -1;
    ASSERT_EQ(fnimna("va", &i), WD_SARRAY);
    ASSERT_EQ(dtSarray(i), 1);
  }
}

// A page's script reads no index or database file outside its own files.
TEST_F(VsarrayTest, PageInputReadsOnlyItsOwnFiles) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", "secret");
  writeIndex({{0, 0, 6}}, 8, 0, false, 0);
  describe(8, 0, false, 1);
  view(1, 4, 0);
  run("print va[1]\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
  run("print va[1]\n");
  EXPECT_EQ(printed, "secret \n");
}

}  // namespace vsarray_test
