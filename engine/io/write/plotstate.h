// The plot state: the one record per process that the plot command fills
// and its ranges, page, drawing and matrix-area writers read and change
// while one plot is written; and the vocabulary of drawing actions. Each
// plot command resets what it uses before reading its words. Coordinates
// in points are PostScript units (1/72 inch). The paper size lives in the
// PostScript writers' paperW and paperH (engine/io/write/epsshared.h).
#ifndef VKB_ENGINE_IO_WRITE_PLOTSTATE_H
#define VKB_ENGINE_IO_WRITE_PLOTSTATE_H

#include <string>

struct S_VAANY;
struct S_VASTAY;

struct S_PLOT_STATE {
  std::string file;        // output file of the plot being written
  int ixshoff, iyshoff;    // plot box offset from the paper's lower left corner
  int ixsheet, iysheet;    // plot box width and height
  double scCanon;          // box scale: mean of its relative width and height
  int ixle, iyle;          // frame (plotting area) width and height, both even
  double Yratio;           // requested frame height/width; <= 0 leaves it free
  int npt;                 // Y values over all series
  int nptx;                // X values = points per series; npt / nptx series
  double* x;               // nptx X values
  double* y;               // npt Y values; point i uses x[i % nptx] and y[i]
  S_VAANY* Xdata;          // the array variables that supplied X and Y
  S_VAANY* Ydata;
  S_VASTAY* Labels;        // point labels variable, or null
  char** napt;             // one label text per point, or null
  std::string napv;        // current drawing action (a word of namq)
  int ikr;                 // current palette colour index, -1 for none
  float wk0;               // current line width of the action "line"
  float* wk;               // line width per point (with point labels only)
  double wili;             // default line width
  double sz;               // marker size
  double fnsz;             // font size of legend, labels, comments and date
  double xmi, xmx, ymi, ymx;  // plotted ranges
  double xfr, xto, yfr, yto;  // requested ranges
  int vx_xpa, vx_ypa;      // the X (Y) range and its ruler steps are given
  double xsplr, xsplt, ysplr, ysplt;  // given major and minor ruler steps (minor 0: none)
  double xsk, ysk;         // points per data unit
  double xsp, ysp;         // points per automatic ruler step
  double dx, dy;           // decimal exponent of the automatic ruler step
  int kdx, kdy;            // its multiplier 1, 2 or 5
  int ixmi, ixmx, iymi, iymx;  // first and last index of the automatic ruler marks
  double A, B, S;          // regression slope, intercept, standard deviation
  double xmill, xmxll, ymill, ymxll;  // regression line X ends and its Y band
  std::string Xname, Yname;           // axis titles
  const char* s_x1;        // comments along the bottom, left, top, right edge, or null
  const char* s_y1;
  const char* s_x2;
  const char* s_y2;
  char** serLabels;        // one label per series, or null
  std::string LserLabels;  // the longest series label
  double r[4];             // up to two points where a segment crosses the frame
  int vx_0, vx_ex, vxLink, vxArea, vx_number, vx_ll_regression;  // origin, exact, link, area, number, regression
  int vx_frame;            // frame, rulers and grid drawn
  int vx_xgrid, vx_ygrid;  // vertical, horizontal grid lines
};
extern S_PLOT_STATE plotState;

// Default axis titles.
extern const char Xdef[], Ydef[];

// The drawing actions, the default first, ended by an empty string; every
// entry but "line" names a marker procedure of the prolog, upper case the
// filled forms.
extern const char* const namq[];

#endif
