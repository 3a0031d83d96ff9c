// Fixture for the plot page writers called directly: a started shell with
// the plot state of a plot with default settings on Letter paper (box 612
// x 792, frame 460 x 368), the whole page assembled around a data part as
// the plot command writes it, and the page rendered by ghostscript with
// its bounding box.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_PLOTPAGEFIXTURE_H
#define VKB_TESTS_ENGINE_IO_WRITE_PLOTPAGEFIXTURE_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/write/epsshared.h"
#include "engine/io/write/plotpage.h"
#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/interp_pending.h"  // rd_krcd
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/write/perfile.h"
#include "tests/engine/testscript.h"

namespace plotpagefixture {

// The colour palette read once before the plots, without its information
// and warning lines (both are left off).
inline void readPaletteQuietly() {
  setSettingLogical("l_warn", 0);
  setSettingLogical("l_info", 0);
  rd_krcd(0);
}

// What ghostscript made of a page: its exit status, what it printed and
// the bounding box of the marks.
struct Rendered {
  int status = -1;
  std::string output;
  double box[4] = {0, 0, 0, 0};
  bool hasBox = false;
};

inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The lines of text that begin with prefix, in order.
inline std::vector<std::string> linesWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  return lines;
}

// The lines of text that end with suffix, in order.
inline std::vector<std::string> linesEnding(const std::string& text, const std::string& suffix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      lines.push_back(line);
  return lines;
}

class PlotPageTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    letterDefaults();
  }
  // The plot state of "plot" with default settings on Letter paper,
  // automatic rulers 0 to 4 by 1 on both axes.
  void letterDefaults() {
    S_PLOT_STATE& p = plotState;
    paperW = 612, paperH = 792;
    p.file = home + "/page.eps";
    p.ixshoff = 0, p.iyshoff = 0, p.ixsheet = 612, p.iysheet = 792;
    p.scCanon = 1;
    p.ixle = 460, p.iyle = 368;
    p.Yratio = 0.8;
    p.npt = p.nptx = 5;
    p.x = p.y = nullptr;
    p.napt = nullptr;
    p.serLabels = nullptr;
    p.wili = 1, p.sz = 1, p.fnsz = 10;
    p.xmi = 0, p.xmx = 4, p.ymi = 0, p.ymx = 4;
    p.xfr = p.xto = p.yfr = p.yto = 0;
    p.vx_xpa = p.vx_ypa = 0;
    p.xsplr = p.xsplt = p.ysplr = p.ysplt = 0;
    p.xsk = 115, p.ysk = 92;
    p.dx = p.dy = 0;
    p.kdx = p.kdy = 1;
    p.ixmi = 0, p.ixmx = 4, p.iymi = 0, p.iymx = 4;
    p.Xname = Xdef, p.Yname = Ydef;
    p.s_x1 = p.s_y1 = p.s_x2 = p.s_y2 = nullptr;
    p.vx_0 = p.vx_ex = p.vxLink = p.vxArea = p.vx_number = p.vx_ll_regression = 0;
    p.vx_frame = 1;
    p.vx_xgrid = p.vx_ygrid = 0;
    const double box[4] = {0, 0, 612, 792};
    for (int i = 0; i < 4; i++) sh->psBox[i] = box[i];
  }
  void setChoice(const char* name, int choice) {
    S_VAPREF* v = static_cast<S_VAPREF*>(settingRecord(name, WD_PREFERENCE));
    ASSERT_NE(v, nullptr) << name;
    v->current = choice;
  }
  // The page as the plot command writes it, with data in place of the
  // drawing of the data.
  std::string page(const std::function<int()>& data, const char* title = "VEK plot") {
    const S_PLOT_STATE& p = plotState;
    return shown([&] {
      int ok = plotEPShead() && plothead() && plotLogo(20 * p.scCanon, p.ixle, p.iyle + 50 * p.scCanon) &&
               pr_title(title, 20 * p.scCanon, p.ixle, p.iyle) && data() && plotfoot();
      wrou("stroke grestore\nshowpage\n%%%%Trailer\n%%%%EOF\n");
      return ok;
    });
  }
  // The page rendered by ghostscript's bounding-box device.
  Rendered render(const std::string& eps) {
    const std::string path = home + "/render.eps";
    testshell::writeFile(path, eps);
    Rendered r;
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + path + "' 2>&1";
    FILE* f = popen(command.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) r.output.append(buf, n);
    const int status = pclose(f);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const size_t at = r.output.find("%%HiResBoundingBox:");
    r.hasBox = at != std::string::npos &&
               std::sscanf(r.output.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &r.box[0], &r.box[1],
                           &r.box[2], &r.box[3]) == 4;
    return r;
  }
  // render() for several pages in one start: each page runs as its own
  // job (saved and restored around it, "=== i" printed before it), the
  // exit status of the run goes to every page, and a page after one that
  // stopped ghostscript has no output and status -1.
  std::vector<Rendered> renderAll(const std::vector<std::string>& pages) {
    std::vector<Rendered> all(pages.size());
    std::vector<std::string> paths;
    for (size_t i = 0; i < pages.size(); i++) {
      paths.push_back(home + "/render" + std::to_string(i) + ".eps");
      testshell::writeFile(paths.back(), pages[i]);
    }
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox" + perfile::gsJobArgs(paths) + " 2>&1";
    FILE* f = popen(command.c_str(), "r");
    if (!f) return all;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    const int status = pclose(f);
    const perfile::Answers jobs = perfile::split(text, pages.size(), "===");
    for (size_t i = 0; i < all.size(); i++) {
      Rendered& r = all[i];
      r.output = jobs.out[i];
      r.status = !jobs.ran[i] ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      const size_t box = r.output.find("%%HiResBoundingBox:");
      r.hasBox = box != std::string::npos &&
                 std::sscanf(r.output.c_str() + box, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &r.box[0], &r.box[1],
                             &r.box[2], &r.box[3]) == 4;
    }
    return all;
  }
  // The page renders without an error and marks only its bounding box.
  void expectRendersOnThePage(const std::string& eps, const char* what) {
    expectRendered(render(eps), sh->psBox, what);
  }
  // The same for several pages, rendered in one start; box i is the
  // bounding box page i was written for.
  void expectAllRenderOnThePage(const std::vector<std::string>& pages, const std::vector<std::vector<double>>& boxes,
                                const std::vector<std::string>& whats) {
    const std::vector<Rendered> all = renderAll(pages);
    for (size_t i = 0; i < pages.size(); i++) expectRendered(all[i], boxes[i].data(), whats[i].c_str());
  }
  void expectRendered(const Rendered& r, const double* psBox, const char* what) {
    EXPECT_EQ(r.status, 0) << what << "\n" << r.output;
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << what << "\n" << r.output;
    ASSERT_TRUE(r.hasBox) << what << "\n" << r.output;
    EXPECT_GE(r.box[0], psBox[0]) << what;
    EXPECT_GE(r.box[1], psBox[1]) << what;
    EXPECT_LE(r.box[2], psBox[2]) << what;
    EXPECT_LE(r.box[3], psBox[3]) << what;
    EXPECT_LT(r.box[0], r.box[2]) << what;
  }
};

}  // namespace plotpagefixture

#endif
