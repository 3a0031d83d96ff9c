// The plot command: reads its words and the PLOT settings, sets the page
// geometry and the data of the plot state, and writes the EPS file through
// the ranges, page, drawing and matrix-area writers; the plot record a
// desktop GUI would take and the plot module's array copies.
#include "engine/io/write/plotcmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>  // usleep

#include "engine/io/write/colorlookup.h"
#include "engine/io/write/epsshared.h"
#include "engine/io/write/plotarea.h"
#include "engine/io/write/plotdraw.h"
#include "engine/io/write/plotpage.h"
#include "engine/io/write/plotrange.h"
#include "engine/io/write/plotstate.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/forcefield/energy/colortable.h"  // rd_krcd
#include "engine/shell/interp/guistate.h"  // guiReady, vkControlGui
#include "engine/shell/interp/interp_pending.h"  // rdgfll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"  // vxWaitForGUI
#include "engine/util/vkalloc.h"

PlotData plotData;

namespace plotcmd {

// The usage error; a literal, so that wrer reads its number.
#define PLOT_USAGE "[2276] usage: plot { M_XYdata | R_Xdata R_Ydata } [ number | S_Labels ] [options...]"

bool warnOn() { return settingOn("l_warn"); }

// A numeric array word's values as doubles: a real array in place, an
// integer array converted in scratch space. False after the scratch's
// out-of-memory message.
struct Numbers {
  const double* v = nullptr;
  int n = 0;
  bool given = false;
};
bool numbers(const S_CMWD* w, Numbers* out) {
  if (w->type == WD_RARRAYCONST) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
    out->v = a->pt;
    out->n = a->pt ? a->size : 0;
    out->given = true;
    return true;
  }
  const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
  out->n = a->pt ? a->size : 0;
  double* d = static_cast<double*>(banew(sizeof(double) * (out->n ? out->n : 1)));
  if (!d) return false;
  for (int i = 0; i < out->n; i++) d[i] = a->pt[i];
  out->v = d;
  out->given = true;
  return true;
}

bool numbers(const S_VADBAY* a, Numbers* out) {
  out->v = a->pt;
  out->n = a->pt ? a->size : 0;
  out->given = true;
  return true;
}

double* scratchDoubles(int n) { return static_cast<double*>(banew(sizeof(double) * (n > 0 ? n : 1))); }

// X = offset + 1, offset + 2, ... for n points.
double* pointNumbers(int n) {
  double* x = scratchDoubles(n);
  if (!x) return nullptr;
  const long long offset = settingInteger("PLOT.numberOffset", 0);
  for (int i = 0; i < n; i++) x[i] = static_cast<double>(offset + i + 1);
  return x;
}

// Step 1: the comment texts along the four edges.
void readComments() {
  S_PLOT_STATE& p = plotState;
  p.s_x1 = p.s_y1 = p.s_x2 = p.s_y2 = nullptr;
  if (S_CMWD* w = geopar(cm_comment, WD_SARRAYCONST)) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(w->value);
    const int n = a && a->pt ? a->size : 0;
    const char** edges[4] = {&p.s_x1, &p.s_y1, &p.s_x2, &p.s_y2};
    for (int i = 0; i < n && i < 4; i++) *edges[i] = a->pt[i];
    if (n > 4 && warnOn())
      wrwarn(" Warning> [248] %d string array elements ignored in option comment=S_ (need only 4!)\n", n - 4);
  } else if (char* s = geopst(cm_comment)) {
    p.s_x1 = s;
  }
}

