// Tests of Nof over texts, files, arrays and table columns: overlapping
// substrings, wildcard matches with and without the end anchor, object
// files (three records, a foreign second magic, zero size, a record length
// that would never advance, one past the end), stack files, equal
// elements.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/engine/testscript.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "tables/indexed/vekzdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace fnoftext_test {

using testscript::Script;
using testscript::ScriptTest;

// One object record: magic, format character, length over the whole record.
std::string record(int magic, char format, int length, const std::string& body) {
  std::string r;
  auto big = [&r](int v) {
    // Writes the highest byte first: 77899 is 0x1304B and becomes 00 01 30 4B. The cast to
    // unsigned keeps the shift well defined for negative values.
    for (int s = 24; s >= 0; s -= 8) r.push_back(static_cast<char>((static_cast<unsigned int>(v) >> s) & 0xff));
  };
  big(magic);
  r.push_back(format);
  // The length is written as given and not computed from the body, so that a test can make records
  // whose length is wrong.
  big(length);
  return r + body;
}

// 15 is the true size: 4 bytes of magic, 1 of format, 4 of length and 6 of body.
std::string goodRecord() { return record(77899, '3', 15, "abcdef"); }

class NofTextTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // The tests write their files under home and the scripts open them by bare name, so the shell
    // has to be in that directory.
    enterHome();
    setLogical("l_info", 0);
  }
};

TEST_F(NofTextTest, TextsAndArrays) {
  // "aa" is found in "aaaa" at offsets 0, 1 and 2, overlaps included; an empty text or pattern
  // counts 0. The script that prints p after the count shows that the "$" stays in the caller's
  // variable. Array elements compare with case, so "A" does not count as "a".
  const Script scripts[] = {
      {"print Nof(\"aaaa\" \"aa\") Nof(\"abc\" \"\") Nof(\"abc\" \"d\")\n", "3 0 0 \n", nullptr},
      // The open end lets a*c match at both a's; "$" keeps only the last c.
      {"print Nof(\"abcabc\" \"a*c\" pattern) Nof(\"abcabc\" \"c$\" pattern) Nof(\"abc\" \"\" pattern)\n",
       "2 1 0 \n", nullptr},
      {"s = \"abcabc\"\np = \"c$\"\nprint Nof(s p pattern) p\n", "1 c$ \n", nullptr},
      {"print Nof(\"abc\" \"[a\" pattern)\n", "", "[4051] wrong arguments."},
      {"print Nof({1 2 1} 1) Nof({1 2 1} 5) Nof({\"a\",\"A\",\"a\"} \"a\")\n", "2 0 2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofTextTest, ObjectAndStackFiles) {
  testshell::writeFile(home + "/three.ob", goodRecord() + goodRecord() + goodRecord());
  // The first record is good, so the walk reaches the second, and the message must name #2 and its
  // magic.
  testshell::writeFile(home + "/old.ob", goodRecord() + record(12345, '3', 15, "abcdef"));
  testshell::writeFile(home + "/zero.ob", "");
  testshell::writeFile(home + "/len0.ob", record(77899, '3', 0, ""));
  // The file holds only 12 bytes, so the length of 900 points past its end.
  testshell::writeFile(home + "/long.ob", record(77899, '3', 900, "abc"));
  testshell::writeFile(home + "/simple.ob", record(77899, '1', 15, "abcdef"));
  testshell::writeFile(home + "/newer.ob", record(77899, '<', 15, "abcdef"));
  // Long enough for a whole record header, but the very first magic is wrong: this gets the syntax
  // message, not the one about old objects.
  testshell::writeFile(home + "/text.ob", "hello there");
  std::string stack = record(66667, 0, 0, "");
  // Only the four magic bytes of the record are kept. Three big-endian integers follow, 1, 2 and
  // 17 (octal 21), and the last is the expected count. The size 12 is passed because the literal
  // starts with a zero byte and would otherwise end there.
  stack = stack.substr(0, 4) + std::string("\0\0\0\1\0\0\0\2\0\0\0\21", 12);
  testshell::writeFile(home + "/stack.cnf", stack);
  const Script scripts[] = {
      {"print Nof(\"three.ob\") Nof(\"stack.cnf\")\n", "3 17 \n", nullptr},
      {"print Nof(\"old.ob\")\n", "", "[1536] Nof(\"old.ob\") : this file contains old VEK objects. (#2, magic=12345)"},
      {"print Nof(\"zero.ob\")\n", "",
       " Nof(\"zero.ob\") cannot read the first chunk from file. The file may have ZERO size"},
      {"print Nof(\"len0.ob\")\n", "", "[4051] wrong arguments."},
      {"print Nof(\"long.ob\")\n", "", "[4051] wrong arguments."},
      {"print Nof(\"simple.ob\")\n", "", "[1537] cannot count simplified objects in the object file"},
      {"print Nof(\"newer.ob\")\n", "", "[1538] you need a newer VEK executable"},
      {"print Nof(\"text.ob\")\n", "", "[1539] Syntax: Nof(s_FileName)"},
      {"print Nof(\"missing.ob\")\n", "", "[1535] Nof(\"missing.ob\") cannot find/open file"},
  };
  CHECK_SCRIPTS(scripts);
}

// The records the object writer makes are what the count walks.
TEST_F(NofTextTest, RecordsOfTheObjectWriter) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\nread pdb \"" +
       testsource::sourceDir() + "/tests/engine/functions/objects/twochains.pdb\"\n")
          .c_str());
  // Both structures must load without a message, or the loop below would test fewer objects than
  // intended.
  ASSERT_EQ(reported, "");
  std::string all;
  int objects = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    OBinStream os;
    ASSERT_TRUE(VekMolob::writeBinary(&os, ob, 0, 1, 0, nullptr)) << ob->name;
    // The length is passed because the binary record can hold zero bytes, where a plain C string
    // would stop.
    all += std::string(os.c_str(), static_cast<size_t>(os.length()));
    // The expected count comes from the loop itself, so it does not depend on how many objects the
    // two files give.
    objects++;
  }
  testshell::writeFile(home + "/both.ob", all);
  run("print Nof(\"both.ob\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, std::to_string(objects) + " \n");
}

