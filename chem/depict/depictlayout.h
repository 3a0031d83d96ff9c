// The working records of the 2D depiction, shared by its files: the
// fragment tree (fragments, satellites, branch points), the ring
// intersections, the angle and line conventions, the workspace one call
// hands on to the next on its thread, and the layout context `Depictor`
// whose members do the work of one call. Only the depiction's
// own files include this header; callers use ChemicalData::nice_form.
//
// Conventions: L is S_BO::defBondLength_ read at each use; a direction
// angle a points along (cos a, -sin a), so angles grow clockwise with y up;
// atom marks 0x200 (placed), 0x100 (visited) and 0x10 are scratch bits.
#ifndef VKB_CHEM_DEPICT_DEPICTLAYOUT_H
#define VKB_CHEM_DEPICT_DEPICTLAYOUT_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/values/gvector.h"
#include "chem/model/chemdata.h"

struct RingsPattern;

namespace depict {

const unsigned kPlaced = 0x200;
const unsigned kVisited = 0x100;
const unsigned kScratch10 = 0x10;
const double kPi = 3.14159265358979323846;
const double kTwoPi = 2 * kPi;

enum TypeOfFragments {
  FRAG_ATOM = 1,
  FRAG_CHAIN = 4,
  // 10-16, 18 and 20: one large ring drawn from its stored outline
  FRAG_RING = 40,
  FRAG_RING_SYSTEM = 41,
  FRAG_FIXED = 50,
  FRAG_TEMPLATE = 60,
};
bool isBigRing(int type);

// ---- angles, turns and lines ----
double bondLength();
// The direction of (dx, dy); pi/3 for a vector of no length.
double angleOf(double dx, double dy);
double angleFrom(const S_KIV_AT& a, const S_KIV_AT& b);
// Subtracts 2 pi once above 2 pi + 0.0001, adds it once below 0.
double normAngle(double a);
void rotatePoint(double& x, double& y, double cx, double cy, double a);
// The same turn with the angle's cosine and sine known: loops turning
// point after point by one angle take them once.
struct Turn {
  double ca, sa;
  explicit Turn(double a);
  Turn(double c, double s) : ca(c), sa(s) {}
  void apply(double& x, double& y, double cx, double cy) const {
    double dx = x - cx, dy = y - cy;
    x = dx * ca + dy * sa + cx;
    y = -dx * sa + dy * ca + cy;
  }
};
// -1, 0 or +1: the side of P with respect to the line P1 P2.
int sideOf(double px, double py, double x1, double y1, double x2, double y2);
bool segmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// The first run of ring i's atoms that lie in ring j (walked cyclically):
// its length, and its start in ring i in *start; 0 when they share none.
int ringsIntersection(const ChemicalData& c, int i, int j, int* start);

struct DirectionList;
struct MolFragment;

// The bounding box of a fragment's atoms, satellites and bond ends.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(const S_KIV_AT& a) { add(a.x, a.y); }
  void add(float x, float y) {
    x0 = std::min(x0, double(x));
    y0 = std::min(y0, double(y));
    x1 = std::max(x1, double(x));
    y1 = std::max(y1, double(y));
  }
};
Box boxOf(const ChemicalData& c, const MolFragment* f);

// A bond as the crossing tests read it (Depictor::crossings): its atoms,
// its box and, once a bond came near it, its lengthened ends.
struct NearBond {
  int x = 0, y = 0;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool lengthened = false;
  double q[4] = {0, 0, 0, 0};
};

// A leaf atom merged into its fragment, re-placed from its angle to the
// reference bond whenever the fragment is rebuilt.
struct FragmentSatellite {
  int atom = 0;
  int baseAtom = 0;
  int refAtom = -1;
  double angle = 0;
};

