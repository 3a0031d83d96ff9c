// Loop closure by minimum-change torsion corrections, Monte Carlo
// refinement of a loop in its box map, the loop energies and the small
// operations that save, restore and re-place loop atoms.
#ifndef VKB_ENGINE_OBJECTS_BUILD_LOOPCLOSE_H
#define VKB_ENGINE_OBJECTS_BUILD_LOOPCLOSE_H

struct S_AT_;

// One closure constraint: the distance of two atoms and its target.
struct S_LPCON {
  S_AT_* ata;
  S_AT_* atb;
  double dist;
  double targ;
};

// One varied torsion of a closure.
struct S_LPDER {
  S_AT_* at;
  double dd[5];   // derivative of each constraint's distance
  double tor0;    // torsion at the start (radians)
  double wt;      // weight
};

enum { LPCON_MAX = 5 };

// Appends a constraint with the current distance of the two atoms.
void MakeConstr(S_AT_* a, S_AT_* b, double target);
// 1 when a constraint is off by more than 0.01 A.
int NotGoodEnough();
// Distance of p from the line through a and b.
double polidi(S_AT_* p, S_AT_* a, S_AT_* b);
// m (n x n, row major) times v: a new vector the caller frees.
double* MaVe(int n, float** m, const double* v);
// One corrective step of the closure.
void Solve();
// Closes the chain in front of end (stopping at stop); 1 closed, 0 not,
// -1 after an error (loop longer than LOOP_MAX_ATOMS torsions).
int StickLoop(S_AT_* stop, S_AT_* end);

double rTors(S_AT_* a);
double Tors(S_AT_* a);
void AllTors();
void vkcoatl(S_AT_* a);
// Save buffers hold LOOP_MAX_ATOMS entries of six doubles; a loop with
// more backbone atoms is refused (-1 after a message), else the count.
int SaveAtoms(S_AT_* atin, S_AT_* end, double (*buf)[6]);
int RestAtoms(S_AT_* atin, S_AT_* end, double (*buf)[6]);
int AddAtoms(S_AT_* atin, S_AT_* end);
void AdjustO(S_AT_* o);
int ReStGeom();
double LoEn();
int LoopAtomSel(S_AT_* end, S_AT_* atin);
int PhiAtomSel(S_AT_* a);
int PsiAtomSel(S_AT_* a);
double LoopEnEst(S_AT_* end, S_AT_* atin);
int ShakeLoop(int loop, int steps);
int LoopEnergy_MC();

// Access for tests and the search: the constraints and torsion rows of
// the last closure.
S_LPCON* loopConstraints(int* n);
S_LPDER* loopTorsionRows(int* n);

#endif
