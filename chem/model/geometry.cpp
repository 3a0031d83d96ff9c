// The coordinate geometry of a depiction: 2D and 3D transforms that move the
// sketch texts with the atoms, mirroring and bond-length scaling, the
// bounding box (atoms, attachment-point marks, texts), the mean bond length,
// flat conformations, the orientation that best fills a box, and the small
// queries (closest atom, clashes, rotatable bonds, the preferred direction).
#include <cfloat>
#include <cmath>

#include "chem/model/chemdata.h"

namespace geometry_cpp {

// Moves and measures a chemical whose atoms carry two coordinate sets, the main (x, y, z) and a
// flat (x2, y2); the alt argument picks the second. The transforms rewrite atoms in place and
// share one stored box, minX to maxZ, which translate shifts and the matrix transforms measure
// afresh. Mirroring and scaling go through applyMtx, while rotateToBestFit chains translations and
// turns and reads the box after each turn to score it. bondLength feeds both the scaling and the
// length of the attachment-point marks that widen the box.
const double kPi = 3.14159265358979323846;

double len3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// The mean (x, y) of the atoms, or of (x2, y2) with alt.
void meanPosition(const ChemicalData* c, bool alt, double& cx, double& cy) {
  double sx = 0, sy = 0;
  int n = c->nAtoms();
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c->atom(i);
    sx += alt ? a.x2 : a.x;
    sy += alt ? a.y2 : a.y;
  }
  // No atoms gives (0, 0) instead of a division by zero.
  cx = n ? sx / n : 0;
  cy = n ? sy / n : 0;
}

// Turns the drawing by the angle (cos c, sin s) about its mean atom position.
void turnAboutMean(ChemicalData* d, double c, double s, bool alt) {
  double cx, cy;
  meanPosition(d, alt, cx, cy);
  d->translate(-cx, -cy, 0, alt);
  // The point (1, 0) goes to (c, s), so a positive angle turns from the x axis towards the y axis.
  // applyMtx measures the box from (x, y) whatever alt says, so a caller working on (x2, y2) must
  // call calcBoundaries(true) before it reads the box.
  d->applyMtx(c, s, -s, c, 0, 0, alt);
  d->translate(cx, cy, 0, alt);
}

// The scale at which the stored box fits width x height.
double fitScore(const ChemicalData* d, double width, double height) {
  double sx = width / std::fabs(double(d->maxX) - d->minX);
  double sy = height / std::fabs(double(d->maxY) - d->minY);
  // The tighter side decides: a 4 x 2 box in an 8 x 10 area gives 2 and 5, so the score is 2. A
  // box with no extent in one direction gives an infinite ratio there, and the other side decides.
  return sx < sy ? sx : sy;
}

// The two tests are independent because the first value must set both ends: a box starts inverted,
// with lo at FLT_MAX and hi at -FLT_MAX. An else between them would leave hi unset after a single
// point.
void extend(float v, float& lo, float& hi) {
  if (v < lo) lo = v;
  if (v > hi) hi = v;
}

}  // namespace geometry_cpp

// ---- transforms ----

void S_KIV_AT::applyMtx2D(double m0, double m1, double m2, double m3, double tx, double ty,
                          bool alt) {
  float& px = alt ? x2 : x;
  float& py = alt ? y2 : y;
  // Both old values are copied first, since px and py are references and px is overwritten before
  // py is computed. The matrix is passed column by column: (0, 1, -1, 0) takes (1, 0) to (0, 1).
  double ox = px, oy = py;
  px = float(m0 * ox + m2 * oy + tx);
  py = float(m1 * ox + m3 * oy + ty);
}

// The box is shifted, not measured again, which is enough because atoms, texts and box all move by
// the same amount. Texts have a single position, so they move with either coordinate set. With
// alt, dz reaches only the box, and the callers here pass 0.
void ChemicalData::translate(double dx, double dy, double dz, bool alt) {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (alt) {
      a.x2 = float(a.x2 + dx);
      a.y2 = float(a.y2 + dy);
    } else {
      a.x = float(a.x + dx);
      a.y = float(a.y + dy);
      a.z = float(a.z + dz);
    }
  }
  if (texts)
    for (int i = 0; i < texts->count; ++i) {
      S_TEXT_ENTRY& e = (*texts)[i];
      e.x = float(e.x + dx);
      e.y = float(e.y + dy);
    }
  minX = float(minX + dx);
  maxX = float(maxX + dx);
  minY = float(minY + dy);
  maxY = float(maxY + dy);
  minZ = float(minZ + dz);
  maxZ = float(maxZ + dz);
}