// Step 2: PLOT.box = {Xo, Yo, Xsize, Ysize}, missing elements as {0, 0, 1, 1}.
bool readBox(double b[4]) {
  const double def[4] = {0, 0, 1, 1};
  const S_VADBAY* a = static_cast<const S_VADBAY*>(settingRecord("PLOT.box", WD_RARRAY));
  for (int i = 0; i < 4; i++) b[i] = a && a->pt && i < a->size ? a->pt[i] : def[i];
  const char* name = "PLOT.box";
  if (!(b[0] >= 0 && b[0] <= 1)) return wrer("[2268] plot box Xo (%s[1]) out of range {0.0,1.0}", name), false;
  if (!(b[1] >= 0 && b[1] <= 1)) return wrer("[2269] plot box Yo (%s[2]) out of range {0.0,1.0}", name), false;
  if (!(b[2] >= 0 && b[2] <= 1.001 - b[0]))
    return wrer("[2270] plot box Xsize (%s[3]) out of range {0.0,1.0-Xo}", name), false;
  if (!(b[3] >= 0 && b[3] <= 1.001 - b[1]))
    return wrer("[2271] plot box Ysize (%s[4]) out of range {0.0,1.0-Yo}", name), false;
  return true;
}

// Steps 3, 4, 10 and 11: paper, box, frame and the page's bounding box.
void pageGeometry(const double b[4]) {
  S_PLOT_STATE& p = plotState;
  setPaperSize(static_cast<int>(settingChoice("PLOT.paperSize", 0)), &paperW, &paperH);
  const bool landscape = std::strcmp(settingWord("PLOT.orientation", "portrait"), "landscape") == 0;
  if (landscape) std::swap(paperW, paperH);
  p.ixshoff = static_cast<int>(paperW * b[0]);
  p.iyshoff = static_cast<int>(b[1] * paperH);
  p.ixsheet = static_cast<int>(paperW * b[2]);
  p.iysheet = static_cast<int>(b[3] * paperH);
  p.scCanon = (b[2] + b[3]) / 2;
  const double k = p.vxLink ? 0.7354575163398693 : 0.751797385620915;
  p.ixle = static_cast<int>(p.ixsheet * k);
  p.iyle = static_cast<int>(p.iysheet * k);
  if (p.Yratio > 0 && p.iyle <= p.Yratio * p.ixle) {
    p.ixle = 2 * static_cast<int>(p.iyle / p.Yratio / 2);
    p.iyle = 2 * (p.iyle / 2);
  } else if (p.Yratio > 0) {
    p.ixle = 2 * (p.ixle / 2);
    p.iyle = 2 * static_cast<int>(p.ixle * p.Yratio / 2);
  } else {
    p.ixle = 2 * (p.ixle / 2);
    p.iyle = 2 * (p.iyle / 2);
  }
  double* box = sh->psBox;
  if (landscape) {
    box[0] = paperH - p.iyshoff - p.iysheet;
    box[1] = p.ixshoff;
    box[2] = paperH - p.iyshoff;
    box[3] = p.ixsheet + p.ixshoff;
  } else {
    box[0] = p.ixshoff;
    box[1] = p.iyshoff;
    box[2] = p.ixsheet + p.ixshoff;
    box[3] = p.iysheet + p.iyshoff;
  }
}

// Step 5.
void resetState() {
  S_PLOT_STATE& p = plotState;
  p.xfr = p.xto = p.yfr = p.yto = 0;
  p.xsplr = p.xsplt = p.ysplr = p.ysplt = 0;
  p.npt = p.nptx = 0;
  p.vx_xpa = p.vx_ypa = p.vx_xgrid = p.vx_ygrid = 0;
  p.xmi = p.xmx = p.ymi = p.ymx = 0;
  p.ixmi = p.ixmx = p.iymi = p.iymx = 0;
  p.xsk = p.ysk = 1;
  p.Xname = Xdef;
  p.Yname = Ydef;
  p.x = p.y = nullptr;
  p.Xdata = p.Ydata = nullptr;
  p.Labels = nullptr;
  p.napt = nullptr;
  p.wk = nullptr;
  p.serLabels = nullptr;
  p.LserLabels.clear();
  p.A = p.B = p.S = 0;
}

