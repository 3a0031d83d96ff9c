// Tests of wr, the output-file service: every code on command lines built
// by hand, names completed with the default extension, appending over the
// END trailer, PostScript merges ((atend) box, no box, previews and
// everything after showpage dropped), vertex counting, the closing
// messages, a second opening that finishes the first file, and the page
// gate for files and pipes.
#include "engine/projectfile/outfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"

namespace outfile_test {

using testshell::drain;
using testshell::errorsOf;
using testshell::readFile;
using testshell::writeFile;
using namespace wordline;

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class OutFileTest : public testshell::ShellOutputTest, public WordLine {
protected:
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
  }
  void TearDown() override {
    if (sh) {
      wr(WR_CLOSE, nullptr, nullptr);
      sh->autoStartup = 0;
      pageRemovePrivateDir();
    }
    testshell::ShellOutputTest::TearDown();
  }
  void setLogical(const char* name, unsigned char v) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    r->value = v;
  }
  void setString(const char* name, const char* text) {
    int type = 0;
    S_VAST* r = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING) << name;
    free(r->vu);
    r->vu = strdup(text);
  }
  // Opens with code through a command holding args, writes text, closes
  // with code 1 as "the text"; the name opened ("" when none).
  std::string writeThrough(int code, const std::vector<Tok>& args, const char* text, const char* ext = ".txt") {
    build(cm_show, args);
    const char* name = wr(code, (home + "/default").c_str(), ext);
    if (!name) return "";
    std::string opened = name;
    wrou("%s", text);
    wr(WR_CLOSE, "text", "the");
    return opened;
  }
  std::string path(const char* name) { return home + "/" + name; }
};

TEST_F(OutFileTest, NamesGetTheDefaultExtensionAndTheClosingLine) {
  struct Case {
    const char* given;
    const char* opened;
  } cases[] = {
      {"plain", "plain.pdb"},          // the caller's extension
      {"own.ent", "own.ent"},          // its own extension
      {"packed.ent.gz", "packed.ent.gz"},  // extension and compression suffix kept
  };
  for (const Case& c : cases) {
    std::string given = path(c.given);
    std::string opened = writeThrough(WR_OPEN, {st(given.c_str())}, "ATOM\n", ".pdb");
    EXPECT_EQ(opened, path(c.opened)) << c.given;
    EXPECT_EQ(readFile(path(c.opened)), "ATOM\n") << c.given;
    EXPECT_EQ(drain(out), " Info> the text written to file  " + path(c.opened) + "\n") << c.given;
  }
  // Without a name in the command the default one is used.
  EXPECT_EQ(writeThrough(WR_OPEN, {}, "x", ".pdb"), path("default.pdb"));
  drain(out);
}

TEST_F(OutFileTest, AppendingWritesOverTheEndTrailer) {
  // The first END of the last 100 bytes starts the new text; END in an
  // earlier part of the file does not count.
  std::string early = std::string("END\n") + std::string(150, 'x') + "\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    bool trailerMissing;
  } cases[] = {
      {"end.pdb", "ATOM 1\nEND\n", "ATOM 1\nATOM 2\nEND\n", false},
      {"twice.pdb", "A\nEND\nB\nEND\n", "A\nATOM 2\nEND\n", false},
      {"none.pdb", "ATOM 1\n", "ATOM 1\nATOM 2\nEND\n", true},
      {"early.pdb", early, early + "ATOM 2\nEND\n", true},
  };
  for (const Case& c : cases) {
    writeFile(path(c.name), c.before);
    std::string opened;
    std::string errors = errorsOf([&] {
      opened = writeThrough(WR_OPEN_END, {st(path(c.name).c_str()), kw(cm_append)}, "ATOM 2\nEND\n", ".pdb");
    });
    EXPECT_EQ(opened, path(c.name));
    EXPECT_EQ(readFile(path(c.name)), c.after) << c.name;
    EXPECT_EQ(errors.find("[2803] couldn't find trailer \"END\" in file " + path(c.name) + " for appending") !=
                  std::string::npos,
              c.trailerMissing)
        << c.name << ": " << errors;
    EXPECT_EQ(drain(out), " Info> the text appended to file  " + path(c.name) + "\n") << c.name;
    sh->wrAppend = 0;
  }
}

