// Tests of the plot command through the command loop: the page of a
// default plot on Letter paper and its s_out, the default file name, how
// the data arguments are read (two arrays, number, matrices by rows or by
// columns, a ruler array first), labels against names, line words,
// grids and frame, the errors and warnings of the command, the gui word
// without a GUI, page input writing only through the file gate, and every page
// rendered by ghostscript without an error; the plot module's array
// copies.
#include "engine/io/write/plotcmd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/interp_pending.h"  // rd_krcd
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/write/perfile.h"
#include "tests/engine/io/write/plotpagefixture.h"
#include "tests/engine/testscript.h"

namespace plotcmd_test {

using testshell::readFile;

const char kData[] = "R_x = {0.0, 1.0, 2.0, 3.0}\nR_y = {0.0, 1.0, 4.0, 9.0}\n";

class PlotCmdTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    plotpagefixture::readPaletteQuietly();
    setLogical("l_warn", 1);
    run(kData);
  }
  void TearDown() override {
    if (sh) sh->autoStartup = 0;
    ScriptTest::TearDown();
  }
  void setBox(double xo, double yo, double xs, double ys) {
    S_VADBAY* b = static_cast<S_VADBAY*>(settingRecord("PLOT.box", WD_RARRAY));
    ASSERT_NE(b, nullptr);
    ASSERT_GE(b->size, 4);
    b->pt[0] = xo, b->pt[1] = yo, b->pt[2] = xs, b->pt[3] = ys;
  }
  std::string sOut() {
    const S_VAST* s = static_cast<const S_VAST*>(settingRecord("s_out", WD_STRING));
    return s && s->vu ? s->vu : "";
  }
  // Ghostscript's complaints about the page at path; "" when it renders.
  std::string render(const std::string& path) {
    std::string errors;
    std::string output = testshell::runIn(
        home, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' </dev/null; echo rc=$?", &errors);
    return output == "rc=0\n" ? errors : output + errors;
  }
  // render() for several pages in one start: each page its own saved and
  // restored job, "=== i" printed before it; a page's answer is all
  // ghostscript wrote during it, and the exit status when not 0 (a page
  // after one that stopped ghostscript answers "not run").
  std::vector<std::string> renderAll(const std::vector<std::string>& paths) {
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage" + perfile::gsJobArgs(paths);
    std::string errors;
    const std::string text = testshell::runIn(home, command + " </dev/null 2>&1; echo rc=$?", &errors);
    const perfile::Answers jobs = perfile::split(text, paths.size(), "===", "rc=");
    std::vector<std::string> answers(paths.size());
    for (size_t i = 0; i < paths.size(); i++) {
      answers[i] = jobs.ran[i] ? jobs.out[i] : "not run";
      if (jobs.tail != "rc=0\n") answers[i] += jobs.tail + errors;
    }
    return answers;
  }
};

