// Tests of the functions Namex and Eval through the command loop: comments
// of objects and of the records of multi-object files (their lengths
// checked), descriptions of sequences, and expressions alone and per row.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fnamex_test {

// The source folder as an absolute path: the tests leave it for their home.
std::string absolute(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  std::string out = r ? r : path;
  free(r);
  return out;
}

using testscript::Script;

std::string bigEndian(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// One object record: magic, version, length, a counted field, a byte, a
// field, the comment and some body; length and remark override the true
// lengths of the record and of its comment.
std::string record(const std::string& comment, char version = '5', long long length = -1, long long remark = -1) {
  const std::string counted("ab", 2), body(7, 'x');
  const uint32_t r = static_cast<uint32_t>(remark >= 0 ? remark : static_cast<long long>(comment.size()));
  std::string after = std::string(1, static_cast<char>(counted.size())) + counted + std::string(1, '\0') +
                      bigEndian(3) + bigEndian(r) + comment + body;
  const uint32_t l = length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(9 + after.size());
  return bigEndian(77899) + std::string(1, version) + bigEndian(l) + after;
}

class NamexFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    source = absolute(testsource::sourceDir());
    enterHome();
    setLogical("l_info", 0);
  }
  void put(const char* name, const std::string& bytes) { testshell::writeFile(home + "/" + name, bytes); }
  std::string source;
};

TEST_F(NamexFunctionTest, ObjectFiles) {
  put("three.ob", record("first") + record("") + record("third one"));
  put("v1.ob", record("a") + record("b", '1'));
  put("v9.ob", record("a", '<'));
  put("notob.ob", "just text");
  put("zero.ob", record("a") + record("b", '5', 0));
  put("short.ob", record("a", '5', 20));
  put("cut.ob", record("a") + record("b").substr(0, 12));
  put("longcomment.ob", record("a") + record("b", '5', -1, 1000));
  put("old.ob", record("a") + bigEndian(1234) + "yyyy");
  const Script scripts[] = {
      {"S = Namex(\"three.ob\")\nprint Nof(S) S[1] Length(S[2]) S[3]\n", "3 first 0 third one \n", nullptr},
      {"S = Namex(\"v1.ob\")\n", "",
       "[3671] cannot count simplified objects in the object file v1.ob\n Error> [4023] wrong arguments. Syntax:"},
      {"S = Namex(\"v9.ob\")\n", "", "[3672] you need a newer VEK executable to read the object file v9.ob"},
      {"S = Namex(\"old.ob\")\n", "", "[3673] this file contains old VEK objects. (#2, magic=1234). Rewrite them."},
      {"S = Namex(\"notob.ob\")\n", "", "[4023] wrong arguments. Syntax:\n Namex( <os_multiple> )"},
      // A length that does not pass the record's own fields is a short read.
      {"S = Namex(\"zero.ob\")\n", "", "[4023] wrong arguments."},
      {"S = Namex(\"short.ob\")\n", "", "[4023] wrong arguments."},
      {"S = Namex(\"cut.ob\")\n", "", "[4023] wrong arguments."},
      {"S = Namex(\"longcomment.ob\")\n", "", "[4023] wrong arguments."},
      {"S = Namex(\"none.ob\")\n", "", "[1535] cannot find/open file none.ob"},
  };
  CHECK_SCRIPTS(scripts);
  // Page input reads no file outside the viewer's own.
  run("S = Namex(\"three.ob\")\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[1535] cannot find/open file three.ob"), std::string::npos) << reported;
}

// Files of records from the object writer: the comments come back in order.
TEST_F(NamexFunctionTest, FilesOfTheObjectWriter) {
  const std::string files[] = {"/tests/data/pdb/1ubi.pdb", "/tests/engine/functions/objects/twochains.pdb"};
  std::string bytes;
  std::vector<std::string> comments;
  for (const std::string& f : files) {
    run(("read pdb \"" + source + f + "\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  int k = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next, ++k) {
    free(ob->remark);
    ob->remark = strdup(("comment " + std::to_string(k)).c_str());
    comments.push_back(ob->remark);
    OBinStream os;
    ASSERT_TRUE(VekMolob::writeBinary(&os, ob, 0, 1, 0, nullptr));
    bytes.append(os.c_str(), static_cast<size_t>(os.length()));
  }
  ASSERT_EQ(k, 2);
  put("two.ob", bytes);
  run("S = Namex(\"two.ob\")\nprint S\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, comments[0] + " " + comments[1] + " \n");
}

TEST_F(NamexFunctionTest, ObjectsAndSequences) {
  run(("read pdb \"" + source + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_EQ(reported, "");
  testshell::writeFile(home + "/s.fa", ">s1\nACCA\n");
  run("read sequence \"s.fa\"\n");
  const Script scripts[] = {
      {"print Namex(a_1ubi.)\n", "ubiquitin; chain: a; engineered: yes \n", nullptr},
      // The protein chain is no hetero group.
      {"print Length(Namex(a_1ubi.a)[1])\n", "0 \n", nullptr},
      {"S = Namex(a_1ubi.a site)\nprint Nof(S)\n", "0 \n", nullptr},
      {"S = Namex(a_1ubi. site)\n", "", "this function is only applicable at molecule level."},
      {"S = Namex(a_nosuch)\n", "", "[1730] empty selection"},
      // Without a description a sequence gives its name.
      {"print Namex(s1)\n", "s1 \n", nullptr},
      {"S = Namex(1)\n", "", "[4023] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NamexFunctionTest, Eval) {
  testshell::writeFile(home + "/m.txt", "1\n2\n3\n");
  run("read matrix \"m.txt\"\nt = Table(m {\"x\"})\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Eval(\"1+2\")\n", "3 \n", nullptr},
      {"print Eval(t \"x*2\")\n", "2 4 6 \n", nullptr},
      {"x = Eval(t \"x*\")\n", "", "in column function expression: "},
      {"x = Eval(\"1+\")\n", "", "in expression: "},
      {"x = Eval(1)\n", "", " Syntax:\n Eval( <T_table> <s_expression> ) => <array>\n "},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fnamex_test
