// The atomic density model: the two-Gaussian profile of an atom with its
// cut-off, the exponent table of the inner loops, the submap frame of a map
// header, the walk over an atom's symmetry and whole-cell images, and the
// model map (clMap). Make map, the smoothing resampler and the density-fit
// terms share them.
#ifndef VKB_ENGINE_MAPS_DENSITYMODEL_H
#define VKB_ENGINE_MAPS_DENSITYMODEL_H

struct S_AT_;
typedef S_AT_ S_AT;

enum { DENS_EXP = 8192, DENS_ROWS = 9, DENS_ROW_C = 2 };

// exp(-t/1024) between i and i + 1 is densTex[i] - t densVex[i] (i the
// integer part of t); filled by initTableExp.
extern double densVex[DENS_EXP];
extern double densTex[DENS_EXP];
// Fills the exponent table once per process (" Info> exponent table
// initialized" under l_bug).
void initTableExp();

// The element row of the atom (0 h ... 8 Ba; unknown codes the Ba row
// after [3030]) and its cut-off radius R; R is -1 for a virtual atom. May
// lower densityCutoff ([3031]).
int defrad(const S_AT* a, int* row, double* R);
// The cut-off radius of element row `row` for B-factor B (addBfactor is
// added), with the cached exponent limit; used by defrad and by probes.
double densityRadius(int row, double B);

// One atom's (or probe's) density profile.
struct S_DPROF {
  double A[2];     // heights q a_i w_i^(3/2)
  double k[2];     // steepness pi w_i (per squared Angstrom)
  double rho2[2];  // squared cut-off of each Gaussian
  double T[2];     // 1024 k_i rho2_i
  double tail[2];  // exp(-(T_i - 2048)/1024): the parabola's height factor
  double reach;    // R' = sqrt(rho2[0]): the radius that finds grid points
};
// The profile of element row `row` with widths b_i + Bw and occupancy occ
// (not positive: 1), cut at radius R (from defrad or densityRadius).
void densityProfile(int row, double Bw, double occ, double R, S_DPROF* p);

// E_i (table or parabolic tail, 0 at or beyond the cut-off) and, when dE
// is given, E_i' (the derivative factor of the density-fit gradient) of
// both Gaussians at squared distance r2; the caller forms A_i E_i.
inline void densityTerms(const S_DPROF& p, double r2, double* E, double* dE) {
  for (int i = 0; i < 2; i++) {
    double e = 0, d = 0;
    if (r2 < p.rho2[i]) {
      const double t = 1024 * p.k[i] * r2, T = p.T[i];
      if (t < T - 2048) {
        const int j = static_cast<int>(t);
        e = d = densTex[j] - t * densVex[j];
      } else {
        e = p.tail[i] * (t - T) * (t - T) / 4194304.0;
        d = p.tail[i] * (T - t) / 2048.0;
      }
    }
    E[i] = e;
    if (dE) dE[i] = d;
  }
}

// The frame of a submap: what the walkers need of a map header.
struct S_DFRAME {
  int count[3];          // submap points along x, y, z
  int start[3];          // grid index of the first point along x, y, z
  long long stride[3];   // storage stride (in values) along x, y, z
  int N[3];              // grid intervals NX, NY, NZ along a, b, c
  double lo[3], hi[3];   // fractional coordinates of the first and last point
  double G[3][3];        // metric: squared distance = d^T G d (fractional d)
  double F[3][3];        // fractionalisation (Cartesian to fractional)
  double half[3];        // search half-widths per Angstrom of reach along x, y, z
  double zfactor2;       // mapResolutionFactorZ squared (1 by default)
  int nops;              // operators of the group, the identity first
  const double* ops;     // 12 doubles per operator (Nsym's buffer)
};

// The space group of a map by the map rule: ISPG when set (it becomes
// defSymGroup), else defSymGroup (stored into ISPG).
int mapSpaceGroup(void* header);
// The frame of a map header with the operators of setting `group`: 1, or 0
// after "[orderMsg] strange sectioning order (supposed to be like ZYX or
// YXZ )" or "[cellMsg] 3 crystallographic axes in plane", or silently when
// the setting has no operators.
int densityFrame(const void* header, int group, S_DFRAME* f, int orderMsg, int cellMsg);

// Visits, for operator `op` (12 doubles) applied to fractional point x,
// every whole-cell image that reaches the submap and every submap point
// within p.reach of it: visit(index, r2, dx, dy, dz) with the storage index
// in the layer, the squared distance and the fractional displacement from
// the image to the point. firstOnly stops after the first image. Returns
// the number of images walked. The body is in densitywalk.h.
template <class Visit>
int densityImages(const S_DFRAME& f, const double* op, const double* x, const S_DPROF& p, int firstOnly,
                  Visit&& visit);

// Whether atom a enters a model map: marked with bit, not virtual, and
// heavy unless hydrogens count (l_xrUseHydrogen).
bool densityAtom(const S_AT* a, unsigned bit, bool hydrogens);
// Atom a's profile (its B-factor plus addBfactor, its occupancy, radius R
// of element row `row`) and its fractional coordinates x in frame f.
void densityAtomProfile(const S_DFRAME& f, const S_AT* a, int row, double R, S_DPROF* p, double* x);

// The model density of the current object's atoms marked in selection
// slot `slot` on the grid of the map header (NC x NR x NS floats into
// grid). 1, or 0 after [2764], [3037], [3039], [3040] (or silently without
// operators, or when an interrupt, polled per residue, stops it).
int clMap(void* header, int slot, float* grid);

#endif
