// make print: the shape fingerprint. Pairs of reference atoms are binned
// by the square root of their distance, in the section that the test
// points along their connecting segment give: all buried, all in solvent,
// or mixed.
#include "chem/commands/shapeprint.h"

#include <cmath>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace shapeprint {

// Turns atom selections into a three-part histogram of pair distances. The command handler reads
// two slots and a range, the selected atoms are copied into flat arrays, and the reference atoms
// become indices into those arrays. For each pair in range, points along the connecting segment
// are tested against the spheres, and the outcome picks the section that gets the count. The
// numeric functions take plain arrays and use the shell only for the trace setting and its output.
const char kSyntax[] = "Syntax:\n  make print <as_1> [<as_2>] [<r_min> <r_max> <r_step>]\n";

// Parallel arrays with one entry per volume atom; ref holds positions in them, so a reference atom
// has no coordinates of its own.
struct Points {
  std::vector<double> x, y, z, r;
  std::vector<int> ref;
};

// A reference atom counts only if it is also in the volume selection, because the volume test
// comes first. A negative slot reads slot 0.
Points collect(int refSlot, int volSlot, double probe) {
  const uint32_t vol = slotBit(volSlot < 0 ? 0 : volSlot);
  const uint32_t ref = slotBit(refSlot < 0 ? 0 : refSlot);
  Points p;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & vol)) continue;
    forChainAtoms(ob, [&](S_AT* a) {
      if (!(a->selMask & vol) || isVirtual(a)) return;
      // The index is taken before the coordinates are pushed, so it equals the position this atom
      // is about to get.
      if (a->selMask & ref) p.ref.push_back(static_cast<int>(p.x.size()));
      p.x.push_back(a->x);
      p.y.push_back(a->y);
      p.z.push_back(a->z);
      p.r.push_back(vdwRadius(a) + probe);
    });
  }
  return p;
}

}  // namespace shapeprint

bool isPointBuried(double x, double y, double z, const double* X, const double* Y, const double* Z, const double* R,
                   int nv) {
  for (int i = 0; i < nv; i++) {
    const double dx = x - X[i], dy = y - Y[i], dz = z - Z[i];
    if (R[i] * R[i] > dx * dx + dy * dy + dz * dz) return true;
  }
  return false;
}

int distanceType(int a, int b, const double* X, const double* Y, const double* Z, const double* R, double d,
                 double step, int nv) {
  // With d = 10, both radii 3.1 and step 1, the gap of 3.8 gives n = 3 and four samples.
  // Truncation is toward zero, so spheres overlapping by less than one step still get one sample,
  // at the midpoint; a deeper overlap gives none and stays type 0.
  const int n = static_cast<int>((d - R[a] - R[b]) / step);
  const int points = n + 1;
  const bool trace = settingOn("l_bug");
  if (trace) wrou("di=%.1f i,j %d %d ri=%.1f rj=%.1f nn=%d ", d, a, b, R[a], R[b], points);
  int type = 0;
  if (points > 0 && d > 0) {
    bool first = true, previous = false;
    type = -1;
    for (int i = 0; i < points && type < 0; i++) {
      // h is the weight of atom a, so sampling starts near b. The leftover length is split between
      // both ends: for d = 10 and n = 3 the samples lie 3.5, 4.5, 5.5 and 6.5 from b.
      const double h = (i * step + (d - n * step) / 2) / d;
      const bool buried = isPointBuried(h * X[a] + (1 - h) * X[b], h * Y[a] + (1 - h) * Y[b],
                                        h * Z[a] + (1 - h) * Z[b], X, Y, Z, R, nv);
      if (trace) wrou("%c", buried ? 'b' : 'w');
      // One change between neighbouring samples settles type 2, and the loop condition then ends
      // the sampling.
      if (!first && buried != previous) type = 2;
      first = false;
      previous = buried;
    }
    if (type < 0) type = previous ? 0 : 1;
  }
  if (trace) wrou("\n");
  return type;
}

