// Tests of the command sources: pushing texts and files, the command-file
// search order, deciphering, the stack limit, resuming the source below
// and the inherited automatic start-up mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/cmdreader.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace cmfile_test {

using testshell::errorsOf;
using testshell::writeFile;

// Pushes texts, files and macros onto the shell's input stack and checks what each push and each
// pop leaves behind. The current source is held in sh->inputSource, the ones below it in
// sh->inputSourceStack, and sh->inputDepth counts them. oecmbf pushes a text, oecmfi a file and
// oecmmacro a macro call; rdcmll puts the next line into sh->rawLine, and czcmfi closes the
// current source and brings back the one below. Reading to the end of a source does not close it,
// so each test pairs its pushes with czcmfi where the depth matters.
class CmfileTest : public testshell::ShellTest {
protected:
  // The path comes back without a trailing slash, so callers add "/name" themselves. mkdir makes
  // one level, so name must not contain a missing parent.
  std::string dir(const std::string& name) {
    std::string path = home + "/" + name;
    mkdir(path.c_str(), 0700);
    return path;
  }
  // Changes a variable that must already be in the name table as a string. A failed ASSERT here
  // leaves the helper, not the calling test.
  void setString(const char* name, const std::string& value) {
    int type = WD_UNKNOWN;
    S_VAST* var = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_NE(var, nullptr);
    ASSERT_EQ(type, WD_STRING);
    // A variable may point at the shell's shared empty text, which must not be freed. Any other
    // value is a heap copy, which is why the new one comes from msncpy.
    if (var->vu && var->vu != sh->emptyText) free(var->vu);
    var->vu = msncpy(value.c_str(), -1);
  }
  std::string currentText() {
    const char* t = sh->inputSource.texts[0];
    return t ? t : "<none>";
  }
  // Stops at the first 0 from rdcmll and leaves the source open; the caller closes it.
  std::vector<std::string> readAll() {
    std::vector<std::string> out;
    while (rdcmll()) out.push_back(sh->rawLine);
    return out;
  }
  // A text enciphered with the script key (the transformation is its own
  // inverse).
  static std::string encipher(const std::string& plain) {
    // The buffer gets a closing zero, but the length passed on leaves it out. The result is also
    // built by length, because an enciphered byte may itself be zero.
    std::vector<char> bytes(plain.begin(), plain.end());
    bytes.push_back(0);
    decipherScript(bytes.data(), (long)plain.size(), 1);
    return std::string(bytes.data(), plain.size());
  }
};

TEST_F(CmfileTest, PushTextAndClose) {
  ASSERT_EQ(sh->inputDepth, 0);
  ASSERT_EQ(oecmbf(msncpy("one\n", -1), 0), 1);
  EXPECT_EQ(sh->inputDepth, 1);
  // A text source has no stream and no name: inputFile stays stdin and fileName stays null.
  EXPECT_EQ(sh->inputFile, stdin);
  EXPECT_EQ(sh->inputSource.fileName, nullptr);
  EXPECT_EQ(readAll(), std::vector<std::string>{"one"});
  sh->skipMode = 3;
  EXPECT_EQ(czcmfi(), 1);
  EXPECT_EQ(sh->inputDepth, 0);
  EXPECT_EQ(sh->skipMode, 0);  // a label search ends with its source
  EXPECT_EQ(sh->inputSource.texts[0], nullptr);
}

// With a second argument of 1 a single call pushes two sources, "\n" below and the text on top.
// The depth goes from 0 to 2, and one czcmfi leaves the blank line current.
TEST_F(CmfileTest, ExtraLinePushesABlankLineFirst) {
  ASSERT_EQ(oecmbf(msncpy("cmd\n", -1), 1), 1);
  EXPECT_EQ(sh->inputDepth, 2);
  EXPECT_STREQ(sh->inputSourceStack[1].texts[0], "\n");
  EXPECT_EQ(readAll(), std::vector<std::string>{"cmd"});
  czcmfi();
  EXPECT_EQ(sh->inputDepth, 1);
  EXPECT_EQ(currentText(), "\n");
}

