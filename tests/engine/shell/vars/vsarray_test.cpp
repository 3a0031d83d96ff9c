// Tests of virtual string arrays: the column of an index table read
// through a small index file from one or three database files, in the four
// entry forms, and every refusal of a header or an entry that would divide
// by zero, seek before a file, read outside an entry or overrun the
// scratch space.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vsarray.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"
#include "tests/engine/shell/vars/exprvalues.h"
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
      else entry.replace(wide ? 12 : 6, unit, be(d.l, unit));
      b += entry;
    }
    testshell::writeFile(dir + "x.idx", b);
  }
  // An index table "T" of entries rows over the database, with the
  // virtual string column "T.va" of the field's kind and entry offset f;
  // the table owns its header and the column its descriptor.
  S_VASTAY* view(int entries, int kind, int f) {
    int old = -1;
    if (fnimna("T", &old) == WD_TABLE) dtTable(old, 1);
    VekTable v;
    v.makeInShell(KivString("T"), entries, false);
    S_VATB* t = v.record();
    S_VASTAY* a = t ? v.addSarrayColumn(KivString("va"), -1) : nullptr;
    if (!a) return nullptr;
    for (int i = 0; a->pt && i < a->size; i++) free(a->pt[i]);
    free(a->pt);
    S_IXFD* d = NEW0(S_IXFD);
    snprintf(d->name, sizeof d->name, "va");
    d->kind = kind;
    d->elementSize = kind == 5 ? 8 : 4;
    d->entryOffset = f;
    a->pt = reinterpret_cast<char**>(d);
    a->size = -1;
    S_IXHD* x = NEW0(S_IXHD);
    snprintf(x->indexPath, sizeof x->indexPath, "%s", indexPath.c_str());
    snprintf(x->directory, sizeof x->directory, "%s", dir.c_str());
    snprintf(x->extension, sizeof x->extension, ".dat");
    if (n > 0) {
      x->fileNames = NNEW0(char*, n);
      for (int k = 0; k < n; k++) x->fileNames[k] = strdup(names[k]);
    }
    x->nFiles = n;
    x->entrySize = e;
    x->tableOffset = h;
    x->wide = wide ? 1 : 0;
    t->indexHeader = x;
    t->flags |= TB_OWNS_INDEX;
    header = x;
    return a;
  }
  // The layout of the next table's header: entries of entrySize bytes
  // from tableOffset on, files database files (at most the three names).
  void describe(int entrySize, int tableOffset, bool isWide, int files) {
    e = entrySize;
    h = tableOffset;
    wide = isWide;
    n = files;
  }
  std::string dir;
  std::string indexPath = "";
  const char* names[3] = {"a", "b", "c"};
  S_IXHD* header = nullptr;
  int e = 8, h = 0, n = 1;
  bool wide = false;
};

// One database file: the byte offset is C itself.
TEST_F(VsarrayTest, OneDatabaseFile) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", "hello world!");
  writeIndex({{6, 0, 5}, {0, 0, 5}, {11, 0, 1}, {3, 0, 0}}, 8, 4, false, 0);
  describe(8, 4, false, 1);
  view(4, 4, 0);
  const Script scripts[] = {
      {"print T.va[1] T.va[2] T.va[3]\n", "world hello ! \n", nullptr},
      {"print T.va[4] + \"|\"\n", "| \n", nullptr},  // length 0: the empty string
      {"print T.va[{3,1,1}]\n", "! world world \n", nullptr},
      {"print T.va[0]\n", "", "[2191] index 0 of array T.va out of range [1:4]"},
      {"print T.va[5]\n", "", "[2191] index 5 of array T.va out of range [1:4]"},
      {"print T.va[{1,9}]\n", "", "[2211] -member #2 of index array (index=9) is out of range [1:4]"},
      // A virtual column standing alone is left over.
      {"print T.va\n", "", "[2140]  virtual array(s) ignored in print T.va"},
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
  } forms[] = {{8, 0, 0, false}, {12, 2, 4, false}, {16, 3, 8, true}, {16, 1, 0, true}};
  for (const Form& form : forms) {
    // C = 3 * 1 + k selects file k at byte 1 (+ S).
    std::vector<EntryDef> entries = {{3 + 1, form.f ? 3u : 0u, 2}, {3 + 2, 0, 3}, {3 + 0, 0, 1}, {12 + 1, 0, 1}};
    writeIndex(entries, form.e, form.h, form.wide, form.f);
    describe(form.e, form.h, form.wide, 3);
    view(4, 5, form.f);
    run(form.f ? "print T.va[1] T.va[2] T.va[3] T.va[4]\n" : "print T.va[{1,2,3,4}]\n");
    EXPECT_EQ(reported, "") << form.e;
    EXPECT_EQ(printed, form.f ? "bb CCC A b \n" : "BB CCC A b \n") << form.e;
  }
}

