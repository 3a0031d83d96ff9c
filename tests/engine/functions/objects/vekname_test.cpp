// Tests of shell and object names: makeVekName over texts and option sets,
// uniqueness against names the shell already knows, the command-word
// dictionary, the reserved object names and the automatic-name letters.
#include "engine/functions/objects/vekname.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace vekname_test {

const E_MKNAME V = MKNAME_VALID, U = MKNAME_UNIQUE, O = MKNAME_OBJECT, R = MKNAME_NOTRESERVED,
               N = MKNAME_NUMBERS, T = MKNAME_TABLE;

class VekNameTest : public testshell::ShellTest {};

TEST_F(VekNameTest, TextsAndOptions) {
  struct Case {
    const char* text;
    E_MKNAME options;
    const char* name;
  } cases[] = {
      {"", V, "x"},
      {nullptr, V, "x"},
      {"", V | O, "m"},
      {"123", V | U, "v123"},
      {"123", V | O, "v123"},
      {"1crn", V | O, "1crn"},
      {"1abc", V, "v1abc"},
      {"1abc", 0, "v1abc"},       // the digit prefix does not need VALID
      {"1abc", V | N, "1abc"},
      {"42", V | N, "v42"},
      {"7.x", V | T, "T7_x"},
      {"a_1", V, "ax1"},
      {"V_x", V, "Vxx"},
      {"a_1", V | O, "a_1"},
      {"LIG", V | O | R, "LIG1"},
      {"REC", V | O, "REC"},
      {"lig", V | O | R, "lig"},
      {"my file-name.pdb", V, "my_file_name_pdb"},
      {"  1-(2+3)%", V, "1_2_p_3_prc"},  // the digit test looks at the raw text
      {"***", V, "x"},
      {"b&c", V, "b_n_c"},
      {"a&b", V, "axn_b"},
      {"a b", 0, "a b"},          // without VALID the text is kept
  };
  for (const Case& c : cases)
    EXPECT_STREQ(makeVekName(c.text, -1, c.options), c.name) << (c.text ? c.text : "(null)");
}

TEST_F(VekNameTest, LengthLimits) {
  std::string longText(200, 'q');
  EXPECT_EQ(std::strlen(makeVekName(longText.c_str(), -1, V)), 126u);
  EXPECT_EQ(std::strlen(makeVekName(longText.c_str(), -1, V | O)), 63u);
  EXPECT_EQ(std::strlen(makeVekName(longText.c_str(), 10, V)), 9u);
  // Without VALID no limit applies, but the buffer still holds 126.
  EXPECT_EQ(std::strlen(makeVekName(longText.c_str(), -1, 0)), 126u);
}

TEST_F(VekNameTest, UniqueAgainstExistingNames) {
  int index = -1;
  ASSERT_EQ(nwshva("free", WD_INTEGER, &index), 1);
  EXPECT_STREQ(makeVekName("unused", -1, V | U), "unused");
  EXPECT_STREQ(makeVekName("free", -1, V | U), "free_1");
  ASSERT_EQ(nwshva("free_1", WD_INTEGER, &index), 1);
  ASSERT_EQ(nwshva("free_7", WD_INTEGER, &index), 1);
  EXPECT_STREQ(makeVekName("free", -1, U), "free_8");
  EXPECT_STREQ(makeVekName("free_7", -1, U), "free_8");
  ASSERT_EQ(nwshva("a", WD_INTEGER, &index), 1);
  EXPECT_STREQ(makeVekName("a", -1, V | U), "aa_1");
  // Keywords count as taken names too.
  EXPECT_STREQ(makeVekName("atom", -1, V | U), "atom_1");
  // Objects: none exist, so every valid name is free.
  EXPECT_STREQ(makeVekName("free", -1, V | U | O), "free");
}