// The exact name wins over the one completed with ".vek", which is tried when the exact name is
// absent. The loaded text gains one line end, so "plain\n" becomes "plain\n\n".
TEST_F(CmfileTest, SearchOrder) {
  std::string d = dir("scripts");
  writeFile(d + "/both", "plain\n");
  writeFile(d + "/both.vek", "vek\n");
  writeFile(d + "/onlyvek.vek", "onlyvek\n");
  writeFile(d + "/x.mac", "mac\n");
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {d + "/both", "plain\n\n"},
      {d + "/onlyvek", "onlyvek\n\n"},
      {d + "/x.mac", "mac\n\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(oecmfi(c.path.c_str(), 0), 1) << c.path;
    EXPECT_EQ(currentText(), c.text) << c.path;
    // The source keeps the name as it was asked for: "onlyvek" stays without the ".vek" under
    // which it was found.
    EXPECT_STREQ(sh->inputSource.fileName, c.path.c_str());
    EXPECT_NE(sh->inputFile, stdin);
    czcmfi();
  }
  // An extension is never completed with ".vek".
  EXPECT_EQ(oecmfi((d + "/onlyvek.txt").c_str(), 0), 0);
  EXPECT_EQ(sh->inputDepth, 0);
}

// cmfile_u1 exists in both directories, in the user's as ".vek" and in the home under its exact
// name. The user's file wins, so the order of directories counts before the form of the name.
TEST_F(CmfileTest, UserDirectoryThenHome) {
  std::string user = dir("user"), vekhome = dir("vekhome");
  setString("s_userDir", user);
  setString("s_vekhome", vekhome);
  writeFile(user + "/cmfile_u1.vek", "user\n");
  writeFile(vekhome + "/cmfile_u1", "home\n");
  writeFile(vekhome + "/cmfile_h1", "home only\n");
  ASSERT_EQ(oecmfi("cmfile_u1", 0), 1);
  EXPECT_EQ(currentText(), "user\n\n");
  czcmfi();
  ASSERT_EQ(oecmfi("cmfile_h1", 0), 1);
  EXPECT_EQ(currentText(), "home only\n\n");
  czcmfi();
}