// One node of the fragment tree. The template fields are used by
// FRAG_TEMPLATE fragments only. reset() names every field: a new one
// joins it there.
struct MolFragment {
  int firstAtom = 0;
  int baseAtom = 0;
  int state = 0;
  double angle = 0;
  MolFragment* parent = nullptr;
  int type = FRAG_ATOM;
  std::vector<int> atoms;
  std::vector<int> rings;
  float centerX = 0, centerY = 0;
  int weight = 0;
  int level = 0;
  int startState = 0;
  bool isLeaf = true;
  bool needsRebuild = true;
  std::vector<DirectionList*> points;
  std::vector<unsigned long> bonds;
  std::vector<FragmentSatellite> satellites;
  const RingsPattern* pattern = nullptr;
  std::vector<int> ringOrder;
  std::vector<int> atomMap;
  // The crowded atom of a ring system (check_sum_of_angles) and its sum of
  // angles: they follow from the rings alone, so each rebuild of the
  // fragment reads them from its first.
  bool crowdKnown = false;
  int crowdedAtom = -1;
  double crowdedSum = 0;
  // What the clash score read of this fragment at its last evaluation
  // (its atoms, satellites and bonds with their drawn positions), the
  // version of that reading, raised whenever it changed, and the
  // fragment's row in the table of pair scores (evaluate_tree).
  std::vector<uint32_t> scored;
  unsigned scoredVersion = 0;
  int scoreSlot = -1;
  // The same reading laid out for the clash score's loops: the atoms and
  // satellites with their positions, the bonds (NearBond, lengthened once
  // a test needs it) and the box, made again with each new version.
  struct ScoredPoint {
    int atom;
    float x, y;
  };
  std::vector<ScoredPoint> scoredPoints;
  std::vector<NearBond> scoredBonds;
  Box scoredBox;

  // Back to a new fragment's state, keeping the room of its lists.
  void reset();
  void mpoint(const ChemicalData& c);
  void set_mask(ChemicalData& c, unsigned mask) const;
  void clear_mask(ChemicalData& c, unsigned mask) const;
  // Flips the mirror state; false when it came back to startState (and
  // always for a single atom, which has no mirror image).
  bool next_state();
  int has_big_ring(const ChemicalData& c) const;
  float extremum_x(const ChemicalData& c, int mode) const;
  bool holds(int atom) const;
  static unsigned long pack_bond(int a, int b);
  static void unpack_bond(unsigned long bond, int& a, int& b);
};

// A branch point: where children hang on their parent, with the candidate
// directions (relative to the bond atom-refAtom) and the current assignment.
struct DirectionList {
  int atom = 0;
  int refAtom = -1;
  MolFragment* parent = nullptr;
  bool needsReset = true;
  std::vector<double> directions;
  std::vector<MolFragment*> children;
  std::vector<int> assignment;
  // The direction of the bond atom-refAtom at its last reading, and the
  // bits of the two atoms' positions it was read from.
  uint32_t refBits[4] = {0, 0, 0, 0};
  bool refKnown = false;
  double refAngle = 0;

  void reset();  // back to a new point's state, keeping the room of its lists
  int natoms() const;
  bool is_point_placed() const;
  void init_d2s(int value);
};

// Two perceived rings sharing atoms.
struct RingsIntersection {
  int ringA = 0, ringB = 0;
  int startB = 0, startA = 0;
  int shared = 0;
};

Box boxOf(const ChemicalData& c, const MolFragment* f);

typedef std::vector<unsigned char> SectorSet;  // blocked sectors, one entry per sector

// The clash score of an ordered pair of fragments at its last evaluation,
// with the versions of the two fragments' readings it was made from.
struct PairScore {
  unsigned first = 0, second = 0;
  int score = 0;
};

// What a layout hands on to the next one on its thread: the records of
// fragments and branch points, emptied, the table of pair scores and the
// scratch lists of the inner steps. Laying out molecule after molecule
// then allocates only where one outgrows those before it.
struct Workspace {
  std::vector<MolFragment*> spareFragments;
  std::vector<DirectionList*> sparePoints;
  std::vector<RingsIntersection> inter;
  std::vector<MolFragment*> owned;
  std::vector<DirectionList*> points;
  std::vector<PairScore> pairScores;
  int slotRoom = 0;
  double scoredBondLength = 0;
  std::vector<NearBond> nearBonds;       // closeScore
  std::vector<std::vector<int>> chains;  // best_of_chains: one path a depth
  std::vector<int> slotOf;               // make_bond_list: atom -> place in the fragment, -1 outside
  std::vector<int> later;                // make_bond_list: places bonded to one atom
  std::vector<int> match;                // create_fragment
  std::vector<MolFragment*> leaves;      // subjigate_frags
  std::vector<double> leafDirs;          // subjigate_frags
  SectorSet crowd, blocked, ringSectors; // subjigate_frags
  std::vector<double> dirs, absolute;    // init_dirs_list
  SectorSet dirsBlocked;                 // init_dirs_list
  std::vector<int> placedBy, placed;     // place_ring_system
  // The regular polygons of regularPolygon by size, at polygonLength, and
  // the copy a ring placement turns into place.
  std::vector<std::vector<double>> polygonX, polygonY;
  double polygonLength = 0;
  std::vector<double> vx, vy;
  // The rings through each atom, ascending, with the atom's place in
  // each: (ring, place) pairs from ringsFrom[atom] to ringsFrom[atom + 1].
  std::vector<std::pair<int, int>> ringsAt;
  std::vector<int> ringsFrom;
  // The cosines and sines of the angles met last, by the angle's bits:
  // a layout turns its fragments to the same few angles again and again.
  struct SinCos {
    uint64_t bits = 0;
    bool known = false;
    double c = 0, s = 0;
  };
  std::vector<SinCos> sinCos = std::vector<SinCos>(512);
  std::vector<int> flipAtoms;            // flip_close_sides
  std::vector<unsigned char> flipMoves;
  std::vector<std::pair<float, int>> byX;