// Step 12.1: a matrix of r rows and c columns as X and one or more series.
bool matrixData(const S_VAMT* m) {
  S_PLOT_STATE& p = plotState;
  const int r = m->mt ? m->rows : 0, c = m->mt ? m->cols : 0;
  if (r < 1 || c < 1) return wrer("[2277] Ydata has illegal lengths (%d)", r * c), false;
  double *x, *y;
  if (p.vx_number) {
    if (!(x = pointNumbers(r)) || !(y = scratchDoubles(r * c))) return false;
    for (int k = 0; k < c; k++)
      for (int i = 0; i < r; i++) y[k * r + i] = m->mt[i][k];
    p.nptx = r;
    p.npt = r * c;
  } else if (r == 2) {
    if (!(x = scratchDoubles(c)) || !(y = scratchDoubles(c))) return false;
    for (int j = 0; j < c; j++) x[j] = m->mt[0][j], y[j] = m->mt[1][j];
    p.npt = c;
  } else if (c == 2) {
    if (!(x = scratchDoubles(r)) || !(y = scratchDoubles(r))) return false;
    for (int i = 0; i < r; i++) x[i] = m->mt[i][0], y[i] = m->mt[i][1];
    p.npt = r;
  } else {
    if (c < 2) return wrer(PLOT_USAGE), false;  // a lone column has no Y
    if (!(x = scratchDoubles(r)) || !(y = scratchDoubles((c - 1) * r))) return false;
    for (int i = 0; i < r; i++) x[i] = m->mt[i][0];
    for (int k = 1; k < c; k++)
      for (int i = 0; i < r; i++) y[(k - 1) * r + i] = m->mt[i][k];
    p.nptx = r;
    p.npt = (c - 1) * r;
  }
  p.x = x;
  p.y = y;
  return true;
}

// Steps 12.2 and 12.3: X and Y arrays (or Y alone with number); the ruler
// array, when there is one, in *rulers.
bool arrayData(Numbers* rulers) {
  S_PLOT_STATE& p = plotState;
  S_CMWD* first = gecmnuay();
  if (!first) return wrer(PLOT_USAGE), false;
  Numbers a, b;
  if (!numbers(first, &a)) return false;
  if (p.vx_number) {
    if (S_VADBAY* t = gecmdbay()) numbers(t, rulers);
    p.npt = a.n;
    if (p.npt < 1) return wrer("[2277] Ydata has illegal lengths (%d)", p.npt), false;
    double* x = pointNumbers(p.npt);
    if (!x) return false;
    p.x = x;
    p.y = const_cast<double*>(a.v);
    p.Ydata = static_cast<S_VAANY*>(first->value);
    return true;
  }
  S_CMWD* second = gecmnuay();
  if (!second) return wrer(PLOT_USAGE), false;
  if (!numbers(second, &b)) return false;
  S_VADBAY* t = gecmdbay();
  if (t) numbers(t, rulers);
  p.Xdata = static_cast<S_VAANY*>(first->value);
  p.Ydata = static_cast<S_VAANY*>(second->value);
  if (a.n < 1 || a.n != b.n) {
    if (t && a.n == 8 && rulers->n == b.n) {
      // The first array held the rulers: rulers, X, Y.
      const Numbers x = b, y = *rulers;
      *rulers = a;
      a = x;
      b = y;
      p.Xdata = static_cast<S_VAANY*>(second->value);
      p.Ydata = t;
    } else {
      return wrer("[2278] Xdata and Ydata arrays should have equal lengths (%d %d)", a.n, b.n), false;
    }
  }
  p.npt = a.n;
  p.x = const_cast<double*>(a.v);
  p.y = const_cast<double*>(b.v);
  return true;
}

