// Tests of the terminal line editor driven key by key: editing keys, the
// kill buffer, overwrite mode, indentation of blocks, history recall, Tab
// completion of names and values, the prompt, the delete confirmation and
// the cursor helpers.
#include "engine/util/lineedit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace lineedit_test {

using testshell::drain;

class EditorTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    freeHistory();
    ShellOutputTest::TearDown();
  }
  // The line after typing keys on a new line at the given block depth.
  std::string type(const std::string& keys, int depth = 0) {
    sh->levelDepth = depth;
    sh->edllStart = 1;
    for (unsigned char c : keys) edll(c);
    sh->levelDepth = 0;
    return sh->wkinst;
  }
  void addHistory(const char* text, unsigned char keyboard = 1) {
    if (added.empty()) {
      saved = sh->historyCurrent;
      sh->historyCurrent = nullptr;
    }
    S_HISTORY* h = static_cast<S_HISTORY*>(calloc(1, sizeof(S_HISTORY)));
    added.push_back(h);
    h->text = strdup(text);
    h->keyboard = keyboard;
    h->prev = sh->historyCurrent;
    if (h->prev) h->prev->next = h;
    sh->historyCurrent = h;
  }
  // Only the entries made here; the shell's own go with the shell.
  void freeHistory() {
    for (S_HISTORY* h : added) {
      free(h->text);
      free(h);
    }
    if (sh && !added.empty()) sh->historyCurrent = saved;
    added.clear();
  }
  std::vector<S_HISTORY*> added;
  S_HISTORY* saved = nullptr;
  void setString(const char* name, const char* value) {
    int index = -1;
    ASSERT_EQ(mkshva(name, WD_STRING, &index), 1);
    if (sh->vast[index].vu != sh->emptyText) free(sh->vast[index].vu);
    sh->vast[index].vu = msncpy(value, -1);
  }
  void setSetting(const char* name, unsigned char value) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL);
    r->value = value;
  }
};

struct Keys {
  const char* keys;
  int depth;
  std::string line;
};

TEST_F(EditorTest, EditingKeys) {
  const Keys cases[] = {
      {"abc", 0, "abc"},
      {"abc\x01X", 0, "Xabc"},                     // Ctrl-A: to the start
      {"abc\x01\x05X", 0, "abcX"},                 // Ctrl-E: to the end
      {"abc\x7f", 0, "ab"},                        // DEL before the cursor
      {"abc\x08\x08", 0, "a"},                     // Ctrl-H
      {"abc\x01\x04", 0, "bc"},                    // Ctrl-D under the cursor
      {"abc\x1b[DX", 0, "abXc"},                   // left arrow
      {"abc\x1bOD\x1bODX", 0, "aXbc"},             // left in the other form
      {"abc\x01\x1b[CX", 0, "aXbc"},               // right arrow
      {"abc\x01\x1b[3~", 0, "bc"},                 // the delete key
      {"abc\x15xy", 0, "xy"},                      // Ctrl-U clears
      {"one two\x01\x0b", 0, ""},                  // Ctrl-K from the start
      {"one two\x01\x17", 0, " two"},              // Ctrl-W to the next blank
      {"one two\x01\x1b[C\x1b[C\x1b[C\x0b\x01\x19", 0, " twoone"},  // Ctrl-Y puts the kill back
      {"abc\x01\x0fXY\x0f", 0, "XYc"},             // Ctrl-O: overwrite (and back)
      {"ab\x0f" "cd\x0f", 0, "abcd"},              // overwriting at the end appends
      {"ab\x0f\x0f\x01X", 0, "Xab"},               // a second Ctrl-O inserts again
      {"x", 2, "    x"},                           // two levels: four blanks
      {"endif", 2, "  endif"},                     // a closing word moves back
      {"else", 1, "else"},
      {"endwhile", 30, std::string(51, ' ') + "endwhile"},
      {"x", 30, std::string(53, ' ') + "x"},  // at most 53 blanks
      {"\x07\x02z", 0, "z"},                       // other control keys do nothing
  };
  for (const Keys& k : cases) {
    std::string line = type(k.keys, k.depth);
    EXPECT_EQ(line, k.line) << k.keys;
  }
}

// The kill buffer lives from line to line.
TEST_F(EditorTest, KillBufferSurvivesTheLine) {
  type("kept\x15");
  EXPECT_EQ(type("\x10"), "kept");  // Ctrl-P
}

// The buffer grows by 32 bytes when the line fills it.
TEST_F(EditorTest, LongLineGrowsTheBuffer) {
  int before = sh->mnwkinst;
  std::string keys(static_cast<size_t>(before + 40), 'q');
  EXPECT_EQ(type(keys), keys);
  EXPECT_GT(sh->mnwkinst, before);
  EXPECT_EQ((sh->mnwkinst - before) % 32, 0);
}

TEST_F(EditorTest, HistoryRecall) {
  addHistory("first");
  addHistory("from a file", 0);  // not typed: never recalled
  addHistory("second");
  const Keys cases[] = {
      {"\x1b[A", 0, "second"},
      {"\x1b[A\x1b[A", 0, "first"},
      {"\x1b[A\x1b[A\x1b[A", 0, "first"},       // the oldest stays
      {"\x1b[A\x1b[A\x1b[B", 0, "second"},
      {"\x1b[A\x1b[B", 0, ""},                  // past the newest: empty
      {"second\x1b[A", 0, "first"},             // equal to the line: skipped
      {"\x1bOA", 0, "second"},
  };
  for (const Keys& k : cases) EXPECT_EQ(type(k.keys), k.line) << k.keys;
}

