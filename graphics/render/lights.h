// The scene's lights (five GL lights with their roles), depth cueing with
// GL fog, the switches of the frame variants, and the matrix operations
// that place the scene: centring with a projection fitted to the window,
// perspective, eye-space translation, rotation about a centre, the flat
// per-atom matrix, the flat-screen list, the view record and a raster
// offset. Light vectors and switches are process-wide: all viewers share
// them, which is safe because frames never interleave.
#ifndef VKB_GRAPHICS_RENDER_LIGHTS_H
#define VKB_GRAPHICS_RENDER_LIGHTS_H

struct S_AT_;

// The view record of getView and of the view readers: 37 doubles.
enum {
  GF_VIEW_MODELVIEW = 0,    // 16, GL column order
  GF_VIEW_PROJECTION = 16,  // 16, GL column order
  GF_VIEW_X = 32,           // window x
  GF_VIEW_Y = 33,           // window y
  GF_VIEW_WIDTH = 34,       // view width in pixels
  GF_VIEW_HEIGHT = 35,      // view height in pixels
  GF_VIEW_DEPTH = 36,       // view depth shift
  GF_VIEW_SIZE = 37
};

// The light vectors (RGBA; the position with w = 0 in eye coordinates).
struct GF_LIGHTS {
  float ambient[4], diffuse[4], specular[4], emission[4], position[4];
};
extern GF_LIGHTS gfLights;

// Process switches.
extern int vxFog, vxShadows, vxHighQuality, vxPerspect;
extern double vxPerspectFactor;  // q of the perspective term

// Lights and material. value < 0: from GRAPHICS.light and
// GRAPHICS.lightPosition (-2: an object with its own light, brighter
// ambient; -3 restores after it); 0..100: a level (above 1 read as
// percent) for all three vectors (name null) or for "ambient", "diffuse"
// or "specular" alone; above 100: nothing. Returns 1.
int vkSetLight(const char* name, double value);
// Depth cueing on or off; the sign of fogStart records the state.
void vkFog(int on);
// The frame-variant switches; each redraws the scene.
void vkShadows(int on);
void vkSceneAntialias(int on);
// High quality: antialiasing on (unless on an Intel driver) and
// GRAPHICS.quality 20; off restores both; recompiles and redraws.
void vkHighQuality(int on);
// Recompiles every representation list.
void vkCompileLists();

// GL_FOG_END 0 and GL_FOG_START from fogStart and the current projection
// (with l_bug the two distances are printed).
void gfSetFogDistances();

// The view rotation about the graphics centre; with setProjection a fresh
// projection scaled to the graphics size (clipDepth: to the depth of the
// bounding box) and fitted to the window and stereo layout. Resets the
// depth shift and perspective.
void mkgfct(int setProjection, int clipDepth);
// The scale factors (sx, sy) of mkgfct's projection for a window of
// width x height, with h = 1 / graphics size.
void gfProjectionScale(double h, int width, int height, double* sx, double* sy);
// Perspective on or off (asking for the current state changes nothing).
void vkPerspective(int on);
// Moves the scene by (dx, dy) normalised device units in eye space.
void translateView(double dx, double dy);
// Multiplies the modelview by v -> R (v - c) + t, with R the upper 3 x 3
// of m, t its elements 12 to 14 and c its elements 3, 7, 11; m is changed.
void vkModifyModelViewB(double* m);
// Loads a modelview that faces the viewer, centred on the atom.
void setFlatMatrix(const S_AT_* atom, const double* M);
// The same for a point.
void setFlatMatrixAt(double x, double y, double z, const double* M);
// Compiles list 8: the flat-screen scale for the window aspect.
void updateFlatScreenList(float scale);
// Fills the 37-double view record; 0 without initialised graphics.
int getView(double* view);
// Moves the raster position by (dx, dy) pixels.
void gl_offsetRightUp(float dx, float dy);

// The 4 x 4 inverse of a (column order) into out; false for a singular
// matrix.
bool gfInvert4(const double* a, double* out);

#endif
