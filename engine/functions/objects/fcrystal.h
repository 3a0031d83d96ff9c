// The crystallographic built-in functions: Cell (cells of objects and maps,
// orthogonal boxes, FFT-friendly dimensions, reciprocal cells), Resolution
// (of objects, of a PDB file, of reflections), MaxHKL (the index limits of
// a resolution), Rfactor and Rfree of a structure-factor table, and Bracket
// (map values trimmed to a range or a box).
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FCRYSTAL_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FCRYSTAL_H

struct S_CMWD;

// Each takes the function word, stores the result in it and returns 1, or
// reports and returns 0.
int f_cELL(S_CMWD* w);
int f_rESOLUTION(S_CMWD* w);
int f_mAXhkl(S_CMWD* w);
// rfree 0: the R-factor of the working reflections (all rows without test
// flags), 1: the free R-factor of the flagged ones.
int f_rFACTOR(S_CMWD* w, int rfree);
int f_bRACKET(S_CMWD* w);

#endif
