// Shell-variable records: what the writer puts in the file (integers with
// their 64-bit extension, long names, HTML strings by mode), the version
// gates of the reader, the html option, protected and program settings,
// the frame reader of nested records, and hostile bodies (every cut,
// counts of 0x7fffffff, matrices whose count disagrees) that must leave the
// shell as it was.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/values/numvector.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/sequence/align/seqitems.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace varrecords_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// Tests of single variable records in a project file, all kept at one path per test. Records get
// there in two ways: writeAll saves variables of the live shell, while a Project assembled from
// Body pieces gives exact bytes, including ones a writer would not make. readAll then binds the
// records back into the same shell, and value looks up the result by name and type. Because the
// shell is shared between the two steps, the tests delete or overwrite a variable before reading,
// so that an old value cannot pass for one that was read.
class VarRecordsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before home is used.
    if (HasFatalFailure()) return;
    path = home + "/r.vkb";
  }
  template <typename T>
  T* value(const char* name, int wanted) {
    // A variable of another type gives null instead of a pointer cast to the wrong struct. Tests
    // that use the result without a check rely on the variable being there.
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == wanted ? static_cast<T*>(r) : nullptr;
  }
  // Writes the named variables as top-level records into a new file.
  void writeAll(const std::vector<std::pair<int, const char*>>& vars, int mode = 0) {
    S_VKBNFILE f;
    // O_TRUNC starts an empty file on each call, so entry 0 is the first variable of this call.
    ASSERT_EQ(binopen(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f), 1);
    for (auto& v : vars) {
      void* r = fnimnaValue(v.second, nullptr);
      int type = 0;
      r = fnimnaValue(v.second, &type);
      ASSERT_NE(r, nullptr) << v.second;
      // The record kind comes from the caller's pair and not from the type just looked up, so the
      // two must agree in the list passed in.
      EXPECT_GT(wrBinaryVar(v.first, r, &f, 1, nullptr, 0, nullptr, mode, 0), 0) << v.second;
    }
    binclose(&f, 1);
  }
  // Reads every record of the file; the count read.
  int readAll(unsigned long long options = 0) {
    S_VKBNFILE f;
    EXPECT_EQ(binopen(path.c_str(), 0, &f), 1);
    int n = 0;
    // A refused record gives null and counts as 0, and the loop goes on to the next one. A result
    // lower than the number of entries therefore means that some were refused, not that reading
    // stopped.
    for (int i = 0; i < f.nEntries; i++) n += rdBinaryVar(&f, &f.dir_list[i], nullptr, options, nullptr) ? 1 : 0;
    binclose(&f, 0);
    return n;
  }
  S_VKDIRENTRY entry(int i, S_VKBNFILE* keep = nullptr) {
    S_VKBNFILE f;
    EXPECT_EQ(binopen(path.c_str(), 0, &f), 1);
    // The entry is copied out of dir_list before the file is closed.
    S_VKDIRENTRY e = f.dir_list[i];
    // With keep the file stays open and the caller has to close it with binclose; otherwise it is
    // closed here. i must be a valid index, as it is not checked.
    if (keep) *keep = f;
    else binclose(&f, 0);
    return e;
  }
  std::string path;
};

TEST_F(VarRecordsTest, IntegersTakeTheWideFormOutsideThirtyTwoBits) {
  // The narrow form is symmetric: it ends at -2147483647, so -2147483648 takes the wide form
  // although it would fit a 32-bit integer.
  const struct {
    long long v;
    int wide;
  } cases[] = {{0, 0},           {2147483647LL, 0},  {-2147483647LL, 0}, {-2147483648LL, 1},
               {2147483648LL, 1}, {1LL << 40, 1},     {-(1LL << 40), 1}};
  for (const auto& c : cases) {
    int i = variable("k", WD_INTEGER);
    sh->vaii[i].value = c.v;
    writeAll({{WD_INTEGER, "k"}});
    S_VKDIRENTRY e = entry(0);
    EXPECT_EQ((e.flags & 0x20) != 0, c.wide == 1) << c.v;
    // The wide record is the 4-byte integer followed by 8 more bytes for the 64-bit value, 12 in
    // all.
    EXPECT_EQ(e.size, c.wide ? 12 : 4) << c.v;
    // 99 is none of the tested values, so a read that changes nothing is noticed.
    sh->vaii[i].value = 99;
    EXPECT_EQ(readAll(), 1);
    EXPECT_EQ(value<S_VAII>("k", WD_INTEGER)->value, c.v);
  }
}

