// Coordinate fragment stack: a process-wide collection of
// coordinate fragments, each kept only when it is farther than a distance
// from all earlier ones, with hit counts and new marks.
#ifndef VKB_ENGINE_OBJECTS_MODEL_FRAGSTACK_H
#define VKB_ENGINE_OBJECTS_MODEL_FRAGSTACK_H

#include "base/values/numvector.h"

// Adds the 3n coordinates unless a stored fragment is nearer than
// distance (then that one's hit count grows). Returns true.
bool addXyzFragment(const double* coordinates, int n, double distance);
// Index of the first stored fragment whose squared distance from v is
// below d2, or -1; *found (when given) receives d2, then that distance.
int farEnough(const NumVector<double>& v, double d2, double* found = nullptr);
// Prints every fragment as "{x,y,...}" lines.
void wrouFragStack();

// Inspection and reset (tests).
int fragStackSize();
int fragStackHits(int i);
int fragStackNewMark(int i);
NumVector<double> fragStackFragment(int i);
void clearFragStack();

#endif