  Workspace() = default;
  void trim();  // lets go of what only a very large molecule needed
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace();
};

// The layout of one call of nice_formSingleFragment.
class Depictor {
public:
  Depictor(ChemicalData& chem, GVector<RingsPattern>* templates);
  ~Depictor();
  void run(unsigned mask);

  ChemicalData& c;
  GVector<RingsPattern>* templates;  // null or empty: no template matching
  Workspace* w;                       // this thread's, or a private one when that is taken
  std::vector<RingsIntersection>& inter;
  std::vector<MolFragment*>& owned;     // every fragment of the component
  std::vector<DirectionList*>& points;  // every branch point of the component
  int steps = 0;

  // The clash score of each ordered pair of fragments at its last
  // evaluation: a pair neither of whose fragments moved scores as before.
  std::vector<PairScore>& pairScores;  // slot * slotRoom + slot
  int& slotRoom;
  mutable int slotsUsed = 0;
  double& scoredBondLength;

  // std::cos(a) and std::sin(a), from the workspace's table when a was met.
  void cosSin(double a, double& ca, double& sa) const;
  Turn turn(double a) const {
    double ca, sa;
    cosSin(a, ca, sa);
    return Turn(ca, sa);
  }

  // A fragment or branch point of the component, a kept one when there is.
  MolFragment* newFragment();
  DirectionList* newPoint();

  // ---- atoms ----
  S_KIV_AT& at(int i) { return c.atom(i); }
  int nbrCount(int i) const { return c.atom(i).nNbr; }
  int nbrAt(int i, int k) const { return c.atomIndex(c.atom(i).nbr[k]); }
  bool bonded(int a, int b) const;
  bool isH(int i) const { return c.atom(i).element() == 1; }
  bool inRing(int i) const { return c.atom(i).ringSize(0) != 0; }
  int non_hydrogen(int i) const;
  double leafDistance(int i) const;  // 2L/3 for hydrogen, L otherwise

  // ---- ring queries (depictrings.cpp) ----
  const GVector<uint16_t>& ring(int r) const { return c.rings[r]; }
  int ringSize(int r) const { return c.rings[r].size(); }
  void indexRings();  // the rings through each atom, for the two below
  bool ringHolds(int r, int atom) const;
  int atom_pos_in_ring(int r, int atom) const;
  // Shared count of rings p and q; *startInQ the run's start in ring q.
  int intersection(int p, int q, int* startInQ) const;
  bool intersected(int p, int q) const;
  int traverse_direction(int r, int p, int q) const;
  void ringCentre(int r, double& x, double& y) const;
  // The centre of the k atoms of ring r from position start on.
  void runCentre(int r, int start, int k, double& x, double& y) const;

  // ---- fragments (depictfrags.cpp) ----
  MolFragment* create_fragment(int base, int first);
  double best_of_chains(int s, int depth, std::vector<int>& chain);
  void init_ring_system(int r, std::vector<int>& rings, std::vector<int>& atoms);
  void build_tree_frag(std::vector<MolFragment*>& list);
  void form_placed_group(MolFragment* f, unsigned mask);
  void make_bond_list(MolFragment* f);
  bool subjigate_frags(MolFragment* p, int x, std::vector<MolFragment*>& list);
  void distribute_in_range(MolFragment* p, const std::vector<MolFragment*>& leaves, size_t from, size_t to,
                           double s, double w);
  void build_points_list(std::vector<MolFragment*>& list);
  void add_syblings(MolFragment* f, std::vector<MolFragment*>& list);
  int place_weights(MolFragment* f);
  int next_to_base(const MolFragment* f, int atom) const;
  void rebuild_fragment(MolFragment* f);
  void place_chain(double x, double y, double a, MolFragment* f, int sign);
  void translate_group(MolFragment* f, double dx, double dy);
  void rotate_group(MolFragment* f, double cx, double cy, double a, unsigned mask);

