// What the interpreter needs of the graphics-window state until the display
// subsystem is built: the window extension record with its image slots, font
// list, clipping planes and the window data block that start-up fills.
#ifndef VKB_ENGINE_SHELL_INTERP_GFSTATE_H
#define VKB_ENGINE_SHELL_INTERP_GFSTATE_H

#include <memory>  // for the saved slide
#include <vector>

#include "base/io/kivimage.h"        // for the image slots
#include "base/values/kivstringvector.h"  // for the font list
#include "engine/objects/grob/stla.h"   // for the string table

class VekView;

enum {
  GF_IMAGE_SLOTS = 58,
  GF_VIEW_RANGE = 8,
  GF_CLIP_PLANES = 8,
  GF_CLIP_NAME = 8
};

// One extra-texture slot (the logo and the slide buttons): its texture
// name (-1 while not loaded), its image and when it is shown (0 never,
// 1 always, 2 only in full-window mode).
struct GF_IMAGE_SLOT {
  int index;
  KivImage image;
  unsigned char visible = 0;
  // Shown now (the slide buttons only with more than one slide); enabled
  // (the slide buttons only with a slide to go to). graphics/render/bgimages.cpp.
  bool isVisible() const;
  bool isEnabled() const;
};

// One clipping-plane record of the display.
struct GF_CLIP_PLANE {
  char name[GF_CLIP_NAME];
  double scale;
  double range;
  double angle;
};

// The graphics-window data block.
struct GF_WINDOW_DATA {
  double viewRange[GF_VIEW_RANGE];  // -1 until a view is set
  int pickedItem;                   // -1: nothing picked
  double stereoShear[16];           // 4 x 4, row by row
  double distanceRestraintLimit;    // lowest float: no limit
  double hbondLimit;
  double clashLimit;
  double displayDefaults[3];
};

// An undo ring of link edits, newest entry at index 0: kinds 2 group
// marker (a: the cursor before the edit), 1 link a-b made, 0 link a-b
// removed; redo is the number of newest entries that have been undone.
enum { GF_ALI_RING_SIZE = 100 };
struct GF_ALI_RING {
  unsigned char kind[GF_ALI_RING_SIZE];
  struct S_RE_* a[GF_ALI_RING_SIZE];
  struct S_RE_* b[GF_ALI_RING_SIZE];
  int n, redo;
};

// ==== display window (graphics/render/glwindow.cpp) ====
struct _XDisplay;
struct __GLXcontextRec;
struct _GtkWidget;
struct _GdkGLWindow;

enum { GF_CURSORS = 29 };

// Window type bits of GF_WINDOW::flags.
enum {
  GF_WIN_INDEX = 1, GF_WIN_DOUBLE = 2, GF_WIN_INDIRECT = 4, GF_WIN_ACCUM = 8,
  GF_WIN_ALPHA = 0x10, GF_WIN_DEPTH = 0x20, GF_WIN_STENCIL = 0x200
};

// One GL window: filled by the host (display, size, parent, widget),
// completed by the window layer. Zeroed before use.
struct GF_WINDOW {
  int screen;
  struct _XDisplay* display;
  int x, y;
  int width, height;
  int flags;
  unsigned long window;        // the GLX drawable
  unsigned long parent;        // the host's X window
  void* visual;                // XVisualInfo*, released with XFree
  unsigned long colormap;
  struct __GLXcontextRec* context;
  unsigned long cursors[GF_CURSORS];
  unsigned long pixmap;        // backing pixmap off screen
  struct _GtkWidget* widget;   // the host's widget (the plug)
  struct _GtkWidget* widget2;  // the widget that carries the GL drawable
  struct _GdkGLWindow* glWindow;
};

// A raster font for window text: an X font turned into GL lists.
struct GF_FONT {
  void* xfont;                 // XFontStruct*, null until loaded
  unsigned int listBase;       // GL lists of characters 0..255
  int ascent, descent;
};
// ==== end display window ====

// ==== label fonts (graphics/render/fonts.cpp) ====
// One label font: what the colour text sets (family 1 mono, 2 serif,
// 3 sans, 4 symbol, 0 other; style bits 1 bold, 2 italic, 4 underline;
// colour), the metrics of its last build and its display lists, those of
// character ch numbered 10110 + 256 x slot + ch.
struct S_FONT {
  int family;
  float size;
  int style;
  int first, last;             // characters that have lists
  int ascent, descent;         // pixels
  int width[256];              // advance widths in pixels
  short slot;                  // -1: none
  unsigned int texture;        // GL texture of a texture font, 0: none
  int textureSize;             // its side in pixels
  float cellWidth, cellHeight; // one glyph cell in texture units
  short perRow;                // glyph cells per texture row
  unsigned char color;         // palette index
  short valid;                 // the lists exist
  int charAscent[256];         // per character code, pixels
  int charDescent[256];
  int refCount;                // graphic strings that use it (registry fonts)
};

