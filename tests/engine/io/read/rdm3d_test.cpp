// Tests of the M3D reader through read molecule: records and their objects,
// names numbered across the records of a file, types and their atom codes,
// bond codes and placement, counts that the file does not fill, and the bad
// lines that delete the object being built.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/io/read/structfixture.h"

namespace rdm3d_test {

using structfixture::atomNamed;
using structfixture::atomNames;
using structfixture::bondsOf;
using structfixture::moleculeNames;
using structfixture::objectCount;
using structfixture::objectNamed;

// Two carbons and an oxygen, c-c single, c-o double.
const char kWater[] =
    "some header\n"
    "  structure\n"
    "3 2 0 0 Water Test Record   \n"
    "1 C 3 0.0 0.0 0.0\n"
    "2 C 3 1.5 0.0 0.0 0.1\n"
    "3 O 2 2.0 1.0 0.0 -0.4 O.2\n"
    "1 1 2 s\n"
    "2 3 2 d\n"
    "end\n";

class M3dTest : public structfixture::StructTest {
protected:
  int read(const std::string& text, const std::string& words = "", const std::string& name = "w.m3d") {
    return StructTest::read("molecule", name, text, words);
  }
};

TEST_F(M3dTest, RecordBecomesObject) {
  ASSERT_EQ(read(kWater), 1) << reported;
  EXPECT_NE(printed.find(" Info> object  a_w.        (water test..; 1 molecule with 3 atoms) loaded from  "),
            std::string::npos)
      << printed << reported;
  S_OB* ob = sh->cuob;
  ASSERT_NE(ob, nullptr);
  EXPECT_STREQ(ob->name, "w");
  EXPECT_STREQ(ob->origName, "water test record");
  ASSERT_NE(ob->extText, nullptr);
  EXPECT_STREQ(ob->extText, "water test record");
  EXPECT_EQ(atomNames(ob), "c1 c2 o1 ");
  S_AT* c1 = atomNamed(ob, "c1");
  S_AT* c2 = atomNamed(ob, "c2");
  S_AT* o1 = atomNamed(ob, "o1");
  ASSERT_TRUE(c1 && c2 && o1);
  EXPECT_FLOAT_EQ(c1->charge, 0.0f);
  EXPECT_FLOAT_EQ(c2->charge, 0.1f);
  EXPECT_FLOAT_EQ(o1->charge, -0.4f);
  EXPECT_DOUBLE_EQ(o1->y, 1.0);
  // Types: "c" with hybridisation 3 is c.3; the given o.2 stands.
  ASSERT_TRUE(c1->code && o1->code);
  EXPECT_EQ(c1->code->mmffType, 1);
  EXPECT_EQ(o1->code->mmffType, 7);
  // The higher atom at the end of the lower's list, the lower at the front
  // of the higher's; "2 3 2" is the bond between 2 and 3.
  EXPECT_EQ(bondsOf(c1), "c2/1 ");
  EXPECT_EQ(bondsOf(c2), "c1/1 o1/2 ");
  EXPECT_EQ(bondsOf(o1), "c2/2 ");
  // A record without a title takes the object's name as description.
  ASSERT_EQ(read("structure\n1 0\n1 n 3 0 0 0\nend\n", "name=\"plain\""), 1) << reported;
  EXPECT_STREQ(sh->cuob->name, "plain");
  EXPECT_STREQ(sh->cuob->origName, "plain");
  EXPECT_EQ(sh->cuob->extText, nullptr);
}

TEST_F(M3dTest, RecordsOfOneFileShareTheNameCounters) {
  // Both records take the file's name: the second replaces the first, and
  // its carbon goes on with the file's count of carbons.
  std::string two = std::string(kWater) + "structure\n2 1 0 0 second\n1 c 3 5 5 5\n2 cl 1 6 5 5\n1 1 2 s\nend\n";
  ASSERT_EQ(read(two), 1) << reported;
  EXPECT_EQ(objectCount(), 1);
  EXPECT_EQ(atomNames(sh->cuob), "c3 Cl1 ");
  EXPECT_STREQ(sh->cuob->origName, "second");
  // The next file starts counting again; "c" and "Cl" count apart, and
  // names that are not short are kept.
  ASSERT_EQ(read("structure\n4 0\n1 cl 1 0 0 0\n2 c 3 1 0 0\n3 cl 1 2 0 0\n4 c12 3 3 0 0\nend\n", "name=\"n\""), 1);
  S_OB* n = objectNamed("n");
  EXPECT_EQ(atomNames(n), "Cl1 c1 Cl2 c12 ");
  ASSERT_TRUE(atomNamed(n, "Cl1") && atomNamed(n, "Cl1")->code);
  EXPECT_EQ(atomNamed(n, "Cl1")->code->mmffType, 12);
  // With name= each record is named so, the second replacing the first.
  ASSERT_EQ(read(two, "name=\"both\""), 1) << reported;
  EXPECT_EQ(atomNames(objectNamed("both")), "c3 Cl1 ");
}

TEST_F(M3dTest, BondCodesFromTheFirstCharacter) {
  struct {
    const char* type;
    int code;
  } cases[] = {{"d", 2}, {"double", 2}, {"t", 3}, {"r", 4}, {"ar", 1}, {"s", 1}, {"", 1}, {"x", 1}};
  for (const auto& c : cases) {
    std::string text = std::string("structure\n2 1\n1 c 2 0 0 0\n2 c 2 1.3 0 0\n1 1 2 ") + c.type + "\nend\n";
    read(text, "name=\"b\"");  // replaces the previous b
    S_OB* ob = objectNamed("b");
    ASSERT_NE(ob, nullptr) << c.type << reported;
    EXPECT_EQ(ob->next, nullptr) << c.type;
    EXPECT_EQ(bondsOf(atomNamed(ob, "c1")).substr(3), std::to_string(c.code) + " ") << c.type;
    S_AT* second = ob->firstMol->firstRes->firstAtom->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bondsOf(second).substr(3), std::to_string(c.code) + " ") << c.type;
  }
}

