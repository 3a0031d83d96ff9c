// The contour update shared by the atom spheres (skincontour.cpp) and the
// probe spheres of improper probe positions (skinprobe.cpp): one new
// circle cuts its cap from the current contours in sk.liac/livx/liaccy;
// the rules that differ on a probe sphere are switched by S_SKCUT.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SKINCONTOUR_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SKINCONTOUR_H

struct S_AT_;
struct S_SKARC;
struct S_KOCOCE;

// How one cut runs.
struct S_SKCUT {
  double rr;            // squared radius of the sphere being cut (r^2 or p^2)
  int probe;            // probe sphere: great-circle arcs, shifted orientation
                        // value, no buried exit, [2061]/[2060]/[233]
  int clash2;           // second pass of a clash skin
  const char* name;     // atom named in warnings and capacity messages
  S_AT_* nb;            // neighbour of the arcs made (null on probe spheres)
};

// Cuts the cap of the circle cn (relative to the centre; the cap lies on
// the side of d, the direction towards the cutting sphere; s the circle's
// sign) from the contours. 1: done (also when the circle changed nothing),
// 0: the sphere is wholly buried (atom spheres), -1 after [2057]/[2061] or
// a capacity message.
int skCutContours(const double* cn, const double* d, int s, const S_SKCUT& q);

// The contact circle of the sphere (centre cj, expanded radius Rj; atom j)
// cut from the current atom's contours (sk.A, r, R). Results as above.
int skCutCircle(const double* cj, double Rj, S_AT_* j, S_SKCUT& q);

// Turns every arc of the contours round (orientation, ends, links), so
// that they bound the other side: the clash skin between its passes.
void skInvertContours();

// The probe sphere of a record trimmed by the neighbouring positions
// nb[0..n) (cleaned here): R holds the skinRadius of a1, a2, a3. Results
// as skProbeContour.
int skProbeTrim(S_KOCOCE* record, const double* R, S_KOCOCE** nb, int n);

// A fresh arc record (zeroed) or null after the capacity message.
S_SKARC* skNewArc(const S_SKCUT& q);
// A fresh vertex holding x, or null after the capacity message.
double* skNewVertex(const double* x, const S_SKCUT& q);

// Debug view of the current contours around centre (sphere radius rho;
// probe views draw every arc with step sign 1), then asks question.
void skDrawContours(const double* centre, double rho, int probe, const char* question);

#endif
