// Rescoring of alignments: the plain score of a two-member alignment under
// the current comparison matrix and gap costs, the same score with every
// residue pair weighted by its burial (accessible areas of linked molecules
// or the members' accessibility annotations), the accessibility weighting
// curve, and the per-column strength of a multiple alignment.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_PAIRSCORE_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_PAIRSCORE_H

struct S_VAAL;
struct S_RE_;

// Scores the first two members: score, gapScore, nID, nOverlap, then pP.
// 3 without scoring (nID 0) under alignMethod "frame-H-align"; 0 when the
// identity matrix of a missing comparison matrix cannot be had; else pP's
// result. Without a matrix the 27 x 27 identity named "ident" is installed.
int pairAliScore(S_VAAL* alignment);

// The burial-weighted score of the first two members under the shell's
// weighting mode sh->alignAccMode (0 to 6; reset to 0 on return): factors from the
// accessible areas of the molecules linked to them (the last linked one)
// or from their accessibility annotations by the weighting mode; without
// any the plain score of pairAliScore (warning [156]).
double pairAliScoreArea(S_VAAL* alignment);

// The weight of relative accessibility e under FaccA, FaccB and FaccC
// (prepFacc): 1 for e <= 0, FaccA for e >= 1, between them the
// arctangent step of steepness B centred at C through both ends, or the
// straight line when B <= 0. FaccE is the smoothing coefficient.
double Faccx(double e);
double FaccE();
// The weight of a residue by its accessible area over its type's
// reference area; 1 without a residue or either area.
double Facc(const S_RE_* residue);

// The mean pairwise similarity of every column (out: one per column),
// gaps read as X: mode cm_exact the matrix values, cm_simple the square
// root of the share of equal letters, else the values normalised by the
// letters' diagonals. 0 for fewer than two members, else 1.
int alignmentStrength(const S_VAAL* alignment, double* out, int mode);

#endif
