// The scene shown as a vector EPS page: the display lists rebuilt with
// their PostScript markers, the scene captured in feedback mode, and the
// label objects handed to the page writer (engine/io/write/vectorps.h) in the
// order the display draws them.
#ifndef VKB_GRAPHICS_RENDER_VECTORPS_H
#define VKB_GRAPHICS_RENDER_VECTORPS_H

struct S_SWFT;
struct S_ML_;

// Writes the shown scene to file (default extension ".eps"); the command's
// words as psWritePage reads them. 1, or 0 after a reported failure
// ("[627] display something first" with nothing shown) or abort.
int wrPostscript(const char* file);

// The next shown site label after *site of *mol (both null before the
// first call) as a new heap copy the caller frees, or null; advances both.
char* fnNextSite(S_SWFT** site, S_ML_** mol);

// Notes the text of a label of kind (a pass-through marker, 11 to 22) that
// the display draws while the lists are compiled for the page; nothing
// outside that.
void psNoteLabel(int kind, const char* text);

#endif
