// The project reader through the command loop: whole reads with their
// count line, selections (by type, by one name or an array of names),
// missing names and files, compressed copies, the settings states with
// their passwords, start-up strings, lazy mode, the lock question of a
// file locked elsewhere, numbered names on collisions, clear key and clear
// project.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivfilelock.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/projwrite.h"  // vkDesktopWindow
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/varstore.h"  // mkshva
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/projectfile/shellstate.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace projread_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

int sleeps = 0;
void noSleep(int seconds) { sleeps += seconds; }

class ProjReadTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(chdir(home.c_str()), 0);
    sleeps = 0;
    projectPasswordSleep = noSleep;
  }
  void save(const std::string& name, const Project& p) { testshell::writeFile(home + "/" + name, p.bytes()); }
  template <typename T>
  T* value(const char* name, int wanted) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == wanted ? static_cast<T*>(r) : nullptr;
  }
};

Project values() {
  Project p;
  p.add("userinfo", 48, vkbbuilder::settingsBody(0));
  p.add("n", 7, vkbbuilder::intBody(5));
  p.add("big", 7, vkbbuilder::intBody(2147483648LL), 0x20);
  p.add("r", 9, Body().f8(2.5));
  p.add("s", 11, Body().i4(0x2000 | 0x2000000 | 0x8000).text("a[b]").i2(3));
  p.add("ia", 13, Body().i4(0).i4(2).i4(7).i4(-8));
  p.add("sa", 17, Body().i4(0).i4(2).text("x").absent());
  p.add("lo", 19, Body().u1(1));
  p.add("m", 21, Body().i4(0).i4(1).i4(2).i4(2).f4(1.5f).f4(-2));
  p.add("md", 21, Body().i4(0).i4(3).i4(4).i4(0));
  return p;
}

// The console reads a project from a command's output: the command is the
// rest of the line, and the bytes the pipe gave are freed after the read.
TEST_F(ProjReadTest, UnixReadsTheCommandsOutput) {
  save("p.vkb", values());
  run("read binary unix cat p.vkb\n");
  EXPECT_EQ(printed, " Info> 9 shell objects read (skipped 1) from INTERNAL_BUFFER\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(value<S_VAII>("n", WD_INTEGER), nullptr);
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER)->value, 5);
  EXPECT_EQ(sh->gbfibf, nullptr);
}

TEST_F(ProjReadTest, WholeReadStoresEveryPlainKind) {
  save("p.vkb", values());
  run("read binary \"p.vkb\"\n");
  EXPECT_EQ(printed, " Info> 9 shell objects read (skipped 1) from p.vkb\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(value<S_VAII>("n", WD_INTEGER), nullptr);
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER)->value, 5);
  EXPECT_EQ(value<S_VAII>("big", WD_INTEGER)->value, 2147483648LL);
  EXPECT_TRUE(value<S_VAII>("n", WD_INTEGER)->flags & VA_MODIFIED);
  EXPECT_EQ(value<S_VADB>("r", WD_REAL)->value, 2.5);
  S_VAST* s = value<S_VAST>("s", WD_STRING);
  EXPECT_STREQ(s->vu, "a<b>");
  EXPECT_EQ(s->taborder, 3);
  EXPECT_EQ(s->flags & (0x2000000u | 0x8000u), 0u);
  S_VAIIAY* ia = value<S_VAIIAY>("ia", WD_IARRAY);
  ASSERT_EQ(ia->size, 2);
  EXPECT_EQ(ia->pt[1], -8);
  S_VASTAY* sa = value<S_VASTAY>("sa", WD_SARRAY);
  ASSERT_EQ(sa->size, 2);
  EXPECT_STREQ(sa->pt[0], "x");
  EXPECT_STREQ(sa->pt[1], "");
  EXPECT_EQ(value<S_VALO>("lo", WD_LOGICAL)->value, 1);
  S_VAMT* m = value<S_VAMT>("m", WD_MATRIX);
  EXPECT_EQ(m->rows, 1);
  EXPECT_EQ(m->cols, 2);
  EXPECT_EQ(m->mt[0][1], -2.0f);
  S_VAMT* md = value<S_VAMT>("md", WD_MATRIX);
  EXPECT_EQ(md->rows, 3);
  EXPECT_EQ(md->cols, 4);
  EXPECT_EQ(md->mt, nullptr);
}

TEST_F(ProjReadTest, CompressedCopyReadsTheSame) {
  save("p.vkb", values());
  ASSERT_EQ(system(("gzip -c '" + home + "/p.vkb' > '" + home + "/z.vkb'").c_str()), 0);
  run("read binary \"z.vkb\"\n");
  EXPECT_EQ(printed, " Info> 9 shell objects read (skipped 1) from z.vkb\n");
  EXPECT_EQ(value<S_VAII>("big", WD_INTEGER)->value, 2147483648LL);
}

