// Spheres and sticks: the latitude sphere drawn at once or cached as one
// display list per radius (to 0.01) and quality, the atom ball with
// culling, level of detail and clipping caps, the unit stick of the stick
// lists and a stick drawn in place between two points.
#ifndef VKB_GRAPHICS_RENDER_SPHERES_H
#define VKB_GRAPHICS_RENDER_SPHERES_H

struct S_VAGROB;

// First list of the sphere cache (set by initGL); entry i owns
// SPHERE_LI_OFF + 2i.
extern int SPHERE_LI_OFF;

enum {
  SPHERE_CACHE_MAX = 2500,
  SPHERE_NOW = 0x200,          // vkSphereIndex: draw the hemisphere at once
  BALL_FULL = 0x1000,          // mkBall: list called for both hemispheres
  BALL_NO_STENCIL = 0x400000,  // mkBall: no stencil caps
  STICK_UNIT_AXIS = 0x8        // makeStickNow: normalise the axis first
};

// Latitude rings per hemisphere for radius at quality q (2..29).
int sphereRings(double radius, int q);
// Facets of a stick at quality q (2q, or 4 when 2q < 3).
int stickFacets(int q);

// A latitude sphere (full) or its +z hemisphere, each hemisphere closed by
// its equatorial disc; centre null is the origin.
void mkBallNow(const double* centre, int full, double radius);
// Batched solids: between solidBatchBegin and solidBatchEnd the balls of
// mkBallNow (coloured by the last solidBatchColour, RGBA) and the lit
// untextured sticks of makeStickNow (their own colour, which becomes the
// last) are gathered and drawn in a few array draws, the colour as ambient
// and diffuse material with the given specular one: the same triangles as
// drawn one by one, in far fewer list nodes.
void solidBatchBegin(const float* specular);
void solidBatchColour(const float* rgba);
bool solidBatching();
void solidBatchEnd();
// An open batch may keep the triangles of some items apart: a mark taken
// before an item is drawn, solidBatchSetApart(mark) after it sets its
// triangles apart; solidBatchDrawOpen draws the others (true when some
// are apart) and solidBatchDrawApart those apart but the balls' equatorial
// discs (true when there are such discs), solidBatchDrawApartInside those
// discs, each into the list being compiled, and the batch starts afresh.
// A chunk that fills up meanwhile is drawn whole where it stands.
struct SolidBatchMark {
  unsigned chunk;
  unsigned long indices;
};
SolidBatchMark solidBatchMark();
void solidBatchSetApart(const SolidBatchMark& mark);
bool solidBatchDrawOpen();
bool solidBatchDrawApart();
void solidBatchDrawApartInside();
// The sticks the open batch took since the last solidBatchForgetSticks (or
// solidBatchBegin), for tests of what covers their open ends: stick i runs
// from a to b with radius r. Batched sticks, like balls, wind outwards.
struct SolidStickEnds {
  double a[3], b[3], r;
};
void solidBatchForgetSticks();
int solidBatchStickCount();
const SolidStickEnds& solidBatchStick(int i);
// The hemisphere list for radius at the current quality (compiled on first
// use); radius 0 empties the cache; flags SPHERE_NOW draws at once.
int vkSphereIndex(int flags, double radius);
// Entries of the sphere cache.
int sphereCacheCount();
// One atom ball: immediate full sphere without a view block (33 doubles:
// modelview, one more, projection), else a culled list call.
void mkBall(const double* view, void* object, unsigned long long flags, double x, double y, double z,
            double radius);
// The disc where the plane z = Y cuts a sphere of radius R.
void drawCircle1(double R, double Y);
// The unit stick from z = 0 to z = -1.
void drawStick(int facets, int textured, double radius, double offset);
// Recompiles stick list `list` unless it is up to date; the rounded radius.
double makeStickList(int list, int textured, double radius, double offset);
// A stick from a to a - b at once in colour (RGBA).
void makeStickNow(const double* a, const double* b, const float* colour, int textured, long long flags,
                  double radius, double offset);
// Forgets the stick list cache (the lists died with their context).
void resetStickListCache();

#endif
