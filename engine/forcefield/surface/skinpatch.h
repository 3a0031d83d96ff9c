// The building blocks of the skin's patch and saddle builds (skinpatch.cpp,
// skinsaddle.cpp) that work without a whole build: where their triangles
// and display calls go, the subdivision rules of circles and arcs, the
// proper/improper test of a probe position, and the stitching of two
// rings into triangles.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SKINPATCH_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SKINPATCH_H

struct S_AT_;
struct S_SKTRI;
struct S_SKARC;
struct S_SKRINGPT;

// Where the builds send their output and whom they ask about atoms: the
// sink, the skin colour lists, the OpenGL strip calls, the chain order and
// the store of improper positions. Tests put recorders here.
struct S_SKOUT {
  int (*triangle)(const S_SKTRI& t);
  void (*colour)(const S_AT_* a);
  void (*begin)(int strips);
  void (*vertex)(const double* n, const double* x);
  void (*end)();
  bool (*before)(const S_AT_* a, const S_AT_* b);
  void (*store)(const double* centre, S_AT_* a1, S_AT_* a2, S_AT_* a3);
};
extern S_SKOUT skout;

// The angular step on a circle of radius rho: min(0.5 / rho, pi / 3).
double skStep(double rho);
// Corners of a full circle of radius rho: 6 below a circumference of
// 3.0, else 2 floor(2 pi rho + 0.9).
int skCircleCorners(double rho);
// Segments of an arc of angle theta on a circle of radius rho: atom
// spheres floor(theta / step) + 1, probe spheres 2 floor(theta / 2 step) + 2.
int skArcSegments(double theta, double rho, int probe);
// The angle of an arc in [0, 2 pi), with its orientation (atom spheres)
// or without (probe spheres, orient 0); the circle radius into *rho.
double skArcAngle(const S_SKARC* a, int orient, double* rho);

// The unit axis an arc turns about: c / |c|, or for a great circle
// (c = 0) the normal s x e of its ends; a full circle through an atom's
// centre turns about the direction to its neighbour.
void skArcAxis(const S_SKARC* a, double* axis);

// A probe centre P touching the atoms at ai, aj, ak is proper (1) when the
// probe sphere of radius p neither reaches through their triangle nor
// across one of its edges; improper (0) otherwise. Collinear centres span
// no triangle: proper.
int skProbeProper(const double* P, const double* ai, const double* aj, const double* ak, double p);

// Joins ring a (na segments, na + 1 points) and ring b (nb segments) into
// na + nb triangles owned by owner, sent to the sink, or in display mode
// drawn as triangle strips. arc: the rings belong to an arc saddle (the
// strips start with b[0] and take the display tie rule); lastSingular: b
// is all one point, its advances make no triangle. 1, or 0 when the sink
// failed.
int stitchRings(const S_SKRINGPT* a, int na, const S_SKRINGPT* b, int nb, S_AT_* owner, int arc,
                int lastSingular);

#endif
