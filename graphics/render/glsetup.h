// The GL set-up of a shell's graphics: ginit and initGL, the stipple
// patterns, the extension test, the colour palette with the background
// colour (the palette is engine/forcefield/energy/colortable.h), the
// settings the display reads, and the renderer entry points that the window
// calls every frame.
#ifndef VKB_GRAPHICS_RENDER_GLSETUP_H
#define VKB_GRAPHICS_RENDER_GLSETUP_H

// Starts the graphics of the current shell: window and context through
// ginitX_act, then initGL and the window font. 1, or 0 when the window
// layer failed.
int ginit();
// Sets the GL state the renderer assumes; needs a current context.
void initGL();
// Whether GL_EXTENSIONS holds name as a whole word; false without a list.
bool isExtensionSupported(const char* name);
// The same test over a given extension list (null: false).
bool extensionListHas(const char* list, const char* name);
// Builds the five 32 x 32 polygon stipples into gfStipple.
void itStipple();

enum { GF_STIPPLES = 5, GF_STIPPLE_BYTES = 128 };
extern unsigned char gfStipple[GF_STIPPLES][GF_STIPPLE_BYTES];

// Driver facts read by ginit and initGL.
extern int vxQuadro4, vxIntelGraphics, vxVGXT;
extern int gfMaxViewport[2];
extern int gfMaxTextureSize;
extern int gfTextureNPOT;
// Sets vxQuadro4 and vxIntelGraphics from a renderer string (null: off).
void gfSetDriverFlags(const char* renderer);

// The RGBA of the shell's background colour index; opaque black when no
// colours are loaded.
void gfBackgroundColor(float rgba[4]);

// Settings of the current shell beyond engine/shell/interp/nametable.h's: a
// preference's chosen word compared with word.
bool gfPreferenceIs(const char* name, const char* word);
// The elements of a real-array setting and their count; null when absent.
double* gfRealArray(const char* name, int* size);
// Element i (from 0) of a real-array setting, or fallback.
double gfRealElement(const char* name, int i, double fallback);
// The current window's size in pixels (0 without a window).
int wwWidth();
int wwHeight();
// Draws w x h pixels (GL format and type) at the window's lower left
// corner, with identity matrices for the raster position; the matrix
// mode is the modelview after it.
void drawPixelsAtCorner(int w, int h, unsigned format, unsigned type, const void* pixels);

// ---- renderer entry points the window calls every frame.
extern int vxSceneAntialias;
// One frame into the cleared back buffer (graphics/render/scene.cpp): with
// antialias the jittered passes, else the shadowed or the plain pass, then
// the sketch accents. full: every representation.
int vkRenderScene(int full, int mode, int antialias);
// Whether a background slot holds a texture (graphics/slides/images.cpp); the
// drawing is graphics/render/bgimages.h's.
bool hasBackgroundImage();
// Viewport and projection for a new window size.
int vkResize(int oldWidth, int oldHeight, int width, int height);

#endif
