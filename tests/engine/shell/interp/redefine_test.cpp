// Command-line redefinitions: name=value triples taken out of a command's
// words, the new values during the command, the old ones after it, the
// refused pairs that stay in the command, and nesting of groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"  // kr, nkr
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/redefine.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace redefine_test {

using testscript::Script;
using testscript::ScriptTest;

// A command line built by hand: a verb followed by words made from a
// compact description ("name" = variable by name, "=" / "+=" operators,
// constants given by type).
class RedefineTest : public ScriptTest {
public:
  // Appends a word that is zeroed except for the four arguments. The returned pointer holds only
  // until words grows beyond its reserved capacity.
  S_CMWD* add(int type, long code = 0, void* value = nullptr, double real = 0) {
    S_CMWD w = {};
    w.type = type;
    w.code = code;
    w.value = value;
    w.real = real;
    words.push_back(w);
    return &words.back();
  }
  // The word carries the address of the shell's own record, so a redefinition made through it
  // changes the real variable. An unknown name fails the test and adds no word.
  void variableWord(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    ASSERT_NE(r, nullptr) << name;
    add(type, 0, r);
  }
  // The word's code is the operator's index in arithms_. A text not among the first six entries
  // adds nothing, which would shift the positions the tests count on.
  void op(const char* text) {
    for (int i = 0; i < 6; i++)
      if (std::strcmp(arithms_[i], text) == 0) add(WD_ARITH, i, const_cast<char*>(text));
  }
  // The number is stored both as an integer and as a double, so the word can also serve a real
  // variable: 4 for r_x ends up as 4.0.
  void intConst(long v) { add(WD_INTCONST, v, nullptr, static_cast<double>(v)); }
  void realConst(double v) { add(WD_REALCONST, 0, nullptr, v); }
  // A string constant's value is a string record holding the text.
  void strConst(const char* t) {
    // A deque does not move its elements when it grows at the end, so the addresses kept in
    // earlier words stay valid. The record only borrows the text, which must outlive the command;
    // the tests pass literals.
    texts.emplace_back();
    texts.back().vu = const_cast<char*>(t);
    add(WD_STRCONST, static_cast<long>(std::strlen(t)), &texts.back());
  }
  void logConst(bool v) { add(WD_LOGCONST, v ? 1 : 0); }
  // Links the words in order behind a verb and makes them the command.
  void link() {
    // Starts from an empty verb, so that no link from an earlier command survives. Call link()
    // after the last add(), and again whenever words was refilled.
    verb = {};
    verb.type = WD_COMMAND;
    S_CMWD* prev = &verb;
    for (S_CMWD& w : words) {
      prev->next = &w;
      w.prev = prev;
      w.next = nullptr;
      prev = &w;
    }
    sh->command = &verb;
  }
  // The words left after the verb, by position in words (-1: a foreign word).
  std::vector<int> remaining() const {
    std::vector<int> r;
    for (const S_CMWD* w = verb.next; w; w = w->next) r.push_back(static_cast<int>(w - words.data()));
    return r;
  }
  // Returns a reference to the live value, so a test must copy it to remember the former one. The
  // record type is not checked: the name has to be that of an integer variable.
  long long& intVar(const char* name) {
    int type = 0;
    return static_cast<S_VAII*>(fnimnaValue(name, &type))->value;
  }
  S_VAPREF* pref(const char* name) {
    int type = 0;
    return static_cast<S_VAPREF*>(fnimnaValue(name, &type));
  }
  void TearDown() override {
    // The command pointer leads to verb, a member of this fixture, and is cleared before the base
    // TearDown runs.
    sh->command = nullptr;
    ScriptTest::TearDown();
  }
  std::vector<S_CMWD> words;  // reserved up front: the links point into it
  std::deque<S_VAST> texts;
  S_CMWD verb;
};

TEST_F(RedefineTest, EveryKindIsSetAndRestored) {
  // The command has 17 words: one argument, five triples and the tail.
  words.reserve(32);
  int ir = variable("r_x", WD_REAL), is = variable("s_x", WD_STRING), il = variable("l_x", WD_LOGICAL);
  sh->vadb[ir].value = 1.5;
  S_VAST& s = sh->vast[is];
  // emptyText is one text shared by the shell's empty strings and must not be freed. Any other
  // text belongs to its variable and is released before it is replaced.
  if (s.vu != sh->emptyText) free(s.vu);
  s.vu = msncpy("old", -1);
  sh->valo[il].value = 0;
  // These are copies, made before the push changes the variables.
  long long quality = intVar("GRAPHICS.quality");
  int mode = pref("GRAPHICS.selectionMode")->current;

  intConst(7);                      // 0: an ordinary argument stays
  variableWord("GRAPHICS.quality"); op("="); intConst(2);  // 1-3
  variableWord("r_x"); op("="); intConst(4);               // 4-6: an integer for a real
  variableWord("s_x"); op("="); strConst("new");           // 7-9
  variableWord("l_x"); op("="); logConst(true);            // 10-12
  variableWord("GRAPHICS.selectionMode"); op("="); strConst("add");  // 13-15
  strConst("tail");                 // 16
  link();
  int depth = redefinitionDepth();
  pushVariableRedefinitions();
  EXPECT_EQ(redefinitionDepth(), depth + 1);
  EXPECT_EQ(remaining(), (std::vector<int>{0, 16}));
  // remaining() follows only the next pointers, so the backward link over the gap is checked
  // separately: the tail must point back to word 0.
  EXPECT_EQ(words[16].prev, &words[0]);
  EXPECT_EQ(intVar("GRAPHICS.quality"), 2);
  EXPECT_EQ(sh->vadb[ir].value, 4.0);
  EXPECT_STREQ(sh->vast[is].vu, "new");
  EXPECT_EQ(sh->valo[il].value, 1);
  // "add" is stored as the choice number 1, not as text.
  EXPECT_EQ(pref("GRAPHICS.selectionMode")->current, 1);

  popVariableRedefinitions();
  EXPECT_EQ(redefinitionDepth(), depth);
  EXPECT_EQ(intVar("GRAPHICS.quality"), quality);
  EXPECT_EQ(sh->vadb[ir].value, 1.5);
  EXPECT_STREQ(sh->vast[is].vu, "old");
  EXPECT_EQ(sh->valo[il].value, 0);
  EXPECT_EQ(pref("GRAPHICS.selectionMode")->current, mode);
  testshell::drain(err);
}

TEST_F(RedefineTest, RefusedPairsStayInTheCommand) {
  // An integer variable takes neither a fraction nor a numeric string, and a logical does not take
  // the integer 1. A preference takes a choice number or its text: 0 and 5 are out of range, and
  // "Add" fails because letter case counts.
  const struct {
    const char* variable;
    // A lambda without captures converts to a plain function pointer, so the fixture comes in as
    // an argument. This needs the helpers to be public: a test class derived from the fixture
    // cannot reach protected members through a RedefineTest pointer.
    void (*value)(RedefineTest*);
    const char* message;  // null: not an assignment, nothing reported
  } cases[] = {
      {"GRAPHICS.quality", [](RedefineTest* t) { t->realConst(2.5); }, "illegal assignment for GRAPHICS.quality"},
      {"GRAPHICS.quality", [](RedefineTest* t) { t->strConst("2"); }, "illegal assignment for GRAPHICS.quality"},
      {"GRAPHICS.selectionMode", [](RedefineTest* t) { t->intConst(0); }, "illegal assignment for GRAPHICS.selectionMode"},
      {"GRAPHICS.selectionMode", [](RedefineTest* t) { t->intConst(5); }, "illegal assignment for GRAPHICS.selectionMode"},
      {"GRAPHICS.selectionMode", [](RedefineTest* t) { t->strConst("Add"); }, "illegal assignment for GRAPHICS.selectionMode"},
      {"l_info", [](RedefineTest* t) { t->intConst(1); }, "illegal assignment for l_info"},
  };
  long long quality = intVar("GRAPHICS.quality");
  int mode = pref("GRAPHICS.selectionMode")->current;
  for (const auto& c : cases) {
    words.clear();
    words.reserve(8);
    variableWord(c.variable);
    op("=");
    c.value(this);
    link();
    // Empties err first, so that what is found below was said by this push.
    testshell::drain(err);
    testing::internal::CaptureStderr();
    pushVariableRedefinitions();
    // Messages may go to the process's stderr or to the test's err stream, so both are gathered
    // before searching.
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(said.find(c.message), std::string::npos) << c.message << ": " << said;
    EXPECT_EQ(remaining(), (std::vector<int>{0, 1, 2})) << c.message;
    // The pop follows even a refused pair, so that every case starts from the same depth of
    // groups.
    popVariableRedefinitions();
  }
  EXPECT_EQ(intVar("GRAPHICS.quality"), quality);
  EXPECT_EQ(pref("GRAPHICS.selectionMode")->current, mode);
}

TEST_F(RedefineTest, ColourRampFollowsTheRedefinitionAndItsRestore) {
  // User ramp 1 is the 128 palette entries after the first 128 of nkr.
  int type = 0;
  S_VAST* ramp = static_cast<S_VAST*>(fnimnaValue("GRAPHICS.discreteRainbow", &type));
  ASSERT_NE(ramp, nullptr);
  ASSERT_EQ(type, WD_STRING);
  // The ramp's last entry is nkr + 255, which must lie inside kr before the test takes the address
  // of nkr + 128.
  ASSERT_LT(nkr + 255, KR_SIZE);
  if (ramp->vu != sh->emptyText) free(ramp->vu);
  // Writing the text directly leaves the palette as it is. The push then turns the entry blue, so
  // the red seen after the pop can only come from the restore rebuilding the ramp.
  ramp->vu = msncpy("red/red", -1);
  const S_KRCD* first = &kr[nkr + 128];
  words.reserve(4);
  variableWord("GRAPHICS.discreteRainbow");
  op("=");
  strConst("blue/blue");
  link();
  pushVariableRedefinitions();
  EXPECT_STREQ(ramp->vu, "blue/blue");
  EXPECT_EQ(first->r, 0.0f);
  EXPECT_EQ(first->b, 1.0f);
  popVariableRedefinitions();
  EXPECT_STREQ(ramp->vu, "red/red");
  EXPECT_EQ(first->r, 1.0f);
  EXPECT_EQ(first->b, 0.0f);
  // Neither the redefinition nor its restore may report anything when the ramp text is good.
  EXPECT_EQ(testshell::drain(err), "");
}

TEST_F(RedefineTest, OnlyPlainAssignmentsOfConstantsCount) {
  words.reserve(16);
  long long quality = intVar("GRAPHICS.quality");
  variableWord("GRAPHICS.quality"); op("+="); intConst(2);   // 0-2: "+=" is no redefinition
  variableWord("GRAPHICS.quality"); op("="); variableWord("GRAPHICS.quality");  // 3-5: no constant
  op("="); intConst(3);   // 6-7: the walk went on at word 5, so 5 = 3 is a triple
  link();
  testshell::drain(err);
  pushVariableRedefinitions();
  // The two rejected starts cost nothing: words 0-2 stay because of "+=", and 3-4 because a
  // variable follows the "=". Only 5-7 are taken out, which sets the quality to 3.
  EXPECT_EQ(remaining(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(intVar("GRAPHICS.quality"), 3);
  popVariableRedefinitions();
  EXPECT_EQ(intVar("GRAPHICS.quality"), quality);
  EXPECT_EQ(testshell::drain(err), "");
}

TEST_F(RedefineTest, UnsupportedKindIsReported) {
  const struct {
    const char* name;
    int type;
  } kinds[] = {{"a_x", WD_IARRAY}, {"s_arr", WD_SARRAY}, {"m_x", WD_MATRIX}, {"t_x", WD_TABLE}};
  for (const auto& k : kinds) {
    // variable() returns an index into the shell's array for that type, so the record has to be
    // looked up in the array matching k.type. The casts give all branches the common type void*.
    const int i = variable(k.name, k.type);
    void* record = k.type == WD_IARRAY   ? static_cast<void*>(&sh->vaiiay[i])
                   : k.type == WD_SARRAY ? static_cast<void*>(&sh->vastay[i])
                   : k.type == WD_MATRIX ? static_cast<void*>(&sh->vamt[i])
                                         : static_cast<void*>(&sh->vatb[i]);
    words.clear();
    words.reserve(4);
    add(k.type, i, record);
    op("=");
    intConst(1);
    link();
    testing::internal::CaptureStderr();
    pushVariableRedefinitions();
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(said.find("unsupported assignment or incorrect system variable name"), std::string::npos)
        << k.name << ": " << said;
    EXPECT_EQ(remaining().size(), 3u) << k.name;
    popVariableRedefinitions();
  }
}

TEST_F(RedefineTest, GroupsNestAndPopOnEmptyDoesNothing) {
  words.reserve(8);
  long long quality = intVar("GRAPHICS.quality");
  while (redefinitionDepth() > 0) popVariableRedefinitions();
  popVariableRedefinitions();  // no group: nothing happens
  EXPECT_EQ(redefinitionDepth(), 0);

  variableWord("GRAPHICS.quality"); op("="); intConst(2);
  link();
  pushVariableRedefinitions();
  // The first group is still open while its words are thrown away and their storage is reused. The
  // outer pop must nevertheless restore the variable, so a group cannot rely on the command's
  // words.
  words.clear();
  variableWord("GRAPHICS.quality"); op("="); intConst(3);
  link();
  pushVariableRedefinitions();
  EXPECT_EQ(redefinitionDepth(), 2);
  EXPECT_EQ(intVar("GRAPHICS.quality"), 3);
  // Groups come off in reverse order, and each pop gives back the value its own push found: first
  // 2, then the value from before both commands.
  popVariableRedefinitions();
  EXPECT_EQ(intVar("GRAPHICS.quality"), 2);
  popVariableRedefinitions();
  EXPECT_EQ(intVar("GRAPHICS.quality"), quality);
  EXPECT_EQ(redefinitionDepth(), 0);
}

TEST_F(RedefineTest, ScriptCommandRunsWithTheNewValue) {
  // Every command of a macro called with a redefinition sees the new value;
  // the former value is back once the call returned. Refused triples stay
  // and reach the macro as arguments, which it does not take.
  run("macro showq\n  print GRAPHICS.quality\nendmacro\n"
      "macro showm\n  print GRAPHICS.selectionMode\nendmacro\n");
  ASSERT_EQ(reported, "");
  // In the first script the macro prints 2 and the print after it 5 again. With 2.5 the triple is
  // refused and stays as an argument, so the macro prints nothing. The choice number 3 selects
  // "remove", and the following print shows "new" restored.
  const Script scripts[] = {
      {"showq GRAPHICS.quality=2\nprint GRAPHICS.quality\n", "2 \n5 \n", nullptr},
      {"showq GRAPHICS.quality = 2.5\n", "", "illegal assignment for GRAPHICS.quality"},
      {"showm GRAPHICS.selectionMode=\"add\"\n", "add \n", nullptr},
      {"showm GRAPHICS.selectionMode=3\nprint GRAPHICS.selectionMode\n", "remove \nnew \n", nullptr},
      {"showm GRAPHICS.selectionMode=0\n", "", "illegal assignment for GRAPHICS.selectionMode"},
      {"showq GRAPHICS.quality += 2\nprint GRAPHICS.quality\n", "5 \n", "[2101] illegal arguments in macro showq"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace redefine_test