TEST_F(PlotCmdTest, DefaultPlotOnLetterPaper) {
  run("plot R_x R_y \"out\"\n");
  EXPECT_EQ(reported, "");
  const std::string path = home + "/out.eps";
  EXPECT_EQ(sOut(), "out.eps");
  const std::string eps = readFile(path);
  // In the order of the page: header, prolog, data, rulers, trailer.
  const char* lines[] = {"%!PS-Adobe-3.0 EPSF-3.0\n",
                         "%%BoundingBox: 0 0 612 792\n",
                         "/setcolor",
                         "76 212 translate\n",
                         "57.500000 33.454545 1.000000 beginline\n",
                         "(-0.5) 0.000 xtic\n",
                         "(3.5) 460.000 xtic\n",
                         "(-1) 0.000 ytic\n",
                         "(10) 368.000 ytic\n",
                         "%%Trailer\n%%EOF\n"};
  size_t at = 0;
  for (const char* l : lines) {
    size_t found = eps.find(l, at);
    EXPECT_NE(found, std::string::npos) << l << " in order in\n" << eps;
    if (found != std::string::npos) at = found;
  }
  EXPECT_TRUE(eps.size() > 16 && eps.compare(eps.size() - 16, 16, "%%Trailer\n%%EOF\n") == 0);
  EXPECT_EQ(render(path), "");
  // The page geometry the writers were given.
  const S_PLOT_STATE& p = plotState;
  EXPECT_EQ(p.ixsheet, 612);
  EXPECT_EQ(p.iysheet, 792);
  EXPECT_EQ(p.scCanon, 1);
  EXPECT_EQ(p.ixle, 460);
  EXPECT_EQ(p.iyle, 368);
  // Without a name the file is def.eps.
  run("plot R_x R_y\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sOut(), "def.eps");
  EXPECT_EQ(render(home + "/def.eps"), "");
}

// The box on the paper, the frame in it and the page's bounding box.
TEST_F(PlotCmdTest, PageGeometry) {
  S_VAPREF* orientation = static_cast<S_VAPREF*>(settingRecord("PLOT.orientation", WD_PREFERENCE));
  S_VAPREF* paper = static_cast<S_VAPREF*>(settingRecord("PLOT.paperSize", WD_PREFERENCE));
  ASSERT_NE(orientation, nullptr);
  ASSERT_NE(paper, nullptr);
  struct Case {
    int landscape, a4;
    double box[4];
    const char* link;
    int ixsheet, iysheet, ixle, iyle;
    const char* bbox;
  } cases[] = {
      {0, 0, {0, 0, 1, 1}, "", 612, 792, 460, 368, "%%BoundingBox: 0 0 612 792\n"},
      {1, 0, {0, 0, 1, 1}, "", 792, 612, 574, 460, "%%BoundingBox: 0 0 612 792\n"},
      {0, 0, {0.5, 0.5, 0.5, 0.5}, "", 306, 396, 230, 184, "%%BoundingBox: 306 396 612 792\n"},
      {0, 0, {0, 0, 1, 1}, "link", 612, 792, 450, 450, "%%BoundingBox: 0 0 612 792\n"},
      {1, 1, {0.1, 0.2, 0.5, 0.5}, "", 420, 297, 278, 222, "%%BoundingBox: 179 84 476 504\n"},
  };
  for (const Case& c : cases) {
    orientation->current = c.landscape;
    paper->current = c.a4 ? 3 : 0;
    setBox(c.box[0], c.box[1], c.box[2], c.box[3]);
    run((std::string("plot R_x R_y ") + c.link + " \"g\"\n").c_str());
    EXPECT_EQ(reported, "");
    const S_PLOT_STATE& p = plotState;
    EXPECT_EQ(p.ixsheet, c.ixsheet) << c.bbox;
    EXPECT_EQ(p.iysheet, c.iysheet) << c.bbox;
    EXPECT_EQ(p.ixle, c.ixle) << c.bbox;
    EXPECT_EQ(p.iyle, c.iyle) << c.bbox;
    EXPECT_NE(readFile(home + "/g.eps").find(c.bbox), std::string::npos) << c.bbox << readFile(home + "/g.eps");
    EXPECT_EQ(render(home + "/g.eps"), "") << c.bbox;
  }
  orientation->current = 0;
  paper->current = 0;
}

// Errors end the command before a file is opened; s_out keeps its value.
TEST_F(PlotCmdTest, ErrorsOfTheCommand) {
  run("R_3 = {1.0, 2.0, 3.0}\nS_5 = {\"a\", \"b\", \"c\", \"d\", \"e\"}\n");
  matrix("M_53", 5, 3, {1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6, 5, 6, 7});
  run("S_10 = {\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\", \"j\"}\ns_out = \"before\"\n");
  const testscript::Script scripts[] = {
      {"plot R_x R_3 \"e1\"\n", "", "[2278] Xdata and Ydata arrays should have equal lengths (4 3)"},
      {"plot R_x R_y frobnicate \"e2\"\n", "", "[2284] Unknown option  frobnicate"},
      {"plot R_x R_y %s%s%n \"e2\"\n", "", "[2284] Unknown option  %s%s%n"},
      {"plot\n", "", "[2276] usage: plot { M_XYdata | R_Xdata R_Ydata } [ number | S_Labels ] [options...]"},
      {"plot R_x \"e3\"\n", "", "[2276] usage:"},
      {"plot R_x R_y R_3 \"e4\"\n", "", "[2279] R_Tics is supposed to have 4 or 8 elements)"},
      {"plot R_x R_y {0.0, 3.0, 0.0, -1.0} \"e5\"\n", "", "[2280] Wrong major x-tick step"},
      {"plot R_x R_y {0.0, 3.0, 1.0, 0.5, 0.0, 9.0, 0.0, 0.0} \"e6\"\n", "", "[2281] Wrong major y-tick step"},
      {"plot R_x R_y S_5 \"e7\"\n", "", "[2282] XYdata and Labels arrays should have equal lengths"},
      {"plot M_53 S_10 \"e8\"\n", "", "[2283] sarray of Labels cannot be used along with the matrix data input"},
      {"plot area \"e9\"\n", "", "[2272] Syntax: plot area M_data [...options...]"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sOut(), "before");
  struct stat st;
  for (const char* f : {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"})
    EXPECT_NE(stat((home + "/" + f + ".eps").c_str(), &st), 0) << f;
  // The plot box on the paper.
  setBox(0.5, 0, 0.6, 1);
  run("plot R_x R_y \"e11\"\n");
  EXPECT_NE(reported.find("[2270] plot box Xsize (PLOT.box[3]) out of range {0.0,1.0-Xo}"), std::string::npos)
      << reported;
  setBox(0.1, 0.1, 0.9, 0.9);
  run("plot R_x R_y \"box\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(render(home + "/box.eps"), "");
}

TEST_F(PlotCmdTest, WarningsOfTheCommand) {
  matrix("M_a", 2, 3, {0, 0.5, 1, 0.25, 0.75, 0.5});
  struct Case {
    const char* script;
    const char* warning;
  } cases[] = {
      {"plot R_x R_y comment={\"a\", \"b\", \"c\", \"d\", \"e\", \"f\"} \"w1\"\n",
       "[248] 2 string array elements ignored in option comment=S_ (need only 4!)"},
      {"plot area M_a color={1.0} \"w2\"\n", "[249] option syntax: color=R_2min_max"},
      {"plot R_x R_y {0.0, 3.0, 1.0, 1.0, 0.0, 9.0, 1.0, 1.0} link \"w3\"\n",
       "[251] option link is used together with uneven R_TicsXY"},
      {"plot R_x R_y {0.0, 2.0, 1.0, 1.0} \"w4\"\n",
       "[252] 25.0% of 4 loaded points fall out of XY range (1 out of X, 0 out of Y)"},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_NE(reported.find(c.warning), std::string::npos) << c.script << reported;
  }
  const std::vector<std::string> w = renderAll({home + "/w1.eps", home + "/w2.eps", home + "/w3.eps", home + "/w4.eps"});
  for (size_t i = 0; i < w.size(); i++) EXPECT_EQ(w[i], "") << "w" << i + 1;
  // Without l_warn they are quiet.
  setLogical("l_warn", 0);
  run("plot R_x R_y {0.0, 2.0, 1.0, 1.0} \"w5\"\n");
  EXPECT_EQ(reported, "");
}

// How the data arguments become X, series of Y and rulers.
TEST_F(PlotCmdTest, DataArguments) {
  matrix("M_22", 2, 2, {1, 2, 3, 4});
  matrix("M_54", 5, 4, {1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6, 4, 5, 6, 7, 5, 6, 7, 8});
  setInteger("PLOT.numberOffset", 0);
  struct Case {
    const char* script;
    int npt, nptx;
    double x0, y0, ylast;
  } cases[] = {
      {"plot M_22 \"d1\"\n", 2, 2, 1, 3, 4},             // two rows: X row, Y row
      {"plot M_54 \"d2\"\n", 15, 5, 1, 2, 8},            // column 0 is X of three series
      {"plot M_54 number \"d3\"\n", 20, 5, 1, 1, 8},     // four series against 1 ... 5
      {"plot R_y number \"d4\"\n", 4, 4, 1, 0, 9},
      {"I_x = {1, 2, 3, 4}\nplot I_x R_y \"d5\"\n", 4, 4, 1, 0, 9},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(reported, "") << c.script;
    const S_PLOT_STATE& p = plotState;
    EXPECT_EQ(p.npt, c.npt) << c.script;
    EXPECT_EQ(p.nptx, c.nptx) << c.script;
    EXPECT_EQ(p.x[0], c.x0) << c.script;
    EXPECT_EQ(p.y[0], c.y0) << c.script;
    EXPECT_EQ(p.y[p.npt - 1], c.ylast) << c.script;
  }
  const std::vector<std::string> d =
      renderAll({home + "/d1.eps", home + "/d2.eps", home + "/d3.eps", home + "/d4.eps", home + "/d5.eps"});
  for (size_t i = 0; i < d.size(); i++) EXPECT_EQ(d[i], "") << "d" << i + 1;
  // X of 8 values, Y of 20 and a ruler array of 20: the 8 values were the
  // rulers.
  run("R_t = {0.0, 20.0, 5.0, 1.0, 0.0, 30.0, 10.0, 10.0}\nR_20 = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, "
      "10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0}\nplot R_t R_20 R_20 \"d6\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(plotState.npt, 20);
  EXPECT_EQ(plotState.xfr, 0);
  EXPECT_EQ(plotState.xto, 20);
  EXPECT_EQ(plotState.xsplr, 5);
  EXPECT_EQ(plotState.xsplt, 1);
  EXPECT_EQ(plotState.yto, 30);
  EXPECT_EQ(plotState.ysplt, 0);  // equal steps: no minor marks
  // An area plot: the matrix's columns and cells; with link the frame has
  // the matrix's shape.
  matrix("M_a", 2, 3, {0, 0.5, 1, 0.25, 0.75, 0.5});
  run("plot area M_a link \"d7\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(plotState.nptx, 3);
  EXPECT_EQ(plotState.npt, 6);
  EXPECT_DOUBLE_EQ(plotState.Yratio, 2.0 / 3);
  EXPECT_NEAR(static_cast<double>(plotState.iyle) / plotState.ixle, 2.0 / 3, 0.01);
  EXPECT_EQ(render(home + "/d7.eps"), "");
}

TEST_F(PlotCmdTest, LabelsNamesAndWords) {
  run("R_3 = {1.0, 2.0, 3.0}\nS_3 = {\"t\", \"x\", \"y\"}\nS_n = {\"T\", \"Xn\", \"Yn\"}\n");
  // Three names with three points are point labels; then the second
  // array gives the names.
  run("plot R_3 R_3 S_3 S_n \"l1\"\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(plotState.napt, nullptr);
  EXPECT_STREQ(plotState.napt[0], "t");
  EXPECT_EQ(plotState.Xname, "Xn");
  // Three names with four points are names.
  run("plot R_x R_y S_3 \"l2\"\n");
  EXPECT_EQ(plotState.napt, nullptr);
  EXPECT_EQ(plotState.Xname, "x");
  EXPECT_EQ(plotState.Yname, "y");
  const char* strings = readFile(home + "/l2.eps").find("(t)") != std::string::npos ? "" : "no title";
  EXPECT_STREQ(strings, "");
  struct Words {
    const char* words;
    float wk0;
    const char* action;
    int xgrid, ygrid;
  } cases[] = {
      {"xxline", 3, "line", 0, 0}, {"line2.5", 2.5f, "line", 0, 0}, {"line", 1.5f, "line", 0, 0},
      {"square solid grid", 1, "SQUARE", 1, 1}, {"cross solid grid=\"y\"", 1, "cross", 0, 1},
      {"circle dot", 1, "dot", 0, 0}, {"bar red", 1, "bar", 0, 0},
  };
  run("PLOT.lineWidth = 1.5\n");
  for (const Words& c : cases) {
    run(("plot R_x R_y " + std::string(c.words) + " \"l3\"\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_EQ(plotState.wk0, c.wk0) << c.words;
    EXPECT_EQ(plotState.napv, c.action) << c.words;
    EXPECT_EQ(plotState.vx_xgrid, c.xgrid) << c.words;
    EXPECT_EQ(plotState.vx_ygrid, c.ygrid) << c.words;
    EXPECT_EQ(render(home + "/l3.eps"), "") << c.words;
  }
  // The vocabulary itself keeps its lower-case words.
  EXPECT_STREQ(namq[2], "square");
  // Without the frame and without names both axis titles are blank.
  run("plot R_x R_y frame \"l4\"\n");
  EXPECT_EQ(plotState.Xname, " ");
  EXPECT_EQ(plotState.Yname, " ");
  EXPECT_EQ(render(home + "/l4.eps"), "");
  // Several series without labels are numbered.
  matrix("M_53", 5, 3, {1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6, 5, 6, 7});
  run("plot M_53 \"l5\"\n");
  ASSERT_NE(plotState.serLabels, nullptr);
  EXPECT_STREQ(plotState.serLabels[1], "Series 2");
  EXPECT_EQ(plotState.LserLabels, "Series 999");
  run("S_s = {\"T\", \"X\", \"Y\", \"first\", \"second one\"}\nplot M_53 S_s \"l6\"\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(plotState.serLabels, nullptr);
  EXPECT_STREQ(plotState.serLabels[0], "first");
  EXPECT_EQ(plotState.LserLabels, "second one");
  EXPECT_EQ(render(home + "/l6.eps"), "");
}

// User text reaches the page as data, never as a format.
TEST_F(PlotCmdTest, UserTextIsNoFormat) {
  run("S_n = {\"%s%n(\", \"%d\\\\\", \"%x)\"}\nplot R_x R_y S_n comment=\"%s%s%s\" \"u1\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(render(home + "/u1.eps"), "");
}

TEST_F(PlotCmdTest, AppendContinuesThePage) {
  run("plot R_x R_y \"a1\"\nplot R_y R_x red append \"a1\"\n");
  EXPECT_EQ(reported, "");
  const std::string eps = readFile(home + "/a1.eps");
  size_t first = eps.find("%!PS-Adobe"), again = eps.find("%!PS-Adobe", first + 1);
  EXPECT_EQ(again, std::string::npos) << eps;
  EXPECT_EQ(render(home + "/a1.eps"), "");
  // The next plot without the word writes a new file.
  run("plot R_x R_y \"a1\"\n");
  EXPECT_EQ(readFile(home + "/a1.eps").find("showpage"), readFile(home + "/a1.eps").rfind("showpage"));
}

// Without a desktop GUI the word gui is not the plot's: it stays in the
// command (the loop warns of it) and the plot goes to its file, as it
// would without the word.
TEST_F(PlotCmdTest, GuiWordWithoutAGuiWritesTheFile) {
  for (const char* area : {"", "area "}) {
    run("M_c = Matrix(2 3)\n");
    const std::string data = *area ? "M_c" : "R_x R_y";
    run(("plot " + std::string(area) + data + " \"plain\"\n").c_str());
    EXPECT_EQ(reported, "") << area;
    run(("plot " + std::string(area) + data + " gui \"plain2\"\n").c_str());
    EXPECT_NE(reported.find("[97] redundant command    argument   gui"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("not fully supported"), std::string::npos) << reported;
    EXPECT_EQ(sOut(), "plain2.eps") << area;
    std::string with = readFile(home + "/plain2.eps"), without = readFile(home + "/plain.eps");
    ASSERT_FALSE(without.empty()) << area;
    // The title comment names the file; everything else is the same page.
    size_t a = with.find("%%Title: plain2.eps\n"), b = without.find("%%Title: plain.eps\n");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    with.replace(a, 20, "");
    without.replace(b, 19, "");
    EXPECT_EQ(with, without) << area;
  }
}

// Page input writes only below the private directory, starts no viewer.
TEST_F(PlotCmdTest, PageInputWritesOnlyThroughTheGate) {
  const std::string outside = home + "/outside";
  run(("plot R_x R_y \"" + outside + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  struct stat st;
  EXPECT_NE(stat((outside + ".eps").c_str(), &st), 0);
  // Inside the private directory the page is written, but the viewer
  // and the previewer are not started.
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string dir = pagePrivateDir();
  const std::string marker = home + "/viewer-ran";
  testshell::writeFile(home + "/viewer.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
  ASSERT_EQ(chmod((home + "/viewer.sh").c_str(), 0700), 0);
  S_VAST* viewer = static_cast<S_VAST*>(settingRecord("s_psViewer", WD_STRING));
  ASSERT_NE(viewer, nullptr);
  if (viewer->vu != sh->emptyText) std::free(viewer->vu);
  viewer->vu = strdup((home + "/viewer.sh").c_str());
  const std::string inside = dir + "page";
  run(("plot R_x R_y display preview \"" + inside + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(sOut(), inside + ".eps") << reported;
  EXPECT_EQ(render(inside + ".eps"), "");
  EXPECT_NE(stat(marker.c_str(), &st), 0) << "the viewer ran for page input";
  // The local user's plot does start it.
  run(("plot R_x R_y display \"" + home + "/local\"\n").c_str());
  EXPECT_EQ(stat(marker.c_str(), &st), 0) << reported;
  pageRemovePrivateDir();
}

TEST_F(PlotCmdTest, ArrayCopiesAreDeepAndFreed) {
  char a[] = "one", b[] = "two";
  char* in[] = {a, b, nullptr};
  char** copy = cpSarray_(in, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy[0], a);
  EXPECT_STREQ(copy[1], "two");
  EXPECT_STREQ(copy[2], "");
  dtSarray_(copy, 3);
  char** none = cpSarray_(nullptr, 0);
  ASSERT_NE(none, nullptr);
  dtSarray_(none, 0);
  const double v[] = {1.5, -2};
  double* r = cpRarray_(v, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[1], -2);
  dtRarray_(r);
}

}  // namespace plotcmd_test
