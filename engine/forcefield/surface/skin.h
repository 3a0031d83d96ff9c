// The skin surface build (mkmlsf): the solvent-excluded surface of a set of
// atoms, cut into convex patches on the atom spheres, saddle strips
// between two atoms and concave patches on probe spheres, every triangle
// sent to one sink that draws, stores, measures or turns it into a
// boundary element. This header holds the build's one state record `sk`
// and the calls between its phases:
//   skinentry.cpp   mkmlsf: modes, radii rule, plane list, object and
//                   molecule passes, interruption, the failure path
//   skinatoms.cpp   type radii, big atoms, grid, surface search, work
//                   records, per-atom neighbours and exposed directions,
//                   the store of improper probe positions
//   skincontour.cpp contact circles and contours on an atom sphere
//   skinprobe.cpp   contours on the probe sphere of an improper position
//   skinpatch.cpp   convex loops and patches, proper and improper concave
//                   patches
//   skinsaddle.cpp  saddle strips of arcs and full circles
//   skinsink.cpp    the triangle sink, vertex arrays, sums, elements
// The build is not re-entrant: every fixed store below is reused.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SKIN_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SKIN_H

#include <cstdint>

#include "engine/forcefield/energy/cube.h"
#include "engine/forcefield/surface/skingeom.h"

struct S_AT_;
struct S_OB_;

// Capacities of the fixed stores; each is guarded by a numbered message.
enum {
  SK_BIG = 300,           // big atoms (R > 4): the 300th fails with [2051]
  SK_NEIGHBOURS = 4000,   // neighbours of one atom
  SK_ARCS = 4000,         // arc records of one atom or probe sphere
  SK_VERTICES = 4000,     // crossing vertices of one atom or probe sphere
  SK_CROSSINGS = 4000,    // crossing records of one new circle
  SK_CONTOURS = 20,       // contours of one sphere
  SK_CORNERS = 1000,      // corners of one patch
  SK_TRIANGLES = 1000,    // triangles of one patch
  SK_RING = 1000,         // points of one saddle ring
  SK_PROBE_NEIGHBOURS = 40,  // neighbouring probe positions of one record
  SK_BLOCK = 20,          // words of a surface atom's probe-position block
  SK_ELEMENTS = 600,      // boundary-element slots of one surface atom
  SK_STEPS = 1000         // steps of one contour walk
};

// Destinations, from the mode token of mkmlsf.
enum { SK_DISPLAY = 0, SK_AREA = 82, SK_ENERGY = 119, SK_GROB = 133, SK_VOLUME = 248 };

// Option bits of mkmlsf's flags.
const unsigned long long SKF_COLOR = 0x20ULL;
const unsigned long long SKF_NO_INTERRUPT = 0x100000ULL;
const unsigned long long SKF_CLASH = 0x10000000ULL;
const unsigned long long SKF_SURFACE = 0x40000000ULL;
const unsigned long long SKF_MOLECULE = 0x400000000000ULL;

// The atom's surface flag (bit 30 of the selection word).
const uint32_t SK_SURFACE_FLAG = 0x40000000u;

// Patch kinds of the sink.
enum { SK_CONVEX = 1, SK_SADDLE = 2, SK_CONCAVE = 3 };

// One arc of a contour on the sphere being cut: part of the circle of the
// sphere's points x with x . c = |c|^2 (c relative to the sphere's centre;
// c = 0: a great circle through the plane normal s x e), from s to e
// (both into sk.livx; null for a full circle, whose next and prev are the
// arc itself), travelled with orientation +1 or -1.
struct S_SKARC {
  double c[3];
  double* s;
  double* e;
  S_AT_* nb;              // neighbour whose circle carries the arc; null on probe spheres
  S_SKARC* next;
  S_SKARC* prev;
  unsigned char visited;
  signed char orient;
};

// An improper probe position: the centre and the three atoms it touches
// (a1 the surface atom whose patch phase recorded it).
struct S_KOCOCE {
  double x, y, z;
  S_AT_* a1;
  S_AT_* a2;
  S_AT_* a3;
};

