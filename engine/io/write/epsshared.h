// What every PostScript writer shares: the paper sizes, the gamma prolog
// that defines setcolor, the EPS header of a plot, the preview section of
// an EPS file (hexadecimal grey bytes in "%"-comment lines), the preview
// made by an outside renderer and merged into a written file, and the
// PostScript viewer.
#ifndef VKB_ENGINE_IO_WRITE_EPSSHARED_H
#define VKB_ENGINE_IO_WRITE_EPSSHARED_H

#include <string>

// Paper width and height in points, left by setPaperSize for the writers
// of the same command.
extern double paperW, paperH;

// The size in points of paper choice index (the order of IMAGE.paperSize
// and PLOT.paperSize: Letter, Legal, 11x17, A4, A3; any other: Letter).
void setPaperSize(int index, double* width, double* height);

// The gamma prolog on the output channel: setcolor (red, green, blue) and,
// for a gamma other than 1, a transfer function for every component.
void gammaMacro(double gamma);

// The EPS header comments of the plot being written: its file name and
// the page bounding box the plot command stored in sh->psBox. 1.
int plotEPShead();

// The preview section, written on the output channel while it is built:
// the BeginPreview line for width x height grey bytes, then the bytes, row
// after row from the top, in lines of 72 hexadecimal digits, and the
// EndPreview line.
struct S_EPS_PREVIEW {
  char digits[73];
  int n;
};
void previewBegin(S_EPS_PREVIEW* p, int width, int height);
void previewByte(S_EPS_PREVIEW* p, unsigned char grey);
void previewEnd(S_EPS_PREVIEW* p);

// Largest width or height of a page image accepted from IMAGE.previewer:
// a Letter page at more than 700 dots per inch.
enum { EPS_RENDER_LIMIT = 8192 };

// Adds a preview to the EPS file at path, rasterised by IMAGE.previewer at
// IMAGE.previewResolution dots per inch and cropped to the file's bounding
// box, replacing any preview the file had. The new file is written beside
// the old one and renamed over it, so a failing renderer or write leaves
// the file as it was. 1 when done or when previews are off, 0 after an
// error (page input starts no renderer).
int mergePreview(const char* path);

// Shows the file at path in s_psViewer and waits for the viewer. 1, or 0
// after [2267] (page input starts no viewer).
int psView(const char* path);

// The text quoted for /bin/sh as one word.
std::string shellQuoted(const char* text);

// The text as the body of a PostScript string "(...)": "(", ")" and "\"
// get a backslash, control and non-ASCII bytes are written in octal (the
// same bytes to a PostScript reader; no raw line end or byte of another
// encoding reaches the file). Always pass the result as a "%s" argument, never as
// the format. Null gives "".
std::string psString(const char* text);

// The text as the value of a DSC comment ("%%Title: ..."): control
// characters (below 32 and 127) removed, so the value stays on its line.
std::string dscText(const char* text);

// The settings of the PostScript writers that are more than one value
// (the others through engine/shell/interp/nametable.h).
namespace eps {
// The six IMAGE.rgb2bw coefficients: grey = w0 r + w1 g + w2 b + w3 + w4
// + w5 (missing ones as at start-up).
void greyWeights(double w[6]);
}  // namespace eps

#endif
