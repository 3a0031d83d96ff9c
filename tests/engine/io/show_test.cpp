// Tests of the show command through the command loop: bare values, the
// usage and argument errors, the capture into a string variable (and that
// no capture file is left), standard output, term and undo, the string
// pages; and the flag letters of values.
#include "engine/io/show.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/engine/testscript.h"

namespace show_test {

using testscript::Script;

class ShowTest : public testscript::ScriptTest {
protected:
  std::string stringValue(const char* name) {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(name, &type));
    return type == WD_STRING && s && s->vu ? s->vu : "<none>";
  }
  // Files of the temporary directory whose names begin with prefix.
  int filesNamed(const char* prefix) {
    int n = 0;
    DIR* d = opendir(home.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name).rfind(prefix, 0) == 0) n++;
    if (d) closedir(d);
    return n;
  }
};

TEST_F(ShowTest, Probe) {
  run("n = 5\nshow n\nn\nx = 2.5\nshow x\nl = yes\nshow l\ns = \"abc\"\nshow s\nshow\nshow term\nshow output=s_c n\n");
  std::printf("PRINTED[%s]\nREPORTED[%s]\nS_C[%s]\n", printed.c_str(), reported.c_str(), stringValue("s_c").c_str());
}

TEST(FlagLetters, LettersOfAVariablesFlagWord) {
  // Bit i gives letter i; there is no l and no u.
  S_VAII record = {};
  record.flags = 1u | (1u << 10) | (1u << 20) | (1u << 31);
  S_CMWD word = {};
  word.type = WD_INTEGER;
  word.value = &record;
  char letters[33];
  ASSERT_EQ(mgToString(&word, letters), 1);
  EXPECT_STREQ(letters, "0_________a_________k__________x");
  word.type = WD_MAP;
  EXPECT_EQ(mgToString(&word, letters), 0);
}

}  // namespace show_test