// The atoms' z is left alone. A text has only its position transformed, not its width and height,
// so the box cannot be derived from the old one and is measured again, from (x, y) even when alt
// is set.
void ChemicalData::applyMtx(double m0, double m1, double m2, double m3, double tx, double ty,
                            bool alt) {
  for (int i = 0; i < nAtoms(); ++i) atom(i).applyMtx2D(m0, m1, m2, m3, tx, ty, alt);
  if (texts)
    for (int i = 0; i < texts->count; ++i) {
      S_TEXT_ENTRY& e = (*texts)[i];
      double ox = e.x, oy = e.y;
      e.x = float(m0 * ox + m2 * oy + tx);
      e.y = float(m1 * ox + m3 * oy + ty);
    }
  calcBoundaries(false);
}

// m holds three rows of four, with the translation in entries 3, 7 and 11. With alt the z column
// is skipped, as if z were 0. Which coordinate set the box is measured from depends on CH_USE_XY2,
// not on alt.
void ChemicalData::apply3DMtx(const double* m, bool alt) {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (alt) {
      double ox = a.x2, oy = a.y2;
      a.x2 = float(m[0] * ox + m[1] * oy + m[3]);
      a.y2 = float(m[4] * ox + m[5] * oy + m[7]);
    } else {
      WPoint p = apply3DMtx(WPoint(a.x, a.y, a.z), m);
      a.x = p.x;
      a.y = p.y;
      a.z = p.z;
    }
  }
  calcBoundaries((flags & CH_USE_XY2) != 0);
}

WPoint ChemicalData::apply3DMtx(const WPoint& p, const double* m) {
  double x = p.x, y = p.y, z = p.z;
  return WPoint(float(m[0] * x + m[1] * y + m[2] * z + m[3]),
                float(m[4] * x + m[5] * y + m[6] * z + m[7]),
                float(m[8] * x + m[9] * y + m[10] * z + m[11]));
}

// Only the position is carried over; every other field of the result is that of a newly
// constructed atom.
S_KIV_AT ChemicalData::apply3DMtx(const S_KIV_AT& a, const double* m) {
  S_KIV_AT out;
  WPoint p = apply3DMtx(WPoint(a.x, a.y, a.z), m);
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
  return out;
}

// Each y becomes c - y with c the middle of the stored box, so the box must be current. A box from
// 2 to 6 has c = 4 and ends up from -2 to 2. Mirroring a flat drawing reverses the handedness its
// wedges express; invertStereo swaps wedge and hash to keep it.
void ChemicalData::flipY(bool invertStereo) {
  double c = double(minY) + (double(maxY) - minY) / 2;
  applyMtx(1, 0, 0, -1, 0, c, false);
  if (invertStereo) invertStereoBonds();
}

void ChemicalData::flipX(bool invertStereo) {
  double c = double(minX) + (double(maxX) - minX) / 2;
  applyMtx(-1, 0, 0, 1, c, 0, false);
  if (invertStereo) invertStereoBonds();
}

// Returns the factor applied, so 1 means that nothing moved. A deviation under 20 percent is left
// alone: with a mean length of 1.0, asking for 1.1 changes nothing, while 1.5 scales by 1.5. The
// scaling is about the origin, not the centre of the drawing.
double ChemicalData::setBondLength(double length) {
  if (nBonds() == 0) return 1;
  // Bonds of no length (atoms drawn on top of each other) give no scale:
  // an infinite factor would turn every coordinate into NaN.
  double f = length / bondLength(false);
  if (!std::isfinite(f) || !(std::fabs(f - 1) >= 0.2)) return 1;
  applyMtx(f, 0, 0, f, 0, 0, false);
  return f;
}

