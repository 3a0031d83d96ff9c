// Internal-coordinate geometry: conversions between Cartesian
// positions and the bond length, bond angle and torsion that place an atom
// relative to its three preceding atoms, and the refresh of the six
// variables that place a molecule in space.
//
// Naming of a four-atom chain: D is placed, C its preceding atom, B that
// of C, A that of B. Bond |D - C|, angle B-C-D, torsion A-B-C-D.
// Conventions: radians; a cosine of 1 or more gives VK_TINY_ANGLE, not 0;
// a cosine of -1 or less gives pi; the torsion is negative when
// (D - C) . ((A - B) x (B - C)) is negative; a torsion of 0 is cis.
#ifndef VKB_ENGINE_OBJECTS_MODEL_OBJGEOM_H
#define VKB_ENGINE_OBJECTS_MODEL_OBJGEOM_H

#include "engine/objects/model/objtree.h"

// The tiny positive value that stands for an angle of 0.
constexpr double VK_TINY_ANGLE = 1.1754943508222875e-32;
constexpr double VK_PI = 3.141592653589793;

// Bond, angle and torsion of D from the atoms A, B, C, D. 1, or 0 on a
// degenerate bond ([1762] when |D - C| is 0, silent when |B - C| is 0,
// [1764] when A and B are the same atom). Outputs not yet written stay.
int cotoad(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, double* bond,
           double* angle, double* torsion);
// Bond |D - C| and angle B-C-D. 1, or 0 when a length is 0.
int cotoap(const S_AT* b, const S_AT* c, const S_AT* d, double* bond, double* angle);
// cotoad on four bare points of three doubles each ([1765]).
int xyztoad(const double* a, const double* b, const double* c, const double* d, double* bond,
            double* angle, double* torsion);
// Places D from A, B, C with tau = torsionBase + torsion. 1, or 0 after
// [1759] when A, B and C are collinear.
int aftoco(const S_AT* a, const S_AT* b, const S_AT* c, S_AT* d, double torsionBase,
           double torsion, double angle, double bond);
// The torsion base aftoco takes for an atom: its phase-base atom's torsion
// when its periodicity is 0, else 0.
double torsionBaseOf(const S_AT* atom);
// Bond, angle and torsion of d (with internal coordinates) read off the
// present positions of d and its three tree ancestors; a phase angle
// stays relative to its master. Nothing without three ancestors or when
// they are collinear.
void placementFromPositions(S_AT* d);
// Refreshes the six molecule-placing variables from the first atom u of a
// molecule (freeAll: make them free first).
void vtVaUpdate(S_AT* u, bool freeAll);
// vtVaUpdate for the molecules of the current object whose mask shares a
// bit with moleculeMask, then vkcoat.
void vtUpdate(uint32_t moleculeMask);
// Moves u's molecule rigidly back onto the saved frame of u, its preceding
// atom and theirs (savedPos). 1, or 0 when the frame cannot be inverted.
int vkReverseTo(S_AT* u);

#endif