// One point of a saddle ring or contact ring: absolute position, unit
// normal pointing into the molecule.
struct S_SKRINGPT {
  double x[3];
  double n[3];
};

// One triangle handed to the sink. Convex and concave corners also come as
// unit directions u from the centre c of their sphere of radius rho (the
// base radius r, or the probe radius p); positions are c + rho u.
struct S_SKTRI {
  int kind;               // SK_CONVEX, SK_SADDLE, SK_CONCAVE
  double x[3][3];         // corner positions
  double n[3][3];         // corner normals (into the molecule)
  double u[3][3];         // unit directions (convex, concave)
  double c[3];            // sphere centre (convex, concave)
  double rho;             // sphere radius (convex, concave)
  S_AT_* owner;           // atom the triangle is attributed to
  int counted;            // passes the corner filter (always 1 for saddles)
};

// The build's state: set-up by the entry, pass data by the atom phase, the
// per-sphere stores reused by the contour and patch phases.
struct S_SKIN {
  // ---- set up once per mkmlsf call (skinentry.cpp)
  int mode;                       // SK_DISPLAY, SK_AREA, ...
  unsigned long long flags;
  uint32_t m1, m2;                // selection masks of the skin and its environment
  int clash, surface, molecule;   // the option bits read
  int useElectrostatic;           // the base radius is Rvwel (l_ecep xor energy mode)
  double expand;                  // e: added to Rvw (hidden a, or waterRadius with surface)
  double p, p2, pinv;             // probe radius, its square, 1/p (0 when p = 0)
  int bug, warn, info;            // l_bug, l_warn, l_info as read at entry
  S_OB_* ob;                      // object of the pass
  long long atomBase;             // atoms of all objects before the pass object (colour lists)
  int displayList;                // list being compiled (display mode), 0: none

  // ---- per pass (skinatoms.cpp)
  S_AT_* wkli[SK_BIG];            // big atoms
  int nbig;
  S_CUBE grid;                    // neighbour grid of the pass object
  int gridBuilt;
  int nSurface;                   // surface atoms of the pass
  S_KOCOCE** lists;               // SK_BLOCK words per surface atom plus a spare block
  S_KOCOCE* records;              // store of improper probe positions
  int nRecords, maxRecords;
  long long vertexCapacity;       // grob mode: capacity of the vertex arrays

  // ---- the current sphere (atom: skinatoms.cpp, skincontour.cpp; probe: skinprobe.cpp)
  S_AT_* at;                      // current surface atom
  double A[3];                    // its centre
  double r, R;                    // its base radius and r + p
  int surfaceIndex;               // its index among the pass's surface atoms
  S_AT_* nbli[SK_NEIGHBOURS];     // its neighbours
  int nnb;
  S_SKARC liac[SK_ARCS];          // arc records
  int nac;
  double livx[SK_VERTICES][3];    // crossing vertices, relative to the centre
  int nvx;
  S_SKARC* liaccy[SK_CONTOURS];   // one arc of each contour
  int ncy;

  // ---- the current patch (skinpatch.cpp)
  S_SKCORNER corners[SK_CORNERS];
  S_SKCORNER* cursor;             // next free corner
  S_SKTRIANGLE tri[SK_TRIANGLES];
  int ntri;
  S_SKCORNER* loops[SK_CONTOURS + 1];
  int nloops;

  // ---- sums over the whole call (skinsink.cpp)
  double area, volume6;
  int ntriangles;
};
extern S_SKIN sk;

// ---- atoms, neighbours, work records (skinatoms.cpp)

