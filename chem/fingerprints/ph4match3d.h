// 3D pharmacophore matching: the state of one match of a query (point
// fragments, substructure fragments and excluded-volume spheres) against a
// 3D target, one accepted match of a result list, and the recursive search.
// The target-side entries (pharmMatch, pharmMatchPrepare, pharmMatchUpdate)
// are ChemicalData members defined in ph4match3d.cpp; the score and the
// centroid distances are in ph4fit.cpp, the fit is kiv_superimpose.
#ifndef VKB_CHEM_FINGERPRINTS_PH4MATCH3D_H
#define VKB_CHEM_FINGERPRINTS_PH4MATCH3D_H

#include <cstdint>

#include "base/io/wgeometry.h"
#include "base/values/gvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemical.h"

class ChemicalData;
struct S_BO;

// The "no match yet" deviation: the largest single-precision float.
constexpr double kPh4NoDeviation = 3.4028234663852886e38;

// Bits of PH4_MATCH_INFO::flags.
enum : uint32_t {
  PH4_NO_PRUNING = 0x2,   // no distance pruning, no direction test
  PH4_FIXED_SCORE = 0x4,  // every accepted match scores 100
  PH4_ROTB_MODE = 0x8,    // every fragment is a directed rotatable bond
};

// Target atom flag bits of a match.
enum : uint32_t {
  PH4_MATCH_MARK = 0x2,          // atoms of the chemical fragments of the best match
  PH4_MATCH_ELIGIBLE = 0x20,     // restricts the substructure searches
  PH4_MATCH_POINT_ATOM = 0x80,   // atoms that may form pharmacophore points
  PH4_OPTIONAL_POINT = 0x40000000u,  // query point that may stay without candidates
};

// The search polls the interrupt this often and gives up after so many
// candidate assignments: it runs on the browser's thread.
constexpr long kPh4PollEvery = 4096;
constexpr long kPh4MaxAssignments = 10000000;

// One accepted match.
struct S_PH4_RES {
  double score = 0;
  double deviation = 0;  // deviation plus weighted clash penalty
  double matrix[16] = {};
};

// One direction to check for a complete assignment.
struct S_PH4_DIRECTION {
  WPoint query;      // direction atom minus point atom
  int group = 0;     // the target group
  bool aromatic = false;
  double tolerance = 0;  // largest angle, radians
};

struct PH4_MATCH_INFO {
  GVector<WPoint> points;           // centroid of every group
  GVector<WPoint> directionPoints;  // end of every group's direction, or 0
  GVector<Chemical> fragments;
  GVector<NumVector<int>> orderings;  // per fragment, its atom orderings in a row
  GVector<Chemical> excludedVolumes;
  GVector<GVector<NumVector<int>>> candidates;
  GVector<GVector<unsigned short>> groups;  // target atoms one by one, then points
  GVector<NumVector<int>> candidateFragments;
  ChemicalData* target = nullptr;   // not owned
  uint8_t* topoDistances = nullptr; // owned, malloc'ed
  GVector<S_BO*> bondQueries;       // per fragment its directed bond or null
  GVector<int> choice;              // candidate chosen at each level so far
  bool inPlace = false;
  double best = kPh4NoDeviation;
  double score = 0;
  double matrix[16] = {};
  GVector<S_PH4_RES>* results = nullptr;  // not owned
  double maxDeviation = kPh4NoDeviation;
  uint32_t flags = 0;
  // Candidate assignments tried by the searches of this state; the search
  // stops once stopped is set (interrupt or the cap).
  long assignments = 0;
  long maxAssignments = kPh4MaxAssignments;
  bool stopped = false;

  // The weight of the clash term in a deviation (TOOLS.ph4ClashWeight at
  // the start of each find pharmacophore).
  static double clashWeight;

  PH4_MATCH_INFO() = default;
  ~PH4_MATCH_INFO();
  PH4_MATCH_INFO(const PH4_MATCH_INFO&) = delete;
  PH4_MATCH_INFO& operator=(const PH4_MATCH_INFO&) = delete;

  // The recursive search from level on.
  void chem_ph4_match(int level);
  // The score of the complete assignment in choice under the transformation
  // of target coordinates; false when the assignment is rejected.
  bool ph4_calcScore(double* score, const double* matrix) const;
  // orderings from the fragments: the symmetry numberings of a chemical
  // fragment (at most 1000, the identity first), 0 for a point fragment.
  void fillOrderings();
  // points: the centroid of every group in the target's coordinates.
  void updatePositions();

  // A fragment of one or two atoms led by a point atom other than an
  // excluded-volume sphere.
  static bool isPointFragment(const Chemical& fragment);
  // The distance between the centres of the query atoms of fragments j
  // and k that enter the fit.
  double queryDistance(int j, int k) const;
  // The pruning radius of a fragment.
  double fragmentRadius(int k) const;

 private:
  void evaluate();
  bool acceptTopology(const GVector<int>& order) const;
  double combinationDeviation(const GVector<int>& order, double* m);
  bool directionsHold(const GVector<S_PH4_DIRECTION>& dirs, const double* m) const;
  double clashSum(const double* m) const;
};

#endif
