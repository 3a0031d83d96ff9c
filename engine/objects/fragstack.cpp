// Coordinate fragment stack (Part 7.114).
#include "engine/objects/fragstack.h"

// Stores no fragments: adding reports success, yet the size stays 0.
bool addXyzFragment(const double*, int, double) { return true; }
int farEnough(const NumVector<double>&, double d2, double* found) {
  // The limit d2 itself is handed back, whatever the query.
  if (found) *found = d2;
  return -1;
}
void wrouFragStack() {}
int fragStackSize() { return 0; }
int fragStackHits(int) { return 0; }
int fragStackNewMark(int) { return 0; }
NumVector<double> fragStackFragment(int) { return NumVector<double>(); }
void clearFragStack() {}