TEST_F(OutFileTest, AppendWithoutFileOrTrailerAndTheAddWord) {
  // add sets the append flag as append does; code 2 appends plainly.
  writeFile(path("log.txt"), "one\n");
  writeThrough(WR_OPEN, {kw(cm_add), st(path("log.txt").c_str())}, "two\n");
  EXPECT_EQ(readFile(path("log.txt")), "one\ntwo\n");
  EXPECT_EQ(sh->wrAppend, 1);
  // A file to append to that does not exist yet is created; codes 3 to 6
  // clear the flag then.
  writeThrough(WR_OPEN_END, {st(path("new.pdb").c_str())}, "ATOM\nEND\n", ".pdb");
  EXPECT_EQ(readFile(path("new.pdb")), "ATOM\nEND\n");
  EXPECT_EQ(sh->wrAppend, 0);
  drain(out);
}

TEST_F(OutFileTest, PostScriptMerges) {
  sh->psBox[0] = 10, sh->psBox[1] = 20, sh->psBox[2] = 300, sh->psBox[3] = 400;
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    const char* warning;
  } cases[] = {
      // The (atend) box comes from the trailing record; the union with the
      // shell's box is written.
      {"atend.ps",
       "%!PS-Adobe-2.0\n%%Title: x\n%%BoundingBox: (atend)\n%%EndComments\nold page\nshowpage\n%%Trailer\n"
       "%%BoundingBox: 0 30 200 500\n",
       "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 20 300 500\n%%EndComments\nold page\nnew\n", nullptr},
      // No box before the end of the comments: the shell's box and [334].
      {"nobox.ps", "%!PS-Adobe-3.0\n%%Creator: y\n%%EndComments\nbody\nshowpage\nafter\n",
       "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 300 400\n%%EndComments\nbody\nnew\n",
       "[334] the postscript file "},
      // A preview disappears, as does everything from showpage on; a
      // first line that is no PostScript gets [332].
      {"preview.ps",
       "garbage\n%%BoundingBox: 5 5 50 50\n%%BeginPreview: 1 1 1 1\n% ff\n%%EndPreview\nkept\nshowpage\nlost\n",
       "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 5 5 300 400\nkept\nnew\n", "[332] the postscript file "},
      // A box that cannot be read is left out with [333].
      {"badbox.ps", "%!PS-Adobe-3.0\n%%BoundingBox: a b\nx\nshowpage\n", "%!PS-Adobe-3.0 EPSF-3.0\nx\nnew\n",
       "[333] the postscript file "},
  };
  for (const Case& c : cases) {
    writeFile(path(c.name), c.before);
    writeThrough(WR_OPEN_PS, {st(path(c.name).c_str()), kw(cm_append)}, "new\n", ".eps");
    EXPECT_EQ(readFile(path(c.name)), c.after) << c.name;
    std::string errors = drain(err);
    if (c.warning) EXPECT_NE(errors.find(c.warning), std::string::npos) << c.name << ": " << errors;
    else EXPECT_EQ(errors, "") << c.name;
    drain(out);
  }
  // Nothing to merge into: the file is written anew.
  writeThrough(WR_OPEN_PS, {st(path("fresh").c_str()), kw(cm_append)}, "%!PS\n", ".eps");
  EXPECT_EQ(readFile(path("fresh.eps")), "%!PS\n");
  drain(out);
}

TEST_F(OutFileTest, GraphicsAppendCountsVertices) {
  writeFile(path("g.obj"), "# x\nv 1 2 3\nv 4 5 6\nvn 0 0 1\nf 1 2\nv 7 8 9\n");
  build(cm_show, {st(path("g.obj").c_str()), kw(cm_append)});
  ASSERT_NE(wr(WR_OPEN_GROB, "g", ".obj"), nullptr);
  EXPECT_EQ(appendGrobPoints, 3);
  wrou("v 0 0 0\n");
  wr(WR_CLOSE, nullptr, nullptr);
  EXPECT_EQ(readFile(path("g.obj")), "# x\nv 1 2 3\nv 4 5 6\nvn 0 0 1\nf 1 2\nv 7 8 9\nv 0 0 0\n");
  // Every other opening starts the count again.
  writeThrough(WR_OPEN, {st(path("h").c_str())}, "");
  EXPECT_EQ(appendGrobPoints, 0);
  drain(out);
}