TEST_F(ProjReadTest, SourcesAndSelections) {
  save("p.vkb", values());
  testshell::writeFile(home + "/foreign.vkb", "not a project at all, longer than a header......");
  const testscript::Script scripts[] = {
      {"read binary \"missing.vkb\"\n", "can not open 'missing.vkb' for reading\n", nullptr},
      {"read binary \"foreign.vkb\"\n", "can not open 'foreign.vkb' for reading\n", nullptr},
      {"read binary \"p\"\n", " Info> 9 shell objects read (skipped 1) from p.vkb\n", nullptr},
      {"read binary name=\"nope\" \"p.vkb\"\n", "can not find object 'nope' in file 'p.vkb'\n", nullptr},
      {"read binary name=\"r\" \"p.vkb\"\n", " Info> 1 shell objects read (skipped 0) from p.vkb\n", nullptr},
      {"read binary integer matrix \"p.vkb\"\n", " Info> 4 shell objects read (skipped 0) from p.vkb\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ProjReadTest, RecordsThatAreSkipped) {
  Project p;
  p.add("sys", 7, vkbbuilder::intBody(1));
  p.add("prot", 19, Body().u1(0));
  p.add("gone", 35, Body().i4(1));
  p.add("prof", 27, Body());
  p.add("hidden", 7, vkbbuilder::intBody(1), 0x02);
  p.add("comment", 49, Body().u1(0x80));
  p.add("s_vekhome", 11, vkbbuilder::stringBody(0, "x"));
  save("p.vkb", p);
  variable("prot", WD_LOGICAL);
  value<S_VALO>("prot", WD_LOGICAL)->value = 1;
  value<S_VALO>("prot", WD_LOGICAL)->flags |= VA_PROTECTED;
  run("read binary \"p.vkb\"\n");
  EXPECT_EQ(printed,
            " Warning> skipping protected variable 'prot'\n"
            " Warning> preference 'gone' does not exists any more.\n"
            " Warning> [3934] unsupported object type id '27'\n"
            " Info> 2 shell objects read (skipped 4) from p.vkb\n");
  EXPECT_EQ(value<S_VALO>("prot", WD_LOGICAL)->value, 1);
  EXPECT_EQ(value<S_VAII>("hidden", WD_INTEGER), nullptr);
}

// The session's own variables (the editor's command, a count, an out
// value, the switches) never come from a project, whether or not they carry
// the protection mark, with warnings shown or not; a user variable and a
// preference of the same file are read.
TEST_F(ProjReadTest, SystemVariablesAreNeverSetByAProject) {
  Project p;
  p.add("s_editor", 11, vkbbuilder::stringBody(0x8, "touch MARK"));
  p.add("mnSolutions", 7, vkbbuilder::intBody(42));
  p.add("r_out", 9, Body().f8(2.5));
  p.add("l_info", 19, Body().u1(0));
  p.add("mine", 11, vkbbuilder::stringBody(0, "kept"));
  p.add("GUI.fileLockBehavior", 35, Body().i4(1));
  save("p.vkb", p);
  auto editor = [this] {
    const char* vu = value<S_VAST>("s_editor", WD_STRING)->vu;
    return std::string(vu ? vu : "");
  };
  const std::string before = editor();
  for (int warn : {1, 0}) {
    SCOPED_TRACE(warn);
    setLogical("l_warn", static_cast<unsigned char>(warn));
    value<S_VAII>("mnSolutions", WD_INTEGER)->value = 7;
    value<S_VADB>("r_out", WD_REAL)->value = 0.5;
    value<S_VAPREF>("GUI.fileLockBehavior", WD_PREFERENCE)->current = 0;
    run("read binary \"p.vkb\"\n");
    EXPECT_EQ(printed, std::string(warn ? " Warning> skipping protected variable 's_editor'\n"
                                          " Warning> skipping protected variable 'mnSolutions'\n"
                                          " Warning> skipping protected variable 'r_out'\n"
                                          " Warning> skipping protected variable 'l_info'\n"
                                        : "") +
                           " Info> 2 shell objects read (skipped 4) from p.vkb\n");
    EXPECT_EQ(editor(), before);
    EXPECT_EQ(value<S_VAII>("mnSolutions", WD_INTEGER)->value, 7);
    EXPECT_EQ(value<S_VADB>("r_out", WD_REAL)->value, 0.5);
    EXPECT_EQ(value<S_VALO>("l_info", WD_LOGICAL)->value, 1);
    EXPECT_STREQ(value<S_VAST>("mine", WD_STRING)->vu, "kept");
    EXPECT_EQ(value<S_VAPREF>("GUI.fileLockBehavior", WD_PREFERENCE)->current, 1);
  }
}

// A nameless record of each kind that owns a data block.
Project namelessRecords() {
  Project p;
  p.add("", 13, Body().i4(0).i4(2).i4(1).i4(2));
  p.add("", 15, Body().i4(0).i4(1).f8(0.5).u1(1).u1(3), 0x20);
  p.add("", 17, Body().i4(0).i4(1).text("x"));
  p.add("", 21, Body().i4(0).i4(1).i4(2).i4(2).f4(1).f4(2));
  p.add("", 7, vkbbuilder::intBody(4));
  return p;
}

// Stores beyond their system records: what a read left behind.
int userRecords() {
  return (sh->nIarrays - sh->nSysIarrays) + (sh->nRarrays - sh->nSysRarrays) +
         (sh->nSarrays - sh->nSysSarrays) + (sh->nMatrices - sh->nSysMatrices) +
         (sh->nIntegers - sh->nSysIntegers);
}

// A variable made under the empty name kept its name-table entry after its
// deletion; the next read stored into the vacated record through that entry
// and the record made after it overwrote the blocks (a leak under ASan).
TEST_F(ProjReadTest, NamelessRecordsAreSkippedAcrossReads) {
  save("p.vkb", namelessRecords());
  Project named;
  named.add("ia", 13, Body().i4(0).i4(1).i4(9));
  named.add("ra", 15, Body().i4(0).i4(1).f8(2.5).u1(1).u1(0), 0x20);
  named.add("sa", 17, Body().i4(0).i4(1).text("y"));
  named.add("m", 21, Body().i4(0).i4(1).i4(1).i4(1).f4(3));
  named.add("n", 7, vkbbuilder::intBody(5));
  save("q.vkb", named);
  for (int round = 0; round < 2; round++) {
    run("read binary \"p.vkb\"\n");
    EXPECT_NE(printed.find(" Info> 0 shell objects read (skipped 5) from p.vkb\n"), std::string::npos) << printed;
    EXPECT_EQ(userRecords(), 0) << round;
    // No name-table entry for the empty name (a negative position is a hit).
    EXPECT_GE(fnimshob(""), 0) << round;
    deleteAll(0);
  }
  run("read binary \"q.vkb\"\n");
  EXPECT_EQ(printed, " Info> 5 shell objects read (skipped 0) from q.vkb\n");
  EXPECT_EQ(userRecords(), 5);
  EXPECT_EQ(value<S_VADBAY>("ra", WD_RARRAY)->pt[0], 2.5);
  EXPECT_EQ(value<S_VAMT>("m", WD_MATRIX)->mt[0][0], 3.0f);
}

TEST_F(ProjReadTest, StopOnFailureEndsTheRead) {
  Project p;
  p.add("comment", 49, Body().u1(0x80));
  p.add("n", 7, vkbbuilder::intBody(1));
  save("p.vkb", p);
  EXPECT_EQ(rdBinaryAll("p.vkb", RA_NAME_GIVEN | RA_STOP_ON_FAILURE, nullptr, nullptr), 0);
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER), nullptr);
}