TEST_F(VarRecordsTest, LongNamesFollowTheBody) {
  // The names have 30 and 31 characters, one on each side of the limit: the shorter fits the
  // directory entry, the longer sets flag 0x10 and is written again behind the body.
  std::string n30(30, 'a'), n31 = std::string(30, 'b') + "c";
  variable(n30.c_str(), WD_REAL);
  variable(n31.c_str(), WD_REAL);
  value<S_VADB>(n31.c_str(), WD_REAL)->value = 4.25;
  writeAll({{WD_REAL, n30.c_str()}, {WD_REAL, n31.c_str()}});
  S_VKBNFILE f;
  // The file is kept open because both entries and the directory offset are looked at; it is
  // closed further down.
  entry(0, &f);
  EXPECT_EQ(f.dir_list[0].flags & 0x10, 0);
  EXPECT_EQ(f.dir_list[1].flags & 0x10, 0x10);
  EXPECT_STREQ(f.dir_list[1].name, n31.substr(0, 31).c_str());
  // The size in the entry counts the 8-byte real alone and not the name that trails it.
  EXPECT_EQ(f.dir_list[1].size, 8);
  // The directory follows the trailing name: 4 + 32 bytes after the body.
  EXPECT_EQ(f.dirOffset, f.dir_list[1].offset + 8 + 4 + 32);
  binclose(&f, 0);
  value<S_VADB>(n31.c_str(), WD_REAL)->value = 0;
  EXPECT_EQ(readAll(), 2);
  EXPECT_EQ(value<S_VADB>(n31.c_str(), WD_REAL)->value, 4.25);
}

TEST_F(VarRecordsTest, HtmlStringsByMode) {
  // Mode 0 stores the text with angle and square brackets exchanged, so "a<b>[c]" becomes
  // "a[b]<c>"; mode 34 stores it as it is. Reading must give the same text for both.
  for (int mode : {0, 34}) {
    int i = variable("h", WD_STRING);
    run("h = \"a<b>[c]\"\n");
    sh->vast[i].flags |= VA_HTML_TEXT;
    writeAll({{WD_STRING, "h"}}, mode);
    std::string bytes;
    S_VKBNFILE f;
    S_VKDIRENTRY e = entry(0, &f);
    ASSERT_EQ(rdRecordBytes(&f, e.offset, e.size, &bytes), 1);
    binclose(&f, 0);
    // The cursor points into bytes without copying, so bytes must outlive it. The fields come in
    // file order: the flags first, then the text.
    BinCursor c{reinterpret_cast<const unsigned char*>(bytes.data()),
                reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size()};
    unsigned flags = static_cast<unsigned>(c.i4());
    std::string text = c.text();
    EXPECT_EQ(flags & 0x2000000, 0x2000000u);
    // 0x8000 is set just when the brackets were exchanged, which tells the reader whether to
    // change them back.
    EXPECT_EQ((flags & 0x8000) != 0, mode == 0);
    EXPECT_EQ(text, mode == 0 ? "a[b]<c>" : "a<b>[c]");
    run("h = \"\"\n");
    EXPECT_EQ(readAll(), 1);
    EXPECT_STREQ(value<S_VAST>("h", WD_STRING)->vu, "a<b>[c]") << mode;
    // 0x2008000 is 0x2000000 and 0x8000 together: both describe the stored form and must not stay
    // on the variable.
    EXPECT_EQ(value<S_VAST>("h", WD_STRING)->flags & 0x2008000u, 0u);
  }
}

