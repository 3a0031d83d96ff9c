// The plot command: vkPlot reads the command's words and settings, fills
// the plot state and writes the plot as an EPS file through the ranges,
// page and drawing writers; PlotData, the description of a plot handed to
// a desktop GUI; and the array copies of the plot module.
#ifndef VKB_ENGINE_IO_WRITE_PLOTCMD_H
#define VKB_ENGINE_IO_WRITE_PLOTCMD_H

// The plot verb: 1 when the plot file was written and closed, 0 after an
// error message.
int vkPlot();

// What a desktop GUI is given of a plot by the word gui (only while a GUI
// is ready: the plug-in has none, and then the plot goes to its file).
struct PlotData {
  char area;
  char* file;
  char* title;
  char* xname;
  char* yname;
  const char* comments[4];
  double* x;
  double* y;
  int npt, nptx;
  char* action;
  char** labels;      // private copy of the point labels, or null
  int nlabels;
  char** serLabels;
  int color;
  char xgrid, ygrid;
  char reserved;
  float** matrix;
  int columns, rows;
  char transparent;
  double transparencyFrom, transparencyTo;
};
extern PlotData plotData;

// Run once when a shell is initialised: the pointer fields of plotData
// to none (the label copy freed).
void initPlotData();

// A new array of count duplicated strings (room for one pointer when
// count is 0), or null after the out-of-memory message; nothing is left
// allocated then.
char** cpSarray_(char* const* strings, int count);
// Frees every string and the array.
void dtSarray_(char** strings, int count);
// A new copy of count doubles (room for one when 0), or null after the
// out-of-memory message.
double* cpRarray_(const double* values, int count);
void dtRarray_(double* values);

#endif
