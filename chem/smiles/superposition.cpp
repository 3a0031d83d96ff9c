// Orienting chemicals by a matched reference: rotate moves a chemical onto
// its occurrence of a reference by the matcher's least-squares fit, align
// gives matched atoms a query's plane coordinates.
#include <cmath>
#include <vector>

#include "base/values/gvector.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"

namespace superposition_cpp {

// The stereo mark of an atom: AT_CHIR_S 1, AT_CHIR_R 2, both 3.
int stereoMark(const S_KIV_AT& a) {
  return ((a.flags & AT_CHIR_S) ? 1 : 0) | ((a.flags & AT_CHIR_R) ? 2 : 0);
}

void setStereoMark(S_KIV_AT& a, int mark) {
  a.flags &= ~(AT_CHIR_S | AT_CHIR_R);
  if (mark & 1) a.flags |= AT_CHIR_S;
  if (mark & 2) a.flags |= AT_CHIR_R;
}

double distance(const WPoint& a, const WPoint& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace superposition_cpp

bool ChemicalData::rotate(unsigned markBits, ChemicalData* reference) {
  using namespace superposition_cpp;
  if (!reference) return false;
  double m[16] = {0};
  double deviation = 0;
  if (fnsbuu(2, markBits, this, reference, nullptr, nullptr, false, m, &deviation, false, -1, -1, nullptr,
             -1) < 1)
    return false;
  bool fitted = false;
  for (double v : m)
    if (std::fabs(v) > 2.220446049250313e-15) fitted = true;
  if (!fitted) return false;
  const int n = nAtoms();
  GVector<WPoint> saved;
  for (int i = 0; i < n; i++) saved.append(WPoint(atom(i).x, atom(i).y, atom(i).z));
  apply3DMtx(m, (flags & CH_USE_XY2) != 0);
  std::vector<int> marks(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) marks[i] = stereoMark(atom(i));
  for (int k = 0; k < nBonds(); k++) {
    const S_BO& b = bond(k);
    WPoint a(atom(b.atomA).x, atom(b.atomA).y, atom(b.atomA).z);
    WPoint c(atom(b.atomB).x, atom(b.atomB).y, atom(b.atomB).z);
    if (std::fabs(distance(a, c) - distance(saved[b.atomA], saved[b.atomB])) > 0.01) {
      setConf(saved);
      return true;
    }
  }
  autoAssignChirality(nullptr, nullptr, 0, 0);
  bool changed = false;
  for (int i = 0; i < n; i++)
    if (stereoMark(atom(i)) != marks[i]) changed = true;
  if (changed) {
    for (int i = 0; i < n; i++) setStereoMark(atom(i), marks[i]);
    autoAssignChiralBonds2D(false);
  }
  return true;
}

// The least depiction lays out every atom: the matched atoms are put back
// on the query's coordinates after it.
bool ChemicalData::align(ChemicalData* query) {
  if (!query) return false;
  NumVector<int> targets, queries;
  if (match(2, query, 2, &targets, &queries) < 1) return false;
  for (int i = 0; i < nAtoms(); i++) atom(i).flags |= 0x80u;
  const int pairs = targets.size() < queries.size() ? targets.size() : queries.size();
  for (int k = 0; k < pairs; k++) {
    S_KIV_AT& t = atom(targets[k]);
    const S_KIV_AT& q = query->atom(queries[k]);
    t.flags &= ~0x80u;
    t.x = q.x;
    t.y = q.y;
    t.z = 0;
  }
  nice_form(128, nullptr);
  for (int k = 0; k < pairs; k++) {
    S_KIV_AT& t = atom(targets[k]);
    const S_KIV_AT& q = query->atom(queries[k]);
    t.x = q.x;
    t.y = q.y;
    t.z = 0;
  }
  return true;
}