TEST_F(VarRecordsTest, VersionGatesCompareTheWriterText) {
  // left holds the marks still set after reading. A writer of 3.5-0 gets the brackets changed back
  // and both marks cleared; 3.4-9z loses 0x2000000 alone, as the extra field is taken but the
  // brackets stay; 3.4-8 keeps both.
  const struct {
    const char* writer;
    int version;
    const char* text;
    unsigned left;
  } cases[] = {
      {"3.5-0", 16, "<x>", 0},
      {"3.4-9z", 16, "[x]", 0x8000},           // the extra field, brackets kept
      {"3.4-8", 16, "[x]", 0x2000000 | 0x8000},  // no extra field read
      {"3.7-3a", 10, "", 0},                     // no flags field: the text is the first field
  };
  for (const auto& c : cases) {
    Project p;
    p.writer = c.writer;
    p.version = c.version;
    // The short number at the end is the extra field that 0x2000000 announces. Project version 10
    // has no flags field, so its body is the text alone.
    if (c.version > 10) p.add("t", 11, Body().i4(0x2000 | 0x2000000 | 0x8000).text("[x]").i2(1));
    else p.add("t", 11, Body().text(""));
    testshell::writeFile(path, p.bytes());
    EXPECT_EQ(readAll(), 1) << c.writer;
    S_VAST* t = value<S_VAST>("t", WD_STRING);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->vu, c.text) << c.writer;
    // The mask leaves out 0x2000, which the body also sets and which is not tested here.
    EXPECT_EQ(t->flags & (0x2000000u | 0x8000u), c.left) << c.writer;
  }
}

TEST_F(VarRecordsTest, ElementBytesOfRealArraysFromThreeFiveOneQ) {
  // Compared as text, "3.5-10" comes before "3.5-1q" because '0' sorts before 'q'. It is therefore
  // the older writer, whose element bytes are not taken.
  for (const char* writer : {"3.5-10", "3.5-1q"}) {
    Project p;
    p.writer = writer;
    // Behind the two reals stand a leading byte 1 and then one byte per element, 3 and 4, so
    // spec[1] is 4.
    p.add("ra", 15, Body().i4(0).i4(2).f8(1).f8(2).u1(1).u1(3).u1(4), 0x20);
    testshell::writeFile(path, p.bytes());
    EXPECT_EQ(readAll(), 1);
    S_VADBAY* ra = value<S_VADBAY>("ra", WD_RARRAY);
    ASSERT_EQ(ra->size, 2);
    if (std::string(writer) == "3.5-1q") {
      ASSERT_NE(ra->spec, nullptr);
      EXPECT_EQ(ra->spec[1], 4);
    } else {
      EXPECT_EQ(ra->spec, nullptr);
    }
  }
}

TEST_F(VarRecordsTest, HtmlOptionReadsOnlyHtmlStrings) {
  Project p;
  p.add("plain", 11, vkbbuilder::stringBody(0, "p"));
  // 0x2000 in the flags is what makes this string an HTML one for the option.
  p.add("pg", 11, vkbbuilder::stringBody(0x2000, "h"));
  testshell::writeFile(path, p.bytes());
  EXPECT_EQ(readAll(RB_HTML), 1);
  EXPECT_EQ(value<S_VAST>("plain", WD_STRING), nullptr);
  EXPECT_STREQ(value<S_VAST>("pg", WD_STRING)->vu, "h");
}