void ChemicalData::rotateToBestFit(double width, double height) {
  using namespace geometry_cpp;
  if (nAtoms() == 0 || nBonds() == 0) return;
  bool alt = (flags & CH_USE_XY2) != 0;
  double cx, cy;
  meanPosition(this, alt, cx, cy);
  WPoint v = prefferedVector(alt);
  double lv = len3(v.x, v.y, v.z);
  // A bond direction of zero length gives no orientation to align.
  if (lv > 0) {
    double c = v.x / lv;
    // A cosine within 0.02 of 1 or -1, about 11 degrees from horizontal, counts as already
    // aligned.
    if (std::fabs(std::fabs(c) - 1) >= 0.02) {
      double s = std::sqrt(1 - c * c);
      // s is never negative, so the sign of v.y chooses the sense of the turn. For a flat v =
      // (0.6, 0.8), k is -1 and v goes to (0.6 * 0.6 + 0.8 * 0.8, -0.8 * 0.6 + 0.6 * 0.8) = (1,
      // 0).
      double k = v.y > 0 ? -1 : 1;
      translate(-cx, -cy, 0, alt);
      applyMtx(c, k * s, -k * s, c, 0, 0, alt);
      translate(cx, cy, 0, alt);
    }
  }
  // The stored box may be stale or describe the other coordinate set: the
  // first score is taken from the drawing as it stands.
  calcBoundaries(alt);
  double best = fitScore(this, width, height);
  int bestStep = 0;
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  // Tries turns of 30 to 180 degrees, each added to the last. The strict comparison keeps the
  // smallest turn among equal scores.
  for (int step = 1; step <= 6; ++step) {
    turnAboutMean(this, c30, s30, alt);
    calcBoundaries(alt);
    double score = fitScore(this, width, height);
    if (score > best) {
      best = score;
      bestStep = step;
    }
  }
  // The drawing now stands at 180 degrees, so it is turned back to the best step: bestStep 2 gives
  // -120 degrees and leaves 60, and bestStep 0 undoes all six turns.
  double back = (bestStep - 6) * kPi / 6;
  turnAboutMean(this, std::cos(back), std::sin(back), alt);
  calcBoundaries(alt);
}

// ---- measures ----

double ChemicalData::bondLength(bool alt) const {
  double sum = 0;
  int n = 0;
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.atomA >= nAtoms() || b.atomB >= nAtoms()) continue;
    const S_KIV_AT& p = atom(b.atomA);
    const S_KIV_AT& q = atom(b.atomB);
    if (p.element() == EL_H || q.element() == EL_H) continue;
    if (alt)
      sum += geometry_cpp::len3(double(p.x2) - q.x2, double(p.y2) - q.y2, 0);
    else
      sum += geometry_cpp::len3(double(p.x) - q.x, double(p.y) - q.y, double(p.z) - q.z);
    ++n;
  }
  // Without a bond between two non-hydrogen atoms the default length stands in, so callers get no
  // division by zero.
  return n ? sum / n : double(S_BO::defBondLength_);
}

void ChemicalData::calcBoundaries(bool alt) {
  maxX = maxY = maxZ = -FLT_MAX;
  minX = minY = minZ = FLT_MAX;
  calcBoundaries(minX, maxX, minY, maxY, minZ, maxZ, alt);
}

// Only widens the ranges passed in, so the caller must seed them, as the overload above does with
// inverted limits. A chemical with neither atoms nor texts overwrites them with zeros.
void ChemicalData::calcBoundaries(float& loX, float& hiX, float& loY, float& hiY, float& loZ,
                                  float& hiZ, bool alt) const {
  using geometry_cpp::extend;
  int nTexts = texts ? texts->count : 0;
  if (nAtoms() == 0 && nTexts == 0) {
    loX = hiX = loY = hiY = loZ = hiZ = 0;
    return;
  }
  double markLength = -1;  // the mean bond length, measured once when needed
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT& a = atom(i);
    extend(alt ? a.x2 : a.x, loX, hiX);
    extend(alt ? a.y2 : a.y, loY, hiY);
    extend(alt ? 0.f : a.z, loZ, hiZ);
    if (!(a.flags & AT_APO)) continue;
    // bondLength walks all bonds, so it runs only once a marked atom turns up, and its result is
    // kept for the later ones.
    if (markLength < 0) markLength = bondLength(false);
    double mx, my;
    a.apo_pos(markLength, mx, my);
    extend(float(mx), loX, hiX);
    extend(float(my), loY, hiY);
  }
  const double bl = S_BO::defBondLength_;
  for (int i = 0; i < nTexts; ++i) {
    const S_TEXT_ENTRY& e = (*texts)[i];
    double w, h;
    // The two marker texts are sized in default bond lengths: with a length of 1.2 an arrow is 1.8
    // by 0.2. Other texts bring their size in their fields. A text extends from its position
    // towards larger x and y.
    if (e.text == "_ARROW_") {
      w = 1.5 * bl;
      h = bl / 6;
    } else if (e.text == "_PLUS_") {
      w = h = 0.5 * bl;
    } else {
      w = e.field("width", "0").toDouble();
      h = e.field("height", "0").toDouble();
    }
    if (e.x < loX) loX = e.x;
    if (e.y < loY) loY = e.y;
    float rx = float(e.x + w), ry = float(e.y + h);
    if (rx > hiX) hiX = rx;
    if (ry > hiY) hiY = ry;
  }
}