// Major and minor step of one axis from two ruler values; false after
// the error for a major step not above 0.
bool rulerSteps(double s1, double s2, double* major, double* minor, bool yAxis) {
  *major = s1 > s2 ? s1 : s2;
  *minor = s1 > s2 ? s2 : s1;
  if (!(*major > 0)) return (yAxis ? wrer("[2281] Wrong major y-tick step") : wrer("[2280] Wrong major x-tick step")), false;
  if (*major == *minor) *minor = 0;
  return true;
}

// Steps 13 and 14.
bool rulers(const Numbers& t) {
  S_PLOT_STATE& p = plotState;
  if (p.nptx == 0) p.nptx = p.npt;
  if (p.vx_number) {
    const long long offset = settingInteger("PLOT.numberOffset", 0);
    p.vx_xpa = 1;
    p.xfr = static_cast<double>(offset);
    p.xto = static_cast<double>(p.nptx + offset + 1);
    p.xsplr = p.xsplt = std::pow(10.0, std::floor(std::log10((p.xto - p.xfr) / 2)));
  }
  if (!t.given) return true;
  if (t.n != 4 && t.n != 8) return wrer("[2279] R_Tics is supposed to have 4 or 8 elements)"), false;
  p.xfr = t.v[0];
  p.xto = t.v[1];
  p.vx_xpa = 1;
  if (!rulerSteps(t.v[2], t.v[3], &p.xsplr, &p.xsplt, false)) return false;
  if (t.n == 8) {
    p.yfr = t.v[4];
    p.yto = t.v[5];
    p.vx_ypa = 1;
    if (!rulerSteps(t.v[6], t.v[7], &p.ysplr, &p.ysplt, true)) return false;
    const double dxr = p.xfr - p.xto, dyr = p.yfr - p.yto;
    if (p.vxLink && 0.001 * std::fabs(dxr + dyr) < std::fabs(dyr - dxr) && warnOn())
      wrwarn(" Warning> [251] option link is used together with uneven R_TicsXY \n");
  }
  if (settingOn("l_bug"))
    wrou("xfr=%f xto=%f xmx=%f xmi=%f yfr=%f yto=%f ymx=%f ymi=%f\n", p.xfr, p.xto, p.xsplr, p.xsplt, p.yfr,
         p.yto, p.ysplr, p.ysplt);
  return true;
}

// "Series " and any int with its NUL.
const int kSeriesText = 18;

int size(const S_VASTAY* a) { return a && a->pt ? a->size : 0; }
const char* text(const char* s) { return s ? s : ""; }

// Steps 15 and 16: point labels, title, axis titles and series labels.
bool labelsAndNames(std::string* title) {
  S_PLOT_STATE& p = plotState;
  S_VASTAY* L = gecmstay();
  S_VASTAY* N = gecmstay();
  const bool series = p.nptx < p.npt;
  const int nser = p.nptx ? p.npt / p.nptx : 0;
  const int nL = size(L);
  if ((nL == 3 && p.npt != 3) || (series && nL == nser + 3 && nL != p.npt)) std::swap(L, N);
  if (size(L) > 0) {
    if (size(L) != p.npt) return wrer("[2282] XYdata and Labels arrays should have equal lengths"), false;
    if (series) return wrer("[2283] sarray of Labels cannot be used along with the matrix data input"), false;
    p.Labels = L;
    p.napt = L->pt;
  }
  if (series && size(N) == nser + 3) {
    *title = text(N->pt[0]);
    p.Xname = text(N->pt[1]);
    p.Yname = text(N->pt[2]);
    p.serLabels = N->pt + 3;
    for (int k = 0; k < nser; k++)
      if (std::strlen(text(p.serLabels[k])) > p.LserLabels.size()) p.LserLabels = text(p.serLabels[k]);
  } else if (size(N) == 3) {
    *title = text(N->pt[0]);
    p.Xname = text(N->pt[1]);
    p.Yname = text(N->pt[2]);
  } else {
    *title = "VEK plot";
    p.Yname = Ydef;
    p.Xname = !p.vx_number ? Xdef : (!p.s_x1 || !p.s_x1[0]) ? "number" : " ";
  }
  if (!p.vx_frame) {
    if (p.Xname == Xdef) p.Xname = " ";
    if (p.Yname == Ydef) p.Yname = " ";
  }
  if (series && !p.serLabels) {
    // One block: the pointers, then the text of each series.
    char* block = static_cast<char*>(banew(static_cast<size_t>(nser) * (sizeof(char*) + kSeriesText)));
    if (!block) return false;
    char** labels = reinterpret_cast<char**>(block);
    char* t = block + nser * sizeof(char*);
    for (int k = 0; k < nser; k++, t += kSeriesText) {
      std::snprintf(t, kSeriesText, "Series %d", k + 1);
      labels[k] = t;
    }
    p.serLabels = labels;
    p.LserLabels = "Series 999";
  }
  return true;
}

