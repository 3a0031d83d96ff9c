// The project writer: exact bytes of small saves (an empty shell with
// "all", integers at the 32-bit edges, the preview block), a checker that
// walks every written file's header and directory on its own, round trips
// of the plain kinds through read binary, the group keywords, arguments,
// objects, passwords and read-only saves, append, and the failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projwrite.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/projectfile/shellstate.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace projwrite_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// The preview renderer seen by the writer: a picture of fakeSize bytes.
int fakeSize = 0, askedWidth = 0, askedHeight = 0;

}  // namespace projwrite_test

// Replaces the capture family's renderer in this program.
KivString renderGlAsPng(int width, int height, bool, bool) {
  projwrite_test::askedWidth = width;
  projwrite_test::askedHeight = height;
  if (projwrite_test::fakeSize <= 0) return KivString();
  std::string png(static_cast<size_t>(projwrite_test::fakeSize), 'p');
  png.replace(0, 4, "\x89PNG");
  return KivString(png.data(), static_cast<int>(png.size()));
}

namespace projwrite_test {

using shellstate::fileBytes;

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

unsigned be(const std::string& b, size_t at, int n) {
  unsigned v = 0;
  for (int i = 0; i < n; i++) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

struct Entry {
  std::string name;
  int flags, size, kind, offset;
};

// An independent reader of a written file: the header, then every entry;
// records lie between the first record and the directory without overlap
// or gap, the directory ends the file. Empty on a fault (with a failure).
std::vector<Entry> walk(const std::string& bytes, size_t firstRecord = 48) {
  std::vector<Entry> out;
  EXPECT_GE(bytes.size(), 48u);
  if (bytes.size() < 48) return out;
  unsigned magic = be(bytes, 0, 4);
  EXPECT_TRUE(magic == 0x03C11BEA || magic == 0x03C11BEB) << std::hex << magic;
  EXPECT_EQ(be(bytes, 4, 2), 16u);
  unsigned dir = be(bytes, 6, 4), n = be(bytes, 10, 4);
  EXPECT_EQ(bytes.size(), dir + 48ull * n) << "the directory ends the file";
  if (bytes.size() != dir + 48ull * n) return out;
  for (int k = 38; k < 48; k++) EXPECT_EQ(bytes[k], 0);
  size_t at = firstRecord;
  for (unsigned i = 0; i < n; i++) {
    size_t e = dir + 48ull * i;
    Entry r;
    r.name.assign(bytes.data() + e, strnlen(bytes.data() + e, 31));
    r.flags = static_cast<int>(be(bytes, e + 31, 2));
    r.size = static_cast<int>(be(bytes, e + 33, 4));
    r.kind = static_cast<short>(be(bytes, e + 37, 2));
    r.offset = static_cast<int>(be(bytes, e + 39, 4));
    for (int k = 43; k < 48; k++) EXPECT_EQ(bytes[e + k], 0) << r.name;
    // Records follow one another in directory order.
    EXPECT_EQ(static_cast<size_t>(r.offset), at) << r.name;
    at = static_cast<size_t>(r.offset) + static_cast<size_t>(r.size);
    if (r.flags & 0x10) at += 4 + be(bytes, at, 4);
    out.push_back(r);
  }
  EXPECT_EQ(at, dir) << "records end where the directory starts";
  return out;
}

class ProjWriteTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(chdir(home.c_str()), 0);
    setenv("USER", "tester", 1);
    setenv("USERNAME", "someone", 1);
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
    fakeSize = 0;
  }
  // Lexes "write binary <words>" as a fresh line and calls the writer on
  // its words, as the write command would.
  int write(const std::string& words, unsigned long long flags = 0) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    std::string line = "write binary " + words;
    sh->rawLine = msncpy(line.c_str(), -1);
    if (!azcmll()) return -1;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    gecmop(cm_binary);
    if (gecmop(cm_system)) flags |= KF_system;
    testing::internal::CaptureStderr();
    int r = vkWriteBinary(0, flags);
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  std::string file(const std::string& name) { return fileBytes(home + "/" + name); }
  std::string versionText() {
    char v[9];
    vkbVersionText(v);
    return v;
  }
  Project expected() {
    Project p;
    p.writer = versionText();
    return p;
  }
  template <typename T>
  T* value(const char* name, int wanted) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == wanted ? static_cast<T*>(r) : nullptr;
  }
  // The user variables of the plain kinds as text, for comparing shells.
  std::string dump() {
    std::string d;
    char b[256];
    for (int i = sh->nSysIntegers; i < sh->nIntegers; i++)
      if (sh->vaii[i].name[0]) d += std::string(sh->vaii[i].name) + "=" + std::to_string(sh->vaii[i].value) + ";";
    for (int i = sh->nSysReals; i < sh->nReals; i++)
      if (sh->vadb[i].name[0]) std::snprintf(b, sizeof b, "%s=%.17g;", sh->vadb[i].name, sh->vadb[i].value), d += b;
    for (int i = sh->nSysLogicals; i < sh->nLogicals; i++)
      if (sh->valo[i].name[0]) d += std::string(sh->valo[i].name) + "=" + std::to_string(sh->valo[i].value) + ";";
    for (int i = sh->nSysStrings; i < sh->nStrings; i++)
      if (sh->vast[i].name[0]) d += std::string(sh->vast[i].name) + "='" + (sh->vast[i].vu ? sh->vast[i].vu : "") + "';";
    for (int i = sh->nSysIarrays; i < sh->nIarrays; i++) {
      if (!sh->vaiiay[i].name[0]) continue;
      d += std::string(sh->vaiiay[i].name) + "={";
      for (int k = 0; sh->vaiiay[i].pt && k < sh->vaiiay[i].size; k++) d += std::to_string(sh->vaiiay[i].pt[k]) + ",";
      d += "};";
    }
    for (int i = sh->nSysRarrays; i < sh->nRarrays; i++) {
      if (!sh->vadbay[i].name[0]) continue;
      d += std::string(sh->vadbay[i].name) + "={";
      for (int k = 0; sh->vadbay[i].pt && k < sh->vadbay[i].size; k++)
        std::snprintf(b, sizeof b, "%.17g,", sh->vadbay[i].pt[k]), d += b;
      d += "};";
    }
    for (int i = sh->nSysSarrays; i < sh->nSarrays; i++) {
      if (!sh->vastay[i].name[0]) continue;
      d += std::string(sh->vastay[i].name) + "={";
      for (int k = 0; sh->vastay[i].pt && k < sh->vastay[i].size; k++)
        d += std::string(sh->vastay[i].pt[k] ? sh->vastay[i].pt[k] : "(null)") + ",";
      d += "};";
    }
    return d;
  }
  void makeValues() {
    run("k = 5\nbig = 2147483648\nr = 2.25\ns = \"a<b> text\"\nlo = yes\n"
        "ia = {1, -2, 3}\nra = {1.5, -0.25}\nsa = {\"x\", \"yz\"}\n");
  }
};

