// Tests of the set key form, the label command and the history command run
// as console scripts.
#include "engine/objects/commands/keycmds.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/commands/keys.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/testscript.h"

namespace keycmds_test {

using testscript::Script;

// Every row of a script table runs against the same shell, so what one row changes is still there
// for the next.
class KeyTest : public testscript::ScriptTest {};

// The row that binds Ctrl-K has to come before the one that finds it already bound. Key names are
// matched with their case: "ctrl-k" is unrecognized, "Ctrl-K" binds.
TEST_F(KeyTest, BindsOnlyNamedUnboundKeys) {
  const Script scripts[] = {
      {"set key\n", "", "[1031] use: set key \"keyname\" \"command\" "},
      {"set key \"F1\"\n", "", "[1032] use: set key \"keyname\" \"command\" "},
      {"set key \"Ctrl-D\" \"print 1\"\n", "", "[1034] key Ctrl-D is already bound"},
      {"set key \"ctrl-k\" \"print 1\"\n", "", "[1033] unrecognized key 'ctrl-k'"},
      {"set key \"\" \"print 1\"\n", "", "[1033] unrecognized key ''"},
      {"set key \"Ctrl-K\" \"print 1\"\n", "", nullptr},
      {"set key \"Ctrl-K\" \"print 2\"\n", "", "[1034] key Ctrl-K is already bound"},
  };
  CHECK_SCRIPTS(scripts);
  int k = findKey("Ctrl-K");
  // A negative index means that no such key was found, so the test stops here before it indexes
  // keyText.
  ASSERT_GE(k, 0);
  // The refused second binding must not replace the first, so the text is not "print 2".
  EXPECT_STREQ(sh->keyText[k], "print 1");
  // A failed binding leaves the built-in text.
  EXPECT_STREQ(sh->keyText[findKey("Ctrl-D")], "# depth cueing");
}

class LabelTest : public buildfixture::BuildScriptTest {};

// The selection's depth decides: "a_1ubi." names the object and is accepted, while "a_1ubi.a" is a
// molecule and "a_1ubi.a/1" a residue, and both are refused.
TEST_F(LabelTest, CommentsObjectsOnly) {
  readUbiquitin();
  const Script scripts[] = {
      {"label\n", "", "[1026] use: label { a_object |...}"},
      {"label all\n", "", "[1027] nonsense"},
      {"label 5 \"x\"\n", "", "[1030] nonsense"},
      {"label a_1ubi.\n", "", "[1028] comment label is not specified"},
      {"label a_1ubi.a/1 \"x\"\n", "", "[1029] can not comment residue"},
      {"label a_1ubi.a \"x\"\n", "", "[1029] can not comment molecule"},
      {"label a_1ubi. \"first\"\n", "", nullptr},
      {"label a_1ubi. \"second remark\"\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  ASSERT_NE(sh->firstObject->remark, nullptr);
  // A second label replaces the first remark; it is not appended to it.
  EXPECT_STREQ(sh->firstObject->remark, "second remark");
}

class HistoryTest : public testscript::ScriptTest {
protected:
  // Marks the entries with this text as typed at the terminal.
  void typed(const char* text) {
    // The text must match exactly, without the blank that the listing puts in front. Repeated
    // entries with this text are all marked.
    for (S_HISTORY* h = sh->historyFirst; h; h = h->next)
      if (h->text && std::string(h->text) == text) h->keyboard = 1;
  }
};

TEST_F(HistoryTest, StartAndErrors) {
  // A history command is recorded but does not list itself, so "history 3 full" first shows up in
  // the second row. Without a number the listing begins after the "...VEK startup" line; "all"
  // goes back past it to the blank first entry.
  const Script scripts[] = {
      {"i_a = 1\ni_b = 2\ni_c = 3\ni_d = 4\nhistory 3 full\n", " i_b = 2\n i_c = 3\n i_d = 4\n", nullptr},
      {"history 100 full\n", " \n i_a = 1\n i_b = 2\n i_c = 3\n i_d = 4\n history 3 full\n", nullptr},
      {"s_m = \"...VEK startup\"\ni_e = 5\nhistory full\n", " i_e = 5\n", nullptr},
      {"history all full\n",
       " \n i_a = 1\n i_b = 2\n i_c = 3\n i_d = 4\n history 3 full\n history 100 full\n"
       " s_m = \"...VEK startup\"\n i_e = 5\n history full\n",
       nullptr},
      {"history -1\n", "", "[944] wrong syntax. Usage: history [ i_NofLines | all ]"},
      {"history all \"x\"\n", "", "[945] wrong syntax. Usage: history [ i_NofLines | all ]"},
  };
  CHECK_SCRIPTS(scripts);
}

// Repeated lines are listed once unless full is given without unique; the
// loop ends are listed every time.
TEST_F(HistoryTest, Repeats) {
  // With "number", the entry's index and its loop depth come first. Counting the blank entry as 0,
  // the inner endfor is entry 6 at depth 2 and the outer one entry 7 at depth 1. A loop body is
  // recorded once, not once per pass.
  const Script scripts[] = {
      {"s_m = \"...VEK startup\"\nfor i=1,2\nfor j=1,2\ni_x = 1\ni_x = 1\nendfor\nendfor\nhistory full unique\n",
       " for i=1,2\n for j=1,2\n i_x = 1\n endfor\n endfor\n", nullptr},
      {"history 4 full\n", " i_x = 1\n endfor\n endfor\n history full unique\n", nullptr},
      {"history 4 full unique number\n",
       "6     2: endfor\n7     1: endfor\n8     0: history full unique\n9     0: history 4 full\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Without full only the lines typed at the terminal are listed, a repeat
// once.
TEST_F(HistoryTest, TerminalLinesOnly) {
  run("s_m = \"...VEK startup\"\ni_a = 1\ni_a = 1\ni_b = 2\ni_c = 3\n");
  // The entries must exist before they can be marked, so this stands between the two runs. "i_b =
  // 2" stays unmarked and must be missing from the listing.
  typed("i_a = 1");
  typed("i_c = 3");
  run("history\n");
  EXPECT_EQ(printed, " i_a = 1\n i_c = 3\n");
}

}  // namespace keycmds_test