// Records of an indexed database file once this session indexed it.
TEST_F(NofTextTest, IndexedDatabaseRecords) {
  const std::string fixture = testsource::sourceDir() + "/tests/tables/indexed/fixtures/abc.zdb";
  {
    // The inner block closes both streams, so the copy is complete on disk before a script opens
    // it.
    std::ifstream in(fixture, std::ios::binary);
    ASSERT_TRUE(in.good()) << fixture;
    std::ofstream out(home + "/f.zdb", std::ios::binary);
    out << in.rdbuf();
  }
  // These run before the index is made: the file is already there, yet without an index its
  // records are not counted.
  const Script before[] = {
      {"print Nof(zdb \"f\")\n", "", "[3996] there is no ZDB index for 'f'."},
      {"print Nof(sql \"f\")\n", "", "[4050] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(before);
  // The name must work with and without its extension, and both forms must reach the same five
  // records.
  run("make zdb index \"f\"\nprint Nof(zdb \"f\") Nof(zdb \"f.zdb\")\n");
  EXPECT_EQ(printed, "5 5 \n") << reported;
  // Drops the index under its expanded name, so that it does not stay behind for later tests that
  // expect none.
  VekTableEssence::dropZDB(VekTableEssence::expandZDBName(KivString("f")));
}

// Page input sees files outside the viewer's own as missing.
TEST_F(NofTextTest, PageInputReadsOnlyItsOwnFiles) {
  testshell::writeFile(home + "/three.ob", goodRecord() + goodRecord() + goodRecord());
  // The private directory must exist before its path is used below; the file name is appended
  // directly to that path.
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string own = std::string(pagePrivateDir()) + "own.ob";
  testshell::writeFile(own, goodRecord() + goodRecord());
  // The script texts are named variables because the table stores only pointers into them.
  const std::string outside = "print Nof(\"" + home + "/three.ob\")\n";
  const std::string inside = "print Nof(\"" + own + "\")\n";
  const std::string index = "print Nof(zdb \"" + home + "/f\")\n";
  const Script scripts[] = {
      {outside.c_str(), "", "cannot find/open file"},
      {inside.c_str(), "2 \n", nullptr},
      {index.c_str(), "", "there is no ZDB index"},
  };
  // The flag makes the shell treat the scripts as page input; the same kind of object file is then
  // counted inside the private directory and reported as missing outside it.
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
}

TEST_F(NofTextTest, TableColumns) {
  // Three columns and one row of data: the column keyword gives 3 and the plain table 1, as the
  // header line is no row.
  ASSERT_NE(csvTable("t", "a,b,c\n1,2,3\n"), nullptr);
  const Script scripts[] = {
      {"print Nof(t column) Nof(t)\n", "3 1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fnoftext_test