// "all" on a started shell without user variables: the header, the
// settings record and a directory of one entry, byte for byte.
TEST_F(ProjWriteTest, AllOnAnEmptyShellIsHeaderSettingsAndDirectory) {
  ASSERT_EQ(write("all \"e.vkb\""), 1) << reported;
  EXPECT_EQ(printed, " Info> 1 vek shell objects saved to e.vkb\n");
  Project p = expected();
  p.add("userinfo", 48, vkbbuilder::settingsBody(0x1000000));
  std::string bytes = file("e.vkb");
  EXPECT_EQ(bytes, p.bytes());
  EXPECT_EQ(walk(bytes).size(), 1u);
}

// Integers inside -2147483647..2147483647 are one int32; the two values
// beyond (and -2^31) carry the int64 and entry flag 0x20; read back exact.
TEST_F(ProjWriteTest, IntegersAtTheThirtyTwoBitEdges) {
  const long long values[] = {2147483647LL, -2147483647LL, -2147483648LL, 2147483648LL};
  const char* names[] = {"i1", "i2", "i3", "i4"};
  for (int k = 0; k < 4; k++) sh->vaii[variable(names[k], WD_INTEGER)].value = values[k];
  ASSERT_EQ(write("integer \"i.vkb\""), 1) << reported;
  Project p = expected();
  for (int k = 0; k < 4; k++) p.add(names[k], 7, vkbbuilder::intBody(values[k]), k >= 2 ? 0x20 : 0);
  std::string bytes = file("i.vkb");
  EXPECT_EQ(bytes, p.bytes());
  walk(bytes);
  for (int k = 0; k < 4; k++) sh->vaii[variable(names[k], WD_INTEGER)].value = 0;
  run("read binary \"i.vkb\"\n");
  for (int k = 0; k < 4; k++) EXPECT_EQ(value<S_VAII>(names[k], WD_INTEGER)->value, values[k]) << names[k];
}

