// 2D pharmacophore matching: a query of small substructures (points)
// joined by distance bonds (type 9, a range of bonds on the shortest path
// and optionally of rotatable bonds on it) matches a target when every
// point sits on its own occurrence, the constrained pairs lie at allowed
// distances and their connecting paths avoid the other chosen atoms. The
// ChemicalData members splitFragmentsPh4_2D and pharmMatch2D are declared
// in chem/model/chemdata.h; here are the search state, the backtracking
// step, the occurrence distance and the odometer of the 3D matching.
#ifndef VKB_CHEM_FINGERPRINTS_PHARM2D_H
#define VKB_CHEM_FINGERPRINTS_PHARM2D_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/numvector.h"
#include "chem/smiles/graphmatrix.h"

class ChemicalData;
template <class T, class U> struct KivPair;

// Targets with more atoms are refused: the pair descriptors take twelve
// bytes per atom pair.
enum : int { kPh4MaxTargetAtoms = 4000 };

// The occurrences of the points in one target and what the backtracking
// reads; per point k and occurrence j: the anchors (sorted), all matched
// atoms and the global index (occurrences with equal anchors share one).
struct S_PH4_2D_STATE {
  int nPoints = 0;
  int nGlobal = 0;
  GVector<GVector<NumVector<int>>> anchors;
  GVector<GVector<NumVector<int>>> atoms;
  GVector<NumVector<int>> globalIndex;
  NumVector<int> chosen;             // chosen occurrence of points 0..k-1
  GVector<S_BO_EX> occurrencePairs;  // nGlobal x nGlobal descriptors
  uint8_t* adjacency = nullptr;      // target adjacency (255: no bond), not owned
  const S_BO_EX* pairs = nullptr;    // query records, nPoints x nPoints
  uint32_t chosenMark = 0x100;
};

// The backtracking step for point k: the first occurrence that is free of
// chosen atoms, meets the constraints to every earlier constrained point
// and has clear paths to them, then the points after it; marks stay on a
// success.
bool chem_ph4_match2D(int k, ChemicalData* target, S_PH4_2D_STATE& state);

// The descriptor of the closest anchor pair of two occurrences (first
// smallest distance over b in the outer loop, a in the inner one): byte 0
// the distance, the counters of that pair; distance 255 without anchors.
S_BO_EX minfragDist(const NumVector<int>& a, const NumVector<int>& b, const uint8_t* distances,
                    const S_BO_EX* paths, int n);

// Advances the (current, limit) odometer, first counter fastest; false
// for an empty vector and after the last combination.
bool enumarationGetNext(GVector<KivPair<int, int>>& counters);

#endif