// Step 18: one unknown word as an action, a line width or a colour.
// The word "line" itself is taken as a line word, so that it sets the
// default width; no other action word contains "line".
bool optionWord(const char* w) {
  S_PLOT_STATE& p = plotState;
  if (std::strstr(w, "line")) {
    if (w[0] == 'x') {
      p.wk0 = static_cast<float>(std::strlen(w) - 3);
    } else if (std::strlen(w) <= 4) {
      p.wk0 = static_cast<float>(p.wili);
    } else {
      float f;
      if (std::sscanf(w + 4, "%f", &f) == 1) p.wk0 = f;
    }
    p.napv = "line";
    return true;
  }
  for (int i = 0; namq[i][0]; i++)
    if (std::strcmp(w, namq[i]) == 0) {
      p.napv = namq[i];
      return true;
    }
  const int k = vkfnkr(w);
  if ((k & 255) == 254) return wrer("[2284] Unknown option  %s", w), false;
  p.ikr = k;
  return true;
}

// Steps 17 to 20.
bool drawingDefaults() {
  S_PLOT_STATE& p = plotState;
  p.napv = "line";
  p.wk0 = 1;
  p.ikr = -1;
  if ((vkfnkr("red") & 255) == 254) rd_krcd(0);
  if (gecmop(cm_bar)) p.napv = "bar";
  while (S_CMWD* w = gecmar(WD_UNKNOWN))
    if (!optionWord(static_cast<const char*>(w->value ? w->value : ""))) return false;
  if (gecmop(cm_solid)) p.napv = solidAction(p.napv);
  if (gecmop(cm_dot)) p.napv = "dot";
  if (p.napt) {
    float* wk = static_cast<float*>(banew(sizeof(float) * p.npt));
    if (!wk) return false;
    // Every point starts at the line width of the command; readdata
    // changes those whose labels ask for another.
    for (int i = 0; i < p.npt; i++) wk[i] = p.wk0;
    p.wk = wk;
  }
  return true;
}

// Steps 23 and 24: the file, its pieces in order, the trailer, s_out and
// the preview and viewer.
int writeFile(const std::string& title, bool area) {
  S_PLOT_STATE& p = plotState;
  const char* name = wr(WR_OPEN_PS, "def", ".eps");
  if (!name) return 0;
  p.file = name;
  bool ok = sh->wrAppend || plotEPShead();
  ok = ok && plothead();
  if (ok && settingOn("PLOT.logo")) ok = plotLogo(20 * p.scCanon, p.ixle, p.iyle + 50 * p.scCanon);
  ok = ok && pr_title(title.c_str(), 20 * p.scCanon, p.ixle, p.iyle);
  ok = ok && (area ? plotAreaCells() : drawAction());
  ok = ok && plotfoot();
  if (!ok) {
    wr(WR_CLOSE_FAILED, "plot", "1");
    return 0;
  }
  wrou("stroke grestore\nshowpage\n%%%%Trailer\n%%%%EOF\n");
  const char* closed = wr(WR_CLOSE, "plot", "1");
  if (!closed) return 0;
  const std::string file = closed;
  if (S_VAST* out = static_cast<S_VAST*>(settingRecord("s_out", WD_STRING))) {
    char* copy = msncpy(file.c_str(), -1);
    if (!copy) return 0;
    if (out->vu && out->vu != sh->emptyText) std::free(out->vu);
    out->vu = copy;
  }
  if (gecmop(cm_preview)) mergePreview(file.c_str());
  if (gecmop(cm_display)) psView(file.c_str());
  return 1;
}