// Integer and real arrays of a megabyte and more are written from their
// elements a piece at a time: the same bytes as smaller arrays gathered in
// their record, at and beside that size, with element bytes and with the
// full name after the record; read back equal.
TEST_F(ProjWriteTest, BigArraysWrittenPieceByPiece) {
  const struct {
    const char* name;
    int type;
    int n;
    bool spec;
  } arrays[] = {{"ints", WD_IARRAY, 262144, false},
                {"fewints", WD_IARRAY, 262143, false},
                {"reals", WD_RARRAY, 131072, true},
                {"fewreals", WD_RARRAY, 131071, false},
                {"reals_under_a_name_of_more_than_thirty", WD_RARRAY, 300001, false}};
  auto iv = [](int k) { return k * 7 - 3; };
  auto rv = [](int k) { return k * 0.25 - 1; };
  Project p = expected();
  for (const auto& a : arrays) {
    int i = variable(a.name, a.type);
    Body body = Body().i4(0).i4(a.n);
    if (a.type == WD_IARRAY) {
      S_VAIIAY* r = &sh->vaiiay[i];
      r->pt = NNEW(int, a.n);
      r->size = a.n;
      for (int k = 0; k < a.n; k++) r->pt[k] = iv(k), body.i4(iv(k));
      p.add(a.name, 13, body);
      continue;
    }
    S_VADBAY* r = &sh->vadbay[i];
    r->pt = NNEW(double, a.n);
    r->size = a.n;
    for (int k = 0; k < a.n; k++) r->pt[k] = rv(k), body.f8(rv(k));
    body.u1(a.spec ? 1 : 0);
    if (a.spec) {
      r->spec = NNEW(unsigned char, a.n);
      for (int k = 0; k < a.n; k++) r->spec[k] = static_cast<unsigned char>(k % 3), body.u1(k % 3);
    }
    p.add(a.name, 15, body, 0x20);
  }
  ASSERT_EQ(write("iarray rarray \"b.vkb\""), 1) << reported;
  std::string bytes = file("b.vkb");
  EXPECT_EQ(bytes.size(), p.bytes().size());
  EXPECT_TRUE(bytes == p.bytes());
  walk(bytes);
  run("delete ints fewints reals fewreals reals_under_a_name_of_more_than_thirty\n");
  run("read binary \"b.vkb\"\n");
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.name);
    int wrong = 0;
    if (a.type == WD_IARRAY) {
      S_VAIIAY* r = value<S_VAIIAY>(a.name, WD_IARRAY);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->size, a.n);
      for (int k = 0; k < a.n; k++) wrong += r->pt[k] != iv(k);
    } else {
      S_VADBAY* r = value<S_VADBAY>(a.name, WD_RARRAY);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->size, a.n);
      for (int k = 0; k < a.n; k++) wrong += r->pt[k] != rv(k) || (a.spec && r->spec[k] != k % 3);
      EXPECT_EQ(r->spec != nullptr, a.spec);
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Every plain kind saved with "all" comes back equal after the variables
// were deleted; the settings record comes first.
TEST_F(ProjWriteTest, AllRoundTripsThePlainKinds) {
  makeValues();
  std::string before = dump();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(write("all \"a.vkb\""), 1) << reported;
  std::vector<Entry> entries = walk(file("a.vkb"));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "userinfo");
  // Groups in the writer's order: integers, reals, logicals, strings, arrays.
  std::vector<int> kinds;
  for (const Entry& e : entries) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<int>{48, 7, 7, 9, 19, 11, 13, 15, 17}));
  run("delete all\n");
  ASSERT_EQ(dump(), "");
  run("read binary \"a.vkb\"\n");
  EXPECT_EQ(dump(), before);
}

