// Tests of the atom-code reader on small fixture texts: the seven- and
// eight-field forms, the layout check of code 1, the count by the highest
// code, the virtual codes added, united atoms, the list of distinct names
// and the MMFF type map.
#include "engine/forcefield/energy/atomcodes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/partexts.h"
#include "engine/io/read/atomnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace atomcodes_test {

class AtcdTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    parTextOverride(PT_VEKCOD, nullptr);
    ShellOutputTest::TearDown();
  }
  int read(const char* text) {
    parTextOverride(PT_VEKCOD, text);
    int r = 0;
    reported = testshell::errorsOf([&] { r = rd_atcd(nullptr, 0); });
    reported += testshell::drain(err);
    return r;
  }
  std::string reported;
};

// Code 1 carries MMFF type 5 in columns 10-13 (from 1), so column 13 is '5'.
const char kSeven[] =
    "# code mmff  vw   hb   hd  weight surface name\n"
    "cod    1    5    1    2    1  1.008  0.0 h\n"
    "cod    2    5    1    2    1  1.008  0.0 h\n"
    "cod  111    1    7    1    3 12.011  1.0 c\n"
    "cod  150    1    9    1    3 15.035  1.0 c\n"
    "cod  400   37    8    1    3 12.011  1.0 Car extra words\n";

TEST_F(AtcdTest, SevenFieldForm) {
  ASSERT_EQ(read(kSeven), 1);
  // The count is the highest code + 1, not the number of lines.
  EXPECT_EQ(sh->natcd, 401);
  EXPECT_EQ(reported, " Info>  401 atom codes read from built-in vekcod\n");
  const S_ATCD_& c = sh->atomCodes[400];
  EXPECT_EQ(c.mmffType, 37);
  EXPECT_EQ(c.vdwType, 8);
  EXPECT_EQ(c.vdwTypeEcepp05, 0);
  EXPECT_EQ(c.hbondType, 1);
  EXPECT_EQ(c.hydrationType, 3);
  EXPECT_FLOAT_EQ(c.weight, 12.011f);
  EXPECT_STREQ(c.name, "Car");
  EXPECT_STREQ(sh->atomCodes[0].name, "?");
  // Distinct names in order of first appearance.
  EXPECT_EQ(fnatcd("h"), 1);
  EXPECT_EQ(fnatcd("c"), 2);
  EXPECT_EQ(fnatcd("Car"), 3);
  EXPECT_EQ(fnatcd("C"), -1);
  EXPECT_EQ(sh->atomCodes[2].nameNumber, 1);
  // The united atom takes the heavy atom's type as its second type.
  EXPECT_EQ(sh->atomCodes[150].vdwType, 9);
  EXPECT_EQ(sh->atomCodes[150].vdwType2, 7);
  EXPECT_EQ(sh->atomCodes[111].vdwType2, 7);
  // The lowest code of each MMFF type.
  EXPECT_EQ(MMFFtoCD(5), 1);
  EXPECT_EQ(MMFFtoCD(1), 111);
  EXPECT_EQ(MMFFtoCD(0), 0);
  std::string e = testshell::errorsOf([] {
    EXPECT_EQ(MMFFtoCD(6), -1);
    EXPECT_EQ(MMFFtoCD(200), -1);
  });
  EXPECT_NE(e.find("[635] Could not find appropriate atom code for mmff type 6"), std::string::npos);
  EXPECT_NE(e.find("[634] Invalid mmff type 200"), std::string::npos);
}

TEST_F(AtcdTest, EightFieldFormAfterTheHeader) {
  ASSERT_EQ(read("# code mmff vw vw5 hb hd\n"
                 "cod    1    5    1   11    2    1  1.008  0.0 h\n"
                 "cod  320    0    0    0    1    0  0.0 0.0 Qv\n"),
            1);
  EXPECT_EQ(sh->atomCodes[1].vdwTypeEcepp05, 11);
  EXPECT_EQ(sh->atomCodes[1].hbondType, 2);
  EXPECT_STREQ(sh->atomCodes[320].name, "Qv");
  EXPECT_EQ(reported.find("[256]"), std::string::npos);
}