// Step 22: the plot handed to a desktop GUI instead of a file; the texts
// stay here until the next hand-off, since the GUI reads them after the
// command. Waits until the GUI has taken the plot. 1.
std::string guiFile, guiTitle, guiXname, guiYname, guiAction;

int handToGui(const std::string& title, const S_VAMT* area) {
  S_PLOT_STATE& p = plotState;
  PlotData& d = plotData;
  d.area = static_cast<char>(p.vxArea);
  if (area) {
    const S_PLOT_AREA& a = plotAreaState;
    d.matrix = area->mt;
    d.columns = area->cols;
    d.rows = area->rows;
    d.transparent = static_cast<char>(a.transparent);
    d.transparencyFrom = a.tfrom;
    d.transparencyTo = a.tto;
  } else {
    d.x = p.x;
    d.y = p.y;
    d.npt = p.npt;
    d.nptx = p.nptx;
    guiAction = p.napv;
    d.action = &guiAction[0];
    dtSarray_(d.labels, d.nlabels);
    d.labels = nullptr;
    d.nlabels = 0;
    if (p.napt && !(d.labels = cpSarray_(p.napt, p.npt))) return 0;
    if (d.labels) d.nlabels = p.npt;
    d.serLabels = p.serLabels;
    d.color = p.ikr;
  }
  const char* file = gecmfi("def");
  guiFile = file ? file : "def";
  guiTitle = title;
  guiXname = p.Xname;
  guiYname = p.Yname;
  d.file = &guiFile[0];
  d.title = &guiTitle[0];
  d.xname = &guiXname[0];
  d.yname = &guiYname[0];
  const char* comments[4] = {p.s_x1, p.s_y1, p.s_x2, p.s_y2};
  for (int i = 0; i < 4; i++) d.comments[i] = comments[i];
  d.xgrid = static_cast<char>(p.vx_xgrid);
  d.ygrid = static_cast<char>(p.vx_ygrid);
  d.reserved = 0;
  vxWaitForGUI = 1;
  vkControlGui("plot", "");
  while (vxWaitForGUI) {
    if (sh->graphicsActive) rdgfll();
    usleep(20000);
  }
  return 1;
}

}  // namespace plotcmd

using namespace plotcmd;