// One keyword writes its group only; a variable named again as an
// argument of a written group is not written twice.
TEST_F(ProjWriteTest, KeywordsChooseTheirGroup) {
  makeValues();
  const struct {
    const char* words;
    std::vector<int> kinds;
  } cases[] = {
      {"integer", {7, 7}},      {"real", {9}},   {"logical", {19}}, {"string", {11}},
      {"iarray", {13}},         {"rarray", {15}}, {"sarray", {17}},
      {"integer k", {7, 7}},    {"k ra", {7, 15}}, {"real integer", {7, 7, 9}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(write(std::string(c.words) + " \"g.vkb\""), 1) << c.words << reported;
    std::vector<int> kinds;
    for (const Entry& e : walk(file("g.vkb"))) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, c.kinds) << c.words;
  }
}

// "system" saves the system variables of a group instead of the user's.
TEST_F(ProjWriteTest, SystemWritesTheSystemVariables) {
  run("k = 5\n");
  ASSERT_EQ(write("integer system \"s.vkb\""), 1) << reported;
  std::vector<Entry> e = walk(file("s.vkb"));
  int expectedCount = 0;
  for (int i = 0; i < sh->nSysIntegers; i++) expectedCount += sh->vaii[i].name[0] && !(sh->vaii[i].flags & 0x40) ? 1 : 0;
  EXPECT_GT(e.size(), 0u);
  EXPECT_LE(static_cast<int>(e.size()), expectedCount);
  for (const Entry& x : e) {
    EXPECT_EQ(x.kind, 7);
    EXPECT_NE(x.name, "k");
    int index = -1;
    fnimna(x.name.c_str(), &index);
    EXPECT_LT(index, sh->nSysIntegers) << x.name;
  }
}

// Arguments that are not variables are passed over with a warning.
TEST_F(ProjWriteTest, ArgumentsThatAreNoVariables) {
  const struct {
    const char* words;
    const char* warning;
  } cases[] = {
      {"nosuchname", " Warning> skipping unknown argument 'nosuchname'"},
      {"5", " Warning> skipping constant argument"},
      {"\"text\"", " Warning> skipping constant argument"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(write(std::string(c.words) + " \"w.vkb\""), 1) << c.words;
    EXPECT_NE(reported.find(c.warning), std::string::npos) << c.words << ": " << reported;
    EXPECT_EQ(walk(file("w.vkb")).size(), 0u) << c.words;
  }
}

// A password with "read": magic 0x03C11BEB, a settings record with the
// read-only mark and no password mark; the writing session stays
// writable, a session that reads the file is read-only.
TEST_F(ProjWriteTest, KeyReadMakesAReadOnlyFile) {
  run("k = 1\n");
  // The password as a bare word, as a line would give it.
  ASSERT_EQ(write("all key=pw read k.vkb"), 1) << reported;
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(sh->projectLockText, "pw");
  std::string bytes = file("k.vkb");
  EXPECT_EQ(be(bytes, 0, 4), 0x03C11BEBu);
  std::vector<Entry> entries = walk(bytes);
  ASSERT_FALSE(entries.empty());
  ASSERT_EQ(entries[0].name, "userinfo");
  // format, scrambled password (2 bytes with NUL), then the state word.
  unsigned state = be(bytes, entries[0].offset + 4 + 4 + 3, 4);
  EXPECT_EQ(state & 0x6, 0x4u);
  EXPECT_EQ(sh->projectLock & 0x4, 0u);
  EXPECT_STREQ(sh->projectLockText, "pw");
  ASSERT_EQ(write("all \"again.vkb\""), 1) << reported;
  // A new session reads it read-only; it cannot write.
  std::free(sh->projectLockText);
  sh->projectLockText = nullptr;
  sh->projectLock = 0;
  run("read binary \"k.vkb\"\n");
  EXPECT_EQ(sh->projectLock & 0x4, 0x4u);
  EXPECT_EQ(write("all \"x.vkb\""), 0);
  EXPECT_NE(reported.find("Can not write in read-only mode"), std::string::npos) << reported;
  EXPECT_FALSE(fileExists(home + "/x.vkb"));
}

// A new password for a project that has another one needs the old one;
// the embedded shell's question is answered empty, so the save fails and
// the old password stays.
TEST_F(ProjWriteTest, ADifferentPasswordNeedsTheOldOne) {
  sh->projectLock = 0x2;
  sh->projectLockText = msncpy("old", -1);
  sh->embedded = 1;
  EXPECT_EQ(write("all key=\"new\" \"d.vkb\""), 0);
  sh->embedded = 0;
  EXPECT_NE(reported.find(" illegal password."), std::string::npos) << reported;
  EXPECT_NE(reported.find("[3679] in binary write to d.vkb"), std::string::npos) << reported;
  EXPECT_STREQ(sh->projectLockText, "old");
  // The failed save still leaves a closed container.
  EXPECT_EQ(walk(file("d.vkb")).size(), 0u);
  // The same password needs no question.
  ASSERT_EQ(write("all key=\"old\" \"d.vkb\""), 1) << reported;
}

// A shell whose project carries a password writes magic 0x03C11BEB and the
// settings record without "all".
TEST_F(ProjWriteTest, APasswordMarkWritesTheSettingsRecord) {
  sh->projectLock = 0x2;
  sh->projectLockText = msncpy("old", -1);
  run("k = 1\n");
  ASSERT_EQ(write("integer \"p.vkb\""), 1) << reported;
  std::string bytes = file("p.vkb");
  EXPECT_EQ(be(bytes, 0, 4), 0x03C11BEBu);
  std::vector<Entry> entries = walk(bytes);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, 48);
  EXPECT_NE(printed.find(" Info> 2 vek shell objects saved to p.vkb"), std::string::npos) << printed;
}