void pushToFp(double value, double rMin, double rStep, int type, double* fp, int fpLength, unsigned long long flags) {
  const int section = fpLength / 3;
  // A range shorter than one step gives an empty fp; such pairs are dropped here, though the
  // caller still counts them.
  if (!fp || section <= 0 || type < 0 || type > 2 || rStep <= 0) return;
  const double v = (flags & SHAPE_FP_DISTANCE) ? value : std::sqrt(value);
  // For a distance of 6.25, rMin 1 and rStep 0.2, the root 2.5 falls in bin 7. With 45 bins per
  // section and type 1 that is element 52.
  int bin = static_cast<int>((v - rMin) / rStep);
  // The upper bound of the range itself belongs to the last bin.
  if (bin >= section) bin = section - 1;
  if (bin < 0) return;
  fp[type * section + bin] += 1;
}

int shapeFingerprint(const double* X, const double* Y, const double* Z, const double* R, int nv, const int* ref,
                     int n, double rMin, double rMax, double rStep, double* fp, int fpLength,
                     unsigned long long flags) {
  // u below is a squared distance while the range applies to the root of the distance, hence the
  // fourth powers: 1 to 10 accepts distances above 1 and up to 100.
  const double low = rMin * rMin * rMin * rMin, high = rMax * rMax * rMax * rMax;
  int pairs = 0;
  for (int p = 0; p < n; p++)
    for (int q = p + 1; q < n; q++) {
      const int a = ref[p], b = ref[q];
      const double dx = X[a] - X[b], dy = Y[a] - Y[b], dz = Z[a] - Z[b];
      const double u = dx * dx + dy * dy + dz * dz;
      if (!(u > low && u <= high)) continue;
      const double d = std::sqrt(u);
      // The path is sampled every 1.0 whatever the bin width rStep is.
      const int type = distanceType(a, b, X, Y, Z, R, d, 1.0, nv);
      pushToFp(d, rMin, rStep, type, fp, fpLength, flags);
      pairs++;
    }
  return pairs;
}

NumVector<double> calcShapeFingerprintFromAtoms(int refSlot, int volSlot, unsigned long long flags, double rMin,
                                                double rMax, double rStep, double probe) {
  if (rStep <= 1e-10) return NumVector<double>();
  const shapeprint::Points p = shapeprint::collect(refSlot, volSlot, probe);
  // A partial step at the top gets no bin: 1 to 2 by 0.3 gives three bins, and a root of 1.95 is
  // counted in the last one.
  const int bins = static_cast<int>(std::floor((rMax - rMin) / rStep));
  const int length = 3 * (bins > 0 ? bins : 0);
  std::vector<double> fp(static_cast<size_t>(length), 0.0);
  const int nv = static_cast<int>(p.x.size()), nr = static_cast<int>(p.ref.size());
  const int pairs = shapeFingerprint(p.x.data(), p.y.data(), p.z.data(), p.r.data(), nv, p.ref.data(), nr, rMin,
                                     rMax, rStep, fp.data(), length, 0);
  if (flags & SHAPE_FP_REPORT)
    wrou(" Info> %d ref. points, %d volume points, %d pairs, %d fp, mi=%.1f,mx=%.1f,sp=%.1f\n", nr, nv, pairs,
         length, rMin, rMax, rStep);
  NumVector<double> out(length, 0.0);
  if (length) out.setMid(0, length, fp.data());
  return out;
}

int vkShapeFingerprint() {
  using shapeprint::kSyntax;
  if (gecmop(cm_help)) return wrou("%s\n", kSyntax), 1;
  const int refSlot = gecmsl(-1);
  const int volSlot = refSlot >= 0 ? gecmsl(-1) : -1;
  const double rMin = gecmdb(1), rMax = gecmdb(10), rStep = gecmdb(0.2);
  // Equal limits pass this test and lead to an empty fingerprint.
  if (rMin <= 0 || rMax <= 0 || rMax < rMin || rStep <= 0) return wrer(" %s", kSyntax);
  const bool info = settingOn("l_info");
  const NumVector<double> fp = calcShapeFingerprintFromAtoms(refSlot, volSlot, info ? SHAPE_FP_REPORT : 0, rMin,
                                                             rMax, rStep, settingReal("waterRadius", 1.4));
  if (info) wrou("%s\n", fp.join("{", ",", "}").c_str());
  return 1;
}