// The mean is over the neighbours alone, without the atom itself. The list may end in null before
// nNbr, so the division uses the entries actually visited.
bool ChemicalData::wcenter(const S_KIV_AT* a, double& x, double& y) const {
  x = y = 0;
  if (!a->nbr || a->nNbr == 0) return false;
  int n = 0;
  for (int k = 0; k < a->nNbr && a->nbr[k]; ++k, ++n) {
    x += a->nbr[k]->x;
    y += a->nbr[k]->y;
  }
  if (n == 0) return false;
  x /= n;
  y /= n;
  return true;
}

GVector<double> ChemicalData::flatConf() const {
  GVector<double> v;
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT& a = atom(i);
    v.append(a.x);
    v.append(a.y);
    v.append(a.z);
  }
  return v;
}

bool ChemicalData::setFlatConf(const GVector<double>& v) {
  // The layout is that of flatConf, three values per atom in atom order. A wrong size is refused
  // before any atom is changed.
  if (v.size() != 3 * nAtoms()) return false;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.x = float(v[3 * i]);
    a.y = float(v[3 * i + 1]);
    a.z = float(v[3 * i + 2]);
  }
  setDim(3, false);
  return true;
}

bool ChemicalData::setConf(const GVector<WPoint>& points) {
  if (points.size() != nAtoms()) return false;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.x = points[i].x;
    a.y = points[i].y;
    a.z = points[i].z;
  }
  setDim(3, false);
  return true;
}

// ---- queries ----

S_KIV_AT* ChemicalData::findClosestTo(const WPoint& p, double maxDist) {
  S_KIV_AT* best = nullptr;
  double bestDist = 0;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    double d = geometry_cpp::len3(double(a.x) - p.x, double(a.y) - p.y, double(a.z) - p.z);
    // An atom at exactly maxDist still qualifies. Of equally near atoms the lowest index wins.
    if (d > maxDist) continue;
    if (!best || d < bestDist) {
      best = &a;
      bestDist = d;
    }
  }
  return best;
}

// Counts pairs, not atoms: three atoms all closer than dist to one another give 3. Bonded pairs
// count too, and a distance of exactly dist does not.
int ChemicalData::calcAtomClash(double dist) const {
  int n = 0;
  for (int i = 0; i < nAtoms(); ++i)
    for (int j = i + 1; j < nAtoms(); ++j) {
      const S_KIV_AT& a = atom(i);
      const S_KIV_AT& b = atom(j);
      if (geometry_cpp::len3(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z) < dist) ++n;
    }
  return n;
}

bool ChemicalData::isRotb(const S_BO* b, bool countTerminal) const {
  if (b->type != BT_SINGLE || b->inRing != 0) return false;
  if (b->atomA >= nAtoms() || b->atomB >= nAtoms()) return false;
  const S_KIV_AT& p = atom(b->atomA);
  const S_KIV_AT& q = atom(b->atomB);
  if (p.element() == EL_H || q.element() == EL_H) return false;
  if (countTerminal) return true;
  // An end with just one non-hydrogen neighbour is terminal, since turning about the bond moves no
  // other heavy atom there. The central bond of butane has 2 at each end and passes; its outer
  // bonds have 1 at the methyl end and fail.
  return p.nNbr - p.nHNbr != 1 && q.nNbr - q.nHNbr != 1;
}

WPoint ChemicalData::prefferedVector(bool alt) const {
  int m = nBonds();
  if (m == 0) return WPoint();
  GVector<WPoint> dir(m);
  GVector<int> count(m, 0);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    const S_KIV_AT* from = &atom(b.atomA);
    const S_KIV_AT* to = &atom(b.atomB);
    // Pointing each bond from the lower to the higher cipRank makes its sense independent of the
    // order of its two atoms. Equal ranks keep the stored order.
    if (from->cipRank > to->cipRank) {
      const S_KIV_AT* t = from;
      from = to;
      to = t;
    }
    dir.r(k) = alt ? WPoint(to->x2 - from->x2, to->y2 - from->y2, 0)
                   : WPoint(to->x - from->x, to->y - from->y, to->z - from->z);
  }
  // Counts for each bond how many others are parallel to it, in either sense; the tolerance on the
  // cosine allows about 0.8 degrees. In a regular hexagon every count is 1, and the first bond
  // wins the tie.
  for (int i = 0; i < m; ++i)
    for (int j = i + 1; j < m; ++j)
      if (std::fabs(std::fabs(WPoint::angleBetween(dir[i], dir[j])) - 1) <= 1e-4) {
        ++count.r(i);
        ++count.r(j);
      }
  int best = 0;
  for (int k = 1; k < m; ++k)
    if (count[k] > count[best]) best = k;
  return dir[best];
}
