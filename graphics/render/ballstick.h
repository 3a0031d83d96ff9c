// Atom balls and bond sticks: the radius rules, the stick kinds with their
// unit lists 10098..10105, one bond as one stick, two half-sticks or the
// side-by-side sticks of multiple and aromatic bonds, chain gaps as
// dashes, atom balls and the ligand's tether marks.
#ifndef VKB_GRAPHICS_RENDER_BALLSTICK_H
#define VKB_GRAPHICS_RENDER_BALLSTICK_H

struct S_AT_;

// Stick kinds; kind t owns stick list 10098 + t.
enum STICK_TYPES {
  STICK_SINGLE = 0,
  STICK_DOUBLE = 1,
  STICK_TRIPLE = 2,
  STICK_AROMATIC_OUTER = 3,
  STICK_AROMATIC_INNER = 4,
  STICK_HYDROGEN = 5,
  STICK_BACKBONE = 6,
  STICK_AROMATIC_DOUBLE_INNER = 7,
  STICK_KINDS = 8
};
enum { STICK_LIST_BASE = 10098 };

// The displayed radius for nominal radius r (hydrogens, backbone and
// hetero atoms by the chemistry stick styles); r without an atom.
double atomActualRadius(const S_AT_* atom, double r);
// The stick radius of an atom (residue override, hetero zoom, ligand
// ratio); the atom may be null.
double atomActualStickRadius(const S_AT_* atom);
// Radius R of the stick kind for requested radius a, its offset factor in
// *m (when m is given); a <= 0 returns the pair last computed for the kind.
double getXStickParameters(double a, STICK_TYPES kind, double* unused, double* m);
// Stick list 10098 with radius a (the per-frame stick list).
void makeBondStickList(double a);
// The stick lists the current GRAPHICS.xstickStyle needs, for radius a.
void makeStickLists(double a);
// Recompiles the stick lists when the stick radius, GRAPHICS.quality or
// GRAPHICS.xstickStyle changed since the last call (cheap otherwise).
void demandStickLists();

// One bond: matrix is the 4 x 4 view matrix (list mode: unit stick lists
// are called) or null (immediate mode: geometry is emitted at once).
void renderBondStick(S_AT_* a, S_AT_* b, int bondType, int c1, int c2, double* radius, double* matrix,
                     char flag);
// Double, triple, aromatic and delocalised bonds as several sticks; 1 when
// drawn, 0 when the caller must draw a plain stick.
int drawNonSingleBondXStick(S_AT_* a, S_AT_* b, int bondType, int c1, int c2, double radius,
                            double* matrix, char flag);
// One atom ball in colour (RGBA); flags: bit 63 keeps the colour and uses
// the extra display radius, bit 62 passes the radius through
// atomActualRadius; the rest goes on to mkBall.
void mkBallAtom(S_AT_* atom, const float* colour, double* matrix, unsigned long long flags, double radius);
// The radius mkBallAtom draws the atom's ball with, for those flags.
double ballAtomRadius(const S_AT_* atom, unsigned long long flags, double radius);
// One ball of radius at centre in colour (RGBA): the colour becomes the
// ambient and diffuse material (the specular one white, or the colour with
// shineStyle "color"; the batch's colour while solids are batched), then
// mkBall with the view block (null: drawn at once) and the flags.
void drawBall3d(const float* colour, const double* view, unsigned long long flags, const double* centre,
                double radius);
// Whether renderBondStick draws the bond as a chain gap: atoms of residues
// more than one number apart with a long internal-coordinate bond.
bool bondIsChainGap(const S_AT_* a, const S_AT_* b);
// The dashed gap between two chain ends; flags bit 34 leaves out the end
// stubs.
void renderChainGap(S_AT_* a, S_AT_* b, int c1, int c2, long long flags, double radius);
// Tether marks of the ligand object (LIGAND.selection).
void dsLigandTethers(void*);

// Whether the atom is drawn highlighted (graphical selection with
// GRAPHICS.selectionStyle color/both, or the connected molecule).
bool atomHighlighted(const S_AT_* atom);

#endif