TEST_F(ProjReadTest, StartupStringsRunOnlyAfterAWholeRead) {
  Project p;
  p.add("n", 7, vkbbuilder::intBody(1));
  p.add("boot", 11, vkbbuilder::stringBody(0x1000 | 0x80, "n = 7"));
  p.add("quiet", 11, vkbbuilder::stringBody(0x1000, "n = 8"));
  p.add("shell", 11, vkbbuilder::stringBody(0x1000 | 0x80, "unix echo started"));
  save("p.vkb", p);
  setLogical("l_info", 0);
  run("read binary name=\"n\" \"p.vkb\"\nread binary name=\"boot\" \"p.vkb\"\n");
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER)->value, 1);
  EXPECT_EQ(value<S_VAST>("boot", WD_STRING)->flags & 0x20000000u, 0u);
  run("read binary \"p.vkb\"\n");
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER)->value, 7);
  EXPECT_EQ(value<S_VAST>("boot", WD_STRING)->flags & 0x20000000u, 0u);
  // Queued with the start-up mark: the unix command is refused.
  EXPECT_NE(reported.find("unix command is disabled in auto startup sctipts"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("started"), std::string::npos);
}

TEST_F(ProjReadTest, TwoSettingsRecordsComeFirstInOrder) {
  Project p;
  p.add("s_keep", 11, vkbbuilder::stringBody(0, "x"));
  p.add("userinfo", 48, vkbbuilder::settingsBody(0x4));
  p.add("second", 48, vkbbuilder::settingsBody(0));
  save("p.vkb", p);
  run("read binary \"p.vkb\"\n");
  // The last settings record read sets the state word.
  EXPECT_EQ(sh->projectLock, 0u);
  EXPECT_EQ(printed, " Info> 1 shell objects read (skipped 2) from p.vkb\n");
}

std::string scrambled(const char* password) {
  std::string p = password;
  vekcrypt_inplace(&p[0], VKB_PROJECT_KEY);
  return p;
}

struct SettingsCase {
  unsigned word;
  const char* command;
  int readsOk;
  unsigned wordAfter;
  int slept;
};

TEST_F(ProjReadTest, SettingsStates) {
  const SettingsCase cases[] = {
      {0, "read binary \"p.vkb\"\n", 1, 0, 0},
      {0x2, "read binary key=\"wrong\" \"p.vkb\"\n", 0, 0, 20},
      {0x2, "read binary key=\"secret\" \"p.vkb\"\n", 1, 0x2, 20},
      {0x4, "read binary \"p.vkb\"\n", 1, 0x4, 0},
      {0x4, "read binary edit key=\"secret\" \"p.vkb\"\n", 1, 0, 20},
      {0x4, "read binary key=\"wrong\" \"p.vkb\"\n", 0, 0, 20},
      {0x84, "read binary \"p.vkb\"\n", 1, 0x4, 0},
  };
  for (const SettingsCase& c : cases) {
    Project p;
    p.add("userinfo", 48, vkbbuilder::settingsBody(c.word, scrambled("secret")));
    p.add("n", 7, vkbbuilder::intBody(3));
    save("p.vkb", p);
    sh->projectLock = 0;
    sleeps = 0;
    run(c.command);
    EXPECT_EQ(value<S_VAII>("n", WD_INTEGER) != nullptr, c.readsOk == 1) << c.command << c.word;
    if (c.readsOk) {
      EXPECT_EQ(sh->projectLock, c.wordAfter) << c.command;
      EXPECT_STREQ(sh->projectLockText, "secret");
    } else {
      EXPECT_NE(reported.find("wrong password, try again"), std::string::npos) << c.command;
    }
    EXPECT_EQ(sleeps, c.slept) << c.command;
    run("delete n\n");
  }
}

