// Small drawers used while a display list is open: the mark of an atom
// without drawn bonds, the chemistry-style wire bond, wire polyhedra,
// circles and spheres, and the cylinder of a helix. Line drawers emit
// vertex pairs into the caller's GL_LINES run.
#ifndef VKB_GRAPHICS_DISPLAY_DSDRAW_H
#define VKB_GRAPHICS_DISPLAY_DSDRAW_H

struct S_AT_;
struct S_RE_;

enum : unsigned long long {
  SINGLE_COLOR_SET = 0x20000000ull,   // the caller has set the colour
  SINGLE_NO_COLOR = 0x40000000ull,    // no colour at all (tether size from the ball radius)
  SINGLE_TETHER = 0x2000000000ull     // tether mark
};

// The mark of an atom without drawn bonds (tetrahedron, cross or dot).
void drawSingleAtom(S_AT_* atom, unsigned long long flags);
// Chemistry-style lines of bond a-b (code k) from b or the midpoint to a;
// 1 when drawn (or left to the other atom), 0 when the caller draws.
int drawChemBond(S_AT_* a, S_AT_* b, int k, int ca, int cb);
void drawTetra(double x, double y, double z, double e);
void drawCube(double x, double y, double z, double e);
void drawOcta(double x, double y, double z, double e);
void drawIcos(double x, double y, double z, double e);
// One GL_LINE_LOOP of n vertices in plane 0 (yz), 1 (xz) or 2 (xy).
void drawCircle(int n, int plane, double cx, double cy, double cz, double r);
// Wire sphere of circles along the selected axes.
void drawSphere(int n, bool bx, bool by, bool bz, double cx, double cy, double cz, double R);
// Squared distance of the atom from the line through p along unit u.
double rasqat(const S_AT_* atom, double px, double py, double pz, double ux, double uy, double uz);
// Measures (out given: the largest distance of a carbonyl carbon from the
// axis, in Angstrom) or draws (out null) a helix cylinder; 1.
int mkHelicalCylinder(S_RE_* first, S_RE_* end, int code, double* out);

#endif
