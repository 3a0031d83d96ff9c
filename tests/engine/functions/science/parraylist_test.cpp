// The listing of parrays (show and the text form) and the Morse bells:
// variant arrays compact and long, collections as JSON, element names in
// the header line, one line an element of other kinds, records marked
// unlisted; bells counted from a pipe.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/science/smalldisplay.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace parraylist_test {

using testscript::Script;

class ParrayListTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  std::string listed(const S_VAPTAY* p) {
    return shown([p] { return shParray(p, 0); });
  }
};

TEST_F(ParrayListTest, VariantArrays) {
  Script scripts[] = {
      {"q = Array(2)\nshow q\n", "[\n null,\n null\n]\n", nullptr},
      {"q = Array(3)\nq[1] = 1\nq[2] = \"a\"\nq[3] = 2.5\nshow q\n", "[ 1, \"a\", 2.5 ]\n", nullptr},
      {"q = Array(2)\nq[1] = \"x\"\nshow q\n", "[\n \"x\",\n null\n]\n", nullptr},
      {"q = Array(0)\nshow q\n", "[  ]\n", nullptr},
      {"q = Parray(iarray 2)\nshow q\n", "\n\n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(ParrayListTest, MapsGoLongWithoutTheirBlank) {
  S_VAPTAY* p = mkbfptay(2, PT_VARIANT);
  ASSERT_NE(p, nullptr);
  KivVariantMap m;
  m[KivString("k")] = KivVariant(KivString("v"));
  p->pt[0] = new KivVariant(m);
  p->pt[1] = new KivVariant(KivString("a\"b"));
  const std::string s = listed(p);
  // The map brings its own indent: no extra blank before it.
  EXPECT_EQ(s.rfind("[\n  {", 0), 0u) << s;
  EXPECT_NE(s.find("\"k\""), std::string::npos) << s;
  EXPECT_NE(s.find(",\n \"a\\\"b\"\n]\n"), std::string::npos) << s;
}

TEST_F(ParrayListTest, CollectionsAsJsonAndNamesInTheHeader) {
  S_VAPTAY* c = mkbfptay(1, PT_COLLECTION);
  ASSERT_NE(c, nullptr);
  KivVariantMap* m = new KivVariantMap();
  (*m)[KivString("n")] = KivVariant(2);
  c->pt[0] = m;
  const std::string s = listed(c);
  EXPECT_EQ(s.back(), '\n');
  EXPECT_NE(s.find("\"n\""), std::string::npos) << s;
  EXPECT_NE(s.find('2'), std::string::npos) << s;
  // Names with a comma are quoted in the header line.
  S_VAPTAY* v = mkbfptay(1, PT_IVECTOR);
  ASSERT_NE(v, nullptr);
  v->pt[0] = pitem_make_default(PT_IVECTOR);
  ArrayExtra* x = demandArrayExtra(v);
  ASSERT_NE(x, nullptr);
  x->elementNames.append(KivString("a,b"));
  x->elementNames.append(KivString("c"));
  EXPECT_EQ(listed(v), "\"a,b\",c\n\n");
  freeArrayExtraField(v->extra);
  // A record marked unlisted prints nothing.
  v->flags |= 0x40000;
  EXPECT_EQ(listed(v), "");
}

// The bells of a text, read back from a pipe that stands for the output.
int bells(const char* text) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  FILE* w = fdopen(fd[1], "w");
  FILE* saved = sh->fpou;
  sh->fpou = w;
  beepMorse(KivString(text));
  sh->fpou = saved;
  fclose(w);
  int n = 0;
  char c;
  while (read(fd[0], &c, 1) == 1) n += c == 7;
  close(fd[0]);
  return n;
}

TEST_F(ParrayListTest, MorseRingsDotsOnceAndDashesThrice) {
  EXPECT_EQ(bells("...---..."), 15);
  EXPECT_EQ(bells(".-x."), 5);
  EXPECT_EQ(bells(""), 0);
  setLogical("l_beep", 0);
  EXPECT_EQ(bells("..."), 0);
}

}  // namespace parraylist_test
