// Values of pair-distance sets: the angle and dihedral of points, the
// bonded order of three or four atoms, the value of a pair from its
// resolved atoms and the text of its value label from the cached points.
#include "engine/objects/model/pairgeom.h"

#include <cmath>
#include <cstdio>

#include "engine/objects/commands/bondtype.h"  // isBond
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/nametable.h"  // settingText

namespace pairgeom {

// The smallest normal float: what an angle of 0 comes out as, so that a
// straight angle still reads as computed.
const double kTiny = 1.1754943508222875e-32;
const double kDegrees = 57.29577951308232;

void sub(const double* a, const double* b, double* out) {
  for (int k = 0; k < 3; k++) out[k] = a[k] - b[k];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double distance(const double* a, const double* b) {
  double d[3];
  sub(a, b, d);
  return std::sqrt(dot(d, d));
}

void atomPoint(const S_AT_* a, double* p) {
  p[0] = a->x;
  p[1] = a->y;
  p[2] = a->z;
}

// Turns the result of isBond into a strict bool, so that the dihedral code can add these values up
// as bond counts.
bool bonded(const S_AT_* a, const S_AT_* b) { return isBond(a, b) != 0; }

// Where a reference stands for the value: its resolved atom, or the point
// of a fixed reference; false for an unresolved atom reference.
bool referencePoint(const AtomDescr& d, double* p) {
  // An atom reference is read from the live atom, not from its stored xyz. Only index -1 carries a
  // point of its own, so other negative indices yield none.
  if (d.obIndex >= 0) {
    if (!d.atom) return false;
    atomPoint(d.atom, p);
    return true;
  }
  if (d.obIndex != -1) return false;
  for (int k = 0; k < 3; k++) p[k] = d.xyz[k];
  return true;
}

}  // namespace pairgeom

bool calcAngle(const double* p1, const double* p2, const double* p3, double* angle) {
  using namespace pairgeom;
  double w1[3], w3[3];
  sub(p1, p2, w1);
  sub(p3, p2, w3);
  const double n = std::sqrt(dot(w1, w1)) * std::sqrt(dot(w3, w3));
  // A zero-length arm fails here, before the division. A NaN length passes on purpose, so NaN
  // coordinates give a NaN angle and a true result.
  if (!(n > 0) && !std::isnan(n)) return false;
  // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN, so both ends
  // are clamped.
  const double c = dot(w1, w3) / n;
  *angle = c <= -1 ? M_PI : c >= 1 ? kTiny : std::acos(c);
  return true;
}

bool calcDihedralAngle(const double* p1, const double* p2, const double* p3, const double* p4,
                       double* angle) {
  using namespace pairgeom;
  double b1[3], b2[3], b3[3], m[3], n[3];
  sub(p1, p2, b1);
  sub(p2, p3, b2);
  sub(p4, p3, b3);
  // m and n are the normals of the planes p1-p2-p3 and p2-p3-p4, and the angle between them is the
  // unsigned dihedral. With p1 (1,0,0), p2 (0,0,0), p3 (0,0,1) and p4 (0,1,1), m is (0,1,0) and n
  // is (-1,0,0), so u is 0 and the result is 90 degrees.
  cross(b1, b2, m);
  cross(b3, b2, n);
  const double D = dot(n, n) * dot(m, m);
  const double u = dot(n, m);
  double a;
  // D cannot be less than u squared except by rounding. Equality means parallel normals, a flat
  // cis or trans arrangement, or a normal that vanished.
  if (D > u * u) {
    a = std::acos(u / std::sqrt(D));
  } else {
    a = u < 0 ? M_PI : kTiny;
    // Three successive points on one line make a normal zero and leave the dihedral undefined;
    // angle is then not written.
    if (D < kTiny) return false;
  }
  // The side of the first plane on which p4 lies gives the sign. In the example above the product
  // is 1 and the angle stays positive; p4 at (0,-1,1) makes it -90 degrees.
  if (dot(m, b3) < 0) a = -a;
  *angle = a;
  return true;
}

// Finds which atom is the vertex by testing the bonds, unless ordered says that the atoms already
// stand in sequence. In a ring of three the first test wins and atom 1 is the vertex.
bool AtomPair::calcBondedPlanarAngle(S_AT_* const* atoms, double* angle, int* order, bool ordered) {
  using namespace pairgeom;
  if (!atoms || !atoms[0] || !atoms[1] || !atoms[2]) return false;
  int o[3];
  auto set = [&](int a, int b, int c) { o[0] = a, o[1] = b, o[2] = c; };
  if (ordered || (bonded(atoms[0], atoms[1]) && bonded(atoms[1], atoms[2])))
    set(0, 1, 2);
  else if (bonded(atoms[1], atoms[2]) && bonded(atoms[2], atoms[0]))
    set(1, 2, 0);
  else if (bonded(atoms[2], atoms[0]) && bonded(atoms[0], atoms[1]))
    set(2, 0, 1);
  else
    return false;
  // Filled before the angle is computed, so the order is written even when coinciding atoms make
  // the call return false.
  if (order)
    for (int k = 0; k < 3; k++) order[k] = o[k];
  double p[3][3];
  for (int k = 0; k < 3; k++) atomPoint(atoms[o[k]], p[k]);
  double a = 0;
  if (!calcAngle(p[0], p[1], p[2], &a)) return false;
  if (angle) *angle = a;
  return true;
}

bool AtomPair::calcBondedDihedralAngle(S_AT_* const* atoms, double* angle, int* order, bool ordered) {
  using namespace pairgeom;
  if (!atoms || !atoms[0] || !atoms[1] || !atoms[2] || !atoms[3]) return false;
  int o[4] = {0, 1, 2, 3};
  if (!ordered) {
    const bool b01 = bonded(atoms[0], atoms[1]), b02 = bonded(atoms[0], atoms[2]);
    const bool b03 = bonded(atoms[0], atoms[3]), b12 = bonded(atoms[1], atoms[2]);
    const bool b13 = bonded(atoms[1], atoms[3]), b23 = bonded(atoms[2], atoms[3]);
    // Four atoms need at least three bonds to be joined in a chain.
    if (b01 + b02 + b03 + b12 + b13 + b23 < 3) return false;
    const int d0 = b01 + b02 + b03, d1 = b01 + b12 + b13, d2 = b02 + b12 + b23, d3 = b03 + b13 + b23;
    // The two atoms of degree one are the ends of the chain; the middle
    // two follow the bond from the first end.
    auto set = [&](int a, int b, int c, int d) { o[0] = a, o[1] = b, o[2] = c, o[3] = d; };
    // For bonds 2-0, 0-3 and 3-1, atoms 1 and 2 have degree one and the order becomes 1, 3, 0, 2.
    // Three atoms bonded to one hub also match, with the hub placed second, which measures an
    // improper dihedral. Where fewer than two atoms have degree one, as in a ring of four, the
    // given order stays.
    if (d0 == 1 && d3 == 1)
      b01 ? set(0, 1, 2, 3) : set(0, 2, 1, 3);
    else if (d0 == 1 && d1 == 1)
      b02 ? set(0, 2, 3, 1) : set(0, 3, 2, 1);
    else if (d2 == 1 && d0 == 1)
      b01 ? set(0, 1, 3, 2) : set(0, 3, 1, 2);
    else if (d2 == 1 && d1 == 1)
      b01 ? set(1, 0, 3, 2) : set(1, 3, 0, 2);
    else if (d3 == 1 && d1 == 1)
      b01 ? set(1, 0, 2, 3) : set(1, 2, 0, 3);
    else if (d2 == 1 && d3 == 1)
      b12 ? set(2, 1, 0, 3) : set(2, 0, 1, 3);
  }
  if (order)
    for (int k = 0; k < 4; k++) order[k] = o[k];
  double p[4][3];
  for (int k = 0; k < 4; k++) atomPoint(atoms[o[k]], p[k]);
  double a = 0;
  if (!calcDihedralAngle(p[0], p[1], p[2], p[3], &a)) return false;
  if (angle) *angle = a;
  return true;
}

// The number of atoms, not the kind of the set, decides what is measured: two give a distance,
// three or four an angle in degrees. A pair that cannot be measured returns 0.
double AtomPair::value() const {
  using namespace pairgeom;
  const int n = atoms.size();
  if (n == 2) {
    double a[3], b[3];
    if (!referencePoint(atoms[0], a) || !referencePoint(atoms[1], b)) return 0;
    return distance(a, b);
  }
  if (n != 3 && n != 4) return 0;
  S_AT_* at[4] = {nullptr, nullptr, nullptr, nullptr};
  // Fixed points become null here, so an angle or dihedral with one of them yields 0, while a
  // distance accepts them.
  for (int k = 0; k < n; k++) at[k] = atoms[k].obIndex >= 0 ? atoms[k].atom : nullptr;
  double angle = 0;
  // Three atoms are taken in stored order, with the second as vertex; four are put in bonded order
  // first and must therefore be bonded.
  const bool ok = n == 3 ? calcBondedPlanarAngle(at, &angle, nullptr, true)
                         : calcBondedDihedralAngle(at, &angle, nullptr, false);
  return ok ? angle * kDegrees : 0;
}

double AtomPair::planarAngleArcRadius(const double* w1, const double* w2) {
  using namespace pairgeom;
  const double a = std::sqrt(dot(w1, w1)), b = std::sqrt(dot(w2, w2));
  // A fifth of the shorter arm, kept between 0.3 and 0.6: arms of 2 and 4 give 0.4, arms of 5 give
  // 0.6. The sum is tested because a comparison with NaN is false and could pick the other arm.
  double r = std::isnan(a + b) ? NAN : 0.2 * (a < b ? a : b);
  if (!(r <= 0.6)) r = 0.6;  // a NaN too
  return r < 0.3 ? 0.3 : r;
}

KivString AtomPair::getBondLabel(int kind) const {
  using namespace pairgeom;
  const char* format = settingText("GRAPHICS.distanceLabelFormat");
  if (!format || !*format) format = "%.1f";
  const int n = atoms.size();
  const double* p[4] = {};
  // Labels use the stored points and the stored order, without resolving atoms or testing bonds,
  // so those points must be current. Entries past the atom count stay null, hence the count check
  // in each case below.
  for (int k = 0; k < n && k < 4; k++) p[k] = atoms[k].xyz;
  switch (kind) {
    case ADIST_DISTANCE:
    case ADIST_HBOND:
      if (n < 2) return KivString();
      return ftoa(distance(p[0], p[1]), format);
    case ADIST_ANGLE: {
      double a = 0;
      if (n < 3 || !calcAngle(p[0], p[1], p[2], &a)) return KivString();
      return ftoa(a * kDegrees, format);
    }
    case ADIST_TORSION: {
      double a = 0;
      if (n < 4 || !calcDihedralAngle(p[0], p[1], p[2], p[3], &a)) return KivString();
      return ftoa(a * kDegrees, format);
    }
    case ADIST_DRESTRAINT: {
      if (n < 2) return KivString();
      const double d = distance(p[0], p[1]);
      char text[1024];  // the widest double and two floats in %f fit
      // A lower bound of zero or less prints as a bare "0.": distance 3.456 with bounds 0 and 5
      // gives "3.46 0.:5.0", and with a lower bound of 1.8 "3.46 1.8:5.0". NaN takes the first
      // form so that it shows.
      if (lowerBound > 1.1754944e-38f || std::isnan(lowerBound))
        std::snprintf(text, sizeof text, "%.2f %.1f:%.1f", d, static_cast<double>(lowerBound),
                      static_cast<double>(upperBound));
      else
        std::snprintf(text, sizeof text, "%.2f 0.:%.1f", d, static_cast<double>(upperBound));
      KivString s(text);
      // Weights 0 and 1 add nothing to the label; 2.5 appends " w2.5".
      if (weight != 0 && weight != 1) {
        std::snprintf(text, sizeof text, " w%.1f", static_cast<double>(weight));
        s += text;
      }
      return s;
    }
    default:
      return KivString();
  }
}