TEST_F(VekNameTest, UniqueNameStaysWithinLength) {
  std::string longName(126, 'w');
  int index = -1;
  ASSERT_EQ(nwshva(longName.c_str(), WD_INTEGER, &index), 1);
  const char* name = makeVekName(longName.c_str(), -1, V | U);
  EXPECT_EQ(std::strlen(name), 126u);
  EXPECT_EQ(std::string(name), std::string(125, 'w') + "1");  // the prefix is cut
}

TEST_F(VekNameTest, TableForm) {
  int index = -1;
  ASSERT_EQ(nwshva("t", WD_TABLE, &index), 1);
  EXPECT_STREQ(makeVekName("t.my col", -1, V | T), "t.my_col");
  EXPECT_STREQ(makeVekName("u.my col", -1, V | T), "u_my_col");
  EXPECT_STREQ(makeVekName("t.my col", -1, V), "t_my_col");  // only with the table option
}

TEST(FindCommandWord, KnownAndUnknownWords) {
  struct Case {
    const char* text;
    int length;
    int code;
  } cases[] = {
      {"", -1, VK_N_COMMANDS},
      {"atom", -1, cm_atom},
      {"Atom", -1, -1},
      {"atomx", 4, cm_atom},
      {"atomx", -1, -1},
      {"ato", -1, -1},          // no prefix matching
      {"align", -1, cm_align},  // first in table order
      {"xstick", -1, cm_xstick},
      {"xplor", -1, cm_xplor},  // last word
      {"unique", -1, cm_unique},
      {"\xe9t\xe9", -1, -1},     // high bytes sort below every letter
  };
  for (const Case& c : cases) EXPECT_EQ(findCmwd(c.text, c.length), c.code) << c.text;
  for (int code = 0; code < VK_N_COMMANDS; ++code)
    EXPECT_EQ(findCommandWord(KivString(commands_[code])), code) << commands_[code];
}

TEST(ReservedNames, ExactAndCaseSensitive) {
  EXPECT_TRUE(isForbiddenObjectName("REC"));
  EXPECT_TRUE(isForbiddenObjectName("LIG"));
  EXPECT_TRUE(isForbiddenObjectName("VEK"));
  EXPECT_FALSE(isForbiddenObjectName("lig"));
  EXPECT_FALSE(isForbiddenObjectName("RECX"));
  EXPECT_FALSE(isForbiddenObjectName(""));
  EXPECT_FALSE(isForbiddenObjectName(nullptr));
}

TEST(Itona, Letters) {
  EXPECT_STREQ(itona(0), "a");
  EXPECT_STREQ(itona(25), "z");
}

TEST_F(VekNameTest, NodeNamesOfNullNode) {
  EXPECT_EQ(lvna(nullptr, cm_atom, cm_none), nullptr);
}

// A full internal-coordinate object becomes current with its variable
// table built; a Cartesian-only one becomes current without it.
class CurrentObjectTest : public testscript::ScriptTest {};

TEST_F(CurrentObjectTest, GeometryOnlyForInternalCoordinates) {
  const char* src = std::getenv("VKB_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  run("build string se \"AG\" name=\"pep\"\n");
  S_OB* pep = sh->cuob;
  ASSERT_NE(pep, nullptr) << reported;
  ASSERT_EQ(pep->type, 0);
  run(("read pdb \"" + std::string(src) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  S_OB* ubi = sh->cuob;
  ASSERT_NE(ubi, pep) << reported;
  ASSERT_NE(ubi->type, 0);
  sh->rbob = nullptr;
  EXPECT_EQ(setCurrentVekObject(pep), 1);
  EXPECT_EQ(sh->cuob, pep);
  EXPECT_EQ(sh->rbob, pep);  // vkge built the table of its variables
  EXPECT_EQ(setCurrentVekObject(ubi), 1);
  EXPECT_EQ(sh->cuob, ubi);
  EXPECT_EQ(sh->rbob, pep);  // nothing to build for a Cartesian object
  EXPECT_EQ(testshell::drain(err), "");
}

}  // namespace vekname_test