TEST_F(OutFileTest, ClosingMessagesAndUnknownCodes) {
  // A null noun prints nothing; code 0 warns only under l_warn and gives
  // no name.
  build(cm_show, {st(path("a").c_str())});
  ASSERT_NE(wr(WR_OPEN, "a", ".txt"), nullptr);
  EXPECT_EQ(sh->fpou, wrStream());
  EXPECT_STREQ(wr(WR_CLOSE, nullptr, nullptr), path("a.txt").c_str());
  EXPECT_EQ(sh->fpou, out);
  EXPECT_EQ(drain(out), "");
  build(cm_show, {st(path("b").c_str())});
  ASSERT_NE(wr(WR_OPEN, "b", ".txt"), nullptr);
  EXPECT_EQ(wr(WR_CLOSE_FAILED, "array", "the"), nullptr);
  EXPECT_EQ(drain(err), " Warning> [335] the array can not be properly written to file  " + path("b.txt") + "\n");
  setLogical("l_warn", 0);
  build(cm_show, {st(path("c").c_str())});
  ASSERT_NE(wr(WR_OPEN, "c", ".txt"), nullptr);
  EXPECT_EQ(wr(WR_CLOSE_FAILED, "array", "the"), nullptr);
  EXPECT_EQ(drain(err), "");
  EXPECT_EQ(sh->fpou, out);
  // No name anywhere, and codes outside the table.
  build(cm_show, {});
  const char* name = "";
  EXPECT_NE(errorsOf([&] { name = wr(WR_OPEN, nullptr, ".txt"); }).find("[2802] file name not specified"),
            std::string::npos);
  EXPECT_EQ(name, nullptr);
  for (int code : {-1, 7, 98, 101}) {
    EXPECT_NE(errorsOf([&] { name = wr(code, "x", "y"); })
                  .find("[2805] vek-absurd in wr(" + std::to_string(code) + ",...)"),
              std::string::npos);
    EXPECT_EQ(name, nullptr);
  }
  EXPECT_EQ(sh->fpou, out);
}

// A file whose bytes do not reach the disk (the full device) is no
// success: the closing names the file and its failure and gives no name;
// small and large texts alike, the output channel back either way.
TEST_F(OutFileTest, AFailedWriteIsReportedAtTheClose) {
  for (size_t size : {size_t(10), size_t(100000)}) {
    build(cm_show, {st("/dev/full")});
    ASSERT_NE(wr(WR_OPEN_NAMED, "/dev/full", ""), nullptr);
    wrou("%s", std::string(size, 'x').c_str());
    const char* closed = "";
    const std::string said = errorsOf([&] { closed = wr(WR_CLOSE, "text", "the"); });
    EXPECT_NE(said.find("[3180] could not write file  /dev/full"), std::string::npos) << size << said;
    EXPECT_EQ(closed, nullptr) << size;
    EXPECT_EQ(drain(out), "") << size;  // no success line
    EXPECT_EQ(sh->fpou, out);
  }
}

TEST_F(OutFileTest, ABadNameFallsBackToTheDefault) {
  std::string bad = "bad\001name";
  build(cm_show, {st(bad.c_str())});
  const char* name = wr(WR_OPEN, path("fallback").c_str(), ".txt");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, path("fallback.txt").c_str());
  EXPECT_NE(drain(err).find(" Warning> [329] string 'bad\001name' does not look like a file name, trying default "
                            "name '" + path("fallback") + "'"),
            std::string::npos);
  wr(WR_CLOSE, nullptr, nullptr);
}

