// Tests of the message writers: error prefixes, numbers, skip list and
// error format; warnings and their numbers; the one-text callbacks;
// bclose; the pager driven with keys from a pipe; the yes/no and text
// prompts on input that is not a terminal.
#include "engine/shell/interp/messages.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace messages_test {

// Option bits for bclose. kError turns the message into an error and the result into 0, kMute
// silences an information message but not an error, and kSimple leaves the shared text buffer in
// place.
const unsigned long long kMute = 1ULL << 18;
const unsigned long long kSimple = 1ULL << 30;
const unsigned long long kError = 1ULL << 61;

using testshell::drain;

// Message numbers are kept as a bit set with eight to a byte, lowest bit first: 1234 is bit 2 of
// byte 154. There is no range check, so only numbers that fit the set may be asked for.
bool issued(int n) { return (sh->issuedMessages[n / 8] >> (n % 8)) & 1; }

// A wrong type is reported but the pointer is still returned, and the callers use it at once, so
// the name has to exist with the given type.
template <class T>
T* record(const char* name, int type) {
  int found = 0;
  void* r = fnimnaValue(name, &found);
  EXPECT_EQ(found, type) << name;
  return static_cast<T*>(r);
}

void setLogical(const char* name, bool value) {
  record<S_VALO>(name, WD_LOGICAL)->value = value ? 1 : 0;
}

void setString(const char* name, const char* value) {
  S_VAST* s = record<S_VAST>(name, WD_STRING);
  // The shared emptyText must not be freed. The new text is a heap copy because the record owns it
  // and a later change frees it.
  if (s->vu != sh->emptyText) free(s->vu);
  s->vu = strdup(value);
}

void setChoice(const char* name, const char* word) {
  S_VAPREF* p = record<S_VAPREF>(name, WD_PREFERENCE);
  // The current choice is stored as an index, so the word is looked up first; a negative result
  // means that the preference has no such item.
  int i = fnPrefItem(p, word);
  ASSERT_GE(i, 0) << word;
  p->current = i;
}