TEST_F(CmfileTest, NotFound) {
  std::string user = dir("user2");
  setString("s_userDir", user);
  writeFile(user + "/cmfile_n1.vek", "x\n");
  // A directory part stops the search, quiet or not.
  for (int quiet = 0; quiet < 2; quiet++) {
    // r starts at the opposite of the expected result, so a call that never assigned it would fail
    // the check.
    int r = 1;
    std::string shown = errorsOf([&] { r = oecmfi("nodir/cmfile_n1", quiet); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(shown, " Error> [2679] could not open file  'nodir/cmfile_n1'  for mode \"r\"\n");
  }
  int r = 0;
  // A quiet search without a directory part returns 1 although nothing was pushed. A caller that
  // must know whether a source was opened has to look at inputDepth.
  EXPECT_EQ(errorsOf([&] { r = oecmfi("cmfile_missing", 1); }), "");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(errorsOf([&] { r = oecmfi("cmfile_missing", 0); }),
            " Error> [2680] could not open file 'cmfile_missing'  for mode \"r\"\n");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(sh->inputDepth, 0);
  // Found in s_userDir without a directory part.
  EXPECT_EQ(oecmfi("cmfile_n1", 0), 1);
  EXPECT_EQ(currentText(), "x\n\n");
}

// Deciphering starts either from the signature at the head of the file or from the extension ".e".
// All three files must give the same text and the same lines.
TEST_F(CmfileTest, EncipheredFiles) {
  std::string d = dir("crypt");
  const std::string plain = "show secret\nsay \"x\"\n";
  std::string signature(reinterpret_cast<const char*>(MCRYPT_SIGNATURE), 4);
  writeFile(d + "/signed.vek", signature + encipher(plain));
  writeFile(d + "/byext.e", encipher(plain));
  writeFile(d + "/plain.vek", plain);
  for (const char* name : {"/signed.vek", "/byext.e", "/plain.vek"}) {
    ASSERT_EQ(oecmfi((d + name).c_str(), 0), 1) << name;
    EXPECT_EQ(currentText(), plain + "\n") << name;
    EXPECT_EQ(readAll(), (std::vector<std::string>{"show secret", "say \"x\""})) << name;
    czcmfi();
  }
}

// A line end is added even to text that already has one: "a\nb\n" becomes "a\nb\n\n". The
// signature is cut off first, so a file holding nothing else gives "\n". A decipher argument of 1
// forces the transformation without a signature.
TEST_F(CmfileTest, PreprocessFileAddsLineEnd) {
  struct Case {
    std::string bytes;
    int decipher;
    std::string text;
  };
  std::string signature(reinterpret_cast<const char*>(MCRYPT_SIGNATURE), 4);
  const Case cases[] = {
      {"show", 0, "show\n"},
      {"ab", 0, "ab\n"},  // shorter than the signature
      {"", 0, "\n"},
      {"a\nb\n", 0, "a\nb\n\n"},
      {signature, 0, "\n"},
      {encipher("forced\n"), 1, "forced\n\n"},
      {signature + encipher("signed"), 0, "signed\n"},
  };
  std::string path = home + "/pp.vek";
  for (const Case& c : cases) {
    writeFile(path, c.bytes);
    FILE* fp = fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    // The caller owns the returned text and still has to close the stream.
    char* text = preprocessFile(fp, c.decipher);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(ftell(fp), 0);  // the stream is back at the start
    free(text);
    fclose(fp);
  }
}

// Depths 1 to 199 are accepted and the 200th push is refused. A refusal must leave both the depth
// and the current source untouched.
TEST_F(CmfileTest, StackLimit) {
  for (int i = 0; i < 199; i++) {
    std::string text = "c" + std::to_string(i) + "\n";
    ASSERT_EQ(oecmbf(msncpy(text.c_str(), -1), 0), 1) << i;
  }
  EXPECT_EQ(sh->inputDepth, 199);
  int r = 1;
  EXPECT_EQ(errorsOf([&] { r = oecmbf(msncpy("refused\n", -1), 0); }),
            " Error> [2681] too many open command files\n");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(sh->inputDepth, 199);
  EXPECT_EQ(currentText(), "c198\n");
  std::string path = home + "/deep.vek";
  writeFile(path, "x\n");
  // A file refused at the limit reports two errors, the full stack and the failed open.
  std::string msg = errorsOf([&] { r = oecmfi(path.c_str(), 0); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(msg.find("[2681]"), std::string::npos);
  EXPECT_NE(msg.find("[2679]"), std::string::npos);
  EXPECT_EQ(currentText(), "c198\n");
  EXPECT_EQ(sh->inputDepth, 199);
  // Every level resumes in order.
  for (int i = 198; i >= 0; i--) {
    // rdcmll returns the first character of the line it read, here the 'c' of "c198".
    ASSERT_EQ(rdcmll(), 'c');
    EXPECT_EQ(std::string(sh->rawLine), "c" + std::to_string(i));
    czcmfi();
  }
  EXPECT_EQ(sh->inputDepth, 0);
}

// Expects LINUX to count as defined, so that the block is read. Directive lines are never handed
// out as lines: the second read goes past #ifdef straight to "two".
TEST_F(CmfileTest, ResumesAtTheSameLineAndBlock) {
  ASSERT_EQ(oecmbf(msncpy("one\n#ifdef LINUX\ntwo\nthree\n#endif\nfour\n", -1), 0), 1);
  EXPECT_EQ(rdcmll(), 'o');
  EXPECT_EQ(rdcmll(), 't');
  EXPECT_STREQ(sh->rawLine, "two");
  EXPECT_EQ(sh->inputSource.ifDepth, 1);
  ASSERT_EQ(oecmbf(msncpy("inner\n#ifdef 1\n", -1), 0), 1);
  EXPECT_EQ(readAll(), std::vector<std::string>{"inner"});
  // The inner text leaves its own block open. The count is 1 and not 2, because every source
  // counts its blocks from zero.
  EXPECT_EQ(sh->inputSource.ifDepth, 1);
  czcmfi();
  EXPECT_EQ(sh->inputSource.ifDepth, 1);
  // Both sources had a count of 1, so the number alone does not prove the return. Reading "three"
  // and "four" and ending at 0 does.
  EXPECT_EQ(readAll(), (std::vector<std::string>{"three", "four"}));
  EXPECT_EQ(sh->inputSource.ifDepth, 0);
}

TEST_F(CmfileTest, AutoStartupMarkIsInherited) {
  ASSERT_EQ(pageMakePrivateDir(), 1);  // page input calls files only from there
  ASSERT_EQ(oecmbf(msncpy("page\n", -1), 0), 1);
  EXPECT_EQ(pageInput(), 0);
  // The mark is one bit of lineMode, so it is added without disturbing the others.
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  EXPECT_EQ(pageInput(), 1);
  ASSERT_EQ(oecmbf(msncpy("pushed\n", -1), 0), 1);
  EXPECT_EQ(pageInput(), 1);
  EXPECT_EQ(sh->inputSource.lineMode, CMFI_AUTO_STARTUP);  // no line mode
  std::string path = std::string(pagePrivateDir()) + "called.vek";
  writeFile(path, "called\n");
  ASSERT_EQ(oecmfi(path.c_str(), 0), 1);
  EXPECT_EQ(pageInput(), 1);
  czcmfi();
  czcmfi();
  EXPECT_EQ(pageInput(), 1);
  EXPECT_EQ(currentText(), "page\n");
  czcmfi();
  EXPECT_EQ(pageInput(), 0);
  // An unmarked source pushes unmarked ones.
  ASSERT_EQ(oecmbf(msncpy("plain\n", -1), 0), 1);
  EXPECT_EQ(pageInput(), 0);
  // Page input outside any source (the host's mark) is inherited as well.
  sh->autoStartup = 1;
  // The current source, "plain", is unmarked, so the mark can come only from sh->autoStartup. That
  // flag is read at the push: clearing it afterwards does not unmark the source.
  ASSERT_EQ(oecmbf(msncpy("queued\n", -1), 0), 1);
  sh->autoStartup = 0;
  EXPECT_EQ(pageInput(), 1);
  pageRemovePrivateDir();
}

// Four sources are open here: a, the file, the blank line and b. One call must take the depth from
// 4 to 0 and set inputFile back to stdin.
TEST_F(CmfileTest, FreeInputStackClosesEverything) {
  std::string path = home + "/open.vek";
  writeFile(path, "x\n");
  ASSERT_EQ(oecmbf(msncpy("a\n", -1), 0), 1);
  ASSERT_EQ(oecmfi(path.c_str(), 0), 1);
  ASSERT_EQ(oecmbf(msncpy("b\n", -1), 1), 1);
  freeInputStack();
  EXPECT_EQ(sh->inputDepth, 0);
  EXPECT_EQ(sh->inputFile, stdin);
  EXPECT_EQ(sh->inputSource.texts[0], nullptr);
}

TEST_F(CmfileTest, Macro) {
  EXPECT_EQ(oecmmacro("cmfile_nomacro"), 0);
  EXPECT_EQ(sh->inputDepth, 0);
  // fnimshob gives the position at which ieimshob then inserts the name, so nothing may change the
  // table between the two calls.
  int pos = fnimshob("cmfile_mac");
  ASSERT_GE(pos, 0);
  static char name[] = "cmfile_mac";  // the table points at its records' names
  ASSERT_EQ(ieimshob(pos, name, WD_MACRO, 0), 1);
  ASSERT_EQ(fnimna("cmfile_mac", nullptr), WD_MACRO);
  EXPECT_EQ(oecmmacro("cmfile_mac"), 1);
  EXPECT_EQ(sh->inputDepth, 1);
  // What is pushed is the macro's name as a command line, not its body.
  EXPECT_EQ(currentText(), "cmfile_mac\n");
}

// The path is cut at the last separator of either kind, so "x/y\\z" gives "x/y". A name without
// one gives ".", and "/top" gives an empty path because nothing stands before the slash.
TEST(CmfileHome, VekPathFromFileName) {
  struct Case {
    const char* name;
    int result;
    const char* home;
  };
  const Case cases[] = {
      {"/a/b/c.vek", 1, "/a/b"}, {"a\\b\\c.vek", 1, "a\\b"}, {"x/y\\z", 1, "x/y"},
      {"c.vek", 1, "."},         {"/top", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getVekPathFromVekFileName(c.name), c.result) << c.name;
    EXPECT_STREQ(getvekhome(nullptr), c.home) << c.name;
  }
  // getvekhome sets the home when given a text and reads it when given null. Empty and null file
  // names must return 0 and leave this value alone.
  getvekhome("unchanged");
  EXPECT_EQ(getVekPathFromVekFileName(""), 0);
  EXPECT_EQ(getVekPathFromVekFileName(nullptr), 0);
  EXPECT_STREQ(getvekhome(nullptr), "unchanged");
}

}  // namespace cmfile_test
