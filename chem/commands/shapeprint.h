// Shape fingerprint of atom selections (make print): a histogram of the
// distances between pairs of reference atoms in three sections by what
// the straight path between them crosses: the molecular volume (or
// overlapping spheres), solvent only, or the molecular surface.
#ifndef VKB_CHEM_COMMANDS_SHAPEPRINT_H
#define VKB_CHEM_COMMANDS_SHAPEPRINT_H

template <class T>
class NumVector;

// Flag of calcShapeFingerprintFromAtoms asking for the report line.
constexpr unsigned long long SHAPE_FP_REPORT = 1ULL << 56;
// Flag of pushToFp: the value is a distance already, not its square.
constexpr unsigned long long SHAPE_FP_DISTANCE = 0x400;

// make print <as_1> [<as_2>] [<r_min> <r_max> <r_step>]: 1, or 0 after an
// error.
int vkShapeFingerprint();

// The fingerprint of 3 b doubles, b = floor((rMax - rMin) / rStep), of the
// reference atoms (slot refSlot) in the volume of the atoms of volSlot
// (-1 stands for slot 0) with their radii plus probe; null for
// rStep <= 1e-10.
NumVector<double> calcShapeFingerprintFromAtoms(int refSlot, int volSlot, unsigned long long flags, double rMin,
                                                double rMax, double rStep, double probe);
// Counts every pair of the n reference points (indices into the nv volume
// points) into fp; returns the number of pairs counted.
int shapeFingerprint(const double* X, const double* Y, const double* Z, const double* R, int nv, const int* ref,
                     int n, double rMin, double rMax, double rStep, double* fp, int fpLength,
                     unsigned long long flags);
// 0: the path from b to a is buried (or the spheres overlap), 1: it runs
// through solvent, 2: it crosses the surface; d is the distance of a and b.
int distanceType(int a, int b, const double* X, const double* Y, const double* Z, const double* R, double d,
                 double step, int nv);
// The point lies strictly inside one of the nv spheres.
bool isPointBuried(double x, double y, double z, const double* X, const double* Y, const double* Z,
                   const double* R, int nv);
// Adds 1 to the bin of value in the section of type; never outside fp.
void pushToFp(double value, double rMin, double rStep, int type, double* fp, int fpLength, unsigned long long flags);

#endif
