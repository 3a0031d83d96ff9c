// What the translate, transform and rotate commands share: the graphics
// objects named in the command, the affine maps they apply, the crystal
// cell's orthogonalisation, the selected molecules' placing variables and
// switching the current object.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GEOMMOVE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GEOMMOVE_H

#include <vector>

struct S_OB_;
struct S_AT_;
struct S_VAGROB;

namespace geommove {

// x' = r x + t, r row by row.
struct Affine {
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double t[3] = {0, 0, 0};
  void point(double* p) const;
  void point(float* p) const;
  void normal(float* p) const;  // the 3 x 3 part only
  double det() const;
  void toRow12(double* out) const;    // r11 r12 r13 t1 r21 ... t3
  void fromRow12(const double* in);
};

Affine shiftBy(const double* v);

// Every graphics object named in the command, in order.
std::vector<S_VAGROB*> namedGrobs();
// Applies m to a graphics object's points (and normals: their 3 x 3 part)
// and marks it for recompiling.
void moveGrob(S_VAGROB* g, const Affine& m, bool normals);

// Whether there is anything to move: an object or a graphics variable.
bool somethingToMove();

// The current object becomes ob; a full internal-coordinate object gets
// its tree rebuilt. 0 when that fails (reported).
int makeCurrent(S_OB_* ob);
// Recompiles the display and redraws while the graphics window is open.
void redraw();

// In a full internal-coordinate object, frees the placing variables of
// the molecules marked in slot whose first atom is the first frame-hung
// virtual atom (sharedPartner: also when that atom's bond atom is marked;
// otherwise those stay). 1, or 0 after a topology error was reported.
int unfixSelected(S_OB_* ob, int slot, bool sharedPartner, bool onFrameOnly);
// Whether the object has a molecule marked in slot.
bool hasMarkedMolecule(const S_OB_* ob, int slot);
// Applies m to the atoms of ob marked in slot; in a full internal-coordinate
// object the placing variables follow (vtUpdate). ob must be current.
void moveMarkedAtoms(S_OB_* ob, int slot, const Affine& m);

// The cell's orthogonalisation o (fractional to Cartesian) and its inverse
// f, 3 x 3 row by row, from a, b, c and alpha, beta, gamma in radians.
// false for a flat cell.
bool cellMatrices(const double* cell, double* o, double* f);
void mul3(const double* m, const double* v, double* out);

}  // namespace geommove

#endif
