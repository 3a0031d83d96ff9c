// Tests of the crypt command through the command loop: files enciphered to
// name.e and back byte for byte, the bytes that change, the offset running
// on across blocks, string variables in place, the refusals, failed writes
// that leave both names as they were, and page input kept to its private
// directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace crypt_test {

using testscript::Script;

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Every byte value, then a text longer than one block of the command.
std::string allBytes() {
  std::string s;
  for (int c = 0; c < 256; c++) s += static_cast<char>(c);
  return s;
}

std::string longText() {
  std::string s;
  while (s.size() < 25000) s += "line " + std::to_string(s.size()) + " <b>\xe9\xfc</b>\r\n";
  return s;
}

// The text scrambled in one piece under key, as a reference.
std::string scrambled(std::string text, const char* key) {
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start = 0, step = 0;
  EXPECT_EQ(init_crypt(key, pairs, mask, &start, &step), 1);
  crypt_buffer(&text[0], static_cast<long>(text.size()), start, step, pairs, mask);
  return text;
}

bool takesPart(unsigned char c) { return (c >= 32 && c <= 125) || (c >= 160 && c <= 253); }

class CryptTest : public testscript::ScriptTest {
protected:
  std::string path(const char* name) { return home + "/" + name; }
  void crypt(const std::string& file, const char* key = "pw") {
    run(("crypt key=\"" + std::string(key) + "\" \"" + file + "\"\n").c_str());
  }
};

TEST_F(CryptTest, FilesRoundTrip) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"text", "Hello, World!\n\tsecond line\n"},
      {"every byte", allBytes()},
      {"several blocks", longText()},
      {"empty", ""},
  };
  setLogical("l_info", 0);
  for (const auto& c : cases) {
    const std::string a = path("a.txt"), e = a + ".e";
    testshell::writeFile(a, c.text);
    crypt(a);
    EXPECT_EQ(reported, "") << c.what;
    EXPECT_FALSE(exists(a)) << c.what;
    const std::string coded = testshell::readFile(e);
    // One transformation over the whole text: the offset runs on from
    // block to block.
    EXPECT_EQ(coded, scrambled(c.text, "pw")) << c.what;
    ASSERT_EQ(coded.size(), c.text.size()) << c.what;
    for (size_t i = 0; i < coded.size(); i++) {
      unsigned char b = static_cast<unsigned char>(c.text[i]);
      if (!takesPart(b)) {
        EXPECT_EQ(coded[i], c.text[i]) << c.what << " byte " << i;
      } else {
        EXPECT_TRUE(takesPart(static_cast<unsigned char>(coded[i]))) << c.what << " byte " << i;
      }
      if (b >= 128) {
        EXPECT_GE(static_cast<unsigned char>(coded[i]), 128) << c.what << " byte " << i;
      }
    }
    if (c.text.size() > 100) {
      EXPECT_NE(coded, c.text) << c.what;
    }
    crypt(e);
    EXPECT_EQ(reported, "") << c.what;
    EXPECT_FALSE(exists(e)) << c.what;
    EXPECT_EQ(testshell::readFile(a), c.text) << c.what;
  }
}

TEST_F(CryptTest, KeysAndNames) {
  setLogical("l_info", 0);
  const std::string text = "the same text under two keys\n";
  testshell::writeFile(path("k.txt"), text);
  crypt(path("k.txt"), "one");
  const std::string one = testshell::readFile(path("k.txt.e"));
  crypt(path("k.txt.e"), "one");
  crypt(path("k.txt"), "two");
  EXPECT_NE(testshell::readFile(path("k.txt.e")), one);
  // A name ending in .e is taken as enciphered; ".e" alone is not.
  const struct {
    const char* name;
    const char* partner;
  } names[] = {{"x.e", "x"}, {".e", ".e.e"}, {"y", "y.e"}};
  for (const auto& n : names) {
    testshell::writeFile(path(n.name), text);
    crypt(path(n.name));
    EXPECT_FALSE(exists(path(n.name))) << n.name;
    EXPECT_EQ(testshell::readFile(path(n.partner)), scrambled(text, "pw")) << n.name;
  }
}