TEST_F(VarRecordsTest, PlainValuesRoundTrip) {
  run("ia = {1,-2,3}\nra = {0.5,1.5}\nsa = {\"a\",\"\"}\nlo = yes\n");
  int m = variable("mx", WD_MATRIX);
  sh->vamt[m].rows = 2;
  sh->vamt[m].cols = 3;
  sh->vamt[m].mt = reinterpret_cast<float**>(new_mt(2, 3, 4));
  // All six values go in through row 0, which relies on the rows lying in one block. k = 5 lands
  // at row 1, column 2 and holds 2.5, the element checked below.
  for (int k = 0; k < 6; k++) sh->vamt[m].mt[0][k] = static_cast<float>(k) / 2;
  int pa = variable("pa", WD_PARRAY);
  sh->vaptay[pa].itemKind = PT_IVECTOR;
  // calloc leaves the second slot null, so the trip also covers an array with an empty item.
  sh->vaptay[pa].pt = static_cast<void**>(calloc(2, sizeof(void*)));
  sh->vaptay[pa].pt[0] = new NumVector<int>(3, 7);
  sh->vaptay[pa].size = 2;
  writeAll({{WD_IARRAY, "ia"}, {WD_RARRAY, "ra"}, {WD_SARRAY, "sa"}, {WD_LOGICAL, "lo"},
            {WD_MATRIX, "mx"}, {WD_PARRAY, "pa"}});
  // With the variables gone, whatever is found after reading came from the file.
  run("delete ia ra sa lo mx pa\n");
  EXPECT_EQ(readAll(), 6);
  EXPECT_EQ(value<S_VAIIAY>("ia", WD_IARRAY)->pt[1], -2);
  EXPECT_EQ(value<S_VADBAY>("ra", WD_RARRAY)->pt[1], 1.5);
  EXPECT_STREQ(value<S_VASTAY>("sa", WD_SARRAY)->pt[1], "");
  EXPECT_EQ(value<S_VALO>("lo", WD_LOGICAL)->value, 1);
  S_VAMT* mx = value<S_VAMT>("mx", WD_MATRIX);
  ASSERT_NE(mx->mt, nullptr);
  EXPECT_EQ(mx->mt[1][2], 2.5f);
  S_VAPTAY* p = value<S_VAPTAY>("pa", WD_PARRAY);
  ASSERT_EQ(p->size, 2);
  EXPECT_EQ(p->itemKind, PT_IVECTOR);
  EXPECT_EQ(static_cast<NumVector<int>*>(p->pt[0])->size(), 3);
  EXPECT_EQ(p->pt[1], nullptr);
}

// Bodies of every plain kind: each cut short must fail and leave the shell
// as it was, a new name made nowhere, an existing one unchanged.
TEST_F(VarRecordsTest, EveryCutOfABodyLeavesTheShellAsItWas) {
  // Flag 0x20 depends on the kind: on an integer it announces the 64-bit value, on a real array
  // the element bytes. Those rows have longer bodies, so the cuts also fall inside the optional
  // part.
  const struct {
    int kind;
    int flags;
    Body body;
  } bodies[] = {
      {7, 0, vkbbuilder::intBody(5)},
      {7, 0x20, vkbbuilder::intBody(1LL << 40)},
      {9, 0, Body().f8(1)},
      {11, 0, Body().i4(0x2000000).text("abc").i2(1)},
      {13, 0, Body().i4(0).i4(2).i4(1).i4(2)},
      {15, 0x20, Body().i4(0).i4(1).f8(1).u1(1).u1(9)},
      {17, 0, Body().i4(0).i4(2).text("a").text("b")},
      {19, 0, Body().u1(1)},
      {21, 0, Body().i4(0).i4(1).i4(1).i4(1).f4(1)},
      {41, 0, Body().i4(0).i4(1).i4(PT_IVECTOR).raw(Body().i4(0).b)},
  };
  for (const auto& b : bodies) {
    // cut stops one short of the full size, as the whole body would be read. The first pass tries
    // an empty body.
    for (size_t cut = 0; cut < b.body.b.size(); cut++) {
      Body part;
      part.raw(b.body.b.substr(0, cut));
      Project p;
      p.add("fresh", b.kind, part, b.flags);
      testshell::writeFile(path, p.bytes());
      setLogical("l_warn", 0);
      EXPECT_EQ(readAll(), 0) << b.kind << " cut " << cut;
      int type = fnimna("fresh", nullptr);
      EXPECT_EQ(type, WD_UNKNOWN) << b.kind << " cut " << cut;
    }
  }
  int i = variable("old", WD_INTEGER);
  sh->vaii[i].value = 42;
  Project p;
  // The flag promises the wide form but the body has just 4 bytes. The 7 that could be read must
  // not reach the variable, which keeps 42.
  p.add("old", 7, Body().i4(7), 0x20);
  testshell::writeFile(path, p.bytes());
  EXPECT_EQ(readAll(), 0);
  EXPECT_EQ(value<S_VAII>("old", WD_INTEGER)->value, 42);
}