TEST_F(ProjReadTest, APlugInShellNeverWaitsAndAnswersEmpty) {
  Project p;
  p.add("userinfo", 48, vkbbuilder::settingsBody(0x2, scrambled("secret")));
  save("p.vkb", p);
  sh->embedded = 1;
  sleeps = 0;
  EXPECT_EQ(rdBinaryAll("p.vkb", RA_NAME_GIVEN, nullptr, nullptr), 0);
  sh->binaryKey = "secret";
  EXPECT_EQ(rdBinaryAll("p.vkb", RA_NAME_GIVEN, nullptr, nullptr), 1);
  sh->binaryKey = nullptr;
  EXPECT_EQ(sleeps, 0);
  sh->embedded = 0;
}

TEST_F(ProjReadTest, ClearKeyAndClearProject) {
  Project p;
  p.add("userinfo", 48, vkbbuilder::settingsBody(0x4, scrambled("secret")));
  save("p.vkb", p);
  run("read binary \"p.vkb\"\n");
  ASSERT_EQ(sh->projectLock, 0x4u);
  run("clear key \"wrong\"\n");
  EXPECT_NE(reported.find("[4122] incorrect password. File is NOT unlocked"), std::string::npos);
  EXPECT_EQ(sh->projectLock, 0x4u);
  run("clear key \"secret\"\n");
  EXPECT_EQ(printed, " Info> current project is unlocked\n");
  EXPECT_EQ(sh->projectLock, 0u);
  EXPECT_EQ(sh->projectLockText, nullptr);
  run("s_currentProject = \"p.vkb\"\nclear project\n");
  EXPECT_STREQ(value<S_VAST>("s_currentProject", WD_STRING)->vu, "");
}

TEST_F(ProjReadTest, MinimizeKeepsSlideObjectsForLazyLoad) {
  Project p;
  p.add("slideshow", 41, Body().i4(0).i4(0).i4(6));
  p.add("n", 7, vkbbuilder::intBody(1));
  p.add("crn", 37, Body().i4(77899).u1(59).i4(9));
  p.add("g", 31, Body());
  save("p.vkb", p);
  setLogical("l_warn", 0);
  run("read binary minimize \"p.vkb\"\n");
  EXPECT_EQ(printed,
            " Info> 2 shell objects read (skipped 0) from p.vkb\n"
            " Info> 2 shell objects are kept for lazy-load\n");
  EXPECT_EQ(lastBinaryFile(), "p.vkb");
}

TEST_F(ProjReadTest, TheViewRecordIsStored) {
  struct ViewCase {
    int version;
    int flags;
    double first;
    int stored;
  } cases[] = {{16, 0x60, 3.0, 1}, {16, 0x60, 0.0, 0}, {4, 0, 1.5, 1}, {5, 0, 2.0, 1}, {7, 0x20, 2.0, 1}};
  for (const ViewCase& c : cases) {
    Body b;
    b.i4(36);
    for (int k = 0; k < 36; k++) b.f8(k < 3 ? c.first : k);
    b.u1(2);
    if (c.version > 4) b.u1(1).u1(0x6).u1(0).u1(3);
    if (c.version > 6)
      for (int k = 0; k < 8; k++) k == 2 ? b.text("two") : b.absent();
    if (c.flags & 0x20) b.f8(37);
    if (c.flags & 0x40) b.i4(5);
    Project p;
    p.version = c.version;
    p.add("displayView", 43, b, c.flags);
    save("v.vkb", p);
    ASSERT_EQ(rdBinaryAll("v.vkb", RA_NAME_GIVEN, nullptr, nullptr), 1) << c.version;
    EXPECT_EQ(sh->viewRead, 1);
    EXPECT_EQ(sh->viewStored, c.stored) << c.version << " " << c.first;
    EXPECT_EQ(sh->savedViewMode, 2);
    EXPECT_EQ(sh->savedView[36], (c.flags & 0x20) ? 37.0 : 0.0);
    if (c.version > 4 && sh->ext) {
      EXPECT_EQ(sh->ext->gfPlanesOn, 0x7);
    }
    if (c.version > 6 && sh->ext) {
      EXPECT_STREQ(sh->ext->gfPlaneName[2], "two");
    }
  }
}

TEST_F(ProjReadTest, ViewCountAboveThirtySevenIsDamaged) {
  Body b;
  b.i4(0x7fffffff);
  Project p;
  p.add("displayView", 43, b);
  save("v.vkb", p);
  EXPECT_EQ(rdBinaryAll("v.vkb", RA_NAME_GIVEN, nullptr, nullptr), 1);
  EXPECT_EQ(sh->viewRead, 0);
}

TEST_F(ProjReadTest, CurrentObjectRecordWithoutObjectChangesNothing) {
  Project p;
  p.add("misc", 54, Body());
  p.add("misc2", 54, Body().text("nothere"), 0x20);
  save("p.vkb", p);
  run("read binary \"p.vkb\"\n");
  EXPECT_EQ(printed, " Info> 2 shell objects read (skipped 0) from p.vkb\n");
  EXPECT_EQ(sh->cuob, nullptr);
}

}  // namespace projread_test