// The eight label fonts in the order of their colour-text keywords.
enum {
  GF_ATOM_FONT, GF_VAR_FONT, GF_RESIDUE_FONT, GF_SITE_FONT, GF_GROB_FONT, GF_STRING_FONT,
  GF_AUXILIARY_FONT, GF_FIXED_FONT, GF_LABEL_FONTS
};
// ==== end label fonts ====

// The graphics-window extension of a shell (reached as sh->ext).
struct GF_WINDOW_DATA_EXT {
  GF_WINDOW_DATA_EXT();
  ~GF_WINDOW_DATA_EXT();
  GF_WINDOW_DATA_EXT(const GF_WINDOW_DATA_EXT&) = delete;
  GF_WINDOW_DATA_EXT& operator=(const GF_WINDOW_DATA_EXT&) = delete;
  // The plane bytes' start values (shell creation, graphics clearing,
  // objects read from a project file).
  void resetDisplayPlanes();
  // Deep copy of other's display settings (gfstate.cpp says field by field
  // what is copied, shared or kept). The state of this record's own GL
  // context and window is kept: contexts, windows, X fonts, list and
  // texture names, pick buffers, the undo ring and running animations.
  // False after an allocation failure (the copy is then partial).
  bool copyFrom(const GF_WINDOW_DATA_EXT& other);
  GF_IMAGE_SLOT images[GF_IMAGE_SLOTS];
  KivStringVector fonts;
  GF_CLIP_PLANE clipPlanes[GF_CLIP_PLANES];
  GF_WINDOW_DATA data;
  // ==== display window (graphics/render/glwindow.cpp) ====
  GF_WINDOW* currentWindow;    // every window operation works through it
  GF_WINDOW mainWindow;        // the host's window
  int backgroundIndex;         // palette index of the background
  // Palette indices of the ribbons of helices, pi helices, 3-10 helices,
  // strands and coil, and of "white" and "black" (colour table).
  int ribbonColor[5];
  int whiteIndex, blackIndex;
  double colorBarRange[2];     // values at the ends of the colour bar; [0] DBL_MAX: none set
  unsigned char eventBusy;     // an input event is being handled
  GF_FONT windowFont;          // font of window texts
  // ==== end display window ====
  // ==== rendering core (graphics/) ====
  float centre[3];             // graphics centre: the rotation centre of connected objects
  float size;                  // graphics size: the projection scale is 1 / size
  float bbox[6];               // displayed items: minimum x, y, z, maximum x, y, z
  double viewDepthShift;       // depth shift of the view
  float minSide;               // mouse-rotation scale: 2/3 of the screen height, then the smaller window side
  int selectionRect[4];        // x0, y0, x1, y1 in window pixels; none while equal
  float colorBarPos[2];        // colour-bar position in window units
  float* feedback;             // heap feedback buffer (the pickers make GF_FEEDBACK_FLOATS), or null
  int feedbackSize;            // its floats
  int nDotSurfaces;            // entries of the per-atom dot-surface table
  unsigned int transparentRep; // representations drawn transparent (2 sticks, 0x20000 ribbons): transpMask
  unsigned char windowExists;  // a graphics window exists
  unsigned char graphicsOff;   // the display command switched the graphics off
  unsigned char interaction[6];  // cursor and pick state of the mouse actions
  unsigned char ligandTab;
  int cursor;                  // current cursor number
  int distZoneMask;            // zone mask of the distance tools
  unsigned int textures[61];   // texture names of initGL
  S_FONT labelFonts[GF_LABEL_FONTS];
  // picking and mouse actions (graphics/render/pick.cpp, mousebind.cpp, rotate.cpp)
  struct S_AT_* pickedAtom;    // atom under the pointer at the last button event
  struct S_VAGROB* pickedGrob; // graphics object picked with it, or null
  int pickedLabel;             // graphic string, -1 none
  int pickedPairDist;          // pair-distance item, -1 none
  int activeBox;               // graphics-box handle + 1, 0 none
  int lastAction;              // action code of the last button event
  int restartClock;            // set by every button event for the animations
  double clipShift;            // sum of the eye-z shifts of the clipping steps
  unsigned char userPlane;     // a user clipping plane takes the front-plane steps
  int prefWindow[4];           // x, y, width, height wanted before the window exists (0: none)
  struct S_UNDO_RING* undoRing;  // this shell's undo ring (engine/shell/interp/undo.h), null until used
  // The atoms the atom and variable undo kinds save and restore: first and
  // second atom, first and second variable atom; emptied with the ring.
  struct S_AT_* undoAtoms[4];
  // ==== end rendering core ====
  // ==== display state (display words of engine/objects/model/dsbits.h) ====
  // Display planes: the setters write word 0 and word gfPlane; bit i of
  // gfPlanesOn shows plane i (bit 0 the working words).
  signed char gfPlane;         // current plane, 1 to 7
  unsigned char gfPlanesOn;    // bit i: plane i is shown
  unsigned char gfPlanesUsed;  // bit i: plane i has been written to
  signed char gfPlanesTop;     // one more than the highest plane in use
  char* gfPlaneName[8];        // owned (malloc) names of planes 1 to 7, null: none
  unsigned int planeLists[8];  // GL list holding each plane's surfaces, 0: none
  struct S_AT_** dotBalls;     // owned, 10000 atoms that carry dot surfaces, null until the first
  int nDotBalls;               // index of the last non-empty entry plus one
  // Thresholds of the interaction displays.
  double gfTetherCut2, gfDrestCut, gfGradCut2, gfHbondCut, gfClashCut;
  int skinCut;                 // molecule bit of the last skin display
  // Display command state: interaction slots (-1 none), rocking restart
  // and limit (the flag is the shell's rocking), origin,
  // box, colour bar and alignment cursor.
  int nuslat1, nuslat2;
  unsigned char rockRestart, stackPlayOn, oriDraw, boxOn, barOn;
  // The graphics box (boxOn shows it): corners x0, y0, z0, x1, y1, z1,
  // whether its edge lengths are labelled, and its palette colour.
  double gbox[6];
  unsigned char gboxLabel;
  int gboxColor;
  int rockCycles;
  // Clocks of rocking and stack play (graphics/render/animate.cpp), seconds of
  // ptime: the last call, the start, the previous step; 0 until started.
  double rockClock[3] = {};
  double stackClock[3] = {};
  // The play stacks of stack play, one per playing object: its stack, the
  // frame from 0 to 30 between two conformations and the atom coordinates
  // it moves from and to (three per atom). Freed by stopPlayStack and here.
  struct GF_PLAY_STACK {
    struct S_OB_* object;
    struct S_AK* stack;       // owned (malloc), its conformations freed by dtStack
    int frame;
    std::vector<double> from, to;
  };
  std::vector<GF_PLAY_STACK> playStacks;
  // Sphere and stick list caches of this shell's GL context (graphics/render/spheres.cpp):
  // per cached hemisphere list its radius (rounded down to 0.01) and quality;
  // per stick list 10098..10105 its radius (0: not compiled), facets and
  // texture flag.
  int nSphereLists = 0;
  double sphereRadius[2500] = {};
  int sphereQuality[2500] = {};
  double stickListRadius[8] = {};
  int stickListFacets[8] = {}, stickListTextured[8] = {};
  // Spatial cells of the ball and stick lists 82 and 10097 (graphics/display/dslists.cpp):
  // each cell's own list, the list of its closed solids wound outwards (back
  // faces may be culled where no clipping plane cuts the cell; 0 for none)
  // and the box its geometry lies in (x0, y0, z0, x1, y1, z1).
  struct GF_SOLID_CELL {
    unsigned list;
    unsigned closedList;
    unsigned insideList;  // the closed balls' discs, hidden unless clipped
    double box[6];
  };
  std::vector<GF_SOLID_CELL> ballCells, stickCells;
  // ==== end display state ====
  // ==== graphic strings and user fonts (graphics/display/strings.cpp, fontreg.cpp) ====
  // Entries 0 to 63 the graphic strings (the first nGraphicStrings in use, packed),
  // 64 the alignment-cursor string, 65 the colour-bar anchor.
  S_STLA strings[66];
  int nGraphicStrings;
  S_FONT stringFonts[14];      // string-font slots 2 to 15 (copies made by set font)
  int nStringFonts;            // string-font slots in use, 2 to 16
  std::vector<S_FONT*> userFonts;     // the font registry; owned, null entries are free
  std::vector<float> savedFontSizes;  // registry sizes while all fonts are scaled
  // The alignment cursor of the sequence display.
  struct S_RE_* cursorResidue;
  unsigned char cursorOn, cursorColor;
  char cursorChar;
  // Alignment-linked moves (graphics/render/alimove.cpp): whether string 64 shows
  // the alignment text, and the undo rings of the key editor (0) and of
  // the Monte-Carlo tether moves (1). Kept per shell: their residue
  // pointers name this shell's residues only.
  unsigned char aliStringOn = 0;
  GF_ALI_RING aliRing[2] = {};
  // ==== end graphic strings ====
  // ==== background image slots (graphics/slides/images.cpp) ====
  std::vector<int> bgTextures;       // texture name per slot, -1: empty
  std::vector<KivImage> bgImages;    // the image shown in each slot
  // ==== end background image slots ====
  // ==== slide show (graphics/slides/slideshow.cpp) ====
  // Kept per shell, so that one viewer's show cannot end another's: the
  // snapshot taken when the running show started (null while none runs)
  // and the running show's parray name (null for a temporary parray).
  std::shared_ptr<VekView> savedSlide;
  KivString curSlideshow;
  // ==== end slide show ====
};

// Counts of the display state that the built-in function Nof reads:
// palette colours, graphic labels and the plane mask (bits 1 to 7 name the
// planes in use). The colour count is the colour table's (engine/forcefield).
int nofColors();
int nofLabels();
unsigned int nofPlaneMask();

#endif