TEST_F(OutFileTest, ASecondOpeningFinishesTheFirstFile) {
  // The first file is closed whole before the second is opened, and the
  // shell's own stream comes back when the second closes.
  build(cm_show, {st(path("first").c_str())});
  ASSERT_NE(wr(WR_OPEN, "first", ".txt"), nullptr);
  wrou("one\n");
  build(cm_show, {st(path("second").c_str())});
  ASSERT_NE(wr(WR_OPEN, "second", ".txt"), nullptr);
  wrou("two\n");
  wr(WR_CLOSE, "text", "the");
  EXPECT_EQ(readFile(path("first.txt")), "one\n");
  EXPECT_EQ(readFile(path("second.txt")), "two\n");
  EXPECT_EQ(sh->fpou, out);
  EXPECT_EQ(drain(out), " Info> the text written to file  " + path("second.txt") + "\n");
}

TEST_F(OutFileTest, NamedOpeningTruncatesWithoutFollowingLinks) {
  writeFile(path("capture"), "old text");
  ASSERT_NE(wr(WR_OPEN_NAMED, path("capture").c_str(), ""), nullptr);
  wrou("new");
  wr(WR_CLOSE, nullptr, nullptr);
  EXPECT_EQ(readFile(path("capture")), "new");
  writeFile(path("target"), "kept");
  ASSERT_EQ(symlink(path("target").c_str(), path("link").c_str()), 0);
  EXPECT_NE(errorsOf([&] { EXPECT_EQ(wr(WR_OPEN_NAMED, path("link").c_str(), ""), nullptr); }).find("[3180]"),
            std::string::npos);
  EXPECT_EQ(readFile(path("target")), "kept");
  EXPECT_EQ(sh->fpou, out);
}

TEST_F(OutFileTest, PipesToThePrintCommand) {
  setString("s_printCommand", ("cat > " + path("printed")).c_str());
  build(cm_show, {});
  const char* name = wr(WR_PIPE, nullptr, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), "cat > " + path("printed"));
  wrou("to the printer\n");
  wr(WR_CLOSE_PIPE, "page", "a");
  EXPECT_EQ(readFile(path("printed")), "to the printer\n");
  EXPECT_EQ(sh->fpou, out);
  EXPECT_EQ(drain(out), " Info> a page written to file  cat > " + path("printed") + "\n");
}

TEST_F(OutFileTest, PageInputWritesOnlyInItsDirectoryAndOpensNoPipe) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  sh->autoStartup = 1;
  // Codes 2 to 5 ask the gate for the completed name.
  for (int code : {WR_OPEN, WR_OPEN_END, WR_OPEN_PS, WR_OPEN_GROB}) {
    build(cm_show, {st(path("outside").c_str())});
    const char* name = "";
    EXPECT_NE(errorsOf([&] { name = wr(code, "x", ".pdb"); })
                  .find("[3252] " + path("outside.pdb") + ": a script from a web page cannot write this file"),
              std::string::npos)
        << code;
    EXPECT_EQ(name, nullptr) << code;
    EXPECT_FALSE(exists(path("outside.pdb")));
  }
  // Appending to a file outside is refused before anything is read.
  writeFile(path("kept.ps"), "%!PS-Adobe-3.0\n%%BoundingBox: 1 1 2 2\nshowpage\n");
  build(cm_show, {st(path("kept.ps").c_str()), kw(cm_append)});
  EXPECT_NE(errorsOf([&] { EXPECT_EQ(wr(WR_OPEN_PS, "x", ".ps"), nullptr); }).find("[3252]"), std::string::npos);
  EXPECT_EQ(readFile(path("kept.ps")), "%!PS-Adobe-3.0\n%%BoundingBox: 1 1 2 2\nshowpage\n");
  sh->wrAppend = 0;
  drain(err);
  // Inside the private directory it writes.
  EXPECT_EQ(writeThrough(WR_OPEN, {st((priv + "inside").c_str())}, "ok", ".pdb"), priv + "inside.pdb");
  EXPECT_EQ(readFile(priv + "inside.pdb"), "ok");
  // No pipe.
  setString("s_printCommand", ("touch " + path("ran")).c_str());
  build(cm_show, {});
  EXPECT_NE(errorsOf([&] { EXPECT_EQ(wr(WR_PIPE, nullptr, nullptr), nullptr); }).find("[940] cannot open pipe"),
            std::string::npos);
  EXPECT_FALSE(exists(path("ran")));
  EXPECT_EQ(sh->fpou, out);
  drain(out);
}

}  // namespace outfile_test