// "append" keeps the records where they were, adds the new ones after
// them and moves the directory to the end.
TEST_F(ProjWriteTest, AppendKeepsTheRecords) {
  run("k = 1\nr = 2.5\n");
  ASSERT_EQ(write("integer \"ap.vkb\""), 1);
  std::vector<Entry> first = walk(file("ap.vkb"));
  ASSERT_EQ(write("real append \"ap.vkb\""), 1) << reported;
  std::vector<Entry> both = walk(file("ap.vkb"));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].offset, first[0].offset);
  EXPECT_EQ(both[0].kind, 7);
  EXPECT_EQ(both[1].kind, 9);
  run("delete all\n");
  run("read binary \"ap.vkb\"\n");
  EXPECT_EQ(dump(), "k=1;r=2.5;");
}

// The preview block at offset 48: the little-endian marker, the packed
// length (one byte below 121, else four), the picture; the first record
// follows it. The picture is 300 wide and as high as the window's shape.
TEST_F(ProjWriteTest, PreviewBlockBeforeTheRecords) {
  GF_WINDOW window{};
  window.width = 400;
  window.height = 301;
  ASSERT_NE(sh->ext, nullptr);
  GF_WINDOW* keep = sh->ext->currentWindow;
  sh->ext->currentWindow = &window;
  sh->graphicsActive = 1;
  run("k = 1\n");
  const struct {
    int size;
    std::string length;
  } cases[] = {{100, std::string(1, static_cast<char>(0x80 + 100))},
               {200, std::string("\0\0\0\xc8", 4)},
               {0, ""}};
  for (const auto& c : cases) {
    fakeSize = c.size;
    ASSERT_EQ(write("integer preview \"v.vkb\""), 1) << reported;
    std::string bytes = file("v.vkb");
    EXPECT_EQ(askedWidth, 300);
    EXPECT_EQ(askedHeight, 226);  // floor(301 / 400 * 300 + 0.5)
    size_t start = 48;
    if (c.size) {
      EXPECT_EQ(bytes.substr(48, 4), std::string("\x7e\x06\x8f\x02", 4));
      EXPECT_EQ(bytes.substr(52, c.length.size()), c.length);
      EXPECT_EQ(bytes.substr(52 + c.length.size(), 4), "\x89PNG");
      start = 52 + c.length.size() + c.size;
    }
    std::vector<Entry> e = walk(bytes, start);
    ASSERT_EQ(e.size(), 1u) << c.size;
  }
  sh->graphicsActive = 0;
  sh->ext->currentWindow = keep;
}