TEST_F(EditorTest, TabCompletion) {
  setString("s_x", "abc");
  int index = -1;
  ASSERT_EQ(mkshva("zzunique_value", WD_INTEGER, &index), 1);
  ASSERT_EQ(mkshva("zzpair_one", WD_INTEGER, &index), 1);
  ASSERT_EQ(mkshva("zzpair_two", WD_INTEGER, &index), 1);
  setSetting("l_beep", 0);
  const Keys cases[] = {
      {"s_x=\t", 0, "s_x=\"abc\""},
      {"s_x =\t", 0, "s_x=\"abc\""},
      {"s_x \t", 0, "s_x=\"abc\""},
      {"print zzuniq\t", 0, "print zzunique_value "},
      {"print zzp\t", 0, "print zzpair_"},      // the shared characters
      {"print zzpair_\t", 0, "print zzpair_"},  // several: listed, line kept
      {"print zzq\t", 0, "print zzq"},          // none: beep
      {"print Existe\tx", 0, "print Existenv(x )"},  // a function: "( )"
      {"x=(zzuniq\t", 0, "x=(zzunique_value "},
  };
  for (const Keys& k : cases) EXPECT_EQ(type(k.keys), k.line) << k.keys;
  drain(out);
  type("print zzpair_\t");
  std::string shown = drain(out);
  EXPECT_NE(shown.find(" zzpair_one zzpair_two\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("vek/def> print zzpair_"), std::string::npos) << shown;
}

TEST_F(EditorTest, TabCompletesObjectNames) {
  using seltree::Mol;
  using seltree::Res;
  seltree::addObject("crambin", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  seltree::addObject("cro1", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  seltree::addObject("cro2", 1, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  setSetting("l_beep", 0);
  EXPECT_EQ(type("display a_cra\t"), "display a_crambin. ");
  EXPECT_EQ(type("display a_cra\tx"), "display a_crambin.x ");  // the cursor after the dot
  EXPECT_EQ(type("display a_zz\t"), "display a_zz");
  drain(out);
  EXPECT_EQ(type("display a_cro\t"), "display a_cro");
  EXPECT_NE(drain(out).find(" a_cro1. a_cro2."), std::string::npos);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
}

// The newest history line from the k-th word on after k blanks.
TEST_F(EditorTest, TabAfterBlanksTakesHistoryWords) {
  addHistory("read pdb \"x.pdb\"");
  EXPECT_EQ(type("show  \t"), "show  pdb \"x.pdb\"");
}

TEST_F(EditorTest, Prompt) {
  char* p = vekPrompt(PROMPT_TEXT | PROMPT_STATIC);
  EXPECT_STREQ(p, "vek/def> ");
  setString("s_vekPrompt", "%% %o %x %");
  EXPECT_STREQ(vekPrompt(PROMPT_TEXT | PROMPT_STATIC), "% def %x %");
  std::string longer(1100, 'y');
  setString("s_vekPrompt", longer.c_str());
  std::string cut = vekPrompt(PROMPT_TEXT | PROMPT_STATIC);
  EXPECT_EQ(cut.size(), 1024u);
  EXPECT_EQ(cut.substr(1020), "yy..");
  setString("s_vekPrompt", "n%#>");
  vekPrompt(0);
  std::string first = drain(out);
  vekPrompt(0);
  std::string second = drain(out);
  EXPECT_EQ(std::atoi(second.c_str() + 1), std::atoi(first.c_str() + 1) + 1) << first << second;
  // The text form does not count.
  char* copy = vekPrompt(PROMPT_TEXT);
  EXPECT_EQ(std::atoi(copy + 1), std::atoi(second.c_str() + 1));
  free(copy);
}

TEST_F(EditorTest, CursorHelpers) {
  putdts("ab", 3);
  EXPECT_EQ(drain(out), "ab   \b\b\b\b\b");
  putdtse("ab", 1);
  EXPECT_EQ(drain(out), "ab \b");
}

// dtConfirm reads one key; an "A" is remembered until the reset flag.
TEST_F(EditorTest, DeleteConfirmation) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "Ayq", 3), 3);
  close(fds[1]);
  sh->ttyInput = fds[0];
  sh->keyboardInput = 1;
  setSetting("l_confirm", 1);
  unsigned char reset = 0;
  EXPECT_EQ(dtConfirm("x", &reset), 'A');
  EXPECT_EQ(drain(out), "  Delete x ? [n/y/Quit/All] n\bAll\n");
  EXPECT_EQ(dtConfirm("y", &reset), 'A');  // nothing read
  EXPECT_EQ(drain(out), "");
  reset = 1;
  EXPECT_EQ(dtConfirm("y", &reset), 'Y');
  EXPECT_EQ(reset, 0);
  EXPECT_EQ(dtConfirm("z", &reset), 0);  // "q" is no answer
  EXPECT_EQ(dtConfirm("w", &reset), 0);  // the end of input
  sh->keyboardInput = 0;
  EXPECT_EQ(dtConfirm("v", &reset), 'Y');  // not typed: yes
  close(fds[0]);
  sh->ttyInput = 0;
}

// rdedll types a pending text and ends the line with its LF.
TEST_F(EditorTest, PendingTextEndsTheLine) {
  sh->editorPending = msncpy("print 1\n", -1);
  EXPECT_EQ(rdedll(RDEDLL_LINE), 1);
  EXPECT_STREQ(sh->wkinst, "print 1");
}

}  // namespace lineedit_test
