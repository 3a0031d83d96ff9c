// Coordinate fragment stack: the process-wide fragments with
// their hit counts and new marks.
#include "engine/objects/model/fragstack.h"

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/messages.h"

namespace {

// Created empty at start, released at the end of the program.
GVector<NumVector<double>> fragments;
// The three vectors run in parallel: entry i of each belongs to fragment i, so anything that
// appends or clears must touch all of them.
GVector<int> fragmentHits;
GVector<int> fragmentNew;

}  // namespace

int farEnough(const NumVector<double>& v, double d2, double* found) {
  if (found) *found = d2;
  int n = fragments.size();
  for (int i = 0; i < n; i++) {
    const NumVector<double>& f = fragments[i];
    double s = 0.0;
    int m = v.size();
    // The sum stops once it reaches d2. Components missing from f count as zero: v = {1,2,2}
    // against an empty f with d2 = 4 gives 1, then 5, and is not near.
    for (int k = 0; k < m && s < d2; k++) {
      double d = v[k] - (k < f.size() ? f[k] : 0.0);
      s += d * d;
    }
    // The comparison is strict, so with d2 = 0 even an identical fragment does not match.
    if (s < d2) {
      if (found) *found = s;
      return i;
    }
  }
  return -1;
}

bool addXyzFragment(const double* coordinates, int n, double distance) {
  NumVector<double> v = NumVector<double>::toRVector(3 * (n > 0 ? n : 0), coordinates);
  int i = farEnough(v, distance * distance);
  if (i < 0) {
    fragments.append(v);
    fragmentHits.append(1);
    fragmentNew.append(1);
  } else {
    fragmentHits.r(i) += 1;
    // A second hit clears the mark, so 1 means the fragment was met once since it was stored.
    fragmentNew.setAt(i, 0);
  }
  return true;
}

void wrouFragStack() {
  for (int i = 0; i < fragments.size(); i++) {
    KivString text = fragments[i].join("{", ",", "}");
    // Text without data is printed as an empty fragment, because %s needs a valid pointer.
    wrou("%s\n", text.data() ? text.data() : "{}");
  }
}

int fragStackSize() { return fragments.size(); }
int fragStackHits(int i) { return i >= 0 && i < fragmentHits.size() ? fragmentHits[i] : 0; }
int fragStackNewMark(int i) { return i >= 0 && i < fragmentNew.size() ? fragmentNew[i] : 0; }
NumVector<double> fragStackFragment(int i) {
  return i >= 0 && i < fragments.size() ? fragments[i] : NumVector<double>();
}
void clearFragStack() {
  fragments = GVector<NumVector<double>>();
  fragmentHits = GVector<int>();
  fragmentNew = GVector<int>();
}
