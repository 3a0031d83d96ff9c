// The scene as a vector EPS page from a captured feedback buffer: the walk
// that collects points, lines, polygons and labels (recognised by the
// display's pass-through markers) as references into the buffer, their
// stable back-to-front sort, and the PostScript text of the page with its
// triangle shading procedures. No GL here: the capture is the graphics
// layer's (graphics/render/vectorps.h), so any float array can be fed in.
#ifndef VKB_ENGINE_IO_WRITE_VECTORPS_H
#define VKB_ENGINE_IO_WRITE_VECTORPS_H

struct S_VAGROB;
struct S_FONT;

// One primitive of the page: its token in the buffer (a label's
// pass-through marker), its depth key and, for a label, its object (for a
// graphic string its index), for a line the stipple pattern in force.
struct S_PSPRIM {
  float* token;
  float key;
  unsigned long long extra;
};

// Pass-through markers the display puts before its labels (11 to 22) and
// around stippled line runs.
enum {
  PS_MARK_RESIDUE = 11, PS_MARK_ATOM = 12, PS_MARK_TORSION = 13, PS_MARK_ANGLE = 14, PS_MARK_BOND = 15,
  PS_MARK_RESERVED = 16, PS_MARK_SITE = 17, PS_MARK_STRING = 18, PS_MARK_GROB = 19, PS_MARK_BAR_START = 20,
  PS_MARK_BAR_END = 21, PS_MARK_BAR_ZERO = 22, PS_MARK_STIPPLE = 23, PS_MARK_STIPPLE_END = 24
};

// What the display layer tells the walker about its labels. next: the
// object of the label of kind after prev (0 before the first), visiting
// the objects in the order the display drew their labels; 0 when none.
// text: the text of a label of kind with that object, or null for none
// (valid until the next call). font: a graphic string's font by number,
// or null. Null hooks: labels without objects write nothing.
struct S_PSLABELS {
  unsigned long long (*next)(void* state, int kind, unsigned long long prev);
  const char* (*text)(void* state, int kind, unsigned long long object);
  const S_FONT* (*font)(void* state, int number);
  void* state;
};

// Flags psCollect sets.
enum { PS_HAS_LINES = 1, PS_HAS_POLYGONS = 2 };

// Pass 1 over count floats of b: appends at most room entries to prims and
// returns their number; *flags gets PS_HAS_LINES and PS_HAS_POLYGONS. Line
// resets are rewritten in b to lines. Every token is checked against the
// floats left before it is read; a cut-off token makes no entry.
int psCollect(float* b, int count, S_PSPRIM* prims, int room, const S_PSLABELS* labels, int* flags);

// The depth comparator of the sort: 1 when a's key is smaller, -1 when it
// is larger, 0 when equal.
int cetq(const void* a, const void* b);
// Sorts the entries far to near; equal keys keep the buffer's order.
void psSort(S_PSPRIM* prims, int n);
// Removes the line entries (the last entry moves into each gap); the new
// number.
int psDropLines(S_PSPRIM* prims, int n);

// How pass 2 writes: colour (else grey through setcolor or, with dash,
// line styles and white masks), stereo copies shifted by o + z x s, labels
// repeated in stereo, the background (also the fog colour when fog is on),
// the line width and the procedure of variable labels.
struct S_PSPAGE {
  int colour, dash, stereo, stereoText, fog;
  double o, s;
  float bg[3];
  double lineWidth;
  const char* varFont;  // "atla" or "vala"
};

// Pass 2: the sorted entries of the buffer b of count floats as PostScript
// on the output channel (a graphic string's later lines are read from b).
void psWritePrimitives(const S_PSPRIM* prims, int n, const float* b, int count, const S_PSPAGE* page,
                       const S_PSLABELS* labels);

// v as printf writes it with "%.<decimals>f" (formatFixed of the float's
// value) into out (FIXED_ROOM bytes); the length.
int psFixed(char* out, float v, int decimals);

// The shading procedures trs and tri by the PostScript variable quality.
void colorTriangleMacros();

// The next graphics-object variable after grob (null: from the first)
// whose label is shown and present, or null.
S_VAGROB* fnNextGrla(S_VAGROB* grob);

// The window the buffer was captured from: its size in pixels, the left
// image of side-by-side stereo (0: none), hardware stereo.
struct S_PSVIEW {
  int width, height, leftWidth, hdwStereo;
};

// The whole page after the capture: reads the command's words (reverse,
// dash, bw, color, stereo, preview, display, quality, gamma) and the
// settings, collects, asks about mixed lines and solids, sorts and writes
// file (default extension ".eps") through wr. m is the capture's matrix
// (m[15] and m[11] the inverse projection's diagonal, m[3] < 0 with fog).
// The buffer stays the caller's. 1, or 0 after a reported failure or
// abort.
int psWritePage(float* b, int count, const double m[16], const S_PSVIEW* view, const char* file,
                const S_PSLABELS* labels);

#endif
