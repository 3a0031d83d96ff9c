// Terms that depend on how deeply each atom is buried, evaluated once per
// conformation: the solvent-accessible surface per atom by counting the
// free points of a dot sphere (vksfac: the surface term sf and the side
// chain entropy term en), and the MIMEL electrostatics (clMimel: Coulomb
// plus a reaction-field correction by depth in the molecule's equivalent
// sphere). Both measure the current object; the dot counting they share is
// declared at the end.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_SURFACE_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_SURFACE_H

#include <vector>

struct S_AT_;

// Option bit of vksfac: the preparation before a minimisation (each
// measured atom's B-factor receives its surface energy).
const unsigned long long SF_PREPARE = 1ull << 58;

// Accessible surface of the atoms of slot1 of the current object, covered
// by the atoms of slot2: each atom's area (or relative accessibility) into
// its area field, each residue's sum into the residue's area, the sf and
// en terms into the energy-term table, the sum of the atoms' values into
// *total. The option word "margin" of the current command shrinks every
// sphere by its value. 1, or 0 after the error (the terms keep their
// previous values).
int vksfac(int slot1, int slot2, double* total, unsigned long long options);

// MIMEL electrostatics of the charged atoms of slot1 of the current
// object, the depths measured against the atoms of slot2: sets el, the
// shell's elcoul, elcross and elself and r_out (= elcross + elself).
// 1, or 0 after the error.
int clMimel(int slot1, int slot2);
// The line " MimelCoulomb = ...  MimelSelfEnergy = ...  MimelCrossEnergy
// = ..." of the last clMimel.
void wrMimelEnergies();

// The surface energy density of an atom under the membrane described by
// TOOLS.membrane: a mix of its hydration type's membrane and water
// densities by where the atom lies; 0 for a null atom.
double calcEyTyMembrane(const S_AT_* atom);

// ---- dot counting shared by the two terms

// Hydration radii of one call and the atoms around which the spheres lie.
struct S_SFPREP {
  std::vector<double> rw, rw2;  // per hydration type: radius + probe, squared
  std::vector<S_AT_*> big;      // atoms whose rw exceeds SF_BIG_RADIUS
  double maxRa = 0;             // largest heavy-atom radius of the other atoms
  int nTyped = 0;               // atoms with a hydration type
  double charge = 0;            // sum of the charges of all atoms
};

// Radius above which an atom is kept out of the cell grid, and the most
// such atoms one call takes.
const double SF_BIG_RADIUS = 4.5;
enum { SF_MAX_BIG = 300 };

// The hydration type of an atom, 0 when it has none.
int sfType(const S_AT_* atom);

// Fills prep for the current object with spheres rw = ra + prob - margin:
// big atoms are reported with the warning number warnNumber (when their
// solvation density is not 0) and too many of them fail with errorNumber.
// 1, or 0 after the error.
int sfPrepare(S_SFPREP& prep, double margin, int warnNumber, int errorNumber);

// The free points of spheres of the current object's atoms, covered by the
// atoms with a hydration type of one slot; near neighbours are an atom's
// bonded atoms (and, with withEx13, its 1-3 partners).
class VekDotCounter {
public:
  // Points of dot-sphere level: min(surfaceAccuracy - 1, 7), 0 at most.
  // edge: the cell edge of the grid of covering atoms.
  VekDotCounter(const S_SFPREP& prep, int coverSlot, double edge, bool withEx13, int maxNeighbours,
                int denseErrorNumber);
  // 1 once the dot sphere and the grid are ready; 0 after the error.
  int ready() const { return ready_; }
  int points() const { return nPoints_; }
  // Counts the free points of the sphere of radius s around atom i:
  // *nearCovered (when not null) receives the points that its near
  // neighbours cover. 1, or 0 after the too-dense error.
  int count(const S_AT_* i, double s, int* free, int* nearCovered);

private:
  struct Cover {
    float x, y, z, t;  // neighbour minus centre; covered when u . (x, y, z) > t
  };
  bool add(const S_AT_* j, double s, const S_AT_* i);
  const S_SFPREP& prep_;
  unsigned coverBit_;
  bool ex13_;
  int maxNeighbours_, denseError_;
  int ready_ = 0;
  const float* sphere_ = nullptr;
  int nPoints_ = 0;
  // the cell grid of the covering atoms that are not big
  double lo_[3] = {0, 0, 0}, edge_ = 1, maxRw_ = 0;
  long long n_[3] = {1, 1, 1};
  std::vector<int> start_;
  std::vector<const S_AT_*> cellAtoms_;
  // one atom's neighbours: the near ones first
  std::vector<Cover> cover_;
  std::vector<const S_AT_*> listed_;
  int nNear_ = 0;
  bool buried_ = false;
};

#endif