TEST_F(CryptTest, MessagesAndStrings) {
  setLogical("l_info", 1);
  testshell::writeFile(path("m.txt"), "abc\n");
  const std::string m = path("m.txt");
  const std::string info = " Info> file `" + m + "' encrypted to `" + m + ".e'. To decrypt: crypt key=\"<pass>\" \"" +
                           m + ".e\"\n";
  const std::string onFile = "crypt key=\"pw\" \"" + m + "\"\n";
  const Script scripts[] = {
      {"crypt \"nothing.txt\"\n", "", "[2501] password ( key=s_password ) is not defined"},
      {"crypt key=\"pw\"\n", "", "[2505] file name is not defined"},
      {"crypt key=\"pw\" string=\"abc\"\n", "", "[2503] cannot crypt a constant string"},
      {"s_x = \"plain <text>\"\ncrypt key=\"pw\" string=s_x\n", " Info> string `s_x' crypted in place\n", nullptr},
      {"crypt key=\"pw\" string=s_x\nprint s_x\n", " Info> string `s_x' crypted in place\nplain <text> \n", nullptr},
      {onFile.c_str(), info.c_str(), nullptr},
  };
  CHECK_SCRIPTS(scripts);
  run("s_y = \"plain <text>\"\ncrypt key=\"pw\" string=s_y\nl_info = no\n");
  int type = 0;
  const S_VAST* y = static_cast<const S_VAST*>(fnimnaValue("s_y", &type));
  ASSERT_EQ(type, WD_STRING);
  EXPECT_EQ(std::string(y->vu), scrambled("plain <text>", "pw"));
  EXPECT_TRUE(exists(m + ".e"));
}

// A failed read or write leaves the file and the partner name as they were.
TEST_F(CryptTest, FailuresLeaveBothNames) {
  setLogical("l_info", 0);
  const std::string a = path("f.txt");
  testshell::writeFile(a, "keep me\n");
  // The partner name is taken by a folder: the rename fails.
  ASSERT_EQ(mkdir((a + ".e").c_str(), 0700), 0);
  crypt(a);
  EXPECT_NE(reported.find("[2504] cannot rename file from \"" + a + "\" to \"" + a + ".e\""), std::string::npos)
      << reported;
  EXPECT_EQ(testshell::readFile(a), "keep me\n");
  struct stat st;
  ASSERT_EQ(stat((a + ".e").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // A folder cannot be read as a file: nothing is written.
  const std::string d = path("dir");
  ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  crypt(d);
  EXPECT_NE(reported.find("cannot crypt file"), std::string::npos) << reported;
  EXPECT_FALSE(exists(d + ".e"));
  EXPECT_TRUE(exists(d));
  // No temporary file is left beside them.
  std::string errors;
  const std::string listing = testshell::runIn(home, "ls -a", &errors);
  EXPECT_EQ(listing.find(".e."), std::string::npos) << listing;
  crypt(path("missing.txt"));
  EXPECT_NE(reported.find("[3180] could not open file"), std::string::npos) << reported;
  EXPECT_FALSE(exists(path("missing.txt.e")));
}

// Page input crypts nothing outside its private directory.
TEST_F(CryptTest, PageInputAsksTheWriteGate) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  testshell::writeFile(path("out.txt"), "outside\n");
  testshell::writeFile(priv + "own.txt", "own\n");
  run(("crypt key=\"pw\" \"" + path("out.txt") + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(testshell::readFile(path("out.txt")), "outside\n");
  EXPECT_FALSE(exists(path("out.txt.e")));
  run(("crypt key=\"pw\" \"" + priv + "own.txt\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(testshell::readFile(priv + "own.txt.e"), scrambled("own\n", "pw"));
  sh->autoStartup = 0;
  while (sh->inputDepth > 0) czcmfi();
  pageRemovePrivateDir();
}

}  // namespace crypt_test