class Messages : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before sh is used here.
    if (HasFatalFailure()) return;
    // No bells by default; otherwise a bell character would turn up in the error stream that many
    // tests compare exactly.
    sh->beepLimit = 0;
  }
  void TearDown() override {
    // This special text is a command to wrou: it writes out the lines still held, ends paging and
    // clears a quit, so no pager state is left when the base class takes the shell down.
    wrou("INIT_WROU");
    closeKeys();
    ShellOutputTest::TearDown();
  }
  // The keys the prompts and the pager will read; the end of the text is
  // the end of input.
  void typeKeys(const std::string& text) {
    closeKeys();
    ASSERT_EQ(pipe(keys), 0);
    // The whole text is written before anyone reads it, so it has to fit in the pipe; the longest
    // here is 3001 bytes. Closing the write end afterwards gives the reader an end of input
    // instead of an endless wait.
    ASSERT_EQ(write(keys[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(keys[1]);
    keys[1] = -1;
    sh->interactiveInput = 1;
    sh->ttyInput = keys[0];
  }
  void closeKeys() {
    // Closed descriptors are marked with -1, so the function may be called again, as TearDown does
    // after a test that typed nothing.
    for (int& fd : keys)
      if (fd >= 0) close(fd), fd = -1;
    sh->ttyInput = 0;
  }
  // Starts paging as a terminal would allow it.
  void pageLikeTerminal() {
    // All three settings are needed. The tests below take away the terminal, the buffered output
    // or the request in turn, and each time the text goes straight out.
    sh->isTerminal = 1;
    sh->pageRequest = 1;
    setLogical("l_bufferedOutput", true);
  }
  int keys[2] = {-1, -1};
};

// What the error channel (the process's standard error) shows for f.
template <class F>
std::string errorsOf(F f) {
  // Error lines from wrer go to the process's standard error and are caught here. Warnings, hints
  // and bells go to the shell's own error stream and are read with drain(err), so a test may need
  // both.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// ---- errors ----

TEST_F(Messages, ErrorWithNumber) {
  // Starts at a value that wrer does not return, so the 0 checked below must come from the call.
  int r = 7;
  std::string shown = errorsOf([&] { r = wrer("[1234] object %s not found", "a1"); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(shown, " Error> [1234] object a1 not found\n");
  EXPECT_EQ(sh->lastErrorCode, 1234);
  EXPECT_TRUE(issued(1234));
  // Number 1233 is the neighbouring bit in the same byte, so this shows that a single bit was set
  // and not the whole byte.
  EXPECT_FALSE(issued(1233));
  EXPECT_EQ(sh->exitStatus, 1);  // errorAction break
  EXPECT_EQ(record<S_VALO>("GRAPHICS.l_redraw", WD_LOGICAL)->value, 1);
}

TEST_F(Messages, ErrorNumberForms) {
  struct Case {
    const char* format;
    int code;
  } cases[] = {
      {"plain text", 1},  {"[12a no bracket end", 1}, {"[x] not a digit", 1},
      {"[7] seven", 7},   {"[9999] beyond the set", 9999}, {"[]", 1},
      {"[99999999999] huge", 2147483647},
  };
  // Each text is sent twice. Passed as an argument of "%s" its number is ignored and the code is
  // 1; passed as the format its leading number counts. A number needs digits and a closing
  // bracket, so "[12a" gives 1, and a value too large for an int stops at 2147483647.
  for (const Case& c : cases) {
    errorsOf([&] { wrer("%s", c.format); });  // the format itself has no number
    EXPECT_EQ(sh->lastErrorCode, 1) << c.format;
    // The case's text is the format itself, as a caller's message is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    errorsOf([&] { wrer(c.format); });
#pragma GCC diagnostic pop
    EXPECT_EQ(sh->lastErrorCode, c.code) << c.format;
  }
  EXPECT_TRUE(issued(7));
}

TEST_F(Messages, SkipMessagesSuppressButRecord) {
  // The brackets belong to the match. If only digits were compared, 123 would be found inside 1234
  // and the second error below would be silenced as well.
  setString("s_skipMessages", "[55] [1234]");
  std::string shown = errorsOf([] { wrer("[1234] silenced"); });
  EXPECT_EQ(shown, "");
  EXPECT_EQ(sh->lastErrorCode, 1234);
  EXPECT_TRUE(issued(1234));
  shown = errorsOf([] { wrer("[123] not silenced"); });  // "[123]" is not in the list
  EXPECT_EQ(shown, " Error> [123] not silenced\n");
  drain(err);
  wrwarn(" Warning> [55] silenced too\n");
  EXPECT_EQ(drain(err), "");
  EXPECT_TRUE(issued(55));
}

TEST_F(Messages, ErrorFormatSetting) {
  // An empty format silences the message, yet the error code is still recorded.
  setString("s_errorFormat", "");
  EXPECT_EQ(errorsOf([] { wrer("[5] quiet"); }), "");
  EXPECT_EQ(sh->lastErrorCode, 5);
  // The message takes the place of %s and the line end is added after the whole format, here
  // behind the exclamation mark.
  setString("s_errorFormat", "ERR: %s!");
  EXPECT_EQ(errorsOf([] { wrer("[5] loud"); }), "ERR: [5] loud!\n");
  // A format with a conversion of its own is replaced by the default.
  setString("s_errorFormat", " Bad %d %s");
  EXPECT_EQ(errorsOf([] { wrer("[6] again %d", 42); }), " Error> [6] again 42\n");
  EXPECT_STREQ(record<S_VAST>("s_errorFormat", WD_STRING)->vu, " Error> %s");
}

TEST_F(Messages, ErrorFormatReplacementWithoutMemory) {
  setString("s_errorFormat", "%d");
  // Allocation fails while the unusable format is being replaced. The message must still appear
  // with the default prefix, joined by message [3208], and noMemory must be set. The failure is
  // switched off right after the call so that it touches nothing else.
  vkAllocFailAfter(1);
  std::string shown = errorsOf([] { wrer("[8] still shown"); });
  vkAllocFailAfter(0);
  EXPECT_NE(shown.find(" Error> [8] still shown\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[3208]"), std::string::npos) << shown;
  EXPECT_EQ(sh->noMemory, 1);
}

TEST_F(Messages, DollarEndingContinuesTheLine) {
  // A dollar sign at the very end is removed together with the line end, so the next message
  // continues the line. Anywhere else it is ordinary text.
  EXPECT_EQ(errorsOf([] { wrer("[2763] libraries not loaded ( $"); }),
            " Error> [2763] libraries not loaded ( ");
  EXPECT_EQ(errorsOf([] { wrer("[2764] a $ inside"); }), " Error> [2764] a $ inside\n");
}

TEST_F(Messages, HintsAfterBufferAndSequenceMessages) {
  errorsOf([] { wrer("[2759] out of buffer space"); });
  EXPECT_EQ(drain(err),
            "  To change the default buffer size create or change ./vek.cfg file to include, "
            "for example\nBufferSpace  33554432\n#BufferSpace 16777216  currently\n");
  errorsOf([] { wrer("[777] too many sequences loaded"); });
  std::string hint = drain(err);
  // The hint proposes three times the present limit: a shell with room for 100 sequences would be
  // told 300. The buffer hint above proposes double, 33554432 against 16777216.
  EXPECT_NE(hint.find("MnSequences  " + std::to_string(3 * sh->MnSequences) + "\n#MnSequences " +
                      std::to_string(sh->MnSequences) + "  currently\n"),
            std::string::npos)
      << hint;
}

TEST_F(Messages, ErrorActionNoneKeepsExitStatus) {
  // "none" has to be tried first: nothing in the test resets exitStatus, so after "quit" has set
  // it to 1 an untouched value could no longer be seen.
  setChoice("errorAction", "none");
  errorsOf([] { wrer("[1] x"); });
  EXPECT_EQ(sh->exitStatus, 0);
  setChoice("errorAction", "quit");
  errorsOf([] { wrer("[1] x"); });
  EXPECT_EQ(sh->exitStatus, 1);
}

TEST_F(Messages, DebugLineWithLBug) {
  setLogical("l_bug", true);
  // The debug line goes to standard output while the error itself goes to standard error, so both
  // are captured at once.
  testing::internal::CaptureStdout();
  errorsOf([] { wrer("[321] debugged"); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Debug> error_code = 321\n");
}

TEST_F(Messages, CounterAndBell) {
  // Three errors against a limit of two give two bells, while the counter goes on to 3.
  sh->beepLimit = 2;
  std::string shown = errorsOf([] {
    wrer("[1] a");
    wrer("[1] b");
    wrer("[1] c");
    wroug("[1] d\n$");  // no counter, no bell, no error format
  });
  EXPECT_EQ(sh->errorCount, 3);
  EXPECT_EQ(drain(err), "\a\a");
  EXPECT_EQ(shown, " Error> [1] a\n Error> [1] b\n Error> [1] c\n[1] d\n");
  setLogical("l_beep", false);
  // The limit is raised far above the error count, so the silence below can only come from l_beep.
  sh->beepLimit = 100;
  errorsOf([] { wrer("[1] e"); });
  EXPECT_EQ(drain(err), "");
}

TEST_F(Messages, WithoutShellErrorsGoToStandardOutput) {
  S_VKSHELL_* keep = sh;
  sh = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(wrer("[9] no shell %d", 3), 0);
  std::string shown = testing::internal::GetCapturedStdout();
  // The shell is put back before the checks, since the fixture still needs it. Without a shell the
  // message gets neither prefix nor line end.
  sh = keep;
  EXPECT_EQ(shown, "[9] no shell 3");
}

TEST_F(Messages, ParseErrorFormat) {
  struct Case {
    const char* text;
    int ok;
  } cases[] = {{"", 1}, {"plain", 1}, {" Error> %s", 1}, {"%s%s", 0},
               {"%d", 0}, {"%", 0},   {"%%", 0},          {"a %s b", 1}};
  // A format is accepted with no percent sign at all or with exactly one %s. Even "%%" is refused.
  for (const Case& c : cases) EXPECT_EQ(parseErrorFormat(c.text), c.ok) << c.text;
}

// ---- warnings ----

TEST_F(Messages, WarningNumbersAreReadAtTheEleventhCharacter) {
  // The prefix " Warning> " is ten characters long, so the bracket of the number is the eleventh.
  EXPECT_GT(wrwarn(" Warning> [77] careful %d\n", 1), 0);
  EXPECT_EQ(drain(err), " Warning> [77] careful 1\n");
  EXPECT_TRUE(issued(77));
  EXPECT_EQ(sh->warningFlag, 1);
  EXPECT_STREQ(sh->lastWarningText, " Warning> [77] careful 1\n");
  wrwarn("[78] number at the start\n");
  EXPECT_FALSE(issued(78));
  // This text ends before the eleventh character, so the search for a number must not read past
  // its end.
  wrwarn("short");
  EXPECT_EQ(drain(err), "[78] number at the start\nshort");
}

TEST_F(Messages, LongWarningsAreWrittenWhole) {
  std::string longFormat(3300, 'w');  // longer than the direct limit
  wrwarn("%s", longFormat.c_str());   // formatted text beyond the buffer
  EXPECT_EQ(drain(err), longFormat);
  std::string big(5000, 'x');
  wrwarn(" Warning> [80] %s\n", big.c_str());
  EXPECT_EQ(drain(err), " Warning> [80] " + big + "\n");
  // Here the format itself is over the limit and still has a conversion, so a long format must not
  // be written out unformatted.
  wrwarn((longFormat + "%d").c_str(), 5);
  EXPECT_EQ(drain(err), longFormat + "5");
}

// ---- one-text callbacks ----

// The text of a callback is never a format: percent signs and a leading
// number reach the channel as they are.
TEST_F(Messages, OneTextCallbacksWriteTheTextAsItIs) {
  const char* text = "100% [12] %s done";
  EXPECT_EQ(wrou_info_strz(text), 0);
  EXPECT_EQ(drain(out), " Info> 100% [12] %s done\n");
  // A null text counts as empty: the prefix and the line end are still written.
  EXPECT_EQ(wrou_info_strz(nullptr), 0);
  EXPECT_EQ(drain(out), " Info> \n");

  setLogical("l_warn", true);
  EXPECT_EQ(wrwarn_cond_strz(text), 1);
  EXPECT_EQ(drain(err), " Warning> 100% [12] %s done\n");
  setLogical("l_warn", false);
  EXPECT_EQ(wrwarn_cond_strz(text), 1);  // quiet while l_warn is off
  EXPECT_EQ(drain(err), "");

  int r = 7;
  std::string shown = errorsOf([&] { r = wrer_strz("[7] seven %d"); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(shown, " Error> [7] seven %d\n");
  EXPECT_EQ(sh->lastErrorCode, 1);  // the number of a text is not the message's
}

// ---- bclose ----

TEST_F(Messages, BcloseMessages) {
  struct Case {
    unsigned long long flags;
    bool info;
    int result;
    const char* shown;
  } cases[] = {
      {0, true, 1, "done 3 lines\n"},
      {kMute, true, 1, ""},
      {0, false, 1, ""},
      {kError, true, 0, " Error> done 3 lines\n"},
      {kError | kMute, false, 0, " Error> done 3 lines\n"},
  };
  // Only kError changes the result to 0. An information message needs l_info on and no kMute,
  // while an error is shown in spite of both.
  for (const Case& c : cases) {
    setLogical("l_info", c.info);
    // Each pass needs a new heap buffer because bclose releases it and clears both pointers, even
    // when it shows nothing.
    sh->gbfibf = strdup("text");
    sh->gbfipo = sh->gbfibf;
    EXPECT_EQ(bclose(c.flags, "done %d lines", 3), c.result) << c.flags;
    EXPECT_EQ(drain(err), c.shown) << c.flags;
    EXPECT_EQ(sh->gbfibf, nullptr);
    EXPECT_EQ(sh->gbfipo, nullptr);
  }
  EXPECT_STREQ(sh->lastErrorText, " Error> done 3 lines\n");
  // The last case of the table left l_info off, and the information text has to be shown here.
  setLogical("l_info", true);
  bclose(0, "info %s", "kept");
  EXPECT_STREQ(sh->lastInfoText, "info kept\n");
}

TEST_F(Messages, BcloseErrorCountsAndClears) {
  // The code is preset to 55, so the 1 below proves that bclose overwrote it. A null format still
  // counts as an error but leaves an empty error text and shows nothing.
  sh->lastErrorCode = 55;
  bclose(kError, nullptr);
  EXPECT_EQ(sh->lastErrorCode, 1);
  EXPECT_EQ(sh->errorCount, 1);
  EXPECT_STREQ(sh->lastErrorText, "");
  EXPECT_EQ(drain(err), "");
}

TEST_F(Messages, BcloseSimpleKeepsTheBuffer) {
  sh->gbfibf = strdup("text");
  // A position inside the buffer, not at its start, shows that kSimple resets neither pointer.
  sh->gbfipo = sh->gbfibf + 2;
  EXPECT_EQ(bclose(kSimple, nullptr), 1);
  EXPECT_NE(sh->gbfibf, nullptr);
  EXPECT_EQ(sh->gbfipo, sh->gbfibf + 2);
  EXPECT_EQ(bclose(0, nullptr), 1);  // a null format prints nothing, releases
  EXPECT_EQ(sh->gbfibf, nullptr);
  EXPECT_EQ(drain(err), "");
}

TEST_F(Messages, BcloseLongTextsAreWrittenWhole) {
  std::string big(5000, 'y');
  bclose(0, "%s", big.c_str());
  EXPECT_EQ(drain(err), big + "\n");
  bclose(kError, "%s", big.c_str());
  EXPECT_EQ(drain(err), " Error> " + big + "\n");
}

// ---- pager ----

std::string lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The prompt is ten visible characters in reverse video. Erasing it takes ten backspaces, ten
// spaces and ten more backspaces; the escape sequences take no columns. A change of the prompt
// text has to change both constants.
const std::string kMorePrompt = "\033[7m---more---\033[m";
const std::string kErase =
    "\b\b\b\b\b\b\b\b\b\b          \b\b\b\b\b\b\b\b\b\b";

// Writes lines from..to one wrou call each; returns the sum of the results.
int writeLines(int from, int to) {
  int quit = 0;
  // wrou returns 1 only from the call in which the user quits, so the sum tells how often that was
  // reported.
  for (int i = from; i <= to; ++i) quit += wrou("line %d\n", i);
  return quit;
}

TEST_F(Messages, NoPagingWithoutTerminal) {
  // Paging is requested and buffered output is on; only isTerminal is missing.
  sh->pageRequest = 1;
  setLogical("l_bufferedOutput", true);
  EXPECT_EQ(writeLines(1, 40), 0);
  EXPECT_EQ(drain(out), lines(1, 40));
}

TEST_F(Messages, NoPagingWithoutBufferedOutput) {
  sh->isTerminal = 1;
  sh->pageRequest = 1;
  EXPECT_EQ(writeLines(1, 30), 0);
  EXPECT_EQ(drain(out), lines(1, 30));
}

TEST_F(Messages, PageStopsAfterScreen) {
  typeKeys(" ");
  pageLikeTerminal();
  EXPECT_EQ(writeLines(1, 30), 0);
  EXPECT_EQ(drain(out), lines(1, 22) + kMorePrompt + kErase);
  wrou("INIT_WROU");
  EXPECT_EQ(drain(out), lines(23, 30));
  EXPECT_EQ(sh->pageRequest, 0);
}

TEST_F(Messages, EndOfKeyInputShowsTheNextPage) {
  typeKeys("");
  pageLikeTerminal();
  // 44 lines are exactly two pages, so the prompt appears twice, and each time the end of input
  // acts like a request for the next page.
  EXPECT_EQ(writeLines(1, 44), 0);
  EXPECT_EQ(drain(out), lines(1, 22) + kMorePrompt + kErase + lines(23, 44) + kMorePrompt +
                            kErase);
}

TEST_F(Messages, QuitDropsTheRest) {
  typeKeys("q");
  pageLikeTerminal();
  EXPECT_EQ(writeLines(1, 22), 1);  // 1 once, at the stop
  EXPECT_EQ(sh->pagerStop, 1);
  // After the quit the calls return 0 again although their lines are dropped, so a caller has to
  // notice the single 1 or look at pagerStop.
  EXPECT_EQ(writeLines(23, 60), 0);
  wrou("INIT_WROU");
  EXPECT_EQ(drain(out), lines(1, 22) + kMorePrompt + kErase);
  // The next command writes normally again.
  wrou("after\n");
  EXPECT_EQ(drain(out), "after\n");
}

TEST_F(Messages, EnterAdvancesOneLine) {
  typeKeys("\n\n");
  pageLikeTerminal();
  writeLines(1, 24);
  std::string stop = kMorePrompt + kErase;
  EXPECT_EQ(drain(out), lines(1, 22) + stop + "line 23\n" + stop + "line 24\n" + stop);
}

TEST_F(Messages, SearchSkipsPagesWithoutTheText) {
  // The slash at the first prompt starts a search and the line end finishes the search text. With
  // 70 lines the pages are 1-22, 23-44 and 45-66, and 67-70 stay held until INIT_WROU.
  typeKeys("/line 50\n");
  pageLikeTerminal();
  writeLines(1, 70);
  wrou("INIT_WROU");
  std::string shown = drain(out);
  // The typed search text is echoed after "find: ".
  std::string expected = lines(1, 22) + kMorePrompt + kErase + "\033[7mfind: \033[m" + "line 50\n";
  // Lines 23-44 hold no "line 50" and vanish; the page of 45-66 shows it
  // highlighted.
  expected += lines(45, 49) + "\033[7mline 50\033[m" + "\n" + lines(51, 66) + kMorePrompt + kErase;
  expected += lines(67, 70);  // the end of key input ended the search
  EXPECT_EQ(shown, expected);
}

TEST_F(Messages, PageRequestDroppedWhilePaging) {
  typeKeys("");
  pageLikeTerminal();
  writeLines(1, 5);
  EXPECT_EQ(drain(out), "");
  // When the request disappears in the middle of a page, the five held lines must come out before
  // the new text, or the output would be out of order.
  sh->pageRequest = 0;
  wrou("direct %s\n", "text");
  EXPECT_EQ(drain(out), lines(1, 5) + "direct text\n");
}

TEST_F(Messages, LongLinesAndControlSequences) {
  typeKeys("");
  pageLikeTerminal();
  std::string wide(100, 'x');
  for (int i = 0; i < 10; ++i) wrou("%s\n", wide.c_str());  // two screen lines each
  EXPECT_EQ(drain(out), "");
  wrou("%s\n", wide.c_str());  // 22 counted lines: the page stops
  EXPECT_NE(drain(out).find(kMorePrompt), std::string::npos);
  // Escape sequences take no columns: 21 highlighted lines stay in the page.
  for (int i = 0; i < 21; ++i) wrou("\033[7m%s\033[0;1m\t\n", std::string(70, 'z').c_str());
  EXPECT_EQ(drain(out), "");
}

TEST_F(Messages, PagedTextOfOtherFormats) {
  typeKeys("");
  pageLikeTerminal();
  wrou("%d and %s\n", 5, "five");
  wrou("%-6s|\n", "ab");
  // Even without arguments the text is a format, so the doubled percent sign comes out as one.
  wrou("100%% plain\n");
  wrou("INIT_WROU");
  EXPECT_EQ(drain(out), "5 and five\nab    |\n100% plain\n");
}

// ---- prompts ----

TEST_F(Messages, ConfirmAnswers) {
  struct Case {
    int defaultYes;
    const char* keys;
    int answer;
  } cases[] = {
      {0, "\n", 0}, {1, "\n", 1}, {1, "n", 0}, {1, "N", 0}, {1, "x", 1},
      {0, "y", 1},  {0, "Y", 1},  {0, "x", 0}, {0, "", 0},  {1, "", 1},
  };
  // Only y or n in either case overrides the default; Enter, another key such as x, or the end of
  // input keeps it. autoYes is set beforehand yet does not answer the question, and it is cleared
  // by the call.
  for (const Case& c : cases) {
    typeKeys(c.keys);
    sh->autoYes = 1;
    EXPECT_EQ(vkConfirm(c.defaultYes, " Delete %s?", "a1"), c.answer) << c.keys;
    EXPECT_EQ(sh->autoYes, 0);
    // The default letter is shown and the backspace puts the cursor back on it, so that the answer
    // overwrites it.
    EXPECT_EQ(drain(err),
              std::string(" Delete a1?[y/n] ") + (c.defaultYes ? "y" : "n") + "\b\a");
    EXPECT_EQ(drain(out), c.answer ? "Yes\n" : "No\n");
  }
}

TEST_F(Messages, AskStringReadsOneLine) {
  // A level other than 0 shows that the prompt leaves the script level as it found it.
  sh->levelDepth = 3;
  // Reading stops at the line end, so "rest" is not part of the answer. The next typeKeys closes
  // this pipe, and the remainder cannot leak into the next prompt.
  typeKeys("abc\nrest");
  EXPECT_EQ(askString(nullptr, "Name %d: ", 1), 0);
  EXPECT_STREQ(sh->wkinst, "abc");
  EXPECT_EQ(sh->levelDepth, 3);
  EXPECT_EQ(drain(err), "Name 1: ");
  EXPECT_EQ(drain(out), "abc\n");  // echoed as the line editor shows it
  typeKeys("\n");
  // The result is 1 for an empty answer, which covers both Enter alone and the end of input.
  EXPECT_EQ(askString(nullptr, "Again: "), 1);
  EXPECT_STREQ(sh->wkinst, "");
  typeKeys("");
  EXPECT_EQ(askString(nullptr, "At the end: "), 1);
}

TEST_F(Messages, AskStringOffersTheInitialText) {
  // Typed text is added behind the initial text, which gives "defxy". Enter alone accepts the
  // initial text, and since the answer is then not empty the result is 0.
  typeKeys("xy\n");
  EXPECT_EQ(askString("def", "Value: "), 0);
  EXPECT_STREQ(sh->wkinst, "defxy");
  typeKeys("\n");
  EXPECT_EQ(askString_g("kept", "Value: "), 0);
  EXPECT_STREQ(sh->wkinst, "kept");
}

TEST_F(Messages, AskStringHiddenAnswer) {
  typeKeys("secret\n");
  // The leading "/p" asks for a hidden answer and is not part of the prompt shown. Only the line
  // end is echoed.
  EXPECT_EQ(askString(nullptr, "/pPassword: "), 0);
  EXPECT_STREQ(sh->wkinst, "secret");
  EXPECT_EQ(drain(err), "Password: ");
  EXPECT_EQ(drain(out), "\n");  // the answer is not shown
}

TEST_F(Messages, AskStringStaysInsideTheLineBuffer) {
  std::string longLine(3000, 'k');
  typeKeys(longLine + "\n");
  EXPECT_EQ(askString(nullptr, "Long: "), 0);
  // An answer that is too long is cut, not refused: the result is still 0 and mnwkinst - 2
  // characters are kept, which leaves room in the buffer for the terminator.
  EXPECT_EQ(std::strlen(sh->wkinst), static_cast<size_t>(sh->mnwkinst - 2));
}

}  // namespace messages_test
