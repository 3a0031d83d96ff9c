// Tests of Name: the forms on files, texts and new names through the
// command loop, the refusals, the temporary file names of a fixture folder
// and the page gate's answers under the start-up mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/io/kivimage.h"
#include "base/values/numvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "tables/shell/arrayextra.h"
#include "engine/shell/interp/cmfile.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace fname_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;

// An image item; a null name leaves it without its text fields.
KivImage* image(const char* name) {
  KivImage* i = new KivImage();
  if (!name) return i;
  i->stringFields = KivStringVector(KivImage::PreviewSlot + 1);
  i->stringFields.r(KivImage::NameSlot) = KivString(name);
  return i;
}

// An object item holding its own object record of that name.
VekMolob* object(const char* name) {
  VekMolob* m = new VekMolob();
  EXPECT_TRUE(m->createObject());
  m->object()->refCount = 1;
  std::strncpy(m->object()->name, name, sizeof m->object()->name - 1);
  return m;
}

class NameTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // A folder with f00 and f01 taken.
  std::string fixture() {
    std::string d = home + "/D";
    EXPECT_EQ(system(("mkdir -p '" + d + "' && touch '" + d + "/f00' '" + d + "/f01'").c_str()), 0);
    return d;
  }
};

TEST_F(NameTest, FilesTextsAndNewNames) {
  const Script scripts[] = {
      {"print Name('a/b/fn.vek') Name('model.pdb.gz') Name('fn')\n", "fn model fn \n", nullptr},
      {"print \"[\" + Name('dir/') + \"]\" \"[\" + Name() + \"]\"\n", "[] [] \n", nullptr},
      {"print Name('a/b/fn.vek') + \"x\"\n", "fnx \n", nullptr},
      {"print Name('1abc' unique) Name('123' sequence) Name('1abc' sequence)\n", "v1abc v123 1abc \n", nullptr},
      {"print Name(\"  a-b  c!\" simple) Name(\"ab\" simple) Name(\"--\" simple)\n", "a_b_c_ ab  \n", nullptr},
      // The array form keeps inner characters and blanks out the unprintable.
      {"print Name({\"  a-b\", \"c\\td\"} simple)\n", "a-b c d \n", nullptr},
      {"print Name('x' object unique) Name('x' object)\n", "x x \n", nullptr},
      {"i_zz = 5\nprint Name(variable i_zz)\n", "i_zz \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NameTest, Refusals) {
  const Script scripts[] = {
      // A keyword outside the line's condition goes on to the next lines.
      {"print Name('x' object atom)\n", "", "[1530] wrong arguments. Syntax:\n Name( <class> [selection] )"},
      {"print Name('x' atom)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(1)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(\"some.vkb\" user)\n", "", "Cannot open 'some.vkb' for reading (or incorrect VKB file)"},
      {"print Name({1,2})\n", "", "[1530] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
  // The Syntax text carries one literal backslash-n.
  run("print Name(1)\n");
  EXPECT_NE(reported.find("<S_default_connection_parameters>\\n Name( sql database )"), std::string::npos)
      << reported;
}

TEST_F(NameTest, TemporaryNames) {
  std::string d = fixture();
  run(("print Name(system \"" + d + "/fXX\")\n").c_str());
  EXPECT_EQ(printed, d + "/f02 \n");
  EXPECT_EQ(reported, "");
  run(("print Name(system \"" + d + "/gXX\") Name(system \"" + d + "/f00x\")\n").c_str());
  EXPECT_EQ(printed, d + "/g00 " + d + "/f00x \n");
  // The pattern itself is taken, or too many X's.
  run(("print Name(system \"" + d + "/f00\")\n").c_str());
  EXPECT_NE(reported.find("[3829] Name(system s_root): cannot find temporary name for '" + d + "/f00'"),
            std::string::npos)
      << reported;
  run(("print Name(system \"" + d + "/fXXXXXXXXXX\")\n").c_str());
  EXPECT_NE(reported.find("[3829] Name(system s_root): cannot find temporary name for '" + d + "/fXXXXXXXXXX'"),
            std::string::npos)
      << reported;
}

// Under the start-up mark, names outside the private directory are
// answered as missing files, without opening or probing them.
TEST_F(NameTest, PageInputSeesOnlyItsPrivateDirectory) {
  std::string d = fixture();
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  ASSERT_EQ(system(("touch '" + priv + "t00'").c_str()), 0);
  run(("print Name(system \"" + d + "/fXX\")\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, d + "/f00 \n");
  run(("print Name(system \"" + priv + "tXX\")\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, priv + "t01 \n");
  run(("print Name(\"" + d + "/f00\" user)\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("Cannot open '" + d + "/f00' for reading (or incorrect VKB file)"), std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("[2796]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[3251]"), std::string::npos) << reported;
}

// Names out of item arrays: one element per item, "" for an empty item,
// a nameless image or a handle without an object.
TEST_F(NameTest, NamesOfItemArrays) {
  ev::parray("pics", PT_IMAGE, {image("p1"), nullptr, image(nullptr), image("p4")});
  ev::parray("obs", PT_OBJECT, {object("crn"), new VekMolob()});
  ev::collection("hc", {{"b", 1}, {"a", 2}, {"c", 3}});
  S_VAPTAY* rv = ev::parray("rv", PT_RVECTOR, {new NumVector<double>(2, 1.0)});
  KivStringVector cols(2);
  cols.r(0) = KivString("x");
  cols.r(1) = KivString("y");
  demandArrayExtra(rv)->elementNames = cols;
  ev::parray("iv", PT_IVECTOR, {new NumVector<int>(1, 3)});
  ev::parray("seqs", PT_SEQUENCE, {});
  const Script scripts[] = {
      {"print Name(pics)\n", "p1   p4 \n", nullptr},
      {"print Nof(Name(pics))\n", "4 \n", nullptr},
      {"print Name(pics[4]) Name(pics[{4,1}])\n", "p4 p4 p1 \n", nullptr},
      {"print Name(obs)\n", "crn  \n", nullptr},
      {"print Name(hc)\n", "a b c \n", nullptr},
      {"print Name(rv column)\n", "x y \n", nullptr},
      {"print Nof(Name(iv column))\n", "0 \n", nullptr},
      // A vector array without column has no form of its own.
      {"print Name(rv)\n", "", "[1530] wrong arguments."},
      {"print Name(rv test)\n", "", "[1530] wrong arguments."},
      {"print Nof(Name(seqs))\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Members of a table by their own names (after "table."), the selected
// and numeric columns, and the sequences of an alignment.
TEST_F(NameTest, NamesOfTablesAndAlignments) {
  S_VATB* t = ev::table("t", {1, 2}, {0.5, 1.5}, {"a", "b"});
  ASSERT_NE(addNewHeader(t, WD_INTEGER, KivString("h"), -1, nullptr), nullptr);
  S_VASE* q = ev::sequence("q", "ACD");
  S_VASE* q2 = ev::sequence("q2", "AD");
  ev::alignment("al", {q, q2}, {{0, 1, 2}, {0, -1, 1}});
  const Script scripts[] = {
      {"print Name(t)\n", "n x s h \n", nullptr},
      {"print Name(t table) Name(t column)\n", "t n x s \n", nullptr},
      {"print Name(t header)\n", "h \n", nullptr},
      {"print Name(t number)\n", "n x \n", nullptr},
      // No column selected: none, or with all every column.
      {"print Nof(Name(t selection)) Name(t selection all)\n", "0 n x s \n", nullptr},
      {"print Name(al) Name(al alignment)\n", "q q2 al \n", nullptr},
      // The nearest member, its place in i_out.
      {"print Name(al q)\nprint i_out\n", "q \n1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  static_cast<S_VAANY*>(t->tb[2])->flags |= 0x10000;
  run("print Name(t selection) Name(t selection all)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "s s \n");
  ev::freeSequenceTexts();
}

}  // namespace fname_test