TEST_F(M3dTest, SplitIntoMolecules) {
  // Two fragments: the larger group first, named after the object's first
  // letter.
  const char text[] =
      "structure\n4 2 0 0 pair\n1 c 3 0 0 0\n2 o 3 9 0 0\n3 c 3 1.5 0 0\n4 c 3 3 0 0\n1 1 3 s\n2 3 4 s\nend\n";
  ASSERT_EQ(read(text, "name=\"frag\""), 1) << reported;
  EXPECT_EQ(moleculeNames(sh->cuob), "f1:3 f2:1 ");
}

TEST_F(M3dTest, CountsTheFileDoesNotFill) {
  // Fewer atom lines than declared: the atoms read, bonds from the residue
  // library; a declared count beyond the lines left is not allocated.
  for (const char* counts : {"5 1", "99999999 99999999"}) {
    std::string text = std::string("structure\n") + counts + "\n1 c 3 0 0 0\n2 c 3 1.5 0 0\n";
    int added = objectNamed("short") ? 0 : 1;  // a second read replaces the first
    ASSERT_EQ(read(text, "name=\"short\""), added) << counts << reported;
    std::string declared = std::string(counts).substr(0, std::string(counts).find(' '));
    EXPECT_NE(reported.find(" Warning> [414] ATOM count mismatch in object  a_short. (2, less than declared in HEADER=" +
                            declared + ")"),
              std::string::npos)
        << reported;
    EXPECT_NE(reported.find(" Warning> [415] auto-assigning missing bonds in object a_short. (in MOL3D-file "),
              std::string::npos)
        << reported;
    EXPECT_EQ(reported.find("NO MORE MEMORY"), std::string::npos) << reported;
    EXPECT_EQ(atomNames(objectNamed("short")), "c1 c2 ");
  }
  // Fewer bond lines than declared.
  ASSERT_EQ(read("structure\n2 3\n1 c 3 0 0 0\n2 c 3 1.5 0 0\n1 1 2 s\n", "name=\"fewbonds\""), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [416] BOND count mismatch in object  a_fewbonds. (1, less than declared in "
                          "HEADER=3)"),
            std::string::npos)
      << reported;
  EXPECT_EQ(bondsOf(atomNamed(objectNamed("fewbonds"), "c1")), "c2/1 ");
}

TEST_F(M3dTest, BadRecords) {
  struct {
    const char* text;
    const char* reported;
  } cases[] = {
      {"structure\n", "[3513] reading name of the molecule, line 2 of file "},
      {"structure\n0 0\n", "[3514] reading atoms/bonds info, line 2 of file "},
      {"x\nstructure\n3\n", "[3514] reading atoms/bonds info, line 3 of file "},
      {"structure\n2 -1\n1 c 3 0 0 0\n", "[3514] reading atoms/bonds info, line 2 of file "},
      {"structure\n2 0\n1 c 3 0 0 0\n2 c 3 1 0\n", "[3515] in line 4 of file "},
      {"structure\n2 0\n1 c 3 0 0 0\n3 c 3 1 0 0\n",
       "[3129] ATOM number mismatch in object  a_bad. (#3 after #1)"},
      {"structure\n2 1\n1 c 3 0 0 0\n2 c 3 1 0 0\n1 0 2 s\n",
       "[3130] out-of-range 1st atom number in BOND record (HEADER declared 2 atoms)"},
      {"structure\n2 1\n1 c 3 0 0 0\n2 c 3 1 0 0\n1 1 3 s\n",
       "[3131] out-of-range 2nd atom number in BOND record (HEADER declared 2 atoms)"},
      {"structure\n2 1\n1 c 3 0 0 0\n2 c 3 1 0 0\n1\n", "[3130] out-of-range 1st atom number"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.text, "name=\"bad\"", "bad.m3d"), 0) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    EXPECT_EQ(objectNamed("bad"), nullptr) << c.text;
  }
  // The line is counted over the whole file; objects of other names stay.
  ASSERT_EQ(read(kWater), 1);
  std::string two = std::string(kWater) + "structure\n2 1\n1 c 3 0 0 0\n2 c 3 1 0 0\n1 1 7 s\n";
  read(two, "name=\"two\"");
  EXPECT_NE(reported.find("[3515] in line 14 of file "), std::string::npos) << reported;
  EXPECT_EQ(objectNamed("two"), nullptr);
  EXPECT_NE(objectNamed("w"), nullptr);
}

TEST_F(M3dTest, FileWithoutRecords) {
  EXPECT_EQ(read("1 c 3 0 0 0\nstruct\n", "", "none.m3d"), 0);
  EXPECT_NE(reported.find(" Warning> [417] file  "), std::string::npos) << reported;
  EXPECT_NE(reported.find("none.m3d  doesn't seem to contain M3D-formatted data"), std::string::npos) << reported;
  // The default extension is tried.
  testshell::writeFile(home + "/ext.m3d", kWater);
  run(("read molecule \"" + home + "/ext\"\n").c_str());
  EXPECT_NE(objectNamed("ext"), nullptr) << reported;
}

}  // namespace rdm3d_test