int vkPlot() {
  S_PLOT_STATE& p = plotState;
  sh->wrAppend = 0;  // set again by append or add of this command only
  readComments();
  p.vx_0 = p.vxLink = 0;
  double box[4];
  if (!readBox(box)) return 0;
  resetState();
  p.vx_ll_regression = gecmop(cm_regression);
  p.vx_0 = gecmop(cm_origin);
  p.vx_ex = gecmop(cm_exact);
  p.vxLink = gecmop(cm_link);
  p.vxArea = gecmop(cm_area);
  p.vx_frame = !gecmop(cm_frame);
  // Only a desktop GUI takes the word gui; without one (the plug-in has
  // none) it stays in the command and the plot goes to its file.
  bool toGui = false;
  if (guiReady() && gecmop(cm_gui)) {
    if (warnOn()) wrwarn(" Warning> 'gui' option is not fully supported.\n");
    toGui = true;
  }
  p.Yratio = p.vxLink ? 1 : settingReal("PLOT.Yratio", 0.8);
  const S_VAMT* areaMatrix = nullptr;
  if (p.vxArea) {
    S_CMWD* w = gecmar(WD_MATRIXCONST);
    areaMatrix = w ? static_cast<const S_VAMT*>(w->value) : nullptr;
    if (!areaMatrix || !areaMatrix->mt || areaMatrix->rows < 1 || areaMatrix->cols < 1)
      return wrer("[2272] Syntax: plot area M_data [...options...]");
    p.nptx = areaMatrix->cols;
    p.npt = areaMatrix->rows * areaMatrix->cols;
    if (p.vxLink) p.Yratio = static_cast<double>(areaMatrix->rows) / areaMatrix->cols;
  }
  if (const char* g = gecmopst(cm_grid, "xy")) {
    p.vx_xgrid = std::strchr(g, 'x') != nullptr;
    p.vx_ygrid = std::strchr(g, 'y') != nullptr;
  }
  if (settingOn("l_bug")) wrou("vx_xgrid %d vx_ygrid %d\n", p.vx_xgrid, p.vx_ygrid);
  const double sz = settingReal("PLOT.markSize", 1), fnsz = settingReal("PLOT.fontSize", 10),
               wili = settingReal("PLOT.lineWidth", 1);
  p.sz = sz > 0 ? sz : 0.1;
  p.fnsz = fnsz > 0 ? fnsz : 0.1;
  p.wili = wili > 0 ? wili : 0.1;
  p.vx_number = gecmop(cm_number);
  pageGeometry(box);

  std::string title;
  if (p.vxArea) {
    if (!plotAreaSetup(areaMatrix, &title)) return 0;
    if (toGui) return handToGui(title, areaMatrix);
    return writeFile(title, true);
  }
  Numbers t;
  if (S_CMWD* m = gecmar(WD_MATRIXCONST)) {
    if (!matrixData(static_cast<const S_VAMT*>(m->value))) return 0;
    if (S_VADBAY* r = gecmdbay()) numbers(r, &t);
  } else if (!arrayData(&t)) {
    return 0;
  }
  if (!rulers(t)) return 0;
  if (!labelsAndNames(&title)) return 0;
  if (!drawingDefaults()) return 0;
  if (!readdata()) return 0;
  if (p.A == 0) p.vx_ll_regression = 0;
  if (toGui) return handToGui(title, nullptr);
  return writeFile(title, false);
}

// ---- the GUI record and the array copies

void initPlotData() {
  PlotData& d = plotData;
  if (d.labels) dtSarray_(d.labels, d.nlabels);
  d.file = d.title = d.xname = d.yname = d.action = nullptr;
  d.x = d.y = nullptr;
  d.labels = nullptr;
  d.nlabels = 0;
}

char** cpSarray_(char* const* strings, int count) {
  if (count < 0) count = 0;
  char** copy = static_cast<char**>(vkNNew(sizeof(char*), count ? count : 1, "char*", "vkplot", __LINE__));
  if (!copy) return nullptr;
  for (int i = 0; i < count; i++) {
    const char* s = strings[i] ? strings[i] : "";
    const size_t n = std::strlen(s) + 1;
    copy[i] = static_cast<char*>(vkNNew(1, static_cast<long long>(n), "char", "vkplot", __LINE__));
    if (!copy[i]) {
      dtSarray_(copy, i);
      return nullptr;
    }
    std::memcpy(copy[i], s, n);
  }
  return copy;
}

void dtSarray_(char** strings, int count) {
  if (!strings) return;
  for (int i = 0; i < count; i++) std::free(strings[i]);
  std::free(strings);
}

double* cpRarray_(const double* values, int count) {
  if (count < 0) count = 0;
  double* copy = static_cast<double*>(vkNNew(sizeof(double), count ? count : 1, "double", "vkplot", __LINE__));
  if (!copy) return nullptr;
  if (count) std::memcpy(copy, values, sizeof(double) * count);
  return copy;
}

void dtRarray_(double* values) { std::free(values); }