// Wide entries without a length offset keep L after C and the entry's own
// length, at byte 12; narrow ones at byte 6.
TEST_F(VsarrayTest, LengthAloneAfterTheEntryLength) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", std::string(65536, '.') + "xyzw");
  for (bool isWide : {true, false}) {
    writeIndex({{65536, 0, 3}}, isWide ? 16 : 8, 0, isWide, 0);
    describe(isWide ? 16 : 8, 0, isWide, 1);
    view(1, 4, 0);
    run("print T.va[1]\n");
    EXPECT_EQ(reported, "");
    EXPECT_EQ(printed, "xyz \n") << isWide;
  }
}

TEST_F(VsarrayTest, FilesThatCannotBeOpened) {
  indexPath = dir + "missing.idx";
  describe(8, 0, false, 3);
  view(2, 4, 0);
  run("print T.va[1]\n");
  EXPECT_NE(reported.find("index file \"" + dir + "missing.idx\" not found"), std::string::npos) << reported;
  indexPath = dir + "x.idx";
  snprintf(header->indexPath, sizeof header->indexPath, "%s", indexPath.c_str());
  writeIndex({{2, 0, 1}, {0, 0, 1}}, 8, 0, false, 0);
  testshell::writeFile(dir + "a.dat", "a");
  run("print T.va[1]\n");  // file 2: c.dat
  EXPECT_NE(reported.find("database file \"" + dir + "c.dat\" not found"), std::string::npos) << reported;
  run("print T.va[2]\n");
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
      {"negative wide offset", {{-16, 0, 1}}, 16, 0, 0, 1, 4, true, fault},
      {"wide length field beyond the entry", {{0, 0, 1}}, 14, 0, 0, 1, 4, true, fault},
      {"length field beyond the entry", {{0, 0, 1}}, 6, 0, 0, 1, 4, false, fault},
      {"adjustment beyond the entry", {{0, 0, 1}}, 8, 0, 6, 1, 4, false, fault},
      {"negative length offset", {{0, 0, 1}}, 8, 0, -2, 1, 4, false, fault},
      {"no entry size", {{0, 0, 1}}, 0, 0, 0, 1, 4, false, fault},
      {"negative header", {{0, 0, 1}}, 8, -8, 0, 1, 4, false, fault},
      {"entry beyond the file", {{0, 0, 1}}, 8, 64, 0, 1, 4, false, fault},
      {"wide length beyond the scratch", {{0, 0, 0xFFFFFFF0u}}, 16, 0, 0, 1, 4, true,
       "[2252] out of buffer space in cmpSarrayEqString()"},
      {"view of another kind", {{0, 0, 1}}, 8, 0, 0, 1, 3, false, "[2248] bogus vt sarray type"},
  };
  for (const Case& c : cases) {
    // The file holds sound entries; the description is what is wrong.
    writeIndex(c.entries, c.wide ? 16 : 8, 0, c.wide, 0);
    describe(c.e, c.h, c.wide, c.n);
    view(1, c.kind, c.f);
    run("print T.va[1]\n");
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.what << " reported: " << reported;
    EXPECT_EQ(printed, "") << c.what;
    run("print T.va[{1}]\n");
    EXPECT_FALSE(reported.empty()) << c.what;
  }
  // A virtual column outside an index table, or one without its field.
  view(1, 4, 0);
  int i = -1;
  ASSERT_EQ(fnimna("T", &i), WD_TABLE);
  sh->vatb[i].flags &= ~static_cast<unsigned>(TB_OWNS_INDEX);
  run("print T.va[1]\n");
  EXPECT_NE(reported.find("[2248] bogus vt sarray type"), std::string::npos) << reported;
  sh->vatb[i].flags |= TB_OWNS_INDEX;
  S_VASTAY* a = static_cast<S_VASTAY*>(sh->vatb[i].tb[0]);
  char** d = a->pt;
  a->pt = nullptr;
  run("print T.va[1]\n");
  EXPECT_NE(reported.find("[2248] bogus vt sarray type"), std::string::npos) << reported;
  a->pt = d;
}

// A page's script reads no index or database file outside its own files.
TEST_F(VsarrayTest, PageInputReadsOnlyItsOwnFiles) {
  indexPath = dir + "x.idx";
  testshell::writeFile(dir + "a.dat", "secret");
  writeIndex({{0, 0, 6}}, 8, 0, false, 0);
  describe(8, 0, false, 1);
  view(1, 4, 0);
  run("print T.va[1]\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
  run("print T.va[1]\n");
  EXPECT_EQ(printed, "secret \n");
}

}  // namespace vsarray_test