namespace projread_test {

// Every prefix of a project, and the project with each count field of its
// directory set to 0x7fffffff, read from the input buffer as a page's
// stream: nothing is read past the bytes given (the sanitizer pass checks)
// and the shell can be emptied afterwards.
TEST_F(ProjReadTest, EveryCutOfAStreamedProjectIsSafe) {
  std::string whole = vkbbuilder::fullProject().bytes();
  setLogical("l_warn", 0);
  setLogical("l_info", 0);
  auto readStreamed = [&](const std::string& bytes) {
    char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    sh->gbfibf = sh->gbfipo = copy;
    sh->gbfiln = static_cast<long long>(bytes.size());
    sh->autoStartup = 1;
    char* handed = nullptr;
    long long n = 0;
    testing::internal::CaptureStderr();
    int r = rdBinaryAll("INTERNAL_BUFFER", RA_NAME_GIVEN, &handed, &n);
    testing::internal::GetCapturedStderr();
    sh->autoStartup = 0;
    if (handed != copy) std::free(handed);
    std::free(copy);
    sh->gbfibf = sh->gbfipo = nullptr;
    sh->gbfiln = 0;
    while (sh->inputDepth > 0) czcmfi();
    deleteAll(0);
    return r;
  };
  EXPECT_EQ(readStreamed(whole), 1);
  for (size_t cut = 0; cut < whole.size(); cut++) readStreamed(whole.substr(0, cut));
  // The counts inside the records: each 4-byte window set to 0x7fffffff.
  for (size_t at = 48; at + 4 <= whole.size(); at += 4) {
    std::string s = whole;
    s[at] = '\x7f', s[at + 1] = s[at + 2] = s[at + 3] = '\xff';
    readStreamed(s);
  }
  testshell::drain(out);
}

}  // namespace projread_test

namespace projread_test {

// A molecular-object record as the object writer makes it arrives as an
// object; one whose own length differs from its entry, or that is shorter
// than 9 bytes, is damaged and makes nothing.
TEST_F(ProjReadTest, ObjectRecordsArriveAndDamagedOnesMakeNothing) {
  S_OB* ob = objbuild::makeObject("crn", {{{{"n", true}, {"ca", true}}}}, 1);
  OBinStream s;
  ASSERT_TRUE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr));
  objbuild::freeObject(ob);
  std::string record(s.c_str(), static_cast<size_t>(s.length()));
  Project p;
  p.add("crn", 37, Body().raw(record), 0x40);
  save("p.vkb", p);
  run("read binary \"p.vkb\"\n");
  EXPECT_NE(printed.find(" Info> 1 shell objects read (skipped 0) from p.vkb\n"), std::string::npos) << printed;
  ASSERT_NE(sh->firstObject, nullptr);
  EXPECT_STREQ(sh->firstObject->name, "crn");
  deleteAll(0);
  setLogical("l_warn", 1);
  const std::string damaged[] = {record.substr(0, 8), record + "xx", record.substr(0, record.size() - 1)};
  for (const std::string& d : damaged) {
    Project q;
    q.add("crn", 37, Body().raw(d), 0x40);
    save("q.vkb", q);
    run("read binary \"q.vkb\"\n");
    EXPECT_EQ(sh->firstObject, nullptr) << d.size();
    EXPECT_NE(printed.find("skipped 1"), std::string::npos) << printed;
  }
}

}  // namespace projread_test

namespace projread_test {

// Page input reads projects only as the viewer's streamed bytes: a local
// file, a program's output and standard input are refused by the gate.
TEST_F(ProjReadTest, PageInputCannotNameItsSource) {
  save("p.vkb", values());
  const testscript::Script scripts[] = {
      {"read binary \"p.vkb\"\n", "", "[3251]"},
      {"read binary unix \"echo x\"\n", "", "not run for a script from a web page"},
      {"read binary stdin\n", "", "[940]"},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER), nullptr);
}

// The settings and view records written by the writer read back: the
// password scrambled in the file, clear again in the shell.
TEST_F(ProjReadTest, SessionRecordsRoundTrip) {
  sh->projectLock = 0x2 | 0x1000000;
  sh->projectLockText = msncpy("pass word", -1);
  for (int k = 0; k < 37; k++) sh->savedView[k] = k + 0.5;
  sh->savedViewMode = 3;
  S_VKBNFILE f;
  ASSERT_EQ(binopen("s.vkb", O_RDWR | O_CREAT | O_TRUNC, &f), 1);
  const char* entryName = "userinfo";
  EXPECT_GT(wrBinaryVar(48, &entryName, &f, 1, nullptr, 0, nullptr, 0, 0), 0);
  EXPECT_GT(wrBinaryVar(43, nullptr, &f, 1, nullptr, 0, nullptr, 0, 0), 0);
  // Without a current object the record has an empty body.
  EXPECT_EQ(wrBinaryVar(54, nullptr, &f, 1, nullptr, 0, nullptr, 0, 0), 0);
  binclose(&f, 1);
  std::string bytes;
  ASSERT_EQ(binopen("s.vkb", 0, &f), 1);
  ASSERT_EQ(f.nEntries, 3);
  EXPECT_STREQ(f.dir_list[0].name, "userinfo");
  EXPECT_STREQ(f.dir_list[1].name, "displayView");
  EXPECT_EQ(f.dir_list[1].flags & 0x60, 0x60);
  EXPECT_STREQ(f.dir_list[2].name, "misc");
  EXPECT_EQ(f.dir_list[2].size, 0);
  ASSERT_EQ(rdRecordBytes(&f, f.dir_list[0].offset, f.dir_list[0].size, &bytes), 1);
  binclose(&f, 0);
  EXPECT_EQ(bytes.find("pass word"), std::string::npos);
  std::free(sh->projectLockText);
  sh->projectLockText = nullptr;
  sh->projectLock = 0;
  for (double& v : sh->savedView) v = 0;
  run("read binary key=\"pass word\" \"s.vkb\"\n");
  EXPECT_STREQ(sh->projectLockText, "pass word");
  EXPECT_EQ(sh->projectLock, 0x2u | 0x1000000u);
  EXPECT_EQ(sh->savedView[36], 36.5);
  EXPECT_EQ(sh->savedViewMode, 3);
  EXPECT_EQ(sh->viewStored, 1);
}

}  // namespace projread_test