TEST_F(AtcdTest, RecordErrorsAndWarnings) {
  struct Case {
    const char* text;
    int result;
    const char* reported;
  };
  const Case cases[] = {
      {"cod  500 1 1 1 1 1.0 1.0 x\n", 0, "[3529] while reading line 1 from built-in vekcod"},
      {"#\ncod  -1 1 1 1 1 1.0 1.0 x\n", 0, "[3529] while reading line 2 from"},
      {"cod  5 1 1 1 1 1.0 1.0\n", 0, "[3529]"},
      // Code 1 without the MMFF column where this reader expects it.
      {"cod 1 5 1 2 1 1.008 0.0 h\ncod 400 1 1 1 1 1 1 x\n", 1, "[256] vek.cod may be incompatible"},
      // A short library: the virtual codes are added.
      {"cod    1    5    1    2    1  1.008  0.0 h\n", 1,
       "[257] incomplete atom code library built-in vekcod : virtual atom types (e.g. 303) are missing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text), c.result) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
  }
  EXPECT_NE(reported.find("[258] default virtual atom types (300..303) are added"), std::string::npos);
  EXPECT_NE(reported.find(" Info>  304 atom codes read from"), std::string::npos);
  EXPECT_EQ(sh->natcd, 304);
  EXPECT_STREQ(sh->atomCodes[302].name, "v");
  EXPECT_EQ(sh->atomCodes[302].hbondType, 1);
  EXPECT_TRUE(sh->atomCodes[303].defined);
  EXPECT_EQ(fnatcd("v"), 2);
}

// The word after the name is the element when it is a symbol as written in
// the periodic table; "-" marks a code without element; libraries without
// the word take the name's first characters.
TEST_F(AtcdTest, ElementWordAfterTheName) {
  ASSERT_EQ(read("#   cod mmff   vw  vw5   hb   hd   weight surface name   elem description\n"
                 "cod    1    5    1    1    1    1   1.0080   84.95 h      H    hydrogen on carbon\n"
                 "cod  124    1    6    6    1    5  12.0110  120.76 ca     C    alpha carbon\n"
                 "cod  265   12   21   21   14   22  35.4500  128.68 Cl     Cl   chlorine\n"
                 "cod  287   96   60   60   13   26  40.0780  181.46 Ca     Ca   Ca ion, charge +2\n"
                 "cod   49    5    1    1    1    1   2.0141   84.95 d      D    deuterium\n"
                 "cod  300    0    0    0    1    0   0.0000    0.00 v      -    dummy atom\n"
                 "cod  301    0    0    0    1    0   0.0000    0.00 v      -\n"
                 "cod  302    0    0    0    1    0   0.0000    0.00 v\n"
                 "cod  310    0    0    0    1    0   0.0000    0.00 cb     alpha carbon\n"
                 "cod  311    0    0    0    1    0   0.0000    0.00 cg     CL\n"
                 "cod  312    0    0    0    1    0   0.0000    0.00 cd     cl\n"
                 "cod  313    0    0    0    1    0   0.0000    0.00 ce     Cla\n"
                 "cod  314    0    0    0    1    0   0.0000    0.00 cz     Xx\n"
                 "cod  315    0    0    0    1    0   0.0000    0.00 c3u    Q\n"
                 "cod  316    0    0    0    1    0   0.0000    0.00 hnnnn  -x\n"),
            1);
  struct Case {
    int code;
    const char* element;
  } cases[] = {
      {1, "H"},    {124, "C"},  {265, "Cl"}, {287, "Ca"}, {49, "D"},  {300, ""},   {301, ""},   {302, "v"},
      {310, "cb"}, {311, "cg"}, {312, "cd"}, {313, "ce"}, {314, "cz"}, {315, "c3u"}, {316, "hnn"},
  };
  for (const Case& c : cases) EXPECT_STREQ(sh->atomCodes[c.code].element, c.element) << c.code;
  // The element word is not part of the name.
  EXPECT_STREQ(sh->atomCodes[124].name, "ca");
  EXPECT_EQ(fnatcd("C"), -1);
}

// The seven-field form reads the element word the same way.
TEST_F(AtcdTest, ElementWordInTheSevenFieldForm) {
  ASSERT_EQ(read("cod    1    5    1    2    1  1.008  0.0 h O\n"
                 "cod    2    5    1    2    1  1.008  0.0 ca\n"
                 "cod    3    5    1    2    1  1.008  0.0 ca -\n"),
            1);
  EXPECT_STREQ(sh->atomCodes[1].element, "O");
  EXPECT_STREQ(sh->atomCodes[2].element, "ca");
  EXPECT_STREQ(sh->atomCodes[3].element, "");
}

}  // namespace atomcodes_test
