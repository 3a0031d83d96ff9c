// Rigid moves of molecules: the mouse's moves of the molecules chosen for
// moving (atTranslate, atRotateConnected, with mtRotate to turn a screen
// rotation into world axes), the centre and spread of a molecule (clmlct)
// and one random rigid move (rnmlmv). In an internal-coordinate object a
// move changes only the six variables that place the molecule.
//
// Transforms are 4 x 4 doubles stored row by row: the upper-left 3 x 3
// block R (element 4 r + c is row r, column c), the fourth column
// (elements 3, 7, 11) and the fourth row (elements 12, 13, 14).
#ifndef VKB_ENGINE_OBJECTS_MODEL_RIGIDMOVE_H
#define VKB_ENGINE_OBJECTS_MODEL_RIGIDMOVE_H

struct S_ML_;

// out's 3 x 3 block becomes T R T^t (R nine doubles, row by row) and its
// fourth row T's block applied to T's fourth row; its fourth column
// becomes (0, 0, 0, 1). out may be T.
void mtRotate(double* out, const double* rotation, const double* transform);
// Translates the move set (objects and molecules with selection bit 2) by
// t = T's 3 x 3 block applied to (dx, dy, dz), and with it the graphics
// objects that follow the molecules and the reference points; t is
// written into T's fourth row. 1.
int atTranslate(double dx, double dy, double dz, double* transform);
// Rotates the move set: x' = R x + (T3, T7, T11), or with inverse
// x' = R^t (x + s) - s with s = (T12, T13, T14); the following graphics
// objects' normals turn by the 3 x 3 part. 1.
int atRotateConnected(const double* transform, int inverse);
// The three reference points (x, y, z each) that every move carries along;
// the unit vectors along x, y and z at start.
double* moveRefPoints();

// Centre (mean position) of the molecule's atoms and their spread (mean
// of |x|^2 minus |centre|^2); zeros for a molecule without atoms.
void clmlct(const S_ML_* molecule, double* cx, double* cy, double* cz, double* spread);
// One random rigid move of the molecule of at most maxShift Angstrom
// (rotation scaled by its size); in an internal-coordinate object its
// free placing variables follow and the current object's coordinates are
// rebuilt. 1.
int rnmlmv(S_ML_* molecule, double maxShift);

#endif