namespace projread_test {

// Per-residue display bytes apply only when the block holds four bytes per
// residue of the named object; any other block is passed over.
TEST_F(ProjReadTest, ResidueDisplayBytesOnlyWhenTheBlockFits) {
  S_OB* ob = objbuild::makeObject("crn", {{{{"n", true}, {"ca", true}}}}, 1);
  OBinStream s;
  ASSERT_TRUE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr));
  objbuild::freeObject(ob);
  std::string record(s.c_str(), static_cast<size_t>(s.length()));
  for (int size : {4, 8}) {
    Project p;
    p.add("crn", 37, Body().raw(record), 0x40);
    Body b;
    b.i4(2).text("crn").i4(size).raw(std::string(static_cast<size_t>(size), '\x01'));
    b.text("absent").i4(3).raw("xyz");
    p.add("resdisplay", 52, b);
    save("p.vkb", p);
    run("read binary \"p.vkb\"\n");
    ASSERT_NE(sh->firstObject, nullptr);
    EXPECT_NE(printed.find(" Info> 2 shell objects read (skipped 0)"), std::string::npos) << printed;
    unsigned dsw = sh->firstObject->firstMol->firstRes->dsw[0] & 0xffffffu;
    EXPECT_EQ(dsw == 0x010101u, size == 4) << size;
    deleteAll(0);
  }
}

}  // namespace projread_test

namespace projread_test {

// name= with a string array reads those records only, in the array's
// order, and no start-up string runs after it; a missing name ends the
// read; an empty array reads nothing rather than everything.
TEST_F(ProjReadTest, AnArrayOfNamesReadsThoseRecords) {
  Project p = values();
  p.add("boot", 11, vkbbuilder::stringBody(0x1000 | 0x80, "k = 7"));
  save("p.vkb", p);
  const testscript::Script scripts[] = {
      {"L = {\"r\",\"boot\",\"lo\"}\nread binary name=L \"p.vkb\"\nprint n\n",
       " Info> 3 shell objects read (skipped 0) from p.vkb\n", nullptr},
      {"read binary name={\"ia\",\"nope\",\"r\"} \"p.vkb\"\n", "can not find object 'nope' in file 'p.vkb'\n",
       nullptr},
      {"E = {\"x\"}\nE = E - {\"x\"}\nread binary name=E \"p.vkb\"\n",
       " Info> 0 shell objects read (skipped 0) from p.vkb\n", nullptr},
  };
  for (const testscript::Script& s : scripts) {
    deleteAll(0);
    run(s.text);
    EXPECT_EQ(printed.find(s.printed), 0u) << s.text << printed << reported;
    EXPECT_EQ(value<S_VAII>("n", WD_INTEGER), nullptr) << s.text;
    EXPECT_EQ(value<S_VAII>("k", WD_INTEGER), nullptr) << s.text;
  }
  // The first read stored what it named; the second what came before the
  // missing name.
  deleteAll(0);
  run("read binary name={\"ia\",\"nope\",\"r\"} \"p.vkb\"\n");
  EXPECT_NE(value<S_VAIIAY>("ia", WD_IARRAY), nullptr);
  EXPECT_EQ(value<S_VADB>("r", WD_REAL), nullptr);
  run("read binary name={\"lo\",\"boot\"} \"p.vkb\"\n");
  ASSERT_NE(value<S_VAST>("boot", WD_STRING), nullptr);
  EXPECT_STREQ(value<S_VAST>("boot", WD_STRING)->vu, "k = 7");
  EXPECT_EQ(value<S_VAII>("k", WD_INTEGER), nullptr);
}

// A project opened for modification while another session holds its
// lock: without a desktop window it is read without lock or mark; with
// one, the window's choice decides.
TEST_F(ProjReadTest, TheLockQuestionOfAFileLockedElsewhere) {
  struct LockCase {
    int desktop;
    int answer;
    int read;           // the project was read
    unsigned mark;      // the project state word's read-only mark
    bool lockFileKept;  // the other session's lock file stays
    bool ours;          // this session holds the lock afterwards
    const char* printed;
  };
  const LockCase cases[] = {
      {0, 0, 1, 0, true, false, ""},
      {1, 0, 1, 0x80, true, false,
       " Warning> File 'p.vkb' is locked by 'other' on 'today'. Switching to read-only mode\n"},
      {1, 1, 0, 0, true, false, ""},
      {1, 2, 1, 0, false, true, ""},
      {1, 5, 1, 0, true, false, ""},
  };
  save("p.vkb", values());
  const std::string lockFile = home + "/.p.vkb.lock";
  for (const LockCase& c : cases) {
    deleteAll(0);
    unlockAllFiles();
    testshell::writeFile(lockFile, "by 'other' on 'today'");
    vkDesktopWindow = c.desktop;
    sh->choiceAnswer = c.answer;
    run("read binary modify \"p.vkb\"\n");
    vkDesktopWindow = 0;
    sh->choiceAnswer = 0;
    std::string info = c.read ? " Info> 9 shell objects read (skipped 1) from p.vkb\n" : "";
    EXPECT_EQ(printed, c.printed + info) << c.desktop << " " << c.answer;
    EXPECT_EQ(reported, "") << c.answer;
    EXPECT_EQ(value<S_VAII>("n", WD_INTEGER) != nullptr, c.read != 0) << c.answer;
    EXPECT_EQ(sh->projectLock & 0x80, c.mark) << c.answer;
    KivFileLock lock{KivString("p.vkb")};
    EXPECT_EQ(lock.isLockedInOtherSession(), c.lockFileKept) << c.answer;
    EXPECT_EQ(KivFileLock::LockedFiles.size() > 0, c.ours) << c.answer;
  }
  unlockAllFiles();
  std::remove(lockFile.c_str());
}

// A page opening a project for modification takes no lock, in its own
// directory or anywhere, and never hears whose lock lies beside the file;
// the console's read of the same file takes its lock as before.
TEST_F(ProjReadTest, APageTakesNoLockAndHearsOfNone) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "p.vkb", values().bytes());
  save("p.vkb", values());
  const std::string ownLock = priv + ".p.vkb.lock", outsideLock = home + "/.p.vkb.lock";
  struct Case {
    const char* what;
    std::string file;
    int mode;
    const char* otherLock;  // a lock file of another session in place first
    bool read;
    bool locked;  // this session holds a lock afterwards
  } cases[] = {
      {"page, own file", priv + "p.vkb", CMFI_AUTO_STARTUP, nullptr, true, false},
      {"page, own file locked elsewhere", priv + "p.vkb", CMFI_AUTO_STARTUP, "by 'alice' on 'host7'", true, false},
      {"page, a file outside", home + "/p.vkb", CMFI_AUTO_STARTUP, nullptr, false, false},
      {"console, the same file", priv + "p.vkb", 0, nullptr, true, true},
  };
  for (const Case& c : cases) {
    deleteAll(0);
    unlockAllFiles();
    std::remove(ownLock.c_str());
    if (c.otherLock) testshell::writeFile(ownLock, c.otherLock);
    vkDesktopWindow = 1;  // a window could be asked
    run(("read binary modify \"" + c.file + "\"\n").c_str(), c.mode);
    vkDesktopWindow = 0;
    while (sh->inputDepth > 0) czcmfi();
    EXPECT_EQ(value<S_VAII>("n", WD_INTEGER) != nullptr, c.read) << c.what << reported;
    EXPECT_EQ(KivFileLock::LockedFiles.size() > 0, c.locked) << c.what;
    EXPECT_EQ(shellstate::fileBytes(ownLock) != "", c.locked || c.otherLock != nullptr) << c.what;
    if (c.otherLock) {
      EXPECT_EQ(shellstate::fileBytes(ownLock), c.otherLock) << c.what;
    }
    EXPECT_NE(access(outsideLock.c_str(), F_OK), 0) << c.what;
    EXPECT_EQ((printed + reported).find("alice"), std::string::npos) << c.what;
    EXPECT_EQ((printed + reported).find("locked"), std::string::npos) << c.what;
    if (!c.read) {
      EXPECT_EQ(reported, " Error> [3251] " + c.file + ": a script from a web page cannot read this file\n");
    }
  }
  unlockAllFiles();
  pageRemovePrivateDir();
}