TEST_F(VarRecordsTest, HugeCountsAreDamageNotAllocations) {
  // The first matrix row agrees with itself, 0x7fffffff rows times 1 column, so just the lack of
  // data gives it away. In the object arrays the huge number stands in turn for the count, the
  // length of an item and the item kind.
  const struct {
    int kind;
    Body body;
  } cases[] = {
      {13, Body().i4(0).i4(0x7fffffff)},
      {15, Body().i4(0).i4(0x7fffffff)},
      {17, Body().i4(0).i4(0x7fffffff)},
      {21, Body().i4(0).i4(0x7fffffff).i4(1).i4(0x7fffffff)},
      {21, Body().i4(0).i4(2).i4(2).i4(3).f4(1).f4(2).f4(3)},  // n differs from rows x columns
      {21, Body().i4(0).i4(-1).i4(2).i4(0)},
      {41, Body().i4(0).i4(0x7fffffff).i4(PT_IVECTOR)},
      {41, Body().i4(0).i4(1).i4(PT_IVECTOR).i4(0x7fffffff)},
      {41, Body().i4(0).i4(0).i4(0x7fffffff)},
  };
  setLogical("l_warn", 0);
  for (const auto& c : cases) {
    Project p;
    p.add("hostile", c.kind, c.body);
    testshell::writeFile(path, p.bytes());
    EXPECT_EQ(readAll(), 0) << c.kind;
    EXPECT_EQ(fnimna("hostile", nullptr), WD_UNKNOWN) << c.kind;
  }
}