// The van der Waals type of an atom (0: none, takes no part).
int skType(const S_AT_* a);
// R = r + p of the atom's type, and r; both 0 without a type.
double skRadius(const S_AT_* a);
double skBaseRadius(const S_AT_* a);
// Radii of the types, big atoms, grid, surface search of sk.ob's chain
// (sk.nSurface set). 1, or 0 after the message.
int skSurfaceSearch();
// Work records of the pass (lists, records, energy or grob arrays) and the
// surface atoms' blocks. 1, or 0 after the message.
int skWorkRecords();
// Frees the lists, records and grid of the pass (not the output arrays).
void skFreePass();
// Makes atom a current (sk.at, A, r, R, surfaceIndex), fills sk.nbli and
// the bsgb exposed flags. 1, or 0 after [2054].
int skAtomNeighbours(S_AT_* a);
// The probe-position list of a surface atom of the pass (its first entry),
// or null; its chain position (word 0 of the block).
S_KOCOCE** skProbeList(const S_AT_* a);
long long skChainPosition(const S_AT_* a);
// Records an improper probe position (centre, a1 the current atom).
void skStoreProbe(const double* centre, S_AT_* a1, S_AT_* a2, S_AT_* a3);
// The atoms of the 27 grid cells around x with a type, at most cap of
// them; the count, or -1 when more would follow.
int skGridAtoms(const double* x, S_AT_** out, int cap);
// Clash skins: true when the two atoms belong to different molecules.
bool skOtherMolecule(const S_AT_* a, const S_AT_* b);
// True when a comes before b in the pass object's atom chain.
bool skChainBefore(const S_AT_* a, const S_AT_* b);
// Rebuilds the atoms' previous-atom links along the object's chain after a
// pass borrowed them (the first atom's link as it was before the pass).
void skRelinkChain(S_OB_* ob);

// ---- contours (skincontour.cpp, skinprobe.cpp)

// The contours of the current atom from its neighbours: 1 with sk.liaccy
// and sk.ncy (ncy 0 with no cut: the whole sphere), 0 when the atom is
// wholly buried, -1 after [2057] or a capacity message.
int skAtomContour();
// The contours of a record's probe sphere, with its bsgb flags: 1, or -1
// after [2061] or a capacity message. Leaves the record's atoms in the
// order the patch uses (a2, a3 swapped when needed).
int skProbeContour(S_KOCOCE* record);

// ---- patches (skinpatch.cpp, skinsaddle.cpp)

// The convex loops of the current atom into the corner store, with the
// saddle of each arc or circle. 1, or 0 after a failure.
int buildConvexLoops();
// Triangulates and emits the convex patch of the current atom. 1, or 0.
int triangulateConvexPatch();
// Proper concave patches at the current atom's contour corners, improper
// positions recorded. 1, or 0.
int buildConcavePatches();
// Triangulates and emits the concave patch of one improper position from
// the contours skProbeContour left. 1, or 0.
int triangulateImproperPatch(const S_KOCOCE* record);
// The saddle of one contact arc (full = 0) or full contact circle (full = 1)
// of the current atom towards neighbour j, from its contact ring of
// nseg + 1 points. 1, or 0 after a failure.
int buildSaddle(S_AT_* j, const S_SKARC* arc, const S_SKRINGPT* ring, int nseg, int full);

// ---- the sink (skinsink.cpp)

// One triangle to the destination of sk.mode. 1, or 0 after a failed growth
// of the vertex arrays (the build then fails).
int emitSkinTriangle(const S_SKTRI& t);
// Display mode: calls the skin colour list of atom a.
void skColourList(const S_AT_* a);
// The finish of the call (energy statistics, grob info line, r_out and
// i_out; the display list is ended by the entry).
void skFinish();
// Zeroes the sums at the start of a call.
void skResetSums();
// Frees the shell's vertex arrays (coskvx, nrskvx, krskvx) and sets them
// and nskvx back to none.
void skFreeVertices();

// ---- OpenGL calls of the display mode: weak no-ops in the engine, the
// display library's forms in graphics/render/skinlist.cpp.
int skglListExists(int id);
void skglDeleteList(int id);
void skglNewList(int id);       // compile-only
void skglEndList();
void skglCallList(int id);
void skglStipple(int on);       // the transparent-skin stipple on or off
void skglBegin(int strips);     // 0: triangles, 1: a triangle strip
void skglVertex(const double* n, const double* x);
void skglEnd();

#endif