// Deleting the other session's lock needs a lock file that can go (here a
// folder in its place, which not even root unlinks): one that stays fails
// the read with the message.
TEST_F(ProjReadTest, ALockThatCannotBeRemovedFailsTheRead) {
  save("p.vkb", values());
  const std::string lockDir = home + "/.p.vkb.lock";
  ASSERT_EQ(mkdir(lockDir.c_str(), 0755), 0);
  vkDesktopWindow = 1;
  sh->choiceAnswer = 2;
  run("read binary modify \"p.vkb\"\n");
  vkDesktopWindow = 0;
  sh->choiceAnswer = 0;
  rmdir(lockDir.c_str());
  EXPECT_NE(reported.find("Can not remove lock file for 'p.vkb'"), std::string::npos) << reported;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(value<S_VAII>("n", WD_INTEGER), nullptr);
}

// A lock file only for a project that opened: a missing or unreadable
// file leaves none, and a read that fails after the open takes its own
// lock away again.
TEST_F(ProjReadTest, NoLockFileWithoutAnOpenedProject) {
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;  // written first unless empty
    mode_t mode;
  } cases[] = {
      {"missing", "gone.vkb", "", 0644},
      {"unreadable", "closed.vkb", values().bytes(), 0000},
      {"not a project", "text.vkb", "not a project file\n", 0644},
  };
  for (const Case& c : cases) {
    const std::string path = home + "/" + c.file;
    if (!c.bytes.empty()) {
      testshell::writeFile(path, c.bytes);
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    // A process that may read anything (root) reads the unreadable one.
    if (c.mode == 0 && access(path.c_str(), R_OK) == 0) continue;
    unlockAllFiles();
    run((std::string("read binary modify \"") + c.file + "\"\n").c_str());
    EXPECT_NE(access((home + "/." + c.file + ".lock").c_str(), F_OK), 0) << c.what << printed << reported;
    EXPECT_EQ(KivFileLock::LockedFiles.size(), 0) << c.what;
  }
  // The one that opens keeps its lock.
  save("p.vkb", values());
  run("read binary modify \"p.vkb\"\n");
  EXPECT_EQ(access((home + "/.p.vkb.lock").c_str(), F_OK), 0) << printed << reported;
  unlockAllFiles();
}