// Array records of a megabyte and more read from a file take their
// elements piece by piece into the variable's block; from memory they are
// decoded where they lie. Both give the same variables, and the same
// refusals of counts the record cannot hold or of a record cut short.
TEST_F(VarRecordsTest, BigArraysFromAFileAndFromMemory) {
  const int n = 300001;  // 1.2 MB of integers, 2.4 MB of reals
  Body ints = Body().i4(0).i4(n);
  Body reals = Body().i4(0).i4(n);
  // The term + k keeps the values from repeating when the remainder starts over: k = 0 gives
  // -12345678 and k = 9973 gives -12335705. A piece stored at the wrong place is therefore
  // noticed.
  auto iv = [](int k) { return (k % 9973) * 7919 - 12345678 + k; };
  // Multiples of 0.125 are exact in binary, so the reals can be compared with ==.
  for (int k = 0; k < n; k++) ints.i4(iv(k)), reals.f8(k * 0.125 - 3);
  // Copied before the element bytes are added, so that reals itself stays without them.
  Body withSpec = reals;
  withSpec.u1(1);
  for (int k = 0; k < n; k++) withSpec.u1(k % 5);
  // substr(8) drops the flags and the count, 4 bytes each, and keeps the elements. The new count
  // asks for 300002 integers where 300001 follow.
  Body tooFew = Body().i4(0).i4(n + 1).raw(ints.b.substr(8));
  Body negative = Body().i4(0).i4(-1).raw(ints.b.substr(8));
  const struct {
    const char* what;
    int kind;
    // A reference and not a copy: the loop recognises withSpec by comparing addresses.
    const Body& body;
    bool read;
  } cases[] = {
      {"integers", 13, ints, true},     {"reals", 15, reals, true},
      {"reals with element bytes", 15, withSpec, true}, {"count past the record", 13, tooFew, false},
      {"negative count", 15, negative, false},
  };
  setLogical("l_warn", 0);
  for (const auto& c : cases) {
    for (bool memory : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (memory ? " from memory" : " from the file"));
      // Removes what the previous pass made, so that a refused record is seen to leave no
      // variable.
      run("delete ia ra\n");
      Project p;
      // The oldest writer text in these tests whose element bytes are read; with an earlier one
      // spec would stay null.
      p.writer = "3.5-1q";
      // Entry flag 0x20: element bytes follow the reals.
      p.add(c.kind == 13 ? "ia" : "ra", c.kind, c.body, &c.body == &withSpec ? 0x20 : 0);
      testshell::writeFile(path, p.bytes());
      S_VKBNFILE f;
      // The option bit makes the file be held in memory; the check of f.buffer below proves that
      // the intended path is the one being tested.
      ASSERT_EQ(binopenEx(path.c_str(), 0, &f, memory ? 1ULL << 60 : 0), 1);
      ASSERT_EQ(f.buffer != nullptr, memory);
      void* r = rdBinaryVar(&f, &f.dir_list[0], nullptr, 0, nullptr);
      binclose(&f, 0);
      EXPECT_EQ(r != nullptr, c.read);
      if (!c.read) {
        EXPECT_EQ(fnimna(c.kind == 13 ? "ia" : "ra", nullptr), WD_UNKNOWN);
        continue;
      }
      if (c.kind == 13) {
        S_VAIIAY* ia = value<S_VAIIAY>("ia", WD_IARRAY);
        ASSERT_NE(ia, nullptr);
        ASSERT_EQ(ia->size, n);
        // Mismatches are counted and checked once, so that a fault does not print a message for
        // each of 300001 elements.
        int wrong = 0;
        for (int k = 0; k < n; k++) wrong += ia->pt[k] != iv(k);
        EXPECT_EQ(wrong, 0);
        continue;
      }
      S_VADBAY* ra = value<S_VADBAY>("ra", WD_RARRAY);
      ASSERT_NE(ra, nullptr);
      ASSERT_EQ(ra->size, n);
      int wrong = 0;
      for (int k = 0; k < n; k++) wrong += ra->pt[k] != k * 0.125 - 3;
      EXPECT_EQ(wrong, 0);
      if (&c.body == &withSpec) {
        ASSERT_NE(ra->spec, nullptr);
        for (int k = 0; k < n; k++) wrong += ra->spec[k] != k % 5;
        EXPECT_EQ(wrong, 0);
      } else {
        EXPECT_EQ(ra->spec, nullptr);
      }
    }
  }
  // A record whose entry runs past the end of the file, and one whose
  // elements end early: nothing is made of either.
  Project p;
  p.add("ia", 13, ints);
  std::string bytes = p.bytes();
  testshell::writeFile(path, bytes);
  S_VKBNFILE f;
  ASSERT_EQ(binopen(path.c_str(), 0, &f), 1);
  S_VKDIRENTRY e = f.dir_list[0];
  binclose(&f, 0);
  // The record is 8 + 4 * 300001 = 1200012 bytes long. The first cut takes off the last two
  // integers; the second leaves 1000 bytes, which is room for 248 of them.
  for (int cut : {e.size - 8, 1000}) {
    SCOPED_TRACE(cut);
    std::string shortened = bytes;
    // The directory moves down with the cut, so the entry ends past it.
    std::string dir = bytes.substr(e.offset + e.size);
    shortened.erase(e.offset + cut);
    shortened += dir;
    unsigned at = static_cast<unsigned>(e.offset + cut);
    // The directory offset is stored in bytes 6 to 9, highest byte first. Unless it is changed to
    // the new place, the reader would look for the directory where it no longer is.
    for (int i = 0; i < 4; i++) shortened[6 + i] = static_cast<char>(at >> (24 - 8 * i));
    testshell::writeFile(path, shortened);
    ASSERT_EQ(binopen(path.c_str(), 0, &f), 1);
    EXPECT_EQ(rdBinaryVar(&f, &f.dir_list[0], nullptr, 0, nullptr), nullptr);
    binclose(&f, 0);
    EXPECT_EQ(fnimna("ia", nullptr), WD_UNKNOWN);
  }
}

TEST_F(VarRecordsTest, ProgramSettingsAreRefusedForPageContent) {
  Project p;
  p.add("s_editor", 11, vkbbuilder::stringBody(0, "rm -rf"));
  p.add("mine", 11, vkbbuilder::stringBody(0, "ok"));
  testshell::writeFile(path, p.bytes());
  sh->autoStartup = 1;
  // One of the two records is read: the refused setting does not stop the ordinary variable behind
  // it.
  EXPECT_EQ(readAll(), 1);
  sh->autoStartup = 0;
  // The shell's own editor setting is not known here, so the test asks just that it is not the one
  // from the file.
  EXPECT_STRNE(value<S_VAST>("s_editor", WD_STRING)->vu, "rm -rf");
  EXPECT_STREQ(value<S_VAST>("mine", WD_STRING)->vu, "ok");
}