  // ---- rings (depictrings.cpp) ----
  void place_ring_system(int base, int sign, MolFragment* f);
  void placeRingAlongDirection(int start, double d, int r, int sign, std::vector<int>& placedBy,
                               const std::vector<int>& atoms);
  bool placeAdjacentRing(int r, int placedRing, std::vector<int>& placed, std::vector<int>& placedBy,
                         const std::vector<int>& atoms);
  void ringSystemExtension(std::vector<int>& placed, std::vector<int>& placedBy, const std::vector<int>& atoms,
                           const std::vector<int>& rings);
  void ringSystemExtension(int from, std::vector<int>& placed, std::vector<int>& placedBy,
                           const std::vector<int>& atoms, const std::vector<int>& rings);
  // The first atom whose rings' angles add up to more than a full turn,
  // with that sum; -1 when none (sum then tells nothing).
  int check_sum_of_angles(const std::vector<int>& atoms, const std::vector<int>& rings, double& sum);
  void place_distorted_rings(double factor, int metal, std::vector<int>& placed, int sign,
                             const std::vector<int>& rings, const std::vector<int>& atoms,
                             std::vector<int>& placedBy);
  bool big_rings_to_ring6(MolFragment* f, std::vector<int>& placed, std::vector<int>& placedBy,
                          const std::vector<int>& atoms);
  void connect2Rings(int placedRing, int r, std::vector<int>& placedBy, const std::vector<int>& atoms);
  void place_big_ring(int r, MolFragment* f);
  void make_3D(const std::vector<int>& rings);
  void make_ring_unmovable(int r, std::vector<int>& placedBy, const std::vector<int>& atoms);
  void putAtom(int atom, double x, double y, int size, std::vector<int>& placedBy,
               const std::vector<int>& atoms);

  // ---- templates (depicttemplates.cpp) ----
  int has_sly_rings(const std::vector<int>& rings, std::vector<int>& match) const;
  bool has_sly_rings(const std::vector<int>& rings, const RingsPattern& p, std::vector<int>& match) const;
  bool build_atoms_relation(MolFragment* f) const;
  void place_sly_rings(int base, MolFragment* f);

  // ---- directions and search (depictsearch.cpp) ----
  void made_list_of_directions(int atom, std::vector<double>& dirs) const;
  void mask_dirs_by_rings(int atom, const std::vector<double>& dirs, SectorSet& blocked) const;
  void mask_dirs_by_subj(int atom, const std::vector<double>& dirs, const MolFragment* f, SectorSet& blocked) const;
  double extremum_sector(const std::vector<double>& dirs, int& sector, int mode, const SectorSet& blocked) const;
  void init_dirs_list(DirectionList* p);
  double absoluteAngle(DirectionList* p, double d) const;
  int preliminary_placing(MolFragment* root);
  int evaluate_tree(const std::vector<MolFragment*>& list, size_t n) const;
  int compare_frags(const MolFragment* f, const MolFragment* g) const;
  int compareClose(const MolFragment* f, const MolFragment* g) const;  // without the distance screen
  int check_frag(const MolFragment* f, const std::vector<MolFragment*>& list) const;
  // The same with the boxes of the list's fragments known (boxes[k] of
  // list[k]; none known when the sizes differ).
  int check_frag(const MolFragment* f, const std::vector<MolFragment*>& list, const std::vector<Box>& boxes) const;
  int check_atom(int atom, const MolFragment* g) const;
  int check_bond(int a, int b, const MolFragment* g) const;
  void readNearBonds(const MolFragment* g) const;  // into nearBonds
  int crossings(int a, int b, std::vector<NearBond>& others) const;
  bool build_nice_form(std::vector<MolFragment*>& list, size_t a, size_t b, int level, std::vector<int>& iv,
                       std::vector<double>& dv, int& best);
  bool point_next_state(DirectionList* p);
  bool reset_state(DirectionList* p);
  void reinit_subtree(MolFragment* f);
  void save_tree_state(const std::vector<MolFragment*>& list, std::vector<int>& iv, std::vector<double>& dv) const;
  void restore_tree_state(std::vector<MolFragment*>& list, const std::vector<int>& iv,
                          const std::vector<double>& dv);
  DirectionList* point_by_frag(const MolFragment* f) const;

  // ---- correction (depictcorrect.cpp) ----
  void post_placing(std::vector<MolFragment*>& list);
  void rotate_subtree(double cx, double cy, double a, MolFragment* f, const std::vector<MolFragment*>& list);
  // Where two atoms not bonded lie closer than half a bond, mirrors a side
  // of a chain bond on the path between them in the bond's line, while a
  // mirror lowers the cost of close pairs and crossing bonds.
  void flip_close_sides(const std::vector<MolFragment*>& list);

private:
  void layoutComponent(unsigned mask, bool first, double& previousRight);
  void clearComponent();
};

}  // namespace depict

#endif