// The four kinds that keep their name: a record of another kind, or any
// record read with "append", comes in under the name and the next free
// number, and the variable there stays as it was.
TEST_F(ProjReadTest, NameCollisionsOfTheKeptKindsAreNumbered) {
  struct NameCase {
    const char* existing;  // the command that makes the variable "a" (and more)
    int kind;              // the record's kind
    const char* options;
    const char* newName;   // where the record went, null: into "a"
  };
  const Body sequence = Body().i4(0).i4(3).raw("ACD").absent().u1(0);
  const Body integer = vkbbuilder::intBody(4);
  const NameCase cases[] = {
      {"alignment", 23, "", "a1"},
      {"sequence", 23, "append", "a1"},
      {"sequence", 23, "", nullptr},
      {"sequence", 7, "", "a1"},
      {"alignment a7, sequence a3x", 23, "", "a8"},
      {"integer", 23, "", nullptr},  // another kind entirely: skipped
      {"integer", 7, "append", nullptr},
  };
  for (const NameCase& c : cases) {
    deleteAll(0);
    std::string made = c.existing;
    auto make = [](const char* name, int type) {
      int index = -1;
      ASSERT_EQ(mkshva(name, type, &index), 1) << name;
    };
    if (made.find("alignment") == 0) make("a", WD_ALIGNMENT);
    if (made.find("sequence") == 0) make("a", WD_SEQUENCE);
    if (made.find("integer") == 0) make("a", WD_INTEGER);
    if (made.find("a7") != std::string::npos) make("a7", WD_ALIGNMENT), make("a3x", WD_SEQUENCE);
    int existingType = 0;
    fnimnaValue("a", &existingType);
    Project p;
    p.add("a", c.kind, c.kind == 23 ? sequence : integer);
    save("p.vkb", p);
    run(("read binary " + std::string(c.options) + " \"p.vkb\"\n").c_str());
    const std::string where = c.newName ? c.newName : "a";
    int type = 0;
    void* r = fnimnaValue(where.c_str(), &type);
    std::string tag = std::string(c.existing) + " / " + std::to_string(c.kind) + " " + c.options;
    EXPECT_EQ(fnimnaValue("a", &type) != nullptr && type == existingType, true) << tag;
    if (c.newName) {
      EXPECT_EQ(printed.find(" Info> renaming 'a' to '" + where + "'\n"), 0u) << tag << printed;
      EXPECT_NE(r, nullptr) << tag;
      fnimnaValue(where.c_str(), &type);
      EXPECT_EQ(type, c.kind | 1) << tag;
    } else {
      EXPECT_EQ(printed.find("renaming"), std::string::npos) << tag << printed;
    }
    if (c.kind == 23 && r && type == WD_SEQUENCE) {
      EXPECT_STREQ(static_cast<S_VASE*>(r)->se, "ACD") << tag;
    }
  }
}

// A name as long as a variable name may be: the numbered name is cut
// before its number, and never falls back on the kept variable.
TEST_F(ProjReadTest, ANumberedLongNameKeepsTheOriginal) {
  const std::string name(VA_NAME_MAX, 'q');
  int index = -1;
  ASSERT_EQ(mkshva(name.c_str(), WD_SEQUENCE, &index), 1);
  sh->vase[index].se = msncpy("WW", -1);
  sh->vase[index].length = 2;
  Project p;
  p.add(name, 23, Body().i4(0).i4(3).raw("ACD").absent().u1(0));
  save("p.vkb", p);
  run("read binary append \"p.vkb\"\n");
  const std::string numbered = name.substr(0, VA_NAME_MAX - 1) + "1";
  EXPECT_NE(printed.find("renaming '" + name + "' to '" + numbered + "'"), std::string::npos) << printed;
  EXPECT_STREQ(value<S_VASE>(name.c_str(), WD_SEQUENCE)->se, "WW");
  ASSERT_NE(value<S_VASE>(numbered.c_str(), WD_SEQUENCE), nullptr);
  EXPECT_STREQ(value<S_VASE>(numbered.c_str(), WD_SEQUENCE)->se, "ACD");
}

}  // namespace projread_test

#ifdef VKB_CONSOLE
namespace projread_test {

// The console program run on a script in the test's home, as a user runs
// it: standard output, and standard error in *errors.
std::string consoleRun(const std::string& home, const std::string& script, std::string* errors) {
  testshell::writeFile(home + "/script.vek", script);
  return testshell::runIn(home, "'" + std::string(VKB_CONSOLE) + "' script.vek </dev/null", errors);
}

// A script reads a project twice: the records an array names (the
// start-up string among them stays a string), then the whole project,
// whose start-up string runs before the script goes on; a missing name
// ends that read with the message and the script carries on.
TEST_F(ProjReadTest, AConsoleScriptReadsAProject) {
  Project p = values();
  p.add("boot", 11, vkbbuilder::stringBody(0x1000 | 0x80, "print \"booted\""));
  save("p.vkb", p);
  std::string errors;
  std::string out = consoleRun(home,
                               "read binary name={\"r\",\"boot\"} \"p.vkb\"\n"
                               "print r\n"
                               "read binary \"p.vkb\"\n"
                               "print n\n"
                               "read binary name={\"gone\"} \"p.vkb\"\n"
                               "print \"end\"\n",
                               &errors);
  EXPECT_NE(out.find(" Info> 2 shell objects read (skipped 0) from p.vkb\n2.5"), std::string::npos) << out;
  const size_t whole = out.find(" Info> 10 shell objects read (skipped 1) from p.vkb\n");
  ASSERT_NE(whole, std::string::npos) << out << errors;
  const size_t booted = out.find("booted \n", whole);
  ASSERT_NE(booted, std::string::npos) << out;
  EXPECT_LT(booted, out.find("5 \n", whole)) << out;
  EXPECT_EQ(out.find("booted"), booted) << "the selective read ran the start-up string\n" << out;
  EXPECT_NE(out.find("can not find object 'gone' in file 'p.vkb'\nend"), std::string::npos) << out;
}

}  // namespace projread_test
#endif
