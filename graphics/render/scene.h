// Turning the scene into pixels: the frame entry vkRenderScene (jittered
// antialiasing, the shadowed or the plain pass, sketch accents), the
// jittered multi-pass renderer that averages on screen in the accumulation
// buffer or, when capturing, in memory, and the read-back of the window as
// an RGB or grey image (window size, stereo pair, or larger in tiles;
// smooth pictures as plain ones of 3 x 3 samples a pixel, averaged), with
// the tiled-rendering state it keeps while it does so.
#ifndef VKB_GRAPHICS_RENDER_SCENE_H
#define VKB_GRAPHICS_RENDER_SCENE_H

// vkRenderScene(full, mode, antialias) is declared in graphics/render/glsetup.h,
// where the window and the redraw find it.

// Quality grades of a smooth render: 1 nine jittered passes, 2 nine
// passes on the regular 3 x 3 grid of a supersampled picture's samples (so
// that a picture of the window's size is the middle of a wider one),
// others five.
enum { GF_SMOOTH_SCREEN = 0, GF_SMOOTH_CAPTURE = 1, GF_SMOOTH_PICTURE = 2 };

// The jittered render. pixels null: on screen, averaged in the GL
// accumulation buffer (a visual without one keeps the last, unjittered
// pass). pixels given: width x height pixels of format (GL_RGB, GL_RGBA and
// the other byte formats) averaged in memory, the accumulator (width x
// height x components floats, added into as it stands) or one made here;
// fade > 0 blends in the background colour; depth (width x height ints)
// receives the last pass's depth. A format outside the list, or an
// accumulator that cannot be had, leaves everything untouched.
void vkRenderOrCaptureSmooth(int full, int mode, int width, int height, unsigned format,
                             unsigned char* pixels, int quality, double fade, int* depth,
                             float* accumulator);
// vkRenderOrCaptureSmooth(1, 0, ...): a capture of the full scene.
void vkCaptureSmooth(int width, int height, unsigned format, unsigned char* pixels, int quality,
                     double fade, int* depth, float* accumulator);
// Components per pixel of a capture format; 0 outside the list.
int gfFormatComponents(unsigned format);
// The jitter table of a quality grade and its pass count (pairs x, y).
const float* gfJitterTable(int quality, int* passes);

// Reads the graphics window back. *width x *height is the wanted size (0
// in either: the window's) and receives the size delivered; *pixels a
// malloc'ed buffer, bottom row first, 3 bytes a pixel, or 1 when colour is
// 0 (grey by IMAGE.rgb2bw); pair: a side-by-side stereo pair 2 ww wide.
// IMAGE.gammaCorrection is applied. 1, or 0 after an error.
int getScrImage(int* width, int* height, unsigned char** pixels, int colour, int pair);
// 1 while side-by-side stereo (LeftWindowWidth above 0) or hardware stereo
// is on: the image writers' stereo default.
int stereoIsOn();
// The 256-entry gamma table of getScrImage; false when g leaves the bytes
// alone (|g - 1| < 0.001 or g < 0.001).
bool gfGammaTable(double g, unsigned char table[256]);
// n RGB pixels turned into n grey bytes in place by the weights.
void gfGreyPixels(unsigned char* rgb, long long n, const double weights[3]);

// Process flags of the front-buffer self test of the first stereo pair.
extern int vxFirst, vxScrewed;

// Tiled rendering: the size of the whole picture and the current tile's
// offset while a large image is rendered in tiles (all 0 otherwise).
extern int gb_tileTotalW, gb_tileTotalH, gb_tileX, gb_tileY;
void setTileView(int totalWidth, int totalHeight, int x, int y);
void unsetTileView();
// True while tiling; fills the total size and the offset, or the drawing
// view's size and 0, 0 when off. Any pointer may be null.
bool inTileView(int* totalWidth, int* totalHeight, int* x, int* y);

#endif