// Molecular objects: one record each (flags 0x40), then the current
// object's record; read back into an empty shell.
TEST_F(ProjWriteTest, ObjectsRoundTrip) {
  std::string pdb = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  run(("read pdb \"" + pdb + "\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  int atoms = 0;
  for (S_AT* at = sh->firstObject->firstMol ? sh->firstObject->firstMol->firstRes->firstAtom : nullptr; at; at = at->next) atoms++;
  ASSERT_EQ(write("object \"o.vkb\""), 1) << reported;
  std::vector<Entry> e = walk(file("o.vkb"));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, 37);
  EXPECT_EQ(e[0].flags, 0x40);
  EXPECT_EQ(e[0].name, sh->firstObject->name);
  EXPECT_EQ(e[1].name, "misc");
  EXPECT_EQ(e[1].flags & 0x20, sh->cuob ? 0x20 : 0);
  std::string name = sh->firstObject->name;
  deleteAll(0);
  ASSERT_EQ(sh->firstObject, nullptr);
  run("read binary \"o.vkb\"\n");
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  EXPECT_EQ(name, sh->firstObject->name);
  int back = 0;
  for (S_AT* at = sh->firstObject->firstMol->firstRes->firstAtom; at; at = at->next) back++;
  EXPECT_EQ(back, atoms);
}

// The failures: a file that cannot be opened, and the help text.
TEST_F(ProjWriteTest, OpenFailureAndHelp) {
  EXPECT_EQ(write("all \"nodir/x.vkb\""), 0);
  EXPECT_NE(reported.find("Cannot open 'nodir/x.vkb' for writing"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[3679] in binary write to nodir/x.vkb"), std::string::npos) << reported;
  EXPECT_EQ(write("help"), 1);
  EXPECT_EQ(printed.rfind(" Syntax:\n  write binary [<list>]", 0), 0u) << printed;
}

// Page input writes a project, or a comment into one, only inside its
// private directory; the file outside is neither made nor changed.
TEST_F(ProjWriteTest, PageInputWritesOnlyIntoItsPrivateDirectory) {
  run("k = 3\n");
  ASSERT_EQ(write("integer \"kept.vkb\""), 1) << reported;
  const std::string before = file("kept.vkb");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  sh->autoStartup = 1;
  const std::string refused = ": a script from a web page cannot write this file";
  EXPECT_EQ(write("integer \"" + home + "/new.vkb\""), 0);
  EXPECT_NE(reported.find("[3252] " + home + "/new.vkb" + refused), std::string::npos) << reported;
  EXPECT_EQ(write("comment=\"x\" \"" + home + "/kept.vkb\""), 0);
  EXPECT_NE(reported.find("[3252] " + home + "/kept.vkb" + refused), std::string::npos) << reported;
  EXPECT_EQ(write("integer \"" + priv + "own.vkb\""), 1) << reported;
  sh->autoStartup = 0;
  EXPECT_FALSE(fileExists(home + "/new.vkb"));
  EXPECT_EQ(file("kept.vkb"), before);
  EXPECT_TRUE(fileExists(priv + "own.vkb"));
  pageRemovePrivateDir();
}

// The writer loads the residue and energy libraries when they are
// missing, before it writes; help alone does not.
TEST_F(ProjWriteTest, MissingLibrariesAreLoadedFirst) {
  auto loaded = [] { return sh->natcd && sh->nvwty && sh->ntoty && sh->nbbty && sh->nbsty && sh->nretys; };
  freeParamLibraries();
  ASSERT_FALSE(loaded());
  EXPECT_EQ(write("help"), 1);
  EXPECT_FALSE(loaded());
  run("k = 3\n");
  ASSERT_EQ(write("integer \"lib.vkb\""), 1) << reported;
  EXPECT_TRUE(loaded());
  EXPECT_EQ(printed, " Info> 1 vek shell objects saved to lib.vkb\n");
  EXPECT_EQ(reported, "");
}

// A name without extension gets ".vkb".
TEST_F(ProjWriteTest, TheProjectExtensionIsAdded) {
  ASSERT_EQ(write("all \"plain\""), 1) << reported;
  EXPECT_TRUE(fileExists(home + "/plain.vkb"));
}

// The autosave write: the whole shell without settings record; a failed
// write leaves no file.
TEST_F(ProjWriteTest, AutoWritesEverythingOrNothing) {
  makeValues();
  std::string path = home + "/auto.vkb";
  ASSERT_EQ(wrBinaryAuto(path.c_str(), 0), 1) << reported;
  printed = testshell::drain(out);
  EXPECT_NE(printed.find(" Info> Autosave. 8 vek shell objects saved to " + path), std::string::npos) << printed;
  std::vector<Entry> e = walk(fileBytes(path));
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[0].kind, 7);
  std::string bad = home + "/nodir/auto.vkb";
  testing::internal::CaptureStderr();
  EXPECT_EQ(wrBinaryAuto(bad.c_str(), 0), 0);
  EXPECT_NE((testing::internal::GetCapturedStderr() + testshell::drain(err)).find(" in autosave to " + bad),
            std::string::npos);
  EXPECT_FALSE(fileExists(bad));
}

// What a group leaves out: names of the writer's exclude list, arrays
// flagged 1 or 0x40, and with "select" the arrays not marked selected.
TEST_F(ProjWriteTest, FiltersOfTheGroups) {
  run("ia = {1}\nib = {2}\nPROPDISTRIB = {3}\nic = {4}\nid = {5}\n");
  value<S_VAIIAY>("ic", WD_IARRAY)->flags |= 1;
  value<S_VAIIAY>("id", WD_IARRAY)->flags |= 0x40;
  value<S_VAIIAY>("ib", WD_IARRAY)->flags |= VA_SELECTED;
  const struct {
    const char* words;
    std::vector<std::string> names;
  } cases[] = {{"iarray", {"ia", "ib"}}, {"iarray select", {"ib"}}};
  for (const auto& c : cases) {
    ASSERT_EQ(write(std::string(c.words) + " \"f.vkb\""), 1) << reported;
    std::vector<std::string> names;
    for (const Entry& e : walk(file("f.vkb"))) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.words;
  }
}

// stdout: the project goes through a temporary file to the standard
// output, which then holds a whole container; the file is removed.
TEST_F(ProjWriteTest, StdoutGetsTheWholeContainer) {
  run("k = 3\n");
  testing::internal::CaptureStdout();
  int r = write("all stdout");
  std::string bytes = testing::internal::GetCapturedStdout();
  ASSERT_EQ(r, 1) << reported;
  EXPECT_EQ(printed, " Info> 2 vek shell objects saved to stdout\n");
  std::vector<Entry> e = walk(bytes);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].name, "k");
  EXPECT_EQ(system(("ls " + home + "/tmbin* >/dev/null 2>&1").c_str()), 256 * 2);
}