// A system variable binds only for the readers that ask for system
// records, and even then the page gate keeps the program settings.
TEST_F(VarRecordsTest, SystemVariablesBindOnlyWithTheSystemOption) {
  Project p;
  p.add("s_editor", 11, vkbbuilder::stringBody(0, "touch MARK"));
  testshell::writeFile(path, p.bytes());
  // The rows separate the two conditions: without RB_SYSTEM the record is refused even outside a
  // page, and with it the page flag alone decides.
  const struct {
    unsigned long long options;
    int page;
    bool set;
  } cases[] = {{0, 0, false}, {RB_SYSTEM, 0, true}, {RB_SYSTEM, 1, false}};
  setLogical("l_warn", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.options << " page " << c.page);
    // The second case does change the setting, so each pass starts again from "vi", while the page
    // flag is still off.
    run("s_editor = \"vi\"\n");
    sh->autoStartup = c.page;
    EXPECT_EQ(readAll(c.options), c.set ? 1 : 0);
    sh->autoStartup = 0;
    EXPECT_STREQ(value<S_VAST>("s_editor", WD_STRING)->vu, c.set ? "touch MARK" : "vi");
  }
}

TEST_F(VarRecordsTest, PreferencesKeepTheirRange) {
  Project p;
  p.add("GUI.fileLockBehavior", 35, Body().i4(1));
  p.add("GRAPHICS.rainbowBarStyle", 35, Body().i4(99));
  testshell::writeFile(path, p.bytes());
  // Set to 1 beforehand, so that the 0 expected below shows a reset and not a value that was there
  // all along.
  value<S_VAPREF>("GRAPHICS.rainbowBarStyle", WD_PREFERENCE)->current = 1;
  testing::internal::CaptureStdout();
  // The value 99 does not make its record fail: both count as read, and the bad one falls back to
  // 0 with a warning.
  EXPECT_EQ(readAll(), 2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(value<S_VAPREF>("GUI.fileLockBehavior", WD_PREFERENCE)->current, 1);
  EXPECT_EQ(value<S_VAPREF>("GRAPHICS.rainbowBarStyle", WD_PREFERENCE)->current, 0);
  // The text stops after the lower limit, so the test does not depend on how many choices the
  // preference has.
  EXPECT_NE(testshell::drain(out).find(" Warning> preference value 99 out of range [1:"), std::string::npos);
}

TEST_F(VarRecordsTest, NestedRecordsBindOnlyTheOwnersMembers) {
  // No file is opened: the reader takes its data from the cursor, and f just supplies the project
  // version and the writer text for the version gates.
  S_VKBNFILE f = {};
  f.version = 16;
  std::strcpy(f.vekVersion, "3.7-3a");
  const struct {
    int kind;
    const char* name;
    int inAlignment;
    bool bound;
  } cases[] = {
      {13, "t.col", 0, true},
      {17, "t.names", 0, true},
      {7, "t.count", 0, true},        // a header value
      {13, "other.col", 0, false},    // not the owner's
      {33, "t.inner", 0, false},      // nothing nested deeper
      {41, "t.items", 0, false},      // an object array whose one item is cut
      {7, "al.count", 1, false},      // not an alignment member
      {13, "t.", 0, false},
  };
  for (const auto& c : cases) {
    Body b;
    // A nested record carries its own kind and name in front of the data, where a top-level one
    // has them in the directory.
    b.i4(c.kind).text(c.name);
    if (c.kind == 17) b.i4(0).i4(1).text("z");
    else b.i4(0).i4(1).i4(5);
    BinCursor cur{reinterpret_cast<const unsigned char*>(b.b.data()),
                  reinterpret_cast<const unsigned char*>(b.b.data()) + b.b.size()};
    int kind = 0;
    // The alignment row has the owner "al" and the name "al.count", so the prefix matches and the
    // refusal comes from the member name.
    void* r = rdNestedRecord(cur, &f, c.inAlignment ? "al" : "t", c.inAlignment, 0, 0, &kind);
    EXPECT_EQ(r != nullptr, c.bound) << c.name;
    // The kind is reported for refused records too.
    EXPECT_EQ(kind, c.kind);
  }
  // A system variable is never bound unless its system table is restored.
  Body b;
  b.i4(17).text("s_vekhome.x");
  BinCursor cur{reinterpret_cast<const unsigned char*>(b.b.data()),
                reinterpret_cast<const unsigned char*>(b.b.data()) + b.b.size()};
  EXPECT_EQ(rdNestedRecord(cur, &f, "s_vekhome", 0, 0, 0, nullptr), nullptr);
}

// A file cannot give a variable the protection mark: what it made stays
// deletable.
TEST_F(VarRecordsTest, TheProtectionMarkIsNeverTakenFromAFile) {
  Project p;
  // 0x8 in the stored flags is the protection mark that the reader has to drop.
  p.add("ia", 13, Body().i4(0x8).i4(1).i4(5));
  p.add("st", 11, vkbbuilder::stringBody(0x8, "x"));
  testshell::writeFile(path, p.bytes());
  EXPECT_EQ(readAll(), 2);
  EXPECT_EQ(value<S_VAIIAY>("ia", WD_IARRAY)->flags & VA_PROTECTED, 0u);
  EXPECT_EQ(value<S_VAST>("st", WD_STRING)->flags & VA_PROTECTED, 0u);
  // Checks the effect as well as the bit: a delete of everything must remove both variables.
  deleteAll(0);
  EXPECT_EQ(fnimna("ia", nullptr), WD_UNKNOWN);
  EXPECT_EQ(fnimna("st", nullptr), WD_UNKNOWN);
}

// A sequence item that does not read whole (cut short inside the length
// that frames it) fails its array record with the damage warning, and an
// array of that name keeps what it held; whole items read.
TEST_F(VarRecordsTest, ADamagedSequenceItemFailsItsRecord) {
  void* seq = sequence_from_string("MKVLATTR", 0);
  ASSERT_NE(seq, nullptr);
  unsigned n = 0;
  char* bytes = sequence_as_bin(seq, &n);
  pitem_free(PT_SEQUENCE, seq);
  ASSERT_NE(bytes, nullptr);
  // Built with the length n, since binary data may contain zero bytes that would end a plain C
  // string.
  const std::string whole(bytes, n);
  std::free(bytes);
  // Each item is preceded by its length, taken from the text passed in. A shortened item thus has
  // a length that fits it, and the damage lies in the item and not in the framing.
  auto arrayOf = [](const std::string& first, const std::string& second) {
    Project p;
    p.add("pseq", 41,
          Body().i4(0).i4(2).i4(PT_SEQUENCE).i4(static_cast<long long>(first.size())).raw(first)
              .i4(static_cast<long long>(second.size())).raw(second));
    return p;
  };
  testshell::writeFile(path, arrayOf(whole, whole).bytes());
  ASSERT_EQ(readAll(), 1);
  S_VAPTAY* a = value<S_VAPTAY>("pseq", WD_PARRAY);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size, 2);
  ASSERT_NE(a->pt[0], nullptr);
  ASSERT_NE(a->pt[1], nullptr);
  // The address is kept, not the content: finding the same pointer later shows that the old array
  // was left alone and not rebuilt.
  void* kept = a->pt[0];
  // The exact warning text is compared below, so warnings have to be on.
  setLogical("l_warn", 1);
  // One cut takes just the last byte, the other leaves the first five, so both a late and an early
  // end are tried.
  for (const std::string& cut : {whole.substr(0, whole.size() - 1), whole.substr(0, 5)}) {
    testshell::writeFile(path, arrayOf(whole, cut).bytes());
    EXPECT_EQ(readAll(), 0) << cut.size();
    // Both streams are joined and compared whole, so each record must give this one warning and no
    // other message.
    EXPECT_EQ(testshell::drain(out) + testshell::drain(err), " Warning> record 'pseq' is damaged: skipped\n") << cut.size();
    a = value<S_VAPTAY>("pseq", WD_PARRAY);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size, 2);
    EXPECT_EQ(a->pt[0], kept);
  }
}

}  // namespace varrecords_test
