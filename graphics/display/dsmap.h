// Maps on screen: a map shown as a cloud of coloured points, one per grid
// point whose value falls into a coloured value band, compiled into a list
// of its own (13 to 76); hiding it; graphics objects coloured by the
// values of a map at their vertices; and the box contributions of shown
// maps that centring uses.
#ifndef VKB_GRAPHICS_DISPLAY_DSMAP_H
#define VKB_GRAPHICS_DISPLAY_DSMAP_H

struct S_VAMP;
struct S_VAGROB;
struct S_VAIIAY;
struct S_VADBAY;

// The display lists of shown maps: at most 64 at once.
enum { MAP_FIRST_LIST = 13, MAP_LAST_LIST = 76 };

// Shows map with the colour numbers of colours (null: the defaults of its
// minimum and name) over value bands set by range (two reals, null: by the
// name, or with sigma one rms wide around the mean). 1, or 0 after
// "[1171] no map" or "[3977] displayed map limit reached. Undisplay some".
int dsMap(S_VAMP* map, const S_VAIIAY* colours, const S_VADBAY* range, int sigma);
// Deletes the map's list and clears its shown bit; a map without a list
// is hidden already. 1, or 0 after "[1174] no map", "[1175] Can only work
// with named maps" or " unknown map list".
int unds_map(S_VAMP* map);
// unds_map, then a redraw.
int undsMap(S_VAMP* map);
// The next map argument of the current command (removed), or null.
S_VAMP* gecmmap();

// Colours the vertices of n graphics objects by a map: the map argument
// or the current map, an integer array of colour numbers, a blend colour
// name and a range of two reals, each taken once from the current command.
// 1, or 0 after "[1176] no map", a failed allocation or (silently) a
// blend name that is no colour.
int krGrobsMap(S_VAGROB* const* grobs, int n);
int krGrobMap(S_VAGROB* grob);

// The graphic-size box extended by a shown map: its first and last grid
// points, or (view-aligned) its eight corner grid points.
void ctMap(S_VAMP* map);
void ctMapStatic(S_VAMP* map);

// Calls the list of every shown map (the frame), its points and box at
// GRAPHICS.mapLineWidth x lineWidth pixels; lineWidth after them.
void callMapLists();
// The map's display word 0 (0x800 shown), which slides keep.
unsigned int mapDisplayBits(const S_VAMP* map);

#endif