// The write verb stays closed: no command line reaches the writer.
TEST_F(ProjWriteTest, TheWriteVerbStaysClosed) {
  run("write binary all \"closed.vkb\"\n");
  EXPECT_NE(reported.find("[2796] not supported in this configuration"), std::string::npos) << reported;
  EXPECT_FALSE(fileExists(home + "/closed.vkb"));
}

// Window parameters: without a desktop window only when parameters read
// from a project still wait; with one for "all" or gui=<value>.
TEST_F(ProjWriteTest, WindowParametersRecord) {
  const struct {
    int desktop;
    bool pending;
    const char* words;
    bool written;
  } cases[] = {{0, false, "all", false}, {0, true, "all", true},       {0, true, "integer", false},
               {1, false, "all", true},  {1, false, "gui=yes", true}, {1, false, "gui=yes system", false}};
  for (const auto& c : cases) {
    vkDesktopWindow = c.desktop;
    guiParamsToSet.pending = c.pending;
    ASSERT_EQ(write(std::string(c.words) + " \"g.vkb\""), 1) << c.words << reported;
    bool found = false;
    for (const Entry& e : walk(file("g.vkb"))) found = found || (e.kind == 46 && e.name == "guiparams");
    EXPECT_EQ(found, c.written) << c.words << " desktop " << c.desktop;
  }
  vkDesktopWindow = 0;
  guiParamsToSet.pending = false;
}

}  // namespace projwrite_test
